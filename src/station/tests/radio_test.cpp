// The CAT engine on real links: the shipped definitions against simulated
// radios on pseudo-terminals, the shared-file and directory transports, the
// rig-control daemon's dummy radio (the radio of the run: radiocontrol_test.cpp).

#include "radiobench.h"

namespace vellum {
namespace {

using namespace radiotest;

// --- definitions and codecs ------------------------------------------------------------

TEST(RadioDefinition, FieldCodecsRoundTripAndNeverCut)
{
    using F = FieldFormat;
    const std::vector<std::uint8_t> bcdR = {0x00, 0x50, 0x24, 0x14, 0x00};
    EXPECT_EQ(DecodeFieldValue(F::BcdR, bcdR, 5), 14245000);
    EXPECT_EQ(EncodeFieldValue(F::BcdR, 14245000, 5), bcdR);
    EXPECT_EQ(DecodeFieldValue(F::Binary, std::vector<std::uint8_t>{0xFF, 0x38}, 2), -200) << "two's complement";
    EXPECT_EQ(DecodeFieldValue(F::BinaryR, std::vector<std::uint8_t>{0x38, 0xFF}, 2), -200);
    EXPECT_EQ(DecodeFieldValue(F::Binary, std::vector<std::uint8_t>(8, 0x7F), 8), 0x7F7F7F7F7F7F7F7F) << "64 bits";
    EXPECT_EQ(DecodeFieldValue(F::ByteM, std::vector<std::uint8_t>{0xF3}, 0x0F), 3);
    EXPECT_EQ(DecodeFieldValue(F::String, std::vector<std::uint8_t>{'-', '0', '1', '5', '0'}, 5), -150);
    EXPECT_EQ(EncodeFieldValue(F::String, 7, 3), (std::vector<std::uint8_t>{'0', '0', '7'}));
    EXPECT_EQ(EncodeFieldValue(F::Binary, -2, 2), (std::vector<std::uint8_t>{0xFF, 0xFE}));
    // A value that does not fit its field is refused, never cut.
    EXPECT_FALSE(EncodeFieldValue(F::Bcd, 10'000'000'000, 5));
    EXPECT_FALSE(EncodeFieldValue(F::Bcd, -1, 5));
    EXPECT_FALSE(EncodeFieldValue(F::Binary, 65536, 2));
    EXPECT_FALSE(EncodeFieldValue(F::String, 123456, 5));
    EXPECT_FALSE(EncodeFieldValue(F::Flag, 1, 1));
}

TEST(RadioDefinition, CommandStringsAndModeCodes)
{
    EXPECT_EQ(DecodeCommandString("fe0Gx", CommandFormat::Hex), (std::vector<std::uint8_t>{0xFE, 0x00}))
        << "odd digit dropped";
    EXPECT_EQ(DecodeCommandString("FA;|", CommandFormat::String), (std::vector<std::uint8_t>{'F', 'A', ';', 13}));
    ModeCodes codes = ParseModeCodes(";12");
    EXPECT_EQ(codes.read1, NoModeCode);
    EXPECT_EQ(codes.write1, 12);
    codes = ParseModeCodes("3,7;3,3;Y");
    EXPECT_EQ(codes, (ModeCodes{3, 7, 3, NoModeCode, true})) << "the same code twice is one code";
    EXPECT_EQ(FormatModeCodes(codes), "3,7;3;Y");
    EXPECT_EQ(FormatModeCodes(ModeCodes{}), "");
    std::string problem;
    EXPECT_EQ(ParseModeCodes("300;1", &problem).read1, NoModeCode);
    EXPECT_FALSE(problem.empty());
}

TEST(RadioDefinition, ReadingRefusesWhatWouldLeaveABlockOrTheDirectory)
{
    std::vector<std::string> problems;
    fromText("[GENERAL]\nMODEL=../../etc/x\nCFMT=7\nOFSET=1\nCNFL=300\n"
             "[RC-Read Status]\nCSTR=FEFE\nLEN=999\n"
             "[RF-VFO A]\nCMD=Read Status\nFMT=BCD\nPOS=48\nLM=5\n"
             "[RF-VFO B]\nCMD=Read Status\nFMT=Binary\nPOS=1\nLM=9\n"
             "[RF-Mode]\nCMD=Read Status\nFMT=Flag\nPOS=0\nLM=1\n"
             "[MODES]\nCW=999;3;N\n",
             problems);
    std::string all;
    for (const std::string &p : problems)
        all += p + "\n";
    for (const char *expected :
         {"MODEL", "CFMT", "CNFL", "LEN", "VFO A: position 48", "VFO B: 9 bytes", "Mode: position 0", "MODES CW"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
    EXPECT_FALSE(RadioFileName("a/b"));
    EXPECT_FALSE(RadioFileName(".."));
    EXPECT_EQ(RadioFileName("IC 7300"), "IC 7300.rig");
}

TEST(RadioDefinition, ShippedDefinitionsReadBackUnchanged)
{
    for (const char *model : {Ascii, Frames, "Rig Daemon"}) {
        TRadioDefinition definition = shipped(model);
        TIniFile ini("/nonexistent-vellum/radio.rig");
        WriteRadioDefinition(ini, definition);
        std::vector<std::string> problems;
        TRadioDefinition again = fromText(ini.Text(), problems);
        ini.LoadText("");
        EXPECT_TRUE(problems.empty()) << model;
        EXPECT_EQ(again.model, definition.model);
        EXPECT_EQ(again.modes, definition.modes);
        EXPECT_EQ(again.command(RadioCommand::ReadStatus).text, definition.command(RadioCommand::ReadStatus).text);
    }
    TRadioDefinition fresh = NewRadioDefinition(46000);
    EXPECT_EQ(fresh.command(RadioCommand::ReadStatus).location, static_cast<int>(ResponseLocation::Status));
    EXPECT_EQ(fresh.field(RadioField::Rit).format, static_cast<int>(FieldFormat::Flag));
    EXPECT_EQ(fresh.field(RadioField::SMeter).command, static_cast<int>(RadioCommand::ReadSMeter));
}

TEST(RadioDefinition, TheListSavesDeletesAndKeepsTheGeneration)
{
    test::TempDir dir("radiolist");
    TRadioList list(dir.path());
    TRadioDefinition first = NewRadioDefinition(46000);
    first.model = "Alpha";
    ASSERT_TRUE(list.Put(first));
    first.model = "../Beta";
    EXPECT_FALSE(list.Put(first)) << "a model that leaves the directory";
    first.model = "Gamma";
    list.Put(first);
    list.Save(true);
    first.model = "Alpha";
    first.notes = "second";
    list.Put(first);
    list.Delete("Gamma");
    list.Save(true);
    EXPECT_TRUE(std::filesystem::exists(dir.file("Alpha.~ig"))) << "the previous generation";
    EXPECT_FALSE(std::filesystem::exists(dir.file("Gamma.rig")));
    TRadioList again(dir.path());
    std::vector<std::string> problems;
    again.Load(problems);
    EXPECT_EQ(again.Names(), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(again.Find("Alpha")->notes, "second");
    EXPECT_FALSE(again.Changed("Alpha"));
}

TEST(RadioDefinition, TypedFrequenciesTakeDecimalCommasAndThousands)
{
    const std::vector<std::pair<const char *, double>> good = {
        {"7030", 7030},  {" 7030.5 ", 7030.5},  {"7030,5", 7030.5},     {"14074,000", 14074},
        {"7,030", 7030}, {"14,074.5", 14074.5}, {"1,296,100", 1296100}, {"7030.", 7030},
    };
    for (const auto &[text, kHz] : good) {
        std::optional<double> parsed = ParseTypedKiloHertz(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_DOUBLE_EQ(*parsed, kHz) << text;
    }
    // No number, a second decimal mark, a sign, and numbers no band holds (7,03 is 7.03 kHz).
    for (const char *text : {"", "abc", "7,03", "7.030", "7,030,5", "7030,5.1", "7030,", ",5", "-7030", "7030 kHz",
                             "1e4", "100000", "7030..5"})
        EXPECT_FALSE(ParseTypedKiloHertz(text)) << text;
}

TEST(RadioDefinition, ScannerStepsThroughChannelsInUse)
{
    std::array<TScanChannel, ScanChannelCount> channels{};
    EXPECT_FALSE(NextScanChannel(channels, -1));
    channels[3].InUse = true;
    channels[3].Freq = 7010.0;
    channels[3].Freq2 = 7015.0;
    channels[3].Mode = 4;
    channels[9].InUse = true;
    channels[9].Freq = 14200.0;
    channels[9].Freq2 = 14200.0;
    EXPECT_EQ(NextScanChannel(channels, -1), 3);
    EXPECT_EQ(NextScanChannel(channels, 3), 9);
    EXPECT_EQ(NextScanChannel(channels, 9), 3) << "cycling";
    ScanTuning split = TuningOf(channels[3]);
    EXPECT_TRUE(split.split);
    EXPECT_DOUBLE_EQ(split.txKHz, 7015.0);
    EXPECT_FALSE(TuningOf(channels[9]).split) << "a second frequency equal to the first";
}

// --- the ASCII command set -----------------------------------------------------------------

TEST(AsciiRadio, ReadsSetsAndFollowsSplitAndClarifier)
{
    Bench bench(Ascii);
    ASSERT_TRUE(bench.ok);
    std::unique_ptr<TRadio> radio = bench.open();
    ASSERT_TRUE(radio);
    int changes = 0;
    radio->OnValuesChanged([&changes] { ++changes; });
    ASSERT_TRUE(radio->ReadStatus()) << bench.console;
    EXPECT_DOUBLE_EQ(radio->Last().rxKHz, 14250.0);
    EXPECT_DOUBLE_EQ(radio->Last().secondKHz, 14255.0) << "VFO B when not split";
    EXPECT_EQ(radio->Last().mode, ModeOfName("SSB"));
    EXPECT_FALSE(radio->Last().split);
    EXPECT_EQ(radio->FrequencyText(), "14,250KHz");
    EXPECT_EQ(changes, 2);

    // Split: receive on A, transmit on B, then read back from the radio.
    bench.console.clear();
    ASSERT_TRUE(radio->SetRadio(ModeOfName("CW"), true, 7012.5, 7010.0)) << bench.console;
    test::SimulatedState state = bench.settled();
    EXPECT_EQ(state.vfoA, 7010000);
    EXPECT_EQ(state.vfoB, 7012500);
    EXPECT_EQ(state.mode, 3);
    EXPECT_TRUE(state.txOnB && !state.rxOnB);
    ASSERT_TRUE(radio->ReadStatus());
    EXPECT_TRUE(radio->Last().split);
    EXPECT_DOUBLE_EQ(radio->Last().secondKHz, 7012.5);
    EXPECT_EQ(radio->Last().mode, ModeOfName("CW"));
    EXPECT_EQ(radio->FrequencyText(), "7,010/7,013KHz");

    // Split with both VFOs less than 1 kHz apart reads as not split.
    state.vfoB = state.vfoA + 400;
    bench.peer->SetState(state);
    ASSERT_TRUE(radio->ReadStatus());
    EXPECT_FALSE(radio->Last().split);

    // RIT of 1.5 kHz without split reads as split, the unshifted frequency transmits.
    state.txOnB = false;
    state.rit = true;
    state.clarifier = 1500;
    bench.peer->SetState(state);
    ASSERT_TRUE(radio->ReadStatus());
    EXPECT_TRUE(radio->Last().split);
    EXPECT_DOUBLE_EQ(radio->Last().rxKHz, 7011.5);
    EXPECT_DOUBLE_EQ(radio->Last().secondKHz, 7010.0);

    // Not split: "Set Split off", receive on A; SSB at exactly 10 MHz takes write code 1.
    ASSERT_TRUE(radio->SetRadio(ModeOfName("SSB"), false, 0, 10000.0));
    state = bench.settled();
    EXPECT_EQ(state.mode, 1);
    EXPECT_EQ(state.clarifier, 0) << "the clarifier was cleared";
    EXPECT_FALSE(state.txOnB);
    ASSERT_TRUE(radio->SetRadio(ModeOfName("SSTV"), false, 0, 14230.0)) << "a mode without a code is set as SSB";
    EXPECT_EQ(bench.settled().mode, 2);
    EXPECT_FALSE(radio->CanSetMode(ModeOfName("SSTV")));
    EXPECT_TRUE(radio->CanSetMode(ModeOfName("RTTY")));
    EXPECT_EQ(radio->ReadSMeter(), 6) << "15 x 0.3667";
}

TEST(AsciiRadio, AReplyThatHoldsNoValueIsAnErrorNeverZero)
{
    Bench bench(Ascii);
    ASSERT_TRUE(bench.ok);
    std::unique_ptr<TRadio> radio = bench.open();
    ASSERT_TRUE(radio);
    ASSERT_TRUE(radio->ReadStatus());
    int changes = 0;
    radio->OnValuesChanged([&changes] { ++changes; });
    // A letter among the frequency's digits, then a frequency of blanks.
    for (const char *patch : {"0001X", "           "}) {
        bench.peer->patch = patch;
        bench.peer->patchAt = 2;
        bench.console.clear();
        EXPECT_FALSE(radio->ReadStatus()) << patch;
        EXPECT_EQ(radio->ErrorCode(), static_cast<int>(RadioError::BadReply)) << patch;
        EXPECT_DOUBLE_EQ(radio->Last().rxKHz, 14250.0) << "the last good state stays";
        EXPECT_NE(bench.console.find("***Bad reply for field Current VFO"), std::string::npos) << bench.console;
    }
    EXPECT_EQ(changes, 0) << "nothing is handed on";
    bench.peer->patch.clear();
    EXPECT_TRUE(radio->ReadStatus());
    EXPECT_EQ(radio->ErrorCode(), 0);

    // The codecs' view: decimal text with blanks, a sign and a point is a value; BCD nibbles above 9 are not.
    auto bytes = [](const std::string &text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    EXPECT_TRUE(FieldBytesValid(FieldFormat::String, bytes(" -0150")));
    EXPECT_TRUE(FieldBytesValid(FieldFormat::String, bytes("7030.5 ")));
    EXPECT_FALSE(FieldBytesValid(FieldFormat::String, bytes("70,30")));
    EXPECT_FALSE(FieldBytesValid(FieldFormat::String, bytes("-")));
    EXPECT_FALSE(FieldBytesValid(FieldFormat::String, {}));
    EXPECT_TRUE(FieldBytesValid(FieldFormat::Bcd, std::vector<std::uint8_t>{0x14, 0x07}));
    EXPECT_FALSE(FieldBytesValid(FieldFormat::BcdR, std::vector<std::uint8_t>{0x14, 0x0A}));
    EXPECT_TRUE(FieldBytesValid(FieldFormat::Binary, std::vector<std::uint8_t>{0xFF}));
}

TEST(AsciiRadio, AReadCommandWithoutReplyLengthIsError6NotABadReply)
{
    // The command holding the current VFO has no reply length: the read fails with
    // error 6, the first cause of the failure, never 13 for the reply it did not get.
    Bench bench(Ascii);
    ASSERT_TRUE(bench.ok);
    auto command = static_cast<RadioCommand>(bench.definition.field(RadioField::CurrentVfo).command);
    bench.definition.command(command).length = 0;
    std::unique_ptr<TRadio> radio = bench.open();
    ASSERT_TRUE(radio);
    EXPECT_FALSE(radio->ReadStatus());
    EXPECT_EQ(radio->ErrorCode(), static_cast<int>(RadioError::NoReplyLength)) << bench.console;
    EXPECT_NE(bench.console.find("*** Read error 6"), std::string::npos) << bench.console;
    EXPECT_EQ(bench.console.find("Bad reply"), std::string::npos) << bench.console;
    EXPECT_DOUBLE_EQ(radio->Last().rxKHz, 14175.0) << "the initial state stays";
}

TEST(AsciiRadio, DigitalModesRunInTheDataModeOrUsb)
{
    Bench bench(Ascii);
    ASSERT_TRUE(bench.ok);
    std::unique_ptr<TRadio> radio = bench.open();
    ASSERT_TRUE(radio);
    // No data-mode entry: FT8 on 40 m, PSK and an old digital mode all run in USB ("MD2;").
    for (const char *mode : {"FT8", "FT4", "JT65", "PSK", "CLOV"}) {
        ASSERT_TRUE(radio->SetRadio(ModeOfName(mode), false, 0, 7074.0)) << mode;
        EXPECT_EQ(bench.settled().mode, 2) << mode;
    }
    ASSERT_TRUE(radio->SetRadio(ModeOfName("SSB"), false, 0, 7074.0));
    EXPECT_EQ(bench.settled().mode, 1) << "phone below 10 MHz stays LSB";
    ASSERT_TRUE(radio->SetRadio(ModeOfName("RTTY"), false, 0, 7040.0));
    EXPECT_EQ(bench.settled().mode, 6) << "RTTY keeps its own code";

    // With a data-mode entry the digital modes take it, and the radio reports it as PSK.
    bench.definition.modes[static_cast<std::size_t>(ModeOfName("PSK"))] = {8, NoModeCode, 8, NoModeCode, false};
    radio->SetDefinition(bench.definition);
    ASSERT_TRUE(radio->SetRadio(ModeOfName("FT8"), false, 0, 7074.0));
    EXPECT_EQ(bench.settled().mode, 8);
    ASSERT_TRUE(radio->ReadStatus());
    EXPECT_EQ(radio->Last().mode, ModeOfName("PSK"));
}

TEST(AsciiRadio, GarbageShortRepliesSilenceAndTries)
{
    Bench bench(Ascii);
    ASSERT_TRUE(bench.ok);
    std::unique_ptr<TRadio> radio = bench.open(quick(3));
    ASSERT_TRUE(radio);
    // Bytes that arrive before a transaction are skipped and shown.
    bench.peer->garbage = "XX";
    ASSERT_TRUE(radio->SetVfoA(14001.0));
    bench.settled(); // the bytes arrive before the next command
    ASSERT_TRUE(radio->ReadStatus()) << bench.console;
    EXPECT_NE(bench.console.find("Garbage skipped: 58 58"), std::string::npos) << bench.console;
    EXPECT_DOUBLE_EQ(radio->Last().rxKHz, 14001.0);

    // A silent radio: three sends, then "Radio timed out"; the last state stays.
    bench.peer->silent = true;
    std::size_t before = bench.peer->Commands().size();
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(radio->ReadStatus(), ERadioException);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(850));
    EXPECT_LT(took, std::chrono::milliseconds(3000));
    EXPECT_EQ(bench.peer->Commands().size() - before, 3u);
    EXPECT_DOUBLE_EQ(radio->Last().rxKHz, 14001.0);

    // A reply cut short is no reply.
    bench.peer->silent = false;
    bench.peer->shortBy = 2;
    EXPECT_THROW(radio->ReadStatus(), ERadioException);
    bench.peer->shortBy = 0;
    EXPECT_TRUE(radio->ReadStatus());

    // A frequency that does not fit its 11 digits is an error; nothing is sent.
    before = bench.peer->Commands().size();
    EXPECT_FALSE(radio->SetVfoA(1e9));
    EXPECT_EQ(radio->ErrorCode(), static_cast<int>(RadioError::ValueDoesNotFit));
    EXPECT_EQ(bench.peer->Commands().size(), before);
}

TEST(AsciiRadio, ALateAnswerIsNeverTakenForTheNextCommand)
{
    Bench bench(Ascii);
    ASSERT_TRUE(bench.ok);
    std::unique_ptr<TRadio> radio = bench.open(); // one try of 300 ms
    ASSERT_TRUE(radio);
    ASSERT_TRUE(radio->ReadStatus());
    // The status read's reply comes 450 ms late: the read times out, and the reply
    // arrives after the S meter's command went out. It is skipped, and the S meter
    // reads its own reply.
    bench.peer->lateOnceMs = 450;
    EXPECT_THROW(radio->ReadStatus(), ERadioException);
    bench.console.clear();
    EXPECT_EQ(radio->ReadSMeter(), 6) << bench.console;
    EXPECT_EQ(radio->ErrorCode(), 0) << bench.console;
    std::size_t skipped = bench.console.find("Garbage skipped: ");
    ASSERT_NE(skipped, std::string::npos) << bench.console;
    EXPECT_LT(skipped, bench.console.find("Send: ")) << "skipped before the command went out" << bench.console;
    // Nothing of it is left for the reads that follow.
    bench.console.clear();
    ASSERT_TRUE(radio->ReadStatus()) << bench.console;
    EXPECT_DOUBLE_EQ(radio->Last().rxKHz, 14250.0);
    EXPECT_EQ(bench.console.find("Garbage skipped"), std::string::npos) << bench.console;
}

// --- binary frames with the bus echo ------------------------------------------------------------

TEST(FrameRadio, EchoAddressAndTheCopyBetweenVfos)
{
    Bench bench(Frames, true);
    ASSERT_TRUE(bench.ok);
    std::unique_ptr<TRadio> radio = bench.open();
    ASSERT_TRUE(radio);
    ASSERT_TRUE(radio->ReadStatus()) << bench.console;
    EXPECT_DOUBLE_EQ(radio->Last().rxKHz, 14250.0);
    EXPECT_DOUBLE_EQ(radio->Last().secondKHz, 14255.0);
    EXPECT_EQ(radio->Last().mode, ModeOfName("SSB"));
    EXPECT_NE(bench.console.find("Echo: FE FE 94 E0 03 FD"), std::string::npos) << bench.console;

    // Split through "VFO A -> B": transmit copied to B, then A set to receive.
    ASSERT_TRUE(radio->SetRadio(ModeOfName("RTTY"), true, 21085.0, 21080.0)) << bench.console;
    test::SimulatedState state = bench.peer->State();
    EXPECT_EQ(state.vfoA, 21080000);
    EXPECT_EQ(state.vfoB, 21085000);
    EXPECT_EQ(state.mode, 4);
    ASSERT_TRUE(radio->ReadStatus());
    EXPECT_TRUE(radio->Last().split);
    EXPECT_DOUBLE_EQ(radio->Last().secondKHz, 21085.0);
    EXPECT_EQ(radio->ReadSMeter(), 1) << "15 of 255 is S1";

    // The address byte comes from the configuration: another address gets no answer.
    radio.reset();
    std::unique_ptr<TRadio> stranger = bench.open(quick(1, 0x70));
    EXPECT_THROW(stranger->ReadStatus(), ERadioException);
    EXPECT_EQ(bench.peer->Commands().back().substr(0, 6), "FEFE70");
}

TEST(FrameRadio, ConfirmLengthCountsTheEchoWithoutWrapping)
{
    // LEN 5 with a 7-byte command: 12 bytes are collected, the last 5 are the reply.
    test::PtyPair cable;
    ChannelRuntime runtime;
    ASSERT_TRUE(cable.ok);
    std::vector<std::string> problems;
    TRadioDefinition definition =
        fromText("[GENERAL]\nMODEL=Echo\nCNFL=1\nOFSET=1\n[RC-Read VFO A]\nCSTR=01020304050607\nLEN=5\n"
                 "[RF-VFO A]\nCMD=Read VFO A\nFMT=Binary\nPOS=1\nLM=5\n",
                 problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    std::unique_ptr<ByteChannel> channel = MakeSerialChannel(SerialSettings{}, cable.a);
    ASSERT_TRUE(channel->Open());
    RadioSettings patient = quick();
    patient.timing.attemptMs = 3000;
    TRadio radio(definition, patient, std::move(channel));
    std::unique_ptr<ByteChannel> peer = MakeSerialChannel(SerialSettings{}, cable.b);
    ASSERT_TRUE(peer->Open());
    // The radio answers only once it has heard the whole command: anything
    // waiting before the command goes out is line noise and is skipped.
    std::thread echo([&peer] {
        std::size_t heard = 0;
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
             heard < 7 && std::chrono::steady_clock::now() < until;)
            if (peer->WaitForData(100))
                while (peer->GetChar())
                    ++heard;
        peer->PutBlock(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 0, 0, 0x01, 0x00, 0x00});
        peer->Flush(1000);
    });
    bool read = false;
    try {
        read = radio.ReadStatus();
    } catch (const ERadioException &error) {
        ADD_FAILURE() << error.what();
    }
    echo.join();
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(radio.Last().rxKHz, 65.536) << "00 00 01 00 00 Hz";
}

// --- file transports -----------------------------------------------------------------------------

TEST(FileTransports, SharedFileReadsAndWritesUnderItsLock)
{
    test::TempDir dir("radiofile");
    std::vector<std::uint8_t> block(32, 0);
    block[4] = 0x00, block[5] = 0x50, block[6] = 0x24, block[7] = 0x14, block[8] = 0x00; // 14245 kHz, BCD-R
    block[9] = 3;                                                                        // CW
    test::WriteFile(dir.file("radio1.bin"), std::string(block.begin(), block.end()));
    std::vector<std::string> problems;
    TRadioDefinition definition = fromText(
        "[GENERAL]\nMODEL=Shared\nFILEINTERFACE=" + dir.file("radio#.bin") +
            "\n[RC-File Read]\nCSTR=0000000000000000\nLEN=2\n"
            "[RC-File Write]\nCSTR=00000000000000\nLEN=20\n"
            "[RF-VFO A]\nCMD=File Read\nFMT=BCD-R\nPOS=2\nLM=5\n[RF-Mode]\nCMD=File Read\nFMT=Binary\nPOS=7\nLM=1\n"
            "[RF-Write VFO A]\nCMD=File Write\nFMT=BCD-R\nPOS=0\nLM=5\n[RF-Write Mode]\nCMD=File Write\nFMT=Binary\nPOS=6\nLM=1\n"
            "[MODES]\nCW=3;3;N\nSSB=1;1;N\n",
        problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    RadioSettings settings = quick();
    settings.comPort = 1;
    TRadio radio(definition, settings);
    std::string console;
    radio.SetConsole([&console](const std::string &line) { console += line + "\n"; });
    ASSERT_TRUE(radio.ReadStatus()) << console;
    EXPECT_DOUBLE_EQ(radio.Last().rxKHz, 14245.0);
    EXPECT_EQ(radio.Last().mode, ModeOfName("CW"));
    EXPECT_NE(console.find("Read File, Offs = 2 L = 8"), std::string::npos) << console;

    ASSERT_TRUE(radio.SetRadio(ModeOfName("SSB"), false, 0, 7050.0));
    std::string file = fileText(dir.file("radio1.bin"));
    EXPECT_EQ(file.substr(20, 7), std::string("\x00\x00\x05\x07\x00\x00\x01", 7));
    EXPECT_EQ(file.substr(0, 2), std::string(2, '\0')) << "unlocked again";

    // A lock nobody releases: "Unable to lock file", then the timeout.
    file[0] = 1;
    test::WriteFile(dir.file("radio1.bin"), file);
    EXPECT_THROW(radio.ReadStatus(), ERadioException);
    EXPECT_NE(console.find("Unable to lock file"), std::string::npos);

    definition.fileInterface = dir.file("missing#.bin");
    EXPECT_THROW(TRadio(definition, settings), ERadioException);
}

TEST(FileTransports, DirectoryFilesCarryMegahertzAndModeNames)
{
    test::TempDir dir("radiodir");
    std::vector<std::string> problems;
    TRadioDefinition definition =
        fromText("[GENERAL]\nMODEL=Files\nCFMT=1\nFILEINTERFACE=" + dir.path() +
                     "\n[RC-File Read]\nCSTR=fromradio.txt\n[RC-File Write]\nCSTR=toradio.txt\n",
                 problems);
    ASSERT_TRUE(problems.empty());
    TRadio radio(definition, quick());
    ASSERT_TRUE(radio.SetRadio(ModeOfName("SSB"), true, 10000.0, 9990.0));
    EXPECT_EQ(fileText(dir.file("toradio.txt")), "9.99000\nUSB\n10.00000\nUSB\n") << "USB at 10 MHz here";
    EXPECT_FALSE(radio.ReadStatus()) << "no file from the radio yet";
    EXPECT_EQ(radio.ErrorCode(), static_cast<int>(RadioError::DirectoryRead));
    test::WriteFile(dir.file("fromradio.txt"), "3.525\nCW\n");
    ASSERT_TRUE(radio.ReadStatus());
    EXPECT_DOUBLE_EQ(radio.Last().rxKHz, 3525.0);
    EXPECT_DOUBLE_EQ(radio.Last().secondKHz, 3525.0);
    EXPECT_EQ(radio.Last().mode, ModeOfName("CW"));
}

// --- the rig-control daemon ---------------------------------------------------------------------

TEST(RigDaemonRadio, SetsAndReadsTheDummyRadio)
{
    ChannelRuntime runtime;
    RigDaemon daemon;
    ASSERT_TRUE(daemon.ok) << "rigctld -m 1";
    TRadioDefinition definition = shipped("Rig Daemon");
    definition.daemon = "127.0.0.1:" + std::to_string(daemon.port);
    TConfigRecord config{};
    RadioPorts ports{nullptr, [](const std::string &host, int port) {
                         return MakeTcpChannel(host, std::to_string(port), false, 2000);
                     }};
    std::string error;
    std::unique_ptr<RadioLink> radio = MakeRadio(definition, config, ports, {2000, 2000, 2000}, error);
    ASSERT_TRUE(radio) << error;
    std::string sent;
    ASSERT_TRUE(radio->Init());
    ASSERT_TRUE(radio->SetRadio(ModeOfName("CW"), true, 7025.0, 7020.0));
    ASSERT_TRUE(radio->ReadStatus());
    EXPECT_DOUBLE_EQ(radio->Last().rxKHz, 7020.0);
    EXPECT_TRUE(radio->Last().split);
    EXPECT_DOUBLE_EQ(radio->Last().secondKHz, 7025.0);
    EXPECT_EQ(radio->Last().mode, ModeOfName("CW"));
    ASSERT_TRUE(radio->SetRadio(ModeOfName("SSB"), false, 0, 3700.0));
    ASSERT_TRUE(radio->ReadStatus());
    EXPECT_FALSE(radio->Last().split);
    EXPECT_EQ(radio->FrequencyText(), "3,700KHz");
    int s = radio->ReadSMeter();
    EXPECT_GE(s, 0);
    EXPECT_LE(s, 11);
    EXPECT_EQ(RigDaemonModeName(ModeOfName("SSB"), 3700), "LSB");

    // Digital modes run in the daemon's data mode on every band and read back as it.
    radio->SetConsole([&sent](const std::string &line) { sent += line + "\n"; });
    for (const char *mode : {"FT8", "JT65", "PSK", "CLOV"}) {
        sent.clear();
        ASSERT_TRUE(radio->SetRadio(ModeOfName(mode), false, 0, 7074.0)) << mode;
        EXPECT_NE(sent.find("Send: M PKTUSB 0"), std::string::npos) << mode << sent;
        ASSERT_TRUE(radio->ReadStatus());
        EXPECT_EQ(radio->Last().mode, ModeOfName("PSK")) << mode;
    }
    EXPECT_EQ(RigDaemonModeName(ModeOfName("RTTY"), 7040), "RTTY");

    int nobody = test::freeTcpPort();
    definition.daemon = "127.0.0.1:" + std::to_string(nobody);
    EXPECT_FALSE(MakeRadio(definition, config, ports, {}, error));
    EXPECT_NE(error.find("127.0.0.1:" + std::to_string(nobody)), std::string::npos) << error;
}

/// A rig-control daemon's stand-in on 127.0.0.1 that answers "f" with 14250000 and
/// "l STRENGTH" with -20, its first answer lateMs late.
class LateDaemon {
public:
    explicit LateDaemon(int lateMs) : m_lateMs(lateMs)
    {
        m_server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ok = ::bind(m_server, reinterpret_cast<sockaddr *>(&address), size) == 0 && ::listen(m_server, 1) == 0 &&
             ::getsockname(m_server, reinterpret_cast<sockaddr *>(&address), &size) == 0;
        port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LateDaemon()
    {
        ::shutdown(m_server, SHUT_RDWR);
        ::close(m_server);
        m_thread.join();
    }
    int port = 0;
    bool ok = false;

private:
    void serve()
    {
        int client = ::accept(m_server, nullptr, nullptr);
        if (client < 0)
            return;
        std::string line;
        char byte = 0;
        while (::read(client, &byte, 1) == 1) {
            if (byte != '\n') {
                line += byte;
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(std::exchange(m_lateMs, 0)));
            const std::string answer = line == "f" ? "14250000\n" : line == "l STRENGTH" ? "-20\n" : "RPRT 0\n";
            if (::write(client, answer.data(), answer.size()) < 0)
                break;
            line.clear();
        }
        ::close(client);
    }
    int m_server = -1;
    int m_lateMs;
    std::thread m_thread;
};

TEST(RigDaemonRadio, ALateAnswerIsNeverTakenForTheNextCommand)
{
    ChannelRuntime runtime;
    LateDaemon daemon(450);
    ASSERT_TRUE(daemon.ok);
    TRadioDefinition definition = shipped("Rig Daemon");
    definition.daemon = "127.0.0.1:" + std::to_string(daemon.port);
    RadioPorts ports{nullptr, [](const std::string &host, int port) {
                         return MakeTcpChannel(host, std::to_string(port), false, 2000);
                     }};
    std::string error;
    std::unique_ptr<RadioLink> radio = MakeRadio(definition, TConfigRecord{}, ports, {300, 300, 300}, error);
    ASSERT_TRUE(radio) << error;
    std::string console;
    radio->SetConsole([&console](const std::string &line) { console += line + "\n"; });
    // The frequency comes 150 ms after its wait ended, while the S meter is asked.
    EXPECT_THROW(radio->ReadStatus(), ERadioException);
    EXPECT_EQ(radio->ReadSMeter(), 5) << "-20 dB over S9, not the frequency's 14250000" << console;
    EXPECT_EQ(radio->ErrorCode(), 0) << console;
    EXPECT_NE(console.find("Garbage skipped: 14250000"), std::string::npos) << console;
}

} // namespace
} // namespace vellum
