// Every save and recall of the instrument goes through one of these, by the menu item that asks for it. UI thread only.
#pragma once

#include <cstdint>

enum class SaveItem : std::uint16_t {
    Image = 40,
    Waveform = 41,
    Setup = 42,
    Segments = 158,
    ArbWaveform = 249,
    DataLogCsv = 317,
    FrequencyResponseCsv = 369,
    CodeFile = 370,
    ImpedanceCsv = 396,
    SpectrumCsv = 408,
};

enum class RecallItem : std::uint16_t { Waveform = 43, Setup = 44, ArbWaveform = 248 };

// True when the save ran, whatever came of it; false when it was refused before.
bool Save_Execute(SaveItem item);
// True when the recall was done.
bool Recall_Execute(RecallItem item);
