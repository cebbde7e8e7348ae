/*
 * Runs the multimeter on a thread of its own and passes the user's selections to it. A change of
 * function, range or thermocouple is written into DmmState, pauses the readings and moves switchAt
 * on; once the Switch request is up and that time has passed, ThreadTurn makes the selected
 * function the active one and sets up the chip. Opening wakes the thread through the wait on
 * running, while closing only raises requests, and the thread then ends its own run. DmmLock
 * guards the reading, DmmThreadLock the lowering of Switch together with paused.
 */
#include "scope/dmm/dmm_engine.h"

#include <algorithm>
#include <cmath>

#include "platform/threads.h"
#include "scope/dmm/dmm_calibration.h"
#include "scope/dmm/dmm_chip.h"
#include "scope/dmm/dmm_measure.h"
#include "scope/dmm/dmm_texts.h"

namespace {

// Between two turns of the meter while it is on; while it is off the thread sleeps until it is switched on.
constexpr platform::Duration ThreadPause = 1ms;
// Every new selection moves switchAt on by this much, so changes at 0 and 30 ms lead to one
// switch, at 80 ms at the earliest.
constexpr platform::Duration SwitchDelay = 50ms;
// Above this a voltage function keeps its function, so that the leads are not moved to a lower path live.
constexpr double InterlockVolts = 5.0;
// Continuity sounds below this, in ohms.
constexpr double BeepOhms = 15;
constexpr int ThreadPriority = 7;
constexpr std::size_t ThreadStack = 40'960;

// Ohms start on range 7, their highest, voltages and currents on their lowest.
int StartingAutoRange(DmmFunction function) {
    switch (function) {
    case DmmFunction::Ohm: return 7;
    case DmmFunction::Diode:
    case DmmFunction::Continuity: return 0;
    default: return 1;
    }
}

void Dmm_InitAutoRange() {
    const DmmFunction function = DmmState.selectedFunction;
    DmmState.autoRange = StartingAutoRange(function);
    if (!Dmm_IsRangedFunction(function) && function != DmmFunction::AcA && function != DmmFunction::DcA)
        DmmState.rangeInForce = StartingAutoRange(function);
}

// Needs autoRange at its starting value, so ThreadTurn calls Dmm_InitAutoRange first: ohms on Auto
// are then configured at range 7, a function without ranges at 1.
void Dmm_SwitchFunction() {
    DmmState.hold = false;
    DmmState.manualRange = DmmState.selectedRange != AutoRange;
    Dmm_RestartMeter();
    Dmm_Beeper(0);
    const DmmFunction function = DmmState.activeFunction;
    if (function == DmmFunction::Temperature) Dmm_SetupThermocouple();
    const int range = Dmm_IsRangedFunction(function)
                          ? (DmmState.selectedRange != AutoRange ? DmmState.selectedRange : DmmState.autoRange.load())
                          : 1;
    Dmm_ConfigFunction(function, range);
}

void ThreadTurn() {
    DmmStateRecord& s = DmmState;
    if (!s.running) return;
    // A due switch goes before a stop, which then waits for the next turn; a switch whose delay
    // still runs lets the stop through.
    if (s.requests.test(DmmRequest::Switch) && platform::Now() >= s.switchAt) {
        {
            const std::scoped_lock lock(DmmThreadLock);
            s.requests.clear(DmmRequest::Switch);
            s.paused = false;
        }
        s.activeFunction = s.selectedFunction;
        s.settleCount = 0;
        Dmm_InitAutoRange();
        Dmm_SwitchFunction();
    } else if (s.requests.test(DmmRequest::Stop)) {
        s.running = false;
        // Must run while Stop is still raised, because only then does Dmm_ResetMeter keep the
        // function; with Stop cleared first, the meter would come back on AcV.
        Dmm_ResetMeter();
        s.requests.clear(DmmRequest::Stop);
    } else if (!s.paused) {
        Dmm_TakeReading();
        if (s.activeFunction == DmmFunction::Continuity && s.settleCount == 0) {
            double reading;
            {
                const std::scoped_lock lock(DmmLock);
                reading = s.reading;
            }
            const bool beep = reading < BeepOhms;
            // Written only on a change: a fall from 20 to 12 ohms switches the beeper on once, and
            // later turns at 12 leave it alone.
            if (beep != Dmm_BeeperOn()) Dmm_Beeper(beep ? 1 : 0);
        }
    }
}

// A change of selection stops the readings until the thread has set the chip up anew.
void RequestSwitch() {
    DmmState.paused = true;
    DmmState.switchAt = platform::Now() + SwitchDelay;
    DmmState.requests.raise(DmmRequest::Paint);
}

}  // namespace

