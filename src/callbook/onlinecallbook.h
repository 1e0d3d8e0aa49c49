#pragma once
// The online callbooks: the two public XML callbook services (the session-key
// interface of the large commercial callbook and the free one), their settings
// kept in a file only the user can read, a per-call cache of a day, and the
// answers turned into the lookup window's lines. The network part is in
// Fonlinecallbook.h.

#include "resultlines.h"

#include "logstore/settinglines.h" // ReadSettingLines, for the users of the settings files

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vellum {

enum class CallbookService : int {
    QrzXml = 0,    ///< session key from user and password, then lookups with the key
    HamQthXml = 1, ///< session id from user and password, then lookups with the id
};

struct OnlineCallbookSettings {
    CallbookService service = CallbookService::QrzXml;
    std::string user;
    std::string password;
    std::string baseUrl; ///< empty: the service's public address
    int timeoutSeconds = 15;
    bool operator==(const OnlineCallbookSettings &) const = default;
};

/// The public address of a service.
std::string DefaultServiceUrl(CallbookService service);
/// The service's name as shown in messages.
std::string ServiceName(CallbookService service);

/// Writes the whole text to a new file of mode 0600 (readable by the user only),
/// synced, then renamed over name; throws EFileError when it cannot.
void WritePrivateFile(const std::string &name, const std::string &text);

/// The settings file SAVE/CALLBOOK.CFG ("key=value" lines); it holds a password,
/// so it is written readable by the user only (mode 0600), through a temporary
/// file made with that mode and renamed over the old one.
std::string OnlineSettingsFileName();
OnlineCallbookSettings LoadOnlineSettings(const std::string &fileName);
/// Throws EFileError when the file cannot be written.
void SaveOnlineSettings(const OnlineCallbookSettings &settings, const std::string &fileName);

/// The fields of one answer: element name (lower case) to text (UTF-8), of the
/// record of the call, plus "error" and "session" of the session part.
using OnlineFields = std::map<std::string, std::string>;

/// The bytes of an XML answer in UTF-8, with a declaration that says so. An answer
/// declared ISO-8859-1, Latin-1, US-ASCII or windows-1252 is read as cp1252 (as web
/// browsers read all of these); one declared UTF-8, or not at all, is UTF-8 when it
/// is well-formed UTF-8, else cp1252. An answer declared in another encoding
/// (UTF-16, ...) is left for the XML reader.
std::string OnlineAnswerUtf8(std::string_view xml);

/// The lines of a found call: call, name, address, country, grid, QSL manager
/// ("CALL via MGR", so the manager is found in it), LoTW and eQSL.
CallbookLines OnlineResultLines(CallbookService service, const OnlineFields &fields);

/// What the answer for a found call says of its operator, for the QSO: the name,
/// the QTH (the town) and the grid locator, in UTF-8.
struct OnlineFound {
    std::string name, qth, grid;
};
OnlineFound OnlineFoundData(CallbookService service, const OnlineFields &fields);

/// How a lookup ended.
enum class OnlineOutcome { Found, NotFound, Failed };

/// The answer to one lookup: how it ended and its lines (a failure's is one line
/// saying why); what it found of the operator when the call was found.
struct OnlineAnswer {
    OnlineOutcome outcome = OnlineOutcome::Failed;
    CallbookLines lines;
    OnlineFound found = {};
};

/// What an error text of a service means.
enum class OnlineError { None, NotFound, BadLogin, SessionExpired, Other };
OnlineError ClassifyOnlineError(const std::string &error);

/// Answers (found or not found) kept per call for a day.
class OnlineCache {
public:
    using Clock = std::chrono::system_clock;
    explicit OnlineCache(std::chrono::seconds keep = std::chrono::hours(24)) : m_keep(keep) {}
    std::optional<OnlineAnswer> Find(const std::string &call, Clock::time_point now) const;
    void Store(const std::string &call, OnlineAnswer answer, Clock::time_point now);
    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        OnlineAnswer answer;
        Clock::time_point stored;
    };
    std::chrono::seconds m_keep;
    std::map<std::string, Entry> m_entries;
};

} // namespace vellum
