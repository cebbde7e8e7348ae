// The markers on the running instrument, moved with the knobs.
#include <gtest/gtest.h>

#include <utility>

#include "system/instrument.h"

namespace {

// The waveform windows with their marker strips, without the clock above and the readouts below.
Picture WaveArea(Instrument& scope) { return scope.screenshot().crop(0, 17, 800, 360); }

// The test signals never run level across the screen, so a long row of CH1's colour is the trigger-level line.
bool ShowsLevelLine(const Picture& area) {
    for (int y = 0; y < area.height; ++y) {
        const Rgb first = area.at(30, y);
        int x = 30;
        while (x < 500 && area.at(x, y) == first) ++x;
        if (x == 500 && first.red > 200 && first.green > 150 && first.blue < 50) return true;
    }
    return false;
}

// Waits until the level line of the power-on and the afterglow of the last traces are gone.
Picture SettledArea(Instrument& scope) {
    Picture area;
    int repeats = 0;
    EXPECT_TRUE(Eventually([&] {
        const Picture previous = std::exchange(area, WaveArea(scope));
        repeats = area == previous && !ShowsLevelLine(area) ? repeats + 1 : 0;
        return repeats >= 5;
    }));
    return area;
}

struct Mode {
    const char* name;
    const char* keys;
};

class Markers : public testing::TestWithParam<Mode> {};

TEST_P(Markers, MovingOneAwayAndBackRestoresThePicture) {
    Instrument scope({.speed = 8});
    scope.press(GetParam().keys);
    ASSERT_TRUE(Eventually([&] { return std::stoi(scope.sim("traces")) > 0; }));
    scope.press("runstop");
    const Picture before = SettledArea(scope);

    for (const std::string knob : {"triglevel", "vertpos1", "horzpos"}) {
        for (int turn = 0; turn < 4; ++turn) scope.turn(knob, 20);
        ASSERT_TRUE(Eventually([&] { return WaveArea(scope) != before; })) << knob;
        scope.press(knob + "push");
        ASSERT_TRUE(Eventually([&] { return WaveArea(scope) == before; })) << knob;
    }
}

INSTANTIATE_TEST_SUITE_P(, Markers,
                         testing::Values(Mode{"Normal", "ch2 clearmenu"}, Mode{"Zoom", "zoom clearmenu"},
                                         Mode{"Xy", "acquire bmenu3 rmenu2 clearmenu clearmenu"}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
