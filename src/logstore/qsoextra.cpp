#include "qsoextra.h"

#include "daytime.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace vellum {

// --- the names ---

namespace {

/// The program's own names, numbered first (1, 2, ...) so their numbers take one byte.
constexpr std::string_view WellKnownNames[] = {
    ExtraField::Freq,        ExtraField::FreqRx,       ExtraField::Name,        ExtraField::Qth,
    ExtraField::MyGrid,      ExtraField::TxPower,      ExtraField::StationCall, ExtraField::Operator,
    ExtraField::DateOff,     ExtraField::TimeOff,      ExtraField::Sig,         ExtraField::SigInfo,
    ExtraField::PotaRef,     ExtraField::SotaRef,      ExtraField::WwffRef,     ExtraField::MyPotaRef,
    ExtraField::MySotaRef,   ExtraField::MySig,        ExtraField::MySigInfo,   ExtraField::LotwSent,
    ExtraField::LotwSentDate, ExtraField::LotwRcvd,    ExtraField::LotwRcvdDate, ExtraField::EqslSent,
    ExtraField::EqslSentDate, ExtraField::EqslRcvd,    ExtraField::EqslRcvdDate, ExtraField::QslRcvd,
    ExtraField::QslRcvdDate, ExtraField::QslSent,      ExtraField::Mode,        ExtraField::Submode,
    ExtraField::Dxcc,        ExtraField::CqZone,       ExtraField::ItuZone,     ExtraField::Continent,
    ExtraField::Country,     ExtraField::State,        ExtraField::County,      ExtraField::Comment,
    ExtraField::Email,       ExtraField::QslVia,       ExtraField::RxPower,     ExtraField::Contest,
    ExtraField::Srx,         ExtraField::Stx,          ExtraField::PropMode,    ExtraField::SatName,
    ExtraField::MyRig,       ExtraField::MyAntenna,    ExtraField::LotwDxcc,    ExtraField::LotwCqZone,
    ExtraField::LotwItuZone, ExtraField::LotwGrid,     ExtraField::LotwState,   ExtraField::LotwCounty,
    ExtraField::LotwIota,
};

class NameTable {
public:
    NameTable()
    {
        m_names.emplace_back(); // number 0 is no name
        for (std::string_view name : WellKnownNames)
            add(std::string(name));
    }

    std::optional<std::uint16_t> find(const std::string &upper) const
    {
        std::shared_lock lock(m_mutex);
        auto it = m_ids.find(upper);
        if (it == m_ids.end())
            return std::nullopt;
        return it->second;
    }

    std::optional<std::uint16_t> id(const std::string &upper)
    {
        if (auto found = find(upper))
            return found;
        std::unique_lock lock(m_mutex);
        auto it = m_ids.find(upper);
        if (it != m_ids.end())
            return it->second;
        if (m_names.size() > 0xFFFF)
            return std::nullopt;
        return add(upper);
    }

    std::string_view name(std::uint16_t id) const
    {
        std::shared_lock lock(m_mutex);
        return id < m_names.size() ? std::string_view(m_names[id]) : std::string_view();
    }

private:
    std::uint16_t add(std::string upper)
    {
        auto id = static_cast<std::uint16_t>(m_names.size());
        m_names.push_back(std::move(upper));
        m_ids.emplace(m_names.back(), id);
        return id;
    }

