// The settings of the spectrum view: traces, detectors, vertical scale and the frequency grid.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "scope/math/math_settings.h"

enum class SpectrumTraceKind : std::uint8_t { Normal, MaxHold, MinHold, Average };
inline constexpr int SpectrumTraceCount = 4;

enum class SpectrumDetector : std::uint8_t { Sample, PositivePeak, NegativePeak, Average };
enum class SpectrumUnit : std::uint8_t { DbV, VoltsRms, DbM };

// The detector of each trace while detection is automatic.
inline constexpr std::array<SpectrumDetector, SpectrumTraceCount> SpecAutoDetectors{
    SpectrumDetector::PositivePeak, SpectrumDetector::PositivePeak, SpectrumDetector::NegativePeak,
    SpectrumDetector::PositivePeak};

#pragma pack(push, 4)
struct SpectrumSettingsRecord {
    std::array<std::uint8_t, SpectrumTraceCount> traceShown{1, 0, 0, 0};
    std::array<SpectrumDetector, SpectrumTraceCount> detector{};
    std::array<SpectrumDetector, SpectrumTraceCount> autoDetector = SpecAutoDetectors;
    std::uint8_t reserved1 = 0;
    std::uint8_t source = 0;  // channel
    SpectrumTraceKind selectedTrace = SpectrumTraceKind::Normal;
    std::uint8_t avgExponent = 4;  // 2^n averages
    FftWindow window = FftWindow::Hanning;
    SpectrumUnit unit = SpectrumUnit::DbV;
    std::uint8_t scaleIndexDbv = 0;
    std::uint8_t scaleIndexVrms = 0;
    std::uint8_t rbwManual = 0;
    std::uint8_t detectorManual = 0;
    std::uint8_t splitView = 0;   // 1: the spectrum lies below an 80-row waveform window; else it fills the screen
    std::uint8_t ratioIndex = 0;  // span / RBW: 1000, 2000, 5000
    ScaleOrPosition knobTarget = ScaleOrPosition::Scale;
    std::uint8_t scaleIndexDbm = 0;
    std::int16_t position = 75;  // codes
    float centre = 25e6f;        // Hz
    float sampleRate = 100e6f;   // chosen by the sampling plan
    float span = 25e6f;
    float start = 0;
    float stop = 25e6f;
    float rbw = 25e3f;
    std::array<std::uint8_t, 20> reserved2{};
};
#pragma pack(pop)
static_assert(sizeof(SpectrumSettingsRecord) == 72);
static_assert(offsetof(SpectrumSettingsRecord, unit) == 17 && offsetof(SpectrumSettingsRecord, splitView) == 22);
static_assert(offsetof(SpectrumSettingsRecord, centre) == 28);

inline SpectrumSettingsRecord SpectrumSettings;
