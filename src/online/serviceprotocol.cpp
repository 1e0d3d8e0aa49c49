#include "online/serviceprotocol.h"

#include "logstore/cp1252.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace vellum {

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

/// How much of a service's answer a message carries: an error page can be long.
constexpr std::size_t MaxMessageBytes = 400;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool ContainsNoCase(std::string_view text, std::string_view word)
{
    auto it = std::search(text.begin(), text.end(), word.begin(), word.end(),
                          [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
    return it != text.end();
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

/// The body as a message for the user: trimmed, at most MaxMessageBytes, never cut
/// inside a UTF-8 sequence.
std::string MessageText(std::string_view body)
{
    std::string_view text = Trimmed(body);
    if (text.size() <= MaxMessageBytes)
        return std::string(text);
    std::size_t end = MaxMessageBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "...";
}

bool LooksLikeHtml(std::string_view body)
{
    std::string_view text = Trimmed(body);
    return !text.empty() && text.front() == '<' &&
           (ContainsNoCase(text.substr(0, 200), "html") || text.starts_with("<!"));
}

UploadOutcome Outcome(OutcomeKind kind, std::string message, std::string serviceId = {})
{
    UploadOutcome outcome;
    outcome.kind = kind;
    outcome.message = std::move(message);
    outcome.serviceId = std::move(serviceId);
    return outcome;
}

UploadOutcome Unreadable(int httpStatus, std::string_view body)
{
    std::string message = "unreadable answer (HTTP " + std::to_string(httpStatus) + ")";
    if (!Trimmed(body).empty() && !LooksLikeHtml(body))
        message += ": " + MessageText(body);
    return Outcome(OutcomeKind::RetryLater, std::move(message));
}

bool IsAccessRefused(int httpStatus) { return httpStatus == 401 || httpStatus == 403; }

std::string JoinAddress(std::string_view base, std::string_view path)
{
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    return std::string(base) + "/" + std::string(path);
}

ServiceRequest FormPost(std::string url, const Fields &fields)
{
    return {"POST", std::move(url), "application/x-www-form-urlencoded", FormBody(fields)};
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// --- A small JSON reader for the services' answers -------------------------------

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    std::string text; ///< a string's value, a number's or a bool's spelling
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    const JsonValue *Member(std::string_view name) const
    {
        for (const auto &[key, value] : members)
            if (key == name)
                return &value;
        return nullptr;
    }
};

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : m_text(text) {}

    /// The whole text as one JSON value; none when it is not one.
    std::optional<JsonValue> ReadDocument()
    {
        JsonValue value;
        if (!ReadValue(value, 0))
            return std::nullopt;
        SkipSpace();
        if (m_pos != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    static constexpr int MaxDepth = 64;

    void SkipSpace()
    {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
            ++m_pos;
    }
    bool Take(char c)
    {
        SkipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool TakeWord(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    bool ReadValue(JsonValue &value, int depth)
    {
        if (depth > MaxDepth)
            return false;
        SkipSpace();
        if (m_pos >= m_text.size())
            return false;
        char c = m_text[m_pos];
        if (c == '{')
            return ReadObject(value, depth);
        if (c == '[')
            return ReadArray(value, depth);
        if (c == '"') {
            value.type = JsonValue::Type::String;
            return ReadString(value.text);
        }
        for (std::string_view word : {"true", "false"}) {
            if (TakeWord(word)) {
                value.type = JsonValue::Type::Bool;
                value.text = std::string(word);
                return true;
            }
        }
        if (TakeWord("null"))
            return true;
        return ReadNumber(value);
    }

    bool ReadNumber(JsonValue &value)
    {
        std::size_t start = m_pos;
        while (m_pos < m_text.size() && (std::isdigit(static_cast<unsigned char>(m_text[m_pos])) ||
                                         std::string_view("+-.eE").find(m_text[m_pos]) != std::string_view::npos))
            ++m_pos;
        if (m_pos == start)
            return false;
        value.type = JsonValue::Type::Number;
        value.text = std::string(m_text.substr(start, m_pos - start));
        return true;
    }

    bool ReadArray(JsonValue &value, int depth)
    {
        value.type = JsonValue::Type::Array;
        ++m_pos;
        if (Take(']'))
            return true;
        do {
            JsonValue item;
            if (!ReadValue(item, depth + 1))
                return false;
            value.items.push_back(std::move(item));
        } while (Take(','));
        return Take(']');
    }

    bool ReadObject(JsonValue &value, int depth)
    {
        value.type = JsonValue::Type::Object;
        ++m_pos;
        if (Take('}'))
            return true;
        do {
            SkipSpace();
            std::string key;
            if (m_pos >= m_text.size() || m_text[m_pos] != '"' || !ReadString(key) || !Take(':'))
                return false;
            JsonValue member;
            if (!ReadValue(member, depth + 1))
                return false;
            value.members.emplace_back(std::move(key), std::move(member));
        } while (Take(','));
        return Take('}');
    }

    bool ReadHex4(std::uint32_t &code)
    {
        if (m_pos + 4 > m_text.size())
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            int digit = HexValue(m_text[m_pos++]);
            if (digit < 0)
                return false;
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }


    /// \uXXXX (after the "\u"), a surrogate pair joined; a lone surrogate becomes U+FFFD.
    bool ReadUnicodeEscape(std::string &out)
    {
        std::uint32_t code = 0;
        if (!ReadHex4(code))
            return false;
        if (code >= 0xD800 && code < 0xDC00 && m_text.substr(m_pos, 2) == "\\u") {
            std::size_t mark = m_pos;
            m_pos += 2;
            std::uint32_t low = 0;
            if (ReadHex4(low) && low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                return true;
            }
            m_pos = mark;
        }
        AppendUtf8(out, (code >= 0xD800 && code < 0xE000) ? 0xFFFD : code);
        return true;
    }

    bool ReadString(std::string &out)
    {
        ++m_pos; // the opening quote
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return false;
            char escape = m_text[m_pos++];
            static constexpr std::string_view From = "\"\\/bfnrt";
            static constexpr std::string_view To = "\"\\/\b\f\n\r\t";
            if (std::size_t at = From.find(escape); at != std::string_view::npos)
                out += To[at];
            else if (escape != 'u' || !ReadUnicodeEscape(out))
                return false;
        }
        return false;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

/// A JSON answer's words for the user: "reason", "message" and the strings of
/// "messages" (an array or one string), joined with "; ".
std::string JsonAnswerText(const JsonValue &answer)
{
    std::vector<std::string> texts;
    for (std::string_view name : {"reason", "message", "messages"}) {
        const JsonValue *value = answer.Member(name);
        if (value == nullptr)
            continue;
        if (value->type == JsonValue::Type::String)
            texts.push_back(value->text);
        for (const JsonValue &item : value->items)
            if (item.type == JsonValue::Type::String)
                texts.push_back(item.text);
    }
    std::string joined;
    for (const std::string &text : texts)
        joined += (joined.empty() ? "" : "; ") + text;
    return MessageText(joined);
}

std::string JsonString(const JsonValue &answer, std::string_view name)
{
    const JsonValue *value = answer.Member(name);
    return value != nullptr && value->type != JsonValue::Type::Object && value->type != JsonValue::Type::Array
               ? value->text
               : std::string();
}

// --- QRZ -----------------------------------------------------------------------

/// Where the pair beginning at pos (just after an "&", or 0) has its "=", when it
/// begins with an upper-case name; npos otherwise.
std::size_t QrzNameEnd(std::string_view body, std::size_t pos)
{
    std::size_t end = pos;
    while (end < body.size() && ((body[end] >= 'A' && body[end] <= 'Z') || body[end] == '_' ||
                                 (end > pos && body[end] >= '0' && body[end] <= '9')))
        ++end;
    return (end > pos && end < body.size() && body[end] == '=') ? end : std::string_view::npos;
}

std::string DecodeEntities(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, char>, 5> Entities{
        {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&#39;", '\''}}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        auto entity = std::find_if(Entities.begin(), Entities.end(),
                                   [&](const auto &e) { return text.substr(i, e.first.size()) == e.first; });
        if (entity != Entities.end()) {
            out += entity->second;
            i += entity->first.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

/// A QRZ value: written with HTML entities (it holds an "&" the pairs did not
/// split at) or form-encoded.
std::string DecodeQrzValue(std::string_view raw)
{
    return raw.find('&') != std::string_view::npos ? DecodeEntities(raw) : FormDecode(raw);
}

std::string Field(const std::map<std::string, std::string> &fields, const std::string &name)
{
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

bool IsQrzAccessReason(std::string_view reason)
{
    return ContainsNoCase(reason, "api key") || ContainsNoCase(reason, "subscription") ||
           ContainsNoCase(reason, "not authorized") || ContainsNoCase(reason, "access denied");
}

/// What every QRZ answer shares: the HTTP status, a RESULT at all, AUTH, and a
/// FAIL that names the key. None when the action's own reading decides.
std::optional<UploadOutcome> QrzCommonOutcome(int httpStatus, std::string_view body,
                                              const std::map<std::string, std::string> &fields)
{
    if (IsAccessRefused(httpStatus))
        return Outcome(OutcomeKind::AuthFailed, "access refused (HTTP " + std::to_string(httpStatus) + ")");
    std::string result = Field(fields, "RESULT");
    if (httpStatus != 200 || result.empty())
        return Unreadable(httpStatus, body);
    std::string reason = MessageText(Field(fields, "REASON"));
    if (result == "AUTH" || (result == "FAIL" && IsQrzAccessReason(reason)))
        return Outcome(OutcomeKind::AuthFailed, reason.empty() ? "the API key was refused" : reason);
    if (result != "OK" && result != "FAIL" && result != "REPLACE" && result != "PARTIAL")
        return Unreadable(httpStatus, body);
    return std::nullopt;
}

bool IsNothingFoundReason(std::string_view reason)
{
    return ContainsNoCase(reason, "not found") || ContainsNoCase(reason, "no log entries") ||
           ContainsNoCase(reason, "no such") || ContainsNoCase(reason, "no records");
}

// --- Club Log ------------------------------------------------------------------------

Fields ClubLogAccountFields(const ClubLogCredentials &credentials)
{
    return {{"email", credentials.email}, {"password", credentials.password}, {"callsign", credentials.callsign}};
}

/// "--boundary" lines for a multipart body: one that none of the parts holds.
std::string MultipartBoundary(const Fields &fields, std::string_view file)
{
    for (unsigned attempt = 0;; ++attempt) {
        std::string boundary = "vellum-form-boundary-" + std::to_string(attempt);
        bool clash = file.find(boundary) != std::string_view::npos;
        for (const auto &field : fields)
            clash = clash || field.second.find(boundary) != std::string::npos;
        if (!clash)
            return boundary;
    }
}

UploadOutcome ReadClubLogStatus(int httpStatus, std::string_view body, bool duplicatesPossible)
{
    std::string message = MessageText(body);
    if (httpStatus == 200) {
        if (LooksLikeHtml(body))
            return Unreadable(httpStatus, body);
        if (duplicatesPossible && ContainsNoCase(body, "duplicate"))
            return Outcome(OutcomeKind::Duplicate, message);
        return Outcome(OutcomeKind::Sent, message);
    }
    if (IsAccessRefused(httpStatus))
        return Outcome(OutcomeKind::AuthFailed, message.empty() || LooksLikeHtml(body)
                                                    ? "access refused (HTTP " + std::to_string(httpStatus) + ")"
                                                    : message);
    if (httpStatus == 400 && !LooksLikeHtml(body))
        return Outcome(OutcomeKind::Rejected, message.empty() ? "QSO rejected" : message);
    return Unreadable(httpStatus, body);
}

} // namespace

std::string_view OutcomeKindName(OutcomeKind kind)
{
    switch (kind) {
    case OutcomeKind::Sent: return "sent";
    case OutcomeKind::Duplicate: return "duplicate";
    case OutcomeKind::AuthFailed: return "auth-failed";
    case OutcomeKind::Rejected: return "rejected";
    case OutcomeKind::RetryLater: return "retry-later";
    }
    return "";
}

std::string FormEncode(std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) && byte < 0x80) {
            out += c;
        } else if (c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 0x0F];
        }
    }
    return out;
}

std::string FormDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FormBody(const std::vector<std::pair<std::string, std::string>> &fields)
{
    std::string body;
    for (const auto &[name, value] : fields) {
        if (!body.empty())
            body += '&';
        body += FormEncode(name) + "=" + FormEncode(value);
    }
    return body;
}

std::string JsonQuote(std::string_view utf8Text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : utf8Text) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\u00";
                out += Hex[byte >> 4];
                out += Hex[byte & 0x0F];
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// --- Club Log ------------------------------------------------------------------------

ServiceRequest ClubLogRealtimeRequest(const ClubLogCredentials &credentials, std::string_view adifRecord,
                                      std::string_view address)
{
    Fields fields = ClubLogAccountFields(credentials);
    fields.emplace_back("adif", std::string(adifRecord));
    fields.emplace_back("api", credentials.apiKey);
    return FormPost(JoinAddress(address, "realtime.php"), fields);
}

std::optional<std::string> ClubLogBandId(std::string_view adifBand)
{
    std::size_t numberEnd = 0;
    while (numberEnd < adifBand.size() && std::isdigit(static_cast<unsigned char>(adifBand[numberEnd])))
        ++numberEnd;
    std::string unit;
    for (char c : adifBand.substr(numberEnd))
        unit += LowerAscii(c);
    static constexpr std::array<std::string_view, 13> Metres{"160", "80", "60", "40", "30", "20", "17",
                                                             "15",  "12", "10", "6",  "4",  "2"};
    static constexpr std::array<std::string_view, 3> Centimetres{"70", "23", "13"};
    std::string_view number = adifBand.substr(0, numberEnd);
    auto known = [&](const auto &list) { return std::find(list.begin(), list.end(), number) != list.end(); };
    if ((unit == "m" && known(Metres)) || (unit == "cm" && known(Centimetres)))
        return std::string(number);
    return std::nullopt;
}

ServiceRequest ClubLogDeleteRequest(const ClubLogCredentials &credentials, const ClubLogQsoKey &qso,
                                    std::string_view address)
{
    std::optional<std::string> bandId = ClubLogBandId(qso.band);
    if (qso.qsoDate.size() != 8 || !AllDigits(qso.qsoDate))
        throw std::invalid_argument("Club Log delete: the QSO date \"" + qso.qsoDate + "\" is not YYYYMMDD");
    if ((qso.timeOn.size() != 4 && qso.timeOn.size() != 6) || !AllDigits(qso.timeOn))
        throw std::invalid_argument("Club Log delete: the QSO time \"" + qso.timeOn + "\" is not HHMM or HHMMSS");
    if (!bandId)
        throw std::invalid_argument("Club Log delete: the band \"" + qso.band + "\" has no band number");
    std::string seconds = qso.timeOn.size() == 6 ? qso.timeOn.substr(4, 2) : "00";
    std::string dateTime = qso.qsoDate.substr(0, 4) + "-" + qso.qsoDate.substr(4, 2) + "-" + qso.qsoDate.substr(6, 2) +
                           " " + qso.timeOn.substr(0, 2) + ":" + qso.timeOn.substr(2, 2) + ":" + seconds;
    Fields fields = ClubLogAccountFields(credentials);
    fields.emplace_back("dxcall", qso.dxCall);
    fields.emplace_back("datetime", dateTime);
    fields.emplace_back("bandid", *bandId);
    fields.emplace_back("api", credentials.apiKey);
    return FormPost(JoinAddress(address, "delete.php"), fields);
}

ServiceRequest ClubLogBatchRequest(const ClubLogCredentials &credentials, std::string_view adifFile,
                                   ClubLogBatchMode mode, std::string_view address)
{
    Fields fields = ClubLogAccountFields(credentials);
    fields.emplace_back("api", credentials.apiKey);
    if (mode == ClubLogBatchMode::ReplaceLog)
        fields.emplace_back("clear", "1");
    std::string boundary = MultipartBoundary(fields, adifFile);
    std::string body;
    for (const auto &[name, value] : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"log.adi\"\r\n" +
            "Content-Type: application/octet-stream\r\n\r\n";
    body += adifFile;
    body += "\r\n--" + boundary + "--\r\n";
    return {"POST", JoinAddress(address, "putlogs.php"), "multipart/form-data; boundary=" + boundary, std::move(body)};
}

UploadOutcome ReadClubLogAnswer(int httpStatus, std::string_view body)
{
    return ReadClubLogStatus(httpStatus, body, true);
}

UploadOutcome ReadClubLogDeleteAnswer(int httpStatus, std::string_view body)
{
    if (httpStatus == 404 && !LooksLikeHtml(body))
        return Outcome(OutcomeKind::Duplicate, MessageText(body).empty() ? "QSO Not Deleted" : MessageText(body));
    return ReadClubLogStatus(httpStatus, body, false);
}

UploadOutcome ReadClubLogBatchAnswer(int httpStatus, std::string_view body)
{
    return ReadClubLogStatus(httpStatus, body, false);
}

// --- QRZ.com logbook ------------------------------------------------------------------

ServiceRequest QrzInsertRequest(const QrzCredentials &credentials, std::string_view adifRecord, QrzInsertMode mode,
                                std::string_view address)
{
    Fields fields{{"KEY", credentials.apiKey}, {"ACTION", "INSERT"}, {"ADIF", std::string(adifRecord)}};
    if (mode == QrzInsertMode::ReplaceEdited)
        fields.emplace_back("OPTION", "REPLACE");
    return FormPost(std::string(address), fields);
}

ServiceRequest QrzDeleteRequest(const QrzCredentials &credentials, const std::vector<std::string> &logIds,
                                std::string_view address)
{
    std::string ids;
    for (const std::string &id : logIds)
        ids += (ids.empty() ? "" : ",") + id;
    return FormPost(std::string(address), {{"KEY", credentials.apiKey}, {"ACTION", "DELETE"}, {"LOGIDS", ids}});
}

ServiceRequest QrzStatusRequest(const QrzCredentials &credentials, std::string_view address)
{
    return FormPost(std::string(address), {{"KEY", credentials.apiKey}, {"ACTION", "STATUS"}});
}

ServiceRequest QrzFetchRequest(const QrzCredentials &credentials, std::string_view options, std::string_view address)
{
    return FormPost(std::string(address),
                    {{"KEY", credentials.apiKey}, {"ACTION", "FETCH"}, {"OPTION", std::string(options)}});
}

std::map<std::string, std::string> ParseQrzAnswer(std::string_view body)
{
    body = Trimmed(body);
    std::map<std::string, std::string> fields;
    std::size_t pos = 0;
    while (pos < body.size()) {
        std::size_t nameEnd = QrzNameEnd(body, pos);
        if (nameEnd == std::string_view::npos)
            break; // not a NAME=value answer from here on
        std::size_t valueEnd = nameEnd + 1;
        while (valueEnd < body.size() &&
               !(body[valueEnd] == '&' && QrzNameEnd(body, valueEnd + 1) != std::string_view::npos))
            ++valueEnd;
        fields.emplace(std::string(body.substr(pos, nameEnd - pos)),
                       DecodeQrzValue(body.substr(nameEnd + 1, valueEnd - nameEnd - 1)));
        pos = valueEnd + 1;
    }
    return fields;
}

UploadOutcome ReadQrzInsertAnswer(int httpStatus, std::string_view body)
{
    auto fields = ParseQrzAnswer(body);
    if (auto common = QrzCommonOutcome(httpStatus, body, fields))
        return *common;
    std::string result = Field(fields, "RESULT");
    std::string reason = MessageText(Field(fields, "REASON"));
    if (result == "OK" || result == "REPLACE")
        return Outcome(OutcomeKind::Sent, reason, Field(fields, "LOGID"));
    if (ContainsNoCase(reason, "duplicate"))
        return Outcome(OutcomeKind::Duplicate, reason, Field(fields, "LOGID"));
    return Outcome(OutcomeKind::Rejected, reason.empty() ? "QSO refused" : reason);
}

UploadOutcome ReadQrzDeleteAnswer(int httpStatus, std::string_view body)
{
    auto fields = ParseQrzAnswer(body);
    if (auto common = QrzCommonOutcome(httpStatus, body, fields))
        return *common;
    std::string result = Field(fields, "RESULT");
    std::string reason = MessageText(Field(fields, "REASON"));
    if (result == "OK" || result == "PARTIAL")
        return Outcome(OutcomeKind::Sent, reason);
    if (IsNothingFoundReason(reason))
        return Outcome(OutcomeKind::Duplicate, reason);
    return Outcome(OutcomeKind::Rejected, reason.empty() ? "delete refused" : reason);
}

QrzStatusAnswer ReadQrzStatusAnswer(int httpStatus, std::string_view body)
{
    QrzStatusAnswer answer;
    auto fields = ParseQrzAnswer(body);
    if (auto common = QrzCommonOutcome(httpStatus, body, fields)) {
        answer.outcome = *common;
        return answer;
    }
    std::string reason = MessageText(Field(fields, "REASON"));
    if (Field(fields, "RESULT") != "OK") {
        answer.outcome = Outcome(OutcomeKind::Rejected, reason.empty() ? "status refused" : reason);
        return answer;
    }
    answer.outcome = Outcome(OutcomeKind::Sent, reason);
    for (const auto &[name, value] : fields)
        if (name != "RESULT" && name != "REASON" && name != "DATA")
            answer.data.emplace(name, value);
    for (const auto &[name, value] : ParseQrzAnswer(Field(fields, "DATA")))
        answer.data.insert_or_assign(name, value);
    return answer;
}

QrzFetchAnswer ReadQrzFetchAnswer(int httpStatus, std::string_view body)
{
    QrzFetchAnswer answer;
    auto fields = ParseQrzAnswer(body);
    if (auto common = QrzCommonOutcome(httpStatus, body, fields)) {
        answer.outcome = *common;
        return answer;
    }
    std::string reason = MessageText(Field(fields, "REASON"));
    std::string count = Field(fields, "COUNT");
    bool nothingFound = Field(fields, "RESULT") == "FAIL" && (IsNothingFoundReason(reason) || count == "0");
    if (Field(fields, "RESULT") != "OK" && !nothingFound) {
        answer.outcome = Outcome(OutcomeKind::Rejected, reason.empty() ? "fetch refused" : reason);
        return answer;
    }
    if (!count.empty() && (!AllDigits(count) || count.size() > 12)) {
        answer.outcome = Unreadable(httpStatus, body);
        return answer;
    }
    answer.outcome = Outcome(OutcomeKind::Sent, reason);
    answer.count = count.empty() ? 0 : std::stoll(count);
    if (!nothingFound)
        answer.adif = Field(fields, "ADIF");
    return answer;
}

// --- Wavelog / Cloudlog ------------------------------------------------------------------

ServiceRequest WavelogQsoRequest(const WavelogCredentials &credentials, std::string_view adifRecord)
{
    std::string body = "{\"key\":" + JsonQuote(credentials.apiKey) +
                       ",\"station_profile_id\":" + JsonQuote(credentials.stationProfileId) +
                       ",\"type\":\"adif\",\"string\":" + JsonQuote(adifRecord) + "}";
    return {"POST", JoinAddress(credentials.baseUrl, "api/qso"), "application/json", std::move(body),
            "application/json"};
}

UploadOutcome ReadWavelogAnswer(int httpStatus, std::string_view body)
{
    std::optional<JsonValue> answer = JsonReader(body).ReadDocument();
    bool readable = answer && answer->type == JsonValue::Type::Object;
    std::string text = readable ? JsonAnswerText(*answer) : std::string();
    if (IsAccessRefused(httpStatus))
        return Outcome(OutcomeKind::AuthFailed,
                       text.empty() ? "access refused (HTTP " + std::to_string(httpStatus) + ")" : text);
    if (!readable || httpStatus >= 500 || httpStatus == 429 || httpStatus == 408 || httpStatus < 200)
        return Unreadable(httpStatus, body);
    if (ContainsNoCase(text, "duplicate"))
        return Outcome(OutcomeKind::Duplicate, text);
    std::string status = JsonString(*answer, "status");
    std::string adifErrors = JsonString(*answer, "adif_errors");
    bool hasErrors = AllDigits(adifErrors) && adifErrors.find_first_not_of('0') != std::string::npos;
    if (status == "created" && httpStatus < 300 && !hasErrors)
        return Outcome(OutcomeKind::Sent, text);
    if (status.empty())
        return Unreadable(httpStatus, body);
    if (ContainsNoCase(text, "key") || ContainsNoCase(text, "station"))
        return Outcome(OutcomeKind::AuthFailed, text);
    return Outcome(OutcomeKind::Rejected, text.empty() ? "QSO refused (status " + status + ")" : text);
}

} // namespace vellum
