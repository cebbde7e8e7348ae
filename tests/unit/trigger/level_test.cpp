#include <gtest/gtest.h>

#include "base/casts.h"
#include "scope/acq/handshake.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/level_markers.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/math/math_settings.h"
#include "scope/search/search_setup.h"
#include "scope/trigger/search_level.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/position.h"
#include "scope/vertical/scale.h"
#include "unit/sim/capture_rig.h"

namespace {

constexpr auto Ch1 = TriggerSource::Ch1;

class Level : public testing::Test {
protected:
    void TearDown() override {
        Channels = DefaultChannels;
        Trigger = {};
        SearchSettings = {};
        MathSettings = {};
        Trig_RebuildDerived();
    }
};

TEST_F(Level, StepsBySquaresAndStopsAtTheScreenEdge) {
    Trig_StepLevel(3, Ch1);
    EXPECT_EQ(Trigger.level[0], 9);
    EXPECT_EQ(Trig_LevelText(Ch1), "36mV");
    Channels[0].position = 20;
    Trig_StepLevel(15, Ch1);
    EXPECT_EQ(Trigger.level[0], 80);
    Trig_StepLevel(-15, Ch1);
    EXPECT_EQ(TriggerFirstStage.level[0], -120);
}

// The fraction that a change of scale left stays with a step that the screen edge stops, and goes with a step that
// turns toward zero.
TEST_F(Level, AStepKeepsTheFractionAtTheEdgeAndDropsItTowardZero) {
    Trig_StoreLevel(Ch1, LevelKind::Main, 99.4f);
    Trig_StepLevel(2, Ch1);
    EXPECT_FLOAT_EQ(TriggerLevelTable[0], 100.4f);
    EXPECT_EQ(Trigger.level[0], 100);
    Trig_StepLevel(-1, Ch1);
    EXPECT_FLOAT_EQ(TriggerLevelTable[0], 100.0f);
}

TEST_F(Level, TheExternalLevelSpeedsUpFarOutAndHasLessRangeWithAcCoupling) {
    Trig_StoreLevel(TriggerSource::Ext, LevelKind::Main, -2500);
    Trig_StepLevel(2, TriggerSource::Ext);
    EXPECT_EQ(Trig_LevelText(TriggerSource::Ext), "-12.3V");
    Trigger.coupling = TriggerCoupling::Ac;
    Trig_StepLevel(1, TriggerSource::Ext);
    EXPECT_EQ(Trigger.extLevel, -499);
}

// A recalled setup gives the levels back from the record; the external input, which every window of the split
// layouts shares, gives its level to each window's record too.
TEST_F(Level, RebuildingTakesTheRecordsLevelsAndSharesTheExternalOne) {
    const auto savedWindows = TriggerChannelRecords;
    Trigger.level[1] = -40;
    Trigger.lowLevel[1] = 12;
    Trigger.extLevel = 280;
    TriggerChannelRecords[2].extLevel = -7;
    Trig_RebuildDerived();
    EXPECT_FLOAT_EQ(TriggerLevelTable[1], -40);
    EXPECT_FLOAT_EQ(TriggerLowLevelTable[1], 12);
    EXPECT_FLOAT_EQ(TriggerLevelTable[Index(TriggerSource::Ext)], 280);
    for (const TriggerSettings& window : TriggerChannelRecords) EXPECT_EQ(window.extLevel, 280);
    TriggerChannelRecords = savedWindows;
}

// The source lists show the main levels from their own table, which follows every change of a level text.
TEST_F(Level, TheSourceListsSeeEachNewMainLevelAndNotTheLowOne) {
    Trig_StepLevel(3, Ch1);
    Trig_StoreLevel(TriggerSource::Ext, LevelKind::Main, 280);
    EXPECT_EQ(TriggerSavedLevelTexts.levels[0], 9);
    EXPECT_EQ(Trig_SavedLevelText(Ch1), "36mV");
    EXPECT_EQ(TriggerSavedLevelTexts.levels[Index(TriggerSource::Ext)], 280);
    EXPECT_EQ(Trig_SavedLevelText(TriggerSource::Ext), Trig_LevelText(TriggerSource::Ext));

    Trig_StepLevel(-2, Ch1, LevelKind::Low);
    EXPECT_EQ(TriggerSavedLevelTexts.levels[0], 9);
    EXPECT_EQ(Trig_SavedLevelText(Ch1), "36mV");
    EXPECT_EQ(Trig_SavedLevelText(TriggerSource::Line), "");
}

TEST_F(Level, SourcesWithoutALevelTouchNoTable) {
    const auto before = TriggerLevelTable;
    for (const TriggerSource source : {TriggerSource::Line, TriggerSource::D15}) {
        Trig_StepLevel(5, source);
        EXPECT_EQ(Trig_LevelText(source), "");
    }
    Trig_StepLevel(0, TriggerSource::Ext, LevelKind::Low);
    EXPECT_EQ(TriggerLevelTable, before);
}

TEST_F(Level, TheScreenEdgePushesItAndGivesItBack) {
    Trig_StoreLevel(Ch1, LevelKind::Main, 90);
    for (const auto& [position, level] : {std::pair{30, 70}, {150, -50}, {20, 80}, {0, 90}, {-250, 150}, {-50, 90}}) {
        Channels[0].position = position;
        Trig_FollowPosition(0, 0, LevelKind::Main);
        EXPECT_EQ(Trigger.level[0], level) << position;
    }
}

// The edge counts what the position took in steps and gives the level back step by step; another channel's moves
// in between do not stop it from pushing.
TEST_F(Level, TheEdgeGivesBackStepByStepWhatThePositionTook) {
    Trig_StoreLevel(Ch1, LevelKind::Main, 90);
    Trig_StoreLevel(TriggerSource::Ch2, LevelKind::Main, 0);
    for (const auto& [position, level] : {std::pair{10, 90}, {40, 60}, {50, 50}, {30, 70}, {5, 90}, {40, 60}}) {
        Channels[1].position = 60;
        Trig_FollowPosition(0, 1, LevelKind::Main);
        Channels[0].position = position;
        Trig_FollowPosition(0, 0, LevelKind::Main);
        EXPECT_EQ(Trigger.level[0], level) << position;
    }
    Trig_StepLevel(-1, Ch1);
    Channels[0].position = 0;
    Trig_FollowPosition(0, 0, LevelKind::Main);
    EXPECT_EQ(Trigger.level[0], 59) << "a level set at the edge is the level, and nothing is given back";
}

// However far out a level is stored, its text shows at most 2^31 of the unit that its digits start from.
TEST_F(Level, ALevelTextStopsAtTheLargestValueItShows) {
    Channels[0].scaleIndex = static_cast<std::int8_t>(ScaleSeries.size() - 1);
    Channels[0].probeIndex = static_cast<std::int8_t>(ProbeFactor.size() - 1);
    Trig_StoreLevel(Ch1, LevelKind::Main, 1e9f);
    const std::string farOut = Trig_LevelText(Ch1);
    Trig_StoreLevel(Ch1, LevelKind::Main, 1e10f);
    EXPECT_EQ(Trig_LevelText(Ch1), farOut);
    Trig_StoreLevel(Ch1, LevelKind::Main, -1e10f);
    EXPECT_EQ(Trig_LevelText(Ch1), "-" + farOut);
}

// 50 mV/div asks for 150 pixels of the 300 mV, which the screen cannot show: the level stays at its edge.
TEST_F(Level, KeepsItsVoltageThroughScalesThatCannotShowIt) {
    Trig_StoreLevel(Ch1, LevelKind::Main, 75);  // 300 mV
    PreviousFinePercent = Channels[0].finePercent;
    for (const auto& [scale, level] : {std::pair{8, 37}, {5, 100}, {6, 100}, {13, 0}, {7, 75}}) {
        const int oldIndex = std::exchange(Channels[0].scaleIndex, static_cast<std::int8_t>(scale));
        Trig_RescaleChannelLevels(0, oldIndex, Channels[0].fineCount);
        EXPECT_EQ(Trigger.level[0], level) << scale;
    }
    EXPECT_EQ(Trig_LevelText(Ch1), "300mV");
}

// The levels move by the ratio of the scales, keeping their fraction; the voltage that was asked for wins only where
// it lies further out, as for a level that the screen edge held back. Video levels are not limited to the screen.
TEST_F(Level, ARescaleMovesTheLevelsByTheRatioOfTheScales) {
    PreviousFinePercent = Channels[0].finePercent;
    Channels[0].scaleIndex = 7;  // 100 mV/div
    Trig_StoreLevel(Ch1, LevelKind::Main, 30);
    Trig_StoreLevel(Ch1, LevelKind::Low, -30);
    TriggerLevelVolts[0] = 0;  // a voltage nearer zero than the level does not pull it in
    Channels[0].scaleIndex = 8;
    Trig_RescaleChannelLevels(0, 7, 0);
    EXPECT_FLOAT_EQ(TriggerLevelTable[0], 15);
    EXPECT_FLOAT_EQ(TriggerLowLevelTable[0], -15);
    EXPECT_EQ(Trigger.lowLevel[0], -15);

    Trigger.type = TriggerType::Video;
    Channels[0].scaleIndex = 4;  // 10 mV/div
    Trig_RescaleChannelLevels(0, 8, 0);
    EXPECT_EQ(Trigger.level[0], 300) << "twenty times as many pixels, unlimited";
}

// A split window's levels are only kept on the screen: the voltage asked for does not pull them out again, and a video
// level is held too.
TEST_F(Level, InTheSplitWindowsARescaledLevelIsOnlyKeptOnTheScreen) {
    const struct {
        DisplayLayout layout;
        TriggerType type;
        int newScale;
        std::int32_t level;
    } cases[] = {
        {DisplayLayout::Single, TriggerType::Edge, 8, 100},  // 200 mV/div: the 1 V asked for, at the edge
        {DisplayLayout::TwoWindows, TriggerType::Edge, 8, 30},
        {DisplayLayout::Single, TriggerType::Video, 4, 600},  // 10 mV/div: ten times the pixels
        {DisplayLayout::FourWindows, TriggerType::Video, 4, 100},
    };
    for (const auto& c : cases) {
        PreviousFinePercent = Channels[0].finePercent;
        Channels[0].scaleIndex = 7;  // 100 mV/div
        Trig_StoreLevel(Ch1, LevelKind::Main, 60);
        TriggerLevelVolts[0] = 1.0f;
        Trigger.type = c.type;
        DisplaySettings.displayLayout = c.layout;
        Channels[0].scaleIndex = static_cast<std::int8_t>(c.newScale);
        Trig_RescaleChannelLevels(0, 7, 0);
        DisplaySettings.displayLayout = DisplayLayout::Single;
        EXPECT_EQ(Trigger.level[0], c.level) << static_cast<int>(c.layout) << " " << c.newScale;
    }
}

TEST_F(Level, SearchLevelsFollowARecalledValueTheScaleAndTheUnitOfMath) {
    SearchSettings.level[0] = 50;
    Channels[0].scaleIndex = 8;
    PreviousFinePercent = 0;
    Search_RescaleChannelLevels(SearchSource::Ch1, 7, 0);  // from 100 mV/div
    EXPECT_EQ(SearchSettings.level[0], 25);

    Channels[0].scaleIndex = 13;
    Trig_StepSearchLevel(15, SearchSource::Ch1);
    EXPECT_EQ(Search_FormatLevelText(SearchSource::Ch1), "80V");

    MathSettings.dualOperator = MathOperation::Multiply;
    MathSettings.dualScaleIndex = 29;  // 10 m a division
    Trig_StepSearchLevel(5, SearchSource::Math);
    EXPECT_EQ(Search_FormatLevelText(SearchSource::Math), "10mVV");
}

// A level that a fine scale pushed to the edge of the screen comes back to its value on a coarser one.
TEST_F(Level, AChannelsSearchLevelIsHeldOnScreenAndComesBackToItsValue) {
    PreviousFinePercent = Channels[0].finePercent;
    Channels[0].scaleIndex = 7;  // 100 mV/div
    Trig_StepSearchLevel(-6, SearchSource::Ch1, LevelKind::Low);
    ASSERT_EQ(SearchSettings.lowLevel[0], -36);
    Channels[0].scaleIndex = 4;  // 10 mV/div: ten times the pixels, beyond the screen
    Search_RescaleChannelLevels(SearchSource::Ch1, 7, 0);
    EXPECT_EQ(SearchSettings.lowLevel[0], -100);
    Channels[0].scaleIndex = 7;
    Search_RescaleChannelLevels(SearchSource::Ch1, 4, 0);
    EXPECT_EQ(SearchSettings.lowLevel[0], -36) << "its value, not a tenth of the edge";
}

// The unit of a math level follows what math computes; the decibels have only the prefixes u to k.
TEST_F(Level, AMathLevelsUnitFollowsTheMathInForce) {
    struct Case {
        const char* what;
        void (*set)();
        int prefix;
        const char* text;
    };
    for (const Case& c : {
             Case{"dual quotient", [] { MathSettings.dualOperator = MathOperation::Divide; }, 3, "2mV/V"},
             Case{"fft decibels", [] { MathSettings.type = MathType::Fft; }, 0, "2udB"},
             Case{"fft decibels, large", [] { MathSettings.type = MathType::Fft; }, 7, "2kdB"},
             Case{"linear fft", [] { MathSettings.type = MathType::Fft, MathSettings.fftUnit = FftUnit::Linear; }, 6,
                  "2MV"},
             Case{"fft peaks of a dual math", [] { SearchSettings.type = SearchType::FftPeak; }, 4, "2dB"},
         }) {
        MathSettings = {};
        SearchSettings = {};
        c.set();
        EXPECT_EQ(Search_WriteLevelText("2", c.prefix), c.text) << c.what;
    }
}

// A search level stays inside its band whichever way it is stepped, and the band of math is as wide on both sides
// of a math waveform that lies below the centre.
TEST_F(Level, SearchLevelsStayInsideTheirBandWhereverTheyStart) {
    Channels[0].scaleIndex = 13;  // 10 V/div: +-200 pixels
    SearchSettings.level[0] = -50;
    Trig_StepSearchLevel(16, SearchSource::Ch1);
    EXPECT_EQ(SearchSettings.level[0], 200);
    SearchSettings.level[0] = 50;
    Trig_StepSearchLevel(-16, SearchSource::Ch1);
    EXPECT_EQ(SearchSettings.level[0], -200);

    MathSettings.position = -200;  // five divisions beyond it: +-325 pixels
    for (const int steps : {16, 16}) Trig_StepSearchLevel(steps, SearchSource::Math);
    EXPECT_EQ(SearchSettings.level[Index(SearchSource::Math)], 325);
    for (const int steps : {-16, -16, -16}) Trig_StepSearchLevel(steps, SearchSource::Math);
    EXPECT_EQ(SearchSettings.level[Index(SearchSource::Math)], -325);
}

// A rescale leaves a fraction of a pixel, which the knob's whole steps carry along, also where the band stops them.
TEST_F(Level, ASteppedSearchLevelKeepsTheFractionThatARescaleLeft) {
    PreviousFinePercent = Channels[0].finePercent;
    Channels[0].scaleIndex = 12;  // 5 V/div
    SearchSettings.level[0] = 25;
    Channels[0].scaleIndex = 13;  // 10 V/div: 12.5 pixels, in a band of +-200
    Search_RescaleChannelLevels(SearchSource::Ch1, 12, 0);
    ASSERT_EQ(SearchSettings.level[0], 12);
    Trig_StepSearchLevel(3, SearchSource::Ch1);
    EXPECT_EQ(SearchSettings.level[0], 21);
    EXPECT_EQ(Search_FormatLevelText(SearchSource::Ch1), Chan_FormatPixels(Channels[0], 21.5f, true));

    Trig_StepSearchLevel(16, SearchSource::Ch1);
    EXPECT_EQ(SearchSettings.level[0], 200);
    EXPECT_EQ(Search_FormatLevelText(SearchSource::Ch1), Chan_FormatPixels(Channels[0], 200.5f, true))
        << "the band stops the whole pixels, the fraction stays";
}

// Runt and rise/fall search no source beyond REF2; the other types keep theirs.
TEST_F(Level, RuntAndRiseFallSearchesTakeNoSourceBeyondRef2) {
    struct Case {
        SearchType type;
        SearchSource source, expected;
    };
    using enum SearchSource;
    for (const Case& c :
         {Case{SearchType::Runt, Ref3, Ref2}, Case{SearchType::RiseFall, D0, Ref2}, Case{SearchType::Runt, Ref2, Ref2},
          Case{SearchType::RiseFall, Math, Math}, Case{SearchType::Edge, Ref4, Ref4}}) {
        SearchSettings.source = c.source;
        SearchSettings.sourceListPosition = static_cast<std::uint8_t>(Index(c.source));
        Search_FixSourceForType(c.type, c.source);
        EXPECT_EQ(SearchSettings.source, c.expected) << Index(c.type) << " " << Index(c.source);
        EXPECT_EQ(SearchSettings.sourceListPosition, Index(c.expected));
    }
}

// A search level that the knob or a set moves is shown by its line for a while; keeping it in its band after a
// change of scale moves it without the line.
TEST_F(Level, AMovedSearchLevelShowsItsLine) {
    struct Case {
        const char* how;
        void (*move)();
        bool shown;
    };
    for (const auto& [how, move, shown] :
         {Case{"knob", [] { Trig_StepSearchLevel(1, SearchSource::Ch1); }, true},
          Case{"set", [] { Search_SetLevelValue(0.1, LevelKind::Main); }, true},
          Case{"kept in band", [] { Trig_StepSearchLevel(0, SearchSource::Ch1); }, false}}) {
        MarkerFlags.clear(MarkerFlag::SearchLevelChanged);
        OverlayRefreshBits.clear();
        move();
        EXPECT_EQ(MarkerFlags.test(MarkerFlag::SearchLevelChanged), shown) << how;
        EXPECT_TRUE(OverlayRefreshBits.test(OverlayRefresh::SearchLevels)) << how;
    }
}

// The presets and the 50 % action write the hardware and wait for the acquisition's pass, which this thread serves.
class LevelAction : public Level, public CaptureRig {
protected:
    LevelAction() { platform::InstallBoard(board); }
    void SetUp() override { Acq_BecomeServer(); }
};

// The TTL or ECL key of a level menu, or with no menu the remote command.
void PressPreset(LevelPreset preset, BottomMenu menu = BottomMenu::TriggerEdge, LevelKind kind = LevelKind::Main) {
    Trig_SetLevelPreset(menu, preset == LevelPreset::Ttl ? TtlPresetKey : EclPresetKey, kind);
}

TEST_F(LevelAction, PresetsTakeTheFamilysThresholdOrTheEndOfTheScreen) {
    struct Case {
        int scaleIndex, probeIndex;
        LevelPreset preset;
        int level;
    };
    for (const auto& [scaleIndex, probeIndex, preset, level] :
         {Case{7, 12, LevelPreset::Ttl, 35},    // 100 mV/div with a 10X probe: 1 V/div
          Case{11, 9, LevelPreset::Ttl, 17},    // 2 V/div: 17.5 pixels
          Case{11, 9, LevelPreset::Ecl, -16},   // -16.25
          Case{4, 9, LevelPreset::Ttl, 100},    // 10 mV/div: beyond the top
          Case{4, 9, LevelPreset::Ecl, -100}})  // and the bottom
    {
        Channels[0].scaleIndex = static_cast<std::int8_t>(scaleIndex);
        Channels[0].probeIndex = static_cast<std::uint8_t>(probeIndex);
        PressPreset(preset);
        EXPECT_EQ(Trigger.level[0], level) << scaleIndex;
        EXPECT_EQ(Trigger.levelPreset, preset);
    }
    EXPECT_FLOAT_EQ(TriggerLevelTable[0], -100);
}

// The preset keys of the runt and rise/fall menus do nothing. A remote preset of runt's or rise/fall's low level comes
// from no menu and is taken also while their own menu is shown: the command is neither refused nor dropped by what
// the screen shows.
TEST_F(LevelAction, ATwoLevelTypeTakesARemotePresetButNotItsMenusKeys) {
    Channels[0].scaleIndex = 10;  // 1 V/div: TTL is 35 pixels, ECL -32
    for (const auto& [type, menu] : {std::pair{TriggerType::Runt, BottomMenu::TriggerRunt},
                                     std::pair{TriggerType::RiseFall, BottomMenu::TriggerRiseFall}}) {
        Trigger.type = type;
        MenuState.bottom = menu;
        Trigger.level[0] = Trigger.lowLevel[0] = 3;
        PressPreset(LevelPreset::Ttl, menu);
        PressPreset(LevelPreset::Ecl, menu, LevelKind::Low);
        EXPECT_EQ(Trigger.level[0], 3) << Index(type);
        EXPECT_EQ(Trigger.lowLevel[0], 3) << Index(type);

        PressPreset(LevelPreset::Ttl, BottomMenu::None);
        PressPreset(LevelPreset::Ecl, BottomMenu::None, LevelKind::Low);
        EXPECT_EQ(Trigger.level[0], 35) << Index(type);
        EXPECT_EQ(Trigger.lowLevel[0], -32) << Index(type);
        EXPECT_EQ(Trigger.levelPreset, LevelPreset::Ecl);
    }
    MenuState.bottom = {};
}

// The preset's text is that of the level that took it; a second level keeps its own.
TEST_F(LevelAction, APresetsTextIsThatOfTheLevelItSets) {
    Channels[0].scaleIndex = 10;  // 1 V/div
    Trigger.type = TriggerType::PulseWidth;
    Trig_StoreLevel(Ch1, LevelKind::Low, -25);
    PressPreset(LevelPreset::Ttl, BottomMenu::TriggerPulseWidth);
    EXPECT_EQ(Trig_LevelText(Ch1), "1.4V");
    EXPECT_EQ(Trig_LevelText(Ch1, LevelKind::Low), "-1V");
}

// Levels set by value are held to the screen and make their texts; the channel's threshold preset then names no
// family. Both levels of a two-level type are set in one change.
TEST_F(LevelAction, LevelsSetByValueAreHeldToTheScreenAndEndTheFamilysPreset) {
    Channels[0].scaleIndex = 10;  // 1 V/div
    Trigger.type = TriggerType::Runt;
    ChannelThresholdPresets[0] = ThresholdPreset::Ttl;
    Trig_SetSourceLevels({{LevelKind::Main, 2.0f}, {LevelKind::Low, -9.0f}});
    EXPECT_EQ(Trigger.level[0], 50);
    EXPECT_EQ(Trig_LevelText(Ch1), "2V");
    EXPECT_EQ(Trig_LevelText(Ch1, LevelKind::Low), "-4V");  // the foot of the screen
    EXPECT_EQ(ChannelThresholdPresets[0], ThresholdPreset::User);
    ChannelThresholdPresets[0] = ThresholdPreset::User;
}

// A logic family's threshold may lie off the screen, as far as the scale's threshold limit, where its text says the
// limited value. The unit is that of the channel whose level it sets, whatever the trigger's source.
TEST_F(LevelAction, AThresholdPresetTakesTheFamilysLevelUpToTheScalesLimit) {
    struct Case {
        int scaleIndex;
        ProbeType probe;
        ThresholdPreset preset;
        int level;
        const char* text;
    };
    for (const auto& [scaleIndex, probe, preset, level, text] :
         {Case{4, ProbeType::Voltage, ThresholdPreset::Ttl, 2500, "1.00V"},  // 10 mV/div: 3500 pixels asked for
          Case{10, ProbeType::Voltage, ThresholdPreset::Ttl, 35, "1.40V"},
          Case{10, ProbeType::Current, ThresholdPreset::Ecl, -32, "-1.3A"},
          Case{10, ProbeType::Voltage, ThresholdPreset::Pecl, 92, "3.7V"},
          Case{10, ProbeType::Voltage, ThresholdPreset::Zero, 0, "0V"}}) {
        for (const TriggerSource source : {Ch1, TriggerSource::Ext}) {
            Trigger.source = source;
            Channels[0].scaleIndex = static_cast<std::int8_t>(scaleIndex);
            Channels[0].probeType = probe;
            Trig_SetThresholdPreset(0, preset);
            EXPECT_EQ(Trigger.level[0], level) << text;
            EXPECT_EQ(Trig_LevelText(Ch1), text) << Index(source);
            EXPECT_EQ(ChannelThresholdPresets[0], preset);
        }
    }
    ChannelThresholdPresets[0] = ThresholdPreset::User;
}

TEST_F(LevelAction, TheExternalPresetCountsFiveMillivoltSteps) {
    Trigger.source = TriggerSource::Ext;
    Trigger.extProbeIndex = 9;  // 1X
    PressPreset(LevelPreset::Ecl);
    EXPECT_EQ(Trigger.extLevel, -260);
    EXPECT_EQ(Trig_LevelText(TriggerSource::Ext), "-1.30V");
}

// Without a measurement the signal counts as filling the screen, so the level goes to the middle of it, less one.
// The threshold of the logic and setup/hold inputs is left where it is.
TEST_F(LevelAction, FiftyPercentWithoutAMeasurementCentresOnTheScreen) {
    Channels[0].position = 20;
    Trig_SetLevel50Percent(SideMenu::TriggerLevel, Level50PercentKey);
    EXPECT_EQ(Trigger.level[0], -21);

    Channels[1].position = -30;
    for (const TriggerType type : {TriggerType::Logic, TriggerType::SetupHold}) {
        Trigger.level[1] = 0;
        Trigger.type = type;
        Trigger.thresholdSource = TriggerSource::Ch2;
        Trig_SetLevel50Percent(SideMenu::TriggerLevel, Level50PercentKey);
        EXPECT_EQ(Trigger.level[1], 0) << static_cast<int>(type);
    }
}

// A position step that the scale's limit cuts short leaves the levels where they are; the next step that the limit
// does not cut takes them along again.
TEST_F(LevelAction, APositionStoppedAtItsLimitLeavesTheLevels) {
    Channels[0].scaleIndex = 7;  // 100 mV/div: positions within +-1250
    Channels[0].position = 1240;
    Trig_StoreLevel(Ch1, LevelKind::Main, 100 - 1240);
    Chan_StepPosition(0, 20);
    EXPECT_EQ(Channels[0].position, 1250);
    EXPECT_EQ(Trigger.level[0], 100 - 1240);
    EXPECT_FALSE(PositionClamped);
    Chan_StepPosition(0, 20);
    Chan_StepPosition(0, -100);
    EXPECT_EQ(Channels[0].position, 1150);
    EXPECT_EQ(Trigger.level[0], 100 - 1240) << "a level inside the screen stays";
    Chan_StepPosition(0, 200);
    Chan_StepPosition(0, -5);
    EXPECT_EQ(Trigger.level[0], 100 - 1245) << "pushed by the top edge again";
}

// In the split layouts each window triggers on its own channel: moving a channel rewrites its comparator even while
// another window is current.
TEST_F(LevelAction, ASplitWindowsLevelFollowsItsChannelWhileAnotherWindowIsCurrent) {
    DisplaySettings.displayLayout = DisplayLayout::FourWindows;
    for (int channel = 0; channel < MaxChannels; ++channel)
        TriggerChannelRecords[static_cast<std::size_t>(channel)].source = TriggerSourceOf(channel);
    Trigger.source = Ch1;
    Channels[1].display = 1;
    Trig_StoreLevel(TriggerSource::Ch2, LevelKind::Main, 30);
    Trig_WriteChannelLevels(1);
    const std::uint32_t before = read(fpga::TrigLevel[1]);
    const std::uint32_t firstWindow = read(fpga::TrigLevel[0]);

    Chan_StepPosition(1, 20);
    EXPECT_NE(read(fpga::TrigLevel[1]), before) << "the second window's comparator follows its channel";
    EXPECT_EQ(read(fpga::TrigLevel[0]), firstWindow);

    DisplaySettings = {};
    TriggerChannelRecords = {};
}

}  // namespace

