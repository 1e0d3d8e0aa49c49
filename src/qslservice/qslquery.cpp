#include "qslquery.h"

#include "qsltext.h"

#include "logstore/daytime.h"
#include "logstore/trim.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace vellum {

namespace {

/// The text of the page after "Error:" up to the next tag or line end.
std::string pageError(std::string_view page)
{
    std::string lowered = LowerAscii(page);
    auto at = lowered.find("error:");
    if (at == std::string::npos)
        return {};
    std::string_view rest = page.substr(at + 6);
    rest = rest.substr(0, std::min(rest.find('<'), rest.find('\n')));
    std::string text(Trim(rest));
    return text.size() > 200 ? text.substr(0, 200) : text;
}

bool speaksOfLogin(std::string_view page)
{
    std::string lowered = LowerAscii(page);
    return lowered.find("password") != std::string::npos || lowered.find("username") != std::string::npos ||
           lowered.find("user name") != std::string::npos || lowered.find("login") != std::string::npos;
}

} // namespace

std::string QslServiceName(QslService service)
{
    switch (service) {
    case QslService::Eqsl: return "eQSL";
    case QslService::Qrz: return "QRZ.com";
    case QslService::Lotw:
    case QslService::Paper: break;
    }
    return "LoTW";
}

QueryItems LotwReportQuery(const QslServiceSettings &settings)
{
    QueryItems items = {{"login", settings.lotwUser}, {"password", settings.lotwPassword}, {"qso_query", "1"},
                        {"qso_qsl", "yes"}};
    if (!settings.lotwSince.empty())
        items.emplace_back("qso_qslsince", settings.lotwSince);
    items.emplace_back("qso_qsldetail", "yes");
    items.emplace_back("qso_mydetail", "yes");
    return items;
}

QueryItems EqslInboxQuery(const QslServiceSettings &settings)
{
    QueryItems items = {{"UserName", settings.eqslUser}, {"Password", settings.eqslPassword}};
    if (!settings.eqslNickname.empty())
        items.emplace_back("QTHNickname", settings.eqslNickname);
    if (!settings.eqslSince.empty())
        items.emplace_back("RcvdSince", settings.eqslSince);
    return items;
}

std::string EqslInboxLink(std::string_view page)
{
    std::string lowered = LowerAscii(page);
    for (std::size_t at = lowered.find("href"); at != std::string::npos; at = lowered.find("href", at + 4)) {
        std::size_t start = lowered.find_first_not_of(" \t\r\n=", at + 4);
        if (start == std::string::npos)
            break;
        char quote = lowered[start];
        std::size_t end;
        if (quote == '"' || quote == '\'') {
            ++start;
            end = lowered.find(quote, start);
        } else {
            end = lowered.find_first_of(" \t\r\n>", start);
        }
        if (end == std::string::npos)
            break;
        std::string_view link = page.substr(start, end - start);
        std::string linkLower = LowerAscii(link);
        if (linkLower.size() > 4 && linkLower.compare(linkLower.size() - 4, 4, ".adi") == 0)
            return std::string(Trim(link));
    }
    return {};
}

bool EqslPageSaysEmpty(std::string_view page)
{
    std::string error = LowerAscii(pageError(page));
    return error.find("no ") != std::string::npos &&
           (error.find("record") != std::string::npos || error.find("entries") != std::string::npos);
}

std::string AnswerProblem(QslService service, std::string_view body, const QslReport &report)
{
    std::string name = QslServiceName(service);
    if (report.isAdif) {
        std::string cut = ReportCutOff(report, service, ReportSource::Service);
        return cut.empty() ? cut
                           : name + ": " + cut + "; nothing was merged, the next download starts from the same point";
    }
    std::string error = pageError(body);
    if (speaksOfLogin(body))
        return name + " refused the login (user name or password)" + (error.empty() ? "" : ": " + error);
    if (!error.empty())
        return name + ": " + error;
    if (Trim(body).empty())
        return name + " answered with nothing";
    return name + " answered with a page instead of " +
           (service == QslService::Lotw ? "the report" : "the inbox file");
}

std::string NextLotwSince(const QslReport &report, std::uint16_t today)
{
    std::string last = report.LastQsl();
    return last.empty() ? FormatDate(today, DateFormat::YearMonthDay, false) : last;
}

void KeepDownloadPoint(const std::string &fileName, QslService service, const QslReport &report,
                       const std::string &startedText, std::uint16_t today)
{
    QslServiceSettings settings = LoadQslSettings(fileName);
    if (service == QslService::Lotw)
        settings.lotwSince = NextLotwSince(report, today);
    else
        settings.eqslSince = startedText;
    SaveQslSettings(settings, fileName);
}

std::string EqslSinceText(std::uint16_t day, std::int32_t seconds)
{
    std::string date = FormatAdifDate(day);
    char time[8];
    std::snprintf(time, sizeof time, "%02d%02d", (seconds / 3600) % 24, (seconds / 60) % 60);
    return date + time;
}

} // namespace vellum
