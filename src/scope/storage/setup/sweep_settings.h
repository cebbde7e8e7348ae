// The settings of the two sweep applications: frequency response and impedance. Frequencies are in Hz.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scope/storage/setup/plot_settings.h"

#pragma pack(push, 4)
// The setup image holds this record byte for byte, so a field may not move or change its size. The
// defaults written here are also the factory defaults, because the block list registers the record
// with those of its type.
struct FraSettingsRecord {
    // Zoom and offset of the complex-plane and of the gain-over-phase plot.
    struct PlaneView {
        float verticalZoom = 1;
        float horizontalZoom = 1;
        std::int16_t verticalOffset = 0;
        std::int16_t horizontalOffset = 0;
        std::uint8_t scaleMode = 0;
        std::array<std::uint8_t, 3> reserved{};
    };
    std::uint8_t running = 0;
    std::uint8_t reserved1 = 0;
    std::uint8_t analysisPage = 0;  // else the setup page
    std::uint8_t infoStripShown = 0;
    std::uint8_t inputChannel = 0;
    std::uint8_t outputChannel = 1;
    std::uint8_t selectedTrace = 0;  // gain, phase
    std::uint8_t filterOn = 0;
    std::uint8_t reserved2 = 1;
    std::uint8_t reapplyChannel = 1;
    // The default 3 gives 2^3 = 8 acquisitions for each point.
    std::uint8_t cycleExponent = 3;  // a point accumulates 2^n acquisitions
    std::uint8_t amplitudeProfileOn = 0;
    std::uint32_t reserved3 = 0;
    double startFrequency = 100;
    double stopFrequency = 25e6;
    double pointFrequency = 0;
    float amplitude = 0.2f;  // V
    float offset = 0;
    std::uint8_t generatorListPosition = 0;
    std::uint8_t pointsPerDecadeIndex = 0;
    std::uint8_t highImpedance = 0;
    std::uint8_t reserved4 = 0;
    std::uint8_t plotForm = 0;  // Bode, complex plane, gain over phase
    std::uint8_t reserved5 = 0;
    std::uint8_t plotOption = 1;
    std::array<std::uint8_t, 5> reserved6{};
    PlotCursors cursors;
    // One span for each of the three plot forms, in the order listed at plotForm: entry 1 belongs
    // to the complex plane.
    std::array<PlotSpan, 3> visible{};  // by plot form
    std::array<std::int16_t, 2> markerPosition{};
    EndOfRunPulse pulse;
    std::array<float, 2> traceScale{1, 1};
    std::array<float, 2> traceOffset{};
    std::uint8_t firstDecade = 0;
    std::uint8_t decadeWidthIndex = 0;
    std::uint8_t scaleMode = 0;
    std::uint8_t angularFrequency = 0;
    std::uint32_t reserved7 = 0;
    std::array<std::uint8_t, 2> traceStepIndex{};
    std::uint16_t reserved8 = 0;
    std::array<std::int16_t, 2> tracePosition{};
    std::uint32_t reserved9 = 0;
    PlaneView complexPlane;
    PlaneView gainOverPhase;
    PlotLimitBox limits;
    // Fills the record from byte 216 up to its fixed 240.
    std::array<std::uint8_t, 24> reserved10{};
};

// One page of the impedance setup. Both pages of a record start from these same defaults.
struct ImpAxisSetup {
    // Counted from 0, so the default 2 is the capacitor.
    std::uint8_t deviceType = 2;  // resistor, inductor, capacitor
    std::uint8_t activeAxis = 0;  // Y1, Y2
    // The default 3 puts |Z| on Y1, while the 0 below puts the primary quantity on Y2.
    std::uint8_t y1Quantity = 3;  // primary, ESR, Q or D, |Z|, theta
    std::uint8_t y2Quantity = 0;
    std::uint8_t filterOn = 0;
    std::uint8_t reserved1 = 1;
    std::uint8_t reapplyChannel = 1;
    std::uint8_t cycleExponent = 3;  // a point averages 2^n acquisitions
    float resistance = 1000;         // the reference resistor, ohm
    std::uint32_t reserved = 0;
};

// Has the same total size as the frequency response record but its own layout: the two pages push
// the frequencies back, and there is one visible span instead of three. Code that works on bytes
// cannot treat one as the other.
struct ImpSettingsRecord {
    std::uint8_t running = 0;
    std::uint8_t reserved1 = 0;
    std::uint8_t analysisPage = 0;
    std::uint8_t reserved2 = 0;
    std::array<ImpAxisSetup, 2> pages{};
    // Lies at byte 36, after 4 single bytes and two pages of 16. That is no multiple of 8, so it
    // depends on the packing to 4; natural alignment of a double could move it to 40 and shift all
    // that follows.
    double startFrequency = 100;
    double stopFrequency = 1e6;
    double pointFrequency = 0;
    float amplitude = 0.2f;  // V
    float offset = 0;
    std::uint8_t generatorListPosition = 0;
    std::uint8_t pointsPerDecadeIndex = 3;
    std::uint16_t reserved3 = 0;
    std::uint8_t plotForm = 0;
    std::uint8_t reserved4 = 0;
    std::uint8_t plotOption = 1;
    std::array<std::uint8_t, 5> reserved5{};
    PlotCursors cursors;
    PlotSpan visible;
    std::array<std::uint8_t, 20> reserved6{};
    EndOfRunPulse pulse;
    // Five entries, as many as the quantities listed at y1Quantity. Each starts at 1 by name,
    // since an entry left out of the list would be 0.
    std::array<float, 5> quantityZoom{1, 1, 1, 1, 1};
    std::array<float, 5> quantityOffset{};
    std::uint8_t firstDecade = 0;
    std::uint8_t decadeWidthIndex = 0;
    std::uint8_t scaleMode = 0;
    std::uint8_t angularFrequency = 0;
    std::uint32_t reserved7 = 0;
    PlotLimitBox limits;
    std::array<std::uint8_t, 24> reserved8{};
};
#pragma pack(pop)
// The cursors start at different bytes in the two records, 60 and 80. These checks stop the build
// when a field before them changes size, even if the total still came to 240.
static_assert(sizeof(FraSettingsRecord) == 240 && offsetof(FraSettingsRecord, cursors) == 60);
static_assert(sizeof(ImpSettingsRecord) == 240 && offsetof(ImpSettingsRecord, cursors) == 80);
static_assert(sizeof(ImpAxisSetup) == 16 && offsetof(ImpSettingsRecord, startFrequency) == 36);
static_assert(offsetof(ImpSettingsRecord, pointFrequency) == 52 && offsetof(FraSettingsRecord, startFrequency) == 16);

// Inline, so that every source file including this header shares one object. The setup blocks keep
// a view of its bytes, so a recall has to write into this object.
inline FraSettingsRecord FraSettings;
inline ImpSettingsRecord ImpSettings;
