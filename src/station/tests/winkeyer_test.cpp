// The WinKeyer host protocol: the bytes of each command, the text as the keyer
// takes it, the bytes the keyer sends on its own, and the session's count of what
// has been keyed.

#include "station/winkeyer.h"

#include <gtest/gtest.h>

namespace vellum::winkeyer {
namespace {

using B = Bytes;

TEST(WinKeyerCommands, BytesOfEachCommandWithTheirLimits)
{
    EXPECT_EQ(HostOpen(), (B{0x00, 0x02}));
    EXPECT_EQ(HostClose(), (B{0x00, 0x03}));
    EXPECT_EQ(ClearBuffer(), (B{0x0A}));
    EXPECT_EQ(RequestStatus(), (B{0x15}));

    EXPECT_EQ(SetSpeed(20), (B{0x02, 20}));
    EXPECT_EQ(SetSpeed(3), (B{0x02, 5})) << "5 WPM is the least";
    EXPECT_EQ(SetSpeed(150), (B{0x02, 99}));
    EXPECT_EQ(SetWeight(50), (B{0x03, 50}));
    EXPECT_EQ(SetWeight(5), (B{0x03, 10}));
    EXPECT_EQ(SetWeight(95), (B{0x03, 90}));

    EXPECT_EQ(SetPttTiming(50, 124), (B{0x04, 5, 12})) << "10 ms steps, rounded";
    EXPECT_EQ(SetPttTiming(5000, -20), (B{0x04, 250, 0}));

    EXPECT_EQ(SetSidetone(800, false), (B{0x01, 5})) << "4000 / 5";
    EXPECT_EQ(SetSidetone(600, true), (B{0x01, 0x87})) << "571 Hz is nearest; bit 7 paddle only";
    EXPECT_EQ(SetSidetone(5000, false), (B{0x01, 1}));
    EXPECT_EQ(SetSidetone(100, false), (B{0x01, 10}));
    EXPECT_EQ(SetSidetone(0, false), (B{0x01, 10}));

    EXPECT_EQ(SetSpeedPot(10, 30), (B{0x05, 10, 30, 0}));
    EXPECT_EQ(SetSpeedPot(1, 200), (B{0x05, 5, 63, 0}));

    Settings settings;
    EXPECT_EQ(ModeRegister(settings), 0x44) << "paddle echo, iambic B, serial echo";
    settings.paddleEcho = false;
    settings.keyMode = KeyMode::IambicA;
    settings.swapPaddles = true;
    EXPECT_EQ(SetMode(settings), (B{0x0E, 0x1C}));

    EXPECT_EQ(SetupCommands(Settings{}),
              (B{0x0E, 0x44, 0x02, 20, 0x03, 50, 0x04, 0, 0, 0x01, 5, 0x05, 10, 30, 0, 0x15}));
}

TEST(WinKeyerText, UnitsCarryEveryCharacterOfTheText)
{
    std::vector<KeyedUnit> units = EncodeText("cq de k1abc/p?");
    ASSERT_EQ(units.size(), 14u);
    EXPECT_EQ(units[0], (KeyedUnit{{'C'}, "C", 1}));
    EXPECT_EQ(units[2], (KeyedUnit{{' '}, " ", 1}));
    EXPECT_EQ(units[11], (KeyedUnit{{'/'}, "/", 1}));

    // The program's prosigns and umlauts as merged letters.
    EXPECT_EQ(EncodeText("*"), (std::vector<KeyedUnit>{{{0x1B, 'A', 'R'}, "AR", 1}}));
    EXPECT_EQ(EncodeText("!"), (std::vector<KeyedUnit>{{{0x1B, 'S', 'K'}, "SK", 1}}));
    EXPECT_EQ(EncodeText("\xE4\xD6"),
              (std::vector<KeyedUnit>{{{0x1B, 'A', 'A'}, "AA", 1}, {{0x1B, 'O', 'E'}, "OE", 1}}));

    // What the keyer cannot key rides with its neighbour; lines become blanks.
    EXPECT_EQ(EncodeText("<CQ>\r"), (std::vector<KeyedUnit>{{{'C'}, "C", 2}, {{'Q'}, "Q", 3}}));
    EXPECT_EQ(EncodeText("A\nB"), (std::vector<KeyedUnit>{{{'A'}, "A", 1}, {{' '}, " ", 1}, {{'B'}, "B", 1}}));
    EXPECT_EQ(EncodeText("<>\r"), (std::vector<KeyedUnit>{{{}, {}, 3}}));
    EXPECT_TRUE(EncodeText("").empty());

    std::string mixed = "~#\xFF\x01 TEST de \xE9 5NN*";
    std::size_t characters = 0;
    for (const KeyedUnit &unit : EncodeText(mixed)) {
        characters += unit.characters;
        for (std::uint8_t byte : unit.bytes)
            EXPECT_TRUE(byte == 0x1B || (byte >= 0x20 && byte < 0x7F)) << int(byte);
    }
    EXPECT_EQ(characters, mixed.size());
}

TEST(WinKeyerReader, StatusPotAndEchoBytes)
{
    EXPECT_EQ(ReadKeyerByte(0xC0).kind, ByteKind::Status);
    EXPECT_EQ(ReadKeyerByte(0xC0).status, Status{});
    EXPECT_EQ(ReadKeyerByte(0xC5).status, (Status{true, false, true, false, false})) << "XOFF and busy";
    EXPECT_EQ(ReadKeyerByte(0xC6).status, (Status{false, true, true, false, false})) << "break-in while busy";
    EXPECT_EQ(ReadKeyerByte(0xD0).status, (Status{false, false, false, false, true}));
    EXPECT_EQ(ReadKeyerByte(0xC8).status, (Status{false, false, false, true, false})) << "key down";

    // In WK2 mode a status byte with bit 3 set reports the pushbuttons (PB4 in bit 4).
    KeyerByte buttons = ReadKeyerByte(0xD9, true);
    EXPECT_EQ(buttons.kind, ByteKind::Pushbuttons);
    EXPECT_EQ(buttons.buttons, 0x09) << "PB1 and PB4";
    EXPECT_EQ(ReadKeyerByte(0xC4, true).kind, ByteKind::Status);

    EXPECT_EQ(ReadKeyerByte(0x85).kind, ByteKind::SpeedPot);
    EXPECT_EQ(ReadKeyerByte(0x85).potValue, 5);
    EXPECT_EQ(ReadKeyerByte(0xBF).potValue, 63);
    EXPECT_EQ(ReadKeyerByte('K').kind, ByteKind::Echo);
    EXPECT_EQ(ReadKeyerByte('K').echo, 'K');
    EXPECT_EQ(ReadKeyerByte(0xE5).kind, ByteKind::Unknown);
    EXPECT_TRUE(IsVersion(10));
    EXPECT_TRUE(IsVersion(23));
    EXPECT_TRUE(IsVersion(31));
    EXPECT_FALSE(IsVersion(0x00)) << "a device that echoes the host open";
    EXPECT_FALSE(IsVersion(0x02));
    EXPECT_FALSE(IsVersion(0xC0));

    for (int byte = 0; byte < 256; ++byte) {
        ByteKind kind = ReadKeyerByte(static_cast<std::uint8_t>(byte)).kind;
        ByteKind expected = byte < 0x80   ? ByteKind::Echo
                            : byte < 0xC0 ? ByteKind::SpeedPot
                            : byte < 0xE0 ? ByteKind::Status
                                          : ByteKind::Unknown;
        EXPECT_EQ(kind, expected) << byte;
    }
}

std::size_t receive(KeyerSession &session, std::string_view bytes)
{
    std::size_t sent = 0;
    for (char byte : bytes)
        sent += session.Receive(static_cast<std::uint8_t>(byte)).sent;
    return sent;
}

TEST(WinKeyerSession, EchoCountsWhatWasKeyed)
{
    KeyerSession session;
    session.Queue("cq *");
    EXPECT_EQ(session.TakeBytesToSend(), (B{'C', 'Q', ' ', 0x1B, 'A', 'R'}));
    EXPECT_EQ(session.BytesInKeyer(), 6u);
    EXPECT_EQ(receive(session, "\xC4"), 0u);
    EXPECT_EQ(receive(session, "C"), 1u);
    EXPECT_EQ(receive(session, "Q "), 2u);
    EXPECT_EQ(receive(session, "A"), 0u) << "half of the merged letters";
    EXPECT_EQ(receive(session, "R"), 1u);
    EXPECT_TRUE(session.Idle());
    EXPECT_EQ(session.BytesInKeyer(), 0u);

    // An echo nothing waits for, or one that matches nothing, counts nothing.
    EXPECT_EQ(receive(session, "X"), 0u);
    session.Queue("AB");
    session.TakeBytesToSend();
    EXPECT_EQ(receive(session, "Z"), 0u);
    EXPECT_EQ(session.QueuedCharacters(), 2u);

    // A merged pair echoed in part: the next unit's echo shows it was keyed.
    KeyerSession merged;
    merged.Queue("*B");
    merged.TakeBytesToSend();
    EXPECT_EQ(receive(merged, "AB"), 2u);

    // A closing blank the keyer does not echo is keyed once the keyer is idle.
    KeyerSession blank;
    blank.Queue("E ");
    blank.TakeBytesToSend();
    EXPECT_EQ(receive(blank, "\xC4"
                             "E"),
              1u);
    EXPECT_EQ(receive(blank, "\xC0"), 1u);
    EXPECT_TRUE(blank.Idle());

    // A text that keys nothing is sent at once.
    KeyerSession nothing;
    nothing.Queue("<>");
    EXPECT_TRUE(nothing.TakeBytesToSend().empty());
    EXPECT_EQ(nothing.TakeSent(), 2u);
    EXPECT_TRUE(nothing.Idle());
}

TEST(WinKeyerSession, WindowAndXoffHoldTheText)
{
    KeyerSession session(4);
    session.Queue("ABCDEFG");
    EXPECT_EQ(session.TakeBytesToSend(), (B{'A', 'B', 'C', 'D'}));
    EXPECT_TRUE(session.TakeBytesToSend().empty()) << "the window is full";
    EXPECT_EQ(receive(session, "A"), 1u);
    EXPECT_EQ(session.TakeBytesToSend(), (B{'E'}));

    receive(session, "\xC5"); // XOFF
    EXPECT_EQ(receive(session, "B"), 1u);
    EXPECT_TRUE(session.TakeBytesToSend().empty()) << "XOFF: nothing more";
    receive(session, "\xC4");
    EXPECT_EQ(session.TakeBytesToSend(), (B{'F'}));
    EXPECT_EQ(session.QueuedCharacters(), 5u);
}

TEST(WinKeyerSession, BreakInDropsTheTextAndEchoesThePaddle)
{
    KeyerSession session;
    session.Queue("TEST");
    session.TakeBytesToSend();
    EXPECT_EQ(receive(session, "\xC4T"), 1u);
    KeyerSession::Effects effects = session.Receive(0xC6);
    EXPECT_TRUE(effects.breakIn);
    EXPECT_TRUE(session.Idle()) << "the rest is given up";
    EXPECT_EQ(session.Receive('E').paddleEcho, "E");
    EXPECT_EQ(session.Receive('S').sent, 0u);
    effects = session.Receive(0xC0);
    EXPECT_TRUE(effects.busyChanged);
    EXPECT_FALSE(effects.busy);

    effects = session.Receive(0x8C);
    EXPECT_TRUE(effects.potMoved);
    EXPECT_EQ(effects.potValue, 12);
}

TEST(WinKeyerSession, TextHandedToAKeyerThatIsGoneGoesToTheNextOne)
{
    KeyerSession session(4);
    session.Queue("ABCDEF");
    EXPECT_EQ(session.TakeBytesToSend(), (B{'A', 'B', 'C', 'D'}));
    EXPECT_EQ(receive(session, "\xC5"
                               "A"),
              1u);
    session.Requeue();
    EXPECT_EQ(session.BytesInKeyer(), 0u);
    EXPECT_EQ(session.QueuedCharacters(), 5u);
    EXPECT_EQ(session.TakeBytesToSend(), (B{'B', 'C', 'D', 'E'})) << "in order, and XOFF was the old keyer's";
    EXPECT_EQ(receive(session, "BCDE"), 4u);
}

TEST(WinKeyerSession, AnyBytesKeepTheCountWithinTheText)
{
    KeyerSession session(16, true);
    std::string text = "CQ CQ TEST * ! \xC4 DE K1ABC K1ABC TEST";
    session.Queue(text);
    std::size_t sent = 0;
    for (int round = 0; round < 3; ++round)
        for (int byte = 0; byte < 256; ++byte) {
            session.TakeBytesToSend();
            sent += session.TakeSent();
            ASSERT_LE(session.BytesInKeyer(), 16u);
            KeyerSession::Effects effects = session.Receive(static_cast<std::uint8_t>((byte * 37 + round) & 0xFF));
            sent += effects.sent;
            ASSERT_LE(sent + session.QueuedCharacters(), text.size());
        }
}

} // namespace
} // namespace vellum::winkeyer
