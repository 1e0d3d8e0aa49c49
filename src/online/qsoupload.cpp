#include "online/qsoupload.h"

#include "exchange/adifmodes.h"
#include "logstore/qsotables.h"
#include "online/outboxcall.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <unordered_map>

namespace vellum {

QsoKey UploadKeyOf(const TQsoRec &qso)
{
    QsoKey key;
    key.call = qso.Call.str();
    key.date = FormatAdifDate(qso.Date);
    key.time = FormatAdifTime(qso.Time);
    if (IsBand(qso.Band))
        key.band = std::string(AdifBandName(qso.Band));
    key.mode = std::string(AdifModeOf(qso.Mode).mode);
    return key;
}

std::string UploadRecordOf(const TQsoRec &qso, const AdifSources &sources)
{
    std::string record;
    WriteAdifRecord(record, qso, sources);
    while (!record.empty() && (record.back() == '\n' || record.back() == '\r'))
        record.pop_back();
    return record;
}

namespace {

bool wantedAt(const TQsoRec &qso, OnlineService service)
{
    return ReadUploadStatus(qso.Extra, service) != UploadStatus::DoNotUpload;
}

OutboxRequest request(OutboxAction action, const TQsoRec &qso, const AdifSources &sources)
{
    return {action, UploadKeyOf(qso), {}, UploadRecordOf(qso, sources)};
}

} // namespace

std::vector<OutboxRequest> RequestsForChange(OnlineService service, const TQsoRec *leaving, const TQsoRec *added,
                                             const AdifSources &sources)
{
    std::vector<OutboxRequest> requests;
    if (added && !wantedAt(*added, service))
        return requests;
    if (!added) {
        if (leaving && wantedAt(*leaving, service))
            requests.push_back(request(OutboxAction::Delete, *leaving, sources));
        return requests;
    }
    if (!leaving) {
        requests.push_back(request(OutboxAction::Add, *added, sources));
        return requests;
    }
    OutboxRequest change = request(OutboxAction::Change, *added, sources);
    change.previousKey = UploadKeyOf(*leaving);
    // Club Log's real-time upload takes a QSO it has already as a duplicate, the change
    // left out: every change there is the old QSO deleted and the new one added.
    const bool moves =
        service == OnlineService::ClubLog ||
        (service == OnlineService::Qrz && change.previousKey != change.key && leaving->Extra.Find(QrzLogIdField));
    if (moves) {
        requests.push_back(request(OutboxAction::Delete, *leaving, sources));
        requests.push_back(request(OutboxAction::Add, *added, sources));
        return requests;
    }
    requests.push_back(std::move(change));
    return requests;
}

std::vector<const TQsoRec *> QsosToUpload(const TQsoData &log, OnlineService service)
{
    std::vector<const TQsoRec *> qsos;
    for (const TQsoRec *qso : log)
        if (WantsUpload(qso->Extra, service))
            qsos.push_back(qso);
    return qsos;
}

std::vector<OutboxRequest> UploadAdds(const std::vector<const TQsoRec *> &qsos, OnlineService service,
                                      const std::vector<OutboxEntry> &outboxEntries, const AdifSources &sources,
                                      bool everyQso)
{
    std::set<QsoKey> waiting;
    for (const OutboxEntry &entry : outboxEntries)
        if (entry.state != OutboxState::Sent)
            waiting.insert(entry.key);
    std::vector<OutboxRequest> adds;
    for (const TQsoRec *qso : qsos) {
        const bool wanted = everyQso ? wantedAt(*qso, service) : WantsUpload(qso->Extra, service);
        if (!wanted)
            continue;
        QsoKey key = UploadKeyOf(*qso);
        if (waiting.insert(key).second)
            adds.push_back({OutboxAction::Add, std::move(key), {}, UploadRecordOf(*qso, sources)});
    }
    return adds;
}

std::int64_t ApplyUploadStates(TQsoData &log, const std::vector<UploadStateChange> &changes)
{
    if (changes.empty())
        return 0;
    // The last change of each key and service, found by call first (cheap) and then by key.
    std::unordered_map<std::string, std::map<std::pair<QsoKey, OnlineService>, const UploadStateChange *>> byCall;
    for (const UploadStateChange &change : changes)
        byCall[change.key.call][{change.key, change.service}] = &change;
    return log.ChangeQsos([&byCall](TQsoRec &qso) {
        auto call = byCall.find(qso.Call.str());
        if (call == byCall.end())
            return false;
        const QsoKey key = UploadKeyOf(qso);
        bool changed = false;
        for (OnlineService service : AllOnlineServices) {
            auto found = call->second.find({key, service});
            if (found == call->second.end())
                continue;
            const UploadStateChange &change = *found->second;
            const UploadStatus before = ReadUploadStatus(qso.Extra, service);
            const std::string beforeDate(ReadUploadDate(qso.Extra, service));
            if (change.uploaded) {
                const bool newId = service == OnlineService::Qrz && !change.serviceId.empty() &&
                                   qso.Extra.Value(QrzLogIdField) != change.serviceId;
                if (before == UploadStatus::Uploaded && beforeDate == change.date && !newId)
                    continue;
                SetUploaded(qso.Extra, service, change.date);
                if (newId)
                    qso.Extra.Set(QrzLogIdField, change.serviceId);
            } else {
                if (before != UploadStatus::Uploaded)
                    continue;
                qso.Extra.Set(UploadStatusField(service), "M");
            }
            changed = true;
        }
        return changed;
    });
}

std::string UploadDateOf(std::int64_t secondsSince1970)
{
    const std::time_t time = static_cast<std::time_t>(secondsSince1970);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return text;
}

} // namespace vellum
