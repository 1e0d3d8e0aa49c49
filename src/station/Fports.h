#pragma once
// "Communication Ports": which device each of COM1..COM8 is, picked from the
// serial devices present or typed ("Port_COM1".."Port_COM8").

#include "portmap.h"

#include <QDialog>

#include <array>


namespace vellum {

class TPortChooser;
class UserNotifier;

class TPortsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPortsDialog(UserNotifier &notifier, QWidget *parent = nullptr);
    /// Writes the ports file; false (after a message) when it cannot.
    bool Save();

private:
    UserNotifier &m_notifier;
    PortMap m_ports;
    std::array<TPortChooser *, ComPortCount> m_paths{};
};

} // namespace vellum
