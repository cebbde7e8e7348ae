// What bottom keys of the instrument's menus do and when they are greyed: the option pages and the keys that lead
// back from them, the segment and peak-search menus, the applications' way back to their list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/casts.h"
#include "base/text.h"
#include "platform/kit/kit.h"
#include "scope/acq/handshake.h"
#include "scope/acq/requests.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/limits/mask_menus.h"
#include "scope/apps/timed_save/timed_save.h"
#include "scope/awg/awg_arb_menus.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_menus.h"
#include "scope/awg/awg_mode_menus.h"
#include "scope/awg/awg_model.h"
#include "scope/awg/awg_numpad.h"
#include "scope/awg/fgen_module.h"
#include "scope/bus/bus_menus.h"
#include "scope/bus/parallel_bus.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/vertical_cal.h"
#include "scope/core/system_settings.h"
#include "scope/core/usb_port.h"
#include "scope/core/utility_menus.h"
#include "scope/core/view_code.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/label_names.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/dmm/dmm_display.h"
#include "scope/dmm/dmm_handcal.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/presence.h"
#include "scope/la/la_pattern_menus.h"
#include "scope/la/la_threshold.h"
#include "scope/math/fft_settings.h"
#include "scope/math/formula_settings.h"
#include "scope/math/math_menus.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_settings.h"
#include "scope/measure/measure_lists.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/search/search.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segments.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/menus/save_menus.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/storage/setup/la_trigger_settings.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/storage/system_info.h"
#include "scope/storage/waveform_record.h"
#include "scope/trigger/search_level.h"
#include "scope/trigger/side_menus.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/gui.h"
#include "scope/ui/key_face.h"
#include "scope/ui/key_places.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_painter.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/side_list.h"
#include "scope/ui/source_tags.h"
#include "sim/board.h"
#include "unit/ui/menu_fixture.h"

