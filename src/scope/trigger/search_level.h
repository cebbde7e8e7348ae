// The levels of the waveform search, for the channels and for math. Like trigger levels they count pixels above the
// source's ground line, but they may leave the screen. Sources without a level are ignored.
#pragma once

#include <array>
#include <string>

#include "scope/search/search_settings.h"
#include "scope/trigger/trigger_settings.h"

// Moves the main or the low level by the square of `steps`. 0 steps only limit it.
void Trig_StepSearchLevel(int steps, SearchSource source, LevelKind kind = LevelKind::Main);
// Moves a level of a channel or of math by `step` pixels as they stand, within its band, and keeps its value.
void Search_StepLevelCore(int step, SearchSource source, LevelKind kind);

// The value of one division of the source's levels: volts at the channel's input, or the unit of math. The FFT-peak
// search reads the FFT's scale, whatever math shows.
float Trig_SearchValuePerDiv(SearchSource source);

// The level with its unit: "1.4V", "-20dB".
std::string Search_FormatLevelText(SearchSource source, LevelKind kind = LevelKind::Main);
// A math level's number and prefix index (p, n, u, m, none, k, M, G, T) followed by the unit of the math waveform.
std::string Search_WriteLevelText(const std::string& mantissa, int prefix);

// After the search type changed to `type`: runt and rise/fall cannot search a `source` beyond REF2, which both source
// fields of the search settings then take.
void Search_FixSourceForType(SearchType type, SearchSource source);

// Keeps the value of a channel's levels across a change of its scale from `oldIndex`, or of math's levels across a
// change of the math scale from the math scale index `oldIndex`.
void Search_RescaleChannelLevels(SearchSource source, int oldIndex, int oldFineCount);
