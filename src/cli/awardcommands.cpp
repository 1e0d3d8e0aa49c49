// vellum-cli awards | need: the award standing of a log, and how new a spotted
// call would be (its need class).

#include "awardcli.h"
#include "cli.h"

#include "awards/awardqueries.h"
#include "awards/confirmationpolicy.h"

#include "config/configfile.h"
#include "country/resolver.h"
#include "logstore/daytime.h"
#include "logstore/fileio.h"
#include "logstore/qsodata.h"
#include "logstore/qsotables.h"

#include <iostream>
#include <sstream>

namespace vellum::cli {

namespace {

void writeLevel(std::ostream &out, const LevelStanding &level)
{
    out << "{\"worked\":" << level[asWorked] << ",\"qsl_sent\":" << level[asQslSent]
        << ",\"confirmed\":" << level[asConfirmed] << ",\"submitted\":" << level[asSubmitted]
        << ",\"checked\":" << level[asChecked];
}

void writeAward(std::ostream &out, TAwardModel &model, TQsoData &log, AwardIndex award)
{
    const TAwardSetup &setup = model.Setup(award);
    const TConfigRecord &config = model.Config();
    AwardStanding standing = CountStanding(model, log, award);
    out << JsonString(AwardNames[static_cast<std::size_t>(award)]) << ":{\"entities\":" << standing.entities
        << ",\"mixed\":";
    writeLevel(out, standing.mixed);
    out << "},\"modes\":{";
    bool firstGroup = true;
    for (int group = 1; group <= 3; ++group) {
        if (!CountsModeGroup(config, setup, group))
            continue;
        out << (firstGroup ? "" : ",") << JsonString(ModeGroupNames[static_cast<std::size_t>(group)]) << ":";
        firstGroup = false;
        writeLevel(out, standing.groups[static_cast<std::size_t>(group)]);
        out << ",\"bands\":{";
        bool firstBand = true;
        for (int band = 1; band <= 15; ++band) {
            if (!CountsBand(config, setup, band))
                continue;
            out << (firstBand ? "" : ",") << JsonString(BandTable[static_cast<std::size_t>(band)].name) << ":";
            firstBand = false;
            writeLevel(out, standing.bandsInGroup[static_cast<std::size_t>(group)][static_cast<std::size_t>(band)]);
            out << "}";
        }
        out << "}}";
    }
    out << "},\"confirmedBy\":" << JsonString(model.Confirmations().Of(AwardKindOf(award)).Text()) << "}";
}

constexpr const char *AwardsUsage =
    "awards LOG [--award DXCC|WAZ|WAS|WPX] [--confirmed-by paper|lotw|any] [--eqsl] [--selection NAME] "
    "[--today YYYY-MM-DD]";
constexpr const char *ConfirmationsUsage =
    "awards confirmations [AWARD=paper|lotw|any[+eqsl][+qrz] ...] [--all paper|lotw|any[+eqsl][+qrz]]";
constexpr const char *ConfirmationsHelp =
    "Which confirmations count for each award, kept in SAVE/CONFIRM.CFG of the program directory.\n"
    "Without arguments the stored setting is shown; each AWARD=CHOICE changes one award and --all\n"
    "every award, and the file is written. AWARD is DXCC, WAZ, WAS, WPX, IOTA, VUCC, COUNTY or CUSTOM;\n"
    "CHOICE is paper (paper QSLs, the default), lotw (Logbook of The World) or any (either of the two),\n"
    "with +eqsl to count eQSL confirmations as well and +qrz to count the QRZ.com logbook's.\n"
    "awards LOG --confirmed-by CHOICE [--eqsl] shows a log's standing under one choice for every\n"
    "award without changing the stored setting.\n";

AwardConfirmation confirmationArgument(const std::string &text, const char *what)
{
    std::optional<AwardConfirmation> choice = ParseAwardConfirmation(text);
    if (!choice)
        throw CliError(std::string(what) +
                       " takes paper, lotw or any (with +eqsl to add eQSL, +qrz to add QRZ.com), not '" + text + "'");
    return *choice;
}

/// --confirmed-by and --eqsl: one choice for every award in this run; nothing without them.
std::optional<AwardConfirmation> confirmationOption(CliContext &context)
{
    std::string basis = context.takeOption("--confirmed-by");
    bool eqsl = context.takeFlag("--eqsl");
    if (basis.empty()) {
        if (eqsl)
            throw CliError("--eqsl goes with --confirmed-by");
        return std::nullopt;
    }
    AwardConfirmation choice = confirmationArgument(basis, "--confirmed-by");
    choice.eqsl = choice.eqsl || eqsl;
    return choice;
}

void writeConfirmations(std::ostream &out, const ConfirmationPolicy &policy)
{
    out << "{";
    for (int kind = 0; kind < AwardKindCount; ++kind)
        out << (kind ? "," : "") << JsonString(AwardKindKeys[static_cast<std::size_t>(kind)]) << ":"
            << JsonString(policy.Of(static_cast<AwardKind>(kind)).Text());
    out << "}";
}

int awardsCommand(CliContext &context)
{
    std::string only = context.takeOption("--award");
    std::optional<AwardConfirmation> confirmedBy = confirmationOption(context);
    LoadedLog loaded = loadLogWithAwards(context);
    TQsoData &log = *loaded.log;
    TAwardModel &model = *loaded.model;
    if (confirmedBy) { // this run only: the stored setting stays
        ConfirmationPolicy policy;
        policy.SetAll(*confirmedBy);
        model.SetConfirmations(policy);
    }
    model.EnsureAwardTables(log);

    std::ostringstream out;
    out << "{\"log\":" << JsonUtf8String(log.LogFileName()) << ",\"qsos\":" << log.Count()
        << ",\"selection\":" << JsonString(log.CurSelection().Name.view())
        << ",\"today\":" << JsonString(FormatDate(model.Today(), DateFormat::YearMonthDay, false))
        << ",\"bandNote\":" << JsonString(ExtendedBandAwardNote) << ",\"awards\":{";
    if (!only.empty()) {
        writeAward(out, model, log, awardArgument(only));
    } else {
        for (int award = 0; award < AwardCount; ++award) {
            out << (award ? "," : "");
            writeAward(out, model, log, static_cast<AwardIndex>(award));
        }
    }
    out << "}}\n";
    std::cout << out.str();
    return 0;
}

int confirmationsCommand(CliContext &context)
{
    std::string all = context.takeOption("--all");
    std::string fileName = ConfirmationPolicyFileName();
    ConfirmationPolicy policy = storedConfirmations(context);
    bool changed = !all.empty();
    if (changed)
        policy.SetAll(confirmationArgument(all, "--all"));
    for (const std::string &assignment : context.args) {
        std::size_t equals = assignment.find('=');
        std::optional<AwardKind> kind =
            equals == std::string::npos ? std::nullopt : AwardKindOfKey(assignment.substr(0, equals));
        if (!kind)
            throw CliError("'" + assignment + "' is no AWARD=CHOICE (DXCC, WAZ, WAS, WPX, IOTA, VUCC, COUNTY, CUSTOM)");
        policy.Set(*kind, confirmationArgument(assignment.substr(equals + 1), AwardKindKeys[static_cast<std::size_t>(*kind)]));
        changed = true;
    }
    if (changed) {
        try {
            SaveConfirmationPolicy(policy, fileName);
        } catch (const EFileError &e) {
            throw CliError(e.what());
        }
    }
    std::cout << "{\"file\":" << JsonUtf8String(fileName) << ",\"changed\":" << (changed ? "true" : "false")
              << ",\"confirmedBy\":";
    writeConfirmations(std::cout, policy);
    std::cout << "}\n";
    return 0;
}

int needCommand(CliContext &context)
{
    std::string awardText = context.takeOption("--award", "DXCC");
    AwardIndex award = awardArgument(awardText);
    LoadedLog loaded = loadLogWithAwards(context);
    std::string call = CallArgument(context.arg(1, "call"));
    const std::string &bandText = context.arg(2, "band");
    const std::string &modeText = context.arg(3, "mode");
    int band = ParseBand(bandText);
    if (band == 0)
        throw CliError("unknown band '" + bandText + "'");
    int mode = ModeOfName(modeText);
    if (mode == 0)
        throw CliError("unknown mode '" + modeText + "'");
    std::uint16_t date = context.args.size() > 4 ? dateArgument(context.args[4], "date") : loaded.model->Today();

    std::cout << "{" << NeedJsonFields(loaded, call, band, mode, date, award) << "}\n";
    return 0;
}

} // namespace

VELLUM_CLI_COMMAND_WITH_HELP("awards", AwardsUsage, ConfirmationsHelp, awardsCommand);
VELLUM_CLI_COMMAND_WITH_HELP("awards confirmations", ConfirmationsUsage, ConfirmationsHelp, confirmationsCommand);
VELLUM_CLI_COMMAND("need",
                   "need LOG CALL BAND MODE [YYYY-MM-DD] [--award DXCC|WAZ|WPX] [--selection NAME] "
                   "[--today YYYY-MM-DD]",
                   needCommand);

} // namespace vellum::cli
