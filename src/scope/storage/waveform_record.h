// A waveform kept outside the acquisition path: a reference, or the record that a waveform file is written from.
#pragma once

#include <array>
#include <cstdint>

#include "base/text.h"
#include "scope/acq/source.h"

enum class WaveformKind : std::int8_t { Ch1, Ch2, Ch3, Ch4, Math, Fft, FftRms, Template, AdvancedMath };
enum class WaveformTimeMode : std::int8_t { Main, Scan, Zoom, Roll, Xy, Split };
enum class WaveformProbeType : std::uint16_t { Voltage, Current, Other };

constexpr bool IsSpectrum(WaveformKind kind) { return kind == WaveformKind::Fft || kind == WaveformKind::FftRms; }
// The channels and templates, whose scale is a channel step.
constexpr bool HasOwnScale(WaveformKind kind) { return kind <= WaveformKind::Ch4 || kind == WaveformKind::Template; }

inline constexpr int MaxWaveformPoints = 1'000'000;

// The mark of a header that has been filled.
inline constexpr std::uint8_t ValidHeaderMark = 0xA5;

// What waveform files carry as keys. Vertical values are in codes, horizontal ones in display points.
struct WaveformHeader {
    std::int16_t verticalScaleIndex = 0;  // into the volts-per-division series, or the scale list of the math kind
    std::int16_t verticalFineNumber = 0;
    std::int32_t verticalBaseScale = 0;
    std::int16_t verticalPosition = 0;
    std::int16_t verticalAdjustment = 0;  // the user's move of a reference since its capture
    std::int16_t timebaseIndex = 0;
    // The timebase at which the samples were taken, where the record is shown at another one; -1: the shown one.
    std::int16_t captureTimebaseIndex = -1;
    std::int16_t probeRatioIndex = 0;
    std::int32_t horizontalPosition = 0;  // as displayed: base plus adjustment
    std::int32_t horizontalBase = 0;
    std::int32_t horizontalAdjustment = 0;
    std::int32_t horizontalOldPosition = 0;  // of a spectrum: its point count
    std::int32_t positionDifference = 0;     // base minus old position
    std::int32_t memoryLength = 0;
    std::int16_t interpolationDistance = 0;  // phase of the trigger point, in 1/4096 sample
    std::int32_t triggerAddress = 0;         // samples
    std::int8_t mathOperation = 0;
    FixedText<12> triggerLevel;
    FixedText<10> horizontalScale;
    FixedText<10> horizontalOldScale;
    FixedText<10> verticalScale;
    FixedText<10> probeRatio;
    FixedText<4> verticalUnit;
    FixedText<3> horizontalUnit;
    WaveformKind kind = WaveformKind::Ch1;
    WaveformTimeMode horizontalMode = WaveformTimeMode::Main;
    std::int16_t sincMode = 0;  // 0 equivalent time, 1 real time, above that the interpolation factor
    std::uint32_t displayLastDot = 0;
    std::uint32_t waveformLastDot = 0;
    bool displayFull = false;  // false while a roll record is still filling
    FixedText<20> dateAndTime;
    FixedText<18> firmware;
    FixedText<20> verticalPositionText;
    FixedText<12> horizontalPositionText;
    FixedText<12> horizontalOldPositionText;
    FixedText<10> date;
    FixedText<10> time;
    FixedText<11> sampleRateText;
    WaveformProbeType probeType = WaveformProbeType::Voltage;
    std::uint8_t validMark = 0;         // ValidHeaderMark once the header has been filled
    std::int32_t verticalUnitCode = 0;  // into the unit texts
    float displayStep = 0;              // record points per display point
    double sampleRate = 0;
};

struct WaveformRecord : WaveformHeader {
    // One code per word; the first memoryLength are meaningful.
    std::array<std::uint16_t, MaxWaveformPoints> samples{};
};

// The working record that waveform files and transfers are written from, with the four references straight after it:
// reference n is the working record's successor n + 1.
struct WaveformRecordSet {
    WaveformRecord work;
    std::array<WaveformRecord, MaxReferences> references;
};
inline WaveformRecordSet WaveformRecords;

// REF1 to REF4. Whether one is shown and whether it holds a waveform are part of SaveRecallSettings.
inline std::array<WaveformRecord, MaxReferences>& RefRecords = WaveformRecords.references;
