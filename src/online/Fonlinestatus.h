#pragma once
// The online logbooks' panel of the main bar: "Online: 12 queued · 340 sent ·
// 2 failed", summed over the services in use, in red when an entry failed or
// a service stopped on a refused account ("Online: not sending" when no service
// switched on can send); hidden while no service is switched on.
// A click opens the outbox window.

#include "online/outbox.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QLabel;

namespace vellum {

class OnlineUploads;

/// "12 queued · 340 sent · 2 failed".
QString OutboxCountsText(const OutboxCounts &counts);

/// What the panel shows.
struct OnlineSummary {
    bool shown = false; ///< a service is switched on
    OutboxCounts total; ///< summed over the open outboxes
    bool alarm = false; ///< an entry failed, a sender stopped on its account, or nothing can send
    QString text;       ///< "Online: 12 queued · 340 sent · 2 failed" (empty when not shown)
    QString toolTip;    ///< each service's counts and state, and its latest problem
};
OnlineSummary SummarizeOnline(const OnlineUploads &uploads);

class OnlineStatusPanel : public QObject {
    Q_OBJECT
public:
    /// Fills panel (owned by the main bar); a click on it calls open.
    OnlineStatusPanel(QLabel *panel, std::function<void()> open, QObject *parent);

    /// The uploads whose counts the panel shows; null: none (the panel hides).
    void Watch(OnlineUploads *uploads);
    /// Shows the counts now (it does by itself shortly after each change).
    void Refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLabel> m_panel;
    std::function<void()> m_open;
    QPointer<OnlineUploads> m_uploads;
    QTimer m_refresh; ///< a run of changes (a batch being sent) refreshes once
};

} // namespace vellum
