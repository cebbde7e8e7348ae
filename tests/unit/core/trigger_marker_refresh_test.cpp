// Which knobs ask for the trigger markers to be redrawn.
#include <gtest/gtest.h>

#include "scope/core/key_handler.h"
#include "scope/display/overlay/refresh.h"
#include "scope/trigger/trigger_settings.h"

namespace {

constexpr Flags<OverlayRefresh> TriggerMarkers = OverlayRefresh::TriggerPosition | OverlayRefresh::TriggerLevel;

// The trigger position and the level marker sit on the trace, so a knob that moves the trace moves both: the
// horizontal knobs always, a vertical knob only for the channel that triggers. With CH2 triggering:
TEST(TriggerMarkerRefresh, KnobsThatMoveTheTriggeringTraceAskForBothMarkers) {
    const TriggerSource saved = Trigger.source;
    Trigger.source = TriggerSource::Ch2;
    const struct {
        Key key;
        bool asks;
    } cases[] = {
        {Key::HorizontalPositionKnob, true}, {Key::TimebaseKnob, true},     {Key::Ch2PositionKnob, true},
        {Key::Ch2ScaleKnob, true},           {Key::Ch1PositionKnob, false}, {Key::Ch4ScaleKnob, false},
        {Key::VariableKnob, false},          {Key::LevelKnob, false},       {Key::Ch2, false},
    };
    for (const auto& [key, asks] : cases) {
        OverlayRefreshBits.clear();
        MarkerFlags.clear(MarkerFlag::OldLevelMarkerErase);
        Key_RequestTriggerMarkerRefresh(key);
        EXPECT_EQ(OverlayRefreshBits.testAll(TriggerMarkers), asks) << static_cast<int>(key);
        // The level marker moves with the trace without showing its line: its old place is to go.
        EXPECT_EQ(MarkerFlags.test(MarkerFlag::OldLevelMarkerErase), asks) << static_cast<int>(key);
        EXPECT_FALSE(OverlayRefreshBits.load().without(TriggerMarkers).any()) << static_cast<int>(key);
    }

    // A digital source has no vertical knob of its own; the horizontal knobs still ask.
    Trigger.source = TriggerSource::D0;
    OverlayRefreshBits.clear();
    Key_RequestTriggerMarkerRefresh(Key::Ch1PositionKnob);
    EXPECT_FALSE(OverlayRefreshBits.any());
    Key_RequestTriggerMarkerRefresh(Key::TimebaseKnob);
    EXPECT_TRUE(OverlayRefreshBits.testAll(TriggerMarkers));

    OverlayRefreshBits.clear();
    MarkerFlags.clear(MarkerFlag::OldLevelMarkerErase);
    Trigger.source = saved;
}

}  // namespace
