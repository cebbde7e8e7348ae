// The keyed header that every waveform file begins with: one vocabulary of keys, written by the LSF and CSV writers
// and read back by their readers. Pure: the callers hand in the record and the texts that lie outside it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scope/storage/waveform_record.h"

inline constexpr std::string_view WaveformFormatTag = "5.0K";
inline constexpr double SpectrumPositionStep = 0.04;  // divisions per code of a spectrum's vertical position

// The vocabulary of every waveform file's header, in one table: the vertical unit texts of the unit families 0..3
// first, then the keys, each with its comma. The LSF file and the one-source CSV file carry neither the base scale
// nor the fine number; the mode, data bit, fast and detail keys are the CSV files' own.
enum class HeaderKey : std::uint8_t {
    UnitVolt,
    UnitDecibel,
    UnitVoltVolt,
    UnitVoltPerVolt,
    Format,
    MemoryLength,
    IntpDistance,
    TriggerAddress,
    TriggerLevel,
    Source,
    VerticalUnits,
    VerticalUnitsDiv,
    VerticalUnitsExtendDiv,
    Label,
    ProbeType,
    ProbeRatio,
    VerticalScale,
    VerticalBaseScale,
    VerticalFineNumber,
    VerticalPosition,
    HorizontalUnits,
    HorizontalScale,
    HorizontalPosition,
    HorizontalMode,
    SincEtMode,
    SamplingPeriod,
    HorizontalOldScale,
    HorizontalOldPosition,
    Firmware,
    Time,
    Mode,
    DataBit,
    WaveformData,
    WaveformDataEnd,
    WaveformDataLine,
    DisplayLastDotAddress,
    WaveformLastDotAddress,
    Fast,
    Detail,
};
inline constexpr std::array<std::string_view, 39> WaveformHeaderKeys{
    "V",
    "dB",
    "VV",
    "V/V",
    "Format,",
    "Memory Length,",
    "IntpDistance,",
    "Trigger Address,",
    "Trigger Level,",
    "Source,",
    "Vertical Units,",
    "Vertical Units Div,",
    "Vertical Units Extend Div,",
    "Label,",
    "Probe Type,",
    "Probe Ratio,",
    "Vertical Scale,",
    "Vertical Base Scale,",
    "Vertical Fine Number,",
    "Vertical Position,",
    "Horizontal Units,",
    "Horizontal Scale,",
    "Horizontal Position,",
    "Horizontal Mode,",
    "SincET Mode,",
    "Sampling Period,",
    "Horizontal Old Scale,",
    "Horizontal Old Position,",
    "Firmware,",
    "Time,",
    "Mode,",
    "Data Bit,",
    "Waveform Data,",
    "Waveform Data;",
    "Waveform Data;\n",
    "Display Last Dot Address,",
    "Waveform Last Dot Address,",
    "Fast,",
    "Detail,",
};
constexpr std::string_view Save_KeyText(HeaderKey key) { return WaveformHeaderKeys[static_cast<std::size_t>(key)]; }
// The vertical unit text of a unit family.
inline constexpr std::size_t VerticalUnitTextCount = 4;

enum class HeaderForm : std::uint8_t { Lsf, CsvDetail, CsvFast };

// Appends a header field: the key with its own comma, then the value, or the number in its place when the value is
// empty (a text key leaves the number 0, so an empty value is never written as empty), then the field's end: ";" of an
// LSF file, and of a remote header reply; "," and CR LF of a CSV line; "," alone where the line goes on with the next
// column.
void Save_AppendLsfField(std::string& text, std::string_view key, std::string_view value, long long number = 0);
void Save_AppendHeaderField(std::string& text, std::string_view key, std::string_view value, long long number = 0);
void Save_AppendCsvField(std::string& text, std::string_view key, std::string_view value, long long number = 0);
void Save_AppendCsvFieldNoEol(std::string& text, std::string_view key, std::string_view value, long long number = 0);

// What the header says besides the record.
struct HeaderExtras {
    std::string label;    // empty: none
    std::string formula;  // the source name of an advanced-math record
    // The record is a reference, whose user moves since its capture are written into its positions.
    bool withAdjustment = false;
};

// Header lines up to "Time,". LSF fields end in ";", CSV lines in "," CR LF.
std::string Save_FormatHeader(const WaveformHeader& header, const HeaderExtras& extras, HeaderForm form);

// The "SincET Mode," value of a record's interpolation: "ET", "Real Time", or "Sinc" and the sin(x)/x factor.
std::string Save_SincModeText(int sincMode);

// Seconds (or, of a spectrum, hertz) between points, as the header of a file of `form` states it: a spectrum's from its
// sample rate, and a Go/No-Go template's too in an LSF file; other records' from the scale they are shown at.
double Save_SamplingPeriod(const WaveformHeader& header, HeaderForm form);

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

// The longest value that a header key may have; a longer one counts as missing. An LSF value has room for 29
// characters and its terminator, a CSV value (and a line of CSV samples) for 30.
inline constexpr std::size_t LongestLsfValue = 29;
inline constexpr std::size_t LongestCsvValue = 30;

// The value of `key` (with its comma) in the text of an LSF header, whose fields end in ";", or of a CSV file, whose
// lines end in "," CR LF; nothing when it is missing, empty or too long. Keys are found in any order.
std::optional<std::string> Recall_FindHeaderValue(std::string_view text, std::string_view key);
std::optional<std::string> Recall_FindCsvValue(std::string_view text, std::string_view key);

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

// The tables that a header's texts are looked up in.
enum class IndexTable : std::uint8_t {
    VerticalScale,  // the scale list of the record's own kind: math, spectrum, or a channel's volts a division
    ProbeRatio,
    Timebase,
    VerticalUnit,  // "V", "dB", "VV", "V/V", by their text
};

// Index of an SI text in a table of the readers, by its text: a math scale ("200m"), a spectrum's dB ("10"), a
// channel's scale ("500.00m" is "500mV"), a probe ratio ("1k", "1K"), a timebase ("500us"), a vertical unit ("V/V");
// 0 when the table does not hold it. `record` says which scale list it is.
int Recall_TextToIndex(IndexTable table, std::string text, const WaveformHeader& record);
