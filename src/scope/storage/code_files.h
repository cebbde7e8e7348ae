// Waveforms as bare sample codes: a HEX file of two bytes a point, or a CSV file of one code a line, unsigned or from
// the source's zero line. Both carry only a short header. All shown waveforms go into a folder of HEX files, or side
// by side into one CSV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scope/storage/all_waveforms.h"
#include "scope/storage/waveform_capture.h"
#include "scope/storage/waveform_files.h"

enum class CodeForm : std::uint8_t { Hex, Plain, Signed };

// The code of the source's zero level.
constexpr int ZeroReferenceOf(const WaveformHeader& header) { return header.verticalPosition + 128; }

// A HEX file in pieces, each built in SaveTextBuffer from its start: the header, then two bytes a point, a piece of
// Save_RecordChunkPoints at a time. Every point of the record is written. False when the sink stopped it.
bool Save_FormatHex(const WaveformRecord& record, const FileSink& sink, std::string_view formula = {});
std::vector<std::uint8_t> Save_EncodeHexFile(const WaveformRecord& record, std::string_view formula = {});
// The progress bar of a text file that goes out in pieces: it moves after every tenth of the record's whole `pieces`
// (after each one of fewer than twenty), to the share of the pieces before it. The pieces of points not acquired yet
// come first; the share they reached stays as a base that the pieces of held points add to. NoProgress where the bar
// stays as it is.
struct PieceProgress {
    int pieces = 1;
    int base = 0;
    int missingDone = 0;
    int heldDone = 0;
};
int Save_PieceProgress(PieceProgress& bar, bool held);

// A CSV file of codes in pieces, each built in SaveTextBuffer: the header, then a line a point, in pieces of
// Save_RecordChunkPoints; every point of the record is written.
bool Save_FormatCodeCsv(const WaveformRecord& record, CodeForm form, const CsvSink& sink,
                        std::string_view formula = {});

// The header of a HEX file, and the two bytes of each code, for a record that is read a piece at a time.
std::string Save_HexHeader(const WaveformHeader& header, std::string_view formula = {});
void Save_AppendHexCodes(std::string& bytes, std::span<const std::uint16_t> codes);
// The same for the CSV file. `zero` is what a code is taken from: 0, or the zero reference.
std::string Save_CodeCsvHeader(const WaveformHeader& header, std::string_view formula = {});
void Save_AppendCodeCsvLines(std::string& text, std::span<const std::uint16_t> codes, int zero);

// The CSV file of several sources: a key and a value for each column in the header, then a row for each point, in
// which every column has its value and a blank cell. A column shorter than the longest has blank cells below its end.
// The shown digital channels follow as one group, D15 first: a bit cell and a blank cell each a row, with the
// header's keys given once, by the group's first channel.
bool Save_WriteCodeCsvAll(const std::vector<ShownWaveform>& columns, CodeForm form, const CsvSink& sink,
                          const DigitalColumns& digital = {});

// What the saves of code files below give back.
inline constexpr int CodeFileSaved = 0;
inline constexpr int CodeFileFailed = 1;  // refused, or failed: a message has said why

// The Save key of the Save Other menu, by the choices of SaveRecallSettings: CodeFileSaved also when there is nothing
// to save.
int Save_CodeFileAction();

// The save of the one source of SaveRecallSettings in its file kind, with its messages; `reference` is the slot of a
// reference source.
int Save_CodeFileSource(int reference);

// What a HEX file is written from: a fresh capture of the live source, or a reference slot, under the current file
// name; or, into the folder that the current file name names, a capture of source 0..4 or reference source 5..8.
enum class HexMode : std::uint8_t { Live = 1, AllChannels = 3, Reference = 7 };

// The one-source writers, into the current folder under the current file name. The record writers give
// CodeFileSaved when the file is in place and CodeFileFailed when not; the long-memory writers, which read a channel's
// record from capture memory, give nothing. Every one leaves the cause of a failure in FileErrorFlags. The CSV record
// writer refuses a record of 1M points or more on the internal disk, the long-memory writers refuse it there at any
// length.
int Save_WriteHexFile(HexMode mode, int source);
void Save_WriteHexLongMemory(int channel);
// `raw`: the codes as they are; otherwise taken from the source's zero reference.
int Save_WriteCodeCsv(RecordOrigin origin, int source, bool raw);
void Save_WriteCodeCsvLongMemory(int channel, bool raw);
