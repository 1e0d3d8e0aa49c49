#pragma once
// The outbox window: for each online logbook (a tab each) the entries of its
// outbox - state, action, call, date, time, band, mode, attempts, next attempt,
// last error - the failed ones first and in red, then those waiting, then those
// sent (newest first); the sender's state and latest problem; "Retry now" sends
// the failed entries and those waiting after a failure at once (also after the
// service refused the account). Follows the uploads' changes; a table model, so 100,000 entries
// show as fast as ten.

#include "online/onlineservice.h"
#include "online/outboxentry.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QTabBar;
class QTableView;

namespace vellum {

class OnlineUploads;

/// The entries of one outbox as table rows, in the order the window shows them.
class OutboxModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { State, Action, Call, Date, Time, Band, Mode, Attempts, NextAttempt, LastError, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;
    /// Shows these entries (oldest first, as Outbox::Entries gives them): failed first,
    /// then queued and being sent (oldest first), then sent (newest first).
    void SetEntries(std::vector<OutboxEntry> entries);
    const OutboxEntry &EntryAt(int row) const { return m_entries[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<OutboxEntry> m_entries;
};

class TOutboxWindow : public QWidget {
    Q_OBJECT
public:
    explicit TOutboxWindow(QWidget *parent = nullptr);

    /// The uploads of the open log; null: no log (the window says so).
    void SetUploads(OnlineUploads *uploads);
    void ShowService(OnlineService service);
    OnlineService Service() const;
    /// Shows the outbox now (it does by itself shortly after each change).
    void Refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retry();

    QPointer<OnlineUploads> m_uploads;
    QTabBar *m_services;
    QLabel *m_state;
    QLabel *m_counts;
    QTableView *m_table;
    OutboxModel *m_model;
    QPushButton *m_retry;
    QTimer m_refresh;      ///< a run of changes refreshes once
    bool m_fitted = false; ///< the columns were fitted to the first entries shown
};

} // namespace vellum
