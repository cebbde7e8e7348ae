// The results of the power-on tests and the message that reports them.
#pragma once

#include <cstdint>

#include "base/soft_timer.h"

enum class PowerOnTest : std::uint16_t { Pll, Converter, Interpolation };

// Bit n stands for the failed test n.
inline std::atomic<std::uint16_t> PowerOnTestErrors{0};

// For polling loops: true while `timer` runs or is absent; once it has run out, marks the test as failed.
bool Sys_FlagTimeoutError(PowerOnTest test, const SoftTimer* timer);

// Composes the report, which then waits for the start-up's busy message to go.
void Sys_ComposePowerOnReport();
// Shows the report that waits, once. A failure stays on the screen until a key is pressed. The box is asked for here,
// after the start-up's busy message has gone, since taking that message away drops what was asked of the box meanwhile.
void Sys_ShowPendingStatusText();
