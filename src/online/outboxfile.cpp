#include "online/outboxfile.h"

#include "logstore/journal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace vellum {

namespace {

constexpr std::size_t KeyFields = 5;
constexpr std::size_t QueuedFields = 3 + 2 * KeyFields + 2; // kind, id, action, keys, time, record

std::string escaped(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (char c : field) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::optional<std::string> unescaped(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        if (++i == field.size())
            return std::nullopt;
        switch (field[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

std::uint32_t crcOf(std::string_view text)
{
    return Crc32(std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

/// Joins the fields, escaped, and closes the line with its CRC.
std::string line(std::initializer_list<std::string_view> fields)
{
    std::string body;
    for (std::string_view field : fields) {
        if (!body.empty())
            body += '\t';
        body += escaped(field);
    }
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", crcOf(body));
    return body + '\t' + crc + '\n';
}

std::string number(std::int64_t value) { return std::to_string(value); }

template <class Int>
std::optional<Int> parseNumber(std::string_view text)
{
    Int value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

/// The fields of a line whose CRC is right; nothing for a damaged line.
std::optional<std::vector<std::string>> fieldsOf(std::string_view text)
{
    std::size_t lastTab = text.rfind('\t');
    if (lastTab == std::string_view::npos)
        return std::nullopt;
    std::string_view body = text.substr(0, lastTab);
    std::uint32_t stored = 0;
    auto [end, error] = std::from_chars(text.data() + lastTab + 1, text.data() + text.size(), stored, 16);
    if (text.size() - lastTab - 1 != 8 || error != std::errc() || end != text.data() + text.size() ||
        stored != crcOf(body))
        return std::nullopt;
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = body.find('\t', start);
        auto field = unescaped(body.substr(start, tab == std::string_view::npos ? body.npos : tab - start));
        if (!field)
            return std::nullopt;
        fields.push_back(std::move(*field));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

std::optional<OutboxAction> actionFromName(std::string_view name)
{
    for (OutboxAction action : {OutboxAction::Add, OutboxAction::Change, OutboxAction::Delete})
        if (OutboxActionName(action) == name)
            return action;
    return std::nullopt;
}

QsoKey keyAt(const std::vector<std::string> &fields, std::size_t at)
{
    return {fields[at], fields[at + 1], fields[at + 2], fields[at + 3], fields[at + 4]};
}

/// Applies one event line to the contents; false when the line does not make sense.
class EventReader {
public:
    explicit EventReader(OutboxContents &contents) : m_contents(contents) {}

    bool Apply(const std::vector<std::string> &fields)
    {
        const std::string &kind = fields[0];
        if (kind == "Q")
            return queued(fields);
        if (fields.size() < 2)
            return false;
        auto id = parseNumber<std::uint64_t>(fields[1]);
        auto found = id ? m_contents.entries.find(*id) : m_contents.entries.end();
        if (found == m_contents.entries.end())
            return false;
        OutboxEntry &entry = found->second;
        if (kind == "S" && fields.size() == 2) {
            entry.state = OutboxState::Sending;
            entry.handedOver = true;
            return true;
        }
        if (kind == "D" && fields.size() == 3)
            return sent(entry, fields);
        if (kind == "F" && fields.size() == 6)
            return failed(entry, fields);
        if (kind == "R" && fields.size() == 2) {
            entry.state = OutboxState::Queued;
            entry.attempts = 0;
            entry.nextAttempt = 0;
            return true;
        }
        if (kind == "X" && fields.size() == 2) {
            m_contents.entries.erase(found);
            return true;
        }
        return false;
    }

private:
    bool queued(const std::vector<std::string> &fields)
    {
        if (fields.size() != QueuedFields)
            return false;
        auto id = parseNumber<std::uint64_t>(fields[1]);
        auto action = actionFromName(fields[2]);
        auto queuedAt = parseNumber<OutboxTime>(fields[3 + 2 * KeyFields]);
        if (!id || *id == 0 || !action || !queuedAt || m_contents.entries.contains(*id))
            return false;
        OutboxEntry entry;
        entry.id = *id;
        entry.action = *action;
        entry.key = keyAt(fields, 3);
        entry.previousKey = keyAt(fields, 3 + KeyFields);
        entry.queuedAt = *queuedAt;
        entry.nextAttempt = *queuedAt;
        entry.record = fields.back();
        m_contents.entries.emplace(*id, std::move(entry));
        return true;
    }

    static bool sent(OutboxEntry &entry, const std::vector<std::string> &fields)
    {
        auto at = parseNumber<OutboxTime>(fields[2]);
        if (!at)
            return false;
        entry.state = OutboxState::Sent;
        entry.sentAt = *at;
        return true;
    }

    static bool failed(OutboxEntry &entry, const std::vector<std::string> &fields)
    {
        auto attempts = parseNumber<int>(fields[2]);
        auto next = parseNumber<OutboxTime>(fields[3]);
        if (!attempts || *attempts < 0 || !next || (fields[4] != "0" && fields[4] != "1"))
            return false;
        entry.attempts = *attempts;
        entry.nextAttempt = *next;
        entry.state = fields[4] == "1" ? OutboxState::Failed : OutboxState::Queued;
        entry.lastError = fields[5];
        return true;
    }

    OutboxContents &m_contents;
};

bool readHeader(OutboxContents &contents, std::string_view text)
{
    auto fields = fieldsOf(text);
    if (!fields || fields->size() != 5 || (*fields)[0] != OutboxMagic || (*fields)[1] != OutboxVersion)
        return false;
    auto dropped = parseNumber<std::uint64_t>((*fields)[3]);
    auto nextId = parseNumber<std::uint64_t>((*fields)[4]);
    if (!dropped || !nextId)
        return false;
    contents.serviceName = (*fields)[2];
    contents.sentDropped = *dropped;
    contents.nextId = *nextId;
    return true;
}

} // namespace

std::string OutboxFileName(const std::string &logFileName, OnlineService service)
{
    std::filesystem::path log(logFileName);
    std::filesystem::path name = log.parent_path() / log.stem();
    return name.string() + "." + std::string(OnlineServiceName(service)) + ".outbox";
}

std::string OutboxContents::DroppedText() const
{
    std::string text;
    if (damagedLines > 0)
        text = std::to_string(damagedLines) + (damagedLines == 1 ? " damaged line dropped" : " damaged lines dropped");
    if (tornTail)
        text += std::string(text.empty() ? "" : "; ") + "a cut-off last line dropped";
    return text;
}

OutboxContents ReadOutboxText(std::string_view bytes)
{
    OutboxContents contents;
    EventReader reader(contents);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            contents.tornTail = contents.isOutbox;
            break;
        }
        std::string_view text = bytes.substr(start, end - start);
        start = end + 1;
        if (!contents.isOutbox) {
            if (!readHeader(contents, text))
                return contents;
            contents.isOutbox = true;
            ++contents.lines;
            continue;
        }
        auto fields = fieldsOf(text);
        if (fields && !fields->empty() && reader.Apply(*fields))
            ++contents.lines;
        else
            ++contents.damagedLines;
    }
    // The program ended before the service's answer: send again (the service
    // answers a QSO it has already as a duplicate, which counts as sent).
    if (!contents.entries.empty())
        contents.nextId = std::max(contents.nextId, contents.entries.rbegin()->first + 1);
    for (auto &[id, entry] : contents.entries)
        if (entry.state == OutboxState::Sending)
            entry.state = OutboxState::Queued;
    return contents;
}

std::string OutboxHeaderLine(OnlineService service, std::uint64_t sentDropped, std::uint64_t nextId)
{
    return line({OutboxMagic, OutboxVersion, OnlineServiceName(service), number(static_cast<std::int64_t>(sentDropped)),
                 number(static_cast<std::int64_t>(nextId))});
}

std::string OutboxQueuedLine(const OutboxEntry &entry)
{
    const QsoKey &k = entry.key;
    const QsoKey &p = entry.previousKey;
    return line({"Q", number(static_cast<std::int64_t>(entry.id)), OutboxActionName(entry.action), k.call, k.date,
                 k.time, k.band, k.mode, p.call, p.date, p.time, p.band, p.mode, number(entry.queuedAt), entry.record});
}

std::string OutboxSendingLine(std::uint64_t id) { return line({"S", number(static_cast<std::int64_t>(id))}); }

std::string OutboxSentLine(std::uint64_t id, OutboxTime sentAt)
{
    return line({"D", number(static_cast<std::int64_t>(id)), number(sentAt)});
}

std::string OutboxFailedLine(const OutboxEntry &entry, bool permanent)
{
    return line({"F", number(static_cast<std::int64_t>(entry.id)), number(entry.attempts), number(entry.nextAttempt),
                 permanent ? "1" : "0", entry.lastError});
}

std::string OutboxRetryLine(std::uint64_t id) { return line({"R", number(static_cast<std::int64_t>(id))}); }

std::string OutboxCancelLine(std::uint64_t id) { return line({"X", number(static_cast<std::int64_t>(id))}); }

std::string OutboxEntryLines(const OutboxEntry &entry)
{
    std::string lines = OutboxQueuedLine(entry);
    if (entry.handedOver)
        lines += OutboxSendingLine(entry.id);
    if (entry.state == OutboxState::Sent)
        lines += OutboxSentLine(entry.id, entry.sentAt);
    else if (entry.state == OutboxState::Failed || entry.attempts > 0 || !entry.lastError.empty())
        lines += OutboxFailedLine(entry, entry.state == OutboxState::Failed);
    return lines;
}

} // namespace vellum
