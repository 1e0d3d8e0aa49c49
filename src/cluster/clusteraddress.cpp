#include "clusteraddress.h"

#include "logstore/cp1252.h"
#include "logstore/trim.h"

namespace vellum {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

ClusterAddress ParseClusterAddress(std::string_view line)
{
    ClusterAddress address;
    if (std::size_t comma = line.find(','); comma != std::string_view::npos)
        line.remove_prefix(comma + 1); // a description before the first comma
    line = Trim(line);
    if (startsWithNoCase(line, "HTTP://")) {
        address.web = true;
        line.remove_prefix(7);
    }
    std::size_t slash = line.find('/');
    std::string_view hostPort = line.substr(0, slash);
    if (slash != std::string_view::npos)
        address.path = std::string(line.substr(slash));
    else if (address.web)
        address.path = "/";
    std::size_t colon = hostPort.find(':');
    address.host = std::string(Trim(hostPort.substr(0, colon)));
    if (colon != std::string_view::npos)
        address.port = std::string(Trim(hostPort.substr(colon + 1)));
    else
        address.port = address.path.empty() ? "23" : "80";
    return address;
}

namespace {

/// At most 255 bytes of UTF-8 text, cut before a character that would not fit whole.
std::string_view cutLine(std::string_view line)
{
    constexpr std::size_t MaxLine = 255;
    if (line.size() <= MaxLine)
        return line;
    std::size_t cut = MaxLine;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut;
    return line.substr(0, cut);
}

} // namespace

std::vector<std::string> AddressListLines(std::string_view bytes)
{
    const std::string utf8 = DecodeTextFile(bytes).utf8;
    std::string_view text = utf8;
    std::vector<std::string> lines;
    while (!text.empty() && lines.size() < 1000) {
        std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty())
            lines.emplace_back(cutLine(line));
    }
    return lines;
}

std::string AddressListText(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        if (std::string_view kept = Trim(line); !kept.empty())
            text.append(cutLine(kept)).append("\r\n");
    return text;
}

std::string LinkFailureText(const ClusterAddress &address, LinkFailure failure, std::string_view detail)
{
    const std::string failed = "Could not connect to " + address.Text() + ": ";
    switch (failure) {
    case LinkFailure::Refused: return failed + "connection refused - no cluster node listens on that port";
    case LinkFailure::HostNotFound: return failed + "host not found - check the address";
    case LinkFailure::TimedOut: return failed + "timed out - the node did not answer";
    case LinkFailure::Lost:
        return "Connection to " + address.Text() + " lost" +
               (detail.empty() ? std::string() : ": " + std::string(detail));
    case LinkFailure::Other: break;
    }
    return failed + (detail.empty() ? std::string("the connection failed") : std::string(detail));
}

} // namespace vellum