namespace {

class MenuCatalogue : public MenuFixture {
protected:
    void TearDown() override {
        MenuFixture::TearDown();
        HwPresence.generator = HwPresence.multimeter = HwPresence.powerSupply = false;
        DisplayModeState = DisplayMode::Normal;
        AwgBackend = AwgBackendKind::BuiltIn;
    }
    // The bottom menu is shown, as the menu update would leave it after an open.
    static void Show(BottomMenu menu) {
        MenuState.bottom = MenuState.pendingBottom = menu;
        MenuState.side = MenuState.pendingSide = SideMenu::None;
    }
    static bool Greyed(BottomMenu menu, int key) { return Menu_KeyOf(menu, key).greyed(); }
    static std::string Value(BottomMenu menu, int key) { return Menu_KeyOf(menu, key).value(); }
};

TEST_F(MenuCatalogue, OptionPagesAreGreyedWithoutTheirHardware) {
    struct Case {
        BottomMenu menu;
        int key;
        bool HardwarePresence::*fitted;
    };
    for (const Case& c : {Case{BottomMenu::Options, 2, &HardwarePresence::generator},
                          Case{BottomMenu::Options, 4, &HardwarePresence::multimeter},
                          Case{BottomMenu::Options, 5, &HardwarePresence::powerSupply},
                          Case{BottomMenu::Spectrum, 7, &HardwarePresence::generator}}) {
        HwPresence.*c.fitted = false;
        EXPECT_TRUE(Greyed(c.menu, c.key)) << static_cast<int>(c.menu) << " key " << c.key;
        HwPresence.*c.fitted = true;
        EXPECT_FALSE(Greyed(c.menu, c.key)) << static_cast<int>(c.menu) << " key " << c.key;
    }
}

// The option menu greys the keys of the modules that the model lacks, and that of the logic analyzer while no module
// with channels is plugged in; none of them is left blank.
TEST_F(MenuCatalogue, OptionKeysOfMissingModulesAreGreyed) {
    const auto hidden = [](int key) { return Menu_KeyOf(BottomMenu::Options, key).hidden(); };
    const bool module = HwPresence.laModule;
    const int channels = LaChannelCount;
    for (const auto& [present, count, greyed] : {std::tuple{false, 0, true}, {true, 0, true}, {true, 16, false}}) {
        HwPresence.laModule = present;
        LaChannelCount = count;
        EXPECT_FALSE(hidden(1));
        EXPECT_EQ(Greyed(BottomMenu::Options, 1), greyed) << present << " " << count;
    }
    for (const auto& [key, fitted] : {std::pair{2, &HardwarePresence::generator},
                                      {4, &HardwarePresence::multimeter},
                                      {5, &HardwarePresence::powerSupply}}) {
        const bool kept = HwPresence.*fitted;
        HwPresence.*fitted = false;
        EXPECT_FALSE(hidden(key)) << key;
        HwPresence.*fitted = kept;
    }
    LaChannelCount = channels;
    HwPresence.laModule = module;
}

// Save Other is a key of the English, French and Spanish menus; the other languages leave its place empty.
TEST_F(MenuCatalogue, SaveOtherIsOfferedInTheEnglishFrenchAndSpanishMenusOnly) {
    constexpr int SaveOtherKey = 7;
    const Language kept = UiLanguage;
    for (const auto& [language, offered] : {std::pair{Language::English, true},
                                            {Language::French, true},
                                            {Language::Spanish, true},
                                            {Language::German, false},
                                            {Language::Japanese, false},
                                            {Language::TraditionalChinese, false}}) {
        UiLanguage = language;
        Reset();
        Show(BottomMenu::SaveRecall);
        EXPECT_EQ(Menu_IsBottomKeyHidden(SaveOtherKey), !offered) << static_cast<int>(language);
        Menu_BottomKeyAction(BottomMenu::SaveRecall, SaveOtherKey);
        EXPECT_EQ(MenuState.pendingSide, offered ? SideMenu::SaveOther : SideMenu::None) << static_cast<int>(language);
    }
    UiLanguage = kept;
}

TEST_F(MenuCatalogue, TheOptionKeyReopensThePageLastOpenedFromTheOptionMenu) {
    HwPresence.generator = HwPresence.multimeter = HwPresence.powerSupply = true;
    Menu_RegisterAll();  // the meters' pages are declared on a model that has them
    struct Case {
        int key;
        BottomMenu page;
        BottomMenu generatorReturn;
    };
    for (const Case& c :
         {Case{2, BottomMenu::Generator, BottomMenu::None}, Case{4, BottomMenu::Multimeter, BottomMenu::Multimeter},
          Case{5, BottomMenu::PowerSupply, BottomMenu::None}}) {
        Reset();
        MenuState.generatorReturnMenu = BottomMenu::Spectrum;
        Show(BottomMenu::Options);
        Menu_BottomKeyAction(BottomMenu::Options, c.key);
        EXPECT_EQ(MenuState.pendingBottom, c.page) << c.key;
        EXPECT_EQ(MenuState.optionKeyMenu, c.page) << c.key;
        EXPECT_EQ(MenuState.generatorReturnMenu, c.generatorReturn) << c.key;
    }
}

// Keys 2 to 4 of the autoranging menu choose its axes: a new choice becomes the selected key, the same one does
// nothing.
TEST_F(MenuCatalogue, AnAutorangingAxesKeyIsSelectedWhenItChangesTheChoice) {
    const SystemSettingsRecord system = SystemSettings;
    Show(BottomMenu::Autorange);
    MenuKeyState[BottomMenu::Autorange] = {};
    SystemSettings.autorangeSetting = AutorangeAxes::Both;
    Menu_BottomKeyAction(BottomMenu::Autorange, 3);  // Vertical and Horizontal: the choice in force
    EXPECT_EQ(MenuKeyState[BottomMenu::Autorange].selectedKey, 0);
    for (const auto& [key, axes] : {std::pair{2, AutorangeAxes::Vertical}, std::pair{4, AutorangeAxes::Horizontal},
                                    std::pair{3, AutorangeAxes::Both}}) {
        Menu_BottomKeyAction(BottomMenu::Autorange, key);
        EXPECT_EQ(SystemSettings.autorangeSetting, axes) << key;
        EXPECT_EQ(MenuKeyState[BottomMenu::Autorange].selectedKey, key);
    }
    SystemSettings = system;
}

TEST_F(MenuCatalogue, TheGeneratorGoesBackToTheSpectrumAnalyzerThatOpenedIt) {
    HwPresence.generator = true;
    Show(BottomMenu::Spectrum);
    Menu_BottomKeyAction(BottomMenu::Spectrum, 7);
    EXPECT_EQ(MenuState.pendingBottom, BottomMenu::Generator);
    EXPECT_EQ(MenuState.generatorReturnMenu, BottomMenu::Spectrum);

    Show(BottomMenu::Generator);
    Menu_BottomKeyAction(BottomMenu::Generator, 7);
    EXPECT_EQ(MenuState.pendingBottom, BottomMenu::Spectrum);
    EXPECT_EQ(MenuState.optionKeyMenu, BottomMenu::Spectrum);
    EXPECT_EQ(MenuState.generatorReturnMenu, BottomMenu::None);
    EXPECT_EQ(MenuKeyState[BottomMenu::Spectrum].selectedKey, 7);

    // Opened from the option menu, it goes back there.
    Show(BottomMenu::Generator);
    Menu_BottomKeyAction(BottomMenu::Generator, 7);
    EXPECT_EQ(MenuState.pendingBottom, BottomMenu::Options);
    EXPECT_EQ(MenuState.optionKeyMenu, BottomMenu::Options);
}

TEST_F(MenuCatalogue, SegmentKeysFollowWhetherSegmentsAreOffCapturedOrHeld) {
    struct Case {
        bool on;
        RunMode run;
        std::array<bool, 4> greyed;  // keys 2 to 5
    };
    for (const Case& c : {Case{false, RunMode::Running, {true, false, true, true}},
                          Case{false, RunMode::Stopped, {true, false, true, true}},
                          Case{true, RunMode::Running, {false, true, true, true}},
                          Case{true, RunMode::Stopped, {false, false, false, false}}}) {
        SegmentStatSettings.on = c.on;
        RunState = c.run;
        for (int key = 2; key <= 5; ++key)
            EXPECT_EQ(Greyed(BottomMenu::Segments, key), c.greyed[static_cast<std::size_t>(key - 2)])
                << "on " << c.on << " running " << (c.run == RunMode::Running) << " key " << key;
    }
}

TEST_F(MenuCatalogue, ThePeakSearchesHaveAThresholdKeyForTheLevelMethod) {
    SearchSettings.on = true;
    for (const BottomMenu menu : {BottomMenu::SearchFftPeak, BottomMenu::SearchSpectrumPeak}) {
        EXPECT_EQ(Menu_KeyOf(menu, 5).opens(), SideMenu::SearchThreshold);
        SearchSettings.peakMethod = PeakMethod::MaxPeaks;
        EXPECT_TRUE(Greyed(menu, 5));
        SearchSettings.peakMethod = PeakMethod::Level;
        EXPECT_FALSE(Greyed(menu, 5));
    }
    // In the FFT view the FFT peaks are the only search type.
    EXPECT_FALSE(Greyed(BottomMenu::SearchFftPeak, 2));
    DisplayModeState = DisplayMode::Fft;
    EXPECT_TRUE(Greyed(BottomMenu::SearchFftPeak, 2));
}

TEST_F(MenuCatalogue, ADigitalSearchSourceHasNoLevelToSet) {
    SearchSettings.on = true;
    SearchSettings.source = SearchSource::D0;
    EXPECT_TRUE(Greyed(BottomMenu::SearchEdge, 5));
    EXPECT_TRUE(Greyed(BottomMenu::SearchPulseWidth, 6));
    SearchSettings.source = SearchSource::Ch2;
    EXPECT_FALSE(Greyed(BottomMenu::SearchEdge, 5));
    EXPECT_FALSE(Greyed(BottomMenu::SearchPulseWidth, 6));
}

TEST_F(MenuCatalogue, ApplicationsGoBackToTheApplicationListWithItsKeyPressed) {
    for (const BottomMenu menu : {BottomMenu::Voltmeter, BottomMenu::ChannelFilters, BottomMenu::MaskTest}) {
        Reset();
        MenuKeyState[BottomMenu::Applications] = {.selectedKey = 3, .side = SideMenu::None};
        MenuState.applicationKeyMenu = menu;
        Show(menu);
        Menu_BottomKeyAction(menu, 7);
        EXPECT_EQ(MenuState.pendingBottom, BottomMenu::Applications) << static_cast<int>(menu);
        EXPECT_EQ(MenuState.applicationKeyMenu, BottomMenu::Applications) << static_cast<int>(menu);
        EXPECT_EQ(MenuKeyState[BottomMenu::Applications].selectedKey, 1) << static_cast<int>(menu);
        EXPECT_EQ(MenuKeyState[BottomMenu::Applications].side, SideMenu::ApplicationList) << static_cast<int>(menu);
    }
}

TEST_F(MenuCatalogue, AParallelTriggerWithoutDigitalChannelsOffersOnlyItsType) {
    LaChannelCount = 0;
    EXPECT_FALSE(Greyed(BottomMenu::TriggerParallel, 1));
    for (int key = 2; key <= 7; ++key) EXPECT_TRUE(Greyed(BottomMenu::TriggerParallel, key)) << key;
    LaChannelCount = 16;
    for (int key = 1; key <= 7; ++key) EXPECT_FALSE(Greyed(BottomMenu::TriggerParallel, key)) << key;
    LaChannelCount = 0;
}

TEST_F(MenuCatalogue, TheAnalogViewKeyNamesTheChannelsOfTheChosenView) {
    const auto saved = LaSettingsBlock;
    for (const auto& [view, channels] : {std::pair{0, "(D7-D0)"}, std::pair{1, "(D15-D8)"}}) {
        LaSettingsBlock.selectedView = static_cast<std::uint8_t>(view);
        EXPECT_EQ(Menu_KeyOf(SideMenu::DigitalAnalogView, 1).note(), channels);
    }
    LaSettingsBlock = saved;
}

// The view is chosen in a list of both views, whatever the probe; the knob steps the list while it is open and goes
// back to the view's scale or position when it closes.
TEST_F(MenuCatalogue, TheAnalogViewIsChosenInAListThatHandsTheKnobBack) {
    const auto saved = LaSettingsBlock;
    constexpr int SelectKey = 1, VerticalKey = 3;
    MenuState.side = MenuState.pendingSide = SideMenu::DigitalAnalogView;
    for (const int channels : {8, 16}) {
        LaChannelCount = channels;
        EXPECT_EQ(Menu_GetListCount(SelectKey), 2) << channels;
    }

    LaSettingsBlock.selectedView = 0;
    Menu_SetKnobKey(VerticalKey);
    Menu_SideKeyAction(SideMenu::DigitalAnalogView, SelectKey);
    EXPECT_EQ(Menu_ListKey(), SelectKey);
    EXPECT_EQ(Menu_KnobKey(), 0);
    Menu_DispatchKnob(1);
    EXPECT_EQ(LaSettingsBlock.selectedView, 1);
    Menu_SideKeyAction(SideMenu::DigitalAnalogView, SelectKey);
    EXPECT_EQ(Menu_ListKey(), 0);
    EXPECT_EQ(Menu_KnobKey(), VerticalKey);
    LaChannelCount = 0;
    LaSettingsBlock = saved;
}

TEST_F(MenuCatalogue, InTheXyViewTheReferenceMenuPlotsAPairOfShownReferences) {
    const auto saved = SaveRecallSettings;
    const auto display = DisplaySettings;
    struct Case {
        DisplayMode mode;
        std::array<std::uint8_t, 4> shown;
        XyPair pair;
    };
    for (const Case& c :
         {Case{DisplayMode::Xy, {1, 1, 1, 1}, XyPair::Ref12}, Case{DisplayMode::Xy, {1, 0, 1, 1}, XyPair::Ref34},
          Case{DisplayMode::Xy, {1, 0, 0, 1}, XyPair::Ch34}, Case{DisplayMode::Normal, {1, 1, 1, 1}, XyPair::Ch34}}) {
        Reset();
        DisplayModeState = c.mode;
        DisplaySettings.xyPair = XyPair::Ch34;
        for (std::size_t ref = 0; ref < c.shown.size(); ++ref) SaveRecallSettings.refShown[ref] = c.shown[ref];
        Menu_Open(BottomMenu::Reference);
        EXPECT_EQ(DisplaySettings.xyPair, c.pair);
    }
    SaveRecallSettings = saved;
    DisplaySettings = display;
}

TEST_F(MenuCatalogue, TheCourseMenuOpensAfreshEachTime) {
    MenuKeyState[BottomMenu::Course] = {.selectedKey = 2, .side = SideMenu::Course, .listKey = 1, .knobKey = 1};
    Show(BottomMenu::Applications);
    Menu_Open(BottomMenu::Course);
    const BottomMenuState& state = MenuKeyState[BottomMenu::Course];
    EXPECT_EQ(state.selectedKey, 0);
    EXPECT_EQ(state.side, SideMenu::None);
    EXPECT_EQ(state.listKey, 0);
}

// Every open asks for the information boxes; the reference boxes only while a reference is shown.
TEST_F(MenuCatalogue, AnOpenRepaintsTheReferenceBoxesOnlyWhileAReferenceIsShown) {
    for (const bool shown : {false, true}) {
        SaveRecallSettings.refShown = {};
        SaveRecallSettings.refShown[2] = shown ? 1 : 0;
        PanelPaintFlags.clear(Panel::References);
        Menu_Open(BottomMenu::Acquire);
        EXPECT_EQ(PanelPaintFlags.test(Panel::References), shown) << shown;
        Reset();
    }
    SaveRecallSettings.refShown = {};
    PanelPaintFlags.clear(Panel::References);
}

// A generator menu that comes back on a parameter's page brings that page's number pop-up with it, the panel shown or
// not; any other page brings none.
TEST_F(MenuCatalogue, AGeneratorMenuBackOnAParameterPageReopensItsNumberPopup) {
    HwPresence.generator = true;
    for (const auto& [side, popup] :
         {std::pair{Awg_ParamMenu(AwgParam::Amplitude), true}, {SideMenu::GeneratorModulation, false}}) {
        Reset();
        AwgNumPadRequest = {};
        MenuKeyState[BottomMenu::GeneratorCh1].side = side;
        Show(BottomMenu::Generator);
        Menu_OpenAppMenu(BottomMenu::GeneratorCh1);
        EXPECT_EQ(AwgNumPadRequest.test(PopupStep::Create), popup) << static_cast<int>(side);
    }
    AwgNumPadRequest = {};
}

TEST_F(MenuCatalogue, TheAdvancedMathKeysShowTheirVariables) {
    AdvancedMathSettings.variables[0] = {.exponent = -3, .negative = 1, .mantissa = 1.25f};
    AdvancedMathSettings.variables[1] = {.exponent = 2, .negative = 0, .mantissa = 12.5f};
    EXPECT_EQ(Menu_KeyOf(SideMenu::MathExpression, 2).value(), "M -1.2500\nE -3");
    EXPECT_EQ(Menu_KeyOf(SideMenu::MathExpression, 3).value(), "M 12.5000\nE 2");
    AdvancedMathSettings = {};
}

// An output's setup menu: the arbitrary editor is a page of its own, open only while the output plays the arbitrary
// waveform; the sweep opens with the knob on its start, and only the companion generator plays bursts.
TEST_F(MenuCatalogue, TheGeneratorSetupKeysOpenTheirPagesAndBurstFollowsTheBackend) {
    HwPresence.generator = true;
    Show(BottomMenu::GeneratorCh1);
    Awg_Output(0).waveform = static_cast<std::uint8_t>(AwgWaveform::Square);
    EXPECT_TRUE(Menu_IsBottomKeyGreyed(2));
    Menu_BottomKeyAction(BottomMenu::GeneratorCh1, 2);
    EXPECT_EQ(MenuState.pendingBottom, BottomMenu::GeneratorCh1) << "a greyed editor key does nothing";

    Awg_Output(0).waveform = static_cast<std::uint8_t>(AwgWaveform::Arbitrary);
    EXPECT_FALSE(Menu_IsBottomKeyGreyed(2));
    Menu_BottomKeyAction(BottomMenu::GeneratorCh1, 2);
    EXPECT_EQ(MenuState.pendingBottom, BottomMenu::ArbitraryCh1);
    EXPECT_EQ(MenuState.optionKeyMenu, BottomMenu::ArbitraryCh1);

    Show(BottomMenu::GeneratorCh1);
    Awg_Output(0).waveform = static_cast<std::uint8_t>(AwgWaveform::Sine);  // a waveform that sweeps
    Menu_BottomKeyAction(BottomMenu::GeneratorCh1, 5);
    EXPECT_EQ(MenuState.pendingSide, SideMenu::GeneratorSweep);
    EXPECT_EQ(MenuKeyState[BottomMenu::GeneratorCh1].knobKey, 3);

    for (const auto& [backend, burst] : {std::pair{AwgBackendKind::BuiltIn, SideMenu::None},
                                         std::pair{AwgBackendKind::Companion, SideMenu::GeneratorBurst}}) {
        Reset();
        AwgBackend = backend;
        Show(BottomMenu::GeneratorCh2);
        Menu_BottomKeyAction(BottomMenu::GeneratorCh2, 6);
        EXPECT_EQ(MenuState.pendingSide, burst) << static_cast<int>(backend);
    }

    Show(BottomMenu::ArbitraryCh2);
    Menu_BottomKeyAction(BottomMenu::ArbitraryCh2, 7);
    EXPECT_EQ(MenuState.pendingBottom, BottomMenu::GeneratorCh2);
    EXPECT_EQ(MenuState.optionKeyMenu, BottomMenu::GeneratorCh2);
}

// The spectrum's Amplitude key opens its menu with the knob on the scale, whichever key had it last.
TEST_F(MenuCatalogue, TheSpectrumAmplitudeKeyGivesTheKnobToTheScale) {
    SpectrumSettings.knobTarget = ScaleOrPosition::Position;
    Show(BottomMenu::Spectrum);
    Menu_BottomKeyAction(BottomMenu::Spectrum, 6);
    EXPECT_EQ(MenuState.pendingSide, SideMenu::SpectrumAmplitude);
    EXPECT_EQ(MenuKeyState[BottomMenu::Spectrum].knobKey, 2);
    EXPECT_EQ(SpectrumSettings.knobTarget, ScaleOrPosition::Scale);
    SpectrumSettings = {};
}

TEST_F(MenuCatalogue, PullUpListsHoldTheirRows) {
    struct Case {
        SideMenu menu;
        int key;
        int rows;
    };
    for (const Case& c : {Case{SideMenu::Bus1Type, 1, 6},  // the parallel bus without a logic probe too
                          Case{SideMenu::TriggerI2cAddress, 3, 5}, Case{SideMenu::SearchI2cAddress, 3, 5},
                          Case{SideMenu::GeneratorArbFunctionEdit, 1, 5}, Case{SideMenu::SpectrumTraces, 4, 8},
                          // a list longer than a page counts its two page rows: 24 targets, 20 slots, 33 rates
                          Case{SideMenu::SaveWaveform, 2, 26}, Case{SideMenu::SaveSetup, 2, 22},
                          Case{SideMenu::EditFileLabel, 2, 22}, Case{SideMenu::Bus1UartConfig, 1, 35}}) {
        MenuState.side = c.menu;
        EXPECT_EQ(Menu_GetListCount(c.key), c.rows) << static_cast<int>(c.menu) << " key " << c.key;
    }
    // The chosen row of a long list counts the page rows above it; the knob steps its entries.
    const SaveRecallRecord settings = SaveRecallSettings;
    MenuState.side = SideMenu::SaveSetup;
    for (const auto& [slot, row] : {std::pair{16, 16}, {17, 19}, {19, 21}}) {
        SaveRecallSettings.setupSlot = static_cast<std::uint8_t>(slot);
        EXPECT_EQ(Menu_GetListIndex(2), row) << "slot " << slot;
        EXPECT_EQ(Menu_GetListEntry(2), slot);
    }
    EXPECT_EQ(Menu_CountListEntries(2), 20);
    SaveRecallSettings = settings;
}

// Choices that the knob steps with no list drawn answer their rows, without page rows, and a press pulls no list up.
TEST_F(MenuCatalogue, KnobChoicesAnswerTheirRowsAndPullNoListUp) {
    struct Case {
        SideMenu menu;
        int key;
        int rows;
    };
    for (const Case& c :
         {Case{SideMenu::Ch1Probe, 2, 19}, Case{SideMenu::Ch4Probe, 2, 19}, Case{SideMenu::Persistence, 1, 11},
          Case{SideMenu::InputOutput, 4, 30}, Case{SideMenu::UsbDevicePort, 5, 30}, Case{SideMenu::DateTime, 1, 16},
          Case{SideMenu::TriggerI2cData, 1, 5}, Case{SideMenu::SearchI2cData, 1, 5},
          Case{SideMenu::TriggerUartRxData, 1, 10}, Case{SideMenu::SearchUartTxData, 1, 10},
          Case{SideMenu::DataLogItemSetup, 2, 19}, Case{SideMenu::DataLogItemSetup, 4, 8}}) {
        MenuState.side = c.menu;
        EXPECT_EQ(Menu_GetListCount(c.key), c.rows) << static_cast<int>(c.menu) << " key " << c.key;
        EXPECT_EQ(Menu_GetListIndex(c.key), 0) << static_cast<int>(c.menu) << " key " << c.key;
        EXPECT_FALSE(Menu_OpenSideList(c.key)) << static_cast<int>(c.menu) << " key " << c.key;
    }
    // The SPI word count follows the word size of the bus whose pattern the page edits.
    const BusSpiRecord spi = BusSpiParams;
    const BusConditionRecord conditions = BusTriggerSettings;
    BusSpiParams.wordSizeCode = {7, 15};  // 8 and 16 bits a word
    MenuState.side = SideMenu::TriggerSpiData;
    for (const auto& [bus, words] : {std::pair{0, 16}, {1, 8}}) {
        BusTriggerSettings.sourceBus = static_cast<std::uint8_t>(bus);
        EXPECT_EQ(Menu_GetListCount(1), words) << "bus " << bus;
    }
    BusSpiParams = spi;
    BusTriggerSettings = conditions;
}

// The detector lists hold their four detectors in either detection mode; while it is automatic, the greyed key keeps
// its list shut and the highlight is on the automatic detector of the trace.
TEST_F(MenuCatalogue, TheDetectorListsHoldFourRowsInEitherMode) {
    const SpectrumSettingsRecord saved = SpectrumSettings;
    SpectrumSettings.detector = {SpectrumDetector::Average, SpectrumDetector::Sample, SpectrumDetector::Sample,
                                 SpectrumDetector::Sample};
    MenuState.side = SideMenu::SpectrumDetection;
    for (const auto& [manual, chosen] : {std::pair{0, SpectrumDetector::NegativePeak}, {1, SpectrumDetector::Sample}}) {
        SpectrumSettings.detectorManual = static_cast<std::uint8_t>(manual);
        for (int key = 2; key <= 5; ++key)
            EXPECT_EQ(Menu_GetListCount(key), 4) << "manual " << manual << " key " << key;
        EXPECT_EQ(Menu_GetListIndex(4), Index(chosen)) << "trace 3, manual " << manual;
        EXPECT_EQ(Menu_OpenSideList(4), manual == 1) << "manual " << manual;
        Menu_CloseSideList(Menu_ShownListKey());
    }
    SpectrumSettings = saved;
}

// The input lists of the logic pattern have a row a digital channel, and none without them.
TEST_F(MenuCatalogue, TheLogicInputListsHaveARowADigitalChannel) {
    const int channels = LaChannelCount;
    for (const int count : {0, 8, 16}) {
        LaChannelCount = count;
        for (const SideMenu menu : {SideMenu::LogicTriggerInputs, SideMenu::LogicSearchInputs}) {
            MenuState.side = menu;
            EXPECT_EQ(Menu_GetListCount(1), count) << static_cast<int>(menu) << " " << count;
        }
    }
    LaChannelCount = channels;
}

// Lists whose length follows a setting: every key of the video standard menu answers the rows of the family in force,
// a triangle offers no 1 MHz frequency preset, and only a CAN FD bus lists fast bit rates.
TEST_F(MenuCatalogue, PullUpListsFollowTheSettingThatSizesThem) {
    const TriggerSettings savedTrigger = Trigger;
    const auto savedOutputs = FgenOutputs;
    const int savedOutput = FgenCurrentOutput;
    const BusDecodeRecord savedBuses = BusDecodeSettings;
    struct Case {
        std::function<void()> set;
        SideMenu menu;
        std::vector<int> keys;
        int rows;
        const char* what;
    };
    const auto standard = [](VideoStandard standard) { return [standard] { Trigger.videoStandard = standard; }; };
    const auto wave = [](int output, FgenWaveform waveform) {
        return [output, waveform] {
            FgenCurrentOutput = output;
            FgenOutputs[output].waveform = static_cast<std::int16_t>(waveform);
        };
    };
    const auto bus = [](int bus, BusType type) {
        return [bus, type] { BusDecodeSettings.protocol[Bus_At(bus)].type = type; };
    };
    const std::vector<int> allKeys{1, 2, 3, 4, 5};
    for (const Case& c : {Case{standard(VideoStandard::Ntsc), SideMenu::VideoStandard, allKeys, 0, "NTSC"},
                          Case{standard(VideoStandard::Secam), SideMenu::VideoStandard, allKeys, 0, "SECAM"},
                          Case{standard(VideoStandard::Edtv576p), SideMenu::VideoStandard, allKeys, 2, "EDTV"},
                          Case{standard(VideoStandard::Hdtv1080i), SideMenu::VideoStandard, allKeys, 3, "HDTV"},
                          Case{wave(0, FgenWaveform::Sine), SideMenu::ModuleGeneratorOutput1, {1}, 9, "sine"},
                          Case{wave(0, FgenWaveform::Square), SideMenu::ModuleGeneratorOutput1, {1}, 9, "square"},
                          Case{wave(0, FgenWaveform::Triangle), SideMenu::ModuleGeneratorOutput1, {1}, 8, "triangle"},
                          Case{wave(1, FgenWaveform::Triangle), SideMenu::ModuleGeneratorOutput2, {1}, 8, "triangle 2"},
                          Case{wave(1, FgenWaveform::Sine), SideMenu::ModuleGeneratorOutput2, {1}, 9, "sine 2"},
                          Case{bus(1, BusType::Can), SideMenu::Bus2CanBitRate, {2}, 0, "CAN"},
                          Case{bus(1, BusType::CanFd), SideMenu::Bus2CanBitRate, {2}, 12, "CAN FD"},
                          Case{bus(1, BusType::CanFd), SideMenu::Bus2CanBitRate, {1}, 9, "CAN FD arbitration"}}) {
        c.set();
        MenuState.side = c.menu;
        for (const int key : c.keys) EXPECT_EQ(Menu_GetListCount(key), c.rows) << c.what << " key " << key;
    }
    Trigger = savedTrigger;
    FgenOutputs = savedOutputs;
    FgenCurrentOutput = savedOutput;
    BusDecodeSettings = savedBuses;
}

// The XY view's pair list holds the pairs the record set has; with one pair its one row is that pair, Y1 or Y2.
TEST_F(MenuCatalogue, TheXyPairListHoldsThePairsOfTheRecordSet) {
    DlogItemSet& set = DlogSettings.recordSet;
    const DlogItemSet saved = set;
    MenuState.side = SideMenu::DataLogXyAdjust;
    const MenuItemRecord& key = Menu_KeyOf(SideMenu::DataLogXyAdjust, 2);
    struct Case {
        int pairs, active, rows, index;
        std::vector<std::string> texts;
    };
    for (const Case& c : {Case{2, 1, 2, 1, {"x1y1", "x1y2"}}, Case{1, 0, 1, 0, {"x1y1"}}, Case{1, 1, 1, 0, {"x1y2"}},
                          Case{0, 0, 0, 0, {}}}) {
        set.xyPairCount = static_cast<std::uint8_t>(c.pairs);
        set.xyPair = static_cast<std::uint8_t>(c.active);
        EXPECT_EQ(Menu_GetListCount(2), c.rows) << c.pairs << " pairs";
        EXPECT_EQ(key.list.index(), c.index) << c.pairs << " pairs";
        for (int row = 0; row < std::ssize(c.texts); ++row) EXPECT_EQ(key.list.text(row), c.texts[row]);
    }
    // Choosing the one row keeps the pair shown.
    set.xyPairCount = 1;
    set.xyPair = 1;
    key.list.choose(0);
    EXPECT_EQ(set.xyPair, 1);
    set = saved;
}

// The average trace's key shows its count, and its list runs from 256 down to 2.
TEST_F(MenuCatalogue, TheAverageTraceKeyShowsItsCount) {
    SpectrumSettings.avgExponent = 4;
    const MenuItemRecord& key = Menu_KeyOf(SideMenu::SpectrumTraces, 4);
    EXPECT_EQ(key.value(), "16");
    EXPECT_EQ(key.list.index(), 4);
    EXPECT_EQ(key.list.text(0), "256");
    EXPECT_EQ(key.list.text(7), "2");
    key.list.choose(7);
    EXPECT_EQ(SpectrumSettings.avgExponent, 1);
    // The count stands beside the ring, between the label and the choices.
    const FaceLayout layout =
        Menu_LayOutFace(Menu_SideFaceOf(Menu_Definition(SideMenu::SpectrumTraces), 4, true), 126, 75);
    ASSERT_TRUE(layout.placed);
    const auto count = std::ranges::find_if(layout.texts, &FaceLayout::Text::isValue);
    const auto off = std::ranges::find_if(layout.texts, [](const FaceLayout::Text& text) { return text.choice == 0; });
    ASSERT_NE(count, layout.texts.end());
    ASSERT_NE(off, layout.texts.end());
    EXPECT_EQ(count->middle, 43 - LineRise);
    EXPECT_EQ(layout.mark.y, 41 - LineRise);
    EXPECT_GT(off->middle, count->middle);
    // The selected trace while it is off waits for its key: that key boxes neither choice.
    MenuState.side = SideMenu::SpectrumTraces;
    SpectrumSettings.traceShown.fill(0);
    SpectrumSettings.selectedTrace = SpectrumTraceKind::Average;
    EXPECT_TRUE(Menu_IsSideItemPending(4));
    EXPECT_FALSE(Menu_IsSideItemPending(1));
    SpectrumSettings.traceShown[3] = 1;
    EXPECT_FALSE(Menu_IsSideItemPending(4));
    SpectrumSettings = {};
    MenuState.side = SideMenu::None;
}

// While the view shows no trace, the first trace's key boxes its choice on a navy field, unless it waits as the
// selected trace; the other keys keep value blue.
TEST_F(MenuCatalogue, TheFirstTraceKeysFieldIsNavyWhileNoTraceIsShown) {
    Gui_CreateGraphicsContexts();
    constexpr int Width = 126, Height = 75;
    std::array<GrPixel, Width * Height> pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
    MenuState.side = SideMenu::SpectrumTraces;
    const SideMenuDef& menu = Menu_Definition(SideMenu::SpectrumTraces);
    const auto fields = [&](int key) {
        pixels.fill(0);
        Menu_PaintFace(pixmap, Width, Height, Menu_SideFaceOf(menu, key, false), menu.keys[key - 1]);
        return std::pair(std::ranges::count(pixels, ToPixel(Rgb(0, 0, 128))),
                         std::ranges::count(pixels, ToPixel(Colour::ValueBlue)));
    };
    struct Case {
        int shown;  // the one trace shown; -1: none
        SpectrumTraceKind selected;
        int key;
        bool navy, blue;
    };
    const Case cases[]{
        {-1, SpectrumTraceKind::Average, 1, true, false},
        {-1, SpectrumTraceKind::Average, 2, false, true},
        {1, SpectrumTraceKind::Average, 1, false, true},
        {-1, SpectrumTraceKind::Normal, 1, false, false},  // the first waits: no field at all
    };
    for (const Case& c : cases) {
        SpectrumSettings.traceShown.fill(0);
        if (c.shown >= 0) SpectrumSettings.traceShown[static_cast<std::size_t>(c.shown)] = 1;
        SpectrumSettings.selectedTrace = c.selected;
        const auto [navy, blue] = fields(c.key);
        EXPECT_EQ(navy > 0, c.navy) << c.shown << " " << c.key;
        EXPECT_EQ(blue > 0, c.blue) << c.shown << " " << c.key;
    }
    SpectrumSettings = {};
    MenuState.side = SideMenu::None;
    Gui_DestroyWindow(pixmap);
}

// The When menus of the logic trigger show Goes True and Goes False side by side, either side of a divider down the
// middle of the key; the chosen one stands on its field in its own half.
TEST_F(MenuCatalogue, TheTrueFalseKeyShowsItsChoicesEitherSideOfADivider) {
    Gui_CreateGraphicsContexts();
    constexpr int Width = 126, Height = 75, DividerX = 63, DividerTop = 10, DividerBottom = 64;
    std::array<GrPixel, Width * Height> pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
    const LogicPatternSettings saved = LogicTriggerPattern;
    MenuState.side = SideMenu::LogicTriggerWhenAnd;
    const SideMenuDef& menu = Menu_Definition(SideMenu::LogicTriggerWhenAnd);
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * Width + x)]; };
    struct Case {
        LogicCondition condition;
        bool leftField, rightField;
    };
    for (const Case c : {Case{LogicCondition::GoesTrue, true, false}, Case{LogicCondition::GoesFalse, false, true},
                         Case{LogicCondition::TrueLonger, false, false}}) {
        LogicTriggerPattern.condition = c.condition;
        pixels.fill(0);
        Menu_PaintFace(pixmap, Width, Height, Menu_SideFaceOf(menu, 1, false), menu.keys[0]);
        for (int y = DividerTop; y <= DividerBottom; ++y) ASSERT_EQ(at(DividerX, y), ToPixel(Colour::Text)) << y;
        int left = 0, right = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (at(x, y) == ToPixel(Colour::ValueBlue)) ++(x < DividerX ? left : right);
        EXPECT_EQ(left > 0, c.leftField) << Index(c.condition);
        EXPECT_EQ(right > 0, c.rightField) << Index(c.condition);
    }
    LogicTriggerPattern = saved;
    MenuState.side = SideMenu::None;
    Gui_DestroyWindow(pixmap);
}

