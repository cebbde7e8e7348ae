// Records too long for a WaveformRecord, read from capture memory a piece at a time and written as they come. UI
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "scope/storage/save_file.h"
#include "scope/storage/waveform_files.h"

// Points read from capture memory at a time.
inline constexpr int LongRecordChunkPoints = 10'000;

// Just after a run starts capture memory may hold no record yet; this waits a while for the first trigger to bring one.
void Save_AwaitFirstRecord(int channel);

// Runs `write` with the acquisition stopped, so that capture memory holds still while the channel's record is read. A
// running acquisition runs again afterwards in the auto sweep, or always when `rerunAlways`. Returns what `write` did.
bool Save_WithRecordHeld(int channel, bool rerunAlways, const std::function<bool()>& write);

// The pieces of a long record: its header first, then its points in order from point 0, with the progress in
// permille. A roll record that has not yet filled the screen starts with points not acquired yet, which come as a
// count. Any of them may stop the read by returning false.
struct LongRecordSink {
    std::function<bool(const WaveformHeader& header)> header;
    std::function<bool(std::span<const std::uint16_t> codes, std::int64_t firstPoint, int permille)> chunk;
    std::function<bool(int count, std::int64_t firstPoint, int permille)> missing;
};

// Reads the whole record of a channel. False when there is no record or the sink stopped it.
bool Save_ReadLongRecord(int channel, const LongRecordSink& sink);

// The CSV text of the whole record of a channel into `save`, each piece built in SaveTextBuffer, telling its progress
// in permille. False when a write failed.
bool Save_FormatLongRecordCsv(int channel, CsvForm form, const HeaderExtras& extras, SaveFile& save,
                              const std::function<void(int permille)>& progress);
