// Puts the samples of one waveform window on the screen. Acquisition thread only.
#pragma once

#include <array>
#include <cstdint>

#include "base/flags.h"
#include "platform/board/display_registers.h"
#include "scope/acq/source.h"

struct ReadoutBuffer;
struct StreamObject;

enum class WaveWindow : std::uint8_t {
    Full,      // the whole waveform area
    Overview,  // the upper window of the zoom layout; it is drawn when the zoom window follows
    Zoom,      // the lower window, which uses the zoom devices
    Xy,        // the XY layout: both devices, the channels in pairs
};

enum class WaveWindowControl : std::uint32_t {
    WipeBefore = 0x1,       // switch persistence off, and on again before the samples are placed
    WipeDuring = 0x2,       // switch persistence off for this draw
    Segments = 0x4,         // show a stream's segments
    SecondStream = 0x8,     // ... those of record column 1, not 0
    ThroughReadout = 0x10,  // a stored segment goes through the window's readout buffer into the devices
    CallersSamples = 0x20,  // the current record of the segment path is the caller's, not the stream's
};

struct AcqWindowRecord {
    WaveWindow window = WaveWindow::Full;
    std::uint8_t channelMask = 0;           // 1 for a single source that is not a channel
    TraceSource source = TraceSource::Ch1;  // any channel: all those of the mask; None: no device is touched
    Flags<WaveWindowControl> control;
    ReadoutBuffer* stream = nullptr;  // the readout object that the window reads through
};

// The 16-bit samples of each channel of the mask; those of any other source are entry 0.
using WindowSamples = std::array<const std::int16_t*, MaxChannels>;

// `geometry` may be null: the window then keeps the one it has.
void Hw_ProgramWaveWindow(const AcqWindowRecord& window, const WindowSamples& samples, const WindowGeometry* geometry,
                          std::uint32_t count);

// The register set-up and the draw wait of Hw_ProgramWaveWindow, without any samples.
void Hw_RedrawWaveWindow(const AcqWindowRecord& window, const WindowGeometry* geometry, std::uint32_t count);

// Shows the current segment of a stream as it was recorded, on top of the others it holds. `boxFilters` is the
// geometry the channels' box filters are sent for, `registers` the one the window's register set is written with once
// the other segments are drawn; either may be null, and the window then keeps what it has.
void Hw_ProgramSegmentWindow(const AcqWindowRecord& window, const StreamObject& stream,
                             const WindowGeometry* boxFilters, const WindowSamples& samples,
                             const WindowGeometry* registers, std::uint32_t count);
// Points the readout at a stored segment and, through the readout buffer when the window asks for it, puts the segment
// into the buffers of the window's devices, and draws it: the first segment of a window's drawing wipes it, the later
// ones go on top. A segment that is not there draws nothing.
void Hw_DrawStreamSegment(const AcqWindowRecord& window, const StreamObject& stream, int slot);

// What the display controller shows of the channels when it draws them by itself: A in the main, B in the zoom window.
// Only the channels' windows have a register set, which is ChannelRegisterSet; any other index writes nothing.
inline constexpr int ChannelRegisterSet = 0;
void Hw_WriteWindowRegsA(const WindowGeometry& geometry, int index);
void Hw_WriteWindowRegsB(const WindowGeometry& geometry, int index);
// The register set of a source's window; a window without devices draws as the first reference.
int Hw_RegisterSetIndex(TraceSource source);

// Set B for the zoom window, else set A, with the register set of the window's source.
void Hw_WriteWindowRegs(const AcqWindowRecord& window, const WindowGeometry& geometry);

// Those channels of a mask whose devices are open.
unsigned Hw_OpenChannelDevices(unsigned channels);

// For each source of a mask of SourceBit(): sizes its buffer in this window and makes that the destination of its
// samples in the window's readout buffer.
void Hw_PrepareWindowDevices(const AcqWindowRecord& window, unsigned sources, std::uint32_t count);
// For each source of the mask: the geometry as its box filter in this window (and the XY and zoom windows' extra ones).
void Hw_SendWindowBoxFilters(const AcqWindowRecord& window, unsigned sources, const WindowGeometry& geometry);

// Sizes both buffers of a source and gives the zoom buffer the first `bytes` samples of the main one.
void Hw_SetSegInfoBoth(std::uint32_t info, int count, std::uint32_t bytes, TraceSource source);

// The geometry with the samples 0..999.
WindowGeometry Hw_ZoomBoxDefault(WindowGeometry geometry);

void Hw_SetWaveIntensity(int percent);
