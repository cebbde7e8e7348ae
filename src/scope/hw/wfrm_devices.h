// The waveform devices, through which traces reach the screen: a main and a zoom device for each source from CH1 to
// math. Each has a sample buffer that the program fills, and a box filter that says which samples go to which columns.
// A request on a source that is not open fails with a line on the console.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/board/display_registers.h"
#include "scope/acq/source.h"

using platform::display::WfrmRegisterRecord;

// ---- The display controller's hand-shakes

// Waits, within a limit, until a request or busy register of the display controller reads 0.
bool Disp_WaitUntilZero(platform::Register<std::uint32_t> reg);

// Wipes a source's trace, with its persistence, off the screen.
void Hw_ClearWfrmSource(TraceSource source);

// Has the buffers of the open sources in a mask of SourceBit() drawn, one source after the other, and waits for each:
// re-arms its register record, asks for the draw and lets a new persistence setting settle. The mask may also hold
// platform::display::DrawOnTop, which goes with every request.
void Hw_DrawWfrmSources(unsigned sourceMask);
// The same for the XY pairs CH1/CH2 and CH3/CH4 named in a channel mask: the two channels of a pair are re-armed and
// drawn with one request, and only when both are open.
void Hw_DrawWfrmPairs(unsigned channelMask);

// ---- Opening and closing

// The first opening also clears the trace and maps both buffers at their full size.
bool Hw_OpenWfrmSource(TraceSource source);
void Hw_CloseWfrmSource(TraceSource source);
bool Hw_IsWfrmDeviceOpen(TraceSource source);
bool Hw_IsWfrmSourceReady(TraceSource source);

// ---- Sample buffers

// The segment count of a buffer that holds this many samples.
constexpr int SegmentCountFor(std::uint32_t samples) {
    return samples == 0 ? 0 : std::min(static_cast<int>((samples - 1) / 1000), platform::display::MaxSegmentCount);
}

// Sizes and maps the buffer: (count + 1) KiB. A buffer
// that has this size already stays as it is. Empty on failure. A resized buffer is a new mapping: drop the old span.
std::span<std::uint8_t> devSwCtrlSetSegInfo(std::uint32_t info, int count, TraceSource source);
std::span<std::uint8_t> devSwCtrlSetZoomSegInfo(std::uint32_t info, int count, TraceSource source);

// The current mappings; empty when there is none.
std::span<std::uint8_t> Hw_GetSegBuffer(TraceSource source);
std::span<std::uint8_t> Hw_GetZoomSegBuffer(TraceSource source);

bool devSwCtrlSetBoxFilter(const WindowGeometry& geometry, TraceSource source);
bool devSwCtrlSetZoomBoxFilter(const WindowGeometry& geometry, TraceSource source);

// ---- Persistence

struct WfrmPersistence {
    std::uint32_t infinite = 0;   // the first flag of the source's display-control image
    std::uint32_t off = 0;        // the rest of that image
    std::uint32_t skipZeros = 0;  // samples of 0 are gaps in the trace
};

bool devSwCtrlSetPersist(WfrmPersistence persistence, TraceSource source);
std::optional<WfrmPersistence> devSwCtrlGetPersist(TraceSource source);

// A device needs 16 ms to take a new persistence setting; the first draw after it waits that long.
void Hw_MarkPersistPending(TraceSource source);
void Hw_ClearPersistPending(TraceSource source);
bool Hw_IsPersistPending(TraceSource source);
void Hw_SettlePersist(TraceSource source);

// ---- The driver's registers and status

std::optional<WfrmRegisterRecord> devSwCtrlGetRegisters(TraceSource source);
bool devSwCtrlSetRegisters(WfrmRegisterRecord record, TraceSource source);
// Arms the device for its next draw.
void Hw_RearmWfrmRegisters(TraceSource source);

std::optional<std::array<std::uint32_t, 2>> devSwCtrlGetCenter(TraceSource source);
std::optional<std::uint32_t> devSwCtrlGetSegTime(TraceSource source);
std::optional<std::uint32_t> devSwCtrlGetWfrmNbr(TraceSource source);
std::optional<std::uint32_t> devSwCtrlGetSegCount(TraceSource source);
std::optional<std::uint32_t> devSwCtrlGetPhysRawBase(TraceSource source);
std::optional<std::uint32_t> devSwCtrlGetZoomPhysRawBase(TraceSource source);
bool devSwCtrlSetPhysRawBase(std::uint32_t base, TraceSource source);
bool devSwCtrlSetZoomPhysRawBase(std::uint32_t base, TraceSource source);

// ---- Screen images

// Fills `frame` with the picture on the LCD: 800 x 480 pixels of RGB565, top row first.
bool Hw_FbIoctlBuffer(std::span<std::uint16_t> frame);
