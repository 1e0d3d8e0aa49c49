#include "online/Fonlinestatus.h"

#include "online/Fonlineuploads.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace vellum {

namespace {

bool StoppedOnAccount(const QString &state) { return state.contains(QStringLiteral("authentication")); }

constexpr int RefreshDelayMs = 200;

} // namespace

QString OutboxCountsText(const OutboxCounts &counts)
{
    return QStringLiteral("%1 queued \u00b7 %2 sent \u00b7 %3 failed")
        .arg(counts.queued)
        .arg(counts.sent)
        .arg(counts.failed);
}

OnlineSummary SummarizeOnline(const OnlineUploads &uploads)
{
    OnlineSummary summary;
    QStringList lines;
    bool open = false;
    bool stopped = false;
    for (OnlineService service : AllOnlineServices) {
        if (!uploads.Settings().Enabled(service))
            continue;
        summary.shown = true;
        const QString title = QString::fromLatin1(OnlineServiceTitle(service));
        const QString state = uploads.State(service);
        if (!uploads.IsOpen(service)) {
            lines << title + QStringLiteral(": ") + state;
            continue;
        }
        open = true;
        const OutboxCounts counts = uploads.Counts(service);
        summary.total.queued += counts.queued;
        summary.total.sent += counts.sent;
        summary.total.failed += counts.failed;
        stopped = stopped || StoppedOnAccount(state);
        QString line = title + QStringLiteral(": ") + OutboxCountsText(counts) + QStringLiteral(" (") + state +
                       QStringLiteral(")");
        if (const QString problem = uploads.LastProblem(service); !problem.isEmpty())
            line += QStringLiteral("\n    ") + problem;
        lines << line;
    }
    if (!summary.shown)
        return summary;
    // A service switched on that cannot send (not set up, its outbox in use elsewhere) is a problem too.
    summary.alarm = summary.total.failed > 0 || stopped || !open;
    summary.text =
        open ? QStringLiteral("Online: ") + OutboxCountsText(summary.total) : QStringLiteral("Online: not sending");
    if (stopped)
        summary.text += QStringLiteral(" \u00b7 stopped");
    summary.toolTip = lines.join(QLatin1Char('\n')) + QStringLiteral("\nClick for the outbox");
    return summary;
}

OnlineStatusPanel::OnlineStatusPanel(QLabel *panel, std::function<void()> open, QObject *parent)
    : QObject(parent), m_panel(panel), m_open(std::move(open))
{
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshDelayMs);
    connect(&m_refresh, &QTimer::timeout, this, &OnlineStatusPanel::Refresh);
    if (m_panel) {
        m_panel->installEventFilter(this);
        m_panel->setCursor(Qt::PointingHandCursor);
        m_panel->hide();
    }
}

void OnlineStatusPanel::Watch(OnlineUploads *uploads)
{
    if (m_uploads)
        disconnect(m_uploads, nullptr, this, nullptr);
    m_uploads = uploads;
    if (uploads) {
        connect(uploads, &OnlineUploads::Changed, &m_refresh, qOverload<>(&QTimer::start));
        connect(uploads, &OnlineUploads::Problem, &m_refresh, qOverload<>(&QTimer::start));
        // The uploads go with the log's window: the panel empties after the event.
        connect(uploads, &QObject::destroyed, &m_refresh, qOverload<>(&QTimer::start));
    }
    Refresh();
}

void OnlineStatusPanel::Refresh()
{
    m_refresh.stop();
    if (!m_panel)
        return;
    const OnlineSummary summary = m_uploads ? SummarizeOnline(*m_uploads) : OnlineSummary{};
    if (!summary.shown) {
        m_panel->hide();
        m_panel->clear();
        return;
    }
    QPalette palette = m_panel->parentWidget() ? m_panel->parentWidget()->palette() : m_panel->palette();
    if (summary.alarm)
        palette.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
    m_panel->setPalette(palette);
    m_panel->setText(summary.text);
    m_panel->setToolTip(summary.toolTip);
    m_panel->show();
}

bool OnlineStatusPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (m_open)
            m_open();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vellum
