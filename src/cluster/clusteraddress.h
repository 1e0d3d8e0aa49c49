#pragma once
// The addresses of the telnet address list ("VELLUM.TCP" in SAVE): a line may
// start with a description and a comma; "HTTP://" marks a web page whose spots
// are read in page mode; otherwise the address is a telnet cluster node.

#include <string>
#include <string_view>
#include <vector>

namespace vellum {

inline constexpr const char *AddressListName = "VELLUM.TCP";

struct ClusterAddress {
    std::string host;
    std::string port;  ///< "23" for telnet, "80" for the web unless the line names one
    std::string path;  ///< empty: a telnet session; else the page to fetch
    bool web = false;

    bool IsPage() const { return !path.empty(); }
    std::string Text() const { return host + ":" + port; }
};

/// Why a link to a node failed, in the words the terminal shows.
enum class LinkFailure { Refused, HostNotFound, TimedOut, Lost, Other };
/// "Could not connect to host:port: connection refused - ..." (Lost: "Connection to
/// host:port lost: ..."); detail is the socket's own words, used for Other and Lost.
std::string LinkFailureText(const ClusterAddress &address, LinkFailure failure, std::string_view detail = {});

/// An address line as the address list holds it.
ClusterAddress ParseClusterAddress(std::string_view line);
/// The lines of an address list file in UTF-8 (blank lines left out, at most 1000,
/// each cut to 255 bytes, never inside a character); the file is read as UTF-8 when
/// it is well-formed UTF-8, else as cp1252.
std::vector<std::string> AddressListLines(std::string_view text);
/// The address list file's text of the lines (UTF-8): one a line, ended by CR LF, as
/// AddressListLines reads them back (blank lines left out, each cut to 255 bytes).
std::string AddressListText(const std::vector<std::string> &lines);

} // namespace vellum
