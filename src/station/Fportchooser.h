#pragma once
// The device of a COM port, picked from the serial devices present (the names
// of /dev/serial/by-id, else the ttyS, ttyUSB, ttyACM and ttyAMA devices; listed
// by name, the path in their tool tip) or typed as a path.

#include <QComboBox>

namespace vellum {

class TPortChooser : public QComboBox {
    Q_OBJECT
public:
    explicit TPortChooser(QWidget *parent = nullptr);
    /// Shows path (listed or not) as the choice.
    void ShowDevice(const QString &path);
    /// The path of the device chosen, or the text typed without surrounding blanks.
    QString Device() const;
    /// Lists the devices present again, keeping the choice.
    void Refresh();
};

} // namespace vellum
