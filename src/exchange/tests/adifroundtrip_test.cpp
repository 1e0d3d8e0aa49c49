// Files of other programs through an import and an export: a logbook service's
// download, a weak-signal program's log and an LoTW report come back with every
// field value, valid data gives no error entries, the program's own export reads
// back exactly, and dB-mode QSOs without reports count for the awards.

#include "importfixture.h"

#include "exchange/adiffields.h"
#include "exchange/adifinput.h"
#include "exchange/adifreader.h"
#include "exchange/adifmodes.h"
#include "exchange/adifwriter.h"
#include "exchange/exportlog.h"

#include "awards/awardmodel.h"
#include "awards/awardstatus.h"
#include "logstore/compare.h"
#include "logstore/fileio.h"
#include "logstore/qsotables.h"
#include "logstore/report.h"
#include "logstore/selection.h"
#include "qso/qsochecks.h"

#include <map>

namespace vellum::test {
namespace {

// A logbook service's download: a header of its own fields, FT8 without SUBMODE,
// the station's own fields, the QSL states of the services and the upload states
// of the online logbooks.
const std::string ServiceDownload =
    "QRZLogbook download for dl1xyz\r\nDate: Sun Dec 13 2026\r\nBookid: 412345\r\nRecords: 4\r\n"
    "<ADIF_VER:5>3.1.4\r\n<PROGRAMID:10>QRZLogbook\r\n<APP_QRZLOG_LOGID:6>412345\r\n"
    "<APP_QRZLOG_QSOCOUNT:1>4\r\n<eoh>\r\n"
    "<app_qrzlog_logid:9>987654321\r\n<band:3>20m\r\n<band_rx:3>20m\r\n<call:6>JA1XYZ\r\n<cont:2>AS\r\n"
    "<clublog_qso_upload_date:8>20240316\r\n<clublog_qso_upload_status:1>M\r\n"
    "<qrzcom_qso_upload_date:8>20240315\r\n<qrzcom_qso_upload_status:1>Y\r\n"
    "<app_vellum_wavelog_qso_upload_date:8>20240317\r\n<app_vellum_wavelog_qso_upload_status:1>N\r\n"
    "<country:5>Japan\r\n<cqz:2>25\r\n<dxcc:3>339\r\n<email:12>ja1xyz@jarl\r\n<eqsl_qsl_rcvd:1>N\r\n"
    "<eqsl_qsl_sent:1>N\r\n<freq:9>14.075123\r\n<freq_rx:9>14.075123\r\n<gridsquare:4>PM95\r\n<ituz:2>45\r\n"
    "<lat:11>N035 30.000\r\n<lon:11>E139 30.000\r\n<lotw_qsl_rcvd:1>Y\r\n<lotw_qsl_sent:1>Y\r\n"
    "<lotw_qslrdate:8>20240320\r\n<lotw_qslsdate:8>20240316\r\n<mode:3>FT8\r\n<my_city:6>Berlin\r\n"
    "<my_gridsquare:6>JO62qm\r\n<my_name:4>Hans\r\n<name:11>Taro Yamada\r\n<operator:6>DL1XYZ\r\n"
    "<qsl_rcvd:1>Y\r\n<qsl_sent:1>N\r\n<qslrdate:8>20240401\r\n<qso_date:8>20240315\r\n"
    "<qso_date_off:8>20240315\r\n<qth:5>Tokyo\r\n<rst_rcvd:3>-12\r\n<rst_sent:3>-08\r\n"
    "<station_callsign:6>DL1XYZ\r\n<time_off:6>123515\r\n<time_on:6>123400\r\n<tx_pwr:3>100\r\n<eor>\r\n"
    // FT8 without reports, a US state and county.
    "<band:3>40m\r\n<call:5>K1ABC\r\n<cnty:12>MA,Middlesex\r\n<country:24>United States of America\r\n"
    "<cqz:1>5\r\n<dxcc:3>291\r\n<freq:8>7.074512\r\n<ituz:1>8\r\n<mode:3>FT8\r\n<qso_date:8>20240316\r\n"
    "<state:2>MA\r\n<station_callsign:6>DL1XYZ\r\n<time_on:6>201500\r\n<eor>\r\n"
    // The subdivisions of countries whose states the country data does not cover.
    "<band:3>20m\r\n<call:5>I2ABC\r\n<cqz:2>15\r\n<dxcc:3>248\r\n<freq:6>14.205\r\n<mode:3>SSB\r\n"
    "<submode:3>USB\r\n<qso_date:8>20240317\r\n<rst_rcvd:2>59\r\n<rst_sent:2>57\r\n<state:2>MI\r\n"
    "<time_on:6>090000\r\n<eor>\r\n"
    "<band:3>20m\r\n<call:6>VE3ABC\r\n<cqz:1>4\r\n<dxcc:1>1\r\n<freq:6>14.025\r\n<mode:2>CW\r\n"
    "<qso_date:8>20240317\r\n<rst_rcvd:3>599\r\n<rst_sent:3>579\r\n<state:2>ON\r\n<time_on:6>100000\r\n<eor>\r\n"
    "<band:3>15m\r\n<call:5>EA4XY\r\n<cqz:2>14\r\n<dxcc:3>281\r\n<freq:6>21.070\r\n<mode:3>PSK\r\n"
    "<submode:5>PSK63\r\n<qso_date:8>20240318\r\n<rst_rcvd:3>599\r\n<rst_sent:3>599\r\n<state:1>M\r\n"
    "<time_on:6>110000\r\n<eor>\r\n";

// A weak-signal program's log: lower-case tags, one line per QSO, dB reports.
const std::string WeakSignalLog =
    "WSJT-X ADIF Export<eoh>\n"
    "<call:5>K1ABD <gridsquare:4>FN42 <mode:4>MFSK <submode:3>FT4 <rst_sent:3>-12 <rst_rcvd:3>-07 "
    "<qso_date:8>20240316 <time_on:6>140015 <qso_date_off:8>20240316 <time_off:6>140112 <band:3>20m "
    "<freq:9>14.081234 <station_callsign:6>DL1XYZ <my_gridsquare:6>JO62QM <tx_pwr:2>50 "
    "<comment:13>tnx  for  QSO <eor>\n"
    "<call:5>DL2AB <gridsquare:4>JO31 <mode:3>FT8 <rst_sent:3>+05 <rst_rcvd:3>-10 <qso_date:8>20240316 "
    "<time_on:6>141530 <qso_date_off:8>20240316 <time_off:6>141645 <band:3>40m <freq:8>7.075987 "
    "<station_callsign:6>DL1XYZ <my_gridsquare:6>JO62QM <tx_pwr:2>50 <eor>\n"
    "<call:6>OH8ABC <gridsquare:4>KP34 <mode:4>MFSK <submode:6>MFSK16 <rst_sent:3>599 <rst_rcvd:3>579 "
    "<qso_date:8>20240317 <time_on:4>0815 <qso_date_off:8>20240317 <time_off:4>0830 <band:3>20m "
    "<freq:8>14.10500 <station_callsign:6>DL1XYZ <my_gridsquare:6>JO62QM <tx_pwr:2>20 <eor>\n"
    "<call:5>G3ABC <mode:4>THRB <submode:5>THRBX <qso_date:8>20240317 <time_on:6>091000 <band:3>30m "
    "<freq:8>10.14200 <rst_sent:3>599 <rst_rcvd:3>599 <eor>\n"
    "<call:5>F5ABC <mode:4>MT63 <qso_date:8>20240317 <time_on:6>092000 <band:3>20m <rst_sent:3>599 "
    "<rst_rcvd:3>599 <eor>\n"
    "<call:6>SM5ABC <mode:5>QRA64 <submode:6>QRA64D <qso_date:8>20240317 <time_on:6>093000 <band:2>2m "
    "<freq:10>144.120000 <rst_sent:3>-21 <rst_rcvd:3>-24 <eor>\n";

// An LoTW report: its header, the station's and the QSL's fields, remarks after
// some values, and a QSO reported by its mode group alone.
const std::string LotwReport =
    "ARRL Logbook of the World Status Report\r\nGenerated at 2024-04-02 10:00:00\r\nfor dl1xyz\r\n"
    "Query:\r\n    QSL ONLY: YES\r\n\r\n<PROGRAMID:4>LoTW\r\n\r\n<APP_LoTW_LASTQSL:19>2024-03-20 11:22:33\r\n\r\n"
    "<APP_LoTW_NUMREC:1>2\r\n\r\n<eoh>\r\n\r\n"
    "<APP_LoTW_OWNCALL:6>DL1XYZ\r\n<STATION_CALLSIGN:6>DL1XYZ\r\n<MY_DXCC:3>230\r\n"
    "<MY_COUNTRY:27>FEDERAL REPUBLIC OF GERMANY\r\n<APP_LoTW_MY_DXCC_ENTITY_STATUS:7>Current\r\n"
    "<MY_GRIDSQUARE:6>JO62QM\r\n<MY_CQ_ZONE:2>14\r\n<MY_ITU_ZONE:2>28\r\n<CALL:5>W1ABC\r\n<BAND:3>20M\r\n"
    "<FREQ:8>14.07400\r\n<MODE:3>FT8\r\n<APP_LoTW_MODEGROUP:4>DATA\r\n<QSO_DATE:8>20240315\r\n"
    "<APP_LoTW_RXQSO:19>2024-03-16 08:00:00 // QSO record inserted/modified at LoTW\r\n<TIME_ON:6>123400\r\n"
    "<APP_LoTW_QSO_TIMESTAMP:20>2024-03-15T12:34:00Z // QSO Date & Time; ISO-8601\r\n<QSL_RCVD:1>Y\r\n"
    "<QSLRDATE:8>20240320 // QSL received date\r\n<APP_LoTW_RXQSL:19>2024-03-20 11:22:33 // QSL record "
    "matched/modified at LoTW\r\n<DXCC:3>291\r\n<COUNTRY:24>UNITED STATES OF AMERICA\r\n"
    "<APP_LoTW_DXCC_ENTITY_STATUS:7>Current\r\n<PFX:2>W1\r\n<APP_LoTW_2xQSL:1>Y\r\n<GRIDSQUARE:4>FN42\r\n"
    "<STATE:2>MA // Massachusetts\r\n<CNTY:12>MA,MIDDLESEX // Middlesex\r\n<CQZ:2>05\r\n<ITUZ:2>08\r\n<eor>\r\n\r\n"
    "<APP_LoTW_OWNCALL:6>DL1XYZ\r\n<STATION_CALLSIGN:6>DL1XYZ\r\n<CALL:6>JA2ABC\r\n<BAND:3>15M\r\n"
    "<MODE:4>DATA\r\n<APP_LoTW_MODEGROUP:4>DATA\r\n<QSO_DATE:8>20240310\r\n<TIME_ON:6>050000\r\n"
    "<QSL_RCVD:1>Y\r\n<QSLRDATE:8>20240321\r\n<DXCC:3>339\r\n<COUNTRY:5>JAPAN\r\n<CQZ:2>25\r\n<ITUZ:2>45\r\n"
    "<eor>\r\n";

/// Whether a value came back: the same as ADIF compares values, a time of four
/// digits with the seconds the import gave it.
bool cameBack(std::string_view name, std::string_view original, std::string_view exported)
{
    if (SameAdifValue(original, exported))
        return true;
    return name == "TIME_ON" && original.size() == 4 && exported.substr(0, 4) == original;
}

std::string recordKey(const AdifFieldList &record)
{
    return UpperAscii(AdifFieldValue(record, "CALL")) + " " + std::string(AdifFieldValue(record, "QSO_DATE")) + " " +
           std::string(AdifFieldValue(record, "TIME_ON").substr(0, 4));
}

/// The fields of `original` that `exported` lacks or holds with another value,
/// as "CALL date time: NAME=value" lines; the records found by their call, date
/// and minute.
std::vector<std::string> lostFields(const std::string &original, const std::string &exported)
{
    std::map<std::string, AdifFieldList> written;
    for (AdifFieldList &record : ReadAdifFields(exported).records)
        written[recordKey(record)] = std::move(record);
    std::vector<std::string> lost;
    AdifFile file = ReadAdifFields(original);
    EXPECT_FALSE(file.records.empty());
    for (const AdifFieldList &record : file.records) {
        auto it = written.find(recordKey(record));
        if (it == written.end()) {
            lost.push_back(recordKey(record) + ": the whole record");
            continue;
        }
        for (const auto &[name, value] : record) {
            bool found = false;
            for (const auto &[writtenName, writtenValue] : it->second)
                found = found || (writtenName == name && cameBack(name, value, writtenValue));
            if (!found)
                lost.push_back(recordKey(record) + ": " + name + "=" + value);
        }
    }
    return lost;
}

class AdifRoundTrip : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        freshLog();
    }
    void TearDown() override
    {
        log.reset();
        ImportTest::TearDown();
    }

