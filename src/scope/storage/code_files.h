// Waveforms as bare sample codes: a HEX file of two bytes a point, or a CSV file of one code a line, unsigned or from
// the source's zero line. Both carry only a short header. All shown waveforms go into a folder of HEX files, or side
// by side into one CSV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scope/storage/all_waveforms.h"
#include "scope/storage/waveform_files.h"

enum class CodeForm : std::uint8_t { Hex, Plain, Signed };

// The code of the source's zero level.
constexpr int ZeroReferenceOf(const WaveformHeader& header) { return header.verticalPosition + 128; }

std::vector<std::uint8_t> Save_EncodeHexFile(const WaveformRecord& record, std::string_view formula = {});
bool Save_WriteCodeCsv(const WaveformRecord& record, CodeForm form, const CsvSink& sink, std::string_view formula = {});

// The header of a HEX file, and the two bytes of each code, for a record that is read a piece at a time.
std::string Save_HexHeader(const WaveformHeader& header, std::string_view formula = {});
void Save_AppendHexCodes(std::vector<std::uint8_t>& bytes, std::span<const std::uint16_t> codes);
// The same for the CSV file. `zero` is what a code is taken from: 0, or the zero reference.
std::string Save_CodeCsvHeader(const WaveformHeader& header, std::string_view formula = {});
void Save_AppendCodeCsvLines(std::string& text, std::span<const std::uint16_t> codes, int zero);

// The CSV file of several sources: a key and a value for each column in the header, then a row for each point, in
// which every column has its value and a blank cell. A column shorter than the longest has blank cells below its end.
// The shown digital channels follow as one group, D15 first: a bit cell and a blank cell each a row, with the
// header's keys given once, by the group's first channel.
bool Save_WriteCodeCsvAll(const std::vector<ShownWaveform>& columns, CodeForm form, const CsvSink& sink,
                          const DigitalColumns& digital = {});

// The Save key of the Save Other menu, by the choices of SaveRecallSettings: 0 when saved or when there is nothing to
// save, 1 when the save was refused or failed.
int Save_CodeFileAction();
