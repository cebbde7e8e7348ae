// The simple module's limits, level search and tuning words.
#include <gtest/gtest.h>

#include <tuple>

#include "base/number_format.h"
#include "scope/awg/fgen_menu_keys.h"
#include "scope/awg/fgen_module.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"

namespace {

class FunctionModule : public testing::Test {
protected:
    FunctionModule() {
        FgenCurrentOutput = 0;
        FgenOutputs[0] = {};
        FgenEntry[0] = {};
        FgenCal[0] = {};
        FgenCalLevels[0] = {};
        Awg_FgenDeriveLevels();
    }
    static FgenWaveSettings& Wave() { return Menu_GetAwgFreqRecord(); }
    static void Select(FgenWaveform waveform) { FgenOutputs[0].waveform = static_cast<std::int16_t>(waveform); }
};

TEST_F(FunctionModule, FullScaleAmplitudeIsDerivedAtStart) {
    EXPECT_EQ(FgenOutputs[0].waves[0].amplitude, 100);
    EXPECT_EQ(FgenDerived[0].sine.shift, 90);
    EXPECT_EQ(FgenDerived[0].sine.floor, -80);
}

// Each waveform has its record; a recalled setup may hold any waveform code, and every reader and writer of the
// record gets one all the same: an unknown waveform counts as sine.
TEST_F(FunctionModule, EveryWaveformCodeHasARecord) {
    for (const auto& [code, record] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {500, 0}}) {
        FgenOutputs[0].waveform = static_cast<std::int16_t>(code);
        EXPECT_EQ(&Wave(), &FgenOutputs[0].waves[static_cast<std::size_t>(record)]) << code;
    }
}

TEST_F(FunctionModule, TriangleHoldsFrequencyAndEntry) {
    Select(FgenWaveform::Triangle);
    Wave().frequency = 800e3;
    FgenEntry[0].preset = 8;
    FgenEntry[0].cursor = 1;
    Awg_FgenSelectWaveform();
    EXPECT_EQ(Wave().frequency, 500e3);
    EXPECT_EQ(FgenEntry[0].preset, 7);
    EXPECT_EQ(FgenEntry[0].cursor, 2);
}

TEST_F(FunctionModule, OffsetLeavesLessRoomForAmplitude) {
    const struct {
        std::int16_t offset;
        std::int16_t amplitude;
    } cases[] = {{600, 66}, {601, 60}, {0, 100}};
    for (const auto& c : cases) {
        Wave().offset = c.offset;
        Wave().amplitude = 100;
        Awg_FgenClampAmplitude();
        EXPECT_EQ(Wave().amplitude, c.amplitude) << c.offset;
    }
}

TEST_F(FunctionModule, AmplitudeLimitsTheOffset) {
    Wave().amplitude = 100;
    Wave().offset = 400;
    Awg_FgenClampOffset();
    EXPECT_EQ(Wave().offset, 225);
    Wave().amplitude = 10;
    Wave().offset = -2000;
    Awg_FgenClampOffset();
    EXPECT_EQ(Wave().offset, -750);
}

TEST_F(FunctionModule, LowRangeBounds) {
    FgenOutputs[0].lowRange = 1;
    for (const auto& [from, to] : {std::pair{20, 10}, {-90, -80}}) {
        Wave().offset = 0;
        Wave().amplitude = static_cast<std::int16_t>(from);
        Awg_FgenClampAmplitude();
        EXPECT_EQ(Wave().amplitude, to) << from;
    }
}

TEST_F(FunctionModule, SquareDutyFollowsFrequency) {
    Select(FgenWaveform::Square);
    for (const auto& [frequency, from, to] : {std::tuple{2.5e6, 80, 70}, {100e3, 4, 5}, {4e6, 50, 50}}) {
        Wave().frequency = frequency;
        Wave().duty = static_cast<std::int16_t>(from);
        Awg_FgenClampDuty();
        EXPECT_EQ(Wave().duty, to) << frequency;
    }
}

// The duty key shows the duty cycle of a square only.
TEST_F(FunctionModule, TheDutyKeyShowsTheDutyOfASquareOnly) {
    Menu_RegisterAll();
    const MenuItemRecord& duty = Menu_KeyOf(SideMenu::ModuleGeneratorOutput1, 4);
    Select(FgenWaveform::Square);
    Wave().duty = 30;
    EXPECT_EQ(duty.value(), "30%");
    Select(FgenWaveform::Sine);
    EXPECT_EQ(duty.value(), "");
}

