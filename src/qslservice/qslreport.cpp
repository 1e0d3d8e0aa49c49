#include "qslreport.h"

#include "exchange/adifinput.h"
#include "exchange/adifmodes.h"
#include "logstore/qsotables.h"
#include "logstore/trim.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace vellum {

namespace {

using Fields = std::map<std::string, std::string>;

std::string upper(std::string_view text)
{
    std::string out(Trim(text));
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

std::string_view value(const Fields &fields, std::string_view name)
{
    auto it = fields.find(std::string(name));
    return it == fields.end() ? std::string_view() : Trim(it->second);
}

bool isYes(std::string_view flag) { return flag == "Y" || flag == "y" || flag == "V" || flag == "v"; }

int bandOf(const Fields &fields)
{
    std::string_view text = value(fields, "BAND");
    if (!text.empty()) {
        if (upper(text) == "1.25M")
            return 12;
        return BandOfName(text);
    }
    std::optional<std::uint64_t> hz = ParseFrequencyMHz(value(fields, "FREQ"));
    return hz ? BandOfFreq(static_cast<std::int64_t>(*hz / 1000)) : 0;
}

/// Whether the record confirms its QSO. LoTW says so in QSL_RCVD (a report asked
/// with qso_qsl=no lists unconfirmed uploads too). A QRZ.com logbook record is the
/// user's own QSO as uploaded, confirmed when APP_QRZLOG_STATUS is C (its QSL_RCVD
/// is the user's own paper QSL state). An eQSL inbox entry is a card received,
/// unless its EQSL_QSL_RCVD (or, lacking it, its QSL_RCVD) says otherwise.
bool confirms(const Fields &fields, QslService service)
{
    if (service == QslService::Lotw)
        return isYes(value(fields, "QSL_RCVD"));
    if (service == QslService::Qrz)
        return upper(value(fields, "APP_QRZLOG_STATUS")) == "C";
    for (std::string_view name : {std::string_view("EQSL_QSL_RCVD"), std::string_view("QSL_RCVD")})
        if (fields.count(std::string(name)))
            return isYes(value(fields, name));
    return true;
}

std::uint16_t qslDateOf(const Fields &fields, QslService service)
{
    std::string_view text = value(fields, "QSLRDATE");
    if (service == QslService::Eqsl && fields.count("EQSL_QSLRDATE"))
        text = value(fields, "EQSL_QSLRDATE");
    if (service == QslService::Qrz)
        text = value(fields, "APP_QRZLOG_QSLDATE");
    return ParseAdifDate(text).value_or(0);
}

/// The record of a report, or nothing when it lacks a call, band, date or time.
std::optional<QslReportRecord> recordOf(Fields fields, QslService service)
{
    QslReportRecord record;
    record.call = upper(value(fields, "CALL"));
    record.bandText = std::string(value(fields, "BAND"));
    record.band = bandOf(fields);
    std::string_view mode = value(fields, "MODE");
    std::string_view submode = value(fields, "SUBMODE");
    record.mode = ModeOfAdif(mode, submode);
    record.modeText = std::string(mode) + (submode.empty() ? "" : "/" + std::string(submode));
    record.group = ParseModeGroup(value(fields, "APP_LOTW_MODEGROUP"));
    if (record.group == ModeGroup::None)
        record.group = ModeGroupOfAdif(mode, submode);
    record.date = ParseAdifDate(value(fields, "QSO_DATE")).value_or(0);
    record.time = ParseAdifTime(value(fields, "TIME_ON")).value_or(-1);
    if (record.call.empty() || record.band == 0 || record.date == 0 || record.time < 0)
        return std::nullopt;
    record.confirmed = confirms(fields, service);
    record.qslDate = qslDateOf(fields, service);
    record.dxcc = value(fields, "DXCC");
    record.cqZone = value(fields, "CQZ");
    record.ituZone = value(fields, "ITUZ");
    record.grid = value(fields, "GRIDSQUARE");
    record.state = value(fields, "STATE");
    record.county = value(fields, "CNTY");
    record.iota = value(fields, "IOTA");
    record.fields = std::move(fields);
    return record;
}

} // namespace

bool SeeksItsQso(const QslReportRecord &record, QslService service)
{
    return record.confirmed || service == QslService::Qrz;
}

std::string QslReport::LastQsl() const
{
    auto it = header.find("APP_LOTW_LASTQSL");
    return it == header.end() ? std::string() : std::string(Trim(it->second));
}

QslReport ReadQslReport(std::string_view bytes, QslService service)
{
    QslReport report;
    AdifInput input(bytes);
    AdifTag tag;
    Fields fields;
    while (ReadAdifTag(input, tag)) {
        if (tag.name == "APP_LOTW_EOF") {
            report.endMarked = true;
            break;
        }
        report.endsInRecord = report.endsInRecord || tag.cutOff;
        if (tag.swallowedEor) {
            // A wrong length count spoils the record it is in: go on after its end.
            input.Seek(tag.afterEor);
            fields.clear();
            ++report.unreadable;
            report.isAdif = true;
            continue;
        }
        if (tag.name == "EOH") {
            report.isAdif = true;
            report.header = std::move(fields);
            fields.clear();
        } else if (tag.name == "EOR") {
            report.isAdif = true;
            if (auto record = recordOf(std::move(fields), service))
                report.records.push_back(std::move(*record));
            else
                ++report.unreadable;
            fields.clear();
        } else if (!tag.name.empty()) {
            fields[tag.name] = tag.value;
        }
    }
    report.endsInRecord = report.endsInRecord || !fields.empty();
    if (!report.isAdif)
        report.unreadable = 0;
    return report;
}

std::string ReportCutOff(const QslReport &report, QslService service, ReportSource source)
{
    std::int64_t held = static_cast<std::int64_t>(report.records.size()) + report.unreadable;
    std::string whole = std::to_string(held) + " whole record" + (held == 1 ? "" : "s");
    if (report.endsInRecord)
        return "the report was cut off inside a record, after " + whole;
    if (service != QslService::Lotw)
        return {};
    auto announced = report.header.find("APP_LOTW_NUMREC");
    if (announced != report.header.end()) {
        std::int64_t count = std::strtoll(std::string(Trim(announced->second)).c_str(), nullptr, 10);
        if (held < count)
            return "the report was cut off: it holds " + std::to_string(held) + " of the " + std::to_string(count) +
                   " records it announces";
    }
    if (!report.endMarked && (announced != report.header.end() || source == ReportSource::Service))
        return "the report was cut off: it ends without LoTW's end mark <APP_LoTW_EOF>, after " + whole;
    return {};
}

} // namespace vellum
