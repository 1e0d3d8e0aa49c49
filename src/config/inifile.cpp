#include "config/inifile.h"

#include "logstore/compare.h"
#include "logstore/fileio.h"
#include "logstore/trim.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace vellum {

namespace {

constexpr std::size_t MaxValueLength = 255;
constexpr std::size_t MaxNameLength = 255;

std::string_view withoutPlus(std::string_view text)
{
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

template <typename Number>
bool parseWhole(std::string_view text, Number &out)
{
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

} // namespace

TIniFile::TIniFile(std::string fileName, KeepGeneration keep) : m_fileName(std::move(fileName)), m_keep(keep)
{
    std::error_code ec;
    if (!std::filesystem::exists(m_fileName, ec))
        return;
    if (!std::filesystem::is_regular_file(m_fileName, ec))
        throw EFileError("Cannot read " + m_fileName + ": not a file");
    const std::vector<std::uint8_t> bytes = ReadWholeFile(m_fileName);
    LoadText(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

TIniFile::~TIniFile()
{
    try {
        UpdateFile();
    } catch (const std::exception &) {
        // Documented: callers that must hear about a failed write call UpdateFile().
    }
}

bool TIniFile::NoCaseLess::operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }

const TIniFile::Section *TIniFile::findSection(std::string_view name) const
{
    auto it = m_sections.find(name.substr(0, MaxNameLength));
    return it == m_sections.end() ? nullptr : &it->second;
}

TIniFile::Section &TIniFile::sectionFor(const Field &name)
{
    const std::string_view cut = std::string_view(name.text).substr(0, MaxNameLength);
    auto it = m_sections.find(cut);
    if (it != m_sections.end())
        return it->second;
    m_dirty = true;
    Section &section = m_sections.emplace(std::string(cut), Section{}).first->second;
    section.keptUtf8Name = name.keptUtf8;
    return section;
}

const std::string *TIniFile::findValue(std::string_view section, std::string_view key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    auto at = s->positions.find(key.substr(0, MaxNameLength));
    return at == s->positions.end() ? nullptr : &s->pairs[at->second].value.text;
}

void TIniFile::store(Section &section, Field key, Field value)
{
    if (key.text.size() > MaxNameLength)
        key.text.resize(MaxNameLength);
    if (value.text.size() > MaxValueLength)
        value.text.resize(MaxValueLength);
    if (auto at = section.positions.find(key.text); at != section.positions.end()) {
        Field &stored = section.pairs[at->second].value;
        if (stored.text != value.text) {
            stored = std::move(value);
            m_dirty = true;
        } else if (!value.keptUtf8.empty()) {
            stored.keptUtf8 = std::move(value.keptUtf8); // a repeated key: the text of its last line
        }
        return;
    }
    section.positions.emplace(key.text, section.pairs.size());
    section.pairs.push_back({std::move(key), std::move(value)});
    m_dirty = true;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    store(sectionFor(section), Field{std::string(key), {}}, Field{std::string(value), {}});
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    WriteString(section, key, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    const std::string *value = findValue(section, key);
    return std::string(Trim(value ? std::string_view(*value) : fallback));
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const
{
    const std::string text = ReadString(section, key, "");
    std::int32_t number = 0;
    return parseWhole(withoutPlus(text), number) ? number : fallback;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const
{
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double fallback) const
{
    std::string text = ReadString(section, key, "");
    // Files written where the decimal point is a comma are read as well.
    if (text.find('.') == std::string::npos && std::count(text.begin(), text.end(), ',') == 1)
        std::replace(text.begin(), text.end(), ',', '.');
    double number = 0;
    return parseWhole(withoutPlus(text), number) && std::isfinite(number) ? number : fallback;
}

bool TIniFile::SectionExists(std::string_view section) const { return findSection(section) != nullptr; }

std::vector<std::string> TIniFile::ReadSections() const
{
    std::vector<std::string> names;
    for (const auto &section : m_sections)
        names.push_back(section.first);
    return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> keys;
    if (const Section *s = findSection(section))
        for (const auto &pair : s->pairs)
            keys.push_back(pair.key.text);
    return keys;
}

void ForEachIniLine(std::string_view text, const std::function<void(int, std::string_view)> &line)
{
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view current = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        while (!current.empty() && current.back() == '\r')
            current.remove_suffix(1);
        if (!current.empty())
            line(number, current);
    }
}

void TIniFile::readLine(int number, std::string_view line, TextEncoding encoding, Section *&current,
                        std::string &currentName)
{
    // The "[", "]" and "=" that split a line are ASCII, so each part is decoded on its own.
    auto field = [encoding](std::string_view bytes, bool &lossy) {
        DecodedText decoded = DecodeTextAs(bytes, encoding);
        lossy = lossy || decoded.Lossy();
        return Field{std::move(decoded.cp1252), decoded.Lossy() ? std::move(decoded.utf8) : std::string()};
    };
    bool lossy = false;
    if (IsIniSectionLine(line)) {
        Field name = field(line.substr(1, line.size() - 2), lossy);
        current = &sectionFor(name);
        currentName = name.text.substr(0, MaxNameLength);
        if (lossy)
            m_losses.push_back({number, currentName, {}});
        return;
    }
    if (!current)
        return; // lines before the first section are dropped
    const std::size_t equals = line.find('=');
    Field key = field(line.substr(0, equals), lossy);
    Field value = field(equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1), lossy);
    if (lossy)
        m_losses.push_back({number, currentName, key.text.substr(0, MaxNameLength)});
    store(*current, std::move(key), std::move(value));
}

void TIniFile::LoadText(std::string_view text)
{
    m_sections.clear();
    m_losses.clear();
    text = WithoutByteOrderMark(text);
    const TextEncoding encoding = TextEncodingOf(text);
    Section *current = nullptr;
    std::string currentName;
    ForEachIniLine(text,
                   [&](int number, std::string_view line) { readLine(number, line, encoding, current, currentName); });
    m_dirty = false;
}

std::string TIniFile::fileForm(const std::string &text, const std::string &keptUtf8)
{
    if (!keptUtf8.empty() && Utf8ToCp1252(keptUtf8) == text)
        return keptUtf8;
    return Cp1252ToUtf8Exact(text);
}

std::string TIniFile::Text() const
{
    std::string text;
    for (const auto &[name, section] : m_sections) {
        if (!text.empty())
            text += '\n';
        text += '[' + fileForm(name, section.keptUtf8Name) + "]\n";
        for (const Pair &pair : section.pairs)
            text += fileForm(pair.key.text, pair.key.keptUtf8) + '=' + fileForm(pair.value.text, pair.value.keptUtf8) +
                    '\n';
    }
    return text;
}

void TIniFile::UpdateFile()
{
    if (!m_dirty || m_fileName.empty())
        return;
    const std::string text = Text();
    WriteWholeFile(m_fileName, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()),
                   m_keep == KeepGeneration::Yes);
    m_dirty = false;
}

} // namespace vellum
