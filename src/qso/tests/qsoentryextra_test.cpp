// The QSO's frequency and its further fields in QSO entry: typed, followed from
// the radio and a spot, checked, stored, shown again and searched for.

#include "qsoentrytest.h"

#include "qso/qsoextraentry.h"

#include <algorithm>

namespace vellum {
namespace {

ExtraFields extra(std::initializer_list<std::pair<std::string_view, std::string_view>> fields)
{
    ExtraFields result;
    for (const auto &[name, value] : fields)
        result.Set(name, value);
    return result;
}

class QsoEntryExtraTest : public QsoEntryTest {
protected:
    int panel(std::string_view name) { return *ExtraPanelIndex(name); }
    std::string band() const { return BandLabel(entry->Index(QsoList::Band) + 1, false); }
    const TQsoRec &last() const { return *log->Get(log->Count() - 1); }
};

TEST_F(QsoEntryExtraTest, ATypedFrequencyMovesTheBandAndIsStoredAndShownAgain)
{
    entry->AddOffline();
    EXPECT_EQ(entry->Text(QsoField::Freq), "") << "a new QSO has no frequency";
    type(QsoField::Freq, " 7030,5 ");
    EXPECT_EQ(entry->Text(QsoField::Freq), "7030.5") << "a decimal comma is taken, the text shown as kHz";
    EXPECT_EQ(band(), "40m");
    EXPECT_FALSE(entry->FieldFailed(QsoField::Freq));
    addOffline("DL1ABC", "2024-03-01", "10:00");
    ASSERT_EQ(log->Count(), 1) << lastMessage();
    EXPECT_EQ(last().Extra.FrequencyHz(), 7030500u);
    EXPECT_EQ(last().Extra.Value(ExtraField::Freq), "7.0305");
    EXPECT_EQ(entry->Text(QsoField::Freq), "7030.5") << "the next QSO keeps the frequency with the band";

    // Outside every band: the band stays, the field is marked and said wrong, and no QSO is stored with it.
    type(QsoField::Freq, "27555");
    EXPECT_EQ(band(), "40m");
    EXPECT_TRUE(entry->FieldFailed(QsoField::Freq));
    EXPECT_EQ(lastMessage().rfind("The frequency 27555 kHz lies in no amateur band", 0), 0u) << lastMessage();
    addOffline("DL2ABC", "2024-03-01", "10:01");
    EXPECT_EQ(log->Count(), 1);
    EXPECT_EQ(events.focused.back(), QsoField::Freq);
    type(QsoField::Freq, "");
    addOffline("DL2ABC", "2024-03-01", "10:01");
    ASSERT_EQ(log->Count(), 2) << lastMessage();

    // Choosing another band drops a frequency it does not hold; text that is no frequency is refused.
    type(QsoField::Freq, "14074");
    EXPECT_EQ(band(), "20m");
    entry->Choose(QsoList::Band, BandOfName("40m") - 1);
    EXPECT_EQ(entry->Text(QsoField::Freq), "");
    type(QsoField::Freq, "14.07.4");
    EXPECT_EQ(lastMessage(), "Not a frequency in kHz: 14.07.4");
    EXPECT_TRUE(entry->FieldFailed(QsoField::Freq));
    type(QsoField::Freq, "");
    addOffline("DL3ABC", "2024-03-01", "10:02");
    ASSERT_EQ(log->Count(), 3) << lastMessage();
    EXPECT_FALSE(last().Extra.Has(ExtraField::Freq)) << "an empty field stores no frequency";

    entry->EscapePressed();
    entry->GoFirst();
    EXPECT_EQ(entry->Text(QsoField::Freq), "7030.5");
    entry->GoLast();
    EXPECT_EQ(entry->Text(QsoField::Freq), "");
}

TEST_F(QsoEntryExtraTest, TheRadioAndAGrabbedSpotSetTheExactFrequency)
{
    config.DefQSO_WarnOnMove = false; // a grabbed spot drops the QSO being entered
    entry->AddRealTime();
    entry->RadioReport(4, 14074.25);
    EXPECT_EQ(entry->Text(QsoField::Freq), "14074.25");
    EXPECT_EQ(band(), "20m");
    entry->RadioReport(4, 144300.125);
    EXPECT_EQ(entry->Text(QsoField::Freq), "144300.125");
    EXPECT_EQ(band(), "2m");
    entry->RadioReport(4, 27555); // no band: nothing changes
    EXPECT_EQ(entry->Text(QsoField::Freq), "144300.125");
    type(QsoField::Call, "DL1ABC");
    entry->EnterPressed();
    ASSERT_EQ(log->Count(), 1) << lastMessage();
    EXPECT_EQ(last().Extra.FrequencyHz(), 144300125u);

    ASSERT_TRUE(entry->TakeSpot("ja1xyz", BandOfName("15m"), 4, 21025.5));
    EXPECT_EQ(entry->Text(QsoField::Call), "JA1XYZ");
    EXPECT_EQ(entry->Text(QsoField::Freq), "21025.5");
    EXPECT_EQ(band(), "15m");
    ASSERT_TRUE(entry->TakeSpot("ja2xyz", BandOfName("15m"), 4));
    EXPECT_EQ(entry->Text(QsoField::Freq), "") << "a spot without frequency leaves the field empty";

    // Browsing, the radio changes nothing of the QSO shown.
    entry->EscapePressed();
    entry->GoFirst();
    entry->RadioReport(4, 14074);
    EXPECT_EQ(entry->Text(QsoField::Freq), "144300.125");
}

TEST_F(QsoEntryExtraTest, PanelFieldsAndOtherRowsAreCheckedStoredAndShownAgain)
{
    entry->AddOffline();
    type(QsoField::Call, "DL1ABC");
    entry->EditExtra(panel(ExtraField::Name), "Hans");
    entry->EditExtra(panel(ExtraField::MyGrid), "jo62");
    entry->EditExtra(panel(ExtraField::TxPower), "100");
    entry->EditExtra(panel(ExtraField::LotwSent), "y");
    entry->EditExtra(panel(ExtraField::LotwSentDate), "2024-03-05");
    entry->EditExtra(panel(ExtraField::PotaRef), "k-0001");
    int row = entry->AddExtraRow();
    entry->EditExtraRow(row, "email", "hans@example.org");

    // Each wrong text refuses the QSO, says why and points at its control.
    entry->EditExtra(panel(ExtraField::TxPower), "lots");
    type(QsoField::Date, "2024-03-01");
    type(QsoField::Time, "10:00");
    entry->EnterPressed();
    EXPECT_EQ(log->Count(), 0);
    EXPECT_EQ(lastMessage(), "Not a power in watts: lots");
    ASSERT_FALSE(events.extraFocused.empty());
    EXPECT_EQ(events.extraFocused.back().panelField, panel(ExtraField::TxPower));
    entry->EditExtra(panel(ExtraField::TxPower), "100");
    int second = entry->AddExtraRow();
    entry->EditExtraRow(second, "name", "Other");
    entry->EnterPressed();
    EXPECT_EQ(lastMessage(), "NAME has its own field in the QSO window");
    EXPECT_EQ(events.extraFocused.back().row, second);
    entry->EditExtraRow(second, "EMAIL", "other@example.org");
    entry->EnterPressed();
    EXPECT_EQ(lastMessage(), "EMAIL is given twice");
    entry->RemoveExtraRow(second);

    entry->EnterPressed();
    ASSERT_EQ(log->Count(), 1) << lastMessage();
    const ExtraFields &stored = last().Extra;
    EXPECT_EQ(stored.Value(ExtraField::Name), "Hans");
    EXPECT_EQ(stored.Value(ExtraField::MyGrid), "JO62");
    EXPECT_EQ(QslState(stored, QslService::Lotw, false), 'Y');
    EXPECT_EQ(FormatAdifDate(QslServiceDate(stored, QslService::Lotw, false)), "20240305");
    EXPECT_EQ(stored.Value(ExtraField::PotaRef), "K-0001");
    EXPECT_EQ(stored.Value(ExtraField::Email), "hans@example.org");
    EXPECT_EQ(stored.size(), 7u);
    // The next QSO keeps the station's grid and power, nothing of the worked station.
    EXPECT_EQ(entry->Extra().Text(panel(ExtraField::MyGrid)), "JO62");
    EXPECT_EQ(entry->Extra().Text(panel(ExtraField::TxPower)), "100");
    EXPECT_EQ(entry->Extra().Text(panel(ExtraField::Name)), "");
    EXPECT_TRUE(entry->Extra().Rows().empty());

    // Shown again, changed and updated: the log's QSO is replaced.
    entry->EscapePressed();
    entry->GoFirst();
    EXPECT_EQ(entry->Extra().Text(panel(ExtraField::LotwSentDate)), "2024-03-05");
    ASSERT_EQ(entry->Extra().Rows().size(), 1u);
    EXPECT_EQ(entry->Extra().Rows()[0].first, "EMAIL");
    EXPECT_FALSE(entry->FormChanged());
    entry->EditExtra(panel(ExtraField::Qth), "Berlin");
    entry->RemoveExtraRow(0);
    EXPECT_TRUE(entry->FormChanged()) << "moving away asks to keep the change";
    ASSERT_TRUE(entry->UpdateQso()) << lastMessage();
    EXPECT_EQ(log->Get(0)->Extra.Value(ExtraField::Qth), "Berlin");
    EXPECT_FALSE(log->Get(0)->Extra.Has(ExtraField::Email));
    EXPECT_EQ(log->Get(0)->Extra.Value(ExtraField::Name), "Hans");
}

TEST_F(QsoEntryExtraTest, SearchByFrequencyRangeAndName)
{
    auto add = [this](const char *call, std::uint64_t hz, const char *name) {
        ExtraFields fields;
        fields.SetFrequencyHz(hz);
        fields.Set(ExtraField::Name, name);
        test::QsoBuilder(call).date(2024, 3, 1).band(5).mode(4).with(&TQsoRec::Extra, fields).addTo(*log);
    };
    add("DL1AA", 14074000, "Hans Meier");
    add("DL1BB", 14074400, "Fritz");
    add("DL1CC", 14075000, "Johann");
    add("DL1DD", 14080000, "Hans");
    entry->RefreshFromLog();
    auto found = [this](const std::string &freq, const std::string &name) {
        entry->StartSearch(false);
        entry->Edit(QsoField::Freq, freq);
        entry->EditExtra(*ExtraPanelIndex(ExtraField::Name), name);
        if (!entry->RunSearch())
            return std::vector<std::string>();
        std::vector<std::string> calls;
        for (const TQsoRec *q : *log)
            if (entry->IsShown(*q))
                calls.push_back(q->Call.str());
        return calls;
    };
    EXPECT_EQ(found("14074", ""), (std::vector<std::string>{"DL1AA", "DL1BB"})) << "within half a kHz";
    EXPECT_EQ(found("14075-14080", ""), (std::vector<std::string>{"DL1CC", "DL1DD"}));
    EXPECT_EQ(found("", "hans"), (std::vector<std::string>{"DL1AA", "DL1DD"})) << "a part of the name";
    EXPECT_EQ(found("14070-14076", "HANS"), (std::vector<std::string>{"DL1AA"}));
    EXPECT_EQ(found("7030", ""), std::vector<std::string>());
    EXPECT_EQ(lastMessage(), "No matching QSO found");
    EXPECT_EQ(found("abc", ""), std::vector<std::string>());
    EXPECT_EQ(lastMessage(), "Not a frequency in kHz or a range of them (14070-14080): abc");
    EXPECT_EQ(entry->Mode(), QsoWindowMode::SearchEntry);

    // "Search Using Old Filter" brings back the frequency and the panel's fields.
    EXPECT_EQ(found("14074", "hans"), std::vector<std::string>{"DL1AA"});
    entry->StartSearch(true);
    EXPECT_EQ(entry->Text(QsoField::Freq), "14074");
    EXPECT_EQ(entry->Extra().Text(*ExtraPanelIndex(ExtraField::Name)), "hans");
    entry->StartSearch(false);
    EXPECT_EQ(entry->Extra().Text(*ExtraPanelIndex(ExtraField::Name)), "");
}

TEST_F(QsoEntryExtraTest, ACallbookFillsOnlyEmptyFields)
{
    entry->AddOffline();
    type(QsoField::Call, "DL1ABC");
    entry->EditExtra(*ExtraPanelIndex(ExtraField::Name), "Hans");
    EXPECT_EQ(entry->TakeCallbookData({"Johann Meier", "Berlin", "JO62qm12"}), 2);
    EXPECT_EQ(entry->Extra().Text(*ExtraPanelIndex(ExtraField::Name)), "Hans");
    EXPECT_EQ(entry->Extra().Text(*ExtraPanelIndex(ExtraField::Qth)), "Berlin");
    EXPECT_EQ(entry->Text(QsoField::Grid), "JO62qm");
    EXPECT_EQ(entry->TakeCallbookData({"X", "Y", "KO85"}), 0) << "nothing empty is left to fill";
    EXPECT_EQ(entry->Text(QsoField::Grid), "JO62qm");
}

TEST_F(QsoEntryExtraTest, TheLatestQsoOfTheCallGivesTheNameAndQth)
{
    ExtraFields older, latest;
    older.Set(ExtraField::Name, "Johann");
    latest.Set(ExtraField::Name, "Hans");
    test::QsoBuilder("DL1ABC").date(2023, 1, 1).band(5).mode(4).with(&TQsoRec::Extra, older).addTo(*log);
    test::QsoBuilder("DL1ABC").date(2024, 1, 1).band(5).mode(4).with(&TQsoRec::Extra, latest).addTo(*log);
    entry->AddOffline();
    entry->EditExtra(panel(ExtraField::Qth), "typed for another call");
    type(QsoField::Call, "DL1ABC");
    EXPECT_EQ(entry->Extra().Text(panel(ExtraField::Name)), "Hans");
    EXPECT_EQ(entry->Extra().Text(panel(ExtraField::Qth)), "") << "the worked station's fields follow the call";
    type(QsoField::Call, "DL9ZZZ");
    EXPECT_EQ(entry->Extra().Text(panel(ExtraField::Name)), "");
}

TEST(QsoExtraEntry, ShowsStoredFieldsAndReadsThemBack)
{
    ExtraFields stored = extra({{"FREQ", "14.074"}, {"NAME", "Hans"}, {"LOTW_QSLRDATE", "20240102"},
                                {"EQSL_QSLSDATE", "2024013"}, {"APP_X_Y", "1"}, {"COMMENT", "tnx"}});
    QsoExtraEntry entry;
    entry.Show(stored, DateFormat::YearMonthDay);
    EXPECT_EQ(entry.Text(*ExtraPanelIndex("name")), "Hans");
    EXPECT_EQ(entry.Text(*ExtraPanelIndex(ExtraField::LotwRcvdDate)), "2024-01-02");
    EXPECT_EQ(entry.Text(*ExtraPanelIndex(ExtraField::EqslSentDate)), "2024013") << "an unreadable date as stored";
    std::vector<QsoExtraEntry::Row> rows = entry.Rows();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<QsoExtraEntry::Row>{{"APP_X_Y", "1"}, {"COMMENT", "tnx"}})) << "FREQ has its own field";

