// Saving a range of captured segments of one channel into one CSV file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "scope/storage/waveform_files.h"
#include "scope/storage/waveform_record.h"

// The save source: 0..3 CH1..CH4, then D0..D15 from this on.
inline constexpr int SegmentSaveFirstDigital = 4;

// A bound of the range, by the key of the range page that picks it. The knob key of that page says which bound the
// knob and the presets move.
enum class SaveBound { Start = 1, End = 2 };

// Gives the knob to the bound's key, where the range page is shown.
void Seg_SelectSaveBound(SaveBound bound);
// The bound whose key has the knob on the range page; none elsewhere.
std::optional<SaveBound> Seg_KnobSaveBound();
// The lower preset: the start to 1, the end to the start. The upper one: the start to the end, the end to the last
// captured segment.
void Seg_SetSaveBoundPreset(SaveBound bound, bool upper);
// Moves the bound, kept within 1 <= start <= end <= captured.
void Seg_StepSaveBound(SaveBound bound, int steps);
void Seg_SetSaveBound(SaveBound bound, int segment);

// The lines of one segment in a CSV file: a point a line, with its time in the Detail form, and the segment's number
// on the first. The times count from the segment's time stamp in seconds, the trigger in the middle of the segment.
// The stamp is taken whole, not as its readout text, whose last digit would put segments that lie closer together at
// one time once the capture has run long enough. Every point has its line, also those after the last whole block of
// a segment that is no whole number of blocks long, which "Memory Length," counts too.
std::string Seg_SegmentLines(const WaveformHeader& header, const CsvLines& lines, std::span<const std::uint8_t> codes,
                             int segment, double stamp);

// Writes the range of the chosen channel into the current folder, and says how it went.
void Save_SegmentsAction();
