#include "online/outboxcall.h"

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
    if (entry.action == OutboxAction::Delete)
        return Refused("QRZ.com deletes a QSO only by its own id: delete it in the QRZ.com logbook");
    const QrzInsertMode mode =
        entry.action == OutboxAction::Change ? QrzInsertMode::ReplaceEdited : QrzInsertMode::NewQso;
    return {QrzInsertRequest(account.qrz, entry.record, mode, account.qrzAddress), &ReadQrzInsertAnswer, {}};
}

OutboxCall WavelogCall(const OnlineAccount &account, const OutboxEntry &entry)
{
    if (entry.action == OutboxAction::Delete)
        return Refused("Wavelog's API deletes no QSO: delete it in Wavelog");
    return {WavelogQsoRequest(account.wavelog, entry.record), &ReadWavelogAnswer, {}};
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
