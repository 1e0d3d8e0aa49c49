#pragma once
// The "Keyer" part of "CW Parameters": which keyer keys the CW - the key line of
// the Radio setup page's "CW port", a K1EL WinKeyer on its device, cwdaemon (at
// a host and port, or started by the program on a device), or the radio's own
// keyer through the rig daemon. "Use" stores the choice (SAVE/KEYER.CFG) and the
// keyer takes it at once; the keyer's trouble is shown under it.

#include "keyerchoice.h"

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vellum {

class TCwKeyer;
class TPortChooser;

class TKeyerChoiceBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TKeyerChoiceBox(TCwKeyer &keyer, QWidget *parent = nullptr);

    /// The choice the controls show now.
    KeyerChoice Choice() const;
    /// Stores the choice and hands it to the keyer; false (and said) when it lacks something.
    bool Use();

private:
    void show(const KeyerChoice &choice);
    void follow();

    TCwKeyer &m_keyer;
    QRadioButton *m_line, *m_winKeyer, *m_cwDaemon, *m_radio;
    TPortChooser *m_winKeyerDevice, *m_cwDaemonDevice;
    QLineEdit *m_cwDaemonHost;
    QSpinBox *m_cwDaemonPort;
    QCheckBox *m_startCwDaemon;
    QPushButton *m_use;
    QLabel *m_status;
};

} // namespace vellum
