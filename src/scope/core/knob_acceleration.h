// Makes a quickly turned knob move further, and damps the counts that piled up while the UI thread was busy.
#pragma once

#include <array>

// Times count in passes of the 10 ms main loop.
class KnobAccelerator {
public:
    // The count for a raw knob value: within -15..15, and of the opposite sign. A key (value 0) ends the run of steps.
    int accelerate(int value);

    // One pass of the main loop.
    void tick();

    // The panel was read; the time since the read before tells how long counts could pile up.
    void notePanelRead();

private:
    int boost(int magnitude, int largest, double growthDivisor);

    int idleCountdown_ = 0;  // from the last step until the history is forgotten
    float factor_ = 1;
    int previous_ = 0;  // the last result, with its sign
    int bound_ = 4;     // how far a count may exceed the last result
    int ticksSinceRead_ = 0;
    int pollTicks_ = 0;
    std::array<int, 10> history_{};  // magnitudes of the latest counts of this run
    std::size_t nextSlot_ = 0;
};

// The same for the instrument's one accelerator, from any thread.
int Key_AccelerateKnob(int value);
void Key_TickKnobAcceleration();
void Key_NotePanelRead();