// The frequency shows five significant digits, under "User" when it is none of the presets, the amplitude three and
// the offset four, each with the prefix that its size takes (the offset counted from millivolts).
TEST_F(FunctionModule, TheFrequencyAmplitudeAndOffsetKeysShowTheirDigits) {
    Menu_RegisterAll();
    Wave().frequency = 12'345'678;
    Awg_FgenEntryPreset() = 0;
    EXPECT_EQ(Menu_KeyOf(SideMenu::ModuleGeneratorOutput1, 1).value(), "User\n12.345MHz");
    Awg_FgenEntryPreset() = 1;
    const struct {
        double frequency;
        const char* text;
    } frequencies[] = {{12'345'678, "12.345MHz"}, {1000, "1.0000kHz"}, {0.5, "500.00mHz"}};
    for (const auto& c : frequencies) {
        Wave().frequency = c.frequency;
        EXPECT_EQ(Menu_KeyOf(SideMenu::ModuleGeneratorOutput1, 1).value(), c.text) << c.frequency;
    }
    const struct {
        std::int16_t code;
        const char* text;
    } amplitudes[] = {{100, "3.00Vpp"}, {5, "150mVpp"}, {0, "0.00mVpp"}};
    for (const auto& c : amplitudes) {
        Wave().amplitude = c.code;  // 30 mV a code at a full scale of 100
        EXPECT_EQ(Menu_KeyOf(SideMenu::ModuleGeneratorOutput1, 2).value(), c.text) << c.code;
    }
    const struct {
        std::int16_t code;
        const char* text;
    } offsets[] = {{1000, "1.333V"}, {-300, "-400.0mV"}, {3, "4.000mV"}, {0, "0.000mV"}};
    for (const auto& c : offsets) {
        Wave().offset = c.code;  // 1.333334 mV a unit
        EXPECT_EQ(Menu_KeyOf(SideMenu::ModuleGeneratorOutput1, 3).value(), c.text) << c.code;
    }
}

TEST_F(FunctionModule, BestLevelMeetsTheCalibratedScale) {
    Wave().amplitude = 100;
    EXPECT_EQ(Awg_FgenBestLevel(), 100);
    FgenCalLevels[0].sine = 110;  // the module needs more code for full scale
    EXPECT_EQ(Awg_FgenBestLevel(), 110);
    FgenCalLevels[0].sine = 0;  // a blank flash stands for nominal, not a division by zero
    EXPECT_EQ(Awg_FgenBestLevel(), 100);
}

TEST_F(FunctionModule, TuningWordRoundsUp) {
    EXPECT_EQ(Awg_FgenTuningWord(1000, 4), 13334u);
    FgenCal[0].clock = 0;  // the default clock stands in
    EXPECT_EQ(Awg_FgenTuningWord(1000, 4), 13334u);
}

// The level keys of an output's settings take the knob and close the presets; the duty key of a sine is refused; and
// every press shows the frequency, amplitude and offset again, the duty only for a square.
TEST_F(FunctionModule, EachSettingsKeyTakesTheKnobAndShowsTheSettingsAgain) {
    Menu_RegisterAll();
    const auto savedMenus = MenuState;
    MenuState.bottom = BottomMenu::ModuleGenerator1;
    MenuState.side = SideMenu::ModuleGeneratorOutput1;
    struct Case {
        FgenWaveform waveform;
        int key;
        int knobKey;
        std::uint32_t redrawn;  // side items, bit 0 for item 1
    };
    const Case cases[] = {
        {FgenWaveform::Sine, 2, 2, 0b0111},
        {FgenWaveform::Sine, 3, 3, 0b0111},
        {FgenWaveform::Square, 4, 4, 0b1111},
        {FgenWaveform::Sine, 4, 1, 0},  // refused: the knob stays where it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Select(c.waveform);
        Menu_SetKnobKey(1);
        SideItemRedrawMask = 0;
        Menu_SideKeyAction(SideMenu::ModuleGeneratorOutput1, c.key);
        EXPECT_EQ(Menu_KnobKey(), c.knobKey);
        EXPECT_EQ(SideItemRedrawMask & 0x1F, c.redrawn);
    }
    MenuState = savedMenus;
    MenuRequests.clear();
}

// The module's keys and its calibration page give their values in one form: significant digits, cut, and the unit of
// the prefix the value reaches from its row's start.
TEST(FgenTexts, ValuesHaveTheirDigitsAndThePrefixedUnitOfTheirRow) {
    const struct {
        double value;
        int digits, start;
        std::span<const std::string_view> units;
        const char* text;
    } cases[] = {
        {3.0, 3, FgenVoltPrefix, FgenVoltUnits, "3.00V"},
        {3.0 / 7, 3, FgenVoltPrefix, FgenVoltUnits, "428mV"},
        {1250, 4, FgenMillivoltPrefix, FgenVoltUnits, "1.250V"},
        {12'500, 5, FgenHertzPrefix, Fmt_FrequencyUnits, "12.500kHz"},
        {25e9, 5, FgenHertzPrefix, Fmt_FrequencyUnits, "25.000GHz"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fgen_EngineeringText(c.value, c.digits, c.start, c.units), c.text) << c.value;
}

}  // namespace
