// The shared table of unit texts. Its indexes are stored in waveform files, so they are fixed.
#pragma once

#include <string>

// Each row is named after its first entry and rises by factors of 1000. "Unknown" is the unit "?".
enum class UnitRow {
    Picoseconds = 0,
    Microhertz = 8,
    Microvolts = 14,
    Microdecibels = 18,
    PicovoltVolts = 22,
    MicrovoltsPerVolt = 29,
    Degrees = 33,
    Microamps = 34,
    PicovoltAmps = 38,
    PicoampAmps = 45,
    MicrovoltsPerAmp = 52,
    MicroampsPerAmp = 56,
    MicroampsPerVolt = 60,
    MicroUnknown = 64,
    PicovoltUnknown = 68,
    PicoampUnknown = 75,
    PicoUnknownVolts = 82,
    PicoUnknownAmps = 89,
    PicoUnknownUnknown = 96,
    MicrovoltsPerUnknown = 103,
    MicroampsPerUnknown = 107,
    MicroUnknownPerVolt = 111,
    MicroUnknownPerAmp = 115,
    MicroUnknownPerUnknown = 119,
    Percent = 123,
    MicroDbm = 160,
    MicroDbv = 164,
};

// The entry at an index of the whole table, in UTF-8; empty where there is none.
std::string UnitText(int index);

// The entry `prefix` places into a row, as a SiMantissa gives it.
inline std::string UnitText(UnitRow row, int prefix = 0) { return UnitText(static_cast<int>(row) + prefix); }
