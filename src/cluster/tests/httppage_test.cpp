// Page mode: the HTTP exchange, redirects, failures and the <PRE> lines.

#include "cluster/httppage.h"

#include <gtest/gtest.h>

namespace vellum {
namespace {

HttpStep feed(HttpPageReader &reader, const std::string &text)
{
    // Passes the string's bytes to the reader as unsigned bytes, viewed in place, and returns the
    // step the reader answers with.
    return reader.Received(std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

TEST(ClusterAddress, LinesOfTheAddressList)
{
    // The name before the comma is set aside, host and port come from after it, and an entry like
    // this is not a page.
    ClusterAddress telnet = ParseClusterAddress("My node, dxc.example.net:7300");
    EXPECT_EQ(std::make_tuple(telnet.host, telnet.port, telnet.IsPage()), std::make_tuple(std::string("dxc.example.net"), std::string("7300"), false));
    // The scheme is matched regardless of case, and a page address with no port gets 80 and keeps
    // its path.
    ClusterAddress page = ParseClusterAddress("HTTP://spots.example.org/dx/list.html");
    EXPECT_EQ(std::make_tuple(page.host, page.port, page.path), std::make_tuple(std::string("spots.example.org"), std::string("80"), std::string("/dx/list.html")));
    EXPECT_EQ(ParseClusterAddress("http://example.org").path, "/");
    ClusterAddress bare = ParseClusterAddress("node.example.net");
    EXPECT_EQ(bare.port, "23");
    EXPECT_FALSE(bare.IsPage());
    // Blank lines are dropped, so this text yields two entries.
    EXPECT_EQ(AddressListLines("a\r\n\r\n  b  \n").size(), 2u);

    // The list is read as UTF-8 or cp1252 and kept in UTF-8, cut at 255 bytes between characters.
    const std::vector<std::string> utf8 = {"M\xC3\xBCnchen, db0m.example.net:7300",
                                           "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0, r.example:23"};
    EXPECT_EQ(AddressListLines(AddressListText(utf8)), utf8);
    // A byte that is not valid UTF-8 makes the line read as cp1252, which gives the same UTF-8 as
    // the first entry; the CR LF ending is dropped.
    EXPECT_EQ(AddressListLines("M\xFCnchen, db0m.example.net:7300\r\n"), std::vector<std::string>{utf8[0]});
    // One x, 200 spaces, a two-byte character and an x make 204 bytes; 25 of the following
    // two-byte characters reach byte 254, and the 26th would end at 256.
    const std::vector<std::string> cut = AddressListLines("x" + std::string(200, ' ') + "\xC3\xA9x" + [] {
        std::string more;
        for (int i = 0; i < 40; ++i)
            more += "\xC3\xA9";
        return more;
    }());
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].size(), 254u) << "the character that would pass byte 255 is left out whole";
    EXPECT_EQ(ParseClusterAddress(utf8[0]).host, "db0m.example.net");
}

TEST(HttpPageReader, APreBlockBecomesTerminalLines)
{
    HttpPageReader reader(ParseClusterAddress("http://h/spots"));
    HttpStep start = reader.Start();
    EXPECT_TRUE(start.open);
    EXPECT_EQ(start.captions.back(), "Connecting to h:80");
    // Once connected, the reader sends an HTTP/1.0 GET with a Host header and sets suspendSpots
    // for the time the page is read.
    HttpStep connected = reader.Connected();
    EXPECT_EQ(connected.send, "GET /spots HTTP/1.0\r\nHost: h\r\n\r\n");
    EXPECT_TRUE(connected.suspendSpots);
    // Split anywhere, CR LF pairs across blocks.
    const std::string spot = "DX de W1AW:     14025.0  JA1XYZ       cq up                  1234Z 09 Dec";
    std::string page = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<html><PRE>\r\n" + spot + "\r\n"
                       "short\r\n</PRE>\r\nDX de K1AA:     7001.0  XX9XX       outside the block     1200Z 09 Dec\r\n";
    std::string received;
    // Feeding seven bytes at a time splits headers, tags and CR LF pairs across calls; only the
    // text returned as received is kept.
    for (std::size_t at = 0; at < page.size(); at += 7)
        received += feed(reader, page.substr(at, 7)).received;
    // The expected text is the spot without its last 12 characters, the time and date, with the
    // tail rewritten as <1234 09-Dec>; the short line and the spot after </PRE> give nothing.
    std::string expected = spot.substr(0, spot.size() - 12);
    expected[10] = ' '; // the colon after the spotter, with the Z of the time
    EXPECT_EQ(received, expected + " <1234 09-Dec>\r\n");
    EXPECT_EQ(reader.Disconnected().captions.back(), "") << "the terminal's own caption again";
    EXPECT_EQ(ConvertSpotPageLine("DX de W1AW:  14025.0  JA1XYZ  cq up  x12340912Dec"), "DX de W1AW:  14025.0  JA1XYZ  cq up   <1234091-Dec>\r\n");
}

TEST(HttpPageReader, FailuresRedirectsAndLoops)
{
    // Each case runs a fresh reader through Start and Connected, feeds one whole response and
    // returns the last caption, or an empty string if there is none.
    auto run = [](const std::string &response) {
        HttpPageReader reader(ParseClusterAddress("http://h/p"));
        reader.Start();
        reader.Connected();
        HttpStep step = feed(reader, response);
        return step.captions.empty() ? std::string() : step.captions.back();
    };
    EXPECT_EQ(run("HTTP/1.0 404 Not Found\r\n"), "Error: Unknown status code = HTTP/1.0 404 Not Found");
    EXPECT_EQ(run("SSH-2.0-x\r\n"), "Error: Unexpected header = SSH-2.0-x");
    EXPECT_EQ(run("HTTP/1.0\r\n"), "Error: No Status code");
    EXPECT_EQ(run("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\n"), "Error: Not an HTML/TEXT document");
    EXPECT_EQ(run("HTTP/1.1 301 Moved\r\nLocation: https://h/p\r\n\r\n"), "Error: Redirected to https://h/p, but https pages are not read");

    HttpPageReader reader(ParseClusterAddress("http://h/p"));
    reader.Start();
    int redirects = 0;
    std::string last;
    // Each round answers with a 302; a step that asks to open a connection counts as one followed
    // redirect, and the loop ends once the reader fails or after ten rounds.
    for (int i = 0; i < 10 && reader.CurrentState() != HttpPageReader::State::Failed; ++i) {
        reader.Connected();
        HttpStep step = feed(reader, "HTTP/1.0 302 Found\r\nLocation: http://other:8080/next\r\n\r\n");
        redirects += step.open ? 1 : 0;
        last = step.captions.back();
    }
    EXPECT_EQ(redirects, HttpPageReader::MaxRedirects);
    EXPECT_EQ(last, "Error: Too many redirects") << "a redirect loop ends";
    EXPECT_EQ(reader.Address().Text(), "other:8080");
    EXPECT_EQ(reader.Connected().send, "GET /next HTTP/1.0\r\nHost: other:8080\r\n\r\n") << "a port not 80 is named";
    reader.Disconnected();
    // Disconnected after a failure lets Start open a connection again.
    EXPECT_TRUE(reader.Start().open) << "a failed transfer starts again once the connection is gone";
    HttpPageReader aborted(ParseClusterAddress("http://h/p"));
    aborted.Start();
    // A second Start while the first transfer is still running gives a warning.
    EXPECT_EQ(aborted.Start().warning, "Transfer aborted");
}

} // namespace
} // namespace vellum