// The data log's limit menu leaves the X lines' key blank in the trend, which has none, and the Y lines' key in the
// histogram; the XY plot has both.
TEST_F(MenuCatalogue, TheLimitLinesKeysAreBlankWhereTheViewHasNoSuchLines) {
    const std::uint8_t saved = DlogSettings.viewKind;
    struct Case {
        int view;  // trend, XY, histogram
        bool xHidden, yHidden;
    };
    for (const Case c : {Case{0, true, false}, Case{1, false, false}, Case{2, false, true}}) {
        DlogSettings.viewKind = static_cast<std::uint8_t>(c.view);
        EXPECT_EQ(Menu_KeyOf(BottomMenu::DataLogLimits, 1).hidden(), c.xHidden) << c.view;
        EXPECT_EQ(Menu_KeyOf(BottomMenu::DataLogLimits, 2).hidden(), c.yHidden) << c.view;
    }
    DlogSettings.viewKind = saved;
}

// Side keys are grey while what they set has no use: the parity of nine data bits, the byte view of a table that is
// off or of a bus that is not I2C, the detectors of the automatic detection, the delay of an externally triggered
// burst, the level presets of the AC line, and 50 % of a source that is no channel (for the delay type, its second
// stage, which the key centres).
TEST_F(MenuCatalogue, SideKeysAreGreyedWhileTheirSettingHasNoUse) {
    struct Case {
        const char* what;
        SideMenu menu;
        int key;
        std::function<void()> set;
        bool greyed;
    };
    const Case cases[] = {
        {"8 data bits", SideMenu::Bus1UartConfig, 3, [] { BusUartParams.dataBitsCode[0] = 1; }, false},
        {"9 data bits", SideMenu::Bus1UartConfig, 3, [] { BusUartParams.dataBitsCode[0] = 0; }, true},
        {"8 data bits on bus 2 beside 9 on bus 1", SideMenu::Bus2UartConfig, 3,
         [] { BusUartParams.dataBitsCode[1] = 1; }, false},
        {"I2C table on", SideMenu::Bus1EventTable, 4,
         [] {
             BusDecodeSettings.protocol[0].type = BusType::I2c;
             BusDecodeSettings.eventTableOn[0] = 1;
         },
         false},
        {"I2C table off", SideMenu::Bus1EventTable, 4, [] { BusDecodeSettings.eventTableOn[0] = 0; }, true},
        {"UART table on", SideMenu::Bus1EventTable, 4,
         [] {
             BusDecodeSettings.protocol[0].type = BusType::Uart;
             BusDecodeSettings.eventTableOn[0] = 1;
         },
         true},
        {"end of packet while the packets are off", SideMenu::Bus1UartConfig, 5,
         [] { BusUartParams.packetView[0] = 0; }, false},
        {"B2's bus type", SideMenu::Bus2Type, 1, [] {}, false},
        {"automatic detection", SideMenu::SpectrumDetection, 3, [] { SpectrumSettings.detectorManual = 0; }, true},
        {"manual detection", SideMenu::SpectrumDetection, 3, [] { SpectrumSettings.detectorManual = 1; }, false},
        {"burst on an internal trigger", SideMenu::GeneratorBurstTrigger, 4, [] { Awg_Output(0).burst.trigger = 1; },
         false},
        {"burst on an external trigger", SideMenu::GeneratorBurstTrigger, 4, [] { Awg_Output(0).burst.trigger = 2; },
         true},
        {"TTL on the AC line", SideMenu::TriggerLevel, 3, [] { Trigger.source = TriggerSource::Line; }, true},
        {"50 % on the AC line", SideMenu::TriggerLevel, 5, [] {}, true},
        {"TTL on CH2", SideMenu::TriggerLevel, 3, [] { Trigger.source = TriggerSource::Ch2; }, false},
        {"50 % of a delay whose second stage is EXT", SideMenu::TriggerLevel, 5,
         [] {
             Trigger.type = TriggerType::Delay;
             Trigger.source = TriggerSource::Ext;
             TriggerFirstStage.source = TriggerSource::Ch1;
         },
         true},
        {"50 % of a delay whose second stage is CH2", SideMenu::TriggerLevel, 5,
         [] {
             Trigger.source = TriggerSource::Ch2;
             TriggerFirstStage.source = TriggerSource::Ext;
         },
         false},
    };
    const TriggerSettings trigger = Trigger, firstStage = TriggerFirstStage;
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(Menu_KeyOf(c.menu, c.key).greyed(), c.greyed) << c.what;
    }
    Trigger = trigger;
    TriggerFirstStage = firstStage;
    BusUartParams = {};
    BusDecodeSettings = {};
    SpectrumSettings = {};
    AwgSettingsBlock = {};
}

// The delay trigger edits its level on the analog page whatever the source; the edge trigger takes a digital source's
// own page. The analog-view key gives the knob to the view's scale unless the key's list is open.
TEST_F(MenuCatalogue, BottomKeysOpenThePageAndKnobKeyOfTheirCatalogue) {
    const TriggerSettings trigger = Trigger;
    Trigger.source = TriggerSource::D0;
    for (const auto& [type, page] :
         {std::pair{TriggerType::Delay, SideMenu::TriggerLevel}, {TriggerType::Edge, SideMenu::TriggerDigitalLevel}}) {
        Trigger.type = type;
        EXPECT_EQ(Menu_KeyOf(Trig_MenuOfType(type), 5).opens(), page) << Index(type);
    }
    Trigger = trigger;
    BottomMenuState& la = MenuKeyState[BottomMenu::LogicAnalyzer];
    for (const auto& [listKey, knob] : {std::pair{0, 3}, {1, 0}}) {
        la.listKey = listKey;
        EXPECT_EQ(Menu_KeyOf(BottomMenu::LogicAnalyzer, 4).knobKey(), knob) << listKey;
    }
    la = {};
}

// Each parallel bus's menu opens that bus's own pages: its type, inputs, thresholds, display and event table.
TEST_F(MenuCatalogue, TheParallelBusMenusOpenTheirOwnBussPages) {
    const int probe = LaChannelCount;
    LaChannelCount = 16;  // a parallel bus is made of the probe's channels
    for (int bus = 0; bus < 2; ++bus) {
        const BottomMenu menu = BottomMenu::Bus1Parallel + bus;
        const std::pair<int, SideMenu> keys[] = {{1, SideMenu::Bus1Type + bus},
                                                 {2, SideMenu::Bus1ParallelInputs + bus},
                                                 {3, SideMenu::Bus1ParallelThreshold + bus},
                                                 {5, SideMenu::Bus1ParallelDisplay + bus},
                                                 {6, SideMenu::Bus1EventTable + bus}};
        for (const auto& [key, side] : keys) {
            Reset();
            Show(menu);
            Menu_BottomKeyAction(menu, key);
            EXPECT_EQ(MenuState.pendingSide, side) << "bus " << bus + 1 << " key " << key;
        }
    }
    LaChannelCount = probe;
}

// The demonstration's Mode key shows the preset of the mode, right of the mode's picture, and follows the knob.
TEST_F(MenuCatalogue, TheDemoModeKeyShowsTheModesPreset) {
    Show(BottomMenu::Applications);
    MenuState.side = MenuState.pendingSide = SideMenu::Demo;
    const auto preset = [] { return Menu_KeyOf(SideMenu::Demo, 1).value(); };
    const std::string first = preset();
    EXPECT_EQ(first, Menu_KeyOf(SideMenu::Demo, 2).value());
    Menu_DispatchKnob(-1);
    EXPECT_EQ(preset(), std::to_string(std::stoi(first) + 1));
    Menu_DispatchKnob(1);
    EXPECT_EQ(preset(), first);
    ASSERT_TRUE(Menu_SideKeyPlace(SideMenu::Demo, 1));
    EXPECT_EQ(Menu_SideKeyPlace(SideMenu::Demo, 1)->x, 80);
}

// The Select key of a threshold menu: the ring alone where the bus has several lines (the list names them), the
// source whose threshold is set where it has one line.
TEST_F(MenuCatalogue, AThresholdMenusSelectKeyNamesTheSourceOfABusOfOneLineOnly) {
    for (const SideMenu menu : {SideMenu::Bus1UartThreshold, SideMenu::Bus2I2cThreshold, SideMenu::Bus1SpiThreshold})
        EXPECT_EQ(Menu_KeyOf(menu, 1).value(), "") << Index(menu);
    Show(BottomMenu::Bus1Can);
    EXPECT_EQ(Menu_KeyOf(SideMenu::Bus1CanThreshold, 1).value(), Bus_DrawTriggerSourceItem());
    EXPECT_NE(Bus_DrawTriggerSourceItem(), "");
}

// The parallel bus's threshold keys follow the channel of the selected signal: a digital channel's pod threshold and
// preset, or an analog channel's trigger level and its own preset.
TEST_F(MenuCatalogue, TheParallelThresholdKeysFollowTheSelectedSignalsChannel) {
    const int probe = LaChannelCount;
    const ParallelBusRecord edit = ParallelBusEdit;
    const auto presets = ChannelThresholdPresets;
    LaChannelCount = 16;
    Show(BottomMenu::Bus1Parallel);
    MenuState.side = MenuState.pendingSide = SideMenu::Bus1ParallelThreshold;
    const auto key = [](int k) -> const MenuItemRecord& { return Menu_KeyOf(SideMenu::Bus1ParallelThreshold, k); };
    ParallelBusEdit.selectedSignal[0] = 0;
    ParallelBusEdit.lines[0][0] = 4 + 5;  // D5
    EXPECT_EQ(key(2).value(), Format("%.2fV", static_cast<double>(La_ThresholdVolts(5))));
    EXPECT_EQ(key(3).value(), La_ThresholdPresetName(LaSettingsBlock.thresholdPreset[1]));

    ParallelBusEdit.lines[0][0] = 1;  // CH2
    ChannelThresholdPresets[1] = ThresholdPreset::Ecl;
    EXPECT_EQ(key(2).value(), Trig_LevelText(TriggerSource::Ch2));
    EXPECT_FALSE(key(2).greyed());
    EXPECT_EQ(key(3).value(), La_ThresholdPresetName(Index(ThresholdPreset::Ecl)));
    EXPECT_FALSE(key(3).greyed());
    EXPECT_EQ(key(3).list.index(), Index(ThresholdPreset::Ecl));
    EXPECT_EQ(Menu_SideFaceOf(Menu_Definition(SideMenu::Bus1ParallelThreshold), 3, false).mark, KnobMark::Ring)
        << "the preset key shows its ring, as the other buses' do";

    ChannelThresholdPresets = presets;
    ParallelBusEdit = edit;
    LaChannelCount = probe;
}

// The first page of the SPI configuration leads to its second: the first bus's gives the knob to the word size there,
// the second bus's leaves the knob key as it was.
TEST_F(MenuCatalogue, TheSpiConfigurationPagesOfTheTwoBusesDifferInTheKnobKey) {
    constexpr int MoreKey = 5, KeptKnobKey = 3;
    for (const auto& [bus, knobKey] : {std::pair{0, 1}, std::pair{1, KeptKnobKey}}) {
        Reset();
        Show(BottomMenu::Bus1Spi + bus);
        MenuState.side = MenuState.pendingSide = SideMenu::Bus1SpiConfig + 2 * bus;
        Menu_CurrentKeyState().knobKey = KeptKnobKey;
        Menu_SideKeyAction(MenuState.side, MoreKey);
        EXPECT_EQ(MenuState.pendingSide, SideMenu::Bus1SpiWordConfig + 2 * bus) << "bus " << bus + 1;
        EXPECT_EQ(Menu_KnobKey(), knobKey) << "bus " << bus + 1;
    }
}

// The acquisition menu and the trigger menus whose settings each split window has of its own name the picked
// window's channel on their tab; the single window, and the delay trigger, which the windows do not have, show none.
TEST_F(MenuCatalogue, TheMenusOfAPickedWindowNameItsChannelOnTheirTab) {
    const DisplaySettingsRecord display = DisplaySettings;
    const auto tab = [](BottomMenu menu) { return Menu_Definition(menu).tab(); };
    const BottomMenu perWindow[] = {BottomMenu::Acquire,       BottomMenu::TriggerEdge, BottomMenu::TriggerPulseWidth,
                                    BottomMenu::TriggerVideo,  BottomMenu::TriggerRunt, BottomMenu::TriggerRiseFall,
                                    BottomMenu::TriggerTimeout};
    DisplaySettings.displayLayout = DisplayLayout::Single;
    for (const BottomMenu menu : perWindow) EXPECT_EQ(tab(menu), "") << static_cast<int>(menu);
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    DisplaySettings.selectedTrace = TraceSource::Ch2;
    for (const BottomMenu menu : perWindow) EXPECT_EQ(tab(menu), "CH2") << static_cast<int>(menu);
    EXPECT_EQ(tab(BottomMenu::TriggerDelay), "");
    EXPECT_EQ(tab(BottomMenu::Ch3), "CH3") << "a channel's own menu keeps its tab";
    DisplaySettings = display;
}

// A generator output's setup page and its arbitrary editor show the same tab, amber while the outputs are the
// companion instrument's; the module generator's two outputs have tabs of their own.
TEST_F(MenuCatalogue, TheGeneratorPagesOfAnOutputShareItsTab) {
    const auto tab = [](BottomMenu menu) { return Menu_Definition(menu).tab(); };
    const auto colour = [](BottomMenu menu) { return Menu_Definition(menu).tabColour.valueOr(Colour::Black); };
    const struct {
        BottomMenu menu;
        const char* tab;
    } cases[] = {{BottomMenu::GeneratorCh1, "G1"},     {BottomMenu::ArbitraryCh1, "G1"},
                 {BottomMenu::GeneratorCh2, "G2"},     {BottomMenu::ArbitraryCh2, "G2"},
                 {BottomMenu::ModuleGenerator1, "F1"}, {BottomMenu::ModuleGenerator2, "F2"}};
    for (const auto& [menu, name] : cases) EXPECT_EQ(tab(menu), name) << Index(menu);
    for (const AwgBackendKind backend : {AwgBackendKind::BuiltIn, AwgBackendKind::Companion}) {
        AwgBackend = backend;
        const GrColour expected = backend == AwgBackendKind::Companion ? Colour::Amber : Colour::Text;
        for (const BottomMenu menu : {BottomMenu::GeneratorCh1, BottomMenu::ArbitraryCh2})
            EXPECT_EQ(colour(menu), expected) << Index(menu);
    }
}

