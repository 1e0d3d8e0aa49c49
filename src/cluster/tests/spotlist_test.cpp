// The spot list's orders, repeat rule and capacity, the spot file, the CSV
// lines, and the sound thread with a player that records what it was asked to play.

#include "cluster/spotannounce.h"
#include "cluster/spotlist.h"

#include "logstore/daytime.h"
#include "logstore/qsotables.h"
#include "logstore/fileio.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace vellum {
namespace {

// Every spot built below falls on this one day, so only the minutes of the day set spots apart in
// time.
const std::uint16_t Day = *DayNumber(2026, 12, 9);

// Builds a spot whose band is taken from the frequency in whole kHz; mode 4 prints as CW and 14 as
// SSB in the checks below, and the class defaults to 5.
TSpotRecord spot(const char *call, double kHz, int minutes, int mode = 4, char rank = '5', const char *spotter = "W3LPL")
{
    TSpotRecord s;
    s.Call = call;
    s.Freq = kHz;
    s.Band = static_cast<std::uint8_t>(BandOfFreq(static_cast<std::int64_t>(kHz)));
    s.Mode = static_cast<std::uint8_t>(mode);
    s.Date = Day;
    s.Time = static_cast<std::uint16_t>(minutes);
    s.Class = rank;
    s.Spotter = spotter;
    return s;
}

std::vector<std::string> calls(const SpotList &list)
{
    std::vector<std::string> out;
    for (std::size_t row = 0; row < list.Count(); ++row)
        out.push_back(list.At(row).Call.str());
    return out;
}

TEST(SpotList, OrdersRepeatsAndCapacity)
{
    // With a capacity of three, the fourth distinct key has to push a row out.
    SpotList list(3);
    EXPECT_EQ(list.Add(spot("K1AA", 14025, 600)), SpotAdded::Inserted);
    EXPECT_EQ(list.Add(spot("JA1B", 7005, 590, 4, '1')), SpotAdded::Inserted);
    EXPECT_EQ(list.Add(spot("DL1C", 21010, 605, 4, '3')), SpotAdded::Inserted);
    // The default order is by time: 590, 600, 605.
    EXPECT_EQ(calls(list), (std::vector<std::string>{"JA1B", "K1AA", "DL1C"}));

    // The same call on band and mode: a later spot replaces it, an older or equal one is dropped.
    EXPECT_EQ(list.Add(spot("K1AA", 14030, 610)), SpotAdded::Replaced);
    EXPECT_EQ(list.Add(spot("K1AA", 14030, 610)), SpotAdded::Dropped);
    // Time 550 is older than the 610 already kept, so it is dropped.
    EXPECT_EQ(list.Add(spot("K1AA", 14020, 550)), SpotAdded::Dropped);
    EXPECT_EQ(list.Add(spot("K1AA", 14220, 620, 14)), SpotAdded::Inserted) << "another mode is another key";
    // The list is full, so the new 620 spot pushes out JA1B at 590, leaving DL1C 605, K1AA 610 and
    // K1AA 620.
    EXPECT_EQ(calls(list), (std::vector<std::string>{"DL1C", "K1AA", "K1AA"})) << "full: the first in order went";

    list.SetOrder(SpotOrder::Frequency);
    // By frequency the rows are 14030, 14220 and 21010.
    EXPECT_EQ(calls(list), (std::vector<std::string>{"K1AA", "K1AA", "DL1C"}));
    list.Add(spot("VK9X", 28500, 700, 14));
    // VK9X at 28500 pushes out the 14030 spot.
    EXPECT_EQ(calls(list), (std::vector<std::string>{"K1AA", "DL1C", "VK9X"})) << "the lowest frequency went";
    // 21008 kHz is closest to DL1C at 21010, which is now row 1.
    EXPECT_EQ(*list.NearestTo(21008), 1u);

    // DL1C has class 3, and the other two have class 5.
    list.SetOrder(SpotOrder::Priority);
    EXPECT_EQ(list.At(2).Call.str(), "DL1C") << "the most wanted class comes last";

    // In arrival order only an exact repeat from the same spotter is dropped.
    SpotList arrivals(10);
    arrivals.SetOrder(SpotOrder::Arrival);
    EXPECT_EQ(arrivals.Add(spot("K1AA", 14025, 600)), SpotAdded::Inserted);
    // A different spotter turns the same call, band, mode and time into a new row.
    EXPECT_EQ(arrivals.Add(spot("K1AA", 14025, 600, 4, '5', "K1TTT")), SpotAdded::Inserted);
    EXPECT_EQ(arrivals.Add(spot("K1AA", 14025, 600)), SpotAdded::Dropped);
    // A different time is not a repeat, even from the same spotter.
    EXPECT_EQ(arrivals.Add(spot("K1AA", 14025, 500)), SpotAdded::Inserted);
    // Three spots went in, and LastArrival reports 3.
    EXPECT_EQ(arrivals.LastArrival(), 3);
}

TEST(SpotList, OldSpotsRemovalAndRerankingKeepTheOrder)
{
    SpotList list(10);
    list.Add(spot("OLD1", 14025, 100));
    list.Add(spot("NEW1", 14026, 700));
    list.Add(spot("OLD2", 14027, 200));
    // At time 720 with an age of 120 minutes the cut falls at 600, so the spots at 100 and 200 go
    // and 2 is returned.
    EXPECT_EQ(list.RemoveOlderThan(Day, 720, 120), 2u);
    EXPECT_EQ(calls(list), std::vector<std::string>{"NEW1"});
    list.Add(spot("NEW2", 14028, 710));
    list.SetOrder(SpotOrder::Priority);
    // Classes change in place and the list is re-sorted; NEW1 gets class 1 and NEW2 class 6, so
    // NEW1 ends last.
    list.ChangeEach([](TSpotRecord &s) { s.Class = s.Call == std::string_view("NEW1") ? '1' : '6'; });
    EXPECT_EQ(calls(list), (std::vector<std::string>{"NEW2", "NEW1"}));
    list.RemoveIf([](const TSpotRecord &s) { return s.Class == '6'; });
    EXPECT_EQ(calls(list), std::vector<std::string>{"NEW1"});
    // A later spot for NEW1 on the same band and mode still finds the remaining row and replaces
    // it.
    EXPECT_EQ(list.Add(spot("NEW1", 14025, 720)), SpotAdded::Replaced) << "the key index survives the re-ranking";
}

TEST(SpotFile, RoundTripDamageAndForeignFiles)
{
    test::TempDir dir("spotfile");
    std::string file = dir.file("VELLUM.PUT");
    std::vector<TSpotRecord> spots = {spot("K1AA", 14025.5, 600), spot("JA1B", 7005, 590)};
    spots[0].Qsx = 14030.0;
    spots[0].Remarks = "CQ UP 5";
    spots[0].Arrival = 7;
    WriteSpotFile(file, spots, false);
    std::vector<std::uint8_t> bytes = ReadWholeFile(file);
    // Six header bytes, then 89 bytes for each of the two records.
    ASSERT_EQ(bytes.size(), 6u + 2 * 89);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "\x05SPOTB");
    EXPECT_EQ(bytes[6 + 18], 4) << "call length byte at offset 18";
    EXPECT_EQ(bytes[6 + 46], '5') << "class at offset 46";
    EXPECT_EQ(bytes[6 + 85], 7) << "arrival at offset 85";