    /// An empty log with the award model plugged in.
    void freshLog()
    {
        log.reset();
        LogServices services;
        services.notifier = &notifier;
        services.resolver = &resolver;
        services.awards = &model;
        log = std::make_unique<TQsoData>(services);
        model.SetToday(today);
    }

    /// Imports the text, expecting no error of any kind.
    void importCleanly(const std::string &adif)
    {
        config.Imp_syntax = 1; // simple errors recorded too
        ImportResult result = import(adif);
        ASSERT_EQ(result.outcome, ImportOutcome::Finished);
        EXPECT_EQ(result.counters.errors, 0);
        EXPECT_EQ(result.counters.simpleErrors, 0);
        for (const TQsoRec *rec : *log)
            EXPECT_EQ(rec->QsoNote.text().find("Error"), std::string_view::npos)
                << rec->Call.str() << ": " << rec->QsoNote.text();
    }

    std::string exportAll()
    {
        ExportContext context{*log, countries, nullptr, dir.string()};
        std::string name = (dir / "export.adi").string();
        EXPECT_TRUE(ExportLog(context, name, filter, RecordFormat::Adif).written);
        std::vector<std::uint8_t> bytes = ReadWholeFile(name);
        return std::string(bytes.begin(), bytes.end());
    }

    /// Changes the first QSO of the call as the QSO window would.
    template <class Change>
    void change(std::string_view call, Change apply)
    {
        TQsoRec edited = find(call);
        apply(edited);
        log->ReplaceQso(edited, &find(call));
    }