// The average key tells the number of averages of the window that the acquisition menu works on.
// The video keys name the standard and the field in force, and beside the name what their side menus set: the
// sub-standard of a family, the line number of a field.
TEST_F(MenuCatalogue, TheVideoKeysNameTheStandardAndFieldBesideTheirSetting) {
    const TriggerSettings saved = Trigger;
    Trigger.videoLine1 = 12;
    Trigger.videoLine2 = 300;
    const auto note = [](int key) { return Menu_KeyOf(BottomMenu::TriggerVideo, key).note(); };
    struct Case {
        VideoStandard standard;
        VideoField field;
        const char *name, *subStandard, *fieldName, *line;
    };
    for (const Case& c : {Case{VideoStandard::Ntsc, VideoField::Odd, "NTSC", "", "Odd", "12"},
                          Case{VideoStandard::Edtv576p, VideoField::AllLines, "EDTV", "576P", "All Lines", ""},
                          Case{VideoStandard::Hdtv1080i, VideoField::Even, "HDTV", "1080i", "Even", "300"}}) {
        Trigger.videoStandard = c.standard;
        Trigger.videoField = c.field;
        EXPECT_EQ(note(3), c.name);
        EXPECT_EQ(Value(BottomMenu::TriggerVideo, 3), c.subStandard) << c.name;
        EXPECT_EQ(note(4), c.fieldName);
        EXPECT_EQ(Value(BottomMenu::TriggerVideo, 4), c.line) << c.fieldName;
    }
    Trigger = saved;
}

// A digital search source, which a remote command may choose, shows as its tag on the Source keys, as a digital
// trigger source does, and not as a channel number past the last channel.
TEST_F(MenuCatalogue, ADigitalSearchSourceShowsAsItsTag) {
    for (const auto& [source, shown] : {std::pair{SearchSource::Ch2, "CH2"}, std::pair{SearchSource::Math, "Math"},
                                        std::pair{Nth(SearchSource::D0, 5), "{d5}"}}) {
        SearchSettings.source = source;
        EXPECT_EQ(Value(BottomMenu::SearchEdge, 3), shown);
        EXPECT_EQ(Menu_KeyOf(SideMenu::SearchSource, 1).value(), shown);
    }
}

// The target key of the digital label menu shows the label of the channel or, under a bus menu, of the bus on its
// field; without one it keeps only the room of the channel's box. Under a bus menu its Go Back key is blank.
TEST_F(MenuCatalogue, TheLabelTargetKeyShowsTheLabelOfTheChannelOrBus) {
    const auto labels = DigitalLabelTable;
    const MenuItemRecord& key = Menu_KeyOf(SideMenu::DigitalEditLabel, 1);
    DigitalLabelTable = {};
    EXPECT_EQ(key.value(), Menu_SourceBoxRoom());
    EXPECT_FALSE(key.valueField());
    DigitalLabelTable[0].assign("CLK");
    DigitalLabelTable[BusLabel].assign("UART");
    EXPECT_EQ(key.value(), "CLK");
    EXPECT_TRUE(key.valueField());
    const MenuItemRecord& goBack = Menu_KeyOf(SideMenu::DigitalEditLabel, 5);
    EXPECT_FALSE(goBack.hidden());
    Show(BottomMenu::Bus1Uart);
    EXPECT_EQ(key.value(), "UART");
    EXPECT_TRUE(goBack.hidden()) << "the bus's own page has nothing to go back to";
    EXPECT_FALSE(Menu_KeyOf(SideMenu::AnalogViewEditLabel, 5).hidden());
    DigitalLabelTable = labels;
}

// The analog waveform's key does the same for the waveform the key has chosen: A1 or A2.
TEST_F(MenuCatalogue, TheAnalogWaveformLabelKeyShowsTheLabelOfTheChosenWaveform) {
    const auto labels = AnalogViewLabelTable;
    const auto saved = LaSettingsBlock;
    const MenuItemRecord& key = Menu_KeyOf(SideMenu::AnalogViewEditLabel, 1);
    AnalogViewLabelTable = {};
    AnalogViewLabelTable[1].assign("SPI");
    LaSettingsBlock.labelView = 0;
    EXPECT_EQ(key.value(), Menu_SourceBoxRoom());
    EXPECT_FALSE(key.valueField());
    key.press();
    EXPECT_EQ(LaSettingsBlock.labelView, 1);
    EXPECT_EQ(key.value(), "SPI");
    EXPECT_TRUE(key.valueField());
    LaSettingsBlock = saved;
    AnalogViewLabelTable = labels;
}

// The knob of a label menu moves its open list one entry a turn, whatever the count: a new target channel brings its
// own shown flag to the Display key, which is painted again with the target; the preset moves alone.
TEST_F(MenuCatalogue, TheLabelMenuKnobStepsTheOpenListAndTheDisplayKeyFollowsTheTarget) {
    const auto saved = LaSettingsBlock;
    const int channels = LaChannelCount;
    LaChannelCount = 16;
    LaSettingsBlock.labelChannel = 0;
    LaSettingsBlock.labelShown[0] = 1;
    LaSettingsBlock.labelShown[1] = 0;
    LaSettingsBlock.labelPreset[0] = 3;
    LaSettingsBlock.viewLabelPreset[0] = 0;
    constexpr int Target = 1, Preset = 2, Display = 4;
    const auto redrawn = [](int item) { return (SideItemRedrawMask & (1u << (item - 1))) != 0; };

    MenuState.side = SideMenu::DigitalEditLabel;
    EXPECT_EQ(Menu_KeyOf(SideMenu::DigitalEditLabel, Display).choice(), 0) << "D0's label is shown";
    Menu_CurrentKeyState().listKey = Target;
    Menu_DispatchKnob(5);
    EXPECT_EQ(LaSettingsBlock.labelChannel, 1);
    EXPECT_TRUE(redrawn(Target));
    EXPECT_TRUE(redrawn(Display));
    EXPECT_EQ(Menu_KeyOf(SideMenu::DigitalEditLabel, Display).choice(), 1) << "D1's label is hidden";
    Menu_DispatchKnob(-1);
    Menu_DispatchKnob(-1);
    EXPECT_EQ(LaSettingsBlock.labelChannel, 0) << "the list does not wrap";

    Menu_CancelRequests();
    Menu_CurrentKeyState().listKey = Preset;
    Menu_DispatchKnob(-4);
    EXPECT_EQ(LaSettingsBlock.labelPreset[0], 2);
    EXPECT_EQ(LaSettingsBlock.labelChannel, 0);
    EXPECT_FALSE(redrawn(Display));

    MenuState.side = SideMenu::AnalogViewEditLabel;
    Menu_CurrentKeyState().listKey = Preset;
    Menu_DispatchKnob(1);
    EXPECT_EQ(LaSettingsBlock.viewLabelPreset[0], 1);
    EXPECT_EQ(LaSettingsBlock.labelPreset[0], 2) << "each label menu keeps its own preset";

    // Under a bus menu the target is the bus: the channel list is empty and nothing moves.
    Show(BottomMenu::Bus1Uart);
    MenuState.side = SideMenu::DigitalEditLabel;
    Menu_CurrentKeyState().listKey = Target;
    Menu_DispatchKnob(1);
    EXPECT_EQ(LaSettingsBlock.labelChannel, 0);

    LaChannelCount = channels;
    LaSettingsBlock = saved;
}

// The condition key of both logic pattern menus shows a time limit that a recalled setup left out of range as the
// limit in force, which its knob then steps from.
TEST_F(MenuCatalogue, TheLogicConditionKeysShowTheTimeLimitWithinItsRange) {
    const LogicPatternSettings trigger = LogicTriggerPattern, search = LaSearchPattern;
    for (const auto& [pattern, menu, key] : {std::tuple{&LogicTriggerPattern, BottomMenu::TriggerLogic, 4},
                                             std::tuple{&LaSearchPattern, BottomMenu::SearchLogic, 5}}) {
        pattern->condition = LogicCondition::TrueLonger;
        pattern->timeLimit = 0;
        const std::int64_t limit = La_StepPatternTime(0, 0);
        ASSERT_GT(limit, 0);
        EXPECT_EQ(Value(menu, key), "{greater} " + Trig_FormatTime(limit)) << static_cast<int>(menu);
        EXPECT_EQ(pattern->timeLimit, limit);
        pattern->condition = LogicCondition::GoesFalse;
        EXPECT_EQ(Value(menu, key), "Goes False");
    }
    LogicTriggerPattern = trigger;
    LaSearchPattern = search;
}

// The analog waveform menu's Edit Labels opens the label menu on the waveform that its first key has chosen.
TEST_F(MenuCatalogue, EditLabelsOfTheAnalogWaveformsStartsOnTheChosenWaveform) {
    const auto saved = LaSettingsBlock;
    for (const int view : {1, 0}) {
        LaSettingsBlock.selectedView = static_cast<std::uint8_t>(view);
        LaSettingsBlock.labelView = static_cast<std::uint8_t>(1 - view);
        MenuState.side = MenuState.pendingSide = SideMenu::DigitalAnalogView;
        Menu_SideKeyAction(SideMenu::DigitalAnalogView, 5);
        EXPECT_EQ(LaSettingsBlock.labelView, view);
        EXPECT_EQ(MenuState.pendingSide, SideMenu::AnalogViewEditLabel);
    }
    LaSettingsBlock = saved;
}

TEST_F(MenuCatalogue, TheAverageKeyShowsTheCountOfThePickedWindow) {
    const DisplaySettingsRecord display = DisplaySettings;
    const AcquireSettings acquire = Acquire;
    const auto windows = WindowAcquire;
    Acquire.averageIndex = 2;
    WindowAcquire[1].averageIndex = 5;
    const auto count = [] { return Menu_KeyOf(SideMenu::AcquireMode, 3).value(); };
    DisplaySettings.displayLayout = DisplayLayout::Single;
    EXPECT_EQ(count(), "4");
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    DisplaySettings.selectedTrace = TraceSource::Ch2;
    EXPECT_EQ(count(), "32");
    WindowAcquire = windows;
    Acquire = acquire;
    DisplaySettings = display;
}

}  // namespace

// Select steps the cursor line the knob moves as the line's key does, and highlights that key; in a generator waveform
// menu only its frequency preset list leads to the digit entry.
TEST_F(MenuCatalogue, TheSelectKeyActsAsTheMenuShownSays) {
    Cursor_InitLines();
    ActiveCursorSet->timeLine = CursorLine::Both;
    Show(BottomMenu::CursorH);
    Menu_SelectKeyAction();
    EXPECT_EQ(ActiveCursorSet->timeLine, CursorLine::First);
    EXPECT_EQ(MenuKeyState[BottomMenu::CursorH].selectedKey, 1);

    Show(BottomMenu::CursorHV);
    ActiveCursorSet->badgeColumn = 1;
    ActiveCursorSet->levelLine = CursorLine::Both;
    Menu_SelectKeyAction();
    EXPECT_EQ(ActiveCursorSet->levelLine, CursorLine::First);
    EXPECT_EQ(MenuKeyState[BottomMenu::CursorHV].selectedKey, 2);
    Cursor_InitLines();

    const auto sine =
        static_cast<SideMenu>(static_cast<int>(SideMenu::GeneratorWaveformFirst) + int(AwgWaveform::Sine));
    Reset();
    Show(BottomMenu::GeneratorCh1);
    MenuState.side = MenuState.pendingSide = sine;
    MenuKeyState[BottomMenu::GeneratorCh1].knobKey = 1;
    Menu_SelectKeyAction();
    EXPECT_EQ(MenuState.pendingSide, sine) << "no list: nothing to enter";
    MenuKeyState[BottomMenu::GeneratorCh1].listKey = 1;
    Menu_SelectKeyAction();
    EXPECT_EQ(MenuState.pendingSide, Awg_ParamMenu(AwgParam::Frequency));
}

// Select enters the number of the trigger and search time menus and of the spectrum's frequencies; on any other
// menu, even one with a number such as the manual RBW, it only closes the open list.
TEST_F(MenuCatalogue, SelectEntersTheNumberOnlyOnTheMenusThatTakeIt) {
    const SpectrumSettingsRecord spectrum = SpectrumSettings;
    SpectrumSettings.rbwManual = 1;
    struct Case {
        BottomMenu bottom;
        SideMenu side;
        int knobKey;
        bool enters;
    };
    for (const Case& c : {Case{BottomMenu::TriggerEdge, SideMenu::TriggerHoldoff, 1, true},
                          Case{BottomMenu::TriggerEdge, SideMenu::TriggerModeHoldoff, 3, true},
                          Case{BottomMenu::SearchEdge, SideMenu::SearchWhen, 2, true},
                          Case{BottomMenu::Spectrum, SideMenu::SpectrumFrequency, 2, true},
                          Case{BottomMenu::Spectrum, SideMenu::SpectrumBandwidth, 2, false}}) {
        Reset();
        Show(c.bottom);
        MenuState.side = MenuState.pendingSide = c.side;
        MenuKeyState[c.bottom] = {.listKey = c.knobKey, .knobKey = c.knobKey};
        Menu_SelectKeyAction();
        EXPECT_EQ(MenuState.pendingSide == SideMenu::ValueEntry, c.enters) << static_cast<int>(c.side);
        EXPECT_EQ(MenuKeyState[c.bottom].listKey, 0) << static_cast<int>(c.side);
    }
    SpectrumSettings = spectrum;
}

// Select on the analog trigger source list closes it; under setup and hold the knob goes on to the attenuation key.
TEST_F(MenuCatalogue, SelectOnTheAnalogSourceListMovesTheKnobOnlyUnderSetupAndHold) {
    const TriggerSettings trigger = Trigger;
    for (const auto& [type, knobKey] : {std::pair{TriggerType::SetupHold, 4}, {TriggerType::Runt, 1}}) {
        Reset();
        Show(BottomMenu::TriggerRunt);
        MenuState.side = MenuState.pendingSide = SideMenu::TriggerAnalogSource;
        MenuKeyState[BottomMenu::TriggerRunt] = {.listKey = 1, .knobKey = 1};
        Trigger.type = type;
        Menu_SelectKeyAction();
        EXPECT_EQ(MenuKeyState[BottomMenu::TriggerRunt].knobKey, knobKey) << static_cast<int>(type);
        EXPECT_EQ(MenuKeyState[BottomMenu::TriggerRunt].listKey, 0) << static_cast<int>(type);
    }
    Trigger = trigger;
}

// The service pages leave blank the calibration keys of the modules that the model lacks; the fourth page's fourth
// key always names the self-controlled calibration.
TEST_F(MenuCatalogue, ServicePageKeysOfMissingModulesAreBlank) {
    const bool module = HwPresence.laModule, generator = HwPresence.generator;
    const auto hidden = [](SideMenu side, int key) { return Menu_KeyOf(side, key).hidden(); };
    for (const bool fitted : {false, true}) {
        HwPresence.laModule = HwPresence.generator = fitted;
        EXPECT_EQ(hidden(SideMenu::SystemPage4, 1), !fitted) << "LA Cal";
        EXPECT_EQ(hidden(SideMenu::SystemPage5, 1), !fitted) << "AWG Cal";
        EXPECT_EQ(Menu_KeyOf(SideMenu::SystemPage4, 4).label(), "Self Ctrl Cal");
        EXPECT_FALSE(hidden(SideMenu::SystemPage4, 2)) << "Color Bar";
    }
    HwPresence.laModule = module;
    HwPresence.generator = generator;
}

// The SPC menu's keys show the stage of the run that the procedure loaded, and a press of any of them changes
// nothing: the procedure reads the keys itself.
TEST_F(MenuCatalogue, TheSpcMenuShowsTheRunAndTakesNoPress) {
    const auto labels = [] {
        std::array<std::string, 5> texts;
        for (int key = 1; key <= 5; ++key) texts[key - 1] = Menu_KeyOf(SideMenu::SignalPathCompensation, key).label();
        return texts;
    };
    using Labels = std::array<std::string, 5>;
    for (const auto& [row, shown] : {std::pair{CalStatusRow::Ask, Labels{"Start", "", "", "", "Cancel"}},
                                     std::pair{CalStatusRow::Running, Labels{"Running", "", "", "", "Cancel"}},
                                     std::pair{CalStatusRow::Blank, Labels{}}}) {
        Ovl_SetCalStatusItems(row);
        EXPECT_EQ(labels(), shown) << static_cast<int>(row);
    }

    Ovl_SetCalStatusItems(CalStatusRow::Ask);
    Show(BottomMenu::Utility);
    MenuState.side = MenuState.pendingSide = SideMenu::SignalPathCompensation;
    const auto states = CalStatusItemStates;
    for (int key = 1; key <= 5; ++key) {
        Menu_DispatchKey(MenuKind::Side, Index(SideMenu::SignalPathCompensation), key);
        EXPECT_EQ(CalStatusItemStates, states) << key;
        EXPECT_EQ(MenuState.side, SideMenu::SignalPathCompensation) << key;
        EXPECT_EQ(MenuState.pendingSide, SideMenu::SignalPathCompensation) << key;
        EXPECT_EQ(MenuState.bottom, BottomMenu::Utility) << key;
    }
    Ovl_SetCalStatusItems(CalStatusRow::Blank);
}

