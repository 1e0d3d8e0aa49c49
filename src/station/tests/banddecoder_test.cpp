// The band decoder: the byte of each band and the printer port it goes out on.

#include "station/banddecoder.h"

#include "config/configrecord.h"
#include "logstore/services.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vellum {
namespace {

TEST(BandDecoder, BytesWithinTheChosenRange)
{
    EXPECT_EQ(BandDecoderByte(1, 1), 1);
    EXPECT_EQ(BandDecoderByte(9, 1), 129);
    EXPECT_FALSE(BandDecoderByte(10, 1)) << "6m lies outside 160m-10m";
    EXPECT_EQ(BandDecoderByte(10, 2), 0);
    EXPECT_EQ(BandDecoderByte(14, 3), 65);
    EXPECT_FALSE(BandDecoderByte(9, 3));
    EXPECT_FALSE(BandDecoderByte(15, 2)) << "no byte for satellites";
    ParallelPortOutput missing("/nonexistent/parport9");
    EXPECT_FALSE(missing.Write(1));
}

TEST(BandDecoder, AMissingPortIsReportedOnceAndOnlyWhenTheDecoderIsChosen)
{
    if (std::filesystem::exists("/dev/parport2"))
        GTEST_SKIP() << "this machine has a third printer port";
    TConfigRecord config = BuiltInConfig();
    config.F_Band_Port = 3;
    config.F_Band_sel = 1;
    RecordingNotifier notifier;
    BandDecoderOutput decoder(config, notifier);
    config.F_Band_type = 1; // "None"
    decoder.OperatingBandChanged(5);
    EXPECT_TRUE(notifier.shown.empty()) << "no decoder chosen: no port is opened";
    config.F_Band_type = 2; // "Top Ten"
    decoder.OperatingBandChanged(15);
    decoder.OperatingBandChanged(10);
    EXPECT_TRUE(notifier.shown.empty()) << "satellites and bands outside 160m-10m send nothing";
    decoder.OperatingBandChanged(5);
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].text, "Could not open CW driver");
    EXPECT_EQ(notifier.shown[0].kind, MessageKind::Warning);
    decoder.OperatingBandChanged(6);
    EXPECT_EQ(notifier.shown.size(), 1u) << "once in the decoder's life, not at every band change";
}

} // namespace
} // namespace vellum