    mutable std::shared_mutex m_mutex;
    std::deque<std::string> m_names; ///< a deque: the views handed out stay valid
    std::unordered_map<std::string, std::uint16_t> m_ids;
};

NameTable &names()
{
    static NameTable table;
    return table;
}

std::string upperName(std::string_view name)
{
    std::string upper(name);
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// --- varints of the block ---

void putVarint(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

/// Reads a varint of at most three bytes (values below 2^21); false when cut or too long.
bool getVarint(const std::uint8_t *&at, const std::uint8_t *end, std::uint32_t &value)
{
    value = 0;
    for (int shift = 0; shift < 21; shift += 7) {
        if (at >= end)
            return false;
        std::uint8_t byte = *at++;
        value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

bool isBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

} // namespace

bool ExtraFieldNames::IsValidName(std::string_view name)
{
    if (name.empty() || name.size() > ExtraNameCapacity)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return c > ' ' && c < 127 && c != '<' && c != '>' && c != ':' && c != ',';
    });
}

std::optional<std::uint16_t> ExtraFieldNames::Id(std::string_view name)
{
    if (!IsValidName(name))
        return std::nullopt;
    return names().id(upperName(name));
}

std::optional<std::uint16_t> ExtraFieldNames::Find(std::string_view name)
{
    if (!IsValidName(name))
        return std::nullopt;
    return names().find(upperName(name));
}

std::string_view ExtraFieldNames::Name(std::uint16_t id) { return names().name(id); }

// --- the fields ---

ExtraFields::ExtraFields(const ExtraFields &other) { *this = other; }

ExtraFields &ExtraFields::operator=(const ExtraFields &other)
{
    if (this == &other)
        return *this;
    if (!other.m_block) {
        m_block.reset();
        return *this;
    }
    std::span<const std::uint8_t> block = other.Block();
    m_block = std::make_unique_for_overwrite<std::uint8_t[]>(block.size() + 4);
    std::memcpy(m_block.get(), other.m_block.get(), block.size() + 4);
    return *this;
}

bool ExtraFields::operator==(const ExtraFields &other) const
{
    std::span<const std::uint8_t> mine = Block();
    std::span<const std::uint8_t> theirs = other.Block();
    return mine.size() == theirs.size() && std::equal(mine.begin(), mine.end(), theirs.begin());
}

std::span<const std::uint8_t> ExtraFields::Block() const
{
    if (!m_block)
        return {};
    std::uint32_t length = 0;
    std::memcpy(&length, m_block.get(), 4);
    return {m_block.get() + 4, length};
}

void ExtraFields::setBlock(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) {
        m_block.reset();
        return;
    }
    auto length = static_cast<std::uint32_t>(bytes.size());
    m_block = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size() + 4);
    std::memcpy(m_block.get(), &length, 4);
    std::memcpy(m_block.get() + 4, bytes.data(), bytes.size());
}

ExtraFields::Cursor::Cursor(const ExtraFields &fields)
{
    std::span<const std::uint8_t> block = fields.Block();
    at = block.data();
    end = block.data() + block.size();
}

bool ExtraFields::Cursor::next()
{
    if (!at || at >= end)
        return false;
    fieldStart = at;
    std::uint32_t number = 0;
    std::uint32_t length = 0;
    // The block was checked when it was made: these reads cannot fail.
    getVarint(at, end, number);
    getVarint(at, end, length);
    id = static_cast<std::uint16_t>(number);
    value = std::string_view(reinterpret_cast<const char *>(at), length);
    at += length;
    return true;
}

std::size_t ExtraFields::size() const
{
    std::size_t count = 0;
    for (Cursor c(*this); c.next();)
        ++count;
    return count;
}

std::optional<std::string_view> ExtraFields::findId(std::uint16_t id) const
{
    for (Cursor c(*this); c.next();) {
        if (c.id == id)
            return c.value;
        if (c.id > id)
            break;
    }
    return std::nullopt;
}

std::optional<std::string_view> ExtraFields::Find(std::string_view name) const
{
    if (!m_block)
        return std::nullopt;
    std::optional<std::uint16_t> id = ExtraFieldNames::Find(name);
    if (!id)
        return std::nullopt;
    return findId(*id);
}

bool ExtraFields::Set(std::string_view name, std::string_view value)
{
    bool remove = isBlank(value);
    std::optional<std::uint16_t> id = remove ? ExtraFieldNames::Find(name) : ExtraFieldNames::Id(name);
    if (!id)
        return remove && ExtraFieldNames::IsValidName(name);
    value = value.substr(0, ExtraValueCapacity);
    std::vector<std::uint8_t> bytes;
    std::span<const std::uint8_t> old = Block();
    bytes.reserve(old.size() + value.size() + 6);
    bool placed = remove;
    auto put = [&] {
        putVarint(bytes, *id);
        putVarint(bytes, static_cast<std::uint32_t>(value.size()));
        bytes.insert(bytes.end(), value.begin(), value.end());
        placed = true;
    };
    for (Cursor c(*this); c.next();) {
        if (!placed && c.id >= *id)
            put();
        if (c.id != *id)
            bytes.insert(bytes.end(), c.fieldStart, c.at);
    }
    if (!placed)
        put();
    setBlock(bytes);
    return true;
}

std::vector<std::pair<std::string, std::string>> ExtraFields::Fields() const
{
    std::vector<std::pair<std::string, std::string>> fields;
    ForEach([&](std::string_view name, std::string_view value) { fields.emplace_back(name, value); });
    return fields;
}