// The GPIB address matters only while the USB device port hosts the GPIB adapter, which is how this model reaches a
// GPIB bus: it is greyed on the port's page under every other role, and always on the I/O page.
TEST_F(MenuCatalogue, TheGpibAddressIsOnlySetWhileThePortHostsTheAdapter) {
    const SystemSettingsRecord system = SystemSettings;
    const auto greyed = [](SideMenu side, int key) {
        MenuState.side = MenuState.pendingSide = side;
        return Menu_IsSideItemGreyed(key);
    };
    Show(BottomMenu::Utility);
    for (const auto& [mode, addressGreyed] :
         {std::pair{UsbPortMode::Computer, true}, std::pair{UsbPortMode::Printer, true},
          std::pair{UsbPortMode::UsbPower, true}, std::pair{UsbPortMode::GpibAdapter, false}}) {
        SystemSettings.usbPortMode = mode;
        EXPECT_EQ(greyed(SideMenu::UsbDevicePort, 5), addressGreyed) << static_cast<int>(mode);
        EXPECT_FALSE(greyed(SideMenu::UsbDevicePort, 4)) << static_cast<int>(mode);
        EXPECT_TRUE(greyed(SideMenu::InputOutput, 4)) << static_cast<int>(mode);
    }

    // The network keys of the I/O page follow the model's network port.
    const bool network = HwPresence.network;
    for (const bool port : {true, false}) {
        HwPresence.network = port;
        EXPECT_EQ(greyed(SideMenu::InputOutput, 2), !port);
        EXPECT_EQ(greyed(SideMenu::InputOutput, 5), !port);
        EXPECT_FALSE(greyed(SideMenu::InputOutput, 1));
    }
    HwPresence.network = network;

    // The knob on the address key: a positive count lowers it, one a knob event, never below the first address.
    SystemSettings.usbPortMode = UsbPortMode::GpibAdapter;
    MenuState.side = MenuState.pendingSide = SideMenu::UsbDevicePort;
    Menu_SetKnobKey(5);
    const ModuleSet modules = InstalledModules;
    InstalledModules[FunctionModule::GpibAdapter] = InstalledModules[FunctionModule::CompanionLink] = true;
    GpibSettings.address = 3;
    Menu_DispatchKnob(-4);
    EXPECT_EQ(GpibSettings.address, 4);
    for (const int count : {1, 1, 1, 1, 1}) Menu_DispatchKnob(count);
    EXPECT_EQ(GpibSettings.address, 0);
    // Without the adapter's module the page's knob steps nothing; without the companion link it acts one key higher.
    InstalledModules[FunctionModule::GpibAdapter] = false;
    Menu_DispatchKnob(-1);
    EXPECT_EQ(GpibSettings.address, 0);
    InstalledModules[FunctionModule::GpibAdapter] = true;
    InstalledModules[FunctionModule::CompanionLink] = false;
    Menu_DispatchKnob(-1);
    EXPECT_EQ(GpibSettings.address, 0) << "the knob holds key 5, the address key of the page with the power output";
    InstalledModules = modules;
    GpibSettings = {};
    SystemSettings = system;
}

// The FFT's horizontal key moves the frequency axis of a spectrum that exists: it is greyed for a reference source
// that is not shown, live for a channel and for a shown reference.
TEST_F(MenuCatalogue, TheFftHorizontalKeyIsGreyedForAHiddenReference) {
    const MathSettingsRecord math = MathSettings;
    const auto shown = SaveRecallSettings.refShown;
    Show(BottomMenu::Math);
    MenuState.side = MenuState.pendingSide = SideMenu::Fft;
    SaveRecallSettings.refShown = {0, 1, 0, 0};
    for (const auto& [source, greyed] :
         {std::pair{TraceSource::Ch1, false}, std::pair{TraceSource::Ch4, false}, std::pair{TraceSource::Ref1, true},
          std::pair{TraceSource::Ref2, false}, std::pair{TraceSource::Ref4, true}}) {
        MathSettings.fftSource = source;
        EXPECT_EQ(Menu_IsSideItemGreyed(5), greyed) << Index(source);
        EXPECT_FALSE(Menu_IsSideItemGreyed(4)) << Index(source);
    }
    SaveRecallSettings.refShown = shown;
    MathSettings = math;
}

// The file utilities grey their folder keys by the folder, not by the selection: an empty folder, with nothing
// selected, still takes a new folder and leaves Rename live.
TEST_F(MenuCatalogue, TheFileUtilitiesLeaveTheirFolderKeysLiveWithNothingSelected) {
    const FileLocation folder = FmCurrentFolder;
    FmCurrentFolder = {};
    MenuState.side = MenuState.pendingSide = SideMenu::FileUtilities;
    EXPECT_FALSE(Menu_IsSideItemGreyed(3));  // New Folder
    EXPECT_FALSE(Menu_IsSideItemGreyed(4));  // Rename
    FmCurrentFolder = folder;
    MenuState = {};
}

// Where a side key leads and which key has the knob there: the More keys of the two user pages lead from one to the
// other; the USB device port's last key goes back to the I/O page also while its address is greyed; the arbitrary
// waveform's frequency and rate pages have no way back on key 5; the probe calibration opens without a probe, whose
// calibration then says so.
TEST_F(MenuCatalogue, SideKeysLeadToThePagesTheirRowsName) {
    const SystemSettingsRecord system = SystemSettings;
    const SideMenu arbFrequency = Awg_ParamMenu(AwgParam::ArbFrequency), rate = Awg_ParamMenu(AwgParam::SampleRate);
    struct Case {
        SideMenu side;
        int key;
        UsbPortMode port;
        SideMenu next;
        int knobKey;  // after the press; 3 when it stays
    };
    constexpr auto Adapter = UsbPortMode::GpibAdapter, Computer = UsbPortMode::Computer;
    for (const Case c : {Case{SideMenu::UserPage1, 5, Computer, SideMenu::UserPage2, 3},
                         {SideMenu::UserPage2, 5, Computer, SideMenu::UserPage1, 3},
                         {SideMenu::UsbDevicePort, 5, Adapter, SideMenu::InputOutput, 3},
                         {SideMenu::UsbDevicePort, 5, Computer, SideMenu::InputOutput, 3},
                         {SideMenu::GeneratorFrequencyCoupling, 5, Computer, SideMenu::GeneratorDualChannel, 4},
                         {SideMenu::ImpSweepSetup2, 5, Computer, SideMenu::ImpSweepSetup, 3},
                         {SideMenu::ImpSweepSetup, 5, Computer, SideMenu::ImpSweepSetup2, 2},
                         {SideMenu::MathOperator, 3, Computer, SideMenu::MathOperatorEdit, 3},
                         {SideMenu::MathOperatorEdit, 5, Computer, SideMenu::MathOperator, 3},
                         {SideMenu::LaCal, 2, Computer, SideMenu::LaProbeCal, 3},
                         {arbFrequency, 5, Computer, SideMenu::None, 3},
                         {rate, 5, Computer, SideMenu::None, 3}}) {
        Show(BottomMenu::Utility);
        SystemSettings.usbPortMode = c.port;
        MenuState.side = c.side;
        Menu_SetKnobKey(3);
        Menu_SideKeyAction(c.side, c.key);
        EXPECT_EQ(MenuState.pendingSide, c.next) << static_cast<int>(c.side) << " key " << c.key;
        EXPECT_EQ(Menu_KnobKey(), c.knobKey) << static_cast<int>(c.side) << " key " << c.key;
    }
    SystemSettings = system;
}

// The knob on the serial port's baud rate steps it against the turn, with its list open or not, and stops at the end.
TEST_F(MenuCatalogue, TheBaudRateStepsAgainstTheKnobAndStopsAtTheSlowest) {
    Show(BottomMenu::Utility);
    MenuState.side = MenuState.pendingSide = SideMenu::Rs232;
    Menu_SetKnobKey(1);
    const auto rate = [] { return Menu_KeyOf(SideMenu::Rs232, 1).value(); };
    ASSERT_EQ(rate(), "9600");
    Menu_DispatchKnob(1);
    EXPECT_EQ(rate(), "4800");
    Menu_DispatchKnob(-2);
    EXPECT_EQ(rate(), "9600") << "one step an event";
    for (int turn = 0; turn < 8; ++turn) Menu_DispatchKnob(1);
    EXPECT_EQ(rate(), "2400");
    Menu_DispatchKnob(-1);
    EXPECT_EQ(rate(), "4800");
    Menu_DispatchKnob(-1);

    // A press on the key gives it the knob back; the knob alone walks the rates, so no list opens.
    Menu_CancelRequests();
    Menu_SetKnobKey(3);
    Menu_SideKeyAction(SideMenu::Rs232, 1);
    EXPECT_EQ(Menu_KnobKey(), 1);
    EXPECT_FALSE(MenuRequests.test(MenuRequest::OpenList));
}

// Each field of the date is a choice of its key that the knob steps one a turn: the day has the days of the month being
// set, and a month with fewer days takes the day down to its last, not to the number of months.
TEST_F(MenuCatalogue, TheDateKeysStepTheirFieldsAsChoicesOfTheirRows) {
    Show(BottomMenu::Utility);
    MenuState.side = MenuState.pendingSide = SideMenu::DateTime;
    const MenuItemRecord& monthDay = Menu_KeyOf(SideMenu::DateTime, 2);
    const MenuItemRecord& hourMinute = Menu_KeyOf(SideMenu::DateTime, 3);
    // The first press gives the key the knob, a further press its other field.
    const auto onField = [](int key, const MenuItemRecord& definition, int field) {
        Menu_SideKeyAction(SideMenu::DateTime, key);
        if (definition.choice() != field) Menu_SideKeyAction(SideMenu::DateTime, key);
        ASSERT_EQ(definition.choice(), field);
    };
    const auto turn = [](int count, int times) {
        for (int n = 0; n < times; ++n) Menu_DispatchKnob(count);
    };
    Menu_SideKeyAction(SideMenu::DateTime, 1);
    turn(15, 20);  // one year a turn, however fast, down to the first
    EXPECT_EQ(Menu_KeyOf(SideMenu::DateTime, 1).value(), "2022");

    onField(2, monthDay, 0);
    EXPECT_EQ(Menu_GetListCount(2), 12);
    turn(1, 12);
    onField(2, monthDay, 1);
    EXPECT_EQ(Menu_GetListCount(2), 31) << monthDay.choices();
    turn(-1, 31);
    EXPECT_EQ(monthDay.choices(), "Jan|31");
    onField(2, monthDay, 0);
    turn(-1, 1);
    EXPECT_EQ(monthDay.choices(), "Feb|28");
    onField(2, monthDay, 1);
    EXPECT_EQ(Menu_GetListCount(2), 28);

    onField(3, hourMinute, 0);
    EXPECT_EQ(Menu_GetListCount(3), 24);
    onField(3, hourMinute, 1);
    EXPECT_EQ(Menu_GetListCount(3), 60);
}

// The utility pages: the USB port's keys 3 and 4 choose power out and the GPIB adapter; the header is the user's only
// under an alternative command set; the second press of a two-field date key moves the knob to its other field.
TEST_F(MenuCatalogue, TheUtilityPageKeysSetWhatTheirLabelsName) {
    const SystemSettingsRecord system = SystemSettings;
    const auto press = [](SideMenu side, int key) {
        MenuState.side = MenuState.pendingSide = side;
        Menu_SideKeyAction(side, key);
    };
    Show(BottomMenu::Utility);
    UsbDeviceReady = true;  // as once the port is set up
    for (const auto& [key, mode] : {std::pair{3, UsbPortMode::UsbPower}, std::pair{4, UsbPortMode::GpibAdapter},
                                    std::pair{2, UsbPortMode::Printer}, std::pair{1, UsbPortMode::Computer}}) {
        press(SideMenu::UsbDevicePort, key);
        EXPECT_EQ(SystemSettings.usbPortMode, mode) << "key " << key;
    }
    // Every key of the page shows again, also after a press on the role in force.
    SideItemRedrawMask = 0;
    press(SideMenu::UsbDevicePort, 1);
    EXPECT_EQ(SideItemRedrawMask & 0x1F, 0x1Fu);

    SystemSettings.commandSetMode = CommandSet::Native;
    SystemSettings.altReplyHeaderFlag = 0;
    press(SideMenu::UserPage2, 2);
    EXPECT_EQ(SystemSettings.altReplyHeaderFlag, 0);
    press(SideMenu::UserPage2, 1);
    EXPECT_EQ(SystemSettings.commandSetMode, CommandSet::Alternative1);
    press(SideMenu::UserPage2, 2);
    EXPECT_EQ(SystemSettings.altReplyHeaderFlag, 1);

    const auto field = [] { return Menu_KeyOf(SideMenu::DateTime, 2).choice(); };
    press(SideMenu::DateTime, 1);
    const int first = field();
    press(SideMenu::DateTime, 2);
    EXPECT_EQ(field(), first) << "the first press only takes the knob";
    EXPECT_EQ(Menu_KnobKey(), 2);
    press(SideMenu::DateTime, 2);
    EXPECT_NE(field(), first);

    // The date display and the date bit of the status bar's options go off and on together.
    SystemSettings.dateShown = 1;
    SystemSettings.statusBarOptions = StatusBarDate;
    for (const int shown : {0, 1}) {
        press(SideMenu::DateTime, 4);
        EXPECT_EQ(SystemSettings.dateShown, shown);
        EXPECT_EQ(SystemSettings.statusBarOptions, shown ? StatusBarDate : 0);
    }

    SystemSettings = system;
    UsbDeviceReady = false;
    UsbSwitchPending = false;
    UsbSwitchTimer.count = 0;
}

// On the full-screen Bode plot with its cursors on, Select hands the knob to the other cursor and then does what the
// side menu's Select does, closing its list; with the trace list open it only closes the list. Set-up and hold's
// threshold hands the knob from its input list to the level only while the list has the knob.
TEST_F(MenuCatalogue, SelectOnTheAnalysisPageGoesOnToTheSideMenu) {
    const FraSettingsRecord fra = FraSettings;
    const View view = ViewCode;
    ViewCode = View::BodeFull;
    FraSettings.cursors.on = 1;
    FraSettings.cursors.selected = 1;
    Show(BottomMenu::FraAnalyze);
    MenuState.side = MenuState.pendingSide = SideMenu::FraCursors;
    BottomMenuState& state = MenuKeyState[BottomMenu::FraAnalyze];
    struct Case {
        int listKey;
        std::uint8_t selected;
    };
    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{2, 1}}) {
        state.listKey = c.listKey;
        Menu_SelectKeyAction();
        EXPECT_EQ(FraSettings.cursors.selected, c.selected) << "list " << c.listKey;
        EXPECT_EQ(state.listKey, 0) << "list " << c.listKey;
    }
    ViewCode = View::BodeStrip;
    Menu_SelectKeyAction();
    EXPECT_EQ(FraSettings.cursors.selected, 1) << "the strip view has no plot cursors to hand over";
    FraSettings = fra;
    ViewCode = view;

    Reset();
    Show(BottomMenu::TriggerSetupHold);
    MenuState.side = MenuState.pendingSide = SideMenu::TriggerSetupHoldThreshold;
    BottomMenuState& trigger = MenuKeyState[BottomMenu::TriggerSetupHold];
    trigger = {.listKey = 1, .knobKey = 3};
    Menu_SelectKeyAction();
    EXPECT_EQ(trigger.knobKey, 3);
    EXPECT_EQ(trigger.listKey, 1);
    trigger.knobKey = 1;
    Menu_SelectKeyAction();
    EXPECT_EQ(trigger.knobKey, 2);
    EXPECT_EQ(trigger.listKey, 0);
}

// At the factory level the frequency page's return key shows the first output's carrier clocking; below it, nothing.
TEST_F(MenuCatalogue, TheFrequencyPageShowsTheCarrierClockingAtTheFactoryLevel) {
    const SideMenu frequency = Awg_ParamMenu(AwgParam::Frequency);
    AwgDriver[0].carrier.points = 1000;
    CalServiceLevel = FactoryLevel;
    EXPECT_EQ(Menu_KeyOf(frequency, 5).value(), "200M / 0\ntot: 1000");
    EXPECT_EQ(Menu_KeyOf(Awg_ParamMenu(AwgParam::Amplitude), 5).value(), "");
    CalServiceLevel = ServiceLevel;
    EXPECT_EQ(Menu_KeyOf(frequency, 5).value(), "");
    CalServiceLevel = NormalLevel;
    AwgDriver[0].carrier = {};
}

// A menu that is opened again on Save Waveform with a list open saves where that list points; the reference menu
// left on the label keypad comes back on its label menu.
TEST_F(MenuCatalogue, MenusReopenOnWhatTheirOpenListOrKeypadWasFor) {
    const SaveRecallRecord saved = SaveRecallSettings;
    struct Case {
        BottomMenu menu;
        int listKey;
        int listPosition;
        StoragePlace place;
    };
    for (const Case& c : {Case{BottomMenu::SaveRecall, 3, 0, StoragePlace::File},
                          Case{BottomMenu::SaveRecall, 2, MaxReferences + 1, StoragePlace::Slot},
                          Case{BottomMenu::Reference, 2, 1, StoragePlace::Reference},
                          Case{BottomMenu::Reference, 0, 0, StoragePlace::Slot}}) {
        Reset();
        SaveRecallSettings.saveWaveformTo = StoragePlace::Slot;
        SaveRecallSettings.saveTargetListPosition = static_cast<std::uint8_t>(c.listPosition);
        MenuKeyState[c.menu] = {.selectedKey = 2, .side = SideMenu::SaveWaveform, .listKey = c.listKey};
        Show(BottomMenu::Utility);
        Menu_Open(c.menu);
        EXPECT_EQ(SaveRecallSettings.saveWaveformTo, c.place) << static_cast<int>(c.menu) << " list " << c.listKey;
        EXPECT_EQ(SaveWaveToKey, c.place == StoragePlace::File ? 2 : 1);
    }
    SaveRecallSettings = saved;

    Reset();
    MenuKeyState[BottomMenu::Reference] = {.selectedKey = 1, .side = SideMenu::FileKeypad};
    Menu_Open(BottomMenu::Reference);
    EXPECT_EQ(MenuKeyState[BottomMenu::Reference].side, SideMenu::EditFileLabel);
}

