// The screen as a user sees it: layout, graticule, readouts, pop-ups and the Display menu.
#include <gtest/gtest.h>

#include <algorithm>

#include "system/instrument.h"

namespace {

struct Area {
    int x, y, width, height;
};

// The main window's grid starts at (24, 18) and has divisions of 75 x 50.
constexpr Area Grid{24, 18, 751, 401};
constexpr Area BelowTopRow{0, 17, 800, 463};  // everything but the clock

bool IsGrey(Rgb pixel, int level) {
    return std::abs(pixel.red - level) < 8 && std::abs(pixel.green - level) < 8 && std::abs(pixel.blue - level) < 8;
}
bool IsGrid(Rgb pixel) { return IsGrey(pixel, 126); }
bool IsFrame(Rgb pixel) { return IsGrey(pixel, 66); }
bool IsCh1(Rgb pixel) {
    return pixel.red > 24 && pixel.green > pixel.red / 2 && pixel.green < pixel.red && pixel.blue < 8;
}
bool IsWhite(Rgb pixel) { return pixel.red > 200 && pixel.green > 200 && pixel.blue > 200; }
bool IsPopupBlue(Rgb pixel) {
    return pixel.red < 8 && std::abs(pixel.green - 51) < 8 && std::abs(pixel.blue - 102) < 8;
}

Picture Crop(const Picture& picture, Area area) { return picture.crop(area.x, area.y, area.width, area.height); }

long Count(const Picture& picture, Area area, bool (*is)(Rgb)) {
    return std::ranges::count_if(Crop(picture, area).pixels, is);
}

bool HasFrame(const Picture& picture, Area frame) {
    return Count(picture, {frame.x, frame.y, 1, frame.height}, IsFrame) == frame.height &&
           Count(picture, {frame.x + frame.width - 1, frame.y, 1, frame.height}, IsFrame) == frame.height;
}

class Screen : public testing::Test {
protected:
    explicit Screen(std::string ch1 = "sine freq=20000 vpp=0.4", double speed = 4)
        : scope({.speed = speed, .script = {"signal CH1 " + ch1}}) {}

    bool becomes(const std::function<bool(const Picture&)>& condition) {
        return Eventually([&] { return condition(scope.screenshot()); });
    }

    // Returns once the keys so far have been handled and drawn.
    void settle() {
        for (int turn = 0; turn < 3; ++turn) scope.scpi().query("*OPC?");
    }

    // Stops, and waits until the pop-ups and the trigger-level line have timed out.
    Picture stoppedPicture() {
        EXPECT_TRUE(scope.shows("Trig'd"));
        scope.press("runstop");
        EXPECT_TRUE(scope.shows("Stop"));
        waitInstrumentSeconds(7);
        return Crop(scope.screenshot(), BelowTopRow);
    }

    // By the clock in the top row.
    void waitInstrumentSeconds(int seconds) {
        for (int second = 0; second < seconds; ++second) {
            scope.texts();
            ASSERT_TRUE(scope.shows(":"));
        }
    }

