// The analog views A1 and A2: the low and the high byte of each digital sample drawn as one analog trace.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "scope/acq/code.h"
#include "scope/storage/setup/la_settings.h"

inline constexpr int LeastViewPosition = 0, MostViewPosition = 199;  // codes; 25 a division
inline constexpr float LeastViewScale = 1, MostViewScale = 10;       // tenths of the gain
inline constexpr double ViewCodesPerDivision = 25;
inline constexpr double ViewGainPerScale = 0.1;

// The view's codes of the samples: its eight channels as a byte, through the bit assignment, times the gain, raised by
// the position, within 0..255.
std::vector<Code> La_AnalogViewCodes(std::span<const std::uint16_t> samples, int view, float scale, int position);

enum class ViewChange : std::uint8_t { Done, NoProbe, NoSuchView, ReferenceShown };
// Switches a view on (the other goes off) or off. Refused while a reference waveform is shown.
ViewChange La_SetAnalogViewOn(int view, bool on);
// A turn of the knob: the position, or the scale (a turn up lowers it), clamped.
enum class ViewKnob : std::uint8_t { Scale, Position };
void La_AnalogViewKnobStep(int view, ViewKnob what, int steps);
void La_SetAnalogViews(bool on);
// Recomputes the shown view from the digital record and programs its slot; acquisition thread.
void La_ComputeAnalogViews();