    SpotFileContents read = ReadSpotFile(file);
    ASSERT_EQ(read.state, SpotFileState::Read);
    ASSERT_EQ(read.spots.size(), 2u);
    // The record read back matches the written one byte for byte over the whole struct.
    EXPECT_EQ(std::memcmp(&read.spots[0], &spots[0], sizeof(TSpotRecord)), 0);

    // A cut-off file gives its whole records and is kept aside; so is a file of another kind.
    bytes.resize(bytes.size() - 10);
    // Dropping the last 10 bytes leaves the second record partial, so only the first is whole, and
    // these writes change it.
    bytes[6 + 89 + 0] = 0xFF, bytes[6 + 7] = 0x7F, bytes[6 + 6] = 0xF8; // the first frequency is not a number
    WriteWholeFile(file, bytes, false);
    read = ReadSpotFile(file);
    EXPECT_EQ(read.state, SpotFileState::Damaged);
    EXPECT_TRUE(read.spots.empty()) << "a frequency that is not a number is no spot";
    // The damaged file is renamed with .bad added, so nothing is left under the old name.
    EXPECT_TRUE(std::filesystem::exists(file + ".bad"));
    EXPECT_FALSE(std::filesystem::exists(file));
    WriteWholeFile(file, std::vector<std::uint8_t>{'D', 'X', 'S', 'P', 'O', 'T', 'S'}, false);
    // A file whose header does not match is reported as Incompatible and is moved aside in the
    // same way.
    EXPECT_EQ(ReadSpotFile(file).state, SpotFileState::Incompatible);
    EXPECT_TRUE(std::filesystem::exists(file + ".bad"));

