// Waveforms as bare sample codes: a HEX file of two bytes a point, or a CSV file of one code a line, unsigned or from
// the source's zero line. Both carry only a short header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scope/storage/waveform_files.h"

enum class CodeForm : std::uint8_t { Hex, Plain, Signed };

// The code of the source's zero level.
constexpr int ZeroReferenceOf(const WaveformHeader& header) { return header.verticalPosition + 128; }

std::vector<std::uint8_t> Save_EncodeHexFile(const WaveformRecord& record, std::string_view formula = {});
bool Save_WriteCodeCsv(const WaveformRecord& record, CodeForm form, const CsvSink& sink, std::string_view formula = {});

// The Save key of the Save Other menu, by the choices of SaveRecallSettings. True when saved.
bool Save_CodeFileAction();
