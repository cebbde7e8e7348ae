// The generator's .UAW files: what they hold, and which files are no wave at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scope/awg/awg_arb.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_wave_files.h"

namespace {

std::vector<std::uint8_t> RampFile(std::uint32_t points) {
    AwgSettingsBlock = AwgDefaultSettings;
    Awg_Output(0).frequency = 1234.5;
    Awg_Output(0).amplitude = 1.5f;
    Awg_Output(0).editor.newShape = static_cast<std::uint8_t>(AwgModShape::Ramp);
    Awg_Output(0).editor.newPointCount = points;
    Awg_GenerateShape(0);
    return Awg_WaveFileBytes(0);
}

TEST(AwgWaveFile, HoldsTheHeaderAndThePointsAsSamples) {
    const auto bytes = RampFile(3);
    ASSERT_EQ(bytes.size(), AwgWaveHeaderBytes + 6);
    const auto sample = [&](int i) {
        std::int16_t value;
        std::memcpy(&value, &bytes[AwgWaveHeaderBytes + 2 * i], 2);
        return value;
    };
    EXPECT_EQ(sample(0), -32764);
    EXPECT_EQ(sample(1), 8191 * 4 - 32764);
    EXPECT_EQ(sample(2), 32764);
    const auto file = Awg_ParseWaveFile(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->frequency, 1234.5);
    EXPECT_EQ(file->amplitude, 1.5f);
    // The format stores the top code as 32764, which reads back one code lower.
    EXPECT_EQ(file->codes, (std::vector<std::uint16_t>{0, 8191, 16382}));
}

TEST(AwgWaveFile, AFileThatIsNoWholeWaveIsRefused) {
    auto bytes = RampFile(100);
    EXPECT_FALSE(Awg_ParseWaveFile(std::span(bytes).first(AwgWaveHeaderBytes - 1)));
    EXPECT_FALSE(Awg_ParseWaveFile(std::span(bytes).first(bytes.size() - 2)));  // fewer points than it says
    auto notANumber = bytes;
    const double nan = std::nan("");
    std::memcpy(&notANumber[40], &nan, sizeof nan);
    EXPECT_FALSE(Awg_ParseWaveFile(notANumber));
    // A count beyond the largest is the largest, and a file of that many points is needed.
    const std::int32_t huge = 1'000'000;
    std::memcpy(&bytes[76], &huge, sizeof huge);
    EXPECT_FALSE(Awg_ParseWaveFile(bytes));
}

}  // namespace

namespace {

TEST(AwgArbCsv, TheStatedExampleLoadsItsFourPoints) {
    const auto csv =
        Awg_ParseArbCsv("Start:,0,\r\nLength:,4,\r\nSample Rate:,4000,\r\n0,\r\n32767,\r\n0,\r\n-32764,\r\n");
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->codes, (std::vector<std::uint16_t>{8191, 16382, 8191, 0}));
    EXPECT_EQ(csv->sampleRate / csv->codes.size(), 1000);
}

TEST(AwgArbCsv, ALengthOutsideTheTableOrMissingLinesAreRefused) {
    for (const char* text : {
             "Start:,0,\r\nLength:,16385,\r\nSample Rate:,4000,\r\n",
             "Start:,0,\r\nLength:,1,\r\nSample Rate:,4000,\r\n5,\r\n",
             "Start:,0,\r\nLength:,0,\r\nSample Rate:,4000,\r\n",
             "Start:,0,\r\nLength:,3,\r\nSample Rate:,4000,\r\n1,\r\n2,\r\n",  // a point short
             "Start:,0,\r\nLength:,2,\r\nSample Rate:,0,\r\n1,\r\n2,\r\n",     // no rate to divide
             "Length:,2,\r\nSample Rate:,10,\r\n1,\r\n2,\r\n",                 // no start
             "Start:,0,\r\nLength:,2.5,\r\nSample Rate:,10,\r\n1,\r\n2,\r\n3,\r\n",
         }) {
        EXPECT_FALSE(Awg_ParseArbCsv(text)) << text;
    }
}

}  // namespace