    WriteSpotFile(file, {}, false);
    EXPECT_FALSE(std::filesystem::exists(file)) << "an empty list deletes the file";
    EXPECT_EQ(ReadSpotFile(file).state, SpotFileState::Missing);
}

TEST(SpotFile, CsvLines)
{
    TSpotRecord s = spot("K1AA", 14025.25, 12 * 60 + 5);
    s.Remarks = "say \"hi\", 5NN";
    // 725 minutes prints as 12:05 and 14025.25 kHz with one decimal; the remarks hold a comma and
    // quotes, so they are quoted and their inner quotes doubled.
    EXPECT_EQ(SpotCsvLine(s), "09-Dec-2026,12:05,K1AA,14025.2,CW,W3LPL,\"say \"\"hi\"\", 5NN\"");
    s.Remarks = "73 \xB7 Gr\xFC\xDF"; // cp1252, as the record holds it
    EXPECT_EQ(SpotCsvLine(s), "09-Dec-2026,12:05,K1AA,14025.2,CW,W3LPL,\"73 \xC2\xB7 Gr\xC3\xBC\xC3\x9F\"") << "UTF-8";
    // The count is given in words for none and one, and in digits otherwise.
    EXPECT_EQ(SpotsWrittenText(0), "No Spot Written");
    EXPECT_EQ(SpotsWrittenText(1), "One Spot Written");
    EXPECT_EQ(SpotsWrittenText(12), "12 Spots Written");
}

// --- announcements --------------------------------------------------------------------------

TEST(SpotAnnouncement, CwTextAndTheSoundsOfASpot)
{
    TSpotRecord s = spot("3B8/K1A", 1234567, 600, 14, '3');
    // The band is set by hand to 12, which is labelled 1.2M.
    s.Band = 12; // 1.2m
    EXPECT_EQ(CwAnnouncement(s), "<1.2M SSB 3B8/K1A> ");
    // BandModeCall opens with the bandmode word, then gives band, mode and each character of the
    // call, with the slash spoken as stroke.
    std::vector<SoundStep> steps = AnnouncementSounds(s, SpotVoice::BandModeCall, false, "/snd");
    std::vector<std::string> files;
    for (const SoundStep &step : steps)
        files.push_back(step.file);
    EXPECT_EQ(files, (std::vector<std::string>{"/snd/bandmode.WAV", "/snd/1_2m.WAV", "/snd/SSB.WAV", "/snd/3.WAV",
                                               "/snd/B.WAV", "/snd/8.WAV", "/snd/stroke.WAV", "/snd/K.WAV",
                                               "/snd/1.WAV", "/snd/A.WAV"}));
    // A 250 ms pause follows the opening word, and no pause follows a call character.
    EXPECT_EQ(steps[0].pauseAfterMs, 250);
    EXPECT_EQ(steps[3].pauseAfterMs, 0);
    s.Class = '5';
    // With the flag set the call is introduced by the callsign word; without it the first sound is
    // the call's first character.
    EXPECT_EQ(AnnouncementSounds(s, SpotVoice::Call, true, "/snd").front().file, "/snd/callsign.WAV");
    EXPECT_EQ(AnnouncementSounds(s, SpotVoice::Call, false, "/snd").front().file, "/snd/3.WAV");
    // Every sound an announcement can ask for is made by the build.
    std::vector<SpokenSound> sounds = SpokenSounds();
    auto has = [&sounds](const std::string &name) {
        return std::any_of(sounds.begin(), sounds.end(), [&name](const SpokenSound &s) { return s.name == name; });
    };
    // Band and mode numbers start at 1, and each band label and mode name has to be among the
    // built sounds.
    for (int band = 1; band < AllBandCount; ++band)
        EXPECT_TRUE(has(BandLabel(band, false)));
    for (int mode = 1; mode < AllModeCount; ++mode)
        EXPECT_TRUE(has(ModeName(mode)));
    EXPECT_TRUE(has("Country") && has("/") && has("Z") && has("0"));
}

