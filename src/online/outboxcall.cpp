#include "online/outboxcall.h"

#include "exchange/adifinput.h"

#include <stdexcept>

namespace vellum {

std::vector<std::string> OnlineAccount::Secrets() const
{
    std::vector<std::string> all;
    switch (service) {
    case OnlineService::ClubLog: all = {clubLog.password, clubLog.apiKey}; break;
    case OnlineService::Qrz: all = {qrz.apiKey}; break;
    case OnlineService::Wavelog: all = {wavelog.apiKey}; break;
    }
    std::erase_if(all, [](const std::string &secret) { return secret.empty(); });
    return all;
}

namespace {

OutboxCall Refused(std::string why) { return {std::nullopt, nullptr, std::move(why)}; }

OutboxCall ClubLogCall(const OnlineAccount &account, const OutboxEntry &entry)
{
    if (entry.action != OutboxAction::Delete)
        return {ClubLogRealtimeRequest(account.clubLog, entry.record, account.clubLogAddress), &ReadClubLogAnswer, {}};
    try {
        const ClubLogQsoKey key{entry.key.call, entry.key.date, entry.key.time, entry.key.band};
        return {ClubLogDeleteRequest(account.clubLog, key, account.clubLogAddress), &ReadClubLogDeleteAnswer, {}};
    } catch (const std::invalid_argument &error) {
        return Refused(error.what());
    }
}

OutboxCall QrzCall(const OnlineAccount &account, const OutboxEntry &entry)
{
    if (entry.action == OutboxAction::Delete) {
        const std::string logId = AdifRecordValue(entry.record, QrzLogIdField);
        if (logId.empty())
            return Refused("QRZ.com deletes a QSO only by its own id, which this QSO does not have: delete it in "
                           "the QRZ.com logbook");
        return {QrzDeleteRequest(account.qrz, {logId}, account.qrzAddress), &ReadQrzDeleteAnswer, {}};
    }
    const QrzInsertMode mode =
        entry.action == OutboxAction::Change ? QrzInsertMode::ReplaceEdited : QrzInsertMode::NewQso;
    return {QrzInsertRequest(account.qrz, WithoutAdifField(entry.record, QrzLogIdField), mode, account.qrzAddress),
            &ReadQrzInsertAnswer,
            {}};
}

/// A changed QSO that Wavelog answers as a duplicate has not reached it: its API adds
/// QSOs and changes none, so the change is refused rather than counted as sent.
UploadOutcome ReadWavelogChangeAnswer(int httpStatus, std::string_view body)
{
    UploadOutcome outcome = ReadWavelogAnswer(httpStatus, body);
    if (outcome.kind == OutcomeKind::Duplicate) {
        outcome.kind = OutcomeKind::Rejected;
        outcome.message =
            "Wavelog has the QSO already and its API changes none: edit it in Wavelog (" + outcome.message + ")";
    }
    return outcome;
}

OutboxCall WavelogCall(const OnlineAccount &account, const OutboxEntry &entry)
{
    if (entry.action == OutboxAction::Delete)
        return Refused("Wavelog's API deletes no QSO: delete it in Wavelog");
    const AnswerReader reader = entry.action == OutboxAction::Change ? &ReadWavelogChangeAnswer : &ReadWavelogAnswer;
    return {WavelogQsoRequest(account.wavelog, entry.record), reader, {}};
}

} // namespace

OutboxCall OutboxCallFor(const OnlineAccount &account, const OutboxEntry &entry)
{
    switch (account.service) {
    case OnlineService::ClubLog: return ClubLogCall(account, entry);
    case OnlineService::Qrz: return QrzCall(account, entry);
    case OnlineService::Wavelog: break;
    }
    return WavelogCall(account, entry);
}

namespace {

/// Calls found(tag, end of its value) for each tag of the record until it returns true.
template <class Found>
void eachTag(std::string_view record, Found found)
{
    AdifInput input(record);
    input.text = AdifText::Cp1252; // the bytes as they are
    AdifTag tag;
    while (ReadAdifTag(input, tag))
        if (found(tag, input.Position()))
            return;
}

bool sameName(std::string_view upperName, std::string_view name)
{
    if (upperName.size() != name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
        if (upperName[i] != c)
            return false;
    }
    return true;
}

} // namespace

std::string AdifRecordValue(std::string_view record, std::string_view name)
{
    std::string value;
    eachTag(record, [&](const AdifTag &tag, std::size_t) {
        if (!sameName(tag.name, name))
            return false;
        value = tag.value;
        return true;
    });
    return value;
}

std::string WithoutAdifField(std::string_view record, std::string_view name)
{
    std::string out(record);
    eachTag(record, [&](const AdifTag &tag, std::size_t end) {
        if (!sameName(tag.name, name))
            return false;
        std::size_t cut = end;
        while (cut < record.size() && record[cut] == ' ')
            ++cut;
        out = std::string(record.substr(0, tag.offset)) + std::string(record.substr(cut));
        return true;
    });
    return out;
}

std::string RedactSecrets(std::string text, const std::vector<std::string> &secrets)
{
    for (const std::string &secret : secrets) {
        for (const std::string &form : {secret, FormEncode(secret)}) {
            if (form.empty())
                continue;
            for (std::size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + 3))
                text.replace(at, form.size(), "***");
        }
    }
    return text;
}

} // namespace vellum
