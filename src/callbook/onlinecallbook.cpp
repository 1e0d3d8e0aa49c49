#include "onlinecallbook.h"

#include "logstore/cp1252.h"
#include "logstore/fileio.h"
#include "logstore/paths.h"
#include "logstore/trim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vellum {

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string field(const OnlineFields &fields, const char *name)
{
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : std::string(Trim(it->second));
}

bool yes(const std::string &flag) { return flag == "1" || flag == "Y" || flag == "y"; }

std::string joined(std::initializer_list<std::string> parts)
{
    std::string out;
    for (const std::string &part : parts)
        if (!part.empty())
            out += (out.empty() ? "" : " ") + part;
    return out;
}

} // namespace

void WritePrivateFile(const std::string &name, const std::string &text)
{
    std::string temporary = name + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EFileError("Cannot write " + name + ": " + std::strerror(errno));
    ::fchmod(fd, 0600); // an old temporary file keeps its mode otherwise
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    bool ok = written == text.size() && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), name.c_str()) != 0) {
        int error = errno;
        std::remove(temporary.c_str());
        throw EFileError("Cannot write " + name + ": " + std::strerror(error));
    }
}

std::string DefaultServiceUrl(CallbookService service)
{
    return service == CallbookService::HamQthXml ? "https://www.hamqth.com/xml.php"
                                                 : "https://xmldata.qrz.com/xml/current/";
}

std::string ServiceName(CallbookService service)
{
    return service == CallbookService::HamQthXml ? "HamQTH" : "QRZ.com";
}

std::string OnlineSettingsFileName() { return SaveDir() + "/CALLBOOK.CFG"; }

OnlineCallbookSettings LoadOnlineSettings(const std::string &fileName)
{
    OnlineCallbookSettings settings;
    ReadSettingLines(fileName, [&settings](std::string_view key, const std::string &value) {
        if (key == "service")
            settings.service = value == "1" ? CallbookService::HamQthXml : CallbookService::QrzXml;
        else if (key == "user")
            settings.user = value;
        else if (key == "password")
            settings.password = value;
        else if (key == "url")
            settings.baseUrl = value;
        else if (key == "timeout") {
            int seconds = std::atoi(value.c_str());
            settings.timeoutSeconds = seconds >= 1 && seconds <= 300 ? seconds : 15;
        }
    });
    return settings;
}

void SaveOnlineSettings(const OnlineCallbookSettings &settings, const std::string &fileName)
{
    auto oneLine = [](const std::string &text) {
        std::string out = text;
        std::replace(out.begin(), out.end(), '\n', ' ');
        std::replace(out.begin(), out.end(), '\r', ' ');
        return out;
    };
    std::ostringstream text;
    text << "service=" << static_cast<int>(settings.service) << "\nuser=" << oneLine(settings.user)
         << "\npassword=" << oneLine(settings.password) << "\nurl=" << oneLine(settings.baseUrl)
         << "\ntimeout=" << settings.timeoutSeconds << "\n";
    WritePrivateFile(fileName, text.str());
}

namespace {

std::string operatorName(bool qrz, const OnlineFields &fields)
{
    std::string name = qrz ? joined({field(fields, "fname"), field(fields, "name")}) : field(fields, "adr_name");
    return name.empty() && !qrz ? field(fields, "nick") : name;
}

} // namespace

namespace {

/// Where the value of the encoding declaration of an XML text is: offset and length; nothing without one.
std::optional<std::pair<std::size_t, std::size_t>> declaredEncoding(std::string_view xml)
{
    if (!xml.starts_with("<?xml"))
        return std::nullopt;
    const std::string_view declaration = xml.substr(0, xml.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return std::nullopt;
    at = declaration.find_first_not_of(" \t\r\n", at + 8);
    if (at == std::string_view::npos || declaration[at] != '=')
        return std::nullopt;
    at = declaration.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\''))
        return std::nullopt;
    const std::size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::make_pair(at + 1, end - at - 1);
}

