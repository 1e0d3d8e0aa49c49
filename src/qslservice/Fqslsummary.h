#pragma once
// The summary after a merge of confirmations: the counts, what the new
// confirmations bring (entities, zones, states, band and mode slots), and the
// confirmations without a QSO with a button that adds them as new QSOs, and the
// QSOs whose LoTW credit names another entity with a button that takes LoTW's.

#include "qslmerge.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace vellum {

class TCountryData;

class TQslSummaryDialog : public QDialog {
    Q_OBJECT
public:
    /// addUnmatched adds the listed confirmations as new QSOs and returns the summary
    /// of that step (its added count and new credits).
    using AddUnmatched = std::function<QslMergeSummary(const std::vector<QslReportRecord> &records)>;
    /// takeEntities gives the listed QSOs LoTW's entity (setting `taken`) and returns how many changed.
    using TakeEntities = std::function<std::int64_t(std::vector<EntityDisagreement> &disagreements)>;
    TQslSummaryDialog(const QslMergeSummary &summary, const TCountryData &countries, AddUnmatched addUnmatched,
                      QWidget *parent, TakeEntities takeEntities = nullptr);

private:
    void addClicked();
    void takeClicked();
    void showCounts();
    void showUnmatched();
    void showDisagreements();

    QslMergeSummary m_summary;
    const TCountryData &m_countries;
    AddUnmatched m_addUnmatched;
    QLabel *m_counts;
    QLabel *m_credits;
    QTableWidget *m_unmatched;
    QPushButton *m_add;
    TakeEntities m_takeEntities;
    QTableWidget *m_disagreements;
    QPushButton *m_take;
};

/// The credits as lines for the user: "New DXCC entities: DL, F", ... ; empty when none.
QString CreditLines(const QslCredits &credits, const TCountryData &countries);

} // namespace vellum
