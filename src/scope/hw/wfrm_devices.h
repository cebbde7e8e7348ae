// The waveform devices, through which traces reach the screen: a main and a zoom device for each source from CH1 to
// math. Each has a sample buffer that the program fills, and a box filter that says which samples go to which columns.
// A request on a source that is not open fails with a line on the console.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>

#include "platform/board/display_registers.h"
#include "scope/acq/source.h"

using platform::display::WfrmRegisterRecord;

// ---- The display controller's hand-shakes

// How often a hand-shake register of the display controller is read again.
inline constexpr std::chrono::microseconds DisplayPoll{100};

// Waits, within a limit, until a request or busy register of the display controller reads 0, reading it again every
// `poll`. False when the limit ran out.
bool Disp_WaitUntilZero(platform::Register<std::uint32_t> reg, std::chrono::microseconds poll);

// Wipes a source's trace, with its persistence, off the screen.
void Hw_ClearWfrmSource(TraceSource source);

// Has the buffers of the open sources in a mask of SourceBit() drawn, one source after the other, and waits for each:
// re-arms its register record, asks for the draw and lets a new persistence setting settle. The mask may also hold
// platform::display::DrawOnTop, which goes with every request.
void Hw_DrawWfrmSources(unsigned sourceMask);
// The same for the XY pairs CH1/CH2 and CH3/CH4 named in a channel mask: the two channels of a pair are re-armed and
// drawn with one request, and only when both are open.
void Hw_DrawWfrmPairs(unsigned channelMask);

// ---- Results of the device calls: WfrmOk, or the step that failed

// A source without devices is refused before any request. A failed request is WfrmRequestFailed; in a series, the
// n-th request (from 0) that fails gives WfrmRequestFailed - n.
inline constexpr int WfrmOk = 0, WfrmNoSuchSource = -1, WfrmRequestFailed = -2;

enum class SegInfoResult {
    Ok = 0,
    NoMappingPlace = -1,
    NoSuchSource = -2,
    InfoRefused = -3,
    CountRefused = -4,
    MapFailed = -5
};

enum class OpenResult { Ok = 0, MainFailed = -1, ZoomFailed = -2 };

// ---- Opening and closing

// The first opening also clears the trace and maps both buffers at their full size. A failed zoom device leaves the
// main one open.
OpenResult Hw_OpenWfrmSource(TraceSource source);
void Hw_CloseWfrmSource(TraceSource source);
bool Hw_IsWfrmDeviceOpen(TraceSource source);
bool Hw_IsWfrmSourceReady(TraceSource source);

// ---- Sample buffers

// The segment count of a buffer that holds this many samples: counted from the last sample, since a count of
// samples / 1000 - 1 would leave 2 KiB for 2,500 samples.
constexpr int SegmentCountFor(std::uint32_t samples) {
    return samples == 0 ? 0 : std::min(static_cast<int>((samples - 1) / 1000), platform::display::MaxSegmentCount);
}

// Sizes and maps the buffer: (count + 1) KiB, into `mapping`. A buffer that has this size already stays as it is. A
// resized buffer is a new mapping: drop the old span. A failed count or mapping leaves the buffer unmapped.
SegInfoResult devSwCtrlSetSegInfo(std::uint32_t info, int count, std::span<std::uint8_t>* mapping, TraceSource source);
SegInfoResult devSwCtrlSetZoomSegInfo(std::uint32_t info, int count, std::span<std::uint8_t>* mapping,
                                      TraceSource source);

// The current mappings; empty when there is none.
std::span<std::uint8_t> Hw_GetSegBuffer(TraceSource source);
std::span<std::uint8_t> Hw_GetZoomSegBuffer(TraceSource source);

int devSwCtrlSetBoxFilter(const WindowGeometry& geometry, TraceSource source);
int devSwCtrlSetZoomBoxFilter(const WindowGeometry& geometry, TraceSource source);

// ---- Persistence

struct WfrmPersistence {
    std::uint32_t infinite = 0;   // the first flag of the source's display-control image
    std::uint32_t off = 0;        // the rest of that image
    std::uint32_t skipZeros = 0;  // samples of 0 are gaps in the trace
};

// Three requests, in the order of the fields; the first that fails ends the series.
int devSwCtrlSetPersist(WfrmPersistence persistence, TraceSource source);
int devSwCtrlGetPersist(WfrmPersistence& persistence, TraceSource source);

// A device needs 16 ms to take a new persistence setting; the first draw after it waits that long.
void Hw_MarkPersistPending(TraceSource source);
void Hw_ClearPersistPending(TraceSource source);
bool Hw_IsPersistPending(TraceSource source);
void Hw_SettlePersist(TraceSource source);

// ---- The driver's registers and status

int devSwCtrlGetRegisters(WfrmRegisterRecord& record, TraceSource source);
int devSwCtrlSetRegisters(WfrmRegisterRecord record, TraceSource source);
// Arms the device for its next draw.
void Hw_RearmWfrmRegisters(TraceSource source);

// Two requests, one for each value.
int devSwCtrlGetCenter(std::uint32_t& first, std::uint32_t& second, TraceSource source);
int devSwCtrlGetSegTime(std::uint32_t& time, TraceSource source);
int devSwCtrlGetWfrmNbr(std::uint32_t& number, TraceSource source);
int devSwCtrlGetSegCount(std::uint32_t& count, TraceSource source);
int devSwCtrlGetPhysRawBase(std::uint32_t& base, TraceSource source);
int devSwCtrlGetZoomPhysRawBase(std::uint32_t& base, TraceSource source);
int devSwCtrlSetPhysRawBase(std::uint32_t base, TraceSource source);
int devSwCtrlSetZoomPhysRawBase(std::uint32_t base, TraceSource source);

// ---- Screen images

enum class FbCaptureResult { Ok = 0, NoBuffer = -1, NoDevice = -2, Refused = -3 };

// Fills `frame` with the picture on the LCD: 800 x 480 pixels of RGB565, top row first.
FbCaptureResult Hw_FbIoctlBuffer(std::span<std::uint16_t> frame);