    TConstStatusBlock countryBlock(const std::string &prefix)
    {
        model.EnsureAwardTables(*log);
        return *model.CountryBlock(countries.CountryIndexOfPrefix(prefix));
    }

    TAwardModel model{countries, config};
};

TEST_F(AdifRoundTrip, ServiceDownloadKeepsEveryField)
{
    importCleanly(ServiceDownload);
    ASSERT_EQ(log->Count(), 5);
    EXPECT_EQ(lostFields(ServiceDownload, exportAll()), std::vector<std::string>{});

    const TQsoRec &ja = find("JA1XYZ");
    EXPECT_EQ(ja.Extra.FrequencyHz(), 14075123u);
    EXPECT_EQ(ja.Extra.Value(ExtraField::Name), "Taro Yamada");
    EXPECT_EQ(ja.Extra.Value(ExtraField::MyGrid), "JO62qm");
    EXPECT_EQ(ja.Extra.Value(ExtraField::TxPower), "100");
    EXPECT_EQ(ja.Extra.Value(ExtraField::StationCall), "DL1XYZ");
    EXPECT_EQ(ja.Extra.Value(ExtraField::Operator), "DL1XYZ");
    EXPECT_EQ(ja.Extra.TimeOff(), 12 * 3600 + 35 * 60 + 15);
    EXPECT_EQ(ja.Extra.DateOff(), day(2024, 3, 15));
    EXPECT_EQ(ja.Extra.Value(ExtraField::Dxcc), "339");
    EXPECT_EQ(ja.Extra.Value(ExtraField::ItuZone), "45");
    EXPECT_EQ(ja.Extra.Value(ExtraField::Continent), "AS");
    EXPECT_EQ(ja.Extra.Value(ExtraField::QslRcvdDate), "20240401");
    EXPECT_EQ(ja.Extra.Value("APP_QRZLOG_LOGID"), "987654321");
    EXPECT_TRUE(ConfirmedBy(ja.Extra, QslService::Lotw));
    EXPECT_EQ(QslState(ja.Extra, QslService::Eqsl, true), 'N');
    EXPECT_EQ(QslServiceDate(ja.Extra, QslService::Lotw, true), day(2024, 3, 20));
    EXPECT_FALSE(ja.Extra.Has("APP_QRZLOG_QSOCOUNT")) << "header fields are no QSO fields";
    EXPECT_FALSE(ja.Extra.Has("CALL")) << "what the record holds is not kept twice";
    EXPECT_FALSE(ja.Extra.Has(ExtraField::Mode)) << "FT8 is written back as FT8";
    EXPECT_EQ(ja.QsoNote.text(), "") << "the frequency is a field, no note";

    // The subdivisions the country data does not cover are kept as they were given.
    const TQsoRec &italy = find("I2ABC");
    EXPECT_EQ(italy.State, 0);
    EXPECT_EQ(italy.Extra.Value(ExtraField::State), "MI");
    EXPECT_EQ(italy.Mode, ModeOfName("SSB"));
    EXPECT_EQ(italy.Extra.Value(ExtraField::Submode), "USB");
    EXPECT_EQ(find("VE3ABC").Extra.Value(ExtraField::State), "ON");
    EXPECT_EQ(find("EA4XY").Extra.Value(ExtraField::State), "M");
    EXPECT_EQ(find("EA4XY").Extra.Value(ExtraField::Submode), "PSK63");
    // A state the record holds is the record's.
    const TQsoRec &us = find("K1ABC");
    EXPECT_EQ(countries.StateAbbreviation(us.State), "MA");
    EXPECT_FALSE(us.Extra.Has(ExtraField::State));
}

