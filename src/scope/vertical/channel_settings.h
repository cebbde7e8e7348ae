// The stored settings of the analog channels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scope/acq/source.h"

// Positions and trigger levels are counted in these steps; the screen spans +-100 of them.
inline constexpr int PixelsPerDivision = 25;

inline constexpr int ScaleIndexCount = 14;  // 0.5 mV/div .. 10 V/div in 1-2-5 steps
inline constexpr int ProbeIndexCount = 19;  // 0.001X .. 1000X in 1-2-5 steps
inline constexpr int ProbeIndex1X = 9;
inline constexpr int ProbeIndex10X = 12;
inline constexpr int MaxFinePercent = 99;
inline constexpr int MaxDeskew = 100'000;  // 1 us, in units of 10 ps

enum class Coupling : std::uint8_t { Dc, Ac, Ground };
enum class ScaleMode : std::uint8_t { Coarse, CountedFine };
enum class ProbeType : std::uint8_t { Voltage, Current };
enum class Impedance : std::uint8_t { OneMegohm, Ohm75, Ohm50 };

#pragma pack(push, 4)
// One block of the setup image. Switches are bytes and not bools, because a file may hold any value in them.
struct ChannelSettings {
    std::uint8_t display = 0;
    Coupling coupling = Coupling::Dc;
    ScaleMode scaleMode = ScaleMode::Coarse;  // no menu sets it; it comes from a recalled setup
    std::uint8_t invert = 0;
    std::uint8_t bandwidthLimit = 0;  // 0 full bandwidth, else a choice of the bandwidth menu
    std::uint8_t probeIndex = ProbeIndex1X;
    ProbeType probeType = ProbeType::Voltage;
    Impedance impedance = Impedance::OneMegohm;
    std::int8_t scaleIndex = 7;  // 100 mV/div
    std::int8_t fineCount = 0;   // steps above scaleIndex in ScaleMode::CountedFine
    std::uint8_t reservedA = 0;
    std::uint8_t expandCenter = 0;  // a scale change keeps the voltage at the screen centre, not the ground line
    std::uint8_t reservedB = 0;
    std::uint8_t probeIndexCopy = ProbeIndex1X;  // the attenuation last set by hand
    std::int8_t finePercent = 0;                 // of the way to the next (+) or previous (-) 1-2-5 value
    std::uint8_t fineKnob = 0;                   // the scale knob adjusts finePercent
    std::int32_t deskew = 0;                     // 10 ps
    std::int32_t position = 0;                   // pixels above the screen centre
    std::uint32_t calibrationMark = 0;           // set by the calibration presets, read by nothing
    float voltsPerDiv = 0.1f;                    // at the input, before the probe factor
    std::uint32_t reservedC = 0;
};
#pragma pack(pop)

static_assert(sizeof(ChannelSettings) == 36);
static_assert(offsetof(ChannelSettings, scaleIndex) == 8 && offsetof(ChannelSettings, deskew) == 16);
static_assert(offsetof(ChannelSettings, position) == 20 && offsetof(ChannelSettings, voltsPerDiv) == 28);

inline constexpr std::array<ChannelSettings, MaxChannels> DefaultChannels{{{.display = 1}, {}, {}, {}}};

// The live settings, CH1 first. Only the UI thread writes them.
inline std::array<ChannelSettings, MaxChannels> Channels = DefaultChannels;

// How many channels are on, and whether that rules out interleaved sampling. Kept by Chan_CountActive.
inline int ActiveChannelCount = 1;
inline bool InterleaveForbidden = false;
