#include "qslmerge.h"

#include "qrzconfirm.h"
#include "qslassign.h"

#include "country/dxccnumbers.h"
#include "exchange/adifmodes.h"
#include "logstore/compare.h"
#include "logstore/trim.h"

#include <memory>
#include <unordered_map>

namespace vellum {

namespace {

constexpr int ModeCw = 4;
constexpr int ModeRtty = 13;
constexpr int ModeSsb = 14;
constexpr int ModeSstv = 15;

/// The mode a new QSO gets: the record's own, else the first of its group.
int modeForNewQso(const QslReportRecord &record)
{
    if (record.mode != 0)
        return record.mode;
    switch (record.group) {
    case ModeGroup::Cw: return ModeCw;
    case ModeGroup::Phone: return ModeSsb;
    case ModeGroup::Data: return ModeRtty;
    case ModeGroup::Image: return ModeSstv;
    case ModeGroup::None: break;
    }
    return 0;
}

bool setField(ExtraFields &extra, std::string_view name, std::string_view value)
{
    if (Trim(value).empty() || extra.Value(name) == value)
        return false;
    extra.Set(name, value);
    return true;
}

/// Compares LoTW's credit of the matched QSOs with their entities and takes
/// LoTW's where the options say so.
void checkLotwEntities(TQsoData &log, const std::unordered_map<std::int32_t, const QslReportRecord *> &byPosition,
                       const QslMergeOptions &options, QslMergeSummary &summary)
{
    if (!options.countries)
        return;
    const DxccNumbers &numbers = DxccNumbers::Default();
    for (std::int32_t position = 0; position < log.Count(); ++position)
        if (byPosition.contains(position))
            if (auto disagreement = CompareLotwEntity(*log.Get(position), *options.countries, numbers))
                summary.entityDisagreements.push_back(std::move(*disagreement));
    if (options.learnedCalls && !summary.entityDisagreements.empty())
        summary.entitiesTaken =
            TakeLotwEntities(log, *options.learnedCalls, summary.entityDisagreements, !options.takeLotwEntity);
}

/// The service's received state Y and its date.
bool applyReceived(TQsoRec &qso, const QslReportRecord &record, QslService service, std::uint16_t today)
{
    bool changed = false;
    if (QslState(qso.Extra, service, true) != 'Y') {
        SetQslState(qso.Extra, service, true, 'Y');
        changed = true;
    }
    std::uint16_t date = record.qslDate != 0 ? record.qslDate : today;
    if (date != 0 && QslServiceDate(qso.Extra, service, true) != date &&
        (record.qslDate != 0 || QslServiceDate(qso.Extra, service, true) == 0)) {
        SetQslServiceDate(qso.Extra, service, true, date);
        changed = true;
    }
    return changed;
}

/// LoTW's confirmed credit fields.
bool applyLotwCredits(TQsoRec &qso, const QslReportRecord &record)
{
    bool changed = setField(qso.Extra, ExtraField::LotwDxcc, record.dxcc);
    changed = setField(qso.Extra, ExtraField::LotwCqZone, record.cqZone) | changed;
    changed = setField(qso.Extra, ExtraField::LotwItuZone, record.ituZone) | changed;
    changed = setField(qso.Extra, ExtraField::LotwGrid, record.grid) | changed;
    changed = setField(qso.Extra, ExtraField::LotwState, record.state) | changed;
    changed = setField(qso.Extra, ExtraField::LotwCounty, record.county) | changed;
    changed = setField(qso.Extra, ExtraField::LotwIota, record.iota) | changed;
    return changed;
}

} // namespace

bool ApplyConfirmation(TQsoRec &qso, const QslReportRecord &record, QslService service, std::uint16_t today)
{
    switch (service) {
    case QslService::Lotw: return applyReceived(qso, record, service, today) | applyLotwCredits(qso, record);
    case QslService::Qrz:
        return (record.confirmed && applyReceived(qso, record, service, today)) | KeepQrzLogId(qso.Extra, record);
    case QslService::Eqsl:
    case QslService::Paper: break;
    }
    return applyReceived(qso, record, service, today);
}

std::int64_t AddConfirmationsAsQsos(TQsoData &log, const std::vector<QslReportRecord> &records, QslService service,
                                    std::uint16_t today, std::vector<QslReportRecord> *leftOut)
{
    std::int64_t added = 0;
    for (const QslReportRecord &record : records) {
        int mode = modeForNewQso(record);
        if (mode == 0) {
            if (leftOut)
                leftOut->push_back(record);
            continue;
        }
        auto qso = std::make_unique<TQsoRec>();
        qso->Call = record.call.substr(0, 12);
        qso->Date = record.date;
        qso->Time = record.time;
        qso->Band = static_cast<std::uint8_t>(record.band);
        qso->Mode = static_cast<std::uint8_t>(mode);
        qso->Grid = record.grid.substr(0, 6);
        auto modeField = record.fields.find("MODE");
        std::string_view adifMode = modeField == record.fields.end() ? std::string_view() : Trim(modeField->second);
        if (!adifMode.empty() && CompareNoCase(AdifModeOf(mode).mode, adifMode) != 0)
            qso->Extra.Set(ExtraField::Mode, adifMode);
        if (auto submode = record.fields.find("SUBMODE"); submode != record.fields.end())
            qso->Extra.Set(ExtraField::Submode, submode->second);
        log.resolver().ResolveCountry(*qso);
        ApplyConfirmation(*qso, record, service, today);
        log.AddQso(std::move(qso));
        ++added;
    }
    return added;
}

QslMergeSummary AddUnmatchedConfirmations(TQsoData &log, const std::vector<QslReportRecord> &records,
                                          QslService service, const QslMergeOptions &options)
{
    QslMergeSummary summary;
    summary.service = service;
    QslCredits before = ConfirmedCredits(log, service, options.countries);
    summary.added = AddConfirmationsAsQsos(log, records, service, options.today, &summary.unmatched);
    summary.newCredits = ConfirmedCredits(log, service, options.countries).Minus(before);
    return summary;
}

QslMergeSummary MergeQslReport(TQsoData &log, const QslReport &report, QslService service,
                               const QslMergeOptions &options)
{
    QslMergeSummary summary;
    summary.service = service;
    summary.read = static_cast<std::int64_t>(report.records.size()) + report.unreadable;
    summary.unreadable = report.unreadable;
    QslCredits before = ConfirmedCredits(log, service, options.countries);

    // Which record confirms which QSO (by position in the master order, the order
    // ChangeQsos walks).
    std::vector<RecordMatch> matches = AssignConfirmations(log, report.records, service, options.today);
    std::unordered_map<std::int32_t, const QslReportRecord *> byPosition;
    for (std::size_t index = 0; index < report.records.size(); ++index) {
        const QslReportRecord &record = report.records[index];
        const RecordMatch &match = matches[index];
        if (!record.confirmed) {
            ++summary.notConfirmed;
            if (match.qso) // a QRZ.com record: the QSO keeps its id
                byPosition.emplace(log.PositionOf(match.qso), &record);
        } else if (match.repeat) {
            ++summary.matched;
            ++summary.repeated;
        } else if (!match.qso) {
            summary.unmatched.push_back(record);
        } else {
            ++summary.matched;
            byPosition.emplace(log.PositionOf(match.qso), &record);
            ++(ConfirmedBy(match.qso->Extra, service) ? summary.alreadyConfirmed : summary.newlyConfirmed);
        }
    }
    if (!byPosition.empty()) {
        std::int32_t position = 0;
        log.ChangeQsos([&](TQsoRec &qso) {
            auto it = byPosition.find(position++);
            if (it == byPosition.end() || !ApplyConfirmation(qso, *it->second, service, options.today))
                return false;
            ++(it->second->confirmed ? summary.detailsUpdated : summary.idsKept);
            return true;
        });
        summary.detailsUpdated -= summary.newlyConfirmed;
        if (service == QslService::Lotw)
            checkLotwEntities(log, byPosition, options, summary);
    }
    if (options.addUnmatched && !summary.unmatched.empty()) {
        std::vector<QslReportRecord> unmatched = std::move(summary.unmatched);
        summary.unmatched.clear();
        summary.added = AddConfirmationsAsQsos(log, unmatched, service, options.today, &summary.unmatched);
    }
    summary.newCredits = ConfirmedCredits(log, service, options.countries).Minus(before);
    return summary;
}

} // namespace vellum