TEST_F(AdifRoundTrip, WeakSignalLogKeepsEveryField)
{
    importCleanly(WeakSignalLog);
    ASSERT_EQ(log->Count(), 6);
    EXPECT_EQ(lostFields(WeakSignalLog, exportAll()), std::vector<std::string>{});

    const TQsoRec &ft4 = find("K1ABD");
    EXPECT_EQ(ft4.Mode, ModeOfName("FT4"));
    EXPECT_FALSE(ft4.Extra.Has(ExtraField::Mode)) << "MFSK/FT4 is how FT4 is written";
    EXPECT_EQ(DecodeRst(ft4.RstSent), "-12");
    EXPECT_EQ(ft4.Extra.FrequencyHz(), 14081234u);
    EXPECT_EQ(ft4.QsoNote.text(), "tnx for QSO");
    // Modes the program names otherwise keep their exact names.
    EXPECT_EQ(find("OH8ABC").Mode, ModeOfName("MFSK"));
    EXPECT_EQ(find("OH8ABC").Extra.Value(ExtraField::Submode), "MFSK16");
    EXPECT_EQ(find("G3ABC").Extra.Value(ExtraField::Mode), "THRB");
    EXPECT_EQ(find("F5ABC").Extra.Value(ExtraField::Mode), "MT63");
    EXPECT_EQ(find("SM5ABC").Mode, ModeOfName("Q65"));
    EXPECT_EQ(DecodeRst(find("SM5ABC").RstRcvd), "-24") << "a dB mode takes the dB report";
}

TEST_F(AdifRoundTrip, LotwReportKeepsEveryFieldAndItsModeGroup)
{
    importCleanly(LotwReport);
    ASSERT_EQ(log->Count(), 2);
    EXPECT_EQ(lostFields(LotwReport, exportAll()), std::vector<std::string>{});

    const TQsoRec &w = find("W1ABC");
    EXPECT_EQ(countries.StateAbbreviation(w.State), "MA");
    EXPECT_TRUE(w.QslFlags & QslFlag::Cnfm);
    EXPECT_EQ(w.Extra.Value("APP_LOTW_MODEGROUP"), "DATA");
    EXPECT_EQ(w.Extra.Value("APP_LOTW_RXQSO"), "2024-03-16 08:00:00") << "the remark is no part of the value";
    const TQsoRec &ja = find("JA2ABC");
    EXPECT_EQ(ModeGroupOf(ja.Mode), 3) << "the mode group DATA is a digital mode";
    EXPECT_EQ(ja.Extra.Value(ExtraField::Mode), "DATA");
}

