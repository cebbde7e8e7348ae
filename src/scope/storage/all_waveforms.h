// Saving every waveform on the screen at once: side by side in one CSV file, or one LSF file each in a new folder.
// UI thread only.
#pragma once

#include <string>

#include "scope/storage/waveform_files.h"

// A shown source and the record it is written from.
struct ShownWaveform {
    const WaveformRecord* record = nullptr;
    HeaderExtras extras;
    std::string source;    // "CH1", "REF2"
    std::string fileName;  // in a folder of LSF files: "CH1.LSF", "Ref2.LSF"
};

// The shown channels, captured now, then the shown references that hold a waveform.
std::vector<ShownWaveform> Save_ShownWaveforms();

// The CSV text of the sources side by side: a key and a value for each column, then a line for each point.
bool Save_WriteAllChannelCsv(const std::vector<ShownWaveform>& columns, CsvForm form, const CsvSink& sink);

// Save source "All": by the waveform file type. True when saved; otherwise a message says why.
bool Save_AllWaveforms();
