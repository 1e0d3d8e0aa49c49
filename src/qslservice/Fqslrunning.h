#pragma once
// The small window that shows a download or an upload running in the background,
// with a Cancel button: the program never waits for the network or tqsl, and the
// user can end either. It closes itself when the work is done.

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace vellum {

class TQslRunningDialog : public QDialog {
    Q_OBJECT
public:
    /// cancel ends the work (its own done then closes the window).
    TQslRunningDialog(const QString &text, std::function<void()> cancel, QWidget *parent);
    /// The work has ended: the window goes without cancelling anything.
    void Done();

protected:
    void reject() override;

private:
    std::function<void()> m_cancel;
    QPushButton *m_cancelButton;
    bool m_cancelling = false;
    bool m_done = false;
};

} // namespace vellum
