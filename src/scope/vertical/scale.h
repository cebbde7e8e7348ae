// Volts per division: stepping it, setting it, and what follows from a change.
// Knob steps are negative toward more volts per division.
#pragma once

#include <array>
#include <string>

#include "scope/vertical/scale_tables.h"

// The scale knob: coarse steps, or percent steps while the channel's fineKnob is on.
void Chan_ScaleKnob(int channel, int steps);

// One step in the direction of `steps`; 0 only applies what is stored. False at a limit and for a channel that is off.
// The codes -FinePercentStepCode and +FinePercentStepCode move finePercent by PendingFineSteps instead.
bool Chan_StepScale(int channel, int steps);
inline constexpr int FinePercentStepCode = 25;
// The percent step that Chan_StepScaleFinePercent hands to Chan_StepScale.
inline int PendingFineSteps = 0;

// Moves finePercent, positive toward more volts per division, applies it and restarts the acquisition.
void Chan_StepScaleFinePercent(int channel, int percent);

// Sets the scale nearest to `voltsPerDiv` at the probe tip.
void Chan_SetScaleValue(int channel, double voltsPerDiv);

// Writes the stored scale to the front end, and pulls the position into the range of that scale.
void Chan_ApplyScale(int channel);
// Writes the channel's fine scale, the gain between two coarse scales, and waits for the acquisition to take it.
void Chan_ApplyFineScale(int channel);

// The finePercent of the channel before its last scale change; with the old index it gives the old scale.
inline int PreviousFinePercent = 0;

// Chan_ApplyScale, and everything else that depends on the scale, which was at `oldIndex` and PreviousFinePercent.
void Chan_ApplyScaleChange(int channel, int oldIndex, int oldFineCount);

void Chan_UpdateVoltsPerDiv(int channel);
// The highest scale index of the channel, by its impedance (Chan_HighestScaleIndex of its record).
int Chan_GetMaxScaleIndex(int channel);

// The steps on a record alone, false when the scale is at its limit: by the 1-2-5 series, or by the counted fine
// steps, which always move. The channel's scaleMode picks one of ScaleStepMethods.
bool Chan_StepScaleCoarse(ChannelSettings& channel, int steps);
bool Chan_StepScaleFine(ChannelSettings& channel, int steps);
inline constexpr std::array<bool (*)(ChannelSettings&, int), 2> ScaleStepMethods{Chan_StepScaleCoarse,
                                                                                 Chan_StepScaleFine};
// Moves the channel's finePercent by `percent`, across the 1-2-5 steps and up to the ends of the range.
void Chan_StepFinePercent(int channel, int percent);

// The scale in millivolts, with the counted fine steps.
float Chan_CountedScaleValue(const ChannelSettings& channel);

// Volts per division at the input, fine adjustment included.
float Chan_InputVoltsPerDiv(const ChannelSettings& channel);

// These answer for a channel or a reference.
int Chan_GetSourceProbeIndex(TraceSource source);
int Chan_GetSourceScaleIndex(TraceSource source);
int Chan_GetSourceFinePercent(TraceSource source);
float Chan_GetVoltsPerDiv(TraceSource source);  // at the probe tip; 0 when an index is out of range

std::string Chan_FormatScaleText(TraceSource source);   // "100mV"
std::string Chan_FormatScaleValue(TraceSource source);  // "100m"

// A height in pixels as a voltage or current at the probe tip: "200.000mV", or "200mV" with `trimZeros`.
// Pixels above the ground line at the probe tip, in the unit of the scale's digits class (mV or V), and as text.
float Chan_PixelsToValue(const ChannelSettings& channel, float pixels);
std::string Chan_FormatPixels(const ChannelSettings& channel, float pixels, bool trimZeros);

// `value`, counted in the unit of `prefix`, with the prefix that suits it and the probe's unit.
std::string Chan_FormatProbeValue(float value, int prefix, ProbeType probe, bool trimZeros);

// At most four characters besides the sign, without a final point.
std::string Chan_TrimNumberText(std::string text);

// Drops the zeros at the end of a number, then a point left last; the first character stays. Returns the length
// that the text had.
std::size_t Chan_TrimTrailingZeros(std::string& text);

// The prefix in which ScaleSeries counts at this index.
int Chan_GetScaleFormatClass(int scaleIndex);

// The scale of the math waveform at `index`, from the series that the math mode uses, and the index in force.
float Chan_GetAltScaleValue(int index);
int Chan_GetMathScaleIndex();
// The FFT's value per division in its own unit, whatever the math type in force: decibels or the linear series.
float Chan_GetFftScaleValue();

// Whether the math waveform is a spectrum in decibels.
bool Chan_IsMathInDecibels();
// Whether the math scale comes from the short series (2 m to 1000): sums, differences and linear spectra.
bool Chan_IsShortMathSeries();
