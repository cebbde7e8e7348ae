// Fills a WaveformRecord from a live channel: its settings as the header, its whole readout as the samples.
#pragma once

#include <string>

#include "scope/storage/waveform_record.h"

// The record that waveform files and transfers are written from. Large, so it lives apart.
WaveformRecord& Save_WorkRecord();

// The header of a channel 0..3, from the record that the acquisition last made of it.
void Save_CaptureChannelHeader(int channel, WaveformHeader& header);

// The header and the samples, at most MaxWaveformPoints of them. Waits for the acquisition thread.
void Save_CaptureChannel(int channel, WaveformRecord& record);

// The math waveform as shown: dual-source or advanced math, timed by the record of its first source, with the math
// scale, position and result. False, with the record untouched, for the FFT and while math is off or has no result.
// The FFT is captured with every bin that it shows, and its frequency axis.
[[nodiscard]] bool Save_CaptureMath(WaveformRecord& record);

// The formula of advanced math, which names the source of its records; empty for the other math.
std::string Save_MathFormulaText();
