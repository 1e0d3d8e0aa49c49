// The receive rules of a terminal and the wrapping of its lines.

#include "cluster/terminaltext.h"

#include <gtest/gtest.h>

namespace vellum {
namespace {

struct Received {
    TerminalText text;
    std::vector<std::string> spots; ///< cp1252, as the spot list takes them
    std::vector<std::string> spotsUtf8;
    int bells = 0;
    Received()
    {
        text.OnLine([this](const DecodedText &line) {
            spots.push_back(line.cp1252);
            spotsUtf8.push_back(line.utf8);
        });
        text.OnBell([this] { ++bells; });
    }
    std::vector<std::string> shown() const
    {
        std::vector<std::string> lines;
        for (const DisplayLine &line : text.Lines())
            lines.push_back(line.text);
        return lines;
    }
};

TEST(TerminalText, ControlBytesBackspaceAndLineEnds)
{
    Received r;
    r.text.Receive(std::string("DX de W1AW:\a 14025.0 JA1XYZ\x08 \x08Z\r\nnext\x01 line"));
    EXPECT_EQ(r.spots, std::vector<std::string>{"DX de W1AW: 14025.0 JA1XYZ"}) << "BS, blank, BS removes one character";
    EXPECT_EQ(r.bells, 1);
    EXPECT_EQ(r.shown(), (std::vector<std::string>{"DX de W1AW: 14025.0 JA1XYZ", "next line"}));
    r.text.FlushPartialLine();
    EXPECT_EQ(r.spots.back(), "next line") << "a connection lost mid-line delivers it once";
    r.text.FlushPartialLine();
    EXPECT_EQ(r.spots.size(), 2u);
    r.text.Receive(std::string("\x08\x08\x08"));
    EXPECT_EQ(r.shown().back(), "next lin") << "a backspace at the start of a line goes back to the previous one";
}

TEST(TerminalText, LongLinesWrapAtBreaksAndStayOneSpot)
{
    Received r;
    r.text.SetWidth(80);
    std::string line;
    for (int i = 0; line.size() < 200; ++i)
        line += "word" + std::to_string(i) + (i % 5 == 4 ? ", " : " ");
    line.resize(200);
    r.text.Receive(line + "\r");
    ASSERT_EQ(r.text.Count(), 4u) << "three display lines and the new empty one";
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_LE(r.text.Lines()[i].text.size(), 80u);
        EXPECT_EQ(r.text.Lines()[i].continuation(), i > 0);
    }
    EXPECT_EQ(r.text.Lines()[0].text.back(), ' ') << "broken after a blank, which stays on the first part";
    EXPECT_EQ(r.spots, std::vector<std::string>{line});
    EXPECT_EQ(r.text.LogicalLineAt(2), line);
    r.text.SetWidth(150);
    EXPECT_EQ(r.text.Count(), 3u) << "a resize wraps everything again";
    EXPECT_EQ(WrapPoint("abcdefghijkl", 5), 5u) << "no break character: cut at the width";
    EXPECT_EQ(WrapPoint("ab(cdefghij", 5), 3u);
}

TEST(TerminalText, CapacityDropsWholeLogicalLinesAndALineWithoutEndIsCapped)
{
    Received r;
    r.text.SetWidth(10);
    r.text.SetCapacity(10);
    std::size_t removed = 0;
    for (int i = 0; i < 20; ++i)
        removed += r.text.Receive("line " + std::to_string(i) + " is long\r");
    EXPECT_LE(r.text.Count(), 10u);
    EXPECT_FALSE(r.text.Lines().front().continuation()) << "a logical line goes whole";
    EXPECT_EQ(removed + r.text.Count(), 41u) << "every display line made is kept or counted as removed";
    r.text.SetSelected(1, true);
    std::string copied = r.text.CopyText(true);
    EXPECT_EQ(copied.find("\r\n"), std::string::npos) << "only the selected logical line";
    EXPECT_NE(r.text.CopyText(false).find("\r\n"), std::string::npos);

    Received flood;
    flood.text.Receive(std::string(TerminalText::MaxLogicalLine + 500, 'x'));
    flood.text.Receive("\r");
    EXPECT_EQ(flood.spots.front().size(), TerminalText::MaxLogicalLine);
    EXPECT_EQ(flood.text.DroppedBytes(), 500u);
    EXPECT_EQ(ReadCommandFor("  123 DL1ABC 12-Dec"), "R 123\r");
    EXPECT_EQ(ReadCommandFor("DX de"), "");
}

TEST(TerminalText, Utf8AndCp1252LinesBothReadRight)
{
    Received r;
    r.text.SetWidth(12);
    // A UTF-8 node, its "ü" and "ß" split between two receptions; then a cp1252 node.
    r.text.Receive(std::string("Gr\xC3"));
    EXPECT_EQ(r.shown().back(), "Gr") << "half a character is not shown yet";
    r.text.Receive(std::string("\xBC\xC3\x9F"
                               "e aus M\xC3\xBCnchen\r\n"));
    r.text.Receive(std::string("Gr\xFC\xDF"
                               "e \x80 5\r\n"));
    EXPECT_EQ(r.spotsUtf8, (std::vector<std::string>{"Gr\xC3\xBC\xC3\x9F"
                                                     "e aus M\xC3\xBCnchen",
                                                     "Gr\xC3\xBC\xC3\x9F"
                                                     "e \xE2\x82\xAC 5"}));
    EXPECT_EQ(r.spots, (std::vector<std::string>{"Gr\xFC\xDF"
                                                 "e aus M\xFCnchen",
                                                 "Gr\xFC\xDF"
                                                 "e \x80 5"}));
    // Wrapped at twelve characters, not bytes.
    EXPECT_EQ(r.shown(), (std::vector<std::string>{"Gr\xC3\xBC\xC3\x9F"
                                                   "e aus ",
                                                   "M\xC3\xBCnchen",
                                                   "Gr\xC3\xBC\xC3\x9F"
                                                   "e \xE2\x82\xAC 5",
                                                   ""}));
    EXPECT_EQ(WrapPoint("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC", 4), 8u) << "four characters of two bytes";
    EXPECT_EQ(Utf8Characters("M\xC3\xBCnchen"), 7u);

    // Cyrillic reaches the screen whole; the spot list, in cp1252, gets "?" for it.
    r.text.Receive(std::string("73 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\r"));
    EXPECT_EQ(r.spotsUtf8.back(), "73 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0");
    EXPECT_EQ(r.spots.back(), "73 ??????");
    // A lead byte whose sequence breaks off is a cp1252 character, and so is one cut off by the line end.
    r.text.Receive(std::string("\xC3(\xC3\r"));
    EXPECT_EQ(r.spots.back(), "\xC3(\xC3");
    EXPECT_EQ(r.spotsUtf8.back(), "\xC3\x83(\xC3\x83");
}

TEST(TerminalText, BackspaceTakesAWholeCharacterAndCopiesCutAtCharacters)
{
    Received r;
    r.text.Receive(std::string("Gr\xC3\xBC\x08 \x08\xC3\xB6\r"));
    EXPECT_EQ(r.spotsUtf8.back(), "Gr\xC3\xB6") << "the ü goes with one backspace, both its bytes";
    std::string line;
    for (int i = 0; i < 300; ++i)
        line += "\xC3\xA9";
    r.text.SetWidth(1000);
    r.text.Receive(line + "\r");
    r.text.SetSelected(r.text.Count() - 2, true);
    EXPECT_EQ(r.text.CopyText(true), line.substr(0, 2 * 252)) << "252 characters, no character cut in half";
}

} // namespace
} // namespace vellum