// Video refuses with a message from the soft key as from the front-panel key; runt and rise/fall keep the soft key
// silent.
TEST_F(LevelAction, FiftyPercentRefusalsTellWhyExceptOnTheTwoLevelSoftKey) {
    const struct {
        TriggerType type;
        bool fromSoftKey;
        bool message;
    } cases[] = {{TriggerType::Video, true, true},
                 {TriggerType::Video, false, true},
                 {TriggerType::Runt, true, false},
                 {TriggerType::RiseFall, false, true}};
    for (const auto& c : cases) {
        PanelPaintFlags.clear(Panel::MessageBox);
        Trigger.type = c.type;
        Trigger.level[0] = 7;
        Trig_SetLevel50Percent(SideMenu::TriggerLevel, c.fromSoftKey ? Level50PercentKey : NoSideKey);
        EXPECT_EQ(PanelPaintFlags.test(Panel::MessageBox), c.message)
            << static_cast<int>(c.type) << " " << c.fromSoftKey;
        EXPECT_EQ(Trigger.level[0], 7);
    }
}

namespace {

// Inverting a channel mirrors its trace and its level marker, but the comparator keeps the same input voltage, so the
// trigger stays on the same point of the signal.
TEST_F(LevelAction, InvertingAChannelKeepsTheComparatorOnTheSameVoltage) {
    Trig_StoreLevel(Ch1, LevelKind::Main, 30);
    Trig_WriteChannelLevels(0);
    const std::uint32_t before = read(fpga::TrigLevel[0]);
    ASSERT_NE(before, read(fpga::TrigLevel[1])) << "the level must show in the code";

    Channels[0].invert = 1;
    Trig_InvertChannelLevels(0);
    EXPECT_EQ(Trig_GetLevelValue(Ch1), -30 * Trig_LevelStepValue(Ch1)) << "the marker moves to the mirrored place";
    EXPECT_EQ(read(fpga::TrigLevel[0]), before);
}

// An inverted level beyond the screen is held at the edge and comes back when the position makes room.
TEST_F(LevelAction, AnInvertedLevelBeyondTheScreenComesBackWithThePosition) {
    Channels[0].position = 30;
    Trig_StoreLevel(Ch1, LevelKind::Main, -120);
    Trig_InvertChannelLevels(0);
    EXPECT_EQ(Trigger.level[0], 70);
    for (const auto& [position, level] : {std::pair{0, 100}, {-20, 120}, {-40, 120}}) {
        Channels[0].position = position;
        Trig_FollowPosition(0, 0, LevelKind::Main);
        EXPECT_EQ(Trigger.level[0], level) << position;
    }
}

// The LEVEL knob repaints the open side items that show the level it moves, and the trigger menu's level key.
TEST_F(LevelAction, TheLevelKnobRepaintsTheItemsThatShowTheLevel) {
    using enum BottomMenu;
    const struct {
        BottomMenu bottom;
        SideMenu side;
        std::uint32_t items, keys;
    } cases[] = {
        {TriggerEdge, SideMenu::TriggerLevel, 0b001, 0b10000},
        {TriggerPulseWidth, SideMenu::TriggerThreshold, 0b001, 0b10000},
        {TriggerEdge, SideMenu::DigitalThresholds, 0b110, 0b10000},
        {TriggerEdge, SideMenu::Bus1CanThreshold, 0b110, 0b10000},
        {TriggerEdge, SideMenu::TriggerDigitalLevel, 0b011, 0b10000},
        {Measure, SideMenu::TriggerLevel, 0, 0},
    };
    for (const auto& c : cases) {
        MenuState = {.bottom = c.bottom, .side = c.side};
        SideItemRedrawMask = BottomKeyRedrawMask = 0;
        Trig_LevelKnob(1);
        EXPECT_EQ(SideItemRedrawMask, c.items) << Index(c.side);
        EXPECT_EQ(BottomKeyRedrawMask, c.keys) << Index(c.side);
    }
    MenuState = {};
    MenuRequestState = {};
    Menu_CancelRequests();
}

// A position step moves the levels that every serial bus's threshold menu shows, the SPI lines' included, so the
// open one repaints its two level keys; the parallel bus's menu and other menus are left alone.
TEST_F(LevelAction, APositionStepRepaintsTheLevelKeysOfAnOpenBusThresholdMenu) {
    using enum SideMenu;
    const struct {
        SideMenu side;
        bool repainted;
    } cases[] = {{Bus1UartThreshold, true},      {Bus2I2cThreshold, true}, {Bus1SpiThreshold, true},
                 {Bus2SpiThreshold, true},       {Bus1CanThreshold, true}, {Bus2LinThreshold, true},
                 {Bus1ParallelThreshold, false}, {TriggerLevel, false}};
    constexpr std::uint32_t LevelKeys = 0b110;  // side keys 2 and 3
    for (const auto& c : cases) {
        MenuState = {.side = c.side};
        SideItemRedrawMask = 0;
        Chan_StepPosition(0, 1);
        EXPECT_EQ((SideItemRedrawMask & LevelKeys) == LevelKeys, c.repainted) << Index(c.side);
    }
    MenuState = {};
    MenuRequestState = {};
    Menu_CancelRequests();
}

// While the trigger's level line is on show, writing the level of the trigger's own source draws the search's lines
// again over it; the first stage of the delay type and the channels of alternate triggering do not.
TEST_F(LevelAction, AWrittenLevelWhileItsLineShowsRedrawsTheSearchLines) {
    const struct {
        const char* how;
        TriggerType type;
        bool alternate;
        bool redrawn;
    } cases[] = {
        {"edge", TriggerType::Edge, false, true},
        {"pulse width", TriggerType::PulseWidth, false, true},
        {"alternate", TriggerType::Edge, true, false},
        {"delay", TriggerType::Delay, false, false},
    };
    for (const auto& c : cases) {
        Trigger.type = c.type;
        Trigger.alternate = c.alternate;
        TriggerFirstStage.source = Ch1;
        Ovl_StartLevelLineTimers();
        OverlayRefreshBits.clear();
        Trig_WriteChannelLevels(0);
        EXPECT_EQ(OverlayRefreshBits.test(OverlayRefresh::SearchLevels), c.redrawn) << c.how;
    }
    TriggerFirstStage = {};
}

}  // namespace
