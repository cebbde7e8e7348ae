// The keyed header that every waveform file begins with: one vocabulary of keys, written by the LSF and CSV writers
// and read back by their readers. Pure: the callers hand in the record and the texts that lie outside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scope/storage/waveform_record.h"

inline constexpr std::string_view WaveformFormatTag = "5.0K";

enum class HeaderForm : std::uint8_t { Lsf, CsvDetail, CsvFast };

// What the header says besides the record.
struct HeaderExtras {
    std::string label;    // empty: none
    std::string formula;  // the source name of an advanced-math record
    // The record is a reference, whose user moves since its capture are written into its positions.
    bool withAdjustment = false;
};

// Header lines up to "Time,". LSF fields end in ";", CSV lines in "," CR LF.
std::string Save_FormatHeader(const WaveformHeader& header, const HeaderExtras& extras, HeaderForm form);

// Seconds (or, of a spectrum, hertz) between points, as the header states it.
double Save_SamplingPeriod(const WaveformHeader& header);

// Volts (or units) a division of the vertical scale text, and its number: "500mV" gives 0.5.
double Save_ScaleValue(const WaveformHeader& header);

// "CH1", "Math", "FFT rms", "Go-NoGo", or the formula of an advanced-math record.
std::string Save_SourceName(const WaveformHeader& header, std::string_view formula);

// The number of a readout text: "500mV" gives 0.5.
double Save_ScaleNumber(std::string_view text);

// The "Vertical Scale," value: the fine-adjusted scale of a channel, or the scale text.
std::string Save_ScaleField(const WaveformHeader& header);

// "Horizontal Mode," names; the record's code indexes it.
std::string_view Save_HorizontalModeName(WaveformTimeMode mode);

// How a header's value is found in a file's text: LSF fields end in ";", CSV lines in "," CR LF.
enum class KeyStyle : std::uint8_t { Lsf, Csv };

// The longest value that a header key may have; a longer one counts as missing.
inline constexpr std::size_t LongestHeaderValue = 29;

// The value of `key` (with its comma) in `text`, or nothing when it is missing, empty or too long.
std::optional<std::string> Recall_FindHeaderValue(std::string_view text, std::string_view key, KeyStyle style);

// Why a header was refused.
enum class HeaderFault : std::uint8_t { None, NotWaveformFile, MissingKey, BadValue, UnknownMode };

struct ParsedHeader {
    WaveformHeader header;
    HeaderFault fault = HeaderFault::None;
    std::string missingKey;  // of MissingKey and BadValue
};

// Reads every key back into a header, with nothing of the instrument changed. `referenceScale` gives the volts a
// division of a reference under a header, for its position.
ParsedHeader Recall_ParseHeader(std::string_view text, KeyStyle style);

// Index of a text in the tables of the readers: probe ratios ("1k"), timebases ("500us").
int Recall_ProbeRatioIndex(std::string_view text);
int Recall_TimebaseIndex(std::string_view text);
