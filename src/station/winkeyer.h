#pragma once
// The K1EL WinKeyer host protocol (WK2 and WK3 in their WK2-compatible command
// set): the command bytes the host sends, the text as the keyer takes it, the
// bytes the keyer sends on its own (status, speed pot, echo) and KeyerSession,
// the protocol state of one open keyer - what is queued, what has been handed
// to the keyer's buffer, what the echo says has been keyed. No Qt and no
// device here: the serial port is in Fwinkeyer.
//
// The command bytes, the status bit layout, the pushbutton rule of WK2 mode and
// the paddle/serial echo rule follow K1EL's published WinKeyer2/WinKeyer3
// interface manuals.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vellum::winkeyer {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int BaudRate = 1200; ///< 8 data bits, no parity, 2 stop bits
inline constexpr int MinWpm = 5;
inline constexpr int MaxWpm = 99;
inline constexpr int MinWeight = 10;
inline constexpr int MaxWeight = 90;

/// Keying modes of the mode register (bits 5-4).
enum class KeyMode : std::uint8_t { IambicB = 0, IambicA = 1, Ultimatic = 2, Bug = 3 };

/// What the program sets in the keyer once it is open.
struct Settings {
    int speed = 20;       ///< WPM, 5..99
    int weight = 50;      ///< percent, 10..90 (50 = normal)
    int leadInMs = 0;     ///< PTT lead-in, 0..2550 ms in steps of 10
    int tailMs = 0;       ///< PTT tail, 0..2550 ms in steps of 10
    int sidetoneHz = 800; ///< the nearest of 4000/N Hz, N = 1..10
    bool paddleOnlySidetone = false;
    bool paddleEcho = true; ///< the keyer reports what the operator sends with the paddle
    KeyMode keyMode = KeyMode::IambicB;
    bool swapPaddles = false;
    int potMinWpm = 10;   ///< the speed pot's lowest speed
    int potRangeWpm = 30; ///< the pot covers potMinWpm .. potMinWpm + range (at most 63)
};

// --- commands (host to keyer) ---------------------------------------------------------------

Bytes HostOpen();                             ///< 00 02: the keyer answers with its version byte
Bytes HostClose();                            ///< 00 03: back to standalone
Bytes SetSpeed(int wpm);                      ///< 02 n, n kept within 5..99
Bytes SetWeight(int weight);                  ///< 03 n, n kept within 10..90
Bytes SetPttTiming(int leadInMs, int tailMs); ///< 04 lead tail, in 10 ms steps (0..250)
Bytes SetSidetone(int hz, bool paddleOnly);   ///< 01 n: N (1..10) for 4000/N Hz, bit 7 paddle only
Bytes SetSpeedPot(int minWpm, int rangeWpm);  ///< 05 min range 0
Bytes SetMode(const Settings &settings);      ///< 0E n: the mode register, serial echo always on
Bytes ClearBuffer();                          ///< 0A: the buffer emptied and keying stopped at once
Bytes RequestStatus();                        ///< 15: the keyer answers with a status byte
/// What follows the host open: mode, speed, weight, PTT timing, sidetone, speed pot, status request.
Bytes SetupCommands(const Settings &settings);

/// The mode register byte: bit 6 paddle echo, bits 5-4 key mode, bit 3 paddle swap,
/// bit 2 serial echo (always: the echo tells what has been keyed).
std::uint8_t ModeRegister(const Settings &settings);

// --- text --------------------------------------------------------------------------------------

/// One piece of text as the keyer takes it: the bytes for its buffer, the echo the keyer
/// sends back once it has keyed them, and how many characters of the program's text it
/// stands for (characters the keyer cannot key ride along with their neighbour).
struct KeyedUnit {
    Bytes bytes;
    std::string echo;
    std::size_t characters = 0;
    bool operator==(const KeyedUnit &) const = default;
};

/// The program's text (cp1252, as the macros give it) as keyer units: letters upper-cased,
/// digits, blank and the punctuation of the Morse alphabet sent as they are; "*" (AR),
/// "!" (SK), Ä and Ö sent as two merged letters (1B a b); tab and line feed as a blank;
/// anything else ("<", ">", carriage return, other characters) keys nothing. Every
/// character of text is counted in exactly one unit; a text that keys nothing is one
/// unit without bytes.
std::vector<KeyedUnit> EncodeText(std::string_view text);

