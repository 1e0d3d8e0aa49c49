/*
 * Answers award questions from the award model's status blocks: whether confirming a QSO helps,
 * the need class of a spotted station, the standing of one IOTA, grid or county item, and how many
 * of an award's entities stand at each status. ContributesTo and NeedClass call EnsureAwardTables
 * before reading blocks, while CountStanding reads the tables as they are. ItemStatusBlock builds
 * its block afresh from the log's QSOs with the model's status rule rather than from a kept table.
 * Spot judging goes through spotEntity to find the block and heldUnderRule to apply the
 * endorsement setting.
 */
#include "awardqueries.h"

#include "logstore/qsotables.h"

#include <algorithm>

namespace vellum {

// Indexed by NeedClassValue; slot 0 stays empty because the classes start at 1.
const std::array<const char *, 7> NeedClassNames = {
    "", "New Country", "New Mode", "New band / mode", "Not cnf, different call", "Nothing special", "No interest"};

// --- ContributesTo ----------------------------------------------------------------------

bool ContributesTo(TAwardModel &model, TQsoData &log, const TQsoRec &qso, AwardIndex award, AwardLevel level)
{
    // Brought up to date first so the block read below reflects every QSO under the present
    // selection, settings and today.
    model.EnsureAwardTables(log);
    std::optional<TAwardStatusBlock> block;
    if (award == AwardWPX) {
        // The QSO's stored prefix is used when present; otherwise it is resolved from the call, so
        // a QSO logged without a prefix still reaches its WPX entry.
        std::string prefix = qso.WpxPfx.empty() ? model.Resolver().WpxPrefix(qso.Call.view()) : qso.WpxPfx.str();
        block = model.WpxBlock(prefix);
    } else {
        block = model.EntityBlock(log, qso, award);
    }
    const TAwardSetup &setup = model.Setup(award);
    const TConfigRecord &config = model.Config();
    // The confirmation asked about is a paper QSL: nothing for an award that does not count them.
    bool countsPaper = model.Confirmations().Accepted(AwardKindOf(award)) & ConfirmationSource::Paper;
    // A missing block (unknown entity, or a prefix not in the WPX table), an uncounted band or
    // mode, or a disabled level each give false before any status is read.
    if (!block || !countsPaper || !CountsBand(config, setup, qso.Band) || !CountsMode(config, setup, qso.Mode) ||
        !LevelEnabled(setup, level))
        return false;
    switch (level) {
    case AwardLevel::Mixed: return MixedStatus(*block) < asSubmitted;
    case AwardLevel::Mode: return ModeGroupStatus(*block, ModeGroupOf(qso.Mode)) < asSubmitted;
    // The band level also needs IsBandAward, because extended bands have no band cells and their
    // QSOs count only at the mixed and mode levels.
    case AwardLevel::Band:
        return IsBandAward(config, setup, qso.Band) && BandStatus(*block, qso.Band) < asSubmitted;
    }
    // Reached only for a level value outside the three enumerators.
    return false;
}

// --- NeedClass ------------------------------------------------------------------------------

namespace {

/// The entity block of a spotted call; nothing when the entity is unknown. A WPX
/// prefix not yet in the table is judged against the empty block.
std::optional<TConstStatusBlock> spotEntity(TAwardModel &model, TQsoData &log, const SpotInfo &spot,
                                            AwardIndex award, const TStatusBlockBytes &empty)
{
    // For an unlisted WPX prefix the returned view points into the caller's empty bytes, so those
    // bytes must outlive it; NeedClass keeps them on its stack for the whole judgement. Awards
    // other than DXCC, WAZ and WPX give nothing, which NeedClass answers as nothing special.
    switch (award) {
    case AwardDXCC:
        if (spot.country == 0)
            return std::nullopt;
        return model.CountryBlock(spot.country);
    case AwardWAZ: {
        // The zone is resolved from the call for the spot's date; 0 means the resolver knows no
        // zone for it.
        std::uint8_t zone = model.Resolver().ZoneOfCall(spot.call, spot.date);
        if (zone == 0)
            return std::nullopt;
        return model.ZoneBlock(log, zone);
    }
    case AwardWPX: {
        std::string prefix = model.Resolver().WpxPrefix(spot.call);
        if (prefix.empty())
            return std::nullopt;
        if (auto block = model.WpxBlock(prefix))
            return *block;
        // A block with no cells set makes a prefix never worked read as new: AnyModeGroupWorked is
        // false, so NeedClass answers new country.
        return TConstStatusBlock(empty);
    }
    default: return std::nullopt;
    }
}

/// Whether the entity counts as already held under the endorsement rule (Packet_EndorsedBM).
bool heldUnderRule(int rule, const TConfigRecord &config, const TAwardSetup &setup, TConstStatusBlock block, int band,
                   int group)
{
    // Rule 1 holds when each enabled level is at least worked (mixed, the band if it is a band
    // award, the mode group if it counts); rule 2 needs the band in any group and the mode group;
    // rule 3 needs the exact band-and-group cell. Any other value counts as held, so NeedClass
    // never answers new band / mode under it.
    switch (rule) {
    case 1:
        return (!setup.Mixed || MixedStatus(block) != asNotWorked) &&
               (!setup.BandAwards || !IsBandAward(config, setup, band) || BandStatus(block, band) != asNotWorked) &&
               (!setup.ModeAwards || !CountsModeGroup(config, setup, group) ||
                ModeGroupStatus(block, group) != asNotWorked);
    case 2: return BandStatus(block, band) != asNotWorked && ModeGroupStatus(block, group) != asNotWorked;
    case 3: return BandGroupStatus(block, band, group) != asNotWorked;
    default: return true;
    }
}

} // namespace

int NeedClass(TAwardModel &model, TQsoData *log, const SpotInfo &spot, AwardIndex award)
{
    // The always-alert list is asked before any band, mode or log test, so such a call is flagged
    // new country even on a band or mode the award ignores.
    if (model.AlwaysAlert && model.AlwaysAlert(spot.call))
        return ncNewCountry;
    const TConfigRecord &config = model.Config();
    const TAwardSetup &setup = model.Setup(award);
    if (!CountsBand(config, setup, spot.band) || !CountsMode(config, setup, spot.mode))
        return ncNoInterest;
    // Without an open log there are no blocks to compare against, so a spot the award counts is
    // nothing special rather than new.
    if (!log)
        return ncNothingSpecial;
    model.EnsureAwardTables(*log);
    const TStatusBlockBytes empty{};
    std::optional<TConstStatusBlock> block = spotEntity(model, *log, spot, award, empty);
    if (!block)
        return ncNothingSpecial;

    int group = ModeGroupOf(spot.mode);
    // The tests run from coarsest to finest and the first hit decides: no mode group worked, then
    // this group unworked, then the band cell.
    if (!AnyModeGroupWorked(*block))
        return ncNewCountry;
    if (ModeGroupStatus(*block, group) == asNotWorked)
        return ncNewMode;
    if (!IsRealBand(spot.band)) // an extended band has no band cells: judged at its mode group
        return ModeGroupStatus(*block, group) > asQslSent ? ncNothingSpecial : ncNotConfirmed;
    TAwardStatus cell = BandGroupStatus(*block, spot.band, group);
    // When the cell is worked and this very call is already logged on the band in the group, the
    // spot is no interest even if the cell is unconfirmed; only a different call falls through to
    // the confirmation test below.
    if (cell != asNotWorked && model.CallWorkedOn(*log, spot.call, spot.band, group))
        return ncNoInterest;
    // The endorsement setting decides which band and mode combinations must already be held; when
    // they are not, the spot is new band / mode.
    if (!heldUnderRule(config.Packet_EndorsedBM, config, setup, *block, spot.band, group))
        return ncNewBandMode;
    // Example: a cell at QSL sent (2) gives not confirmed; confirmed (3) or higher gives nothing
    // special.
    return cell > asQslSent ? ncNothingSpecial : ncNotConfirmed;
}

// --- ItemStatusBlock ----------------------------------------------------------------------

namespace {

bool matchesItem(const TQsoRec &qso, const ItemKey &key)
{
    switch (key.kind) {
    case ItemKind::Iota: return qso.Iota.view() == key.text;
    // Grid items match only QSOs on bands 10 to 15, and by prefix, so a key of leading grid
    // characters matches every longer locator that starts with them.
    case ItemKind::Grid: return qso.Band >= 10 && qso.Band <= 15 && qso.Grid.view().starts_with(key.text);
    case ItemKind::County: return qso.State == key.state && qso.County == key.county;
    }
    return false;
}

// The item kind's submitted bit for QsoLevelStatus; its checked bit is the next bit up.
std::uint32_t itemMask(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Iota: return ItemMask::Iota;
    case ItemKind::Grid: return ItemMask::Vucc;
    case ItemKind::County: return ItemMask::County;
    }
    return 0;
}

// Chooses which confirmations the status rule accepts for the item; the trailing return serves
// only values outside the enum.
AwardKind awardKindOf(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Iota: return AwardKind::Iota;
    case ItemKind::Grid: return AwardKind::Vucc;
    case ItemKind::County: return AwardKind::County;
    }
    return AwardKind::Iota;
}

} // namespace