// Going back from the module generator's frequency entry leaves the output's frequency key on the entered value.
TEST_F(MenuCatalogue, LeavingTheModuleFrequencyEntryDropsThePreset) {
    FgenCurrentOutput = 1;
    FgenEntry[1].preset = 5;
    Show(BottomMenu::ModuleGenerator2);
    MenuState.side = MenuState.pendingSide = SideMenu::ModuleFrequencyEntry;
    Menu_SideKeyAction(SideMenu::ModuleFrequencyEntry, 5);
    EXPECT_EQ(FgenEntry[1].preset, 0);
    EXPECT_EQ(MenuState.pendingSide, SideMenu::ModuleGeneratorOutput2);
    FgenCurrentOutput = 0;
    FgenEntry[1] = {};
}

namespace {

// The interpolation key is free on the single screen of the normal and spectrum-free views only.
TEST_F(MenuCatalogue, TheInterpolationKeyIsGreyedWhereOnlySincIsShown) {
    const DisplaySettingsRecord display = DisplaySettings;
    const TriggerSettings trigger = Trigger;
    struct Case {
        DisplayMode mode;
        DisplayLayout layout;
        bool alternate;
        bool greyed;
    };
    for (const Case& c : {Case{DisplayMode::Normal, DisplayLayout::Single, false, false},
                          Case{DisplayMode::Zoom, DisplayLayout::Single, false, true},
                          Case{DisplayMode::Xy, DisplayLayout::Single, false, true},
                          Case{DisplayMode::Normal, DisplayLayout::TwoWindows, false, true},
                          Case{DisplayMode::Normal, DisplayLayout::Single, true, true}}) {
        DisplayModeState = c.mode;
        DisplaySettings.displayLayout = c.layout;
        Trigger.alternate = c.alternate;
        EXPECT_EQ(Greyed(BottomMenu::Acquire, 4), c.greyed)
            << "mode " << Index(c.mode) << " layout " << Index(c.layout) << " alternate " << c.alternate;
    }
    Trigger = trigger;
    DisplaySettings = display;
    const AcquireSettings acquire = Acquire;
    for (const auto& [interpolation, choice] :
         {std::pair{Interpolation::EquivalentTime, 0}, std::pair{Interpolation::Sinc, 1}}) {
        Acquire.interpolation = interpolation;
        EXPECT_EQ(Menu_KeyOf(BottomMenu::Acquire, 4).choice(), choice);
    }
    Acquire.recordLength = static_cast<RecordLength>(5);
    EXPECT_EQ(Value(BottomMenu::Acquire, 5), "20M");
    Acquire = acquire;
}

// The peak searches work on the FFT waveform: its source key never changes, nor does the spectrum view's type.
TEST_F(MenuCatalogue, ThePeakSearchesKeepTheirSourceKeyGreyed) {
    for (const bool on : {false, true}) {
        SearchSettings.on = on;
        EXPECT_TRUE(Greyed(BottomMenu::SearchFftPeak, 3));
        EXPECT_TRUE(Greyed(BottomMenu::SearchSpectrumPeak, 2));
        EXPECT_TRUE(Greyed(BottomMenu::SearchSpectrumPeak, 3));
    }
}

// A UART bus shown as packets has no event table; the other protocols keep theirs.
TEST_F(MenuCatalogue, TheUartEventTableKeyIsGreyedWhileThePacketsAreShown) {
    const auto uart = BusUartParams;
    const auto decode = BusDecodeSettings;
    BusDecodeSettings.sourceKind = {BusSourceKind::Analog, BusSourceKind::Analog};
    BusUartParams.packetView = {1, 0};
    EXPECT_TRUE(Greyed(BottomMenu::Bus1Uart, 6));
    EXPECT_FALSE(Greyed(BottomMenu::Bus1Uart, 5));
    EXPECT_FALSE(Greyed(BottomMenu::Bus2Uart, 6));
    BusUartParams.packetView = {0, 0};
    EXPECT_FALSE(Greyed(BottomMenu::Bus1Uart, 6));
    BusDecodeSettings = decode;
    BusUartParams = uart;
}

// A logic source greys the level-cursor key on the single screen only; the XY view and the split screen keep it.
TEST_F(MenuCatalogue, TheLevelCursorKeyOfALogicSourceIsGreyedOnTheSingleScreen) {
    const DisplaySettingsRecord display = DisplaySettings;
    const CursorSource source = ActiveCursorSet->source;
    ActiveCursorSet->source = CursorSource::Digital;
    EXPECT_TRUE(Greyed(BottomMenu::CursorHV, 2));
    DisplayModeState = DisplayMode::Xy;
    EXPECT_FALSE(Greyed(BottomMenu::CursorHV, 2));
    DisplayModeState = DisplayMode::Normal;
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    EXPECT_FALSE(Greyed(BottomMenu::CursorHV, 2));
    DisplaySettings.displayLayout = DisplayLayout::Single;
    ActiveCursorSet->source = CursorSource::Ch1;
    EXPECT_FALSE(Greyed(BottomMenu::CursorHV, 2));
    ActiveCursorSet->source = source;
    DisplaySettings = display;
}

// A digital trigger source shows its logic threshold on the single screen, and the source's level text on the split
// screen, under the level key and on the level menu.
TEST_F(MenuCatalogue, ADigitalTriggerSourceShowsItsThresholdOnTheSingleScreenOnly) {
    const DisplaySettingsRecord display = DisplaySettings;
    const TriggerSettings trigger = Trigger;
    Trigger.source = Nth(TriggerSource::D0, 3);
    const std::string threshold = Format("%.2fV", La_ThresholdVolts(3));
    DisplaySettings.displayLayout = DisplayLayout::Single;
    EXPECT_EQ(Value(BottomMenu::TriggerEdge, 5), threshold);
    EXPECT_EQ(Menu_KeyOf(SideMenu::TriggerLevel, 1).value(), threshold);
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    EXPECT_EQ(Value(BottomMenu::TriggerEdge, 5), Trig_LevelText(Trigger.source));
    EXPECT_EQ(Menu_KeyOf(SideMenu::TriggerLevel, 1).value(), Trig_LevelText(Trigger.source));
    Trigger = trigger;
    DisplaySettings = display;
}

// The keys whose owners paint their values show them on a value field, where the face leaves the value's room.
TEST_F(MenuCatalogue, OwnerPaintedValuesStandOnTheirFields) {
    HwPresence.powerSupply = true;
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    constexpr int Width = 126, Height = 75;
    std::array<GrPixel, Width * Height> pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
    struct Case {
        SideMenu menu;
        int key;
    };
    const Case cases[]{{SideMenu::PowerSupplyOutput1, 2},
                       {SideMenu::PowerSupplyOutput2, 2},
                       {SideMenu::DataLoggingSetup, 3},
                       {SideMenu::DataLoggingSetup, 4},
                       {SideMenu::DataLoggingSetup, 5}};
    for (const auto& [menu, key] : cases) {
        const SideMenuDef& definition = Menu_Definition(menu);
        const MenuItemRecord& painted = definition.keys[static_cast<std::size_t>(key - 1)];
        ASSERT_TRUE(painted.drawValue) << Index(menu) << " " << key;
        pixels.fill(0);
        Menu_PaintFace(pixmap, Width, Height, Menu_SideFaceOf(definition, key, false), painted);
        EXPECT_GT(std::ranges::count(pixels, ToPixel(Colour::ValueBlue)), 0) << Index(menu) << " " << key;
    }
    Gui_DestroyWindow(pixmap);
}

// A painter of an owner's menu draws its keys' values as the key's face would draw the same text in the same colour,
// in the plain text colour while a label is set. A save or recall value with a label under its name keeps the field
// behind the name alone.
TEST_F(MenuCatalogue, OwnerPaintedValuesLookAsTheFaceDrawsThem) {
    HwPresence.multimeter = true;
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    constexpr int Width = 126, Height = 75;
    std::array<GrPixel, Width * Height> painted{}, plain{};
    DrawableId paintedPixmap = GrNewPixmap(Width, Height, painted);
    DrawableId plainPixmap = GrNewPixmap(Width, Height, plain);
    const auto labels = AnalogLabelTable;
    const SaveRecallRecord settings = SaveRecallSettings;
    struct Case {
        SideMenu menu;
        int key;
    };
    const Case cases[]{{SideMenu::SaveWaveform, 1},
                       {SideMenu::SaveWaveform, 2},
                       {SideMenu::SaveWaveform, 3},
                       {SideMenu::SaveSetup, 2},
                       {SideMenu::SaveSetup, 3},
                       {SideMenu::RecallWaveform, 1},
                       {SideMenu::RecallWaveform, 2},
                       {SideMenu::RecallWaveform, 3},
                       {SideMenu::RecallSetup, 2},
                       {SideMenu::RecallSetup, 3},
                       {SideMenu::EditFileLabel, 1},
                       {SideMenu::SaveOther, 1},
                       {SideMenu::SaveOther, 2},
                       {SideMenu::SaveSegments, 1},
                       {SideMenu::SaveSegments, 3},
                       {SideMenu::SaveSegmentsRange, 1},
                       {SideMenu::SaveSegmentsRange, 2},
                       {SideMenu::Bus1UartInput, 1},
                       {SideMenu::Bus2UartInput, 2},
                       {SideMenu::Bus1I2cInput, 1},
                       {SideMenu::Bus2I2cInput, 2},
                       {SideMenu::Bus1SpiInput, 1},
                       {SideMenu::Bus1SpiInput, 2},
                       {SideMenu::Bus2SpiInput, 3},
                       {SideMenu::Bus2SpiInput, 4},
                       {SideMenu::Bus1UartConfig, 1},
                       {SideMenu::Bus2UartConfig, 2},
                       {SideMenu::Bus1SpiConfig + 1, 1},
                       {SideMenu::Bus1SpiConfig + 3, 1},
                       {SideMenu::SegmentMeasure, 4},
                       {SideMenu::DmmCalibratorRun, 1},
                       {SideMenu::Ch1Filter, 3},
                       {SideMenu::Ch2Filter, 4},
                       {SideMenu::Ch1FilterUpperLimit, 4},
                       {SideMenu::Ch4FilterLowerLimit, 4},
                       {SideMenu::MaskTolerance, 1},
                       {SideMenu::MaskTolerance, 2},
                       {SideMenu::MaskTolerance, 3},
                       {SideMenu::MaskEdit, 1},
                       {SideMenu::MaskEdit, 2},
                       {SideMenu::MaskVertex, 1},
                       {SideMenu::MaskVertex, 3},
                       {SideMenu::MaskVertex, 4},
                       {SideMenu::TriggerSourceBus, 1},
                       {SideMenu::TriggerSourceBus, 2},
                       {SideMenu::SearchSourceBus, 1},
                       {SideMenu::FraSweepSetup, 4},
                       {SideMenu::FraGeneratorSetup, 1},
                       {SideMenu::FraGeneratorSetup, 3},
                       {SideMenu::FraCursors, 1},
                       {SideMenu::FraAnalysis, 1},
                       {SideMenu::FraAnalysis, 4},
                       {SideMenu::ImpSweepSetup, 4},
                       {SideMenu::ImpCapacitorAxes, 3},
                       {SideMenu::ImpGeneratorSetup, 2},
                       {SideMenu::ImpGeneratorSetup, 4},
                       {SideMenu::DataLoggingSetup, 3},
                       {SideMenu::DataLoggingSetup, 5},
                       {SideMenu::DataLoggingInterval, 1},
                       {SideMenu::DataLoggingDuration, 2},
                       {SideMenu::MathExpression, 4},
                       {SideMenu::MathExpression, 5},
                       {SideMenu::ModuleFrequencyEntry, 4},
                       {SideMenu::Bus1CanSignal, 1},
                       {SideMenu::Bus2CanSignal, 4},
                       {SideMenu::Bus1CanBitRate, 1},
                       {SideMenu::TriggerCanData, 2},
                       {SideMenu::SearchCanData, 2},
                       {SideMenu::Bus2LinSignal, 1},
                       {SideMenu::Bus1LinSignal, 2},
                       {SideMenu::Bus2LinConfig, 1},
                       {SideMenu::TriggerLinData, 2},
                       {SideMenu::SearchLinData, 2},
                       {SideMenu::DigitalChannels, 1},
                       {SideMenu::SaveSpectrumWaveform, 1},
                       {SideMenu::SegmentMeasure, 3}};
    for (const bool labelled : {false, true}) {
        for (LabelRecord& label : AnalogLabelTable) label.assign(labelled ? "CLK" : "");
        SaveRecallSettings.saveWaveformTo = StoragePlace::Reference;
        for (const auto& [menu, key] : cases) {
            const SideMenuDef& definition = Menu_Definition(menu);
            const MenuItemRecord& owned = definition.keys[static_cast<std::size_t>(key - 1)];
            ASSERT_TRUE(owned.drawValue || owned.drawNote) << Index(menu) << " " << key;
            MenuItemRecord face = owned;
            face.drawValue = face.drawNote = {};
            face.valueColour = [menu, key] { return Menu_LabelItemColour(menu, key); };
            painted.fill(0), plain.fill(0);
            Menu_PaintFace(paintedPixmap, Width, Height, Menu_SideFaceOf(definition, key, false), owned);
            Menu_PaintFace(plainPixmap, Width, Height, Menu_SideFaceOf(definition, key, false), face);
            const auto blue = [](const auto& pixels) { return std::ranges::count(pixels, ToPixel(Colour::ValueBlue)); };
            if (labelled && owned.value().find("\n(CLK)") != std::string::npos) {
                EXPECT_GT(blue(painted), 0) << Index(menu) << " " << key;
                EXPECT_LT(blue(painted), blue(plain)) << Index(menu) << " " << key;
                continue;
            }
            EXPECT_EQ(painted, plain) << Index(menu) << " " << key << (labelled ? " labelled" : "");
            if (owned.drawValue) {
                const bool fielded = !owned.value().empty() && !owned.greyed();
                EXPECT_EQ(std::ranges::count(painted, ToPixel(Colour::ValueBlue)) > 0, fielded)
                    << Index(menu) << " " << key;
            }
        }
    }
    // A bottom key's painter, on the plain and on the selected key.
    constexpr int BottomWidth = 110, BottomHeight = 58;
    std::array<GrPixel, BottomWidth * BottomHeight> bottomPainted{}, bottomPlain{};
    DrawableId bottomPaintedPixmap = GrNewPixmap(BottomWidth, BottomHeight, bottomPainted);
    DrawableId bottomPlainPixmap = GrNewPixmap(BottomWidth, BottomHeight, bottomPlain);
    struct BottomCase {
        BottomMenu menu;
        int key;
    };
    // A stored reference with its date and time, and one under its label.
    const auto references = RefRecords;
    SaveRecallSettings.refSaved[0] = SaveRecallSettings.refSaved[1] = 1;
    RefRecords[0].date = "28-Dec-26";
    RefRecords[0].time = "10:15:00";
    AnalogLabelTable[LabelIndexOf(ReferenceSource(1))].assign("CLK");
    SaveRecallSettings.labelShown[Index(ReferenceSource(1))] = 1;
    const BottomCase bottomCases[]{
        {BottomMenu::ChannelFilters, 1},   {BottomMenu::Reference, 1},  {BottomMenu::Reference, 2},
        {BottomMenu::SearchPulseWidth, 7}, {BottomMenu::TriggerI2c, 2}, {BottomMenu::TriggerI2c, 6},
        {BottomMenu::TriggerCan, 6},       {BottomMenu::SearchLin, 3},  {BottomMenu::SearchLin, 7},
        {BottomMenu::Bus1Uart, 4},         {BottomMenu::Bus2Can, 4},    {BottomMenu::Bus1Lin, 4},
        {BottomMenu::Bus2Script, 4}};
    for (const auto& [menu, key] : bottomCases) {
        const BottomMenuDef& definition = Menu_Definition(menu);
        const MenuItemRecord& owned = definition.keys[static_cast<std::size_t>(key - 1)];
        ASSERT_TRUE(owned.drawValue || owned.drawNote) << Index(menu) << " " << key;
        MenuItemRecord face = owned;
        face.drawValue = face.drawNote = {};
        for (const bool selected : {false, true}) {
            bottomPainted.fill(0), bottomPlain.fill(0);
            const KeyFace keyFace = Menu_BottomFaceOf(definition, key, selected, false);
            Menu_PaintFace(bottomPaintedPixmap, BottomWidth, BottomHeight, keyFace, owned);
            Menu_PaintFace(bottomPlainPixmap, BottomWidth, BottomHeight, keyFace, face);
            EXPECT_EQ(bottomPainted, bottomPlain) << Index(menu) << " " << key << (selected ? " selected" : " plain");
        }
    }
    AnalogLabelTable = labels;
    SaveRecallSettings = settings;
    RefRecords = references;
    for (DrawableId pixmap : {paintedPixmap, plainPixmap, bottomPaintedPixmap, bottomPlainPixmap})
        Gui_DestroyWindow(pixmap);
}

// The threshold keys of the search types' menus show their levels in the system's fixed font, unlike the face's own
// painting of the text; a digital channel's logic threshold, and two levels in a split layout, keep the face's font,
// as does the peak searches' level.
TEST_F(MenuCatalogue, SearchThresholdKeysShowTheirLevelsInTheSystemFont) {
    Gui_CreateGraphicsContexts();
    constexpr int Width = 110, Height = 58;
    using Pixels = std::array<GrPixel, Width * Height>;
    Pixels pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
    const auto paint = [&](BottomMenu menu, int key, bool facesOwn) {
        Show(menu);
        const BottomMenuDef& definition = Menu_Definition(menu);
        MenuItemRecord painted = definition.keys[static_cast<std::size_t>(key - 1)];
        if (facesOwn) painted.drawValue = {};
        const KeyFace face = Menu_BottomFaceOf(definition, key, false, false);
        EXPECT_FALSE(face.value.empty()) << Index(menu);
        pixels.fill(0);
        Menu_PaintFace(pixmap, Width, Height, face, painted);
        return pixels;
    };
    struct Case {
        BottomMenu menu;
        int key;
        SearchSource source;
        DisplayLayout layout;
        bool systemFont;
    };
    const Case cases[]{
        {BottomMenu::SearchEdge, 5, SearchSource::Ch1, DisplayLayout::Single, true},
        {BottomMenu::SearchEdge, 5, SearchSource::D0, DisplayLayout::Single, false},
        {BottomMenu::SearchPulseWidth, 6, SearchSource::Ch2, DisplayLayout::TwoWindows, true},
        {BottomMenu::SearchRunt, 6, SearchSource::Ch1, DisplayLayout::Single, true},
        {BottomMenu::SearchFftPeak, 5, SearchSource::Math, DisplayLayout::Single, false},
    };
    const auto display = DisplaySettings;
    SearchSettings.on = 1;
    for (const Case& c : cases) {
        SearchSettings.source = c.source;
        DisplaySettings.displayLayout = c.layout;
        const Pixels painted = paint(c.menu, c.key, false);
        EXPECT_EQ(painted != paint(c.menu, c.key, true), c.systemFont) << Index(c.menu) << " " << Index(c.source);
        // The cell font's ink is the text colour itself, under the label.
        const auto valueRows = std::span(painted).subspan(std::size_t{Width} * Height / 2);
        if (c.systemFont) {
            EXPECT_GT(std::ranges::count(valueRows, ToPixel(Colour::Text)), 0) << Index(c.menu);
        }
    }
    // The same two levels look otherwise in the single window than in four.
    SearchSettings.source = SearchSource::Ch1;
    const Pixels single = paint(BottomMenu::SearchRiseFall, 6, false);
    DisplaySettings.displayLayout = DisplayLayout::FourWindows;
    EXPECT_NE(paint(BottomMenu::SearchRiseFall, 6, false), single);
    DisplaySettings = display;
    Gui_DestroyWindow(pixmap);
}

// The numbers set digit by digit are the trigger's and the search's times and counts and the spectrum view's
// frequencies; no other key offers the digit editor (the FFT's centre frequency has a number but no key).
TEST_F(MenuCatalogue, OnlyTheTimesCountsAndSpectrumFrequenciesAreValueKeys) {
    using enum SideMenu;
    const std::set<std::pair<SideMenu, int>> valueKeys{
        {TriggerDelay, 1},      {TriggerDelay, 2},      {TriggerWhen, 2},       {TriggerHoldoff, 1},
        {TimeoutTimer, 1},      {SearchWhen, 2},        {SpectrumBandwidth, 2}, {TriggerModeHoldoff, 3},
        {SpectrumFrequency, 1}, {SpectrumFrequency, 2}, {SpectrumFrequency, 3}, {SpectrumFrequency, 4},
    };
    constexpr int HighestMenuId = 1000;
    for (int id = 0; id <= HighestMenuId; ++id) {
        const auto menu = static_cast<SideMenu>(id);
        if (!Menu_IsRegistered(menu)) continue;
        for (int key = 1; key <= SideKeyCount; ++key) {
            if (Menu_KeyOf(menu, key).entry()) {
                EXPECT_TRUE(valueKeys.contains({menu, key})) << "side menu " << id << " key " << key;
            }
        }
    }
}

// In the spectrum view the key that centres the picked peak shows its picture in green, with no value.
TEST_F(MenuCatalogue, TheSpectrumCentreKeyShowsItsPicture) {
    Gui_CreateGraphicsContexts();
    constexpr int Width = 126, Height = 75;
    std::array<GrPixel, Width * Height> pixels{};
    DrawableId pixmap = GrNewPixmap(Width, Height, pixels);
    const SideMenuDef& definition = Menu_Definition(SideMenu::SpectrumFrequency);
    const KeyFace face = Menu_SideFaceOf(definition, 5, false);
    EXPECT_TRUE(face.value.empty());
    Menu_PaintFace(pixmap, Width, Height, face, definition.keys[4]);
    const GrPixel green = ToPixel(Disp_InterfaceColour(ColourId::Green));
    int inkAbove = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 55; x < 72; ++x) inkAbove += pixels[static_cast<std::size_t>(y * Width + x)] == green;
    EXPECT_GT(inkAbove, 20);
    Gui_DestroyWindow(pixmap);
}