void Dmm_Open() {
    DmmState.displayOn = true;
    DmmState.requests.raise(DmmRequest::Paint);
    DmmState.switchAt = platform::Now() + SwitchDelay;
    DmmState.paused = true;
    DmmState.running = true;
    Dmm_InitAutoRange();
    // Comes after the store, as a waiter that wakes and still finds false goes back to sleep.
    DmmState.running.notify_all();
}

void Dmm_Close() {
    if (!DmmState.displayOn) return;
    DmmState.displayOn = false;
    DmmState.requests.raise(DmmRequest::Close | DmmRequest::Stop);
}

void Dmm_ResetMeter() {
    DmmStateRecord& s = DmmState;
    if (!s.requests.test(DmmRequest::Stop)) {
        s.activeFunction = DmmFunction::AcV;
        s.selectedFunction = DmmFunction::AcV;
    }
    s.selectedRange = AutoRange;
    s.manualRange = false;
    s.hold = false;
    s.minMax = false;
    Dmm_InitAutoRange();
    Dmm_ChipSetSelectBit(false);
    if (!s.calScreen) Dmm_SetupThermocouple();
    s.switchAt = platform::Now() + SwitchDelay;
    s.paused = false;
    Dmm_Beeper(0);
}

namespace {

// A turn of a meter that is off does nothing, so the thread sleeps until the meter is switched on.
[[noreturn]] void MeterThread() {
    for (;;) {
        DmmState.running.wait(false);
        ThreadTurn();
        platform::Sleep(ThreadPause);
    }
}

}  // namespace

bool Dmm_StartThread() {
    return platform::StartThread("DmmThread", MeterThread,
                                 {.roundRobinPriority = ThreadPriority, .stackBytes = ThreadStack});
}

bool Dmm_FunctionChangeBlocked() {
    const DmmFunction active = DmmState.activeFunction;
    if (active != DmmFunction::AcV && active != DmmFunction::DcV) return false;
    const std::scoped_lock lock(DmmLock);
    // The sign does not matter: -7.2 V blocks the change, exactly 5 V does not.
    return std::abs(DmmState.reading) > InterlockVolts;
}

int Dmm_FunctionListCount() { return DmmState.tempAvailable ? DmmFunctionCount : DmmFunctionsWithoutTemperature; }

bool Dmm_SelectFunction(DmmFunction function) {
    // Choosing the function already selected succeeds even with a high voltage on the leads, as
    // nothing changes.
    if (function == DmmState.selectedFunction) return true;
    if (Dmm_FunctionChangeBlocked()) return false;
    if (static_cast<int>(function) < 0 || static_cast<int>(function) >= Dmm_FunctionListCount()) return false;
    DmmState.selectedFunction = function;
    DmmState.minMax = false;
    // Range and calibration point are numbers in the old function's lists, so both go back to
    // their start.
    DmmState.selectedRange = AutoRange;
    DmmState.calPoint = 0;
    RequestSwitch();
    return true;
}

void Dmm_SelectRange(int range) {
    // The inner max keeps the upper bound at 0 for a function without a list, because std::clamp
    // needs its bounds in order. On DcV, with 5 rows, a range of 9 becomes 4.
    DmmState.selectedRange = std::clamp(range, 0, std::max(Dmm_RangeListCount() - 1, 0));
    RequestSwitch();
}

void Dmm_SelectThermocouple(Thermocouple type) {
    DmmState.thermocouple = type;
    RequestSwitch();
}

void Dmm_SetReferenceTemp(float celsius) {
    // std::clamp would let a NaN through to the thermocouple set-up.
    if (!std::isfinite(celsius)) return;
    DmmState.referenceTemp = std::clamp(celsius, LowestReferenceTemp, HighestReferenceTemp);
    Dmm_SetupThermocouple();
}

void Dmm_SetMinMax(bool on) {
    if (DmmState.selectedFunction == DmmFunction::Diode || DmmState.selectedFunction == DmmFunction::Continuity) return;
    DmmState.minMax = on;
    const std::scoped_lock lock(DmmLock);
    Dmm_UpdateMinMax(DmmState.readingF, on);
}

void Dmm_SetHold(bool on) {
    if (DmmState.selectedFunction == DmmFunction::Continuity) return;
    DmmState.hold = on;
}

int Dmm_RangeListCount() {
    switch (DmmState.selectedFunction) {
    case DmmFunction::AcV: return 4;
    case DmmFunction::DcV: return 5;
    case DmmFunction::AcMv:
    case DmmFunction::DcMv:
    case DmmFunction::AcMa:
    case DmmFunction::DcMa: return 3;
    case DmmFunction::Ohm:
    case DmmFunction::Temperature: return 8;
    default: return 0;
    }
}