/// Plays nothing: records the files and takes a while for each, as a real sound does.
class RecordingPlayer : public SoundPlayer {
public:
    // Runs on the sound thread; the name is stored under the lock because the test reads the list
    // from its own thread.
    bool Play(const std::string &file, const std::atomic<bool> &cancel) override
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            played.push_back(std::filesystem::path(file).filename().string());
        }
        // Takes up to 100 ms in 5 ms steps and ends early once cancel is set.
        for (int i = 0; i < 20 && !cancel; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    }
    std::vector<std::string> Played()
    {
        std::lock_guard<std::mutex> guard(lock);
        return played;
    }
    std::mutex lock;
    std::vector<std::string> played;
};

bool waitFor(const std::function<bool()> &done)
{
    // Polls every 10 ms for about ten seconds at most, then returns one last check.
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST(SpotAnnouncement, TheSoundThreadQueueCancelAndBusyCard)
{
    test::TempDir dir("sounds");
    // Only K, 1, A and B exist, so K1AB plays four files, each K1C spot plays two and AB1 plays
    // three.
    for (const char *name : {"K", "1", "A", "B"}) // "C" and the class words are missing
        test::WriteFile(SoundFile(dir.path(), name), "RIFF");
    // The player is moved into the thread, and the reference is kept to read what it played.
    auto owned = std::make_unique<RecordingPlayer>();
    RecordingPlayer &player = *owned;
    std::atomic<bool> plannedElsewhere{false};
    const std::thread::id queuing = std::this_thread::get_id();
    // The planner records whether it ever ran on a thread other than the one that queued the spot.
    Tsndthread thread(std::move(owned), [&dir, &plannedElsewhere, queuing](const TSpotRecord &s) {
        plannedElsewhere = plannedElsewhere || std::this_thread::get_id() != queuing;
        return AnnouncementSounds(s, SpotVoice::Call, false, dir.path());
    });
    thread.Queue(spot("K1AB", 14025, 600, 4, '1'));
    ASSERT_TRUE(waitFor([&player] { return player.Played().size() == 4; }));
    EXPECT_EQ(player.Played(), (std::vector<std::string>{"K.WAV", "1.WAV", "A.WAV", "B.WAV"}))
        << "missing files are skipped";
    EXPECT_FALSE(plannedElsewhere) << "the plan reads the settings: only the queuing thread may run it";

    // Twelve spots at once: the queue keeps the last ten.
    ASSERT_TRUE(waitFor([&thread] { return thread.Taken() == 1 && thread.Waiting() == 0; }));
    for (int i = 0; i < 12; ++i)
        thread.Queue(spot("K1C", 14025, 600 + i));
    // Twelve spots queued at once leave no more than the capacity waiting.
    EXPECT_LE(thread.Waiting(), Tsndthread::QueueCapacity);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Cancel after 150 ms clears what is waiting and cuts short the sound in progress.
    thread.Cancel();
    EXPECT_EQ(thread.Waiting(), 0u);
    std::size_t afterCancel = player.Played().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // 700 ms would fit several more sounds, yet at most one more may be recorded after the cancel.
    EXPECT_LE(player.Played().size(), afterCancel + 1) << "the spot being spoken stops";

    // While the sound card is taken, spots are taken off the queue unheard.
    thread.SetSoundCardBusy([] { return true; });
    std::size_t before = player.Played().size();
    std::size_t taken = thread.Taken();
    thread.Queue(spot("K1AB", 14025, 700));
    // The spot is counted as taken; the extra 100 ms gives a sound time to start if one were going
    // to.
    ASSERT_TRUE(waitFor([&thread, taken] { return thread.Taken() == taken + 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(player.Played().size(), before);

    // A cancel with nothing queued does not silence the next spot.
    thread.SetSoundCardBusy(nullptr);
    thread.Cancel();
    thread.Queue(spot("AB1", 14025, 800));
    // AB1 has three existing sound files, so three more plays show that the earlier cancel did not
    // carry over.
    EXPECT_TRUE(waitFor([&player, before] { return player.Played().size() >= before + 3; }));
}

} // namespace
} // namespace vellum
