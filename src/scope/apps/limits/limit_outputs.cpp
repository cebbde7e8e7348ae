// The beeper and the pass/fail output as the limit tests drive them.
#include <atomic>

#include "platform/clock.h"
#include "scope/acq/engine.h"
#include "scope/hw/windows.h"
#include "scope/seams/limit_hooks.h"

namespace {

constexpr platform::Duration BeepLength = 100ms;
// How long a failure holds the pass/fail output high: long enough for a counter on the rear panel.
constexpr platform::Duration PassFailPulse = 1ms;

std::atomic<bool> BeepRequested{false};
bool Beeping = false;
platform::Duration BeepEndsAt{};

}  // namespace

void Gng_RequestBeep() { BeepRequested = true; }

void Limits_ServiceBeeper() {
    const platform::Duration now = platform::Now();
    if (Beeping && now >= BeepEndsAt) {
        platform::FpgaRegs.write(platform::fpga::Beeper, 0);
        Beeping = false;
    }
    if (!BeepRequested.exchange(false) || Beeping) return;
    platform::FpgaRegs.write(platform::fpga::Beeper, 1);
    Beeping = true;
    BeepEndsAt = now + BeepLength;
}

void Limits_PulsePassFailOutput() {
    Acq_SetPassFailOutput(true);
    platform::Sleep(PassFailPulse);
    Acq_SetPassFailOutput(false);
}