// --- what the keyer sends ----------------------------------------------------------------------

struct Status {
    bool xoff = false;    ///< bit 0: the buffer is more than 2/3 full
    bool breakIn = false; ///< bit 1: the operator is on the paddle
    bool busy = false;    ///< bit 2: keying
    bool keyDown = false; ///< bit 3 (not in WK2 mode): key down (tune)
    bool wait = false;    ///< bit 4: an internally timed event runs
    bool operator==(const Status &) const = default;
};

enum class ByteKind { Status, Pushbuttons, SpeedPot, Echo, Unknown };

struct KeyerByte {
    ByteKind kind = ByteKind::Unknown;
    Status status;            ///< Status
    std::uint8_t buttons = 0; ///< Pushbuttons: bit 0 PB1 .. bit 3 PB4
    int potValue = 0;         ///< SpeedPot: 0..63 above the pot's lowest speed
    char echo = 0;            ///< Echo
};

/// Whether the answer to the host open is a WinKeyer's version (10 for the first
/// WinKeyer, 2x for WK2, 3x for WK3).
bool IsVersion(std::uint8_t byte);

/// One byte the keyer sent: 110xxxxx a status byte (in WK2 mode one with bit 3 set
/// reports the pushbuttons instead), 10xxxxxx the speed pot, 0xxxxxxx the echo of a
/// character keyed; 111xxxxx means nothing here.
KeyerByte ReadKeyerByte(std::uint8_t byte, bool wk2Mode = false);

// --- the session -------------------------------------------------------------------------------

/// The protocol state of an open keyer. Text queued with Queue goes to the keyer's buffer
/// through TakeBytesToSend, never while the keyer says XOFF and never more than the window
/// beyond what it has echoed; the echo of each unit counts its characters as sent. A
/// break-in by the paddle drops the text not yet keyed, as a keyer does.
class KeyerSession {
public:
    /// window: bytes handed to the keyer and not yet echoed, at most (its buffer holds 128).
    explicit KeyerSession(std::size_t window = 64, bool wk2Mode = false);

    /// What Receive found, for the owner to pass on.
    struct Effects {
        std::size_t sent = 0; ///< characters of the queued text now keyed
        bool busyChanged = false;
        bool busy = false;
        bool breakIn = false; ///< the paddle took over: the text not yet keyed is dropped
        bool potMoved = false;
        int potValue = 0;
        std::string paddleEcho; ///< characters the operator keyed with the paddle
    };

    void Queue(std::string_view text);
    /// The bytes of the next units that may go to the keyer now (possibly none); units
    /// that key nothing are counted as sent on the way (see TakeSent).
    Bytes TakeBytesToSend();
    /// Characters found sent outside Receive (units that key nothing), once.
    std::size_t TakeSent();
    Effects Receive(std::uint8_t byte);
    /// Forgets every unit, queued or handed over; nothing more is counted as sent.
    void Clear();
    /// The units handed to a keyer that is gone go back to the head of the queue, to be
    /// handed to the keyer opened next (none of them was counted as sent).
    void Requeue();

    bool Idle() const { return m_queued.empty() && m_handed.empty(); }
    const Status &LastStatus() const { return m_status; }
    std::size_t QueuedCharacters() const;
    std::size_t BytesInKeyer() const { return m_bytesInKeyer; }

private:
    void receiveEcho(char echo, Effects &effects);
    void receiveStatus(const Status &status, Effects &effects);
    void completeFront(Effects &effects);
    void completeSilentFront();

    std::size_t m_window;
    bool m_wk2Mode;
    std::deque<KeyedUnit> m_queued;
    std::deque<KeyedUnit> m_handed;
    std::size_t m_echoedOfFront = 0; ///< echo characters of the front handed unit seen so far
    std::size_t m_bytesInKeyer = 0;
    std::size_t m_sentOutside = 0;
    Status m_status;
};

} // namespace vellum::winkeyer
