#pragma once
// Merging a confirmation report into the open log: each confirmation matched to
// its QSO, one record to one QSO (qslassign.h), sets the service's received state Y and its date, and for
// LoTW the credit fields it confirmed as extended fields of their own; nothing of
// the QSO's own fields is replaced. All changes are one ChangeQsos step (one
// journal entry). Confirmations without a QSO are listed, and can be added as
// new QSOs.

#include "lotwentities.h"
#include "qslcredits.h"
#include "qslreport.h"

#include "logstore/qsodata.h"

#include <cstdint>
#include <vector>

namespace vellum {

class TCountryData;

struct QslMergeOptions {
    /// Confirmations without a QSO become new QSOs (country resolved, received set).
    bool addUnmatched = false;
    /// The received date of a confirmation that gives none.
    std::uint16_t today = 0;
    /// Country data for the US states of the summary and LoTW's entity check; may be null.
    const TCountryData *countries = nullptr;
    /// The same country data where LoTW's entities taken are learned as exception
    /// calls; null: none is taken. QSOs without a country take LoTW's always.
    TCountryData *learnedCalls = nullptr;
    /// Every QSO whose LoTW credit names another entity takes LoTW's.
    bool takeLotwEntity = false;
};

struct QslMergeSummary {
    QslService service = QslService::Lotw;
    std::int64_t read = 0;             ///< confirmation records read
    std::int64_t matched = 0;          ///< of them matched to a QSO: newly + already confirmed + repeated
    std::int64_t newlyConfirmed = 0;   ///< matched QSOs the service had not confirmed before
    std::int64_t alreadyConfirmed = 0; ///< matched QSOs it had confirmed already
    std::int64_t repeated = 0;         ///< records of a QSO that other records of the report confirm
    std::int64_t notConfirmed = 0;     ///< records that confirm nothing (uploads not yet matched)
    std::int64_t unreadable = 0;       ///< records without call, band, date or time
    std::int64_t added = 0;            ///< unmatched confirmations added as new QSOs
    // read = matched + notConfirmed + unmatched (with the added) + unreadable.
    std::vector<QslReportRecord> unmatched; ///< confirmations without a QSO (and not added)
    QslCredits newCredits;             ///< what the new confirmations bring
    std::int64_t detailsUpdated = 0;   ///< already confirmed QSOs whose confirmation details changed
    /// Matched QSOs whose LoTW credit names another entity than the log's (taken or not).
    std::vector<EntityDisagreement> entityDisagreements;
    std::int64_t entitiesTaken = 0; ///< QSOs that took LoTW's entity
    /// QSOs the service has not confirmed that took its id of them (QRZ.com's logid).
    std::int64_t idsKept = 0;
    /// Whether the log changed.
    bool Changed() const
    {
        return newlyConfirmed > 0 || added > 0 || detailsUpdated > 0 || entitiesTaken > 0 || idsKept > 0;
    }
};

/// Merges the report's confirmations into the log.
QslMergeSummary MergeQslReport(TQsoData &log, const QslReport &report, QslService service,
                               const QslMergeOptions &options);

/// Adds confirmations as new QSOs (each one AddQso): call, date, time, band, mode
/// (the ADIF mode kept as an extended field when it is not the program's), grid,
/// the country resolved as an import resolves it, and the service's received state.
/// Returns the number added; records without any mode are not added (put in leftOut when given).
std::int64_t AddConfirmationsAsQsos(TQsoData &log, const std::vector<QslReportRecord> &records, QslService service,
                                    std::uint16_t today, std::vector<QslReportRecord> *leftOut = nullptr);

/// The later step of the summary dialog: adds the confirmations left unmatched as new
/// QSOs and says what that brought (added, the records not added, new credits).
QslMergeSummary AddUnmatchedConfirmations(TQsoData &log, const std::vector<QslReportRecord> &records,
                                          QslService service, const QslMergeOptions &options);

/// Sets the service's received state and date and LoTW's credit fields on a QSO,
/// and QRZ.com's id of it (its received state only when the record confirms it);
/// returns whether anything changed.
bool ApplyConfirmation(TQsoRec &qso, const QslReportRecord &record, QslService service, std::uint16_t today);

} // namespace vellum
