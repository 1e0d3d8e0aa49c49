// The hamlib daemons' settings, commands and model listings (from the installed
// rigctl and rotctl themselves), and the list of serial devices present.

#include "station/daemonsetup.h"

#include "logstore/paths.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vellum {
namespace {

namespace fs = std::filesystem;

std::string outputOf(const std::string &command)
{
    std::string text;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return text;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    pclose(pipe);
    return text;
}

const DaemonModel *findModel(const std::vector<DaemonModel> &models, int number)
{
    auto it = std::ranges::find(models, number, &DaemonModel::number);
    return it == models.end() ? nullptr : &*it;
}

TEST(DaemonModels, TheInstalledListingsReadWithMakerAndModel)
{
    const std::vector<DaemonModel> rigs = ParseDaemonModels(outputOf("rigctl -l"));
    ASSERT_GT(rigs.size(), 100u) << "every rig of the listing";
    const DaemonModel *dummy = findModel(rigs, 1);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->manufacturer, "Hamlib");
    EXPECT_EQ(dummy->model, "Dummy");
    const DaemonModel *netrig = findModel(rigs, 2);
    ASSERT_NE(netrig, nullptr);
    EXPECT_EQ(netrig->model, "NET rigctl") << "a model name with a blank inside";
    EXPECT_TRUE(std::ranges::all_of(rigs, [](const DaemonModel &m) { return !m.manufacturer.empty(); }));

    const std::vector<DaemonModel> rotators = ParseDaemonModels(outputOf("rotctl -l"));
    ASSERT_NE(findModel(rotators, 1), nullptr);
    EXPECT_EQ(findModel(rotators, 1)->model, "Dummy");
    EXPECT_GT(rotators.size(), 20u);
}

TEST(DaemonModels, ColumnsFollowTheHeaderAndOtherLinesArePassedOver)
{
    const std::string listing = "warning: something\r\n"
                                "  Rig #  Mfg        Model          Version   Status\r\n"
                                "      7  Acme Co    Box 9000 Pro   1.0       Beta\r\n"
                                "     x1  Acme       Broken         1.0       Beta\n"
                                "\n"
                                "     12  Kenwood    TS-2000        2.0       Stable\n";
    const std::vector<DaemonModel> models = ParseDaemonModels(listing);
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0].number, 7);
    EXPECT_EQ(models[0].manufacturer, "Acme Co");
    EXPECT_EQ(models[0].model, "Box 9000 Pro");
    EXPECT_EQ(models[1].Caption(), "12  Kenwood TS-2000");
    EXPECT_TRUE(ParseDaemonModels("     1  Hamlib  Dummy\n").empty()) << "no header: no columns";
}

TEST(DaemonModels, TheFilterKeepsModelsHoldingEveryWordInAnyCase)
{
    const std::vector<DaemonModel> rigs = ParseDaemonModels(outputOf("rigctl -l"));
    const std::vector<DaemonModel> dummies = FilterDaemonModels(rigs, "dummy");
    ASSERT_FALSE(dummies.empty());
    EXPECT_NE(findModel(dummies, 1), nullptr);
    EXPECT_TRUE(std::ranges::all_of(dummies, [](const DaemonModel &m) { return m.Caption().find("Dummy") != std::string::npos; }));
    const std::vector<DaemonModel> kenwood = FilterDaemonModels(rigs, " KENWOOD  ts-2000 ");
    ASSERT_EQ(kenwood.size(), 1u);
    EXPECT_EQ(kenwood[0].model, "TS-2000");
    EXPECT_EQ(FilterDaemonModels(rigs, "").size(), rigs.size());
    EXPECT_TRUE(FilterDaemonModels(rigs, "no such radio anywhere").empty());
}

TEST(DaemonSettings, SavedAndReadBackWithDefaultsForWhatIsMissing)
{
    test::TempDir dir;
    const std::string file = (fs::path(dir.path()) / "DAEMONS.INI").string();
    EXPECT_EQ(LoadDaemonSettings(file), DaemonSettingsFile{}) << "no file: the defaults";
    DaemonSettingsFile settings;
    settings.radio = {1, 38400, "127.0.0.1:4600"};
    settings.rotator = {202, 9600, ""};
    SaveDaemonSettings(settings, file);
    EXPECT_EQ(LoadDaemonSettings(file), settings);

    std::ofstream(file) << "[RADIO]\nMODEL=-5\nSPEED=fast\n";
    const DaemonSettingsFile odd = LoadDaemonSettings(file);
    EXPECT_EQ(odd.radio.model, 0) << "a negative model starts nothing";
    EXPECT_EQ(odd.radio.speed, 0);
    EXPECT_EQ(odd.radio.address, "");
}

TEST(DaemonSettings, TheCommandNamesModelDeviceSpeedAndAddress)
{
    EXPECT_EQ(DaemonArguments({1, 19200, ""}, "/dev/ttyUSB0", "localhost", 4600),
              (std::vector<std::string>{"-m", "1", "-r", "/dev/ttyUSB0", "-s", "19200", "-T", "127.0.0.1", "-t", "4600"}));
    EXPECT_EQ(DaemonArguments({202, 0, ""}, "", "10.0.0.2", 4533),
              (std::vector<std::string>{"-m", "202", "-T", "10.0.0.2", "-t", "4533"}))
        << "no device, no speed: the daemon's defaults";
    EXPECT_STREQ(DaemonProgram(DaemonKind::Radio), "rigctld");
    EXPECT_STREQ(DaemonListProgram(DaemonKind::Rotator), "rotctl");
}

TEST(SerialDevices, TheNamesByIdComeFirstElseTheTtyDevices)
{
    test::TempDir dir;
    const fs::path root = dir.path();
    for (const char *name : {"ttyS0", "ttyUSB1", "ttyACM0", "ttyAMA0", "ttySomething", "tty1", "null"})
        std::ofstream(root / name) << "";
    EXPECT_EQ(ListSerialDevices(root.string()),
              (std::vector<std::string>{(root / "ttyACM0").string(), (root / "ttyAMA0").string(),
                                        (root / "ttyS0").string(), (root / "ttyUSB1").string()}));

    fs::create_directories(root / "serial" / "by-id");
    fs::create_symlink(root / "ttyUSB1", root / "serial" / "by-id" / "usb-FTDI_FT232R_A1B2-if00-port0");
    EXPECT_EQ(ListSerialDevices(root.string()),
              (std::vector<std::string>{(root / "serial" / "by-id" / "usb-FTDI_FT232R_A1B2-if00-port0").string()}));
    EXPECT_TRUE(ListSerialDevices((root / "missing").string()).empty());
}

} // namespace
} // namespace vellum