TEST_F(AdifRoundTrip, OwnExportReadsBackByteForByte)
{
    // Another program's files make QSOs with every kind of extended field; the
    // program's own fields are set on some.
    importCleanly(ServiceDownload + WeakSignalLog.substr(WeakSignalLog.find("<eoh>") + 5));
    importCleanly(LotwReport);
    log->SetGroupNames({"", "DXpedition", "Contest"});
    change("JA1XYZ", [](TQsoRec &r) {
        r.QslMethod = 3;
        r.Group = 2;
        r.Satellite = 4;
        r.QslFlags = static_cast<std::uint8_t>(r.QslFlags | QslFlag::QRP | QslFlag::YLop);
    });
    change("K1ABC", [](TQsoRec &r) {
        r.CustAwd = "DOK";
        r.CustValue = "B01";
        r.AwdFlags = 0x21;
        r.PrtSeqNr = 17;
        r.Group = 9; // a group without a name
    });
    change("I2ABC", [](TQsoRec &r) { r.QslFlags = static_cast<std::uint8_t>(r.QslFlags & ~QslFlag::ValidDX); });
    change("VE3ABC", [](TQsoRec &r) { r.Mode = static_cast<std::uint8_t>(ModeOfName("FSTV")); });
    change("W1ABC", [](TQsoRec &r) {
        r.CustAwd = "1010";
        r.CustValue = "12345";
    });
    config.DefQSO_Method = 1; // presets that must not be taken
    config.DefQSO_Group = 1;
    config.DefQSO_Label = 1;
    std::string first = exportAll();
    std::map<std::string, TQsoRec> before;
    for (const TQsoRec *rec : *log)
        before[rec->Call.str() + std::to_string(rec->Date)] = *rec;

    freshLog();
    importCleanly(first);
    std::string second = exportAll();
    EXPECT_EQ(second, first);
    ASSERT_EQ(log->Count(), static_cast<std::int32_t>(before.size()));
    for (const TQsoRec *rec : *log) {
        const TQsoRec &old = before[rec->Call.str() + std::to_string(rec->Date)];
        EXPECT_EQ(rec->QslMethod, old.QslMethod) << rec->Call.str();
        EXPECT_EQ(rec->Satellite, old.Satellite) << rec->Call.str();
        EXPECT_EQ(rec->CustAwd, old.CustAwd) << rec->Call.str();
        EXPECT_EQ(rec->CustValue, old.CustValue) << rec->Call.str();
        EXPECT_EQ(rec->AwdFlags, old.AwdFlags) << rec->Call.str();
        EXPECT_EQ(rec->PrtSeqNr, old.PrtSeqNr) << rec->Call.str();
        EXPECT_EQ(rec->QslFlags, old.QslFlags) << rec->Call.str();
        EXPECT_EQ(rec->Mode, old.Mode) << rec->Call.str();
        EXPECT_EQ(rec->RstRcvd, old.RstRcvd) << rec->Call.str();
        EXPECT_EQ(rec->Extra.Fields(), old.Extra.Fields()) << rec->Call.str();
        std::string group = GroupName(*log, *rec);
        EXPECT_EQ(group.empty() ? std::to_string(rec->Group) : group,
                  old.Group == 2 ? "Contest" : std::to_string(old.Group)) << rec->Call.str();
    }
}

TEST_F(AdifRoundTrip, TheExactModeGoesWithTheRecordsMode)
{
    importCleanly("<eoh>" + tag("CALL", "EA4XY") + tag("QSO_DATE", "20240318") + tag("TIME_ON", "1100") +
                  tag("BAND", "15m") + tag("MODE", "PSK") + tag("SUBMODE", "PSK63") + tag("GRIDSQUARE", "IN80dk12") +
                  tag("SRX", "10234") + "<eor>");
    AdifFieldList record = ReadAdifFields(exportAll()).records.at(0);
    EXPECT_EQ(AdifFieldValue(record, "SUBMODE"), "PSK63");
    EXPECT_EQ(AdifFieldValue(record, "GRIDSQUARE"), "IN80dk12") << "the longer locator beginning with the record's";
    EXPECT_EQ(AdifFieldValue(record, "SRX"), "10234") << "the exchange the record cuts to 4 characters";
    // A mode changed since writes the record's mode; so does a changed locator.
    change("EA4XY", [](TQsoRec &r) {
        r.Mode = static_cast<std::uint8_t>(ModeOfName("CW"));
        r.Grid = "JO62qm";
    });
    record = ReadAdifFields(exportAll()).records.at(0);
    EXPECT_EQ(AdifFieldValue(record, "MODE"), "CW");
    EXPECT_EQ(AdifFieldValue(record, "SUBMODE"), "");
    EXPECT_EQ(AdifFieldValue(record, "GRIDSQUARE"), "JO62qm");
    std::size_t modes = 0;
    for (const auto &field : record)
        modes += field.first == "MODE";
    EXPECT_EQ(modes, 1u) << "never a field twice";
}

TEST(AdifOwnFields, FlagLettersBothWays)
{
    using namespace QslFlag;
    EXPECT_EQ(AdifFlagLetters(ValidDX), "");
    EXPECT_EQ(AdifFlagLetters(Label | QRP | YLop | Cnfm), "LQYX");
    EXPECT_EQ(QslFlagsOfLetters("lq", Cnfm | YLop), Cnfm | Label | QRP | ValidDX) << "any case; Y cleared";
    EXPECT_EQ(QslFlagsOfLetters("X", Label | ValidDX), 0);
    EXPECT_EQ(QslFlagsOfLetters("", Mark | QRP), Mark | ValidDX) << "the transient mark is no flag of the file";
}