bool ExtraFields::AssignBlock(std::span<const std::uint8_t> block, std::span<const std::uint16_t> remap)
{
    m_block.reset();
    struct Field {
        std::uint16_t id;
        const std::uint8_t *start; ///< the value
        std::uint32_t length;
    };
    // Checked in one walk; a block whose numbers stay as they are is taken whole.
    bool sameNumbers = true;
    std::uint32_t previous = 0;
    std::size_t kept = 0;
    auto walk = [&](auto &&visit) {
        const std::uint8_t *at = block.data();
        const std::uint8_t *end = block.data() + block.size();
        while (at < end) {
            std::uint32_t number = 0;
            std::uint32_t length = 0;
            if (!getVarint(at, end, number) || !getVarint(at, end, length))
                return false;
            if (number <= previous || number >= remap.size() || length > ExtraValueCapacity ||
                length > static_cast<std::size_t>(end - at))
                return false;
            previous = number;
            visit(Field{remap[number], at, length}, number);
            at += length;
        }
        return true;
    };
    bool ok = walk([&](const Field &field, std::uint32_t number) {
        if (field.id != number || field.id == 0 || field.length == 0)
            sameNumbers = false;
        kept += field.id != 0 && field.length > 0;
    });
    if (!ok)
        return false;
    if (kept == 0)
        return true;
    if (sameNumbers) {
        setBlock(block);
        return true;
    }
    std::vector<Field> fields;
    fields.reserve(kept);
    previous = 0;
    walk([&](const Field &field, std::uint32_t) {
        if (field.id != 0 && field.length > 0)
            fields.push_back(field);
    });
    std::sort(fields.begin(), fields.end(), [](const Field &a, const Field &b) { return a.id < b.id; });
    for (std::size_t i = 1; i < fields.size(); ++i)
        if (fields[i].id == fields[i - 1].id)
            return false;
    std::vector<std::uint8_t> bytes;
    for (const Field &field : fields) {
        putVarint(bytes, field.id);
        putVarint(bytes, field.length);
        bytes.insert(bytes.end(), field.start, field.start + field.length);
    }
    setBlock(bytes);
    return true;
}

// --- typed fields ---

std::optional<std::uint64_t> ExtraFields::FrequencyHz() const { return ParseFrequencyMHz(Value(ExtraField::Freq)); }

std::optional<std::uint64_t> ExtraFields::RxFrequencyHz() const
{
    return ParseFrequencyMHz(Value(ExtraField::FreqRx));
}

void ExtraFields::SetFrequencyHz(std::optional<std::uint64_t> hz)
{
    Set(ExtraField::Freq, hz && *hz ? FormatFrequencyMHz(*hz) : std::string());
}

void ExtraFields::SetRxFrequencyHz(std::optional<std::uint64_t> hz)
{
    Set(ExtraField::FreqRx, hz && *hz ? FormatFrequencyMHz(*hz) : std::string());
}

std::uint16_t ExtraFields::DateOff() const { return ParseAdifDate(Value(ExtraField::DateOff)).value_or(0); }

std::int32_t ExtraFields::TimeOff() const { return ParseAdifTime(Value(ExtraField::TimeOff)).value_or(-1); }

void ExtraFields::SetDateOff(std::uint16_t dayNumber) { Set(ExtraField::DateOff, FormatAdifDate(dayNumber)); }

void ExtraFields::SetTimeOff(std::int32_t seconds) { Set(ExtraField::TimeOff, FormatAdifTime(seconds)); }

namespace {

std::string_view stateName(QslService service, bool received)
{
    switch (service) {
    case QslService::Lotw: return received ? ExtraField::LotwRcvd : ExtraField::LotwSent;
    case QslService::Eqsl: return received ? ExtraField::EqslRcvd : ExtraField::EqslSent;
    case QslService::Qrz: return received ? ExtraField::QrzRcvd : ExtraField::QrzSent;
    case QslService::Paper: break;
    }
    return received ? ExtraField::QslRcvd : ExtraField::QslSent;
}

std::string_view dateName(QslService service, bool received)
{
    switch (service) {
    case QslService::Lotw: return received ? ExtraField::LotwRcvdDate : ExtraField::LotwSentDate;
    case QslService::Eqsl: return received ? ExtraField::EqslRcvdDate : ExtraField::EqslSentDate;
    case QslService::Qrz: return received ? ExtraField::QrzRcvdDate : ExtraField::QrzSentDate;
    case QslService::Paper: break;
    }
    return received ? ExtraField::QslRcvdDate : std::string_view("QSLSDATE");
}

} // namespace

