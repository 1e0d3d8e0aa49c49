#pragma once
// Which confirmations count for each award: a paper QSL (the default), a
// Logbook of The World confirmation, either of the two, and eQSL and the QRZ.com
// logbook on top where the user wants them. The setting lives in a small file of its own beside the
// configuration (SAVE/CONFIRM.CFG, "KEY=value" lines).

#include "logstore/qsorec.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

/// The awards whose confirmations can be chosen; the first four are the
/// awards with status blocks, in the order of AwardIndex.
enum class AwardKind : std::uint8_t { Dxcc, Waz, Was, Wpx, Iota, Vucc, County, Custom };
inline constexpr int AwardKindCount = 8;
/// "DXCC", "WAZ", "WAS", "WPX", "IOTA", "VUCC", "COUNTY", "CUSTOM": the keys of the file.
extern const std::array<const char *, AwardKindCount> AwardKindKeys;
/// "DXCC", ..., "Counties", "Custom awards": how the dialog names them.
extern const std::array<const char *, AwardKindCount> AwardKindTitles;
/// The kind of an award with status blocks (AwardIndex 0..3).
constexpr AwardKind AwardKindOf(int awardIndex) { return static_cast<AwardKind>(awardIndex); }
/// The kind of a key of the file ("dxcc" in any case); nothing for another text.
std::optional<AwardKind> AwardKindOfKey(std::string_view key);

/// Where a confirmation came from, as bits of a set.
namespace ConfirmationSource {
inline constexpr std::uint8_t Paper = 1, Lotw = 2, Eqsl = 4, Qrz = 8;
}

/// The confirmations an award accepts besides eQSL and QRZ.com.
enum class ConfirmationBasis : std::uint8_t { Paper, Lotw, Either };
/// "paper", "lotw", "any".
extern const std::array<const char *, 3> ConfirmationBasisNames;

/// One award's choice.
struct AwardConfirmation {
    ConfirmationBasis basis = ConfirmationBasis::Paper;
    bool eqsl = false;
    bool qrz = false;
    /// The sources it accepts (ConfirmationSource bits).
    std::uint8_t Accepted() const;
    /// "paper", "lotw", "any", with "+eqsl" when eQSL counts too and "+qrz" when
    /// QRZ.com does ("any+eqsl+qrz").
    std::string Text() const;
    bool operator==(const AwardConfirmation &) const = default;
};
/// A choice written as Text() writes it (any case, blanks around, the additions in
/// either order); nothing for another text.
std::optional<AwardConfirmation> ParseAwardConfirmation(std::string_view text);

/// The choice of every award. A default policy counts paper QSLs only, everywhere.
class ConfirmationPolicy {
public:
    const AwardConfirmation &Of(AwardKind kind) const { return m_awards[static_cast<std::size_t>(kind)]; }
    void Set(AwardKind kind, AwardConfirmation choice);
    /// The same choice for every award.
    void SetAll(AwardConfirmation choice);

    /// The sources the award accepts (ConfirmationSource bits).
    std::uint8_t Accepted(AwardKind kind) const { return m_accepted[static_cast<std::size_t>(kind)]; }
    /// The sources some award accepts: what a reader of QSOs must look at.
    std::uint8_t Wanted() const { return m_wanted; }
    /// Whether every award counts paper QSLs only (the QSO's flags alone decide).
    bool PaperOnly() const { return m_wanted == ConfirmationSource::Paper; }

    /// The sources among `wanted` that confirmed the QSO: its paper QSL flag,
    /// and (only when asked for) LoTW, eQSL and QRZ.com from its extended fields.
    static std::uint8_t SourcesOf(const TQsoRec &qso, std::uint8_t wanted);
    /// Whether the QSO is confirmed for the award.
    bool IsConfirmed(const TQsoRec &qso, AwardKind kind) const
    {
        std::uint8_t accepted = Accepted(kind);
        return (SourcesOf(qso, accepted) & accepted) != 0;
    }

    bool operator==(const ConfirmationPolicy &other) const { return m_awards == other.m_awards; }

private:
    void update();

    std::array<AwardConfirmation, AwardKindCount> m_awards{};
    std::array<std::uint8_t, AwardKindCount> m_accepted = filled(ConfirmationSource::Paper);
    std::uint8_t m_wanted = ConfirmationSource::Paper;

    static constexpr std::array<std::uint8_t, AwardKindCount> filled(std::uint8_t value)
    {
        std::array<std::uint8_t, AwardKindCount> values{};
        values.fill(value);
        return values;
    }
};

/// "Paper", "LoTW", "eQSL", "QRZ" of the sources in the set, joined by "+"; empty for none.
std::string ConfirmationSourceText(std::uint8_t sources);
/// What a submission says of its QSOs' confirmations: the sources the award
/// accepts when they are more than the paper QSL, else 0 (nothing to say).
std::uint8_t SubmissionSources(const ConfirmationPolicy &policy, AwardKind kind);
/// The sources among `sources` that confirmed the QSO, as ConfirmationSourceText writes them.
std::string ConfirmedByText(const TQsoRec &qso, std::uint8_t sources);
/// The heading of the column with ConfirmedByText, and its width.
inline constexpr const char *ConfirmedByHeading = "Confirmed by";
inline constexpr int ConfirmedByWidth = 19; ///< "Paper+LoTW+eQSL+QRZ"

/// The policy of "KEY=value" lines. Blank lines and lines starting with "#" or
/// ";" are skipped; an unknown key, a line without "=" or a value that is no
/// choice leaves that award at its default (paper) and adds a message to
/// problems (when given). Never fails.
ConfirmationPolicy ParseConfirmationPolicy(std::string_view text, std::vector<std::string> *problems = nullptr);
/// Every award as a "KEY=value" line, after a comment line saying what the file is.
std::string FormatConfirmationPolicy(const ConfirmationPolicy &policy);

/// SAVE/CONFIRM.CFG of the program directory.
std::string ConfirmationPolicyFileName();
/// Reads the file; a missing or unreadable file gives the default policy.
ConfirmationPolicy LoadConfirmationPolicy(const std::string &fileName, std::vector<std::string> *problems = nullptr);
/// Writes the file whole (SafeFileWriter), making its folder when missing; throws EFileError.
void SaveConfirmationPolicy(const ConfirmationPolicy &policy, const std::string &fileName);

} // namespace vellum
