// The logic search: where a pattern of levels on D0-D15, combined by AND, OR, NAND or NOR, becomes true or false, holds
// for a time, or is met at an edge of a clock channel. Spans in, sample indexes out.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "scope/storage/setup/la_trigger_settings.h"
#include "scope/trigger/trigger_settings.h"

struct LogicQuery {
    std::array<DigitalInput, MaxDigitalChannels> inputs = OnAllDigitalChannels(DigitalInput::DontCare);
    LogicFunction function = LogicFunction::And;
    LogicCondition condition = LogicCondition::GoesTrue;
    double timeLimit = 0;  // s, of the timed conditions
};

// "Equal" accepts a duration within this part of the limit either way.
inline constexpr double LogicEqualTolerance = 0.05;

// The first sample of each event: the one after the clock edge at which the pattern held, after the pattern changed,
// or after the end of a span that met the time. `bitOfChannel` says which sample bit carries each channel;
// `sampleTime` is the time from one sample to the next.
std::vector<int> La_FindLogicEvents(std::span<const std::uint16_t> samples, const LogicQuery& query,
                                    std::span<const int, MaxDigitalChannels> bitOfChannel, double sampleTime);

// The query of a stored pattern.
LogicQuery La_LogicQueryOf(const LogicPatternSettings& pattern, LogicFunction function);
