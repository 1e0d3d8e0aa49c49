#include "online/serviceprotocol.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace vellum {
namespace {

const ClubLogCredentials ClubLog{"k3y&=+", "op@example.org", "p ss&word=1+2", "DL1ABC"};
const QrzCredentials Qrz{"ABCD-1234"};
const WavelogCredentials Wavelog{"http://127.0.0.1:8080/index.php/", "wl\"key\\", "7"};

// "Jörg" and "Śląsk" in UTF-8, as the ADIF writer hands them over.
const std::string Record = "<CALL:5>SP9XY<NAME:5>J\xC3\xB6rg<QTH:7>\xC5\x9Al\xC4\x85sk<COMMENT:7>a&b=c+d<EOR>";
const std::string RecordForm =
    "%3CCALL%3A5%3ESP9XY%3CNAME%3A5%3EJ%C3%B6rg%3CQTH%3A7%3E%C5%9Al%C4%85sk%3CCOMMENT%3A7%3Ea%26b%3Dc%2Bd%3CEOR%3E";

TEST(OnlineServiceNames, AreStableBothWays)
{
    for (OnlineService service : {OnlineService::ClubLog, OnlineService::Qrz, OnlineService::Wavelog})
        EXPECT_EQ(OnlineServiceFromName(OnlineServiceName(service)), service);
    EXPECT_EQ(OnlineServiceName(OnlineService::ClubLog), "clublog");
    EXPECT_EQ(OnlineServiceName(OnlineService::Qrz), "qrz");
    EXPECT_EQ(OnlineServiceName(OnlineService::Wavelog), "wavelog");
    EXPECT_EQ(OnlineServiceFromName("QRZ"), OnlineService::Qrz); // typed on the command line
    EXPECT_FALSE(OnlineServiceFromName("cloudlog"));
    EXPECT_FALSE(OnlineServiceFromName(""));
}

TEST(OnlineEncoding, FormEncodesReservedCharactersSpacesAndUtf8)
{
    EXPECT_EQ(FormEncode("a&b=c+d e"), "a%26b%3Dc%2Bd+e");
    EXPECT_EQ(FormEncode("-._~AZaz09"), "-._~AZaz09");
    EXPECT_EQ(FormEncode("J\xC3\xB6rg"), "J%C3%B6rg");
    EXPECT_EQ(FormEncode(std::string("\0\r\n%", 4)), "%00%0D%0A%25");
    EXPECT_EQ(FormBody({{"a b", "1&2"}, {"c", ""}}), "a+b=1%262&c=");
}

TEST(OnlineEncoding, FormDecodeReversesEncodeAndKeepsBrokenEscapes)
{
    std::string text = "a&b=c+d e%\xC3\xB6<EOR>";
    EXPECT_EQ(FormDecode(FormEncode(text)), text);
    EXPECT_EQ(FormDecode("100%"), "100%");
    EXPECT_EQ(FormDecode("%zz%4"), "%zz%4");
    EXPECT_EQ(FormDecode("%3c%3E"), "<>");
}

TEST(OnlineEncoding, JsonQuoteEscapesQuotesBackslashesAndControlsOnly)
{
    EXPECT_EQ(JsonQuote("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonQuote("l1\nl2\r\t\x01\x7F"), "\"l1\\nl2\\r\\t\\u0001\\u007f\"");
    EXPECT_EQ(JsonQuote("J\xC3\xB6rg </script>"), "\"J\xC3\xB6rg </script>\"");
}

// --- Club Log ------------------------------------------------------------------------

TEST(ClubLogRequests, RealtimeIsOneFormPostWithEveryField)
{
    ServiceRequest request = ClubLogRealtimeRequest(ClubLog, Record, "http://127.0.0.1:9000/");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "http://127.0.0.1:9000/realtime.php");
    EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(request.body, "email=op%40example.org&password=p+ss%26word%3D1%2B2&callsign=DL1ABC&adif=" + RecordForm +
                                "&api=k3y%26%3D%2B");
    EXPECT_EQ(ClubLogRealtimeRequest(ClubLog, Record).url, "https://clublog.org/realtime.php");
}

TEST(ClubLogRequests, DeleteNamesTheQsoByCallDateTimeAndBandNumber)
{
    ServiceRequest request = ClubLogDeleteRequest(ClubLog, {"VP8/G3ABC", "20240229", "2359", "70CM"});
    EXPECT_EQ(request.url, "https://clublog.org/delete.php");
    EXPECT_EQ(request.body, "email=op%40example.org&password=p+ss%26word%3D1%2B2&callsign=DL1ABC"
                            "&dxcall=VP8%2FG3ABC&datetime=2024-02-29+23%3A59%3A00&bandid=70&api=k3y%26%3D%2B");
    EXPECT_NE(ClubLogDeleteRequest(ClubLog, {"K1A", "20240101", "010203", "20m"})
                  .body.find("datetime=2024-01-01+01%3A02%3A03"),
              std::string::npos);
    EXPECT_THROW(ClubLogDeleteRequest(ClubLog, {"K1A", "2024-01-01", "0102", "20m"}), std::invalid_argument);
    EXPECT_THROW(ClubLogDeleteRequest(ClubLog, {"K1A", "20240101", "12", "20m"}), std::invalid_argument);
    EXPECT_THROW(ClubLogDeleteRequest(ClubLog, {"K1A", "20240101", "1200", "submm"}), std::invalid_argument);
}

TEST(ClubLogRequests, BandNumbersComeFromTheAdifBandNameForTheBandsClubLogKnows)
{
    EXPECT_EQ(ClubLogBandId("160m"), "160");
    EXPECT_EQ(ClubLogBandId("20M"), "20");
    EXPECT_EQ(ClubLogBandId("2m"), "2");
    EXPECT_EQ(ClubLogBandId("70cm"), "70");
    EXPECT_EQ(ClubLogBandId("13CM"), "13");
    EXPECT_FALSE(ClubLogBandId("1.25m"));
    EXPECT_FALSE(ClubLogBandId("6mm"));
    EXPECT_FALSE(ClubLogBandId("70m"));
    EXPECT_FALSE(ClubLogBandId("20cm"));
    EXPECT_FALSE(ClubLogBandId("2190m"));
    EXPECT_FALSE(ClubLogBandId(""));
    EXPECT_FALSE(ClubLogBandId("m"));
    EXPECT_FALSE(ClubLogBandId("20"));
    EXPECT_FALSE(ClubLogBandId("20km"));
    EXPECT_FALSE(ClubLogBandId(".5m"));
    EXPECT_FALSE(ClubLogBandId("5.m"));
}

TEST(ClubLogRequests, BatchIsMultipartWithTheFileAndClearOnlyForAReplacement)
{
    std::string file = "ADIF export\n<EOH>\n" + Record + "\n";
    ServiceRequest merge = ClubLogBatchRequest(ClubLog, file, ClubLogBatchMode::Merge, "http://127.0.0.1:9000");
    EXPECT_EQ(merge.url, "http://127.0.0.1:9000/putlogs.php");
    const std::string b = "vellum-form-boundary-0";
    EXPECT_EQ(merge.contentType, "multipart/form-data; boundary=" + b);
    auto part = [&](const std::string &name, const std::string &value) {
        return "--" + b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    EXPECT_EQ(merge.body, part("email", ClubLog.email) + part("password", ClubLog.password) +
                              part("callsign", ClubLog.callsign) + part("api", ClubLog.apiKey) + "--" + b +
                              "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"log.adi\"\r\n"
                              "Content-Type: application/octet-stream\r\n\r\n" +
                              file + "\r\n--" + b + "--\r\n");
    ServiceRequest replace = ClubLogBatchRequest(ClubLog, file, ClubLogBatchMode::ReplaceLog);
    EXPECT_NE(replace.body.find(part("clear", "1")), std::string::npos);
    EXPECT_EQ(merge.body.find("name=\"clear\""), std::string::npos);
}

TEST(ClubLogRequests, BatchBoundaryNeverOccursInTheFileOrTheFields)
{
    ClubLogCredentials tricky = ClubLog;
    tricky.password = "vellum-form-boundary-1";
    ServiceRequest request = ClubLogBatchRequest(tricky, "<C:1>x vellum-form-boundary-0<EOR>", ClubLogBatchMode::Merge);
    EXPECT_EQ(request.contentType, "multipart/form-data; boundary=vellum-form-boundary-2");
}

TEST(ClubLogAnswers, EachStatusMapsAsTheDocumentSays)
{
    UploadOutcome ok = ReadClubLogAnswer(200, "QSO OK");
    EXPECT_EQ(ok.kind, OutcomeKind::Sent);
    EXPECT_EQ(ok.message, "QSO OK");
    EXPECT_TRUE(ok.Delivered());
    EXPECT_EQ(ReadClubLogAnswer(200, "Updated QSO\n").kind, OutcomeKind::Sent);
    UploadOutcome dupe = ReadClubLogAnswer(200, "QSO Duplicate");
    EXPECT_EQ(dupe.kind, OutcomeKind::Duplicate);
    EXPECT_TRUE(dupe.Delivered());
    UploadOutcome rejected = ReadClubLogAnswer(400, "QSO Rejected: date is in the future");
    EXPECT_EQ(rejected.kind, OutcomeKind::Rejected);
    EXPECT_EQ(rejected.message, "QSO Rejected: date is in the future");
    EXPECT_FALSE(rejected.Delivered());
    UploadOutcome denied = ReadClubLogAnswer(403, "Invalid password");
    EXPECT_EQ(denied.kind, OutcomeKind::AuthFailed);
    EXPECT_EQ(denied.message, "Invalid password");
    EXPECT_EQ(ReadClubLogAnswer(403, "").message, "access refused (HTTP 403)");
    EXPECT_EQ(ReadClubLogAnswer(401, "<html><body>Blocked</body></html>").kind, OutcomeKind::AuthFailed);
    EXPECT_EQ(ReadClubLogAnswer(500, "ADIF parser unavailable").kind, OutcomeKind::RetryLater);
    EXPECT_EQ(ReadClubLogAnswer(503, "").kind, OutcomeKind::RetryLater);
    EXPECT_EQ(ReadClubLogAnswer(429, "slow down").kind, OutcomeKind::RetryLater);
    EXPECT_EQ(ReadClubLogAnswer(0, "").kind, OutcomeKind::RetryLater);
}

TEST(ClubLogAnswers, ErrorPagesAreNeitherSentNorRejected)
{
    std::string page = "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head></html>";
    UploadOutcome proxy200 = ReadClubLogAnswer(200, "  <html><body>Captive portal</body></html>");
    EXPECT_EQ(proxy200.kind, OutcomeKind::RetryLater);
    EXPECT_EQ(proxy200.message, "unreadable answer (HTTP 200)");
    EXPECT_EQ(ReadClubLogAnswer(400, page).kind, OutcomeKind::RetryLater);
    EXPECT_EQ(ReadClubLogAnswer(502, page).kind, OutcomeKind::RetryLater);
    EXPECT_EQ(ReadClubLogAnswer(200, "").kind, OutcomeKind::Sent); // Club Log answers by status
}

TEST(ClubLogAnswers, DeleteNotFoundIsAlreadyGone)
{
    EXPECT_EQ(ReadClubLogDeleteAnswer(200, "QSO OK").kind, OutcomeKind::Sent);
    UploadOutcome gone = ReadClubLogDeleteAnswer(404, "QSO Not Deleted");
    EXPECT_EQ(gone.kind, OutcomeKind::Duplicate);
    EXPECT_EQ(gone.message, "QSO Not Deleted");
    EXPECT_EQ(ReadClubLogDeleteAnswer(404, "").message, "QSO Not Deleted");
    EXPECT_EQ(ReadClubLogDeleteAnswer(404, "<html><body>Not Found</body></html>").kind, OutcomeKind::RetryLater);
    EXPECT_EQ(ReadClubLogDeleteAnswer(403, "Invalid API key").kind, OutcomeKind::AuthFailed);
    EXPECT_EQ(ReadClubLogDeleteAnswer(500, "").kind, OutcomeKind::RetryLater);
    EXPECT_EQ(ReadClubLogAnswer(404, "QSO Not Deleted").kind, OutcomeKind::RetryLater);
}

TEST(ClubLogAnswers, BatchTakesNoDuplicateAndStopsOnForbidden)
{
    EXPECT_EQ(ReadClubLogBatchAnswer(200, "OK").kind, OutcomeKind::Sent);
    EXPECT_EQ(ReadClubLogBatchAnswer(200, "Duplicate QSOs will be merged").kind, OutcomeKind::Sent);
    UploadOutcome again = ReadClubLogBatchAnswer(403, "This log has already been uploaded");
    EXPECT_EQ(again.kind, OutcomeKind::AuthFailed);
    EXPECT_EQ(again.message, "This log has already been uploaded");
    EXPECT_EQ(ReadClubLogBatchAnswer(500, "").kind, OutcomeKind::RetryLater);
}

TEST(ClubLogAnswers, LongMessagesAreCutOnACharacterBoundary)
{
    std::string body(399, 'x');
    body += "\xC3\xB6\xC3\xB6 and more";
    UploadOutcome outcome = ReadClubLogAnswer(400, body);
    EXPECT_EQ(outcome.message, std::string(399, 'x') + "...");
}

// --- QRZ.com logbook ----------------------------------------------------------------------

TEST(QrzRequests, InsertReplaceDeleteStatusFetchBodies)
{
    ServiceRequest insert = QrzInsertRequest(Qrz, Record, QrzInsertMode::NewQso);
    EXPECT_EQ(insert.method, "POST");
    EXPECT_EQ(insert.url, "https://logbook.qrz.com/api");
    EXPECT_EQ(insert.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(insert.accept, "");
    EXPECT_EQ(insert.body, "KEY=ABCD-1234&ACTION=INSERT&ADIF=" + RecordForm);
    EXPECT_EQ(QrzInsertRequest(Qrz, Record, QrzInsertMode::ReplaceEdited).body,
              "KEY=ABCD-1234&ACTION=INSERT&ADIF=" + RecordForm + "&OPTION=REPLACE");
    EXPECT_EQ(QrzDeleteRequest(Qrz, {"101", "202"}, "http://127.0.0.1:9001/api").body,
              "KEY=ABCD-1234&ACTION=DELETE&LOGIDS=101%2C202");
    EXPECT_EQ(QrzDeleteRequest(Qrz, {"101"}, "http://127.0.0.1:9001/api").url, "http://127.0.0.1:9001/api");
    EXPECT_EQ(QrzStatusRequest(Qrz).body, "KEY=ABCD-1234&ACTION=STATUS");
    EXPECT_EQ(QrzFetchRequest(Qrz, "TYPE:ADIF,AFTERLOGID:99,MAX:250").body,
              "KEY=ABCD-1234&ACTION=FETCH&OPTION=TYPE%3AADIF%2CAFTERLOGID%3A99%2CMAX%3A250");
}

TEST(QrzAnswers, ParsedAsNamedPairsWithEncodedOrEntityValues)
{
    auto fields =
        ParseQrzAnswer("RESULT=OK&COUNT=2&ADIF=%3Ccall%3A4%3EW1AW%3Ccomment%3A3%3Ea%26b%3Ceor%3E&LOGIDS=1,2\r\n");
    EXPECT_EQ(fields["RESULT"], "OK");
    EXPECT_EQ(fields["COUNT"], "2");
    EXPECT_EQ(fields["ADIF"], "<call:4>W1AW<comment:3>a&b<eor>");
    EXPECT_EQ(fields["LOGIDS"], "1,2");
    auto entities = ParseQrzAnswer("RESULT=OK&ADIF=&lt;call:4&gt;W1AW&lt;comment:5&gt;x&amp;Y=1&lt;eor&gt;&COUNT=1");
    EXPECT_EQ(entities["ADIF"], "<call:4>W1AW<comment:5>x&Y=1<eor>");
    EXPECT_EQ(entities["COUNT"], "1");
    EXPECT_TRUE(ParseQrzAnswer("").empty());
    EXPECT_TRUE(ParseQrzAnswer("<html>RESULT=OK</html>").empty());
}

TEST(QrzAnswers, InsertOutcomes)
{
    UploadOutcome ok = ReadQrzInsertAnswer(200, "RESULT=OK&LOGID=130877825&COUNT=1");
    EXPECT_EQ(ok.kind, OutcomeKind::Sent);
    EXPECT_EQ(ok.serviceId, "130877825");
    UploadOutcome replaced = ReadQrzInsertAnswer(200, "RESULT=REPLACE&LOGID=130877825&COUNT=1");
    EXPECT_EQ(replaced.kind, OutcomeKind::Sent);
    EXPECT_EQ(replaced.serviceId, "130877825");
    UploadOutcome dupe =
        ReadQrzInsertAnswer(200, "RESULT=FAIL&REASON=Unable+to+add+QSO+to+database%3A+duplicate&EXTENDED=");
    EXPECT_EQ(dupe.kind, OutcomeKind::Duplicate);
    EXPECT_EQ(dupe.message, "Unable to add QSO to database: duplicate");
    UploadOutcome refused = ReadQrzInsertAnswer(200, "RESULT=FAIL&REASON=wrong+station_callsign+for+this+logbook");
    EXPECT_EQ(refused.kind, OutcomeKind::Rejected);
    EXPECT_EQ(refused.message, "wrong station_callsign for this logbook");
    EXPECT_EQ(ReadQrzInsertAnswer(200, "RESULT=AUTH&REASON=invalid+api+key").kind, OutcomeKind::AuthFailed);
    EXPECT_EQ(ReadQrzInsertAnswer(200, "RESULT=FAIL&REASON=invalid+api+key+1234").kind, OutcomeKind::AuthFailed);
    EXPECT_EQ(ReadQrzInsertAnswer(200, "RESULT=AUTH").message, "the API key was refused");
    EXPECT_EQ(ReadQrzInsertAnswer(403, "").kind, OutcomeKind::AuthFailed);
}

TEST(QrzAnswers, GarbageEmptyAndCutAnswersAreRetried)
{
    for (std::string_view body : {"", "<html><body>500 Internal Server Error</body></html>", "RESULT", "RESULT=", "RES",
                                  "result=ok", "RESULT=MAYBE&LOGID=1"}) {
        EXPECT_EQ(ReadQrzInsertAnswer(200, body).kind, OutcomeKind::RetryLater) << body;
        EXPECT_EQ(ReadQrzDeleteAnswer(200, body).kind, OutcomeKind::RetryLater) << body;
        EXPECT_EQ(ReadQrzStatusAnswer(200, body).outcome.kind, OutcomeKind::RetryLater) << body;
        EXPECT_EQ(ReadQrzFetchAnswer(200, body).outcome.kind, OutcomeKind::RetryLater) << body;
    }
    EXPECT_EQ(ReadQrzInsertAnswer(500, "RESULT=OK&LOGID=1").kind, OutcomeKind::RetryLater);
    EXPECT_EQ(ReadQrzInsertAnswer(429, "").kind, OutcomeKind::RetryLater);
    EXPECT_EQ(ReadQrzInsertAnswer(502, "<html>Bad gateway</html>").message, "unreadable answer (HTTP 502)");
}

TEST(QrzAnswers, DeleteOutcomes)
{
    EXPECT_EQ(ReadQrzDeleteAnswer(200, "RESULT=OK&COUNT=1").kind, OutcomeKind::Sent);
    EXPECT_EQ(ReadQrzDeleteAnswer(200, "RESULT=PARTIAL&COUNT=1&LOGIDS=202").kind, OutcomeKind::Sent);
    EXPECT_EQ(ReadQrzDeleteAnswer(200, "RESULT=FAIL&REASON=logid+not+found&COUNT=0").kind, OutcomeKind::Duplicate);
    UploadOutcome confirmed = ReadQrzDeleteAnswer(200, "RESULT=FAIL&REASON=confirmed+QSOs+cannot+be+deleted");
    EXPECT_EQ(confirmed.kind, OutcomeKind::Rejected);
    EXPECT_EQ(confirmed.message, "confirmed QSOs cannot be deleted");
    EXPECT_EQ(ReadQrzDeleteAnswer(200, "RESULT=AUTH").kind, OutcomeKind::AuthFailed);
}

TEST(QrzAnswers, StatusGivesTheLogbooksData)
{
    QrzStatusAnswer nested =
        ReadQrzStatusAnswer(200, "RESULT=OK&DATA=CALLSIGN%3DDL1ABC%26COUNT%3D1234%26CONFIRMED%3D56%26OWNER%3DDL1ABC");
    EXPECT_EQ(nested.outcome.kind, OutcomeKind::Sent);
    EXPECT_EQ(nested.data["CALLSIGN"], "DL1ABC");
    EXPECT_EQ(nested.data["COUNT"], "1234");
    EXPECT_EQ(nested.data["CONFIRMED"], "56");
    QrzStatusAnswer flat = ReadQrzStatusAnswer(200, "RESULT=OK&CALLSIGN=DL1ABC&BOOKID=17&COUNT=3");
    EXPECT_EQ(flat.data["BOOKID"], "17");
    EXPECT_EQ(flat.data["COUNT"], "3");
    EXPECT_EQ(ReadQrzStatusAnswer(200, "RESULT=AUTH&REASON=invalid+api+key").outcome.kind, OutcomeKind::AuthFailed);
    EXPECT_TRUE(ReadQrzStatusAnswer(200, "RESULT=AUTH").data.empty());
}

TEST(QrzAnswers, FetchGivesTheAdifAndItsCount)
{
    QrzFetchAnswer fetched = ReadQrzFetchAnswer(
        200, "RESULT=OK&COUNT=1&ADIF=%3Ccall%3A4%3EW1AW%3Cname%3A4%3EJ%C3%B6rg%3Capp_qrzlog_status%3A1%3EC%3Ceor%3E");
    EXPECT_EQ(fetched.outcome.kind, OutcomeKind::Sent);
    EXPECT_EQ(fetched.count, 1);
    EXPECT_EQ(fetched.adif, "<call:4>W1AW<name:4>J\xC3\xB6rg<app_qrzlog_status:1>C<eor>");
    QrzFetchAnswer none = ReadQrzFetchAnswer(200, "RESULT=FAIL&REASON=no+log+entries+found&COUNT=0");
    EXPECT_EQ(none.outcome.kind, OutcomeKind::Sent);
    EXPECT_EQ(none.count, 0);
    EXPECT_TRUE(none.adif.empty());
    EXPECT_EQ(ReadQrzFetchAnswer(200, "RESULT=FAIL&REASON=user+does+not+have+a+valid+subscription").outcome.kind,
              OutcomeKind::AuthFailed);
    EXPECT_EQ(ReadQrzFetchAnswer(200, "RESULT=FAIL&REASON=invalid+option").outcome.kind, OutcomeKind::Rejected);
    EXPECT_EQ(ReadQrzFetchAnswer(200, "RESULT=OK&COUNT=12abc&ADIF=").outcome.kind, OutcomeKind::RetryLater);
    EXPECT_EQ(ReadQrzFetchAnswer(200, "RESULT=OK&COUNT=99999999999999999999&ADIF=").outcome.kind,
              OutcomeKind::RetryLater);
}

// --- Wavelog / Cloudlog -----------------------------------------------------------------------

TEST(WavelogRequests, QsoIsJsonWithTheEscapedRecord)
{
    ServiceRequest request = WavelogQsoRequest(Wavelog, "<CALL:4>W1AW<COMMENT:6>\"q\"\\\n<EOR>");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "http://127.0.0.1:8080/index.php/api/qso");
    EXPECT_EQ(request.contentType, "application/json");
    EXPECT_EQ(request.accept, "application/json");
    EXPECT_EQ(request.body, "{\"key\":\"wl\\\"key\\\\\",\"station_profile_id\":\"7\",\"type\":\"adif\","
                            "\"string\":\"<CALL:4>W1AW<COMMENT:6>\\\"q\\\"\\\\\\n<EOR>\"}");
    EXPECT_NE(WavelogQsoRequest(Wavelog, Record).body.find("J\xC3\xB6rg"), std::string::npos);
}

TEST(WavelogAnswers, CreatedDuplicateAndRefusals)
{
    EXPECT_EQ(ReadWavelogAnswer(201, R"({"status":"created","type":"adif","string":"<call:4>W1AW<eor>",
                                         "adif_count":1,"adif_errors":0,"messages":[]})")
                  .kind,
              OutcomeKind::Sent);
    EXPECT_EQ(ReadWavelogAnswer(200, R"({"status":"created"})").kind, OutcomeKind::Sent);
    UploadOutcome dupe = ReadWavelogAnswer(
        201, R"({"status":"created","adif_errors":1,"messages":["Duplicate for W1AW at 2024-01-01 12:00:00"]})");
    EXPECT_EQ(dupe.kind, OutcomeKind::Duplicate);
    EXPECT_EQ(dupe.message, "Duplicate for W1AW at 2024-01-01 12:00:00");
    EXPECT_EQ(ReadWavelogAnswer(400, R"({"status":"abort","messages":["Duplicate for K1A"]})").kind,
              OutcomeKind::Duplicate);
    UploadOutcome key = ReadWavelogAnswer(401, R"({"status":"failed","reason":"missing api key"})");
    EXPECT_EQ(key.kind, OutcomeKind::AuthFailed);
    EXPECT_EQ(key.message, "missing api key");
    EXPECT_EQ(
        ReadWavelogAnswer(400, R"({"status":"failed","reason":"station id does not belong to the API key"})").kind,
        OutcomeKind::AuthFailed);
    UploadOutcome bad =
        ReadWavelogAnswer(201, R"({"status":"created","adif_errors":1,"messages":["Date\/time is invalid \u00fc"]})");
    EXPECT_EQ(bad.kind, OutcomeKind::Rejected);
    EXPECT_EQ(bad.message, "Date/time is invalid \xC3\xBC");
    EXPECT_EQ(ReadWavelogAnswer(400, R"({"status":"failed","reason":"wrong JSON"})").message, "wrong JSON");
    EXPECT_EQ(ReadWavelogAnswer(400, R"({"status":"failed"})").message, "QSO refused (status failed)");
}

TEST(WavelogAnswers, GarbageEmptyCutAndServerErrorsAreRetried)
{
    for (std::string_view body :
         {"", "<html><body>Database error</body></html>", R"({"status":"created")", R"({"status":)", "[]",
          "\"created\"", R"({"status":"created"} trailing)", R"({"reason":"no status"})", "{\"status\":\"\\ud83d"}) {
        EXPECT_EQ(ReadWavelogAnswer(201, body).kind, OutcomeKind::RetryLater) << body;
    }
    EXPECT_EQ(ReadWavelogAnswer(500, R"({"status":"created"})").kind, OutcomeKind::RetryLater);
    EXPECT_EQ(ReadWavelogAnswer(429, "").kind, OutcomeKind::RetryLater);
    EXPECT_EQ(ReadWavelogAnswer(403, "<html>Forbidden</html>").kind, OutcomeKind::AuthFailed);
    EXPECT_EQ(ReadWavelogAnswer(201, std::string(10000, '[') + std::string(10000, ']')).kind, OutcomeKind::RetryLater);
}

TEST(WavelogAnswers, SurrogatePairsBecomeOneCharacter)
{
    UploadOutcome outcome = ReadWavelogAnswer(400, R"({"status":"failed","reason":"\ud83d\udce1 \ud800x"})");
    EXPECT_EQ(outcome.message, "\xF0\x9F\x93\xA1 \xEF\xBF\xBDx");
}

// --- Every reader on random bytes ------------------------------------------------------------

TEST(OnlineAnswers, RandomBytesNeverCrashAndAreNeverDelivered)
{
    std::mt19937 random(52);
    const std::string alphabet = "RESULT=OK&LOGID{}[]\":,\\u0123 status created<html>%+\r\n";
    for (int round = 0; round < 3000; ++round) {
        std::string body(random() % 200, '\0');
        for (char &c : body)
            c = round % 2 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        // Random bytes at 5xx: nothing counts as delivered, nothing is refused for good.
        for (const UploadOutcome &outcome :
             {ReadClubLogAnswer(500, body), ReadClubLogDeleteAnswer(500, body), ReadClubLogBatchAnswer(502, body),
              ReadQrzInsertAnswer(503, body), ReadQrzDeleteAnswer(500, body), ReadQrzStatusAnswer(500, body).outcome,
              ReadQrzFetchAnswer(500, body).outcome, ReadWavelogAnswer(500, body)}) {
            EXPECT_EQ(outcome.kind, OutcomeKind::RetryLater) << body;
        }
        // At 200 only a well-formed answer may count; the readers must not crash.
        ReadClubLogAnswer(200, body);
        ReadClubLogDeleteAnswer(404, body);
        ReadQrzInsertAnswer(200, body);
        ReadQrzFetchAnswer(200, body);
        ReadQrzStatusAnswer(200, body);
        ReadWavelogAnswer(201, body);
        ParseQrzAnswer(body);
        if (body.find('=') == std::string::npos) {
            EXPECT_EQ(ReadQrzInsertAnswer(200, body).kind, OutcomeKind::RetryLater) << body;
        }
        if (body.find('{') == std::string::npos) {
            EXPECT_EQ(ReadWavelogAnswer(201, body).kind, OutcomeKind::RetryLater) << body;
        }
    }
}

} // namespace
} // namespace vellum
