#pragma once
// The dialogs of the terminals: "Select Internet address", the function-key
// editor (TPacketKeysDialog) and "Announce DX".

#include "terminalsettings.h"

#include "station/Fbuttonframe.h"

#include <QDialog>

#include <array>
#include <string>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace vellum {

struct TConfigRecord;
class UserNotifier;

/// "Select Internet address": chooses a line of the address list, and edits the
/// list ("Add", "Edit", "Delete"; a line is "description,host:port" or a web address),
/// every change written to the file at once.
class TAddressDialog : public QDialog {
    Q_OBJECT
public:
    enum class Outcome : int { Cancelled = 0, Chosen = 1, CloseConnection = 2 };
    /// Lists the lines of the address list file (none when it is missing).
    TAddressDialog(const std::string &addressFile, UserNotifier &notifier, QWidget *parent = nullptr);
    std::string ChosenLine() const;
    /// Chooses the line with this text (cp1252, as ChosenLine gives it); the first line stays chosen when none has it.
    void SelectLine(const std::string &line);
    QListWidget *List() const { return m_list; }
    /// A new line at the end, being edited.
    void AddAddress();
    void EditAddress();
    void DeleteAddress();

private:
    void finish(Outcome outcome) { done(static_cast<int>(outcome)); }
    void addButton(QDialogButtonBox *buttons, const char *name, const QString &caption, void (TAddressDialog::*slot)());
    void save();

    std::string m_file;
    UserNotifier &m_notifier;
    QListWidget *m_list;
};

/// The terminal's function-key editor: the shared editor titled "Packet function keys" or "RTTY function keys".
class TPacketKeysDialog : public TFunctionKeysDialog {
    Q_OBJECT
public:
    TPacketKeysDialog(TConfigRecord &config, TerminalKind kind, QWidget *parent = nullptr);
};

/// What "Announce DX" sends.
struct Announcement {
    std::string call;
    double kHz = 0;
    double qsxKHz = 0;
    std::string remarks;
    /// "DX " + call + " " + frequency, " QSX " + frequency when there is one, " " + remarks.
    std::string Text() const;
};

class TAnnounceDialog : public QDialog {
    Q_OBJECT
public:
    TAnnounceDialog(const Announcement &start, QWidget *parent = nullptr);
    Announcement Result() const;

private:
    QLineEdit *m_call, *m_freq, *m_qsx, *m_remarks;
};

} // namespace vellum
