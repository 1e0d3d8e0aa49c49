// The one rule for text from outside: well-formed UTF-8 is UTF-8, anything else
// cp1252; a byte-order mark skipped; what cp1252 cannot hold counted.

#include "logstore/cp1252.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellum {
namespace {

TEST(TextDecoding, Utf8Cp1252AndAsciiFilesGiveTheSameCoreText)
{
    // "Grüße aus München" as a UTF-8 file with a byte-order mark, and as cp1252.
    DecodedText utf8 = DecodeTextFile("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
                                      "e aus M\xC3\xBCnchen\r\n");
    EXPECT_EQ(utf8.encoding, TextEncoding::Utf8);
    EXPECT_EQ(utf8.cp1252, "Gr\xFC\xDF"
                           "e aus M\xFCnchen\r\n");
    EXPECT_EQ(utf8.utf8, "Gr\xC3\xBC\xC3\x9F"
                         "e aus M\xC3\xBCnchen\r\n")
        << "the mark is not text";
    EXPECT_EQ(utf8.lost, 0);

    DecodedText cp1252 = DecodeTextFile("Gr\xFC\xDF"
                                        "e aus M\xFCnchen \x80\r\n");
    EXPECT_EQ(cp1252.encoding, TextEncoding::Cp1252);
    EXPECT_EQ(cp1252.cp1252, "Gr\xFC\xDF"
                             "e aus M\xFCnchen \x80\r\n");
    EXPECT_EQ(cp1252.utf8, "Gr\xC3\xBC\xC3\x9F"
                           "e aus M\xC3\xBCnchen \xE2\x82\xAC\r\n");
    EXPECT_FALSE(cp1252.Lossy());

    DecodedText ascii = DecodeTextFile("[CW]\nSpeed=20\n");
    EXPECT_EQ(ascii.encoding, TextEncoding::Ascii);
    EXPECT_EQ(ascii.cp1252, ascii.utf8);

    // One well-formed character is not enough when another byte is no UTF-8.
    EXPECT_EQ(DecodeText("\xC3\xA9 \xE9").encoding, TextEncoding::Cp1252);
    EXPECT_EQ(DecodeText("\xC3\xA9 \xE9").utf8, "\xC3\x83\xC2\xA9 \xC3\xA9");
    EXPECT_EQ(DecodeText("caf\xC3").encoding, TextEncoding::Cp1252) << "a sequence cut off at the end";
    EXPECT_EQ(DecodeText("\xEF\xBB\xBFx").utf8, "\xEF\xBB\xBFx") << "only a file's mark is skipped";
}

TEST(TextDecoding, WhatCp1252CannotHoldIsCountedAndKeptInTheUtf8)
{
    DecodedText russian =
        DecodeText("QTH \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0, \xE6\x9D\xB1\xE4\xBA\xAC"); // Москва, 東京
    EXPECT_EQ(russian.encoding, TextEncoding::Utf8);
    EXPECT_EQ(russian.cp1252, "QTH ??????, ??");
    EXPECT_EQ(russian.lost, 8);
    EXPECT_EQ(russian.utf8, "QTH \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0, \xE6\x9D\xB1\xE4\xBA\xAC");

    // A line of a file decided as cp1252 stays cp1252 even when it alone would be UTF-8.
    DecodedText line = DecodeTextAs("\xC3\xA9", TextEncoding::Cp1252);
    EXPECT_EQ(line.cp1252, "\xC3\xA9");
    EXPECT_EQ(line.utf8, "\xC3\x83\xC2\xA9");
    // And bytes that are no UTF-8 are cp1252 whatever the file said.
    EXPECT_EQ(DecodeTextAs("\xE9t\xE9", TextEncoding::Utf8).cp1252, "\xE9t\xE9");
}

TEST(TextDecoding, EveryCp1252ByteSurvivesTheWayThroughUtf8)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8Exact(all);
    ASSERT_TRUE(IsWellFormedUtf8(utf8));
    int replaced = -1;
    EXPECT_EQ(Utf8ToCp1252(utf8, &replaced), all) << "the five undefined bytes too";
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(Cp1252ToUtf8Exact("\x81\x9D"), "\xC2\x81\xC2\x9D");
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xEF\xBF\xBD") << "shown as the replacement character";
    EXPECT_EQ(DecodeTextFile(all).cp1252, all);
}

TEST(TextDecoding, LossyLinesNameTheFirstLinesAndCountTheRest)
{
    LossyLines lossy;
    EXPECT_TRUE(lossy.Empty());
    lossy.Add(3);
    EXPECT_EQ(lossy.Message("VELLUM.AWD"), "VELLUM.AWD: characters cp1252 cannot hold are read as \"?\" in line 3");
    for (int line = 4; line < 16; ++line)
        lossy.Add(line);
    EXPECT_EQ(lossy.Message("m.txt"),
              "m.txt: characters cp1252 cannot hold are read as \"?\" in line 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 "
              "and 3 more lines");
}

TEST(TextDecoding, FileLinesAreDecodedByTheRuleOfTheWholeFile)
{
    auto lines = [](std::string_view file) {
        std::vector<std::string> read;
        ForEachTextFileLine(file, [&read](int number, const DecodedText &line) {
            read.push_back(std::to_string(number) + ":" + line.cp1252);
        });
        return read;
    };
    EXPECT_EQ(lines("\xEF\xBB\xBF"
                    "a\r\n\nM\xC3\xBCnchen\n"),
              (std::vector<std::string>{"1:a", "2:", "3:M\xFCnchen"}));
    // Line 1 alone would be UTF-8; line 2 makes the file cp1252, so line 1 is cp1252 too.
    EXPECT_EQ(lines("\xC3\xA9\r\nM\xFCnchen"), (std::vector<std::string>{"1:\xC3\xA9", "2:M\xFCnchen"}));
    EXPECT_TRUE(lines("").empty());
}

} // namespace
} // namespace vellum