TEST_F(AdifRoundTrip, DbModeQsosWithoutReportsCountAndShowNoFigure)
{
    std::string adif = "<eoh>" + tag("CALL", "K1ABC") + tag("QSO_DATE", "20240316") + tag("TIME_ON", "2015") +
                       tag("BAND", "40m") + tag("MODE", "FT8") + "<eor>" + tag("CALL", "JA1ABC") +
                       tag("QSO_DATE", "20240316") + tag("TIME_ON", "2016") + tag("BAND", "20m") +
                       tag("MODE", "MFSK") + tag("SUBMODE", "FT4") + tag("QSL_RCVD", "Y") + "<eor>" +
                       tag("CALL", "G3ABC") + tag("QSO_DATE", "20240316") + tag("TIME_ON", "2017") +
                       tag("BAND", "20m") + tag("MODE", "SSB") + "<eor>";
    importCleanly(adif);
    for (const char *call : {"K1ABC", "JA1ABC"}) {
        const TQsoRec &rec = find(call);
        EXPECT_NE(rec.RstRcvd, 0) << call;
        EXPECT_EQ(rec.RstRcvd, DbReportGiven) << call;
        EXPECT_EQ(DecodeRst(rec.RstRcvd), "") << call << ": no made-up figure";
        EXPECT_EQ(DecodeRst(rec.RstSent), "") << call;
        EXPECT_TRUE(ReportInRange(rec.RstRcvd, rec.Mode)) << call;
        // The QSO window shows empty reports, which pass its checks.
        EXPECT_EQ(CheckReports(DecodeRst(rec.RstSent), DecodeRst(rec.RstRcvd), rec.Mode).problem,
                  ReportProblem::None);
    }
    EXPECT_EQ(find("G3ABC").RstRcvd, 59);
    // They count as the SSB QSO without a report does.
    EXPECT_EQ(MixedStatus(countryBlock("K")), asWorked);
    EXPECT_EQ(MixedStatus(countryBlock("JA")), asConfirmed);
    EXPECT_EQ(MixedStatus(countryBlock("G")), asWorked);

    // The export writes no report for them; a report without a figure is nothing typed.
    std::string exported = exportAll();
    AdifFile file = ReadAdifFields(exported);
    ASSERT_EQ(file.records.size(), 3u);
    for (const AdifFieldList &record : file.records) {
        bool phone = AdifFieldValue(record, "CALL") == "G3ABC";
        EXPECT_EQ(!AdifFieldValue(record, "RST_RCVD").empty(), phone) << recordKey(record);
    }
    EXPECT_FALSE(ReportInRange(DbReportGiven, ModeOfName("SSB")));
    EXPECT_NE(EncodeRst(""), DbReportGiven);
    EXPECT_NE(EncodeRst("-0"), DbReportGiven);
}

TEST_F(AdifRoundTrip, EveryModeOfTheEnumerationIsRead)
{
    // MODE values, SUBMODE values and former MODE values that are SUBMODEs now.
    const char *const pairs[][2] = {
        {"ARDOP", ""},      {"CHIP", "CHIP64"}, {"DOMINO", "DOMINOEX"}, {"DYNAMIC", "VARA HF"}, {"FAX", ""},
        {"FSK441", ""},     {"HELL", "FMHELL"}, {"ISCAT", "ISCAT-A"},   {"JT4", "JT4G"},         {"JT44", ""},
        {"JT6M", ""},       {"JT9", "JT9H FAST"}, {"JT65", "JT65B2"},  {"MFSK", "MFSK128L"},    {"MT63", ""},
        {"OLIVIA", "OLIVIA 32/1000"}, {"OPERA", "OPERA-BEACON"}, {"PAX", "PAX2"}, {"PSK", "8PSK1200F"},
        {"PSK", "QPSK500"}, {"PSK2K", ""},      {"Q15", ""},            {"QRA64", "QRA64E"},     {"ROS", "ROS-MF"},
        {"RTTY", "ASCI"},   {"RTTYM", ""},      {"T10", ""},            {"THOR", "THOR50X2"},    {"THRB", "THROB4"},
        {"TOR", "SITORB"},  {"V4", ""},         {"VOI", ""},            {"WINMOR", ""},          {"WSPR", ""},
        {"CW", "PCW"},      {"DIGITALVOICE", "FREEDV"}, {"DIGITALVOICE", "M17"}, {"PSK63", ""}, {"MFSK16", ""},
        {"THRBX", ""},      {"PSKFEC31", ""},   {"DOMINOF", ""},        {"CHIP128", ""},         {"HFSK", ""},
    };
    for (const auto &pair : pairs)
        EXPECT_NE(ModeOfAdif(pair[0], pair[1]), 0) << pair[0] << "/" << pair[1];
    EXPECT_EQ(ModeName(ModeOfAdif("QRA64", "QRA64E")), "Q65");
    EXPECT_EQ(ModeName(ModeOfAdif("MT63", "")), "MFSK");
    EXPECT_EQ(ModeName(ModeOfAdif("PSK63", "")), "PSK");
    EXPECT_EQ(ModeName(ModeOfAdif("VOI", "")), "SSB");
    EXPECT_EQ(ModeOfLotwGroup("phone"), ModeOfName("SSB"));
    EXPECT_EQ(ModeOfLotwGroup("DATA"), ModeOfName("RTTY"));
    EXPECT_EQ(ModeOfLotwGroup("FOO"), 0);

    std::string adif = "<eoh>";
    int minute = 0;
    for (const auto &pair : pairs) {
        std::string time = "10" + std::string(minute < 10 ? "0" : "") + std::to_string(minute);
        adif += tag("CALL", "DL1ABC") + tag("QSO_DATE", "20240316") + tag("TIME_ON", time) + tag("BAND", "20m") +
                tag("MODE", pair[0]) + (*pair[1] ? tag("SUBMODE", pair[1]) : std::string()) + "<eor>\n";
        ++minute;
    }
    importCleanly(adif);
    EXPECT_EQ(lostFields(adif, exportAll()), std::vector<std::string>{});
}

