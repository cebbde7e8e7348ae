// The menus of the logic pattern, once for the trigger and once for the search: the inputs of the channels, the
// function that combines them, and when the pattern counts.
#pragma once

#include <cstdint>
#include <string>

struct LogicPatternSettings;

// The time limit after a knob step of `count`: the step grows with the limit's decade, and the limit stays within
// 1 ns and 2 s. A count of 0 only clamps.
std::int64_t La_StepPatternTime(std::int64_t limit, int count);

// Define Inputs: 1 the channel list, 2 clock, 3 high, 4 low, 5 don't care; the selection then moves on.
void La_TriggerInputKey(int key);
void La_SearchInputKey(int key);
// Logic: keys 1-4 choose AND, OR, NAND, NOR.
void La_TriggerClockEdgeKey(int key);
void La_SearchClockEdgeKey(int key);
// The search's own function key, as the menu key and the remote command press it.
void La_SearchLogicFunctionKey(int key);
// When: 1 goes true or false, 2-5 true longer, shorter, equal or unequal to the limit.
void La_TriggerWhenKey(int key);
void La_SearchWhenKey(int key);
// The knob of the When menus: steps the limit of the timed condition chosen.
void La_PatternKnobStep(LogicPatternSettings& pattern, int count);
// Steps the limit and returns it as the menus show it.
std::string La_TriggerPatternTimeStep(int count);
std::string La_SearchPatternTimeStep(int count);
bool La_TriggerPatternHasClock();
bool La_SearchPatternHasClock();
// Every clock input of the trigger's pattern takes the pattern's clock edge.
void La_TriggerSetClockEdges();
void La_RegisterPatternMenus();
