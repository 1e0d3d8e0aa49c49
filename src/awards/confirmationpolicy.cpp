#include "confirmationpolicy.h"

#include "logstore/fileio.h"
#include "logstore/paths.h"
#include "logstore/trim.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>

namespace vellum {

const std::array<const char *, AwardKindCount> AwardKindKeys = {"DXCC", "WAZ",  "WAS",    "WPX",
                                                                "IOTA", "VUCC", "COUNTY", "CUSTOM"};
const std::array<const char *, AwardKindCount> AwardKindTitles = {"DXCC", "WAZ",  "WAS",      "WPX",
                                                                  "IOTA", "VUCC", "Counties", "Custom awards"};
const std::array<const char *, 3> ConfirmationBasisNames = {"paper", "lotw", "any"};

namespace {

std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

constexpr std::string_view EqslSuffix = "+eqsl";
constexpr std::string_view QrzSuffix = "+qrz";

/// Takes the addition off the end of the text; whether it was there.
bool takeSuffix(std::string &text, std::string_view suffix)
{
    if (text.size() <= suffix.size() || !text.ends_with(suffix))
        return false;
    text.resize(text.size() - suffix.size());
    return true;
}

} // namespace

std::optional<AwardKind> AwardKindOfKey(std::string_view key)
{
    std::string lower = lowerAscii(Trim(key));
    for (int kind = 0; kind < AwardKindCount; ++kind)
        if (lower == lowerAscii(AwardKindKeys[static_cast<std::size_t>(kind)]))
            return static_cast<AwardKind>(kind);
    return std::nullopt;
}

// --- one award's choice ------------------------------------------------------------------

std::uint8_t AwardConfirmation::Accepted() const
{
    std::uint8_t sources = 0;
    switch (basis) {
    case ConfirmationBasis::Paper: sources = ConfirmationSource::Paper; break;
    case ConfirmationBasis::Lotw: sources = ConfirmationSource::Lotw; break;
    case ConfirmationBasis::Either: sources = ConfirmationSource::Paper | ConfirmationSource::Lotw; break;
    }
    if (eqsl)
        sources |= ConfirmationSource::Eqsl;
    if (qrz)
        sources |= ConfirmationSource::Qrz;
    return sources;
}

std::string AwardConfirmation::Text() const
{
    std::string text = ConfirmationBasisNames[static_cast<std::size_t>(basis)];
    if (eqsl)
        text += EqslSuffix;
    if (qrz)
        text += QrzSuffix;
    return text;
}

std::optional<AwardConfirmation> ParseAwardConfirmation(std::string_view text)
{
    std::string lower = lowerAscii(Trim(text));
    AwardConfirmation choice;
    choice.qrz = takeSuffix(lower, QrzSuffix);
    choice.eqsl = takeSuffix(lower, EqslSuffix);
    if (!choice.qrz)
        choice.qrz = takeSuffix(lower, QrzSuffix);
    auto name = std::find(ConfirmationBasisNames.begin(), ConfirmationBasisNames.end(), lower);
    if (name == ConfirmationBasisNames.end())
        return std::nullopt;
    choice.basis = static_cast<ConfirmationBasis>(name - ConfirmationBasisNames.begin());
    return choice;
}

// --- the policy --------------------------------------------------------------------------

void ConfirmationPolicy::Set(AwardKind kind, AwardConfirmation choice)
{
    m_awards[static_cast<std::size_t>(kind)] = choice;
    update();
}

void ConfirmationPolicy::SetAll(AwardConfirmation choice)
{
    m_awards.fill(choice);
    update();
}

void ConfirmationPolicy::update()
{
    m_wanted = 0;
    for (std::size_t kind = 0; kind < m_awards.size(); ++kind) {
        m_accepted[kind] = m_awards[kind].Accepted();
        m_wanted = static_cast<std::uint8_t>(m_wanted | m_accepted[kind]);
    }
}

std::uint8_t ConfirmationPolicy::SourcesOf(const TQsoRec &qso, std::uint8_t wanted)
{
    std::uint8_t sources = (qso.QslFlags & QslFlag::Cnfm) ? ConfirmationSource::Paper : 0;
    if (qso.Extra.Block().empty())
        return sources;
    if ((wanted & ConfirmationSource::Lotw) && ConfirmedBy(qso.Extra, QslService::Lotw))
        sources |= ConfirmationSource::Lotw;
    if ((wanted & ConfirmationSource::Eqsl) && ConfirmedBy(qso.Extra, QslService::Eqsl))
        sources |= ConfirmationSource::Eqsl;
    if ((wanted & ConfirmationSource::Qrz) && ConfirmedBy(qso.Extra, QslService::Qrz))
        sources |= ConfirmationSource::Qrz;
    return sources;
}

std::string ConfirmationSourceText(std::uint8_t sources)
{
    static constexpr std::array<std::pair<std::uint8_t, const char *>, 4> names = {
        {{ConfirmationSource::Paper, "Paper"},
         {ConfirmationSource::Lotw, "LoTW"},
         {ConfirmationSource::Eqsl, "eQSL"},
         {ConfirmationSource::Qrz, "QRZ"}}};
    std::string text;
    for (const auto &[bit, name] : names) {
        if (!(sources & bit))
            continue;
        if (!text.empty())
            text += '+';
        text += name;
    }
    return text;
}

std::uint8_t SubmissionSources(const ConfirmationPolicy &policy, AwardKind kind)
{
    std::uint8_t accepted = policy.Accepted(kind);
    return accepted == ConfirmationSource::Paper ? 0 : accepted;
}

std::string ConfirmedByText(const TQsoRec &qso, std::uint8_t sources)
{
    return ConfirmationSourceText(ConfirmationPolicy::SourcesOf(qso, sources) & sources);
}

// --- the file ------------------------------------------------------------------------------

ConfirmationPolicy ParseConfirmationPolicy(std::string_view text, std::vector<std::string> *problems)
{
    ConfirmationPolicy policy;
    auto complain = [problems](std::string message) {
        if (problems)
            problems->push_back(std::move(message));
    };
    std::size_t number = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        std::size_t equals = line.find('=');
        std::optional<AwardKind> kind =
            equals == std::string_view::npos ? std::nullopt : AwardKindOfKey(line.substr(0, equals));
        if (!kind) {
            complain("line " + std::to_string(number) + ": no award key");
            continue;
        }
        std::optional<AwardConfirmation> choice = ParseAwardConfirmation(line.substr(equals + 1));
        if (!choice) {
            complain("line " + std::to_string(number) + ": " + AwardKindKeys[static_cast<std::size_t>(*kind)] +
                     " takes paper, lotw or any, with +eqsl to add eQSL and +qrz to add QRZ.com");
            policy.Set(*kind, AwardConfirmation());
            continue;
        }
        policy.Set(*kind, *choice);
    }
    return policy;
}

std::string FormatConfirmationPolicy(const ConfirmationPolicy &policy)
{
    std::string text = "# Confirmations that count per award: paper, lotw or any (paper or LoTW); +eqsl adds eQSL.\n";
    for (int kind = 0; kind < AwardKindCount; ++kind)
        text += std::string(AwardKindKeys[static_cast<std::size_t>(kind)]) + "=" +
                policy.Of(static_cast<AwardKind>(kind)).Text() + "\n";
    return text;
}

std::string ConfirmationPolicyFileName() { return SaveDir() + "/CONFIRM.CFG"; }

ConfirmationPolicy LoadConfirmationPolicy(const std::string &fileName, std::vector<std::string> *problems)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error))
        return ConfirmationPolicy();
    try {
        std::vector<std::uint8_t> bytes = ReadWholeFile(fileName);
        return ParseConfirmationPolicy(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()),
                                       problems);
    } catch (const EFileError &e) {
        if (problems)
            problems->push_back(e.what());
        return ConfirmationPolicy();
    }
}

void SaveConfirmationPolicy(const ConfirmationPolicy &policy, const std::string &fileName)
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    std::string text = FormatConfirmationPolicy(policy);
    WriteWholeFile(fileName, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()), false);
}

} // namespace vellum