TEST_F(AdifRoundTrip, OldExportsReadAsBefore)
{
    // An export of this program before the extended fields: its call note is taken
    // whole from NOTES, and nothing it holds is kept twice.
    std::string old = "ADIF export of VELLUM <PROGRAMID:6>VELLUM <PROGRAMVERSION:3>1.0 <EOH>\r\n"
                      "<qso_date:8:d>20010203 <time_on:6>123456 <call:6>DL1ABC <mode:2>CW <band:3>20m\r\n"
                      "<rst_sent:3>599 <rst_rcvd:3>579 <cqz:2>14 <gridsquare:6>JO62qm <qsl_rcvd:1>N\r\n"
                      "<comment:8>nice sig <notes:4>Hans <eor>\r\n";
    config.DefQSO_Method = 2;
    config.DefQSO_Group = 3;
    config.DefQSO_Label = 1;
    importCleanly(old);
    const TQsoRec &dl = find("DL1ABC");
    EXPECT_EQ(dl.QslMethod, 2) << "an export without the program's own fields takes the presets";
    EXPECT_EQ(dl.Group, 3);
    EXPECT_TRUE(dl.QslFlags & QslFlag::Label);
    EXPECT_EQ(dl.QsoNote.text(), "nice sig");
    EXPECT_EQ(log->Notes().NoteOf("DL1ABC"), "Hans");
    EXPECT_TRUE(dl.Extra.empty()) << dl.Extra.size();
}

// --- text of every script, import notes, ADIF 3.1.6 -------------------------------------

/// Each record's fields with their values as the bytes of the file (line breaks
/// as LF), for comparing exports byte for byte.
std::vector<std::map<std::string, std::string>> rawRecords(const std::string &text)
{
    AdifInput input(text);
    SkipAdifHeader(input);
    input.text = AdifText::Cp1252; // the bytes as they stand
    std::vector<std::map<std::string, std::string>> records(1);
    AdifTag tag;
    while (ReadAdifTag(input, tag)) {
        if (tag.name == "EOR")
            records.emplace_back();
        else
            records.back()[tag.name] = tag.value;
    }
    records.pop_back();
    return records;
}

// A logger's UTF-8 file (byte counts) with names, QTHs, comments and a postal
// address of several lines in Finnish, Spanish, French, Polish, Russian and Japanese.
const std::string WorldNames =
    "Log4OM V2 export\r\n<ADIF_VER:5>3.1.4 <PROGRAMID:5>LOG4OM <EOH>\r\n" + tag("CALL", "OH2ABC") +
    tag("QSO_DATE", "20240401") + tag("TIME_ON", "101500") + tag("BAND", "20m") + tag("MODE", "SSB") +
    tag("NAME", "Matti Meikäläinen") + tag("QTH", "Petäjävesi") +
    tag("ADDRESS", "Kirkkotie 1\r\n41900 Petäjävesi\r\nFinland") + "<EOR>\r\n" + tag("CALL", "EA1XYZ") +
    tag("QSO_DATE", "20240401") + tag("TIME_ON", "102000") + tag("BAND", "20m") + tag("MODE", "SSB") +
    tag("NAME", "José ORDOÑEZ") + tag("QTH", "A Coruña") + tag("COMMENT", "¡Muchas gracias! 73 · 88") + "<EOR>\r\n" +
    tag("CALL", "VE2ABC") + tag("QSO_DATE", "20240401") + tag("TIME_ON", "103000") + tag("BAND", "40m") +
    tag("MODE", "CW") + tag("NAME", "Jean-François") + tag("QTH", "Montréal") + "<EOR>\r\n" + tag("CALL", "SP9ABC") +
    tag("QSO_DATE", "20240401") + tag("TIME_ON", "104000") + tag("BAND", "40m") + tag("MODE", "CW") +
    tag("NAME", "Paweł Żółkiewski") + tag("QTH", "Łódź") + "<EOR>\r\n" + tag("CALL", "UA3ABC") +
    tag("QSO_DATE", "20240401") + tag("TIME_ON", "105000") + tag("BAND", "20m") + tag("MODE", "CW") +
    tag("NAME", "Иван Петров") + tag("QTH", "Москва") + tag("COMMENT", "Спасибо за QSO") + "<EOR>\r\n" +
    tag("CALL", "JA1ABC") + tag("QSO_DATE", "20240401") + tag("TIME_ON", "110000") + tag("BAND", "15m") +
    tag("MODE", "FT8") + tag("NAME", "山田太郎") + tag("QTH", "東京都千代田区") + tag("COMMENT", "ありがとう 73") +
    "<EOR>\r\n";

TEST_F(AdifRoundTrip, TextOfEveryScriptComesBackByteForByte)
{
    importCleanly(WorldNames);
    ASSERT_EQ(log->Count(), 6);
    EXPECT_EQ(log->Notes().NoteOf("OH2ABC").substr(0, 17), "Matti Meik\xE4l\xE4inen") << "cp1252 in the record";
    EXPECT_EQ(find("UA3ABC").QsoNote.text(), "??????? ?? QSO") << "what cp1252 cannot hold shows as ?";

    std::string first = exportAll();
    EXPECT_NE(first.find("<NAME:21>Иван Петров"), std::string::npos) << "lengths count bytes";
    EXPECT_EQ(first.find("APP_VELLUM_UTF8"), std::string::npos) << "the kept text is the field's own value";
    std::vector<std::map<std::string, std::string>> original = rawRecords(WorldNames), exported = rawRecords(first);
    ASSERT_EQ(exported.size(), original.size());
    for (const auto &record : original) {
        auto same = std::find_if(exported.begin(), exported.end(),
                                 [&](const auto &out) { return out.at("CALL") == record.at("CALL"); });
        ASSERT_NE(same, exported.end()) << record.at("CALL");
        for (const auto &[name, value] : record) {
            bool recordField =
                name == "CALL" || name == "QSO_DATE" || name == "TIME_ON" || name == "BAND" || name == "MODE";
            std::string written = same->count(name) ? same->at(name) : "(missing)";
            EXPECT_TRUE(recordField || written == value) << record.at("CALL") << " " << name << ": " << written;
        }
    }

    // The program's own export reads back the same, and an edit of a field makes the kept text stale.
    freshLog();
    importCleanly(first);
    EXPECT_EQ(exportAll(), first);
    change("UA3ABC", [](TQsoRec &r) { r.QsoNote.set("Moscow"); });
    EXPECT_NE(exportAll().find("<comment:6>Moscow"), std::string::npos);
}

