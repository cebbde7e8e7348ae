// The soft-key menus, messages and help, worked from the front panel.
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "system/instrument.h"

namespace {

constexpr Rgb MenuFrame{206, 101, 0};
constexpr Rgb MessageOrange{255, 154, 0};
constexpr Rgb SelectedKey{189, 190, 189};
constexpr Rgb KeyBody{66, 65, 66};

// A negative count moves down a list and lowers a value.
constexpr int Down = -1;
constexpr int Up = 1;

struct Shown {
    bool message = false, list = false, side = false, bottom = false;
    bool operator==(const Shown&) const = default;
};

// Told from a pixel of each. The list is that of side key 1 or 2.
Shown WhatIsShown(Instrument& scope) {
    const Picture screen = scope.screenshot();
    const Rgb firstKey = screen.at(20, 450);
    return {.message = screen.at(348, 166) == MessageOrange,
            .list = screen.at(655, 200) == MenuFrame,
            .side = screen.at(666, 200) == MenuFrame,
            .bottom = firstKey == KeyBody || firstKey == SelectedKey};
}

bool Becomes(Instrument& scope, Shown expected) {
    return Eventually([&] { return WhatIsShown(scope) == expected; });
}

// Waits until the keys pressed so far have been carried out and painted, and forgets the texts that they drew.
void CatchUp(Instrument& scope) {
    scope.press(
        "90");  // a code that no key sends: it does nothing, and is read only once the key before it has been taken
    scope.scpi().query("*OPC?");
    scope.texts();
}

bool Brings(Instrument& scope, std::string_view keys, std::string_view text) {
    scope.texts();
    scope.press(keys);
    return scope.shows(text);
}

bool TurningBrings(Instrument& scope, int steps, std::string_view text) {
    scope.texts();
    scope.turn("variable", steps);
    return scope.shows(text);
}

// The screen without its top row, which holds the clock.
Picture BelowTopRow(Instrument& scope) { return scope.screenshot().crop(0, 17, 800, 463); }

// Once it has not changed for longer than any pop-up or level line stays.
Picture SettledPicture(Instrument& scope) {
    Picture last;
    int quietSeconds = 0;
    EXPECT_TRUE(Eventually([&] {
        scope.texts();
        scope.shows(":");  // the clock
        const Picture now = BelowTopRow(scope);
        quietSeconds = std::exchange(last, now) == now ? quietSeconds + 1 : 0;
        return quietSeconds > 6;
    }));
    return last;
}

TEST(Menus, EveryKeyPathOpensItsSideMenu) {
    const std::pair<const char*, const char*> paths[]{
        {"ch1 bmenu4", "20MHz"},
        {"bmenu7", "Deskew"},
        {"acquire bmenu1", "Peak Detect"},
        {"bmenu3", "Triggered XY"},
        {"bmenu5", "100k"},
        {"display bmenu2", "Clear"},
        {"bmenu3", "Backlight"},
        {"bmenu5", "Cross Hair"},
        {"utility bmenu2", "1 of 3"},
        {"rmenu5", "2 of 3"},
        {"rmenu5", "3 of 3"},
        {"rmenu5", "Erase Memory"},
        {"bmenu3", "Save Now"},
        {"bmenu7", "Frequency"},
        {"trigger bmenu2", "Alternate"},
        {"bmenu3", "HF Reject"},
        {"bmenu5", "Set to TTL"},
        {"bmenu6", "Normal"},
        {"bmenu7", "Minimum"},
        {"bmenu1 rmenu4", "Standard"},
        {"bmenu3", "SECAM"},
        {"bmenu4", "All Lines"},
        {"app", "Demo"},
        {"zoom", "H Time/Div"},
    };
    Instrument scope;
    for (const auto& [keys, text] : paths) ASSERT_TRUE(Brings(scope, keys, text)) << keys << ": " << text;
}

TEST(Menus, TheReturnKeyClosesMessageListSideMenuAndBottomMenuInTurn) {
    Instrument scope;
    // Of the delay trigger's two numbers, the one that is not in force brings its hint and its list at once.
    scope.press("trigger bmenu1 rmenu2 bmenu6 rmenu2");
    ASSERT_TRUE(Becomes(scope, {.message = true, .list = true, .side = true, .bottom = true}));
    for (const Shown left : {Shown{.list = true, .side = true, .bottom = true}, Shown{.side = true, .bottom = true},
                             Shown{.bottom = true}, Shown{}}) {
        scope.press("clearmenu");
        ASSERT_TRUE(Becomes(scope, left));
    }
}

TEST(Menus, AMenuReopensAsItWasLeftAndItsOwnKeyClosesIt) {
    Instrument scope;
    ASSERT_TRUE(Brings(scope, "utility bmenu1 rmenu1", "Italiano"));
    scope.press("display");
    ASSERT_TRUE(Becomes(scope, {.bottom = true}));
    ASSERT_TRUE(Brings(scope, "utility", "Italiano"));
    EXPECT_TRUE(Becomes(scope, {.list = true, .side = true, .bottom = true}));
    EXPECT_EQ(scope.screenshot().at(20, 450), SelectedKey);

    scope.press("bmenu1");
    EXPECT_TRUE(Becomes(scope, {.bottom = true}));
    scope.press("utility");
    EXPECT_TRUE(Becomes(scope, {}));
}

TEST(Menus, ClosingWhatChangedNothingRestoresThePictureExactly) {
    Instrument scope({.speed = 8});
    ASSERT_TRUE(scope.shows("Trig'd"));
    scope.press("runstop");
    const Picture before = SettledPicture(scope);
    for (const char* keys : {
             "utility bmenu1 rmenu1 clearmenu clearmenu clearmenu",
             "trigger bmenu7 rmenu1 select rmenu5 clearmenu clearmenu",
             "utility bmenu2 rmenu3 clearmenu clearmenu clearmenu",
             "acquire bmenu5 help help acquire",
         }) {
        scope.press(keys);
        CatchUp(scope);
        EXPECT_TRUE(Eventually([&] { return BelowTopRow(scope) == before; })) << keys;
    }
}

TEST(Menus, AListStepsOneRowForAnyTurnAndStopsAtItsEnd) {
    Instrument scope;
    ASSERT_TRUE(Brings(scope, "acquire bmenu1 rmenu3", "256"));
    const auto currentRow = [&] {
        const Picture screen = scope.screenshot();
        for (int row = 0; row < 8; ++row)
            if (screen.at(542, 205 + 22 * row).blue > 100) return row;
        return -1;
    };
    for (const auto& [steps, row] : {std::pair{9 * Up, 5}, {Down, 6}, {Down, 7}, {Down, 7}, {Up, 6}}) {
        scope.turn("variable", steps);
        CatchUp(scope);
        EXPECT_TRUE(Eventually([&, row = row] { return currentRow() == row; })) << row;
    }
    EXPECT_THAT(scope.sim("leds"), testing::HasSubstr("4"));
}

// In a list of one page the row that the selection leaves stands light grey; the list opens again all dark.
TEST(Menus, TheRowThatTheSelectionLeavesStandsLight) {
    Instrument scope;
    scope.scpi().set("CHANnel1:DISPlay OFF");  // nothing behind the list
    ASSERT_TRUE(Brings(scope, "acquire bmenu1 rmenu3", "256"));
    // The box of a row, beside its text. The light grey lets half of the black behind it through, which leaves it
    // lighter than the dark rows all the same.
    const auto box = [&](int row) { return scope.screenshot().at(542, 205 + 22 * row); };
    const auto light = [&](int row) {
        const Rgb pixel = box(row);
        return pixel.red > 85 && pixel.red < 130 && std::abs(pixel.red - pixel.blue) < 12;
    };
    const auto current = [&](int row) { return box(row).blue > 100 && !light(row); };
    scope.turn("variable", 9 * Up);
    CatchUp(scope);
    ASSERT_TRUE(Eventually([&] { return current(5); }));
    EXPECT_FALSE(light(4));
    for (const int row : {6, 7}) {
        scope.turn("variable", Down);
        CatchUp(scope);
        EXPECT_TRUE(Eventually([&] { return light(row - 1) && current(row); })) << row;
    }
    EXPECT_TRUE(light(5)) << "a row left earlier keeps its light box";
    EXPECT_FALSE(light(4));
    // Opened again, the list is dark but for its current row.
    scope.press("rmenu3");
    ASSERT_TRUE(Becomes(scope, {.side = true, .bottom = true}));
    scope.press("rmenu3");
    EXPECT_TRUE(Eventually([&] { return current(7) && !light(5) && !light(6); }));
}

// The key of an open list moves out towards it, and its left corners, cut like those of the bevel, show the
// waveform area under them: three columns deep at the top, four at the bottom.
TEST(Menus, TheKeyOfAnOpenListShowsTheWaveformAreaAtItsLeftCorners) {
    Instrument scope;
    scope.press("measurement bmenu1 rmenu1");
    constexpr int Left = 660, Top = 38, Bottom = Top + 74;
    const auto isKeyGrey = [](Rgb pixel) { return pixel.red > 80 && pixel.red < 100; };
    const auto cornersClear = [&](const Picture& screen) {
        for (const int y : {Top, Top + 1, Top + 2, Bottom - 3, Bottom - 2, Bottom - 1, Bottom})
            if (isKeyGrey(screen.at(Left, y))) return false;
        return isKeyGrey(screen.at(Left + 2, Top + 2));
    };
    EXPECT_TRUE(Eventually([&] { return cornersClear(scope.screenshot()); }));
}

TEST(Menus, AGreyedKeyIsRefusedUntilItsReasonGoes) {
    Instrument scope;
    ASSERT_TRUE(Brings(scope, "acquire bmenu1 rmenu3 bmenu6", "Not supported under this mode!"));

    // Averaging rules out the longest record, and a stopped acquisition all of them.
    scope.press("bmenu5 rmenu5 runstop rmenu4 runstop");
    CatchUp(scope);
    EXPECT_TRUE(Brings(scope, "clearmenu clearmenu", "10k pts"));
    EXPECT_TRUE(Brings(scope, "acquire bmenu5 rmenu4", "1M pts"));
}

TEST(Menus, ATimeIsSetByPresetAndThenDigitByDigit) {
    Instrument scope;
    ASSERT_TRUE(Brings(scope, "trigger bmenu7", "the digit value editing mode."));
    ASSERT_TRUE(TurningBrings(scope, Down, "Data out of range"));
    // The hint comes again at the first press on the number; its presets are a number and a prefix.
    ASSERT_TRUE(Brings(scope, "rmenu1", "the digit value editing mode."));
    ASSERT_TRUE(Brings(scope, "rmenu1 rmenu1", "100  m"));
    scope.turn("variable", Down);
    CatchUp(scope);
    ASSERT_TRUE(TurningBrings(scope, Down, "10.00ns"));

    ASSERT_TRUE(Brings(scope, "select", "00.000 000 010 s"));
    scope.press("rmenu1 rmenu1");
    EXPECT_TRUE(TurningBrings(scope, Up, "00.000 001 010 s"));
    EXPECT_TRUE(Brings(scope, "rmenu4", "00.000 000 004 s"));
    EXPECT_TRUE(Brings(scope, "rmenu5", "Minimum"));
}

TEST(Menus, TheProbeCompensationTerminalRunsAtItsFrequency) {
    Instrument scope({.script = {"signal CH1 probecomp"}});
    scope.scpi().set("AUTOSet");
    const auto frequencyNear = [&](double hertz) {
        return Eventually([&] {
            const std::string reply = scope.scpi().query("MEASure:FREQuency?");
            const double value =
                std::strtod(reply.c_str(), nullptr) * (reply.find("kHz") != std::string::npos ? 1e3 : 1);
            return std::abs(value - hertz) < hertz / 100;
        });
    };
    EXPECT_TRUE(frequencyNear(1e3));
    EXPECT_NEAR(std::strtod(scope.scpi().query("MEASure:AMPlitude?").c_str(), nullptr), 2, 0.1);  // 0 V to 2 V
    ASSERT_TRUE(Brings(scope, "utility bmenu7", "Frequency"));
    ASSERT_TRUE(TurningBrings(scope, Up, "2kHz"));
    EXPECT_TRUE(frequencyNear(2e3));

    // The second key takes the knob for the duty cycle, in steps of 5 % up to 95 %.
    const auto dutyNear = [&](double percent) {
        return Eventually(
            [&] { return std::abs(std::strtod(scope.scpi().query("MEASure:PDUTy?").c_str(), nullptr) - percent) < 1; });
    };
    EXPECT_TRUE(dutyNear(50));
    ASSERT_TRUE(Brings(scope, "rmenu2", "50%"));
    ASSERT_TRUE(TurningBrings(scope, Up, "55%"));
    EXPECT_TRUE(dutyNear(55));
    for (int turn = 0; turn < 12; ++turn) scope.turn("variable", Up);
    EXPECT_TRUE(scope.shows("95%"));
    // The default puts back 1 kHz and an even square wave.
    ASSERT_TRUE(Brings(scope, "rmenu3", "1kHz"));
    EXPECT_TRUE(scope.shows("50%"));
    EXPECT_TRUE(frequencyNear(1e3));
    EXPECT_TRUE(dutyNear(50));
}

TEST(Menus, AFastTurnMovesAValueFurtherThanItsDetents) {
    Instrument scope({.speed = 1});
    ASSERT_TRUE(Brings(scope, "utility bmenu7", "Frequency"));
    ASSERT_TRUE(TurningBrings(scope, Up, "2kHz"));
    for (int turn = 0; turn < 24; ++turn) scope.turn("variable", 4 * Up);
    EXPECT_TRUE(scope.shows("200kHz"));
    EXPECT_TRUE(Brings(scope, "rmenu3", "1kHz"));
}

TEST(Menus, TheClockIsSetFromItsPage) {
    Instrument scope;
    ASSERT_TRUE(Brings(scope, "utility bmenu3", "Save Now"));
    for (int year = 0; year < 16; ++year) {
        scope.turn("variable", Up);
        CatchUp(scope);
    }
    ASSERT_TRUE(Brings(scope, "rmenu5", "Complete!"));
    // The page sets whole minutes: the clock starts again from 0 seconds.
    const auto secondsShown = [&] {
        for (const std::string& text : scope.texts())
            if (text.find(" 2037 ") != std::string::npos) return std::stoi(text.substr(text.size() - 2));
        return -1;
    };
    int seconds = -1;
    ASSERT_TRUE(Eventually([&] { return (seconds = secondsShown()) >= 0; }));
    EXPECT_LT(seconds, 10);
}

TEST(Menus, ABusLineTakesTheThresholdOfALogicFamilyFromItsPresetList) {
    Instrument scope;
    scope.scpi().set("CHANnel1:SCALe 1");
    ASSERT_TRUE(Brings(scope, "b1 bmenu3 rmenu3", "5.0V CMOS"));  // the families with their levels
    ASSERT_TRUE(TurningBrings(scope, Down, "1.4V"));              // TTL, shown by its level on the key
    EXPECT_TRUE(scope.shows("1.40V"));                            // and the line's threshold is there
}

TEST(Menus, TheLanguageSwitchTranslatesWhatTheCatalogueHas) {
    Instrument scope;
    std::filesystem::create_directories(scope.path("/home/dso/locale"));
    {
        const std::uint32_t oneEntry[]{0x950412DE, 0, 1, 28, 36, 0, 0, 6, 44, 6, 51};
        std::ofstream catalogue(scope.path("/home/dso/locale/zh_TW.mo"));
        catalogue.write(reinterpret_cast<const char*>(oneEntry), sizeof oneEntry);
        catalogue << "System" << '\0' << "系統" << '\0';
    }
    ASSERT_TRUE(Brings(scope, "utility bmenu1 rmenu1", "Italiano"));
    scope.turn("variable", Down);
    ASSERT_TRUE(Brings(scope, "select", "Please wait"));
    EXPECT_TRUE(scope.shows("系統"));
    EXPECT_TRUE(Brings(scope, "bmenu2", "Erase Memory"));
}

// Help closes the side menu of the key it was asked about; the bottom menu comes back without it.
TEST(Help, OpensAtTheMenusTopicFollowsLinksAndGivesTheBottomMenuBack) {
    Instrument scope;
    ASSERT_TRUE(Brings(scope, "acquire bmenu5 help", "The Acquire menu decides"));
    scope.turn("variable", Down);
    EXPECT_TRUE(Brings(scope, "select", "menu puts the trigger point back in the centre"));
    EXPECT_TRUE(Brings(scope, "bmenu2", "The Acquire menu decides"));
    EXPECT_TRUE(Brings(scope, "bmenu2", "HELP SYSTEM"));
    scope.press("bmenu7");
    EXPECT_TRUE(Becomes(scope, {.side = false, .bottom = true}));
}

// The probe menu's deskew key takes the knob from the attenuation, and the key under it sets the deskew to 0 s.
TEST(Menus, TheDeskewKeyTakesTheKnobAndTheNextKeyClearsIt) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    const std::string ratio = scpi.query("CHANnel1:PROBe:RATio?");
    scope.press("ch1 bmenu7 rmenu4");
    scope.turn("variable", Up);
    ASSERT_TRUE(Eventually([&] { return std::stod(scpi.query("CHANnel1:DESKew?")) != 0; }));
    EXPECT_EQ(scpi.query("CHANnel1:PROBe:RATio?"), ratio) << "the knob left the attenuation";
    scope.press("rmenu5");
    EXPECT_TRUE(Eventually([&] { return std::stod(scpi.query("CHANnel1:DESKew?")) == 0; }));
}

// The title of a side menu is a dark grey key of its own, lettered in the light grey of the labels.
TEST(Menus, ASideMenuTitleIsADarkKeyWithLightGreyLetters) {
    Instrument scope;
    scope.press("search bmenu1");
    ASSERT_TRUE(scope.shows("Save All Marks"));
    const Picture title = scope.screenshot().crop(670, 7, 126, 30);
    EXPECT_EQ(title.at(4, 15), KeyBody);
    const auto has = [&](auto wanted) { return std::ranges::any_of(title.pixels, wanted); };
    EXPECT_TRUE(
        has([](Rgb pixel) { return pixel.red > 195 && pixel.red < 215 && pixel.green > 195 && pixel.blue > 195; }));
    EXPECT_FALSE(has([](Rgb pixel) { return pixel.red > 240 && pixel.green > 240 && pixel.blue > 240; })) << "no white";
}

}  // namespace
