// Saving a range of captured segments of one channel into one CSV file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "scope/storage/waveform_files.h"
#include "scope/storage/waveform_record.h"

// The save source: 0..3 CH1..CH4, then D0..D15 from this on.
inline constexpr int SegmentSaveFirstDigital = 4;

// Which bound of the range the knob and the presets set.
enum class SaveBound { Start = 1, End = 2 };
inline SaveBound SegmentSaveBound = SaveBound::Start;

void Seg_SelectSaveBound(SaveBound bound);
// The lower preset: the start to 1, the end to the start. The upper one: the start to the end, the end to the last
// captured segment.
void Seg_SetSaveBoundPreset(bool upper);
// Moves the selected bound, kept within 1 <= start <= end <= captured.
void Seg_StepSaveBound(int steps);
void Seg_SetSaveBound(SaveBound bound, int segment);

// The lines of one segment in a CSV file: a point a line, with its time in the Detail form, and the segment's number
// on the first. The times count from the segment's time stamp in seconds, the trigger in the middle of the segment.
// The stamp is taken whole, not as its readout text, whose last digit would put segments that lie closer together at
// one time once the capture has run long enough.
std::string Seg_SegmentLines(const WaveformHeader& header, const CsvLines& lines, std::span<const std::uint8_t> codes,
                             int segment, double stamp);

// Writes the range of the chosen channel into the current folder, and says how it went.
void Save_SegmentsAction();
