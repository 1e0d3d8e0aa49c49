#include "Fterminaldialogs.h"

#include "clusteraddress.h"

#include "config/configrecord.h"
#include "logstore/Ftext.h"
#include "logstore/fileio.h"
#include "logstore/services.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

namespace vellum {

// --- Select Internet address -----------------------------------------------------------

TAddressDialog::TAddressDialog(const std::string &addressFile, UserNotifier &notifier, QWidget *parent)
    : QDialog(parent), m_file(addressFile), m_notifier(notifier)
{
    setObjectName(QStringLiteral("AddressDialog"));
    setWindowTitle(QStringLiteral("Select Internet address"));
    auto *layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("AddressList"));
    std::error_code error;
    if (std::filesystem::exists(addressFile, error) && std::filesystem::file_size(addressFile, error) < (1u << 20)) {
        try {
            std::vector<std::uint8_t> bytes = ReadWholeFile(addressFile);
            for (const std::string &line :
                 AddressListLines(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size())))
                m_list->addItem(QString::fromStdString(line)); // UTF-8
        } catch (const std::exception &) {
            // an unreadable list is an empty one: the user sees no addresses
        }
    }
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setFlags(m_list->item(row)->flags() | Qt::ItemIsEditable);
    m_list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_list->setCurrentRow(0);
    layout->addWidget(m_list);
    auto *editing = new QDialogButtonBox(this);
    addButton(editing, "AddAddress", QStringLiteral("&Add"), &TAddressDialog::AddAddress);
    addButton(editing, "EditAddress", QStringLiteral("&Edit"), &TAddressDialog::EditAddress);
    addButton(editing, "DeleteAddress", QStringLiteral("&Delete"), &TAddressDialog::DeleteAddress);
    layout->addWidget(editing);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::ActionRole);
    close->setObjectName(QStringLiteral("CloseConnection"));
    layout->addWidget(buttons);
    connect(m_list, &QListWidget::itemChanged, this, [this] { save(); });
    connect(buttons, &QDialogButtonBox::accepted, this,
            [this] { finish(m_list->currentItem() ? Outcome::Chosen : Outcome::Cancelled); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { finish(Outcome::Cancelled); });
    connect(close, &QPushButton::clicked, this, [this] { finish(Outcome::CloseConnection); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { finish(Outcome::Chosen); });
}

std::string TAddressDialog::ChosenLine() const
{
    return m_list->currentItem() ? CoreText(m_list->currentItem()->text()) : std::string();
}

void TAddressDialog::SelectLine(const std::string &line)
{
    for (int row = 0; row < m_list->count(); ++row)
        if (!line.empty() && CoreText(m_list->item(row)->text()) == line)
            return m_list->setCurrentRow(row);
}

void TAddressDialog::addButton(QDialogButtonBox *buttons, const char *name, const QString &caption,
                               void (TAddressDialog::*slot)())
{
    QPushButton *button = buttons->addButton(caption, QDialogButtonBox::ActionRole);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false); // Enter still chooses the address
    connect(button, &QPushButton::clicked, this, slot);
}

void TAddressDialog::AddAddress()
{
    auto *item = new QListWidgetItem(QStringLiteral("New node,host:23"));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_list->addItem(item);
    m_list->setCurrentItem(item);
    save(); // the list shown is the list stored
    m_list->editItem(item);
}

void TAddressDialog::EditAddress()
{
    if (QListWidgetItem *item = m_list->currentItem())
        m_list->editItem(item);
}

void TAddressDialog::DeleteAddress()
{
    delete m_list->takeItem(m_list->currentRow());
    save();
}

void TAddressDialog::save()
{
    std::vector<std::string> lines;
    for (int row = 0; row < m_list->count(); ++row)
        lines.push_back(m_list->item(row)->text().toStdString()); // the file keeps the text exactly, in UTF-8
    std::string text = AddressListText(lines);
    try {
        WriteWholeFile(m_file, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()), false);
    } catch (const std::exception &error) {
        m_notifier.error(std::string("The address list could not be saved:\r") + error.what());
    }
}

// --- function keys --------------------------------------------------------------------

TPacketKeysDialog::TPacketKeysDialog(TConfigRecord &config, TerminalKind kind, QWidget *parent)
    : TFunctionKeysDialog(QString::fromLatin1(TerminalName(kind)), TerminalKeys(config, kind), parent)
{
    setObjectName(QStringLiteral("PacketKeysDialog"));
}

// --- Announce DX -------------------------------------------------------------------------

std::string Announcement::Text() const
{
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", kHz);
    std::string text = "DX " + call + " " + number;
    if (qsxKHz != 0) {
        std::snprintf(number, sizeof number, "%.2f", qsxKHz);
        text += std::string(" QSX ") + number;
    }
    if (!remarks.empty())
        text += " " + remarks;
    return text;
}

TAnnounceDialog::TAnnounceDialog(const Announcement &start, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AnnounceDialog"));
    setWindowTitle(QStringLiteral("Announce DX"));
    auto *form = new QFormLayout(this);
    auto field = [this, form](const char *name, const QString &caption, const QString &text) {
        auto *edit = new QLineEdit(text, this);
        edit->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, edit);
        return edit;
    };
    m_call = field("AnnounceCall", QStringLiteral("Callsign"), ScreenText(start.call));
    m_freq = field("AnnounceFrequency", QStringLiteral("Frequency"), QString::number(start.kHz, 'f', 2));
    m_qsx = field("AnnounceQsx", QStringLiteral("QSX frequency"), QString::number(start.qsxKHz, 'f', 2));
    m_remarks = field("AnnounceRemarks", QStringLiteral("Remarks"), ScreenText(start.remarks));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (start.call.empty())
        m_call->setFocus();
}

Announcement TAnnounceDialog::Result() const
{
    return {CoreText(m_call->text().trimmed().toUpper()), m_freq->text().toDouble(), m_qsx->text().toDouble(),
            CoreText(m_remarks->text().trimmed())};
}

} // namespace vellum
