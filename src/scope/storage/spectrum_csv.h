// The traces of the spectrum view as a CSV file: a keyed header, then one line a frequency point with a column for
// each saved trace.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scope/math/spectrum_settings.h"
#include "scope/storage/waveform_files.h"

// One trace to write: its screen codes and vertical position, and the points before its first valid one.
struct SpectrumCsvColumn {
    SpectrumTraceKind trace = SpectrumTraceKind::Normal;
    std::vector<std::uint16_t> codes;
    int position = 0;  // codes
};

// What the file says about the view; the frequencies and counts are those of the last column's trace.
struct SpectrumCsvFile {
    std::string firmware;
    std::string time;  // "28-Dec-26 19:35:46"
    int source = 0;    // channel
    SpectrumUnit unit = SpectrumUnit::DbV;
    int scaleIndex = 0;  // of the unit
    float centre = 0, span = 0;
    float spacing = 0;          // Hz between points
    std::uint32_t leading = 0;  // points without data before the first valid one
    std::uint32_t valid = 0;
    std::vector<float> freq;
    std::vector<SpectrumCsvColumn> columns;
};

// The header, then every point in chunks. False when the sink stopped it.
bool Save_WriteSpectrumCsv(const SpectrumCsvFile& file, const CsvSink& sink);

// The save of the spectrum view's item: one trace, or all the shown ones, by the spectrum-save choice. False when it
// failed; the message says why, and no file of that name was changed.
bool Save_SpectrumTraceCsv();
bool Save_SpectrumTraceAction();
bool Save_SpectrumAllTracesAction();

// The chosen trace, or every shown one, into the file of the current file name in the save folder; false when it
// failed.
bool Save_WriteSpectrumTraceCsv();
bool Save_WriteSpectrumAllTracesCsv();
