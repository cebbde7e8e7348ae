// The waveform search: the events of a record that a trigger of the same kind would fire on.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "scope/acq/code.h"
#include "scope/search/search_settings.h"

// A crossing counts once the signal has come from this far beyond the level, so that noise on a slow edge makes one
// event and not several. Codes, a fifth of a division.
inline constexpr int SearchHysteresis = 5;

// "Equal" accepts a time within this part of the limit either way, as the trigger does.
inline constexpr double SearchEqualTolerance = 0.05;

// What one search looks for. Levels are codes of the samples, as they are stored.
struct SearchCondition {
    SearchType type = SearchType::Edge;
    SearchSlope slope = SearchSlope::Rise;               // edge and rise/fall
    SearchPolarity polarity = SearchPolarity::Positive;  // pulse width and runt
    SearchComparison comparison = SearchComparison::MoreThan;
    double timeLimit = 0;  // s
    int level = CentreCode;
    int lowLevel = CentreCode;  // runt and rise/fall; the two levels may be given either way round
    int hysteresis = SearchHysteresis;
};

// Whether a pulse width or a transition time meets the condition.
bool Search_MeetsTime(SearchComparison comparison, double duration, double limit);

// The sample index at which each event ends: the crossing of an edge, the end of a pulse or a runt, the crossing of
// the far level of a transition. In order. `sampleTime` is the time between two samples in seconds.
std::vector<int> Search_FindEvents(std::span<const Code> samples, const SearchCondition& condition, double sampleTime);
