#pragma once
// The daemons of the station: rigctld for a radio whose definition talks to the
// rig-control daemon, rotctld for the daemon kind of rotator, when the daemon
// settings (daemonsetup.h) name a model. The radio and the rotator start once
// their daemon answers.

#include <QObject>

#include <functional>

namespace vellum {

struct TConfigRecord;
class TDaemonProcess;
class UserNotifier;

class TStationDaemons : public QObject {
    Q_OBJECT
public:
    TStationDaemons(TConfigRecord &config, UserNotifier &notifier, QObject *parent);

    /// Runs ready(true) once the radio's daemon answers, at once for a radio without one;
    /// ready(false) when the daemon cannot be started (the user has been told why: a
    /// device that does not exist or cannot be opened is named, and nothing is started).
    void WhenRadioReady(std::function<void(bool ready)> ready);
    void StopRadioDaemon();
    /// The same for the rotator.
    void WhenRotatorReady(std::function<void()> start);
    void StopRotatorDaemon();

    TDaemonProcess &RadioDaemon() { return *m_radio; }
    TDaemonProcess &RotatorDaemon() { return *m_rotator; }

private:
    TConfigRecord &m_config;
    TDaemonProcess *m_radio;
    TDaemonProcess *m_rotator;
};

} // namespace vellum