    // A date that cannot be read is refused and nothing is written.
    ExtraFields read = extra({{"FREQ", "7.03"}, {"QTH", "x"}});
    ExtraFields before = read;
    auto problem = entry.Read(read, DateFormat::YearMonthDay);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->panelField, ExtraPanelIndex(ExtraField::EqslSentDate));
    EXPECT_TRUE(read == before);
    entry.SetText(ExtraField::EqslSentDate, "2024-01-03");
    ASSERT_FALSE(entry.Read(read, DateFormat::YearMonthDay));
    EXPECT_EQ(read.Value(ExtraField::Freq), "7.03") << "the frequency of the fields stays";
    EXPECT_FALSE(read.Has(ExtraField::Qth)) << "a field no longer typed is gone";
    EXPECT_EQ(read.Value(ExtraField::EqslSentDate), "20240103");
    EXPECT_EQ(read.Value(ExtraField::LotwRcvdDate), "20240102");
    EXPECT_EQ(read.Value("APP_X_Y"), "1");
    EXPECT_EQ(read.size(), 6u);
}

TEST(QsoExtraEntry, ChecksStatesLocatorsAndRowNames)
{
    struct Case {
        std::string_view field;
        const char *text;
        bool good;
    };
    for (const Case &c : {Case{ExtraField::LotwRcvd, "V", true}, Case{ExtraField::LotwSent, "V", false},
                          Case{ExtraField::EqslSent, "Q", true}, Case{ExtraField::MyGrid, "JO62QM12", true},
                          Case{ExtraField::MyGrid, "JO6", false}, Case{ExtraField::MyGrid, "ZZ00", false},
                          Case{ExtraField::TxPower, "0.5", true}, Case{ExtraField::TxPower, "0", false}}) {
        QsoExtraEntry entry;
        entry.SetText(c.field, c.text);
        ExtraFields fields;
        EXPECT_EQ(!entry.Read(fields, DateFormat::YearMonthDay), c.good) << c.field << " " << c.text;
    }
    QsoExtraEntry entry;
    entry.SetRow(entry.AddRow(), "bad name", "x");
    ExtraFields fields;
    auto problem = entry.Read(fields, DateFormat::YearMonthDay);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->row, 0);
    EXPECT_EQ(problem->message, "Not a field name: \"BAD NAME\"");
    entry.SetRow(0, "", "");
    EXPECT_FALSE(entry.Read(fields, DateFormat::YearMonthDay)) << "an empty row is left out";
    EXPECT_TRUE(fields.empty());
}

} // namespace
} // namespace vellum
