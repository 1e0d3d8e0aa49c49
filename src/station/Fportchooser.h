#pragma once
// The device of a COM port, picked from the serial devices present (the names
// of /dev/serial/by-id, else the ttyS, ttyUSB, ttyACM and ttyAMA devices) or typed.

#include <QComboBox>

namespace vellum {

class TPortChooser : public QComboBox {
    Q_OBJECT
public:
    explicit TPortChooser(QWidget *parent = nullptr);
    /// Shows path (listed or not) as the choice.
    void ShowDevice(const QString &path);
    /// The device chosen or typed, without surrounding blanks.
    QString Device() const;
    /// Lists the devices present again, keeping the choice.
    void Refresh();
};

} // namespace vellum