bool singleByteEncoding(const std::string &name)
{
    for (const char *known : {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1", "us-ascii", "ascii",
                              "windows-1252", "cp1252", "x-cp1252"})
        if (name == known)
            return true;
    return false;
}

} // namespace

std::string OnlineAnswerUtf8(std::string_view xml)
{
    const auto declared = declaredEncoding(xml);
    const std::string name = declared ? lower(std::string(xml.substr(declared->first, declared->second))) : "utf-8";
    bool utf8 = name == "utf-8" || name == "utf8";
    if (!utf8 && !singleByteEncoding(name))
        return std::string(xml); // UTF-16 and the like: the XML reader knows them
    if (utf8 && IsWellFormedUtf8(xml))
        return std::string(xml);
    std::string text = Cp1252ToUtf8Exact(xml);
    if (declared) // the declaration is ASCII: it stands at the same place in the converted text
        text.replace(declared->first, declared->second, "UTF-8");
    return text;
}

OnlineFound OnlineFoundData(CallbookService service, const OnlineFields &fields)
{
    bool qrz = service == CallbookService::QrzXml;
    std::string qth = qrz ? field(fields, "addr2") : field(fields, "qth");
    if (qth.empty() && !qrz)
        qth = field(fields, "adr_city");
    return {operatorName(qrz, fields), qth, field(fields, "grid")};
}

CallbookLines OnlineResultLines(CallbookService service, const OnlineFields &fields)
{
    CallbookLines lines;
    bool qrz = service == CallbookService::QrzXml;
    std::string call = field(fields, qrz ? "call" : "callsign");
    for (char &c : call)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    lines.push_back(call);
    std::string name = operatorName(qrz, fields);
    const char *const qrzAddress[] = {"addr1", "addr2"};
    const char *const hamQthAddress[] = {"adr_street1", "adr_street2", "adr_street3"};
    if (!name.empty())
        lines.push_back(name);
    if (qrz) {
        for (const char *key : qrzAddress)
            if (std::string text = field(fields, key); !text.empty())
                lines.push_back(text);
        if (std::string town = joined({field(fields, "state"), field(fields, "zip")}); !town.empty())
            lines.push_back(town);
    } else {
        for (const char *key : hamQthAddress)
            if (std::string text = field(fields, key); !text.empty())
                lines.push_back(text);
        if (std::string town = joined({field(fields, "adr_zip"), field(fields, "adr_city")}); !town.empty())
            lines.push_back(town);
    }
    if (std::string country = field(fields, qrz ? "country" : "adr_country"); !country.empty())
        lines.push_back(country);
    if (std::string grid = field(fields, "grid"); !grid.empty())
        lines.push_back("Grid: " + grid);
    if (std::string manager = field(fields, qrz ? "qslmgr" : "qsl_via"); !manager.empty())
        lines.push_back(call + " via " + manager);
    if (fields.count("lotw"))
        lines.push_back(std::string("LoTW: ") + (yes(field(fields, "lotw")) ? "yes" : "no"));
    if (fields.count("eqsl"))
        lines.push_back(std::string("eQSL: ") + (yes(field(fields, "eqsl")) ? "yes" : "no"));
    return lines;
}

OnlineError ClassifyOnlineError(const std::string &error)
{
    std::string text = lower(error);
    if (text.empty())
        return OnlineError::None;
    if (text.find("not found") != std::string::npos)
        return OnlineError::NotFound;
    if (text.find("password") != std::string::npos || text.find("user") != std::string::npos)
        return OnlineError::BadLogin;
    if (text.find("session") != std::string::npos || text.find("expired") != std::string::npos)
        return OnlineError::SessionExpired;
    return OnlineError::Other;
}

std::optional<OnlineAnswer> OnlineCache::Find(const std::string &call, Clock::time_point now) const
{
    auto it = m_entries.find(call);
    if (it == m_entries.end() || now - it->second.stored >= m_keep || now < it->second.stored)
        return std::nullopt;
    return it->second.answer;
}

void OnlineCache::Store(const std::string &call, OnlineAnswer answer, Clock::time_point now)
{
    m_entries[call] = {std::move(answer), now};
}

} // namespace vellum
