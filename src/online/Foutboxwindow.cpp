#include "online/Foutboxwindow.h"

#include "online/Fonlinestatus.h"
#include "online/Fonlineuploads.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTimeZone>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace vellum {

namespace {

constexpr int RefreshDelayMs = 300;

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

/// "20260314" as "2026-03-14"; anything else as it is.
QString DateText(const std::string &date)
{
    if (date.size() != 8)
        return Text(date);
    return Text(date.substr(0, 4)) + '-' + Text(date.substr(4, 2)) + '-' + Text(date.substr(6, 2));
}

/// "1203" or "120305" as "12:03" or "12:03:05".
QString TimeText(const std::string &time)
{
    if (time.size() != 4 && time.size() != 6)
        return Text(time);
    QString text = Text(time.substr(0, 2)) + ':' + Text(time.substr(2, 2));
    if (time.size() == 6)
        text += ':' + Text(time.substr(4, 2));
    return text;
}

QString MomentText(OutboxTime seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

// --- the model ---------------------------------------------------------------------

void OutboxModel::SetEntries(std::vector<OutboxEntry> entries)
{
    // Three passes rather than a sort: the entries come oldest first, and 100,000 of them
    // are ordered in one linear walk each.
    std::vector<OutboxEntry> ordered;
    ordered.reserve(entries.size());
    for (OutboxEntry &e : entries)
        if (e.state == OutboxState::Failed)
            ordered.push_back(std::move(e));
    for (OutboxEntry &e : entries)
        if (e.state == OutboxState::Queued || e.state == OutboxState::Sending)
            ordered.push_back(std::move(e));
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
        if (e->state == OutboxState::Sent)
            ordered.push_back(std::move(*e));
    beginResetModel();
    m_entries = std::move(ordered);
    endResetModel();
}

int OutboxModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int OutboxModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant OutboxModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const OutboxEntry &e = EntryAt(index.row());
    if (role == Qt::BackgroundRole)
        return e.state == OutboxState::Failed ? QVariant(QBrush(QColor(0xff, 0xd8, 0xd8))) : QVariant();
    if (role == Qt::ToolTipRole)
        return e.lastError.empty() ? QVariant() : QVariant(Text(e.lastError));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case State: return Text(OutboxStateName(e.state));
    case Action: return Text(OutboxActionName(e.action));
    case Call: return Text(e.key.call);
    case Date: return DateText(e.key.date);
    case Time: return TimeText(e.key.time);
    case Band: return Text(e.key.band);
    case Mode: return Text(e.key.mode);
    case Attempts: return e.attempts;
    case NextAttempt:
        // Only a retry has a time of its own; the others go as soon as those before them went.
        return e.state == OutboxState::Queued && e.attempts > 0 ? MomentText(e.nextAttempt) : QString();
    case LastError: return Text(e.lastError);
    default: return {};
    }
}

QVariant OutboxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const titles[ColumnCount] = {
        "State", "Action", "Call", "Date", "Time", "Band", "Mode", "Attempts", "Next attempt (UTC)", "Last error"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}

// --- the window ----------------------------------------------------------------------

TOutboxWindow::TOutboxWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_services(new QTabBar(this)), m_state(new QLabel(this)), m_counts(new QLabel(this)),
      m_table(new QTableView(this)), m_model(new OutboxModel(this)),
      m_retry(new QPushButton(QStringLiteral("&Retry now"), this))
{
    setObjectName(QStringLiteral("OutboxWindow"));
    setWindowTitle(QStringLiteral("Online logbooks: outbox"));
    m_services->setObjectName(QStringLiteral("OutboxServices"));
    for (OnlineService service : AllOnlineServices)
        m_services->addTab(Text(OnlineServiceTitle(service)));
    m_state->setObjectName(QStringLiteral("OutboxState"));
    m_state->setWordWrap(true);
    m_state->setTextFormat(Qt::PlainText);
    m_counts->setObjectName(QStringLiteral("OutboxCounts"));
    m_table->setObjectName(QStringLiteral("OutboxTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Fixed row heights: the view never measures 100,000 rows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Columns fit the first rows only: measuring 100,000 rows would take seconds.
    m_table->horizontalHeader()->setResizeContentsPrecision(100);
    m_retry->setObjectName(QStringLiteral("Retry"));
    m_retry->setToolTip(QStringLiteral("Send the failed entries and those waiting after a failure now "
                                       "(also after the service refused the account)"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_counts, 1);
    buttons->addWidget(m_retry);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_services);
    layout->addWidget(m_state);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshDelayMs);
    connect(&m_refresh, &QTimer::timeout, this, &TOutboxWindow::Refresh);
    connect(m_services, &QTabBar::currentChanged, this, &TOutboxWindow::Refresh);
    connect(m_retry, &QPushButton::clicked, this, &TOutboxWindow::retry);
    resize(1120, 440);
    Refresh();
}

void TOutboxWindow::SetUploads(OnlineUploads *uploads)
{
    if (m_uploads)
        disconnect(m_uploads, nullptr, this, nullptr);
    m_uploads = uploads;
    if (uploads) {
        connect(uploads, &OnlineUploads::Changed, &m_refresh, qOverload<>(&QTimer::start));
        connect(uploads, &QObject::destroyed, &m_refresh, qOverload<>(&QTimer::start));
        // The first service in use is the one to see.
        for (OnlineService service : AllOnlineServices)
            if (uploads->IsOpen(service)) {
                if (!uploads->IsOpen(Service()))
                    ShowService(service);
                break;
            }
    }
    Refresh();
}

void TOutboxWindow::ShowService(OnlineService service) { m_services->setCurrentIndex(static_cast<int>(service)); }

OnlineService TOutboxWindow::Service() const
{
    return AllOnlineServices[static_cast<std::size_t>(std::clamp(m_services->currentIndex(), 0, 2))];
}

void TOutboxWindow::Refresh()
{
    m_refresh.stop();
    QElapsedTimer took;
    took.start();
    const OnlineService service = Service();
    const bool open = m_uploads && m_uploads->IsOpen(service);
    if (!m_uploads)
        m_state->setText(QStringLiteral("No log is open."));
    else {
        QString state = Text(OnlineServiceTitle(service)) + QStringLiteral(": ") + m_uploads->State(service);
        if (const QString problem = m_uploads->LastProblem(service); !problem.isEmpty())
            state += QStringLiteral("\nLatest problem: ") + problem;
        m_state->setText(state);
    }
    const OutboxCounts counts = open ? m_uploads->Counts(service) : OutboxCounts{};
    m_counts->setText(open ? OutboxCountsText(counts) : QString());
    m_model->SetEntries(open ? m_uploads->Entries(service) : std::vector<OutboxEntry>{});
    if (!m_fitted && isVisible() && m_model->rowCount() > 0) {
        m_table->resizeColumnsToContents();
        m_fitted = true;
    }
    m_retry->setEnabled(open && (counts.queued > 0 || counts.failed > 0));
    // A large outbox being sent refreshes less often: the window takes at most a fifth of the time.
    m_refresh.setInterval(static_cast<int>(std::clamp<qint64>(4 * took.elapsed(), RefreshDelayMs, 10000)));
}

void TOutboxWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Refresh();
}

void TOutboxWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_fitted = false; // the columns fit the text in its new size
        if (isVisible())
            Refresh();
    }
}

void TOutboxWindow::retry()
{
    if (m_uploads)
        m_uploads->Retry(Service());
    Refresh();
}

} // namespace vellum
