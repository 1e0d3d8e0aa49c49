#pragma once
// The fixture of the QSO entry tests: a log of a program context with the test
// country data, the entry on it, and what the entry told its window.

#include "qso/qsoentry.h"

#include "program/programcontext.h"
#include "config/configrecord.h"
#include "country/countrydata.h"
#include "country/countryfile.h"
#include "logstore/daytime.h"
#include "logstore/qsodata.h"
#include "logstore/qsoorders.h"
#include "logstore/qsotables.h"
#include "qso/countrylookups.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/testcountry.h"

#include <gtest/gtest.h>

#include <functional>

namespace vellum {

/// What the entry told its window.
struct RecordedEvents : QsoEntryEvents {
    std::vector<QsoField> focused, listsDue;
    std::vector<ExtraProblem> extraFocused;
    void FocusExtra(const ExtraProblem &problem) override { extraFocused.push_back(problem); }
    int beeps = 0, logEdits = 0, customAwardsDue = 0, contestNumber = -1, companionsDue = 0;
    void Focus(QsoField field) override { focused.push_back(field); }
    void ListDue(QsoField field) override { listsDue.push_back(field); }
    void CompanionsDue() override { ++companionsDue; }
    void Beep() override { ++beeps; }
    void LogEdited() override { ++logEdits; }
    void CustomAwardsDue() override { ++customAwardsDue; }
    void ContestNumber(int number) override { contestNumber = number; }
};

class QsoEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadCountryFile(countries, VELLUM_DEFAULT_COUNTRY_FILE, notifier));
        config = BuiltInConfig();
        config.Personal_Latitude = 52.52;
        config.Personal_Longitude = 13.405;
        config.Personal_DateFormat = 3; // yyyy-mm-dd
        config.DefQSO_Mode = 14;        // SSB
        config.DefQSO_band = 5;         // 20 m
        context = std::make_unique<ProgramContext>(config, countries, notifier, "");
        log = &context->MakeLog();
        entry = std::make_unique<QsoEntry>(*context, *log);
        entry->SetEvents(&events);
        entry->Start();
    }

    /// Types a field as a user would and leaves it.
    void type(QsoField field, const std::string &text)
    {
        entry->Edit(field, text);
        entry->Leave(field);
    }
    void addOffline(const std::string &call, const std::string &date, const std::string &time)
    {
        type(QsoField::Call, call);
        type(QsoField::Date, date);
        type(QsoField::Time, time);
        entry->EnterPressed();
    }
    std::string lastMessage() const { return notifier.shown.empty() ? "" : notifier.shown.back().text; }
    std::vector<int> labelNumbers() const
    {
        std::vector<int> numbers;
        for (const TQsoRec *q : *log)
            numbers.push_back(q->PrtSeqNr);
        return numbers;
    }

    RecordingNotifier notifier;
    TConfigRecord config;
    TCountryData countries;
    std::unique_ptr<ProgramContext> context;
    TQsoData *log = nullptr;
    RecordedEvents events;
    std::unique_ptr<QsoEntry> entry;
};

} // namespace vellum
