#include "Ftextkeyers.h"

#include "Fcwdaemonkeyer.h"
#include "Frigkeyer.h"
#include "Fwinkeyer.h"
#include "morsecode.h"
#include "radiocontrol.h"
#include "rigdaemon.h"

#include "config/configrecord.h"
#include "logstore/paths.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vellum {

namespace {

/// cwdaemon started by the program on the chosen device, and stopped with the keyer.
class StartedCwDaemonKeyer : public TextKeyer {
public:
    StartedCwDaemonKeyer(const KeyerChoice &choice, int wpm)
        : m_keyer(choice.cwDaemonHost, choice.cwDaemonPort), m_device(choice.cwDaemonDevice),
          m_port(choice.cwDaemonPort), m_wpm(wpm)
    {
        m_daemon.OnMessage([this](const std::string &message) {
            if (events().status)
                events().status("cwdaemon: " + message);
        });
    }
    void Open() override
    {
        m_keyer.SetEvents(events());
        m_daemon.Start(m_device, m_port, m_wpm);
        m_keyer.Open();
    }
    void Close() override
    {
        m_keyer.Close();
        m_daemon.Stop();
    }
    void Send(std::string_view text) override { m_keyer.Send(text); }
    void Abort() override { m_keyer.Abort(); }
    void SetSpeed(int wpm) override
    {
        m_wpm = wpm;
        m_keyer.SetSpeed(wpm);
    }
    void SetWeight(int weight) override { m_keyer.SetWeight(weight); }
    bool Idle() const override { return m_keyer.Idle(); }
    std::string Problem() const override { return m_keyer.Problem(); }

private:
    CwDaemonKeyer m_keyer;
    CwDaemonProcess m_daemon;
    std::string m_device;
    int m_port;
    int m_wpm;
};

/// The program's weight (100 = normal, dash = 3 dots) as WinKeyer's (50 = normal, 10..90).
int winKeyerWeight(int weight) { return std::clamp(weight / 2, 10, 90); }
/// ... and as cwdaemon's (0 = normal, -50..50).
int cwDaemonWeight(int weight) { return std::clamp((weight - 100) / 2, -50, 50); }

/// The definition of the radio set up; nothing without one.
std::optional<TRadioDefinition> radioDefinition(const TConfigRecord &config)
{
    std::vector<std::string> problems;
    const std::string model(config.Hardware_RadioType.view());
    return model.empty() ? std::nullopt : LoadRadioDefinition(RadiosDir(), model, problems);
}

std::unique_ptr<TextKeyer> radioKeyer(const TConfigRecord &config, std::string &problem)
{
    const std::optional<TRadioDefinition> definition = radioDefinition(config);
    if (!definition || definition->daemon.empty()) {
        problem = "The radio's keyer needs a radio run through the rig daemon (File > Setup, Radio)";
        return nullptr;
    }
    const auto [host, port] = RigDaemonAddress(RigDaemonAddressOf(definition->daemon));
    return std::make_unique<RigKeyer>(host, port);
}

} // namespace

bool RadioRunsThroughDaemon(const TConfigRecord &config)
{
    const std::optional<TRadioDefinition> definition = radioDefinition(config);
    return definition && !definition->daemon.empty();
}

std::unique_ptr<TextKeyer> MakeTextKeyer(const KeyerChoice &choice, const TConfigRecord &config, std::string &problem)
{
    const KeyerSettings settings = KeyerSettings::From(config);
    std::unique_ptr<TextKeyer> keyer;
    switch (choice.kind) {
    case KeyerKind::KeyLine: return nullptr;
    case KeyerKind::WinKeyer: {
        WinKeyer::Options options;
        options.settings.speed = settings.wpm;
        options.settings.weight = winKeyerWeight(settings.weight);
        options.settings.leadInMs = std::clamp(settings.pttDelay, 0, 2550);
        options.settings.sidetoneHz = settings.tone;
        keyer = std::make_unique<WinKeyer>(choice.winKeyerDevice, options);
        break;
    }
    case KeyerKind::CwDaemon:
        if (choice.startCwDaemon)
            keyer = std::make_unique<StartedCwDaemonKeyer>(choice, settings.wpm);
        else
            keyer = std::make_unique<CwDaemonKeyer>(choice.cwDaemonHost, choice.cwDaemonPort);
        keyer->SetWeight(cwDaemonWeight(settings.weight));
        return keyer;
    case KeyerKind::Radio: return radioKeyer(config, problem);
    }
    return keyer;
}

} // namespace vellum
