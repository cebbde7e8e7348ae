#include <gtest/gtest.h>

#include "scope/core/key_state.h"
#include "scope/core/knob_acceleration.h"
#include "scope/core/panel_reader.h"

namespace {

TEST(PanelWord, DecodesKeysAndKnobs) {
    const std::pair<platform::PanelWord, std::optional<KeyEvent>> cases[] = {
        {{}, std::nullopt},
        {{.keyNumber = 5}, KeyEvent{Key::Bottom5}},
        {{.knobPositive = 1, .knobId = 1, .knobDetents = 3}, KeyEvent{Key::VariableKnob, 3}},
        {{.knobId = 12, .knobDetents = 3}, KeyEvent{Key::Ch4ScaleKnob, -3}},
        {{.knobPositive = 1, .knobId = 1, .knobDetents = 200}, KeyEvent{Key::VariableKnob, -56}},
        {{.knobId = 1, .knobDetents = 128}, std::nullopt},
        {{.keyNumber = 5, .knobId = 3, .knobDetents = 1}, KeyEvent{Key::TimebaseKnob, -1}},
        // A count without a knob names no knob: it neither makes an event nor hides the key.
        {{.knobDetents = 3}, std::nullopt},
        {{.keyNumber = 5, .knobPositive = 1, .knobDetents = 3}, KeyEvent{Key::Bottom5}},
    };
    for (const auto& [word, event] : cases) EXPECT_EQ(Key_ConvertEvent(Key_RecodePanelWord(word)), event);
}

// The read keeps the key beside the knob, the count offset by 128 and the knob's id.
TEST(PanelWord, RecodesTheCountAroundItsOffset) {
    const std::pair<platform::PanelWord, PanelEventBytes> cases[] = {
        {{.keyNumber = 24}, {.key = 24}},
        {{.keyNumber = 5, .knobPositive = 1, .knobId = 1, .knobDetents = 3}, {.key = 5, .steps = 131, .knob = 1}},
        {{.knobId = 12, .knobDetents = 3}, {.steps = 125, .knob = 12}},
        {{.knobPositive = 1, .knobId = 1, .knobDetents = 200}, {.steps = 72, .knob = 1}},
        {{.knobDetents = 3}, {.steps = 3}},
    };
    for (const auto& [word, bytes] : cases) EXPECT_EQ(Key_RecodePanelWord(word), bytes);
}

// A step is limited to the range, the maximum tested first; no step leaves even a value outside it alone.
TEST(StepClamp, AStepKeepsItsRange) {
    struct Case {
        int step, value, maximum, minimum, result;
    };
    for (const Case& c : {Case{0, 300, 255, 0, 300}, Case{5, 250, 255, 0, 255}, Case{-3, 1, 255, 0, 0},
                          Case{2, 10, 255, 0, 12}, Case{1, 4, 3, 8, 3}}) {
        EXPECT_EQ(Key_StepClamp(c.step, c.value, c.maximum, c.minimum), c.result) << c.step << " from " << c.value;
    }
}

int TurnAfter(KnobAccelerator& knob, int ticks, int value) {
    for (int tick = 0; tick < ticks; ++tick) knob.tick();
    knob.notePanelRead();
    return knob.accelerate(value);
}

TEST(KnobAcceleration, SingleStepsPassWithTheOppositeSign) {
    KnobAccelerator knob;
    for (int step = 0; step < 30; ++step) EXPECT_EQ(TurnAfter(knob, 1, 1), -1);
    EXPECT_EQ(TurnAfter(knob, 1, -1), 1);
}

TEST(KnobAcceleration, AQuickRunSpeedsUpUntilAKeyEndsIt) {
    KnobAccelerator knob;
    EXPECT_EQ(TurnAfter(knob, 1, -3), 3);
    for (int step = 0; step < 20; ++step) TurnAfter(knob, 1, -3);
    EXPECT_EQ(TurnAfter(knob, 1, -3), 5);
    EXPECT_EQ(knob.accelerate(0), 0);
    EXPECT_EQ(TurnAfter(knob, 1, -3), 3);
}

TEST(KnobAcceleration, DampsPiledUpCountsAndGlitches) {
    KnobAccelerator late;
    EXPECT_EQ(TurnAfter(late, 300, 40), -2);
    KnobAccelerator glitching;
    EXPECT_EQ(TurnAfter(glitching, 1, 40), -1);
}

}  // namespace

namespace {

// Injected events wait their turn behind each other and behind the panel; none is dropped, so a USB keyboard's
// typing and a deferred knob re-apply both arrive.
TEST(InjectedKeys, EveryInjectedEventArrivesInOrder) {
    Hor_InjectKeyEvent(Key::Ch1PositionKnob);
    Hor_InjectKeyEvent(Key::Bottom5, 2);
    EXPECT_EQ(Key_TakeInjectedEvent(), (KeyEvent{Key::Ch1PositionKnob, 0}));
    EXPECT_EQ(Key_TakeInjectedEvent(), (KeyEvent{Key::Bottom5, 2}));
    EXPECT_EQ(Key_TakeInjectedEvent(), std::nullopt);
}

}  // namespace