// A side item painted on a key-sized pixmap, by its own value painter or by the face's painting of the value text:
// the two differ where the painter sets the value in another font.
class SideItemPainter {
public:
    static constexpr int Width = 126, Height = 75;
    using Pixels = std::array<GrPixel, Width * Height>;

    SideItemPainter() {
        Gui_CreateGraphicsContexts();
        pixmap_ = GrNewPixmap(Width, Height, pixels_);
    }
    ~SideItemPainter() { Gui_DestroyWindow(pixmap_); }
    SideItemPainter(const SideItemPainter&) = delete;
    SideItemPainter& operator=(const SideItemPainter&) = delete;

    Pixels paint(SideMenu menu, int key, bool facesOwn) {
        const SideMenuDef& definition = Menu_Definition(menu);
        MenuItemRecord painted = definition.keys[static_cast<std::size_t>(key - 1)];
        if (facesOwn) painted.drawValue = {};
        pixels_.fill(0);
        Menu_PaintFace(pixmap_, Width, Height, Menu_SideFaceOf(definition, key, false), painted);
        return pixels_;
    }
    bool paintsItsOwnFont(SideMenu menu, int key) { return paint(menu, key, false) != paint(menu, key, true); }

private:
    Pixels pixels_{};
    DrawableId pixmap_{};
};

// The levels of the search's threshold side menus stand in the system's fixed font: the one level of the edge and
// pulse searches only in the single window and for an analog source, the two levels of the runt and rise-and-fall
// searches always.
TEST_F(MenuCatalogue, SearchThresholdSideItemsShowTheirLevelsInTheSystemFont) {
    SideItemPainter painter;
    struct Case {
        SideMenu menu;
        int key;
        SearchSource source;
        DisplayLayout layout;
        bool systemFont;
    };
    const Case cases[]{
        {SideMenu::SearchThreshold, 1, SearchSource::Ch1, DisplayLayout::Single, true},
        {SideMenu::SearchThreshold, 1, SearchSource::Ch1, DisplayLayout::TwoWindows, false},
        {SideMenu::SearchThreshold, 1, SearchSource::D0, DisplayLayout::Single, false},
        {SideMenu::SearchTwoThresholds, 1, SearchSource::Ch1, DisplayLayout::Single, true},
        {SideMenu::SearchTwoThresholds, 2, SearchSource::Ch2, DisplayLayout::FourWindows, true},
    };
    const auto display = DisplaySettings;
    const auto search = SearchSettings;
    SearchSettings.on = 1;
    for (const Case& c : cases) {
        SearchSettings.source = c.source;
        DisplaySettings.displayLayout = c.layout;
        EXPECT_EQ(painter.paintsItsOwnFont(c.menu, c.key), c.systemFont)
            << Index(c.menu) << " key " << c.key << " source " << Index(c.source) << " layout " << Index(c.layout);
    }
    DisplaySettings = display;
    SearchSettings = search;
}

// The formula's unit per division stands in the system's fixed font, unlike the face's own painting of the text; dual
// math's scale keeps the face's font.
TEST_F(MenuCatalogue, TheFormulasUnitShowsInTheSystemFont) {
    SideItemPainter painter;
    const MathSettingsRecord math = MathSettings;
    MathScaleText = "2V/div";  // without a formula the text stays as it is
    struct Case {
        MathType type;
        SideMenu menu;
        bool systemFont;
    };
    for (const Case& c :
         {Case{MathType::Advanced, SideMenu::MathExpression, true}, Case{MathType::Dual, SideMenu::Math, false}}) {
        MathSettings.type = c.type;
        EXPECT_GT(std::ranges::count(painter.paint(c.menu, 5, false), ToPixel(Colour::ValueBlue)), 0) << Index(c.type);
        EXPECT_EQ(painter.paintsItsOwnFont(c.menu, 5), c.systemFont) << Index(c.type);
    }
    MathSettings = math;
    MathScaleText.clear();
}

// The rows of the owners' lists are drawn by the owners' painters, and each shows the text that the key's list gives
// for the row: the same pixels as the list's own text drawing of that text. (The trigger's input lists place their
// two columns from the rows' text position instead; the menu update tests show where.)
TEST_F(MenuCatalogue, OwnerPaintedListRowsShowTheirListsTexts) {
    HwPresence.generator = HwPresence.multimeter = true;
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    constexpr int Width = 240, Height = 20;
    std::array<GrPixel, Width * Height> painted{}, plain{}, named{};
    DrawableId paintedPixmap = GrNewPixmap(Width, Height, painted);
    DrawableId plainPixmap = GrNewPixmap(Width, Height, plain);
    DrawableId namedPixmap = GrNewPixmap(Width, Height, named);
    using Painter = void (*)(const MenuCanvas&, int);
    struct Case {
        SideMenu menu;
        int key;
        Painter painter;  // the owner's painter that the key's list names; none where it takes more than the row
    };
    const Case cases[]{{SideMenu::SaveImage, 1, Save_DrawImageFormatEntry},
                       {SideMenu::HardcopySave, 3, Save_DrawImageFormatEntry},
                       {SideMenu::HardcopySave, 4, Save_DrawDestinationEntry},
                       {SideMenu::SaveWaveform, 1, Save_DrawWaveSourceEntry},
                       {SideMenu::SaveWaveform, 2, Save_DrawWaveTargetEntry},
                       {SideMenu::SaveWaveform, 3, Save_DrawFileFormatEntry},
                       {SideMenu::SaveSetup, 2, Save_DrawSetupSlotEntry},
                       {SideMenu::RecallSetup, 2, Save_DrawSetupSlotEntry},
                       {SideMenu::RecallWaveform, 1, Recall_DrawWaveSourceEntry},
                       {SideMenu::RecallWaveform, 2, Recall_DrawFileKindEntry},
                       {SideMenu::RecallWaveform, 3, Recall_DrawWaveTargetEntry},
                       {SideMenu::SaveSegments, 1, Save_DrawSegSourceEntry},
                       {SideMenu::SegmentMeasure, 3, Menu_DrawSegMeasRow},
                       {SideMenu::EditFileLabel, 1, Save_DrawLabelTargetEntry},
                       {SideMenu::EditFileLabel, 2, Save_DrawLabelPresetEntry},
                       {SideMenu::SaveOther, 2, Save_DrawOtherTargetEntry},
                       {SideMenu::Math, 1, Math_PaintListEntry},
                       {SideMenu::Math, 3, Math_PaintListEntry},
                       {SideMenu::Fft, 1, Math_PaintListEntry},
                       {SideMenu::Fft, 2, Math_DrawUnitEntry},
                       {SideMenu::Fft, 3, Math_DrawWindowEntry},
                       {SideMenu::SpectrumBandwidth, 4, Math_DrawWindowEntry},
                       {SideMenu::SaveSpectrumWaveform, 1, Save_DrawOtherSourceEntry},
                       {SideMenu::TriggerSource, 1, Trig_DrawSourceEntry},
                       {SideMenu::TriggerType, 5, Menu_DrawSourceListImage20},
                       {SideMenu::SearchSource, 1, Trig_DrawSourceEntry2},
                       {SideMenu::SearchType, 1, Menu_DrawSourceListImage},
                       {SideMenu::Bus1UartInput, 1, nullptr},
                       {SideMenu::Bus2SpiInput, 3, nullptr},
                       {SideMenu::Bus1UartConfig, 1, Bus_DrawBaudRateEntry},
                       {SideMenu::Bus2UartConfig, 2, Bus_DrawDataBitsEntry},
                       {SideMenu::Bus1CanBitRate, 1, nullptr},
                       {SideMenu::Bus2CanBitRate, 2, nullptr},
                       {SideMenu::Bus1LinConfig, 1, Bus_DrawLinConfigEntry},
                       {SideMenu::Bus2UartConfig, 5, Bus_DrawPacketEndEntry},
                       {SideMenu::Bus1UartThreshold, 1, nullptr},
                       {SideMenu::Bus2I2cThreshold, 1, nullptr},
                       {SideMenu::Bus1SpiThreshold, 1, nullptr},
                       {SideMenu::Bus1ParallelInputs, 1, nullptr},
                       {SideMenu::Bus2ParallelThreshold, 1, nullptr},
                       {SideMenu::TriggerI2cOn, 1, Bus_DrawI2cConditionEntry},
                       {SideMenu::TriggerI2cAddress, 3, Bus_DrawAddressModeEntry},
                       {SideMenu::SearchI2cAddress, 3, Bus_DrawAddressModeEntry},
                       {SideMenu::SearchI2cOn, 1, Bus_DrawI2cConditionEntry},
                       {SideMenu::TriggerSpiOn, 1, Bus_DrawSpiConditionEntry},
                       {SideMenu::TriggerUartOn, 1, Bus_DrawUartConditionEntry},
                       {SideMenu::TriggerCanOn, 1, Bus_DrawCanConditionEntry},
                       {SideMenu::TriggerLinOn, 1, Bus_DrawLinConditionEntry},
                       {SideMenu::SearchLinOn, 1, Bus_DrawLinConditionEntry},
                       {SideMenu::DataLoggingSetup, 1, TimedSave_DrawSourceListEntry},
                       {SideMenu::DataLoggingSetup, 5, Save_DrawImageFormatEntry},
                       {SideMenu::MaskSource, 1, Mask_DrawCompareSourceEntry},
                       {SideMenu::MaskAuto, 1, Mask_DrawReferenceSourceEntry},
                       {SideMenu::MaskTolerance, 1, Mask_DrawUnitEntry},
                       {SideMenu::MaskEdit, 2, Mask_DrawAreaUnitEntry},
                       {SideMenu::GeneratorWaveformList, 1, Awg_DrawWaveformEntry},
                       {SideMenu::GeneratorArbLoad, 1, Awg_DrawArbLoadEntry},
                       {SideMenu::GeneratorArbLoad, 2, Awg_DrawArbFileEntry},
                       {SideMenu::GeneratorArbSave, 1, Awg_DrawArbSaveEntry},
                       {SideMenu::MultimeterMode, 2, Dmm_DrawRangeListEntry},
                       {SideMenu::DmmCalibratorRun, 1, Dmm_HandTuneDrawStepEntry}};
    SegmentStatSettings.statisticsView = SegmentView::Table;  // whose sources are the channels
    const BusDecodeRecord buses = BusDecodeSettings;
    BusDecodeSettings.protocol[Bus_At(1)].type = BusType::CanFd;  // which alone has fast bit rates
    for (const auto& [menu, key, painter] : cases) {
        const MenuList& list = Menu_Definition(menu).keys[static_cast<std::size_t>(key - 1)].list;
        ASSERT_TRUE(list.drawText && list.text) << Index(menu) << " " << key;
        ASSERT_GT(list.count(), 0) << Index(menu) << " " << key;
        for (int row = 0; row < std::min(list.count(), ListPageRows); ++row) {
            painted.fill(0), plain.fill(0), named.fill(0);
            list.drawText({paintedPixmap, 0, 0, Width, Height, false, false}, row);
            Menu_DrawListRowText({plainPixmap, 0, 0, Width, Height, false, false}, list.text(row));
            EXPECT_LT(std::ranges::count(painted, GrPixel{}), Width * Height)
                << Index(menu) << " " << key << " " << row;
            EXPECT_EQ(painted, plain) << Index(menu) << " " << key << " row " << row;
            if (!painter) continue;
            painter({namedPixmap, 0, 0, Width, Height, false, false}, row);
            EXPECT_EQ(painted, named) << Index(menu) << " " << key << " row " << row;
        }
    }
    BusDecodeSettings = buses;
    for (DrawableId pixmap : {paintedPixmap, plainPixmap, namedPixmap}) Gui_DestroyWindow(pixmap);
}

