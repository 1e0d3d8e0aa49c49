#pragma once
// "QSL services setup": the LoTW login and password, the eQSL user, password and
// QTH nickname, the tqsl station location and program, the services' addresses,
// the time limit and where the next downloads start. OK saves the settings file.

#include "qslsettings.h"

#include <QDialog>

class QFormLayout;
class QLineEdit;
class QSpinBox;

namespace vellum {

class UserNotifier;

class TQslSetupDialog : public QDialog {
    Q_OBJECT
public:
    TQslSetupDialog(const std::string &fileName, UserNotifier &notifier, QWidget *parent);
    /// The settings as the controls show them.
    QslServiceSettings Settings() const;

private:
    QLineEdit *addLine(const char *name, const QString &label, const std::string &value, bool secret = false);
    void save();

    std::string m_fileName;
    UserNotifier &m_notifier;
    QslServiceSettings m_loaded;
    QFormLayout *m_form;
    QLineEdit *m_lotwUser, *m_lotwPassword, *m_eqslUser, *m_eqslPassword, *m_eqslNickname;
    QLineEdit *m_location, *m_tqsl, *m_lotwUrl, *m_eqslUrl, *m_lotwSince, *m_eqslSince;
    QSpinBox *m_timeout;
};

} // namespace vellum
