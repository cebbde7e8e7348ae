// The unit texts of the readouts: families of the SI-prefixed forms of one unit, each in ascending prefix order. A
// unit text is the family's first index plus a prefix step. "?" stands for the unit of a probe that names none.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "scope/vertical/channel_settings.h"

inline constexpr std::array<std::string_view, 168> UnitTexts{
    "ps",   "ns",   "us",   "ms",   "s",    "ks",   "Ms",   "Gs",   "uHz",  "mHz",  "Hz",   "kHz",  "MHz",  "GHz",
    "uV",   "mV",   "V",    "kV",   "udB",  "mdB",  "dB",   "kdB",  "pVV",  "nVV",  "uVV",  "mVV",  "VV",   "kVV",
    "MVV",  "uV/V", "mV/V", "V/V",  "kV/V", "°",    "uA",   "mA",   "A",    "kA",   "pVA",  "nVA",  "uVA",  "mVA",
    "VA",   "kVA",  "MVA",  "pAA",  "nAA",  "uAA",  "mAA",  "AA",   "kAA",  "MAA",  "uV/A", "mV/A", "V/A",  "kV/A",
    "uA/A", "mA/A", "A/A",  "kA/A", "uA/V", "mA/V", "A/V",  "kA/V", "u?",   "m?",   "?",    "k?",   "pV?",  "nV?",
    "uV?",  "mV?",  "V?",   "kV?",  "MV?",  "pA?",  "nA?",  "uA?",  "mA?",  "A?",   "kA?",  "MA?",  "p?V",  "n?V",
    "u?V",  "m?V",  "?V",   "k?V",  "M?V",  "p?A",  "n?A",  "u?A",  "m?A",  "?A",   "k?A",  "M?A",  "p??",  "n??",
    "u??",  "m??",  "??",   "k??",  "M??",  "uV/?", "mV/?", "V/?",  "kV/?", "uA/?", "mA/?", "A/?",  "kA/?", "u?/V",
    "m?/V", "?/V",  "k?/V", "u?/A", "m?/A", "?/A",  "k?/A", "u?/?", "m?/?", "?/?",  "k?/?", "%",    "Ohm",  "pW",
    "nW",   "uW",   "mW",   "W",    "kW",   "MW",   "pWV",  "nWV",  "uWV",  "mWV",  "WV",   "kWV",  "MWV",  "pWA",
    "nWA",  "uWA",  "mWA",  "WA",   "kWA",  "MWA",  "pW/V", "nW/V", "uW/V", "mW/V", "W/V",  "kW/V", "MW/V", "pW/A",
    "nW/A", "uW/A", "mW/A", "W/A",  "kW/A", "MW/A", "udBm", "mdBm", "dBm",  "kdBm", "udBV", "mdBV", "dBV",  "kdBV",
};

// The first index of the families that the measurements name.
inline constexpr int UnitSeconds = 0;  // "ps"
inline constexpr int UnitHertz = 8;    // "uHz"
inline constexpr int UnitVolts = 14;   // "uV"
inline constexpr int UnitDegrees = 33;
inline constexpr int UnitAmperes = 34;  // "uA"
inline constexpr int UnitPercent = 123;

// The step of the unit itself, without a prefix, in each family.
inline constexpr int SecondsStep = 4, HertzStep = 2, AmplitudeStep = 2;

inline constexpr int UnitUnnamed = 64;  // "u?"

// The unit of a record's amplitudes, by the record's unit index: 0 volts, 1 amperes, and above that a unit that the
// record does not name, written "?".
enum class MeasUnit : std::uint8_t { Volts, Amperes, Unnamed };
constexpr MeasUnit Meas_UnitOfIndex(int unitIndex) {
    if (unitIndex == 0) return MeasUnit::Volts;
    return unitIndex == 1 ? MeasUnit::Amperes : MeasUnit::Unnamed;
}
constexpr MeasUnit Meas_UnitOfProbe(ProbeType probe) {
    return probe == ProbeType::Current ? MeasUnit::Amperes : MeasUnit::Volts;
}

// The amplitude family of a unit: its first entry, and the entry of the unit itself.
struct UnitPair {
    int first = UnitVolts;
    int base = UnitVolts + AmplitudeStep;
};
constexpr UnitPair Meas_UnitPairOf(MeasUnit unit) {
    constexpr std::array<int, 3> Firsts{UnitVolts, UnitAmperes, UnitUnnamed};
    const int first = Firsts[static_cast<std::size_t>(unit)];
    return {first, first + AmplitudeStep};
}
