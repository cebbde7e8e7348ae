// What the key handler leaves for others to read, and the step arithmetic of the knob handlers.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

#include "base/soft_timer.h"
#include "platform/board/panel.h"

// The key or knob being handled. Code that acts on behalf of a knob sets it for the duration.
inline std::atomic<Key> LastKeyCode{Key::None};

// Set by the UI turn when it takes a front-panel event, and taken by the key handler, for which it means that a person
// pressed the key: that stops a running script. A key that goes to a script application clears it unseen.
inline bool KeySeenFlag = false;

// Every key and knob event the handler takes starts the screen saver's countdown again (its minutes of ticks) and marks
// the key for the screen saver, which lights a dark screen on it.
inline SoftTimer ScreenSaverTimer;
inline bool KeyActivityFlag = false;

// The remote lock: keys do nothing while PanelLocked is set. RemoteLockArmed is what the user asked for, so that a
// command that emulates a key can lift the lock for its own call.
inline std::atomic<bool> PanelLocked{false};
inline std::atomic<bool> RemoteLockArmed{false};

// The zoom window glides over the record by `step` display points at a time.
struct ZoomPlay {
    bool running = false;
    std::int16_t step = -3;
};
inline ZoomPlay ZoomPlayState;

// How fast a value moves for a knob count; the names say what a fast turn reaches.
enum class KnobCurve { Gentle100, Plateau125, Steady100, Steep900, Fine18, Even22, Fives80, Position650, Steep750 };

inline constexpr int MaxKnobCount = 16;

// The steps for the counts 0..16, in the order of KnobCurve.
inline constexpr std::array<std::array<std::int16_t, MaxKnobCount + 1>, 9> KnobAccelTables{{
    {0, 1, 1, 2, 2, 4, 4, 10, 10, 20, 20, 30, 30, 50, 50, 100, 100},
    {0, 1, 3, 10, 50, 101, 102, 103, 104, 105, 104, 125, 125, 125, 125, 125, 125},
    {0, 1, 3, 5, 10, 20, 30, 40, 50, 60, 60, 70, 70, 80, 80, 100, 100},
    {0, 1, 3, 10, 50, 200, 300, 400, 500, 600, 700, 800, 900, 900, 900, 900, 900},
    {0, 1, 1, 2, 2, 3, 4, 5, 6, 10, 10, 11, 11, 15, 15, 17, 18},
    {0, 1, 2, 4, 5, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 21, 22},
    {0, 5, 5, 5, 5, 5, 10, 10, 10, 20, 20, 40, 40, 80, 80, 80, 80},
    {0, 1, 2, 5, 10, 25, 50, 100, 150, 200, 250, 300, 400, 500, 550, 600, 650},
    {0, 1, 20, 50, 100, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750},
}};

// The step of a curve for a knob count, with the count's sign.
constexpr int Key_CurveStep(KnobCurve curve, int count) {
    int turns = std::min(count < 0 ? -count : count, MaxKnobCount);
    // Turned backwards, this curve has its entries 9 and 10 the other way round.
    if (curve == KnobCurve::Plateau125 && (count == -9 || count == -10)) turns = 19 - turns;
    const int step = KnobAccelTables[static_cast<std::size_t>(curve)][static_cast<std::size_t>(turns)];
    return count < 0 ? -step : step;
}

// One step per event, however fast the knob turns.
constexpr int Key_LimitCount(int count) { return std::clamp(count, -1, 1); }

// value + step within the limits. A step of 0 leaves even a value outside them alone.
constexpr int Key_StepClamp(int step, int value, int maximum, int minimum) {
    if (step == 0) return value;
    return value + step > maximum ? maximum : std::max(value + step, minimum);
}