TEST_F(AdifRoundTrip, AnOlderExportOfThisProgramIsReadAsCp1252)
{
    importCleanly("ADIF export of VELLUM <PROGRAMID:6>VELLUM <PROGRAMVERSION:3>1.0 <EOH>\r\n"
                  "<qso_date:8:d>20010203 <time_on:6>123456 <call:6>OH2ABC <mode:2>CW <band:3>20m\r\n"
                  "<comment:10>Pet\xE4j\xE4vesi <notes:5>Matti <eor>\r\n");
    EXPECT_EQ(find("OH2ABC").QsoNote.text(), "Pet\xE4j\xE4vesi");
    EXPECT_NE(exportAll().find("<comment:12>Petäjävesi"), std::string::npos) << "written as UTF-8 now";
}

TEST_F(AdifRoundTrip, ImportNotesNeverTravelAsTheComment)
{
    // A postal address of several lines whose count takes each CR LF as one
    // character, as some loggers write it, and a comment after it.
    std::string address = "x==============\r\n===============\r\n====";
    std::string shortCount = "<ADDRESS:" + std::to_string(address.size() - 2) + ">" + address + " ";
    // A file written with CR LF whose line ends became a lone LF since.
    std::string converted = "<NOTES:19>line1\nline2\nline3\n";
    // A field the import cannot take: an error entry in front of the note.
    ImportResult result =
        import("<EOH>" + tag("CALL", "K1ABC") + tag("QSO_DATE", "20240401") + tag("TIME_ON", "1200") +
               tag("BAND", "20m") + tag("MODE", "SSB") + shortCount + tag("COMMENT", "POTA K-8269") + "<EOR>" +
               tag("CALL", "K1ABD") + tag("QSO_DATE", "20240401") + tag("TIME_ON", "1201") + tag("MODE", "SSB") +
               tag("BAND", "99m") + converted + tag("COMMENT", "hello") + "<EOR>");
    EXPECT_EQ(result.counters.errors, 1) << result.summary;
    EXPECT_EQ(find("K1ABC").QsoNote.text(), "POTA K-8269") << "a valid file gives no error entry";
    EXPECT_EQ(find("K1ABC").Extra.Value("ADDRESS"), "x==============\n===============\n====");
    EXPECT_EQ(find("K1ABD").Extra.Value("NOTES"), "line1\nline2\nline3");
    EXPECT_EQ(find("K1ABD").QsoNote.text(), "Error:Band=99m|hello");

    std::string first = exportAll();
    EXPECT_NE(first.find("<comment:11>POTA K-8269"), std::string::npos) << first;
    EXPECT_NE(first.find("<comment:5>hello"), std::string::npos) << "the error text is no comment";
    EXPECT_EQ(first.find("<comment:20>Error"), std::string::npos);
    EXPECT_NE(first.find("<APP_VELLUM_IMPORT_ERRORS:14>Error:Band=99m"), std::string::npos);
    EXPECT_NE(first.find("<ADDRESS:38>x==============\r\n===============\r\n===="), std::string::npos);

    // Read back, the note holds the error text again; exported again, the same file.
    freshLog();
    import(first);
    EXPECT_EQ(find("K1ABD").QsoNote.text(), "Error:Band=99m|hello");
    EXPECT_EQ(exportAll(), first);
}

TEST_F(AdifRoundTrip, TheAdif316TestFileComesBackWhole)
{
    std::string original = readText(std::string(VELLUM_SOURCE_DIR) + "/src/exchange/tests/data/adif316-test-qsos.adi");
    // The file as its program writes it, with CR LF, and as it is stored here, with LF.
    std::string withCrLf;
    for (char c : original)
        withCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string *file : {&original, &withCrLf}) {
        freshLog();
        importCleanly(*file);
        ASSERT_EQ(log->Count(), 6191);
        std::vector<std::string> lost = lostFields(*file, exportAll());
        EXPECT_TRUE(lost.empty()) << lost.size() << " values lost, the first: " << lost.front();
    }
    // The modes and reports of ADIF 3.1.6 the record has no exact place for.
    EXPECT_EQ(ModeOfAdif("FSK", "SCAMP_FAST"), ModeOfName("RTTY"));
    EXPECT_EQ(ModeOfAdif("MTONE", "SCAMP_OO"), ModeOfName("MFSK"));
    EXPECT_EQ(ModeOfAdif("HELL", "FSKH245"), ModeOfName("HELL"));
    EXPECT_EQ(ModeOfAdif("OFDM", "RIBBIT_SMS"), ModeOfAdif("OFDM", ""));
    EXPECT_NE(ModeOfAdif("OFDM", ""), 0);
    EXPECT_TRUE(ReportInRange(*EncodeRst("57A"), ModeOfName("SSB")));
    EXPECT_TRUE(ReportInRange(*EncodeRst("579A"), ModeOfName("CW")));
    EXPECT_TRUE(ReportInRange(*EncodeRst("57A"), ModeOfName("CW")));
    EXPECT_EQ(RecordedReport("579K"), 579);
    EXPECT_EQ(RecordedReport("5nn"), 599);
    EXPECT_FALSE(RecordedReport("54554"));
}

} // namespace
} // namespace vellum::test