TStatusBlockBytes ItemStatusBlock(const TAwardModel &model, const TQsoData &log, const ItemKey &key)
{
    TStatusBlockBytes bytes{};
    // The view writes into the local bytes that are returned, so no table kept by the model is
    // touched.
    TAwardStatusBlock block(bytes);
    const TConfigRecord &config = model.Config();
    TQsoStatusRule rule = model.StatusRule(log);
    std::uint32_t mask = itemMask(key.kind);
    AwardKind kind = awardKindOf(key.kind);
    // The filter spells out the report and selection tests because ConfirmationStatus below skips
    // them.
    for (const TQsoRec *qso : log) {
        // Item awards keep band cells only: QSOs on extended bands do not count for them.
        if (!matchesItem(*qso, key) || !IsRealBand(qso->Band) || !IsMode(qso->Mode) ||
            !config.StationBands[qso->Band] || !config.StationModes[static_cast<std::size_t>(SettingsModeOf(qso->Mode))] ||
            qso->RstRcvd == 0 ||
            !InSelection(log, *qso))
            continue;
        // ConfirmationStatus gives 3 or 4 according to whether the QSO has any award flags at all;
        // a confirmed QSO is then re-rated from the item's own bits. Example: flags holding only a
        // DXCC bit give 4 here, then 3 from QsoLevelStatus.
        TAwardStatus status = rule.ConfirmationStatus(*qso, kind);
        if (status >= asConfirmed) // confirmed for the item award: its own flags decide
            status = QsoLevelStatus(*qso, mask);
        if (status != asNotWorked)
            block.Merge(BandCell(qso->Band, ModeGroupOf(qso->Mode)), status);
    }
    // Example: a phone cell {1, 2} and a CW cell {3, 1} leave the phone cell at {3, 2}, so its
    // count is still that of the phone QSOs.
    for (int band = 1; band <= 15; ++band) {
        int phone = BandCell(band, mgPhone);
        std::uint8_t best = std::max({block.Best(phone), block.Best(BandCell(band, mgCW)),
                                      block.Best(BandCell(band, mgDigital))});
        block.SetCell(phone, {best, block.Count(phone)});
    }
    return bytes;
}

// --- standing ------------------------------------------------------------------------------

AwardStanding CountStanding(TAwardModel &model, TQsoData &log, AwardIndex award)
{
    AwardStanding standing;
    // Each entity is tallied once at the mixed level, once per group 1..3, and once per band 1..15
    // in each group; the group 0 and band 0 rows stay zero. Statuses index the counts directly, so
    // every status read must be below AwardStatusCount.
    model.ForEachEntity(log, award, [&standing](TAwardStatusBlock block) {
        ++standing.entities;
        ++standing.mixed[MixedStatus(block)];
        for (int group = 1; group <= 3; ++group) {
            ++standing.groups[static_cast<std::size_t>(group)][ModeGroupStatus(block, group)];
            for (int band = 1; band <= 15; ++band)
                ++standing.bandsInGroup[static_cast<std::size_t>(group)][static_cast<std::size_t>(band)]
                                       [BandGroupStatus(block, band, group)];
        }
    });
    return standing;
}

} // namespace vellum
