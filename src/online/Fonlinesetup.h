#pragma once
// "Online logbooks setup": a page per service - Club Log (e-mail, application
// password, callsign, API key, address), the QRZ.com logbook (API key, address)
// and Wavelog/Cloudlog (instance address, API key, station profile id) - each
// with its switch and a "Test" that checks the account in the background and
// says what failed; and the time a request may take. Passwords and keys are
// typed blind and never shown. OK writes LOGBOOKS.CFG and CLUBLOG.CFG (mode
// 0600) and hands the settings to whoever puts them in force.

#include "online/logbooksettings.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace vellum {

class AccountTester;
struct AccountTestResult;
class UserNotifier;

class TOnlineSetupDialog : public QDialog {
    Q_OBJECT
public:
    using Applied = std::function<void(const LogbookSettings &)>;

    /// Shows the settings of the two files; OK saves them and calls applied.
    TOnlineSetupDialog(std::string fileName, std::string clubLogKeyFile, UserNotifier &notifier, Applied applied,
                       QWidget *parent);
    /// The settings as the controls show them.
    LogbookSettings Settings() const;

private:
    /// Plain text and keys lose the blanks a paste brings; a password stays as typed.
    enum class FieldKind { Plain, Key, Password };
    using Value = std::function<std::string &(LogbookSettings &)>;
    struct Field {
        QLineEdit *edit;
        Value value;
        FieldKind kind;
    };
    struct Page {
        OnlineService service = OnlineService::ClubLog;
        QCheckBox *enabled = nullptr;
        std::vector<Field> fields;
        QPushButton *test = nullptr;
        QLabel *result = nullptr;
        AccountTester *tester = nullptr;
    };
    Page &page(OnlineService service) { return m_pages[static_cast<std::size_t>(service)]; }
    void addPage(OnlineService service);
    void addField(Page &page, QFormLayout *form, const char *name, const QString &label, Value value,
                  FieldKind kind = FieldKind::Plain, const QString &placeholder = {});
    void test(OnlineService service);
    void showResult(OnlineService service, const AccountTestResult &result);
    void save();

    std::string m_fileName;
    std::string m_clubLogKeyFile;
    UserNotifier &m_notifier;
    Applied m_applied;
    LogbookSettings m_loaded;
    QTabWidget *m_tabs;
    QSpinBox *m_timeout;
    std::array<Page, 3> m_pages;
};

} // namespace vellum
