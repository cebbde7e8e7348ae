// The vertical and horizontal settings that a reference waveform carries. Saving or recalling it fills them in.
#pragma once

#include <array>
#include <cstdint>

#include "scope/acq/source.h"

struct ReferencePropertyRecord {
    std::uint8_t kind = 0;  // what was saved, as the waveform header codes it
    std::int8_t scaleIndex = 0;
    std::int16_t finePercent = 0;
    std::uint8_t probeIndex = 0;
    std::uint8_t mathOperation = 0;
    std::uint8_t unit = 0;
    std::uint8_t spectrum = 0;  // 1: the waveform is a spectrum
    std::int8_t timebaseIndex = 0;
    std::uint8_t spareByte = 0;  // carried for the header, which gives it no meaning here
    std::int16_t position = 0;   // pixels
    std::int32_t horizontalPosition = 0;
    std::int32_t zoomPosition = 0;
    std::int32_t recordLength = 0;
    const std::int16_t* displaySamples = nullptr;
    std::int32_t spareWord = 0;     // the header's word for the samples' address, which a pointer here does not fit
    std::uint32_t hertzPerDiv = 0;  // of a spectrum
};

inline std::array<ReferencePropertyRecord, MaxReferences> ReferenceProperties;

// The four records as the instrument powers on, before any reference is recalled: empty.
void Chan_AllocReferenceProperties();

// `source` must be a reference.
inline ReferencePropertyRecord& Chan_SourceProperties(TraceSource source) {
    return ReferenceProperties[static_cast<std::size_t>(ReferenceOf(source))];
}

// The settings of a reference by their keys, for the code that handles any source alike. Keys 8 and 13 hold what the
// waveform header carries there, which no setting reads; the samples that key 13 would address are `displaySamples`.
enum class ReferenceProperty : int {
    Kind = 0,
    ScaleIndex = 1,
    FinePercent = 2,
    ProbeIndex = 3,
    MathOperation = 4,
    Unit = 5,
    Spectrum = 6,
    TimebaseIndex = 7,
    SpareByte = 8,
    Position = 9,
    HorizontalPosition = 10,
    ZoomPosition = 11,
    RecordLength = 12,
    SpareWord = 13,
    HertzPerDiv = 14,
};
inline constexpr int LastReferenceProperty = 14;

// False, with nothing written, for a source that is not a reference and for a key above LastReferenceProperty.
bool Chan_SetSourceProperty(TraceSource source, int kind, std::int32_t value);
bool Chan_GetSourceProperty(TraceSource source, int kind, std::int32_t& value);
