// The sampling plan of a window: what the timebase settings mean in samples. The UI thread works it out, and the
// acquisition thread copies it in its settings pass.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "scope/horizontal/horizontal_settings.h"

// The position last used at each timebase, so that stepping the scale there and back loses nothing to rounding.
using SavedPositions = std::array<std::int32_t, TimebaseCount>;
inline constexpr std::int32_t NoSavedPosition = 2'140'000'000;

constexpr SavedPositions NoSavedPositions() {
    SavedPositions positions{};
    positions.fill(NoSavedPosition);
    return positions;
}

struct HorizontalRecord {
    std::int16_t intRatio = 0;  // 0 while interpolating
    float ratio = 0;            // samples per display point, after pre-decimation
    std::int16_t pointBasis = 0;
    float basisSpan = 0;  // ratio x pointBasis
    std::int16_t basisSpanInt = 0;
    std::int16_t interpNum = 0;  // 1 / ratio as a fraction; valid while interpolating
    std::int16_t interpDen = 0;
    std::int16_t stepRatio = 0;   // intRatio, but 1 while interpolating
    std::int16_t ratioMilli = 0;  // 1000 while interpolating

    std::int16_t skew = 0;  // against the trigger source, 10 ps
    std::uint16_t triggerBase = 0;
    std::int32_t coarseOffset = 0;    // skew and deskew in whole converter samples
    std::int64_t sampleInterval = 0;  // 10 ps
    std::int32_t readStart = 0;
    std::int32_t readOffset = 0;
    std::int32_t trigWindowA = 0;  // minus the samples before the trigger
    std::int32_t trigWindowB = 0;  // minus the samples after it

    // The stretch of acquisition memory on the screen, and the pixel columns that it covers.
    std::uint32_t firstSample = 0;
    std::uint32_t lastSample = 0;
    std::uint32_t stepWhole = 0;
    std::uint32_t stepSixteenths = 0;
    std::int32_t firstPixel = 0;
    std::int32_t lastPixel = WindowPixels - 1;

    SavedPositions savedPositions = NoSavedPositions();

    float sampleRate = 0;  // Sa/s
    std::string_view rateText = "100 GSPS";
    std::string_view freqText = "100 GHz";
    std::uint16_t rateIndex = 0;
    std::int16_t rateFlagA = 0;  // converters per channel: 2 when interleaved
    std::int16_t rateFlagB = 0;
    std::uint16_t preDecimation = 1;
};

// Records 0..3 are the channels in the main window, and record 0 is their master.
inline constexpr int ZoomRecordIndex = 5;
inline std::array<HorizontalRecord, 8> HorizontalRecords;
inline HorizontalRecord& MainHorizontal = HorizontalRecords[0];
inline HorizontalRecord& ZoomHorizontal = HorizontalRecords[ZoomRecordIndex];
