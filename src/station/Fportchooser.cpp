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
    // Each device by its name (the names by id say maker, model and serial number), the path behind it.
    for (const std::string &device : ListSerialDevices(SerialDeviceRoot())) {
        const QString path = QString::fromStdString(device);
        addItem(path.section(QLatin1Char('/'), -1), path);
        setItemData(count() - 1, path, Qt::ToolTipRole);
    }
    ShowDevice(shown);
}

void TPortChooser::ShowDevice(const QString &path)
{
    const int item = findData(path);
    if (item >= 0) {
        setCurrentIndex(item);
        return;
    }
    setCurrentIndex(-1); // a device not listed: picking any listed one changes the choice
    setEditText(path);
}

QString TPortChooser::Device() const
{
    const int item = currentIndex();
    if (item >= 0 && currentText() == itemText(item))
        return itemData(item).toString();
    return currentText().trimmed();
}

} // namespace vellum
