// The results of the power-on tests and the message that reports them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "base/soft_timer.h"

enum class PowerOnTest : std::uint16_t { Pll, Converter, Interpolation };

// Bit n stands for the failed test n.
inline std::atomic<std::uint16_t> PowerOnTestErrors{0};

// Failure records of the previous run were found at start-up; whoever finds them leaves their two lines in the
// message parameters 1 and 2.
inline std::atomic<bool> StartupFailureRecordFlag{false};

// For polling loops: true while `timer` runs or is absent; once it has run out, marks the test as failed.
bool Sys_FlagTimeoutError(PowerOnTest test, const SoftTimer* timer);

// Composes the report, which then waits for the start-up's busy message to go.
void Sys_ComposePowerOnReport();
// Appends the line "NAME module installed." in the current language to the report being composed.
void Sys_AppendModuleInstalled(std::string_view name);
// The report as composed, in the markup of the message texts.
std::string_view Sys_StatusText();
// Shows the report that waits, once. A failure stays on the screen until a key is pressed. The box is asked for here,
// after the start-up's busy message has gone, since taking that message away drops what was asked of the box meanwhile.
void Sys_ShowPendingStatusText();
