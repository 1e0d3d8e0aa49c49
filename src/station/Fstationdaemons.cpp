#include "Fstationdaemons.h"

#include "Fdaemonprocess.h"
#include "daemonsetup.h"
#include "portmap.h"
#include "radiocontrol.h"
#include "rigdaemon.h"
#include "rotator.h"

#include "config/configrecord.h"
#include "logstore/paths.h"

namespace vellum {

namespace {

QStringList qtList(const std::vector<std::string> &items)
{
    QStringList list;
    for (const std::string &item : items)
        list << QString::fromStdString(item);
    return list;
}

/// The device of a COM number as the ports file maps it.
std::string deviceOf(int comPort)
{
    std::vector<std::string> problems; // the ports dialog tells them
    return PortMap::Load(problems).DevicePath(comPort);
}

/// Calls ready once the daemon of settings answers at address (at once without a model),
/// with false when it cannot be started.
void whenReady(TDaemonProcess &daemon, DaemonKind kind, const DaemonSettings &settings, int comPort,
               const std::pair<std::string, int> &address, const std::function<void(bool)> &ready)
{
    if (settings.model <= 0) {
        ready(true);
        return;
    }
    const auto [host, port] = address;
    const std::string device = deviceOf(comPort);
    // A daemon started on a device that is not there would answer every command late or never.
    std::function<std::string()> deviceCheck;
    if (kind == DaemonKind::Radio && DaemonModelUsesDevice(kind, settings.model))
        deviceCheck = [device, comPort] {
            const std::string problem = SerialDeviceProblem(device);
            return problem.empty() ? problem
                                   : problem + " (COM" + std::to_string(comPort) + ", File > Communication Ports)";
        };
    daemon.Ensure(QString::fromLatin1(DaemonProgram(kind)), qtList(DaemonArguments(settings, device, host, port)),
                  QString::fromStdString(host), port, ready, deviceCheck);
}

} // namespace

TStationDaemons::TStationDaemons(TConfigRecord &config, UserNotifier &notifier, QObject *parent)
    : QObject(parent), m_config(config),
      m_radio(new TDaemonProcess(QStringLiteral("The radio daemon"), QStringLiteral("radio"), notifier, this)),
      m_rotator(new TDaemonProcess(QStringLiteral("The rotator daemon"), QStringLiteral("rotator"), notifier, this))
{
    setObjectName(QStringLiteral("StationDaemons"));
    m_radio->setObjectName(QStringLiteral("RadioDaemon"));
    m_rotator->setObjectName(QStringLiteral("RotatorDaemon"));
}

void TStationDaemons::WhenRadioReady(std::function<void(bool)> ready)
{
    std::vector<std::string> problems;
    const std::string model(m_config.Hardware_RadioType.view());
    const std::optional<TRadioDefinition> definition = model.empty() ? std::nullopt : LoadRadioDefinition(RadiosDir(), model, problems);
    if (!definition || definition->daemon.empty()) {
        ready(true); // no daemon radio: the start says what is wrong
        return;
    }
    whenReady(*m_radio, DaemonKind::Radio, LoadDaemonSettings(DaemonSettingsFileName()).radio,
              m_config.Hardware_RadioCOMPort, RigDaemonAddress(RigDaemonAddressOf(definition->daemon)), ready);
}

void TStationDaemons::StopRadioDaemon() { m_radio->Stop(); }

void TStationDaemons::WhenRotatorReady(std::function<void()> start)
{
    if (RotatorKindOf(m_config.Rotator_type) != RotatorKind::Daemon) {
        start();
        return;
    }
    whenReady(*m_rotator, DaemonKind::Rotator, LoadDaemonSettings(DaemonSettingsFileName()).rotator,
              m_config.Rotator_port, RotatorDaemonAddress(m_config.Rotator_Message.view()), [start](bool ok) {
                  if (ok)
                      start();
              });
}

void TStationDaemons::StopRotatorDaemon() { m_rotator->Stop(); }

} // namespace vellum
