// A recalled setup's generator codes index tables: out of their lists they get their defaults before any use.
#include <gtest/gtest.h>

#include <cmath>

#include "scope/awg/awg_model.h"
#include "scope/awg/fgen_module.h"
#include "scope/storage/setup_validate.h"

namespace {

TEST(AwgRecalledSetup, CodesOutOfTheirListsAndNumbersThatAreNotNumbersAreReplaced) {
    AwgSettingsBlock = AwgDefaultSettings;
    // A reference into the global block, so the checks below read what the validation wrote in
    // place.
    AwgChannelSettings& s = AwgSettingsBlock.outputs[1];
    s.waveform = 200;
    s.modulation.type = 9;
    s.modulation.amShape = 77;
    s.modulation.fmNoiseRate = 250;
    s.editor.saveSlot = 4;
    s.editor.pointCount = 100000;
    // NaN compares false with both ends of a range, so a plain below-or-above test would let it
    // through.
    s.frequency = std::nan("");
    s.amplitude = 1e30f;
    AwgSettingsBlock.coupling.tracking = 3;
    FgenOutputs[0].waveform = 3;
    FgenEntry[0].preset = 200;

    Setup_ValidateRecords();
    EXPECT_EQ(s.waveform, static_cast<std::uint8_t>(AwgWaveform::Square));
    EXPECT_EQ(s.modulation.type, 0);
    EXPECT_EQ(s.modulation.amShape, 0);
    // Unlike the type and shape codes, which fall back to 0, a rate of 250 ends at the last entry
    // of its list.
    EXPECT_EQ(s.modulation.fmNoiseRate, AwgNoiseRateCount - 1);
    EXPECT_EQ(s.editor.saveSlot, 0);
    EXPECT_EQ(s.editor.pointCount, 1024u);
    EXPECT_EQ(s.frequency, 100'000);
    // 1e30 is a finite number, yet it is replaced by 0.5 and not pulled to the nearest limit.
    EXPECT_EQ(s.amplitude, 0.5f);
    EXPECT_EQ(AwgSettingsBlock.coupling.tracking, 0);
    EXPECT_EQ(FgenOutputs[0].waveform, 0);
    EXPECT_EQ(FgenEntry[0].preset, 5);

    // What is in range stays as it was.
    AwgSettingsBlock = AwgDefaultSettings;
    AwgSettingsBlock.outputs[0].waveform = static_cast<std::uint8_t>(AwgWaveform::Cardiac);
    AwgSettingsBlock.outputs[0].frequency = 123.456;
    Setup_ValidateRecords();
    EXPECT_EQ(AwgSettingsBlock.outputs[0].waveform, static_cast<std::uint8_t>(AwgWaveform::Cardiac));
    // Exact equality is meant: 123.456 rounded through a float on the way would already differ.
    EXPECT_EQ(AwgSettingsBlock.outputs[0].frequency, 123.456);
}

}  // namespace