char QslState(const ExtraFields &fields, QslService service, bool received)
{
    std::string_view value = fields.Value(stateName(service, received));
    for (char c : value)
        if (static_cast<unsigned char>(c) > ' ')
            return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return 0;
}

void SetQslState(ExtraFields &fields, QslService service, bool received, char state)
{
    fields.Set(stateName(service, received), state ? std::string(1, state) : std::string());
}

std::uint16_t QslServiceDate(const ExtraFields &fields, QslService service, bool received)
{
    return ParseAdifDate(fields.Value(dateName(service, received))).value_or(0);
}

void SetQslServiceDate(ExtraFields &fields, QslService service, bool received, std::uint16_t dayNumber)
{
    fields.Set(dateName(service, received), FormatAdifDate(dayNumber));
}

bool ConfirmedBy(const ExtraFields &fields, QslService service)
{
    char state = QslState(fields, service, true);
    return state == 'Y' || state == 'V';
}

// --- frequencies, dates and times ---

namespace {

/// A decimal number with up to `scale` decimals as an integer times 10^scale.
std::optional<std::uint64_t> parseScaled(std::string_view text, int scale)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t whole = 0;
    std::uint64_t fraction = 0;
    int decimals = 0;
    bool point = false;
    bool digits = false;
    for (char c : text) {
        if (c == '.' || c == ',') {
            if (point)
                return std::nullopt;
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (!point) {
                if (whole > 100'000'000'000ull)
                    return std::nullopt;
                whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
            } else if (decimals < scale) {
                fraction = fraction * 10 + static_cast<std::uint64_t>(c - '0');
                ++decimals;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    std::uint64_t factor = 1;
    for (int i = 0; i < scale; ++i)
        factor *= 10;
    for (int i = decimals; i < scale; ++i)
        fraction *= 10;
    std::uint64_t value = whole * factor + fraction;
    return value ? std::optional<std::uint64_t>(value) : std::nullopt;
}

/// value / 10^scale with the decimals it needs (at least `minDecimals`).
std::string formatScaled(std::uint64_t value, int scale, int minDecimals)
{
    std::uint64_t factor = 1;
    for (int i = 0; i < scale; ++i)
        factor *= 10;
    std::string text = std::to_string(value / factor);
    std::string fraction = std::to_string(value % factor);
    fraction.insert(0, static_cast<std::size_t>(scale) - fraction.size(), '0');
    while (fraction.size() > static_cast<std::size_t>(minDecimals) && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += "." + fraction;
    return text;
}

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view digits)
{
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

} // namespace

std::optional<std::uint64_t> ParseFrequencyMHz(std::string_view text) { return parseScaled(text, 6); }

std::string FormatFrequencyMHz(std::uint64_t hz) { return formatScaled(hz, 6, 1); }

std::optional<std::uint64_t> ParseFrequencyKHz(std::string_view text) { return parseScaled(text, 3); }

std::string FormatFrequencyKHz(std::uint64_t hz) { return formatScaled(hz, 3, 0); }

std::optional<std::uint16_t> ParseAdifDate(std::string_view text)
{
    if (text.size() != 8 || !allDigits(text))
        return std::nullopt;
    int year = number(text.substr(0, 4));
    if (year < 1900)
        return std::nullopt;
    std::optional<std::uint16_t> day = DayNumber(year, number(text.substr(4, 2)), number(text.substr(6, 2)));
    if (day && *day == NoDate)
        return std::nullopt;
    return day;
}

std::string FormatAdifDate(std::uint16_t dayNumber)
{
    if (dayNumber == NoDate || dayNumber == OpenEndDate)
        return {};
    CalendarDate date = SplitDayNumber(dayNumber);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.year % 10000, date.month % 100, date.day % 100);
    return text;
}

std::optional<std::int32_t> ParseAdifTime(std::string_view text)
{
    if ((text.size() != 4 && text.size() != 6) || !allDigits(text))
        return std::nullopt;
    int seconds = text.size() == 6 ? number(text.substr(4, 2)) : 0;
    return TimeOfDay(number(text.substr(0, 2)), number(text.substr(2, 2)), seconds);
}

std::string FormatAdifTime(std::int32_t seconds)
{
    if (seconds < 0 || seconds >= 86400)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

} // namespace vellum
