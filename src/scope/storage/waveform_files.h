// The two waveform file formats: LSF, the keyed header and the raw sample codes, and CSV, the header as lines and one
// line a point. Pure: records and texts in, bytes out, and back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scope/storage/waveform_keys.h"

// The "#72000000" in front of the samples. Readers have long relied on its table of lengths, so a length that it does
// not list keeps its old tag.
std::string Save_LsfBlockTag(WaveformKind kind, int points);

// Receives the bytes of a file piece by piece; false stops the writing.
using FileSink = std::function<bool(std::string_view bytes)>;

// Points a piece of a record file (LSF, HEX, a CSV file of one source) holds: 100 up to 1000 points, 1000 beyond.
constexpr int Save_RecordChunkPoints(int points) { return points <= 1000 ? 100 : 1000; }

// An LSF file in pieces, each built in SaveTextBuffer from its start: the header with the data key and the block tag,
// then the samples, two bytes a point. Every point of the record is written. False when the sink stopped it.
bool Save_FormatLsf(const WaveformRecord& record, const HeaderExtras& extras, const FileSink& sink);
// A whole LSF file.
std::vector<std::uint8_t> Save_EncodeLsf(const WaveformRecord& record, const HeaderExtras& extras);

// Reads an LSF file into `out`. On a fault `out` may hold part of it, so callers decode into a record of their own.
ParsedHeader Recall_DecodeLsf(std::span<const std::uint8_t> file, WaveformRecord& out);

enum class CsvForm : std::uint8_t { Detail, Fast };

// Receives the text of a CSV file piece by piece, with how far it has come in permille (NoProgress where the bar stays
// as it is); false stops the writing.
using CsvSink = std::function<bool(std::string_view text, int permille)>;
inline constexpr int NoProgress = -1;

// The bar after piece `chunk` (from 0) of `chunks`: it moves every tenth of the pieces, and after every piece of a
// file of fewer than twenty, by the share of the pieces before it.
constexpr int Save_CsvChunkProgress(int chunk, int chunks) {
    const int step = (chunks > 10 ? chunks : 10) / 10;
    if (chunks <= 0 || chunk % step != 0) return NoProgress;
    return static_cast<int>(1000LL * chunk / chunks);
}

// Points a piece of the files of several sources holds.
inline constexpr int CsvChunkPoints = 1000;

// The bar of a file of every shown source as its piece of rows from `start` to `end` goes out: the share of the rows
// before it, and full with the last.
inline int Save_RowsProgress(int start, int end, int rows) {
    return end >= rows ? 1000 : static_cast<int>(1000LL * start / rows);
}

// The header, then every point of the record: its time and value (Detail), or its code from the zero line (Fast).
// Each piece is built in SaveTextBuffer from its start. False when the sink stopped it.
bool Save_FormatCsv(const WaveformRecord& record, const HeaderExtras& extras, CsvForm form, const CsvSink& sink);

// The pieces of the same, for a record that is read from capture memory a piece at a time.
std::string Save_CsvHeader(const WaveformHeader& header, const HeaderExtras& extras, CsvForm form);

// How the lines of a record's points are written.
struct CsvLines {
    CsvForm form = CsvForm::Fast;
    std::array<std::string, 256> codeTexts;  // each with its line end
    double firstTime = 0;
    double timeStep = 0;
    bool marksMissing = false;  // a zero word is "nan"
};
// `valueEnd` follows each value: the line end, or only its comma where more columns follow.
CsvLines Save_CsvLines(const WaveformHeader& header, CsvForm form, std::string_view valueEnd = ",\r\n");

// Appends a time as "%.6e," writes it. Times come in order, so `decade` keeps the power of ten of the one before.
void Save_AppendTime(std::string& text, double value, int& decade);

// Points not acquired yet: "Null," after the time of each (Detail), or alone (Fast).
void Save_AppendCsvEmptyPoints(std::string& text, const CsvLines& lines, int count, std::int64_t firstPoint);
// Appends the lines of the points that start at `firstPoint`.
void Save_AppendCsvPoints(std::string& text, const CsvLines& lines, std::span<const std::uint16_t> codes,
                          std::int64_t firstPoint);

// The largest CSV file that is read back.
inline constexpr std::size_t LargestCsvFile = 7'000'000;

// Reads a Fast CSV file into `out`. Detail files are refused; one that ends before its count is as long as its points.
ParsedHeader Recall_DecodeCsv(std::string_view file, WaveformRecord& out);
