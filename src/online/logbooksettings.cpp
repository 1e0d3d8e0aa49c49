#include "online/logbooksettings.h"

#include "callbook/onlinecallbook.h"
#include "logstore/paths.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vellum {

namespace {

/// One text setting: its key in the file and its name on the command line (its field: access()).
struct TextSetting {
    OnlineService service;
    const char *fileKey;
    const char *name;
    bool secret;
};

/// The field of a text setting's key; null for another key.
std::string *access(LogbookSettings &settings, std::string_view fileKey)
{
    if (fileKey == "clublog_email")
        return &settings.clubLog.email;
    if (fileKey == "clublog_password")
        return &settings.clubLog.password;
    if (fileKey == "clublog_callsign")
        return &settings.clubLog.callsign;
    if (fileKey == "clublog_url")
        return &settings.clubLogUrl;
    if (fileKey == "qrz_key")
        return &settings.qrz.apiKey;
    if (fileKey == "qrz_url")
        return &settings.qrzUrl;
    if (fileKey == "wavelog_url")
        return &settings.wavelog.baseUrl;
    if (fileKey == "wavelog_key")
        return &settings.wavelog.apiKey;
    if (fileKey == "wavelog_station_id")
        return &settings.wavelog.stationProfileId;
    return nullptr;
}

constexpr TextSetting TextSettings[] = {
    {OnlineService::ClubLog, "clublog_email", "email", false},
    {OnlineService::ClubLog, "clublog_password", "password", true},
    {OnlineService::ClubLog, "clublog_callsign", "callsign", false},
    {OnlineService::ClubLog, "clublog_url", "url", false},
    {OnlineService::Qrz, "qrz_key", "key", true},
    {OnlineService::Qrz, "qrz_url", "url", false},
    {OnlineService::Wavelog, "wavelog_url", "url", false},
    {OnlineService::Wavelog, "wavelog_key", "key", true},
    {OnlineService::Wavelog, "wavelog_station_id", "station_id", false},
};

constexpr const char *ClubLogApiKeyName = "api_key";

std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

std::string enabledKey(OnlineService service) { return std::string(OnlineServiceName(service)) + "_enabled"; }

bool isYes(std::string_view value) { return value == "1" || value == "yes" || value == "true" || value == "on"; }

std::string upper(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

/// CLUBLOG.CFG with its api_key line replaced (or added); its other lines kept.
std::string withClubLogKey(const std::string &fileName, const std::string &apiKey)
{
    std::ifstream file(fileName, std::ios::binary);
    std::istringstream in(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
    std::string text;
    bool written = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t equals = line.find('=');
        std::string key = equals == std::string::npos ? std::string() : line.substr(0, equals);
        key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
        if (key == ClubLogApiKeyName) {
            if (written)
                continue;
            line = std::string(ClubLogApiKeyName) + "=" + oneLine(apiKey);
            written = true;
        }
        text += line + "\n";
    }
    if (!written)
        text = std::string(ClubLogApiKeyName) + "=" + oneLine(apiKey) + "\n" + text;
    return text;
}

} // namespace

bool LogbookSettings::Enabled(OnlineService service) const
{
    switch (service) {
    case OnlineService::ClubLog: return clubLogEnabled;
    case OnlineService::Qrz: return qrzEnabled;
    case OnlineService::Wavelog: break;
    }
    return wavelogEnabled;
}

void LogbookSettings::SetEnabled(OnlineService service, bool enabled)
{
    switch (service) {
    case OnlineService::ClubLog: clubLogEnabled = enabled; return;
    case OnlineService::Qrz: qrzEnabled = enabled; return;
    case OnlineService::Wavelog: wavelogEnabled = enabled; return;
    }
}

std::string LogbookSettings::Missing(OnlineService service) const
{
    std::vector<const char *> missing;
    auto need = [&missing](const std::string &value, const char *what) {
        if (value.empty())
            missing.push_back(what);
    };
    switch (service) {
    case OnlineService::ClubLog:
        need(clubLog.email, "the e-mail address");
        need(clubLog.password, "the application password");
        need(clubLog.callsign, "the callsign");
        need(clubLog.apiKey, "the API key");
        break;
    case OnlineService::Qrz: need(qrz.apiKey, "the logbook's API key"); break;
    case OnlineService::Wavelog:
        need(wavelog.baseUrl, "the address");
        need(wavelog.apiKey, "the API key");
        need(wavelog.stationProfileId, "the station profile id");
        break;
    }
    std::string text;
    for (const char *what : missing)
        text += (text.empty() ? "" : ", ") + std::string(what);
    return text;
}

OnlineAccount LogbookSettings::AccountFor(OnlineService service) const
{
    OnlineAccount account;
    account.service = service;
    account.clubLog = clubLog;
    if (!clubLogUrl.empty())
        account.clubLogAddress = clubLogUrl;
    account.qrz = qrz;
    if (!qrzUrl.empty())
        account.qrzAddress = qrzUrl;
    account.wavelog = wavelog;
    return account;
}

std::string LogbookSettingsFileName() { return SaveDir() + "/LOGBOOKS.CFG"; }
std::string ClubLogKeyFileName() { return SaveDir() + "/CLUBLOG.CFG"; }

LogbookSettings LoadLogbookSettings(const std::string &fileName, const std::string &clubLogKeyFile)
{
    LogbookSettings settings;
    ReadSettingLines(fileName, [&settings](std::string_view key, const std::string &value) {
        if (std::string *field = access(settings, key))
            *field = value;
        for (OnlineService service : AllOnlineServices)
            if (key == enabledKey(service))
                settings.SetEnabled(service, isYes(value));
        if (key == "timeout") {
            const int seconds = std::atoi(value.c_str());
            settings.timeoutSeconds = seconds >= 5 && seconds <= 600 ? seconds : 30;
        }
    });
    ReadSettingLines(clubLogKeyFile, [&settings](std::string_view key, const std::string &value) {
        if (key == ClubLogApiKeyName)
            settings.clubLog.apiKey = value;
    });
    return settings;
}

void SaveLogbookSettings(const LogbookSettings &settings, const std::string &fileName,
                         const std::string &clubLogKeyFile)
{
    LogbookSettings copy = settings;
    std::string text;
    for (OnlineService service : AllOnlineServices)
        text += enabledKey(service) + "=" + (settings.Enabled(service) ? "1" : "0") + "\n";
    for (const TextSetting &setting : TextSettings)
        text += std::string(setting.fileKey) + "=" + oneLine(*access(copy, setting.fileKey)) + "\n";
    text += "timeout=" + std::to_string(settings.timeoutSeconds) + "\n";
    WritePrivateFile(fileName, text);
    WritePrivateFile(clubLogKeyFile, withClubLogKey(clubLogKeyFile, settings.clubLog.apiKey));
}

std::vector<std::string_view> LogbookSettingNames(OnlineService service)
{
    std::vector<std::string_view> names;
    for (const TextSetting &setting : TextSettings)
        if (setting.service == service)
            names.push_back(setting.name);
    if (service == OnlineService::ClubLog)
        names.push_back(ClubLogApiKeyName);
    names.push_back("enabled");
    return names;
}

std::string SetLogbookSetting(LogbookSettings &settings, OnlineService service, std::string_view name,
                              std::string_view value)
{
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return "a setting is one line";
    if (name == "enabled") {
        if (!isYes(value) && value != "0" && value != "no" && value != "false" && value != "off")
            return "enabled is yes or no";
        settings.SetEnabled(service, isYes(value));
        return {};
    }
    if (service == OnlineService::ClubLog && name == ClubLogApiKeyName) {
        settings.clubLog.apiKey = std::string(value);
        return {};
    }
    for (const TextSetting &setting : TextSettings) {
        if (setting.service != service || name != setting.name)
            continue;
        std::string text(value);
        if (name == "callsign")
            text = upper(text);
        if (name == "url" && !text.empty() && text.rfind("http://", 0) != 0 && text.rfind("https://", 0) != 0)
            return "the address begins with http:// or https://";
        *access(settings, setting.fileKey) = text;
        return {};
    }
    std::string known;
    for (std::string_view each : LogbookSettingNames(service))
        known += (known.empty() ? "" : ", ") + std::string(each);
    return std::string(OnlineServiceTitle(service)) + " has no setting \"" + std::string(name) + "\" (" + known + ")";
}

std::string LogbookSettingValue(const LogbookSettings &settings, OnlineService service, std::string_view name)
{
    if (name == "enabled")
        return settings.Enabled(service) ? "1" : "0";
    if (service == OnlineService::ClubLog && name == ClubLogApiKeyName)
        return settings.clubLog.apiKey;
    LogbookSettings copy = settings;
    for (const TextSetting &setting : TextSettings)
        if (setting.service == service && name == setting.name)
            return *access(copy, setting.fileKey);
    return {};
}

bool IsSecretSetting(OnlineService service, std::string_view name)
{
    if (service == OnlineService::ClubLog && name == ClubLogApiKeyName)
        return true;
    for (const TextSetting &setting : TextSettings)
        if (setting.service == service && name == setting.name)
            return setting.secret;
    return false;
}

} // namespace vellum
