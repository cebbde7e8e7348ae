// CSV files of records too long for a WaveformRecord, read from capture memory a piece at a time. UI thread only, with
// the acquisition stopped.
#pragma once

#include <functional>

#include "scope/storage/save_file.h"
#include "scope/storage/waveform_files.h"

// Points read from capture memory at a time.
inline constexpr int LongRecordChunkPoints = 10'000;

// Writes the whole record of a channel into `save`, telling its progress in permille. False when a write failed.
bool Save_WriteLongRecordCsv(int channel, CsvForm form, const HeaderExtras& extras, SaveFile& save,
                             const std::function<void(int permille)>& progress);