    Instrument scope;
};

TEST_F(Screen, DefaultScreenHasItsGridTraceAndReadouts) {
    for (const char* text : {"10k pts", "100MSa/s", "100mV", "10us", "DC", "kHz"})
        EXPECT_TRUE(scope.shows(text)) << text;
    ASSERT_TRUE(becomes([](const Picture& picture) { return Count(picture, {40, 110, 700, 20}, IsCh1) > 100; }));

    const Picture picture = scope.screenshot();
    EXPECT_TRUE(HasFrame(picture, {23, 17, 753, 403}));
    EXPECT_EQ(Count(picture, {30, 68, 739, 1}, IsGrid), 49 + 2);  // a dot every 15 pixels, and the centre axis' tick
    EXPECT_GT(Count(picture, {26, 425, 14, 15}, IsCh1), 100);     // the badge of CH1 in the strip
    EXPECT_GE(Count(picture, {323, 6, 151, 3}, IsCh1), 70);       // the record's band in the overview bar
}

TEST_F(Screen, BadgeFollowsTheTriggerAndTheRunState) {
    EXPECT_TRUE(scope.shows("Trig'd"));
    scope.texts();
    scope.sim("signal CH1 dc offset=0.2");
    EXPECT_TRUE(scope.shows("Auto"));
    scope.press("singleseq");
    EXPECT_TRUE(scope.shows("Trig?"));
    scope.sim("signal CH1 sine freq=20000 vpp=0.4");
    EXPECT_TRUE(scope.shows("Stop"));
}

TEST_F(Screen, GraticuleTypeReplacesTheGridAndIntensityRecoloursIt) {
    constexpr Area DivisionLine{30, 68, 300, 1};
    constexpr Area CentreAxis{398, 30, 1, 60};  // the ends of its ticks
    struct Type {
        const char* key;
        bool lines, axes;
    };
    scope.press("display bmenu5");
    for (const Type type : {Type{"rmenu4", false, false}, Type{"rmenu3", false, true}, Type{"rmenu2", true, false},
                            Type{"rmenu1", true, true}}) {
        scope.press(type.key);
        EXPECT_TRUE(becomes([&](const Picture& picture) {
            return (Count(picture, DivisionLine, IsGrid) > 0) == type.lines &&
                   (Count(picture, CentreAxis, IsGrid) > 0) == type.axes;
        })) << type.key;
    }

    scope.press("bmenu3 rmenu2");
    scope.turn("variable", 3);  // one step, however fast
    EXPECT_TRUE(scope.shows("60%"));
    EXPECT_TRUE(becomes([](const Picture& picture) { return IsGrey(picture.at(Grid.x + 15, 68), 151); }));
}

// A type set by a command, with the graticule menu closed, replaces the grid as completely: drawn over the old one, the
// dots of the old type's division lines would stay.
TEST_F(Screen, AGraticuleTypeFromACommandAlsoLeavesNoneOfTheOldGrid) {
    constexpr Area DivisionLine{30, 68, 300, 1};
    constexpr Area CentreAxis{398, 30, 1, 60};
    ASSERT_TRUE(becomes([&](const Picture& picture) { return Count(picture, DivisionLine, IsGrid) > 0; }));
    for (const auto& [type, axes] : {std::pair{"FRAMe", false}, {"CROSs", true}}) {
        scope.scpi().set(std::string("DISPlay:GRATicule ") + type);
        EXPECT_TRUE(becomes([&](const Picture& picture) {
            return Count(picture, DivisionLine, IsGrid) == 0 && (Count(picture, CentreAxis, IsGrid) > 0) == axes;
        })) << type;
    }
}

TEST_F(Screen, ZoomAndXyHaveTheirOwnWindowsAndLeaveNothingBehind) {
    const auto isSingleWindow = [](const Picture& picture) {
        return HasFrame(picture, {23, 17, 753, 380}) && Count(picture, {30, 98, 700, 1}, IsFrame) == 0 &&
               Count(picture, {345, 30, 1, 350}, IsFrame) == 0;
    };
    scope.press("zoom");
    EXPECT_TRUE(scope.shows("M 10us"));
    EXPECT_TRUE(becomes([](const Picture& picture) {
        return Count(picture, {23, 98, 753, 1}, IsFrame) == 753 && Count(picture, {40, 25, 700, 65}, IsCh1) > 300 &&
               Count(picture, {40, 110, 700, 260}, IsCh1) > 300;
    }));
    scope.press("zoom");
    EXPECT_TRUE(becomes(isSingleWindow));

    scope.press("acquire bmenu3 rmenu2");
    EXPECT_TRUE(becomes([](const Picture& picture) { return HasFrame(picture, {23, 98, 323, 300}); }));
    EXPECT_TRUE(Eventually([&] { return scope.sim("leds").starts_with("0 1"); })) << "CH2 joins CH1 as its XY partner";
    scope.press("rmenu1");
    settle();
    scope.press("clearmenu");
    EXPECT_TRUE(becomes(isSingleWindow));
}

// The XY cursor panel at (347, 98): CH1's round badge one pixel into its tag's place, and the first product a row
// lower than the two beside it.
TEST_F(Screen, XyCursorPanelPlacesItsTagsAndValues) {
    constexpr int PanelX = 347, PanelY = 98;
    const auto isValue = [](Rgb pixel) { return IsGrey(pixel, 204); };
    // The first row of value text in the product row's cell that starts at `left`, or -1.
    const auto productTop = [&](const Picture& picture, int left) {
        for (int y = PanelY + 218; y < PanelY + 242; ++y)
            if (Count(picture, {PanelX + left, y, 70, 1}, isValue) > 0) return y;
        return -1;
    };
    scope.scpi().set("CHAN2:DISP ON;:DISPlay:FORMat XY;:CURS:MOD HV");
    EXPECT_TRUE(becomes([&](const Picture& picture) {
        const int first = productTop(picture, 126), second = productTop(picture, 200);
        return Count(picture, {PanelX + 29, PanelY + 6, 24, 1}, IsCh1) == 0 &&
               Count(picture, {PanelX + 32, PanelY + 21, 14, 1}, IsCh1) > 0 && second > 0 && first == second + 1;
    }));
}

// At the real speed, so that the view is switched while the power-on message is still up.
class RealTimeScreen : public Screen {
protected:
    RealTimeScreen() : Screen("sine freq=20000 vpp=0.4", 1) {}
};

TEST_F(RealTimeScreen, FftViewShowsTheMainTimebaseWhereTheRecordBarWas) {
    constexpr Area BarPlace{323, 0, 151, 15};
    const auto tagIsShown = [&](const Picture& picture) { return Count(picture, BarPlace, IsWhite) > 60; };
    const auto barIsShown = [&](const Picture& picture) {
        return Count(picture, {323, 6, 151, 3}, IsCh1) >= 70 && !tagIsShown(picture);
    };
    scope.scpi().set("MATH:TYPe FFT");
    scope.scpi().set("MATH:DISPlay ON");
    EXPECT_TRUE(scope.shows("M 10us / H "));
    EXPECT_TRUE(becomes(tagIsShown));

    scope.press("math math");  // the first opens the menu, the second switches math off
    EXPECT_TRUE(becomes(barIsShown));
}

// The stop frequency stands in the plot's top right corner, 685 pixels from the plot's left edge.
TEST_F(Screen, FftStopFrequencyLabelStandsInTheTopRightCorner) {
    constexpr Area Corner{24 + 660, 98, 751 - 660, 16};  // the top rows of the FFT plot under the main waveform
    constexpr int LabelX = 24 + 685;
    const auto isRed = [](Rgb pixel) { return pixel.red > 200 && pixel.green < 60 && pixel.blue < 60; };
    const auto labelLeft = [&](const Picture& picture) {
        int left = Corner.x + Corner.width;
        for (int y = Corner.y; y < Corner.y + Corner.height; ++y)
            for (int x = Corner.x; x < Corner.x + Corner.width; ++x)
                if (isRed(picture.at(x, y))) left = std::min(left, x);
        return left;
    };
    scope.scpi().set("MATH:TYPe FFT");
    scope.scpi().set("MATH:DISPlay ON");
    EXPECT_TRUE(scope.shows("MHz"));
    EXPECT_TRUE(becomes([&](const Picture& picture) {
        const int left = labelLeft(picture);
        return left >= LabelX && left < LabelX + 4;
    }));
}

// With a menu open the delay trigger's box shares one row between its two stages; their coupling texts stand lower
// than in the two-row form, level with the foot of the stage badges.
TEST_F(Screen, TheDelayTriggersOneRowFormSetsItsCouplingTextsLevelWithTheBadges) {
    constexpr int Box = 23 + 576 + 3;       // the trigger box's pictures, in the strip above the bottom menu
    constexpr int Top = 402, Bottom = 420;  // inside the box's frame
    const auto lowestLit = [](const Picture& picture, int from, int to) {
        int lowest = -1;
        for (int y = Top; y < Bottom; ++y)
            for (int x = from; x < to; ++x)
                if (const Rgb p = picture.at(x, y); p.red + p.green + p.blue > 300) lowest = y;
        return lowest;
    };
    scope.scpi().set(":TRIGger:TYPe DELay");
    scope.press("trigger");
    EXPECT_TRUE(becomes([&](const Picture& picture) {
        const int badge = lowestLit(picture, Box + 20, Box + 35);  // the first stage's "A"
        const int text = lowestLit(picture, Box + 38, Box + 58);   // its coupling, "DC"
        return badge > 0 && text > 0 && badge - text <= 1;
    }));
}

TEST_F(Screen, SpectrumViewLabelsItsLevelLinesAndLeavesNoLabelBehind) {
    constexpr Area FirstLevelLabel{34, 60, 60, 14};  // in the gap that the grid leaves for it
    scope.press("option bmenu3");
    EXPECT_TRUE(scope.shows("Span: "));
    EXPECT_TRUE(becomes([&](const Picture& picture) { return Count(picture, FirstLevelLabel, IsWhite) > 20; }));

    scope.press("ch1");  // back to the time view, which keeps none of them
    EXPECT_TRUE(scope.shows("Coupling"));
    EXPECT_TRUE(becomes([&](const Picture& picture) { return Count(picture, FirstLevelLabel, IsWhite) == 0; }));
}

TEST_F(Screen, MenusAndPopupsLeaveAStoppedPictureAsItWas) {
    const Picture before = stoppedPicture();
    const auto isRestored = [&](const Picture& picture) { return Crop(picture, BelowTopRow) == before; };

    scope.press("display bmenu3");
    ASSERT_TRUE(scope.shows("80%"));
    scope.press("clearmenu clearmenu");
    EXPECT_TRUE(becomes(isRestored));

    // The second pop-up is narrower than the first, which it replaces.
    scope.turn("triglevel", 1);
    EXPECT_TRUE(scope.shows("Trigger Level = "));
    scope.turn("triglevel", -1);
    scope.turn("vertpos1", 1);
    EXPECT_TRUE(scope.shows("Position = "));
    scope.turn("vertpos1", -1);
    settle();
    EXPECT_TRUE(becomes([](const Picture& picture) { return Count(picture, Grid, IsPopupBlue) == 0; }));
    EXPECT_TRUE(becomes(isRestored));
}

TEST_F(Screen, IdleScreenRepaintsOnlyItsLiveReadouts) {
    stoppedPicture();
    scope.texts();
    std::vector<std::string> drawn;
    const auto clockTicks = [&] {
        return std::ranges::count_if(drawn, [](const std::string& text) { return text.find(':') != text.npos; });
    };
    ASSERT_TRUE(Eventually([&] {
        std::ranges::move(scope.texts(), std::back_inserter(drawn));
        return clockTicks() >= 3;
    }));
    // The top-row readouts are padded with blanks, so a readout counts by its start.
    for (const std::string_view text : {"100mV", "10us", "DC", "10k pts"}) {
        EXPECT_EQ(std::ranges::count_if(drawn, [text](const std::string& d) { return d.starts_with(text); }), 0)
            << text;
    }
}

TEST_F(Screen, InfinitePersistenceKeepsOldTracesUntilCleared) {
    constexpr Area Crests{40, 110, 600, 20};
    constexpr Area NewLine{40, 260, 600, 16};
    scope.press("display bmenu2");
    for (int step = 0; step < 5; ++step) scope.turn("variable", 1);
    ASSERT_TRUE(scope.shows("Infinite"));
    ASSERT_TRUE(becomes([&](const Picture& picture) { return Count(picture, Crests, IsCh1) > 100; }));
    // The trace on screen when the persistence changed is wiped with the old afterglow: the sine must be drawn
    // again, and replaced once, before it glows.
    const auto ch1Traces = [&] { return std::stoll(scope.sim("traces")); };
    const long long tracesBefore = ch1Traces();
    ASSERT_TRUE(Eventually([&] { return ch1Traces() >= tracesBefore + 2; }));

    scope.sim("signal CH1 dc offset=-0.1");
    ASSERT_TRUE(becomes([&](const Picture& picture) { return Count(picture, NewLine, IsCh1) > 600; }));
    waitInstrumentSeconds(2);
    EXPECT_GT(Count(scope.screenshot(), Crests, IsCh1), 100);

    scope.press("rmenu2");
    EXPECT_TRUE(becomes([&](const Picture& picture) { return Count(picture, Crests, IsCh1) == 0; }));
}

bool IsMathRed(Rgb pixel) { return pixel.red > 60 && pixel.green < pixel.red / 3 && pixel.blue < pixel.red / 3; }

TEST_F(Screen, MathOfAChannelKeepsTheChannelsInfinitePersistence) {
    constexpr Area Crests{40, 110, 600, 20};
    scope.scpi().set("MATH:TYP DUAL;:MATH:DUAL:SOUR1 CH1;:MATH:DUAL:SOUR2 CH1;:MATH:DUAL:OPER PLUS;:MATH:DISP ON");
    ASSERT_TRUE(becomes([&](const Picture& picture) { return Count(picture, Crests, IsMathRed) > 100; }));
    scope.press("display bmenu2");
    for (int step = 0; step < 5; ++step) scope.turn("variable", 1);
    ASSERT_TRUE(scope.shows("Infinite"));
    const auto traces = [&] { return std::stoll(scope.sim("traces")); };
    const long long tracesBefore = traces();
    ASSERT_TRUE(Eventually([&] { return traces() >= tracesBefore + 2; }));

    // The sum moves off the crests; what it drew there stays, as the channels' traces would.
    scope.sim("signal CH1 dc offset=-0.1");
    waitInstrumentSeconds(2);
    EXPECT_GT(Count(scope.screenshot(), Crests, IsMathRed), 100);
}

class SquareOnScreen : public Screen {
protected:
    SquareOnScreen() : Screen("square freq=20000 vpp=0.4 rise=1e-9") {}
};

TEST_F(SquareOnScreen, DotsLeaveOutTheEdgesAndIntensityDimsTheTrace) {
    constexpr Area BetweenLevels{40, 140, 600, 60};
    ASSERT_TRUE(becomes([&](const Picture& picture) { return Count(picture, BetweenLevels, IsCh1) > 120; }));
    scope.press("display bmenu1");
    EXPECT_TRUE(becomes([&](const Picture& picture) { return Count(picture, BetweenLevels, IsCh1) < 40; }));

    const auto brightness = [](const Picture& picture) {
        long sum = 0;
        for (const Rgb pixel : Crop(picture, {40, 110, 600, 16}).pixels) sum += IsCh1(pixel) ? pixel.red : 0;
        return sum;
    };
    const long atHalf = brightness(scope.screenshot());
    scope.press("bmenu3");
    for (int turn = 0; turn < 50; ++turn) scope.turn("variable", -1);
    EXPECT_TRUE(becomes([&](const Picture& picture) { return brightness(picture) < atHalf * 3 / 4; }));
}

// A stopped trace, which no new record replaces, is drawn again in the new style, and back.
TEST_F(SquareOnScreen, AStoppedTraceTakesTheNewWaveStyle) {
    constexpr Area BetweenLevels{40, 140, 600, 60};
    const auto edges = [&](const Picture& picture) { return Count(picture, BetweenLevels, IsCh1); };
    ASSERT_TRUE(becomes([&](const Picture& picture) { return edges(picture) > 120; }));
    scope.press("runstop");
    ASSERT_TRUE(scope.shows("Stop"));
    scope.press("display bmenu1");
    EXPECT_TRUE(becomes([&](const Picture& picture) { return edges(picture) < 40; }));
    scope.press("bmenu1");
    EXPECT_TRUE(becomes([&](const Picture& picture) { return edges(picture) > 120; }));
}

class FastScreen : public Screen {
protected:
    FastScreen() : Screen("off", 25) {}
    bool backlightBecomes(const char* level) {
        return Eventually([&] { return scope.sim("backlight") == level; }, 60s);
    }
};

TEST_F(FastScreen, ScreenSaverDimsTheBacklightUntilTheNextKey) {
    EXPECT_TRUE(backlightBecomes("205"));
    scope.press("display bmenu3 rmenu3");
    scope.turn("variable", -1);
    EXPECT_TRUE(backlightBecomes("200"));

    scope.press("rmenu5");
    for (int turn = 0; turn < 60; ++turn) scope.turn("variable", -1);
    EXPECT_TRUE(backlightBecomes("5"));
    scope.press("clearmenu");
    EXPECT_TRUE(backlightBecomes("200"));
}

}  // namespace
