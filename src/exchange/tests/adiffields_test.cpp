// Reading a whole ADIF file as (name, value) lists.

#include "exchange/adiffields.h"

#include <gtest/gtest.h>

namespace vellum {
namespace {

TEST(AdifFields, HeaderAndRecordsInFileOrder)
{
    AdifFile file = ReadAdifFields("ARRL Logbook of the World Status Report\r\n"
                                   "<PROGRAMID:4>LoTW\r\n<APP_LoTW_LASTQSL:19>2024-03-01 10:11:12\r\n<eoh>\r\n"
                                   "<CALL:5>K1ABC <BAND:3>20M <APP_LoTW_MODEGROUP:4>DATA <QSL_RCVD:1>Y <eor>\r\n"
                                   "<eor>\r\n<call:4>W1AW<MODE:2>CW<EOR>\r\n");
    EXPECT_EQ(file.header, AdifHeader::Skipped);
    ASSERT_EQ(file.headerFields.size(), 2u);
    EXPECT_EQ(file.headerFields[1].first, "APP_LOTW_LASTQSL");
    EXPECT_EQ(file.headerFields[1].second, "2024-03-01 10:11:12");
    ASSERT_EQ(file.records.size(), 2u) << "an empty record is no record";
    ASSERT_EQ(file.records[0].size(), 4u);
    EXPECT_EQ(file.records[0][2].first, "APP_LOTW_MODEGROUP");
    EXPECT_EQ(AdifFieldValue(file.records[0], "QSL_RCVD"), "Y");
    EXPECT_EQ(AdifFieldValue(file.records[1], "CALL"), "W1AW");
    EXPECT_EQ(AdifFieldValue(file.records[1], "BAND"), "");
    EXPECT_TRUE(file.problems.empty());
}

TEST(AdifFields, DamageIsToldAndTheRestRead)
{
    // A length count over the record's end drops that record only.
    AdifFile file = ReadAdifFields("<CALL:40>K1ABC <EOR><CALL:4>W1AW<EOR><CALL:5>DL1AB");
    EXPECT_EQ(file.header, AdifHeader::None);
    ASSERT_EQ(file.records.size(), 1u);
    EXPECT_EQ(AdifFieldValue(file.records[0], "CALL"), "W1AW");
    ASSERT_EQ(file.problems.size(), 2u);
    EXPECT_NE(file.problems[0].find("CALL"), std::string::npos);
    EXPECT_NE(file.problems[1].find("ends inside a record"), std::string::npos);

    file = ReadAdifFields("<CALL:4>W1AW<EOR><NAME:99>Hans");
    EXPECT_EQ(file.records.size(), 1u);
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_NE(file.problems[0].find("past the end"), std::string::npos);

    EXPECT_EQ(ReadAdifFields("no adif here").header, AdifHeader::Missing);
    EXPECT_TRUE(ReadAdifFields("no adif here").records.empty());
    EXPECT_EQ(ReadAdifFields("<?xml version=\"1.0\"?><ADX/>").header, AdifHeader::Xml);
}

TEST(AdifFields, ValuesAreCp1252AndLongValuesKept)
{
    std::string longText(1000, 'a');
    AdifFile file = ReadAdifFields("<NAME:5>J\xC3\xB6rg <COMMENT:1000>" + longText + "<EOR>");
    ASSERT_EQ(file.records.size(), 1u);
    EXPECT_EQ(AdifFieldValue(file.records[0], "NAME"), "J\xF6rg");
    EXPECT_EQ(AdifFieldValue(file.records[0], "COMMENT"), longText);
}

} // namespace
} // namespace vellum
