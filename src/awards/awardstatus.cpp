/*
 * Implements the status block queries, the award setup tests and the status of one QSO declared
 * with the award types. Block queries take a cell's best only when its count is nonzero, so a cell
 * whose count is 0 reads as not worked. A QSO's status comes from TQsoStatusRule, built once with
 * the cutoff dates and the confirmation sources each award kind accepts, and AwardTriple splits a
 * submitted status into mixed, mode and band values using the award flag masks.
 */
#include "awardstatus.h"

#include "logstore/daytime.h"
#include "logstore/qsotables.h"

#include <algorithm>

namespace vellum {

// Each of these arrays is indexed by TAwardStatus, so their order must follow the enum.
const std::array<const char *, AwardStatusCount> AwardStatusNames = {"",          "Worked",    "QSL sent",
                                                                     "Confirmed", "Submitted", "Checked"};
const std::array<const char *, AwardStatusCount> AwardStatusLetters = {"\xB7", "W", "M", "C", "S", "*"};
const std::array<const char *, AwardStatusCount> AwardStatusHeadings = {"",          "Worked", "QSL Mailed",
                                                                        "Confirmed", "Submit", "Checked"};

// Rows follow AwardIndex, since AwardTriple indexes them by award; each holds the submitted bits
// of the mixed, mode and band levels, and QsoLevelStatus takes the bit just above each as its
// checked bit.
const std::array<AwardMasks, AwardCount> AwardFlagMasks = {{
    {0x00000004, 0x00000010, 0x00000040}, // DXCC
    {0x00004000, 0x00010000, 0x00040000}, // WAZ
    {0x00000100, 0x00001000, 0x00000400}, // WAS
    {0x10000000, 0x40000000, 0x00400000}, // WPX
}};

// --- queries on a block -------------------------------------------------------------

TAwardStatus MixedStatus(TConstStatusBlock block) { return ModeGroupStatus(block, mgMixed); }

TAwardStatus ModeGroupStatus(TConstStatusBlock block, int group)
{
    // Groups outside 0..3 and cells with count 0 read as not worked, so a best left without a
    // count never shows.
    if (group < 0 || group > 3 || block.Count(group) == 0)
        return asNotWorked;
    return static_cast<TAwardStatus>(block.Best(group));
}

TAwardStatus BandStatus(TConstStatusBlock block, int band)
{
    if (!IsRealBand(band))
        return asNotWorked;
    // Only group cells with a count take part, and their highest best is the band's status.
    // Example: phone best 2 and CW best 3 with counts, digital count 0, give 3.
    std::uint8_t best = 0;
    for (int group = 1; group <= 3; ++group)
        if (block.Count(BandCell(band, group)) != 0)
            best = std::max(best, block.Best(BandCell(band, group)));
    return static_cast<TAwardStatus>(best);
}

TAwardStatus BandGroupStatus(TConstStatusBlock block, int band, int group)
{
    if (!IsRealBand(band) || group < 0 || group > 3)
        return asNotWorked;
    // Group 0 has no cell per band, so it falls back to the best across the band's three group
    // cells.
    if (group == mgMixed)
        return BandStatus(block, band);
    int cell = BandCell(band, group);
    return block.Count(cell) != 0 ? static_cast<TAwardStatus>(block.Best(cell)) : asNotWorked;
}

bool AnyModeGroupWorked(TConstStatusBlock block)
{
    // Tests cells 1..3 only and needs both a best and a count in one of them; the mixed cell 0 is
    // not consulted.
    return block.Held(1) || block.Held(2) || block.Held(3);
}

// --- questions of an award's setup ------------------------------------------------------

bool CountsBand(const TConfigRecord &config, const TAwardSetup &setup, int band)
{
    // An extended band takes the station and valid-band flags of its settings band.
    auto slot = static_cast<std::size_t>(SettingsBandOf(band));
    // The && order keeps slot from indexing the flag arrays unless IsBand holds.
    return IsBand(band) && config.StationBands[slot] && setup.ValidBands[slot];
}

bool IsBandAward(const TConfigRecord &config, const TAwardSetup &setup, int band)
{
    // The status blocks have band cells for the fifteen classic bands only.
    return IsRealBand(band) && CountsBand(config, setup, band) && setup.SeparateBands[static_cast<std::size_t>(band)];
}

bool CountsMode(const TConfigRecord &config, const TAwardSetup &setup, int mode)
{
    if (mode == 0)
        return setup.Mixed;
    auto slot = static_cast<std::size_t>(SettingsModeOf(mode));
    // IsMode is tested before slot indexes the flag arrays.
    return IsMode(mode) && setup.ValidModes[slot] && config.StationModes[slot];
}

bool CountsModeGroup(const TConfigRecord &config, const TAwardSetup &setup, int group)
{
    if (group == mgMixed)
        return setup.Mixed;
    // A group counts as soon as any one of its modes counts; the scan covers modes 1 to ModeCount
    // - 1.
    for (int mode = 1; mode < ModeCount; ++mode)
        if (ModeGroupOf(mode) == group && CountsMode(config, setup, mode))
            return true;
    return false;
}

bool LevelEnabled(const TAwardSetup &setup, AwardLevel level)
{
    switch (level) {
    case AwardLevel::Mixed: return setup.Mixed;
    case AwardLevel::Mode: return setup.ModeAwards;
    case AwardLevel::Band: return setup.BandAwards;
    }
    return false;
}

// --- the status of one QSO ----------------------------------------------------------------

TAwardStatus QsoLevelStatus(const TQsoRec &qso, std::uint32_t submittedMask)
{
    // Example with the DXCC mixed mask 0x4: flags 0xC give 4 (submitted wins over checked), flags
    // 0x8 give 5, flags 0x10 give 3.
    if (qso.AwdFlags & submittedMask)
        return asSubmitted;
    if (qso.AwdFlags & (submittedMask << 1))
        return asChecked;
    return asConfirmed;
}

AwardStartDates DefaultStartDates()
{
    return {AwardStartDefault, AwardStartDefault, AwardStartDefault, AwardStartDefault};
}

std::uint16_t AwardStartDate(int awardCode)
{
    switch (awardCode) {
    // Code 1 and every unlisted code fall to the default; 3 and -3 share one date.
    case -1: return *DayNumber(1969, 1, 1);
    case 2: return *DayNumber(1945, 1, 1);
    case -2: return *DayNumber(1979, 1, 1);
    case 3:
    case -3: return *DayNumber(1936, 1, 1);
    default: return AwardStartDefault;
    }
}

std::uint16_t TQsoStatusRule::CutoffDate(std::uint16_t today, std::uint16_t cutoffDays)
{
    // The subtraction is done in int so a cutoff longer than today clamps to 0 instead of
    // wrapping. Example: today 100 with cutoff 365 gives 0, so every date counts; cutoff 30 gives
    // 70.
    return static_cast<std::uint16_t>(std::max(0, static_cast<int>(today) - static_cast<int>(cutoffDays)));
}

TQsoStatusRule::TQsoStatusRule(const TSelection &selection, const TConfigRecord &config, std::uint16_t today,
                               const ConfirmationPolicy &policy)
    : m_selection(selection), m_workedFrom(CutoffDate(today, config.WorkedCutoff)),
      m_mailedFrom(CutoffDate(today, config.MailedCutoff)), m_wanted(policy.Wanted()), m_paperOnly(policy.PaperOnly())
{
    // The accepted sources of every award kind are copied once here, so StatusFrom needs only an
    // array lookup per QSO.
    for (int kind = 0; kind < AwardKindCount; ++kind)
        m_accepted[static_cast<std::size_t>(kind)] = policy.Accepted(static_cast<AwardKind>(kind));
}

TAwardStatus QsoAwardStatus(const TQsoRec &qso, const TSelection &selection, const TConfigRecord &config,
                            std::uint16_t today)
{
    // A rule is built on each call with the default policy, so only paper QSLs confirm here.
    return TQsoStatusRule(selection, config, today).Status(qso);
}

StatusTriple AwardTriple(const TQsoRec &qso, TAwardStatus status, AwardIndex award)
{
    // Only the submitted status depends on the level, since it alone comes from award flags; any
    // other status is the same at all three levels.
    if (status != asSubmitted)
        return {status, status, status};
    const AwardMasks &masks = AwardFlagMasks[static_cast<std::size_t>(award)];
    // Example for DXCC with flags 0x18: mixed finds its checked bit 0x8 and gives 5, mode finds
    // 0x10 and gives 4, band finds neither bit and gives 3.
    return {QsoLevelStatus(qso, masks.mixed), QsoLevelStatus(qso, masks.mode), QsoLevelStatus(qso, masks.band)};
}

} // namespace vellum
