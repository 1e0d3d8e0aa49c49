#pragma once
// The bench of the CAT engine's tests: the shipped definitions, quick settings,
// a radio of a definition on one end of a pseudo-terminal cable with a simulated
// radio on the other, and the rig-control daemon's dummy radio.

#include "testsupport/radiopeers.h"
#include "testsupport/Fstationpeers.h"

#include "station/channels.h"
#include "station/daemonsetup.h"
#include "station/frequencyinput.h"
#include "station/radio.h"
#include "station/radiocontrol.h"
#include "station/radiofields.h"
#include "station/radiolist.h"
#include "station/radioscan.h"
#include "station/rigdaemon.h"

#include "config/configrecord.h"
#include "config/inifile.h"
#include "logstore/fileio.h"
#include "logstore/paths.h"
#include "logstore/qsotables.h"
#include "logstore/services.h"
#include "testsupport/tempdir.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>

namespace vellum::radiotest {

inline const std::string ShippedRadios = std::string(VELLUM_SOURCE_DIR) + "/data/RADIOS";
inline constexpr const char *Ascii = "ASCII Semicolon CAT";
inline constexpr const char *Frames = "Binary Frame CAT";

inline std::string fileText(const std::string &path)
{
    std::vector<std::uint8_t> bytes = test::ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

inline TRadioDefinition shipped(const char *model)
{
    std::vector<std::string> problems;
    std::optional<TRadioDefinition> definition = LoadRadioDefinition(ShippedRadios, model, problems);
    EXPECT_TRUE(definition && problems.empty()) << model << ": " << (problems.empty() ? "" : problems.front());
    return definition.value_or(TRadioDefinition{});
}

inline TRadioDefinition fromText(const std::string &text, std::vector<std::string> &problems)
{
    TIniFile ini("/nonexistent-vellum/radio.rig");
    ini.LoadText(text);
    TRadioDefinition definition = ReadRadioDefinition(ini, problems);
    ini.LoadText("");
    return definition;
}

inline RadioSettings quick(int tries = 1, std::uint8_t id = 0x94)
{
    RadioSettings settings;
    settings.radioId = id;
    settings.maxTries = tries;
    settings.timing = {300, 300, 300};
    return settings;
}

/// A radio of a definition on one end of a cable, a simulated radio on the other.
struct Bench {
    explicit Bench(const char *model, bool frames = false) : definition(shipped(model))
    {
        if (frames) {
            peer = std::make_unique<test::FrameRadio>(cable.b, 0x94);
            test::SimulatedState upper;
            upper.mode = 1; // USB in this command set
            peer->SetState(upper);
        } else
            peer = std::make_unique<test::AsciiRadio>(cable.b);
        ok = cable.ok && peer->Start();
    }
    std::unique_ptr<TRadio> open(RadioSettings settings = quick())
    {
        SerialSettings serial;
        serial.baud = definition.baud;
        std::unique_ptr<ByteChannel> channel = MakeSerialChannel(serial, cable.a);
        if (!channel->Open())
            return nullptr;
        auto radio = std::make_unique<TRadio>(definition, settings, std::move(channel));
        radio->SetConsole([this](const std::string &line) { console += line + "\n"; });
        return radio;
    }
    /// The simulated radio's state once it has taken every command sent (writes have no answer).
    test::SimulatedState settled()
    {
        std::size_t seen = 0;
        for (int quiet = 0, i = 0; quiet < 5 && i < 500; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::size_t now = peer->Commands().size();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
        return peer->State();
    }
    ChannelRuntime runtime;
    test::PtyPair cable;
    TRadioDefinition definition;
    std::unique_ptr<test::SimulatedRadio> peer;
    std::string console;
    bool ok = false;
};

class RigDaemon {
public:
    /// On a free port.
    RigDaemon() { ok = test::StartDaemonOnFreePort(m_process, "rigctld", {"-m", "1"}, port); }
    /// On this port (a daemon coming back where the radio knew it).
    explicit RigDaemon(int listenOn) : port(listenOn)
    {
        m_process.start("rigctld", {"-m", "1", "-T", "127.0.0.1", "-t", QString::number(port)});
        ok = m_process.waitForStarted(5000) && test::waitUntil([this] {
                 QTcpSocket probe;
                 probe.connectToHost("127.0.0.1", static_cast<quint16>(port));
                 return probe.waitForConnected(100);
             });
    }
    ~RigDaemon()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    int port = 0;
    bool ok = false;

private:
    QProcess m_process;
};

} // namespace vellum::radiotest
