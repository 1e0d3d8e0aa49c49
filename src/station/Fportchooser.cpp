#include "Fportchooser.h"

#include "daemonsetup.h"

#include <QLineEdit>

namespace vellum {

TPortChooser::TPortChooser(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(30);
    Refresh();
}

void TPortChooser::Refresh()
{
    const QString shown = Device();
    clear();
    for (const std::string &device : ListSerialDevices(SerialDeviceRoot()))
        addItem(QString::fromStdString(device));
    ShowDevice(shown);
}

void TPortChooser::ShowDevice(const QString &path)
{
    const int item = findText(path);
    if (item >= 0) {
        setCurrentIndex(item);
        return;
    }
    setCurrentIndex(-1); // a device not listed: picking any listed one changes the choice
    setEditText(path);
}

QString TPortChooser::Device() const { return currentText().trimmed(); }

} // namespace vellum