// The segment plot's source rows show a slot of the segment measurement list as the remove list shows an entry: the
// source's tag in its colour, then the name. A slot that holds nothing draws nothing.
TEST_F(MenuCatalogue, SegmentPlotSourceRowsShowTheSlotsSourceAndName) {
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    constexpr int Width = 133, Height = 20, SourceKey = 3;
    std::array<GrPixel, Width * Height> painted{};
    DrawableId pixmap = GrNewPixmap(Width, Height, painted);
    const SegmentStatSettingsRecord settings = SegmentStatSettings;
    const MeasSelectionLists selection = MeasSelection;
    SegmentStatSettings.statisticsView = SegmentView::Plot;
    MeasSelection.segments = {};
    MeasSelection.segments.capacity = 4;
    ASSERT_TRUE(MeasList_Add(MeasSelection.segments,
                             {.source = MeasSource::Ch2, .group = MeasItemGroup::Time, .item = MeasItemId::Frequency}));
    MenuState.side = SideMenu::SegmentMeasure;
    const MenuList& list = Menu_Definition(SideMenu::SegmentMeasure).keys[SourceKey - 1].list;
    ASSERT_TRUE(list.drawText);
    list.drawText({pixmap, 0, 0, Width, Height, false, false}, 0);
    EXPECT_GT(std::ranges::count(painted, ToPixel(ChannelColour(1))), 0) << "the tag of CH2";
    EXPECT_GT(std::ranges::count(painted, ToPixel(Colour::White)), 0) << "the name";
    painted.fill({});
    list.drawText({pixmap, 0, 0, Width, Height, false, false}, 1);
    EXPECT_EQ(std::ranges::count(painted, GrPixel{}), Width * Height);
    MenuState = {};
    MeasSelection = selection;
    SegmentStatSettings = settings;
    Gui_DestroyWindow(pixmap);
}

// A data-log item's row shows the list's text of the row and, right of it, a square in the item's colour.
TEST_F(MenuCatalogue, DataLogItemRowsShowTheirTextAndTheirColour) {
    Menu_RegisterAll();
    Gui_CreateGraphicsContexts();
    constexpr int Width = 240, Height = 20, SquarePixels = 10 * 10;
    std::array<GrPixel, Width * Height> painted{}, plain{};
    DrawableId paintedPixmap = GrNewPixmap(Width, Height, painted);
    DrawableId plainPixmap = GrNewPixmap(Width, Height, plain);
    constexpr int RedItem = 2;  // the third colour
    const GrPixel red = ToPixel(DlogItemColours[RedItem]);
    for (const SideMenu menu : {SideMenu::DataLogTrendSetup, SideMenu::DataLogItemSetup}) {
        const MenuList& list = Menu_Definition(menu).keys[0].list;
        ASSERT_TRUE(list.drawText) << Index(menu);
        ASSERT_GT(list.count(), RedItem) << Index(menu);
        painted.fill(0), plain.fill(0);
        list.drawText({paintedPixmap, 0, 0, Width, Height, false, false}, RedItem);
        Menu_DrawListRowText({plainPixmap, 0, 0, Width, Height, false, false}, list.text(RedItem));
        EXPECT_EQ(std::ranges::count(painted, red), SquarePixels) << Index(menu);
        std::size_t otherwise = 0;
        for (std::size_t i = 0; i < painted.size(); ++i) otherwise += painted[i] != red && painted[i] != plain[i];
        EXPECT_EQ(otherwise, 0u) << Index(menu);
        EXPECT_LT(std::ranges::count(plain, GrPixel{}), Width * Height) << Index(menu);
    }
    for (DrawableId pixmap : {paintedPixmap, plainPixmap}) Gui_DestroyWindow(pixmap);
}

// The range page of the segment save shows each bound at or below the segments captured, and keeps it lowered.
TEST_F(MenuCatalogue, TheSegmentRangeShowsItsBoundsWithinTheCapturedSegments) {
    const SaveRecallRecord settings = SaveRecallSettings;
    SaveRecallSettings.segmentSaveStart = 3;
    SaveRecallSettings.segmentSaveEnd = 40;
    SegmentStatSettings.captured = 12;
    EXPECT_EQ(Menu_KeyOf(SideMenu::SaveSegmentsRange, 1).value(), "3");
    EXPECT_EQ(Menu_KeyOf(SideMenu::SaveSegmentsRange, 2).value(), "12");
    EXPECT_EQ(SaveRecallSettings.segmentSaveStart, 3);
    EXPECT_EQ(SaveRecallSettings.segmentSaveEnd, 12);
    SegmentStatSettings.captured = 8;
    SaveRecallSettings.segmentSaveStart = 12;
    EXPECT_EQ(Menu_KeyOf(SideMenu::SaveSegmentsRange, 1).value(), "8");
    EXPECT_EQ(SaveRecallSettings.segmentSaveStart, 8);
    SegmentStatSettings.captured = 0;  // nothing captured yet: segment 1
    EXPECT_EQ(Menu_KeyOf(SideMenu::SaveSegmentsRange, 1).value(), "1");
    SaveRecallSettings = settings;
}

// Under the delay trigger the level menu's 50 % key centres the level of the trigger's own source, so it is greyed by
// that source and not by the first stage's: a key that works is never grey, and a grey one never works.
TEST_F(MenuCatalogue, UnderDelayTheFiftyPercentKeyFollowsTheSourceItCentres) {
    const TriggerSettings trigger = Trigger, first = TriggerFirstStage;
    constexpr int FiftyPercentKey = 5;
    Trigger.type = TriggerType::Delay;
    Trigger.source = TriggerSource::Ch1;
    TriggerFirstStage.source = TriggerSource::Ext;
    EXPECT_FALSE(Menu_KeyOf(SideMenu::TriggerLevel, FiftyPercentKey).greyed());
    Trigger.source = TriggerSource::Ext;
    TriggerFirstStage.source = TriggerSource::Ch1;
    EXPECT_TRUE(Menu_KeyOf(SideMenu::TriggerLevel, FiftyPercentKey).greyed());
    Trigger = trigger;
    TriggerFirstStage = first;
}

// The level key of the search's threshold menu shows what the bottom threshold key shows: a digital source's logic
// threshold on the single screen, the search level on the split screen and for a channel.
TEST_F(MenuCatalogue, TheSearchLevelKeyShowsADigitalSourcesThresholdOnTheSingleScreen) {
    const DisplaySettingsRecord display = DisplaySettings;
    const auto level = [] { return Menu_KeyOf(SideMenu::SearchThreshold, 1).value(); };
    SearchSettings.source = Nth(SearchSource::D0, 5);
    DisplaySettings.displayLayout = DisplayLayout::Single;
    EXPECT_EQ(level(), Format("%.2fV", La_ThresholdVolts(5)));
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    EXPECT_EQ(level(), Search_FormatLevelText(SearchSettings.source));
    DisplaySettings.displayLayout = DisplayLayout::Single;
    SearchSettings.source = SearchSource::Ch2;
    EXPECT_EQ(level(), Search_FormatLevelText(SearchSettings.source));
    DisplaySettings = display;
}

// While the analog-view menu of the digital channels is shown or about to be, with a view on, the position markers
// are drawn again; other menus, or no view, leave them.
TEST_F(MenuCatalogue, TheAnalogViewMenuRedrawsThePositionMarkersWhileAViewIsOn) {
    const LaSettingsRecord la = LaSettingsBlock;
    const bool module = HwPresence.laModule;
    HwPresence.laModule = true;
    struct Case {
        BottomMenu bottom;
        SideMenu side;
        bool viewOn, redrawn;
    };
    const Case cases[]{{BottomMenu::LogicAnalyzer, SideMenu::DigitalAnalogView, true, true},
                       {BottomMenu::LogicAnalyzer, SideMenu::DigitalAnalogView, false, false},
                       {BottomMenu::LogicAnalyzer, SideMenu::DigitalThresholds, true, false},
                       {BottomMenu::Reference, SideMenu::DigitalAnalogView, true, false}};
    for (const auto& [bottom, side, viewOn, redrawn] : cases) {
        LaSettingsBlock.viewOn[1] = viewOn ? 1 : 0;
        MenuState = {.bottom = BottomMenu::None, .side = SideMenu::None, .pendingBottom = bottom, .pendingSide = side};
        OverlayRefreshBits.take(OverlayRefresh::PositionMarkers);
        Menu_PrepareCursorSideMenu();
        EXPECT_EQ(OverlayRefreshBits.testAll(OverlayRefresh::PositionMarkers), redrawn)
            << Index(bottom) << " " << Index(side) << " view " << viewOn;
    }
    HwPresence.laModule = module;
    LaSettingsBlock = la;
}

// A recall or the default setup puts the utility menu's Hardcopy key on the page of the hardcopy function in force;
// another key of that menu keeps its page.
TEST(MenuKeyStates, ARecallLeavesTheHardcopyKeyOnThePageOfItsFunction) {
    const HardcopySettingsRecord hardcopy = HardcopySettings;
    BottomMenuState& utility = MenuKeyState[BottomMenu::Utility];
    struct Case {
        int selectedKey;
        SideMenu side;
        HardcopyMode mode;
        SideMenu reopens;
    };
    for (const Case c : {Case{4, SideMenu::HardcopyPrint, HardcopyMode::Save, SideMenu::HardcopySave},
                         Case{4, SideMenu::HardcopySave, HardcopyMode::Print, SideMenu::HardcopyPrint},
                         Case{4, SideMenu::None, HardcopyMode::Save, SideMenu::HardcopySave},
                         Case{2, SideMenu::SystemPage1, HardcopyMode::Save, SideMenu::SystemPage1}}) {
        utility = {.selectedKey = c.selectedKey, .side = c.side, .listKey = 0, .knobKey = 0};
        HardcopySettings.mode = c.mode;
        Menu_SyncRecalledMenuState();
        EXPECT_EQ(utility.side, c.reopens) << c.selectedKey;
    }
    Menu_ResetAllMenuStates();
    HardcopySettings = hardcopy;
}

// The function key of each hardcopy page switches between print and save and shows the other page, the second
// variant page as well; the ink saver belongs to the function in force, and a save of waveforms or of the setup has no
// image to save ink on, nor a file format to choose.
TEST_F(MenuCatalogue, TheHardcopyKeysActOnTheFunctionInForce) {
    const HardcopySettingsRecord hardcopy = HardcopySettings;
    const SaveRecallRecord saveRecall = SaveRecallSettings;
    Show(BottomMenu::Utility);
    struct Turn {
        SideMenu page;
        HardcopyMode before, after;
        SideMenu next;
    };
    for (const Turn t :
         {Turn{SideMenu::HardcopySave, HardcopyMode::Save, HardcopyMode::Print, SideMenu::HardcopyPrint},
          Turn{SideMenu::HardcopyPrint, HardcopyMode::Print, HardcopyMode::Save, SideMenu::HardcopySave},
          Turn{SideMenu::HardcopyPrinter, HardcopyMode::Save, HardcopyMode::Print, SideMenu::HardcopyPrint}}) {
        HardcopySettings.mode = t.before;
        MenuState.side = MenuState.pendingSide = t.page;
        Menu_HardcopyMenuKey(t.page, 1);
        EXPECT_EQ(HardcopySettings.mode, t.after) << Index(t.page);
        EXPECT_EQ(MenuState.pendingSide, t.next) << Index(t.page);
    }

    struct Case {
        HardcopyMode mode;
        HardcopyAssignment assignment;
        std::uint8_t print, image;  // the two ink savers after key 2
        bool listOpens;             // on key 3
    };
    for (const Case c : {Case{HardcopyMode::Print, HardcopyAssignment::Image, 1, 0, false},
                         Case{HardcopyMode::Save, HardcopyAssignment::Image, 0, 1, true},
                         Case{HardcopyMode::Save, HardcopyAssignment::All, 0, 1, true},
                         Case{HardcopyMode::Save, HardcopyAssignment::Waveform, 0, 0, false},
                         Case{HardcopyMode::Save, HardcopyAssignment::Setup, 0, 0, false}}) {
        const SideMenu page = c.mode == HardcopyMode::Save ? SideMenu::HardcopySave : SideMenu::HardcopyPrint;
        Reset();
        Show(BottomMenu::Utility);
        MenuState.side = MenuState.pendingSide = page;
        HardcopySettings.mode = c.mode;
        HardcopySettings.printInkSaver = 0;
        SaveRecallSettings.imageInkSaver = 0;
        SaveRecallSettings.hardcopyAssignment = c.assignment;
        Menu_HardcopyMenuKey(page, 2);
        EXPECT_EQ(HardcopySettings.printInkSaver, c.print) << Index(c.assignment);
        EXPECT_EQ(SaveRecallSettings.imageInkSaver, c.image) << Index(c.assignment);
        Menu_HardcopyMenuKey(page, 3);
        EXPECT_EQ(MenuRequests.test(MenuRequest::OpenList), c.listOpens) << Index(c.assignment);
    }
    HardcopySettings = hardcopy;
    SaveRecallSettings = saveRecall;
}

}  // namespace

// A page that edits one entry of a list carries the title of its page, which is not always the entry's name. The
// meter's and the supply's pages are there on a model with them.
TEST_F(MenuCatalogue, SideMenusCarryTheTitlesOfTheirPages) {
    HwPresence.multimeter = HwPresence.powerSupply = true;
    Menu_RegisterAll();
    const auto waveformPage = [](AwgWaveform waveform) { return SideMenu::GeneratorWaveformFirst + Index(waveform); };
    const struct {
        SideMenu menu;
        const char* title;
    } pages[] = {
        {waveformPage(AwgWaveform::Sine), "Sine"},
        {waveformPage(AwgWaveform::ExpRise), "Exp. Rise"},
        {waveformPage(AwgWaveform::ExpFall), "Exp. Fall"},
        {Awg_ParamMenu(AwgParam::Frequency), "Frequency"},
        {Awg_ParamMenu(AwgParam::PulseWidth), "Width"},
        {Awg_ParamMenu(AwgParam::ArbFrequency), "Frequency"},
        {Awg_ParamMenu(AwgParam::SampleRate), "Rate"},
        {Awg_ParamMenu(AwgParam::MarkerFrequency), "Frequency"},
        {SideMenu::DataLogExpression1Edit, "Edit f(x)"},
        {SideMenu::DataLogExpression2Edit, "Edit f(x)"},
        {SideMenu::DataLogValue1Edit, "Variable 1"},
        {SideMenu::DataLogValue2Edit, "Variable 2"},
        // Twins of the two buses carry one title.
        {SideMenu::Bus1ParallelInputs, "Define Inputs"},
        {SideMenu::Bus2ParallelInputs, "Define Inputs"},
        {SideMenu::MultimeterMode, "Mode"},
        {SideMenu::PowerSupplyOutput1, "Output 1 Setup"},
        {SideMenu::PowerSupplyOutput2, "Output 2 Setup"},
        {SideMenu::PowerSupplyCal, "System"},
        // Pages that no key leads to keep their ids and titles.
        {SideMenu::MeasureIndicators, "Indicators"},
        {SideMenu::HardcopyPrinter, "Hardcopy"},
        {SideMenu::DemoOutput, "Demo Output"},
        {SideMenu::MathOperator, "Advanced Math"},
        {SideMenu::MathOperatorEdit, "Edit f(x)"},
        {SideMenu::SearchThresholdSpare, "Threshold"},
        {SideMenu::GeneratorArbScalePreview, "Preview"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(Index(page.menu));
        ASSERT_TRUE(Menu_IsRegistered(page.menu));
        EXPECT_EQ(Menu_Definition(page.menu).title(), page.title);
    }
    HwPresence.multimeter = HwPresence.powerSupply = false;
    Menu_RegisterAll();
}

// The undo keys of both autoset menus restart the acquisition after the undo, also when there is nothing to undo.
TEST_F(MenuCatalogue, TheUndoKeysRestartTheAcquisition) {
    Acq_BecomeServer();  // no acquisition thread serves the pass that the keys ask for
    for (const BottomMenu menu : {BottomMenu::Autoset, BottomMenu::Autorange}) {
        Show(menu);
        AcqRequest.take(AcqJob::Rearm);
        Menu_BottomKeyAction(menu, 7);
        EXPECT_TRUE(AcqRequest.take(AcqJob::Rearm).any()) << Index(menu);
    }
}

// The Trigger On key hands the knob to the line of the field in force, so that the knob moves that line at once.
TEST_F(MenuCatalogue, TheTriggerOnKeyGivesTheKnobToTheLineOfTheOddOrEvenField) {
    const TriggerSettings saved = Trigger;
    constexpr int TriggerOnKey = 4, KeptKnobKey = 3;
    for (const auto& [field, knobKey] :
         {std::pair{VideoField::Odd, 1}, std::pair{VideoField::Even, 2}, std::pair{VideoField::AllFields, KeptKnobKey},
          std::pair{VideoField::AllLines, KeptKnobKey}}) {
        Reset();
        Show(BottomMenu::TriggerVideo);
        Trigger.videoField = field;
        Menu_CurrentKeyState().knobKey = KeptKnobKey;
        Menu_BottomKeyAction(BottomMenu::TriggerVideo, TriggerOnKey);
        EXPECT_EQ(Menu_KnobKey(), knobKey) << "field " << Index(field);
    }
    Trigger = saved;
}

// The When key of the pulse, runt and rise/fall triggers leaves the knob key alone: its page has one value, which
// takes the knob wherever the knob key stood.
TEST_F(MenuCatalogue, TheWhenKeyLeavesTheKnobKeyAndItsPageStillTakesTheKnob) {
    constexpr int WhenKey = 4, KeptKnobKey = 1, TimeKey = 2;
    for (const BottomMenu menu :
         {BottomMenu::TriggerPulseWidth, BottomMenu::TriggerRunt, BottomMenu::TriggerRiseFall}) {
        Reset();
        Show(menu);
        Menu_CurrentKeyState().knobKey = KeptKnobKey;
        Menu_BottomKeyAction(menu, WhenKey);
        EXPECT_EQ(MenuState.pendingSide, SideMenu::TriggerWhen) << Index(menu);
        EXPECT_EQ(Menu_KnobKey(), KeptKnobKey) << Index(menu);
        EXPECT_EQ(Menu_KeyWithKnob(Menu_Definition(SideMenu::TriggerWhen).keys), TimeKey) << Index(menu);
    }
}
