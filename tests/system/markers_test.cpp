// The markers on the running instrument, moved with the knobs.
#include <gtest/gtest.h>

#include <utility>

#include "system/instrument.h"

namespace {

// The waveform windows with their marker strips, without the clock above and the readouts below.
Picture WaveArea(Instrument& scope) { return scope.screenshot().crop(0, 17, 800, 360); }

// Waits until the level line of the power-on and the afterglow of the last traces are gone.
Picture SettledArea(Instrument& scope) {
    Picture area;
    int repeats = 0;
    EXPECT_TRUE(Eventually([&] {
        const Picture previous = std::exchange(area, WaveArea(scope));
        repeats = area == previous && !ShowsTriggerLevelLine(area) ? repeats + 1 : 0;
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
