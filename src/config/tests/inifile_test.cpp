// The INI file class: reading lines into sections, the rewrite rules and the
// conversions of values.

#include "testsupport/tempdir.h"

#include "config/inifile.h"
#include "logstore/compare.h"
#include "logstore/fileio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vellum {
namespace {

using test::TempDir;

// Returns the file's bytes unchanged as a string, so expectations compare exact line endings and
// encodings.
std::string FileText(const std::string &path)
{
    const std::vector<std::uint8_t> bytes = test::ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

// Objects built on this path start empty, and writing to it fails, as the failed-rewrite test
// shows; tests that change such an object call LoadText("") before it is destroyed.
constexpr const char *NoFile = "/nonexistent-vellum-test/x.ini";

TEST(IniFile, ReadsLinesIntoSections)
{
    TIniFile ini(NoFile);
    // Lines before the first section header are dropped, CRLF and LF endings both split lines, and
    // the last line needs no newline. Section and key names match without regard to case, so
    // [RADIO] extends [Radio] and A=replaced overwrites a.
    ini.LoadText("before=dropped\r\n"
                 "[Radio]\r\n"
                 "a=b=c\r\n"
                 "\r\n"
                 "NoEquals\n"
                 "Spaced= x \n"
                 "=empty key\n"
                 "[Other]\n"
                 "k=1\n"
                 "[RADIO]\n"
                 "A=replaced\n"
                 "late=yes");
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(ini.ReadString("Radio", "a", "?"), "replaced"); // [RADIO] is the same section, A the same key
    EXPECT_EQ(ini.ReadString("radio", "NOEQUALS", "?"), "");
    EXPECT_EQ(ini.ReadString("Radio", "Spaced", "?"), "x");
    EXPECT_EQ(ini.ReadString("Radio", "", "?"), "empty key");
    EXPECT_EQ(ini.ReadString("Radio", "late", "?"), "yes");
    // The default is trimmed the same way values are, with leading and trailing spaces both
    // removed.
    EXPECT_EQ(ini.ReadString("Radio", "missing", "  fallback "), "fallback");
    EXPECT_EQ(ini.ReadString("Nowhere", "a", "d"), "d");
    EXPECT_EQ(ini.ReadString("Radio", "before", "gone"), "gone");
    EXPECT_TRUE(ini.SectionExists("other"));
    EXPECT_FALSE(ini.SectionExists("before"));
    // A repeated key keeps its first position and spelling, a line with no '=' becomes a key with
    // an empty value, and an empty key is listed too.
    EXPECT_EQ(ini.ReadSection("Radio"), (std::vector<std::string>{"a", "NoEquals", "Spaced", "", "late"}));

    TIniFile first(NoFile);
    // Only the first '=' splits the key from the value.
    first.LoadText("[S]\na=b=c\n");
    EXPECT_EQ(first.ReadString("S", "a", ""), "b=c");
}

TEST(IniFile, RewriteSortsSectionsAndKeepsKeysInFirstWrittenOrder)
{
    TempDir dir;
    const std::string path = dir.file("VELLUM.INI");
    {
        TIniFile ini(path);
        ini.WriteString("zeta", "k3", "3");
        ini.WriteString("Alpha", "k", "a");
        ini.WriteString("zeta", "K1", "1");
        ini.WriteString("beta", "x", "");
        ini.WriteString("zeta", "k2", "2");
        ini.WriteString("ZETA", "k3", "three"); // replaced in place
        EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Alpha", "beta", "zeta"}));
    }
    // Sections are sorted without regard to case and keep their first spelling, keys stay in
    // first-written order, and a blank line separates sections but none follows the last. The file
    // is written when ini leaves its scope.
    EXPECT_EQ(FileText(path), "[Alpha]\nk=a\n\n[beta]\nx=\n\n[zeta]\nk3=three\nK1=1\nk2=2\n");
}

TEST(IniFile, RewritesOnlyWhenSomethingChanged)
{
    TempDir dir;
    const std::string path = dir.file("R.INI");
    const std::string original = "junk before\n[S]\nk=v\nn=1\n";
    test::WriteFile(path, original);
    {
        TIniFile ini(path);
        // Writing an equal value sets nothing modified, even through a differently cased section
        // or key, or as the integer 1 for n=1.
        ini.WriteString("S", "k", "v");
        ini.WriteInteger("s", "N", 1);
        EXPECT_FALSE(ini.Modified());
    }
    // An unmodified object leaves the file as it was, byte for byte, including the line before
    // [S].
    EXPECT_EQ(FileText(path), original);
    {
        TIniFile ini(path);
        ini.WriteString("S", "k", "V"); // values compare with their case
        EXPECT_TRUE(ini.Modified());
        ini.WriteString("S", "k", "changed");
    }
    // The pre-section line is gone and the changed value stayed in its place.
    EXPECT_EQ(FileText(path), "[S]\nk=changed\nn=1\n");

    const std::string fresh = dir.file("NEW.INI");
    {
        TIniFile ini(fresh);
        EXPECT_FALSE(ini.SectionExists("S"));
        EXPECT_EQ(ini.ReadInteger("S", "n", 5), 5);
    }
    // Reading through a path with no file creates nothing.
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST(IniFile, NumbersThatDoNotConvertGiveTheDefault)
{
    TIniFile ini(NoFile);
    // ReadInteger takes the trimmed text as a whole signed decimal within 32 bits; anything else,
    // such as 12x, an empty value or 99999999999, gives the default.
    ini.LoadText("[N]\nbad=12x\ngood=12\nneg= -7 \nplus=+5\nempty=\nhuge=99999999999\n"
                 "zero=0\ntwo=2\nreal=   14150.00\ncomma=13,5\nword=abc\nnan=nan\ninf=inf\nexp=1e3\n");
    EXPECT_EQ(ini.ReadInteger("N", "bad", -1), -1);
    EXPECT_EQ(ini.ReadInteger("N", "good", -1), 12);
    EXPECT_EQ(ini.ReadInteger("N", "neg", -1), -7);
    EXPECT_EQ(ini.ReadInteger("N", "plus", -1), 5);
    EXPECT_EQ(ini.ReadInteger("N", "empty", -1), -1);
    EXPECT_EQ(ini.ReadInteger("N", "huge", -1), -1);
    EXPECT_EQ(ini.ReadInteger("N", "missing", 42), 42);
    // ReadBool treats any convertible integer other than 0 as true and falls back to its default
    // for text that is no integer.
    EXPECT_FALSE(ini.ReadBool("N", "zero", true));
    EXPECT_TRUE(ini.ReadBool("N", "two", false));
    EXPECT_TRUE(ini.ReadBool("N", "word", true));
    EXPECT_FALSE(ini.ReadBool("N", "word", false));
    EXPECT_EQ(ini.ReadFloat("N", "real", -1), 14150.0);
    // ReadFloat accepts a comma as the decimal point and an exponent, but rejects nan, inf and
    // trailing characters.
    EXPECT_EQ(ini.ReadFloat("N", "comma", -1), 13.5);
    EXPECT_EQ(ini.ReadFloat("N", "word", -1), -1);
    EXPECT_EQ(ini.ReadFloat("N", "nan", -1), -1);
    EXPECT_EQ(ini.ReadFloat("N", "inf", -1), -1);
    EXPECT_EQ(ini.ReadFloat("N", "exp", -1), 1000.0);
    EXPECT_EQ(ini.ReadFloat("N", "bad", -1), -1);
}

TEST(IniFile, WrittenNumbersReadBackUnchanged)
{
    TIniFile ini(NoFile);
    // Each value overwrites v, so only the last one survives into the text checked below; every
    // value must read back exactly.
    for (double value : {13.405, -72.5, 14150.0, 1e-300, 0.1 + 0.2, 1.7976931348623157e308}) {
        ini.WriteFloat("F", "v", value);
        EXPECT_EQ(ini.ReadFloat("F", "v", 0), value);
    }
    ini.WriteFloat("F", "plain", 14150.0);
    // A whole-number double is written without a decimal point or exponent.
    EXPECT_EQ(ini.ReadString("F", "plain", ""), "14150");
    for (std::int32_t value : {0, -2147483647 - 1, 2147483647, 850}) {
        ini.WriteInteger("I", "v", value);
        EXPECT_EQ(ini.ReadInteger("I", "v", 1), value);
    }
    ini.WriteBool("B", "on", true);
    ini.WriteBool("B", "off", false);
    // Sections come out sorted as B, F, I, and booleans are written as 1 and 0.
    EXPECT_EQ(ini.Text(), "[B]\non=1\noff=0\n\n[F]\nv=1.7976931348623157e+308\nplain=14150\n\n[I]\nv=850\n");
    // Clears the changes so that destruction does not try to write to NoFile.
    ini.LoadText("");
}

TEST(IniFile, ValuesHoldAtMost255Characters)
{
    TIniFile ini(NoFile);
    ini.WriteString("S", "long", std::string(300, 'x'));
    // Writing and reading both cut values to 255 characters.
    EXPECT_EQ(ini.ReadString("S", "long", "").size(), 255u);
    ini.LoadText("[S]\nread=" + std::string(300, 'y') + "\n");
    EXPECT_EQ(ini.ReadString("S", "read", ""), std::string(255, 'y'));
}

TEST(IniFile, FailedRewriteIsReportedAndLeavesTheFileChanged)
{
    TIniFile ini(NoFile);
    ini.WriteString("S", "k", "v");
    // The exception leaves Modified true, so the pending change is not lost.
    EXPECT_THROW(ini.UpdateFile(), EFileError);
    EXPECT_TRUE(ini.Modified());
    ini.LoadText(""); // nothing left for the destructor

    TempDir dir;
    std::filesystem::create_directory(dir.file("SUB.INI"));
    // A directory at the file's path makes the constructor throw.
    EXPECT_THROW(TIniFile(dir.file("SUB.INI")), EFileError);
}

TEST(IniFile, KeepsThePreviousGenerationWhenAsked)
{
    TempDir dir;
    const std::string path = dir.file("IC-7300.rig");
    test::WriteFile(path, "[GENERAL]\nMODEL=IC-7300\n");
    {
        // KeepGeneration::Yes copies the old file before the rewrite, under a name whose
        // extension's first character becomes '~', so .rig turns into .~ig.
        TIniFile ini(path, KeepGeneration::Yes);
        ini.WriteString("GENERAL", "BAUD", "19200");
        ini.UpdateFile();
        // A successful UpdateFile clears Modified, so the destructor has nothing more to write.
        EXPECT_FALSE(ini.Modified());
    }
    EXPECT_EQ(FileText(dir.file("IC-7300.~ig")), "[GENERAL]\nMODEL=IC-7300\n");
    EXPECT_EQ(FileText(path), "[GENERAL]\nMODEL=IC-7300\nBAUD=19200\n");
}

TEST(IniFileLimits, NamesAreCutAndManySectionsStaySorted)
{
    // Default-constructed, the object has no file at all.
    TIniFile ini;
    std::string text;
    // Sections are loaded in descending number order, so the sorted result shows ReadSections
    // sorts rather than keeping load order.
    for (int i = 20000; i > 0; --i)
        text += "[s" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    text += "[" + std::string(1000, 'S') + "]\n" + std::string(300, 'K') + "=long\n";
    ini.LoadText(text);
    const std::vector<std::string> sections = ini.ReadSections();
    ASSERT_EQ(sections.size(), 20001u);
    EXPECT_TRUE(std::is_sorted(sections.begin(), sections.end(), [](const std::string &a, const std::string &b) {
        return CompareNoCase(a, b) < 0;
    }));
    // Section and key names longer than 255 characters are cut to 255, so the cut names find the
    // value.
    EXPECT_EQ(ini.ReadString(std::string(255, 'S'), std::string(255, 'K'), ""), "long");
    // S7 and K find s7 and k, whose value is 7.
    EXPECT_EQ(ini.ReadInteger("S7", "K", 0), 7);
    EXPECT_FALSE(ini.Modified());
    ini.UpdateFile(); // a text in memory has no file to write
}

TEST(IniFileText, Utf8AndCp1252FilesReadAsTheSameCp1252)
{
    // "Grüße aus München" in a UTF-8 file (with a byte-order mark) and in a cp1252 file.
    TIniFile utf8(NoFile);
    utf8.LoadText("\xEF\xBB\xBF[Personal]\nQTH=Gr\xC3\xBC\xC3\x9F"
                  "e aus M\xC3\xBCnchen\nCost=5 \xE2\x82\xAC\n");
    TIniFile cp1252(NoFile);
    cp1252.LoadText("[Personal]\nQTH=Gr\xFC\xDF"
                    "e aus M\xFCnchen\nCost=5 \x80\n");
    for (const TIniFile *ini : {&utf8, &cp1252}) {
        EXPECT_EQ(ini->ReadString("Personal", "QTH", ""), "Gr\xFC\xDF"
                                                          "e aus M\xFCnchen");
        EXPECT_EQ(ini->ReadString("Personal", "Cost", ""), "5 \x80");
        // Losses stays empty because every character of both texts has a cp1252 byte.
        EXPECT_TRUE(ini->Losses().empty());
        // Written in UTF-8 whichever way it was read.
        EXPECT_EQ(ini->Text(), "[Personal]\nQTH=Gr\xC3\xBC\xC3\x9F"
                               "e aus M\xC3\xBCnchen\nCost=5 \xE2\x82\xAC\n");
    }
    EXPECT_TRUE(utf8.SectionExists("Personal")) << "the byte-order mark is no part of the first line";
}

TEST(IniFileText, WhatCp1252CannotHoldIsNamedAndWrittenBackExactly)
{
    TempDir dir;
    const std::string path = dir.file("DAEMONS.INI");
    // Москва and 東京: a value, a key and a section name cp1252 cannot hold.
    const std::string moscow = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC";
    test::WriteFile(path, "[Radio]\nNote=" + moscow + " 73\nPort=4532\n" + tokyo + "=x\n[" + tokyo + "]\nk=1\n");
    {
        TIniFile ini(path);
        // Each character outside cp1252 reads as one '?', here six of them before 73.
        EXPECT_EQ(ini.ReadString("Radio", "Note", ""), "?????? 73");
        EXPECT_EQ(ini.ReadString("??", "k", ""), "1");
        ASSERT_EQ(ini.Losses().size(), 3u);
        EXPECT_EQ(ini.Losses()[0].line, 2);
        EXPECT_EQ(ini.Losses()[0].section, "Radio");
        EXPECT_EQ(ini.Losses()[0].key, "Note");
        EXPECT_EQ(ini.Losses()[1].key, "??");
        EXPECT_EQ(ini.Losses()[2].line, 5);
        EXPECT_EQ(ini.Losses()[2].section, "??");
        EXPECT_EQ(ini.Losses()[2].key, "") << "a section line";
        ini.WriteString("Radio", "Port", "4533"); // the program changes another key
        ini.UpdateFile();
    }
    // The rewrite keeps the text nobody changed exactly as it was read; the sections are sorted
    // by the names the program reads ("??" before "Radio").
    EXPECT_EQ(FileText(path), "[" + tokyo + "]\nk=1\n\n[Radio]\nNote=" + moscow + " 73\nPort=4533\n" + tokyo + "=x\n");

    TIniFile changed(path);
    changed.WriteString("Radio", "Note", "?????? 73"); // the same text: the kept one stays
    EXPECT_FALSE(changed.Modified());
    changed.WriteString("Radio", "Note", "Kiev");
    EXPECT_NE(changed.Text().find("Note=Kiev\n"), std::string::npos) << "a changed value is written as it is now";
    // Discards the change so that this object writes nothing on destruction.
    changed.LoadText("");
}

TEST(IniFileText, EveryByteOfACp1252ValueRoundTripsThroughTheUtf8File)
{
    std::string value;
    // Builds all 128 high bytes in ascending order.
    for (int b = 0x80; b < 0x100; ++b)
        value += static_cast<char>(b);
    TIniFile ini(NoFile);
    ini.WriteString("RIG", "Init", value);
    const std::string text = ini.Text();
    TIniFile again(NoFile);
    again.LoadText(text);
    EXPECT_EQ(again.ReadString("RIG", "Init", ""), value) << "the five bytes cp1252 leaves undefined too";
    // A second conversion yields the same file text, so reading and writing are stable.
    EXPECT_EQ(again.Text(), text);
}

} // namespace
} // namespace vellum
