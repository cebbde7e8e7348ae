#include "scope/hw/wfrm_devices.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/casts.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "scope/hw/readout_transfer.h"

using namespace platform::display;

namespace {

constexpr auto PersistenceSettleTime = 16ms;
constexpr auto HandShakeLimit = 2s;

enum class View { Main, Zoom };

struct DeviceSlot {
    std::atomic<platform::Device*> device = nullptr;
    int mappedCount = 0;  // the segment count that the buffer is mapped for; 0 without a mapping
    std::span<std::uint8_t> buffer;
};

// Slot s for the main device of source s, then slot WaveSourceCount + s for its zoom device, as the names run.
std::array<DeviceSlot, 2 * WaveSourceCount> WfrmDeviceTable;
// The sources that the instrument draws, CH1 to math. The second math source (index 9) has its devices and is a valid
// index for every request, but is never opened, so its requests fail as those of any unopened source do.
constexpr int DrawnSourceCount = Index(TraceSource::Math) + 1;

// A bit for each source.
class SourceMask {
public:
    bool has(TraceSource source) const { return (bits_ & bitOf(source)) != 0; }
    void set(TraceSource source) { bits_ |= bitOf(source); }
    // Returns whether it was set.
    bool take(TraceSource source) { return (bits_.fetch_and(~bitOf(source)) & bitOf(source)) != 0; }

private:
    static unsigned bitOf(TraceSource source) { return Index(source) < 0 ? 0 : SourceBit(source); }
    std::atomic<unsigned> bits_ = 0;
};

SourceMask WfrmOpenMask, WfrmReadyMask, WfrmPersistPending;

// Null for a source that has no devices.
DeviceSlot* Hw_WfrmDeviceSlot(TraceSource source, View view) {
    if (Index(source) < 0 || Index(source) >= WaveSourceCount) return nullptr;
    return &WfrmDeviceTable[static_cast<std::size_t>(Index(view) * WaveSourceCount + Index(source))];
}

std::string DevicePath(TraceSource source, View view) {
    return std::string(view == View::Main ? MainWaveDevicePrefix : ZoomWaveDevicePrefix)
        .append(WaveSourceNames[Index(source)]);
}

bool Hw_OpenWfrmDevice(TraceSource source, View view) {
    DeviceSlot* slot = Hw_WfrmDeviceSlot(source, view);
    if (slot && !slot->device) slot->device = platform::OpenDevice(DevicePath(source, view));
    return slot && slot->device;
}

std::span<std::uint8_t> Hw_WfrmMapping(TraceSource source, View view) {
    const DeviceSlot* slot = Hw_WfrmDeviceSlot(source, view);
    return slot ? slot->buffer : std::span<std::uint8_t>{};
}

int Hw_WfrmMappedCount(TraceSource source, View view) {
    const DeviceSlot* slot = Hw_WfrmDeviceSlot(source, view);
    return slot ? slot->mappedCount : 0;
}

void Hw_UnmapWfrmDevice(TraceSource source, View view) {
    if (DeviceSlot* slot = Hw_WfrmDeviceSlot(source, view)) {
        slot->buffer = {};
        slot->mappedCount = 0;
    }
}

// Maps the buffer of `count` segments that the driver was asked for; empty when it cannot be mapped.
std::span<std::uint8_t> Hw_MapWfrmDevice(TraceSource source, int count, View view) {
    DeviceSlot* slot = Hw_WfrmDeviceSlot(source, view);
    if (!slot || !slot->device) return {};
    slot->buffer = slot->device.load()->map(SegmentBufferBytes(count));
    slot->mappedCount = slot->buffer.empty() ? 0 : count;
    return slot->buffer;
}

void Hw_CloseWfrmDevice(TraceSource source, View view) {
    Hw_UnmapWfrmDevice(source, view);
    if (DeviceSlot* slot = Hw_WfrmDeviceSlot(source, view)) slot->device = nullptr;
}

// `name` is that of the request's wrapper, for the console line of a failure.
template <class T>
int Exchange(const char* name, TraceSource source, View view, WaveRequest request, T& argument) {
    const DeviceSlot* slot = Hw_WfrmDeviceSlot(source, view);
    if (!slot) return WfrmNoSuchSource;
    platform::Device* device = slot->device;
    const int result = device ? device->requestWith(Index(request), argument) : -EBADF;
    if (result >= 0) return WfrmOk;
    // As the system's error text: a result of -1 stands for a request that the driver does not take.
    platform::Trace("%s: %s", name, std::strerror(result < -1 ? -result : EINVAL));
    return WfrmRequestFailed;
}

template <class T>
int Send(const char* name, TraceSource source, View view, WaveRequest request, T value) {
    return Exchange(name, source, view, request, value);
}

// A series of requests on the main device, each with its own variable, which ends at the first that fails.
struct SeriesStep {
    WaveRequest request;
    std::uint32_t& value;
};

int Series(const char* name, TraceSource source, std::initializer_list<SeriesStep> steps) {
    int failed = 0;
    for (const SeriesStep& step : steps) {
        const int result = Exchange(name, source, View::Main, step.request, step.value);
        if (result == WfrmNoSuchSource) return result;
        if (result != WfrmOk) return WfrmRequestFailed - failed;
        ++failed;
    }
    return WfrmOk;
}

const char* SegInfoName(View view) { return view == View::Main ? "devSwCtrlSetSegInfo" : "devSwCtrlSetZoomSegInfo"; }
const char* BoxFilterName(View view) {
    return view == View::Main ? "devSwCtrlSetBoxFilter" : "devSwCtrlSetZoomBoxFilter";
}

SegInfoResult SetSegmentInfo(std::uint32_t info, int count, std::span<std::uint8_t>* mapping, TraceSource source,
                             View view) {
    if (!mapping) return SegInfoResult::NoMappingPlace;
    if (!Hw_WfrmDeviceSlot(source, view)) return SegInfoResult::NoSuchSource;
    if (Send(SegInfoName(view), source, view, WaveRequest::SetSegmentInfo, info) != WfrmOk)
        return SegInfoResult::InfoRefused;
    *mapping = Hw_WfrmMapping(source, view);
    if (!mapping->empty() && Hw_WfrmMappedCount(source, view) == count) return SegInfoResult::Ok;
    Hw_UnmapWfrmDevice(source, view);
    *mapping = {};
    if (Send(SegInfoName(view), source, view, WaveRequest::SetSegmentCount, count) != WfrmOk)
        return SegInfoResult::CountRefused;
    *mapping = Hw_MapWfrmDevice(source, count, view);
    return mapping->empty() ? SegInfoResult::MapFailed : SegInfoResult::Ok;
}

void Hw_InitWfrmSource(TraceSource source) {
    if (WfrmReadyMask.has(source)) return;
    Hw_ClearWfrmSource(source);
    const int channel = IsChannel(source) ? ChannelOf(source) : 0;
    for (const View view : {View::Main, View::Zoom}) {
        std::span<std::uint8_t> buffer;
        if (SetSegmentInfo(0, MaxSegmentCount, &buffer, source, view) == SegInfoResult::Ok)
            Hw_SetReadoutDest(view == View::Main ? AcqMainStream : AcqZoomStream, buffer, channel);
    }
    for (const View view : {View::Main, View::Zoom})
        Send(BoxFilterName(view), source, view, WaveRequest::SetBoxFilter, WindowGeometry{0, 0, 0, 0, 0, 0});
    WfrmReadyMask.set(source);
}

template <class Action>
void ForEachSource(unsigned mask, Action action) {
    for (int number = 0; number < DrawnSourceCount; ++number)
        if (mask >> number & 1) action(static_cast<TraceSource>(number));
}

// `sources` are all open.
void DrawTogether(unsigned sources, unsigned also = 0) {
    Disp_WaitUntilZero(DrawRequest, DisplayPoll);
    ForEachSource(sources, Hw_RearmWfrmRegisters);
    DispCtrlRegs.write(DrawRequest, sources | also);
    ForEachSource(sources, Hw_SettlePersist);
    Disp_WaitUntilZero(DrawRequest, DisplayPoll);
}

}  // namespace

bool Disp_WaitUntilZero(platform::Register<std::uint32_t> reg, std::chrono::microseconds poll) {
    return platform::WaitFor(
        "the display controller", HandShakeLimit, [reg] { return DispCtrlRegs.read(reg) == 0; }, poll);
}

void Hw_ClearWfrmSource(TraceSource source) {
    Disp_WaitUntilZero(ClearRequest, DisplayPoll);
    DispCtrlRegs.write(ClearRequest, SourceBit(source));
}

void Hw_DrawWfrmSources(unsigned sourceMask) {
    ForEachSource(sourceMask, [&](TraceSource source) {
        if (Hw_IsWfrmDeviceOpen(source)) DrawTogether(SourceBit(source), sourceMask & DrawOnTop);
    });
}

void Hw_DrawWfrmPairs(unsigned channelMask) {
    constexpr std::array Pairs{0b0011u, 0b1100u};
    for (const unsigned pair : Pairs) {
        bool bothOpen = true;
        ForEachSource(pair, [&](TraceSource source) { bothOpen &= Hw_IsWfrmDeviceOpen(source); });
        if ((channelMask & pair) != 0 && bothOpen) DrawTogether(pair);
    }
}

OpenResult Hw_OpenWfrmSource(TraceSource source) {
    if (!Hw_OpenWfrmDevice(source, View::Main)) return OpenResult::MainFailed;
    if (!Hw_OpenWfrmDevice(source, View::Zoom)) return OpenResult::ZoomFailed;
    Hw_InitWfrmSource(source);
    WfrmOpenMask.set(source);
    return OpenResult::Ok;
}

void Hw_CloseWfrmSource(TraceSource source) {
    WfrmOpenMask.take(source);
    WfrmReadyMask.take(source);
    Hw_CloseWfrmDevice(source, View::Main);
    Hw_CloseWfrmDevice(source, View::Zoom);
}

bool Hw_IsWfrmDeviceOpen(TraceSource source) { return WfrmOpenMask.has(source); }
bool Hw_IsWfrmSourceReady(TraceSource source) { return WfrmReadyMask.has(source); }

SegInfoResult devSwCtrlSetSegInfo(std::uint32_t info, int count, std::span<std::uint8_t>* mapping, TraceSource source) {
    return SetSegmentInfo(info, count, mapping, source, View::Main);
}

SegInfoResult devSwCtrlSetZoomSegInfo(std::uint32_t info, int count, std::span<std::uint8_t>* mapping,
                                      TraceSource source) {
    return SetSegmentInfo(info, count, mapping, source, View::Zoom);
}

std::span<std::uint8_t> Hw_GetSegBuffer(TraceSource source) { return Hw_WfrmMapping(source, View::Main); }
std::span<std::uint8_t> Hw_GetZoomSegBuffer(TraceSource source) { return Hw_WfrmMapping(source, View::Zoom); }

int devSwCtrlSetBoxFilter(const WindowGeometry& geometry, TraceSource source) {
    return Send(__func__, source, View::Main, WaveRequest::SetBoxFilter, geometry);
}

int devSwCtrlSetZoomBoxFilter(const WindowGeometry& geometry, TraceSource source) {
    return Send(__func__, source, View::Zoom, WaveRequest::SetBoxFilter, geometry);
}

int devSwCtrlSetPersist(WfrmPersistence persistence, TraceSource source) {
    return Series(__func__, source,
                  {{WaveRequest::SetPersistInfinite, persistence.infinite},
                   {WaveRequest::SetPersistOff, persistence.off},
                   {WaveRequest::SetSkipZeros, persistence.skipZeros}});
}

int devSwCtrlGetPersist(WfrmPersistence& persistence, TraceSource source) {
    return Series(__func__, source,
                  {{WaveRequest::GetPersistInfinite, persistence.infinite},
                   {WaveRequest::GetPersistOff, persistence.off},
                   {WaveRequest::GetSkipZeros, persistence.skipZeros}});
}

void Hw_MarkPersistPending(TraceSource source) { WfrmPersistPending.set(source); }
void Hw_ClearPersistPending(TraceSource source) { WfrmPersistPending.take(source); }
bool Hw_IsPersistPending(TraceSource source) { return WfrmPersistPending.has(source); }

void Hw_SettlePersist(TraceSource source) {
    if (WfrmPersistPending.take(source)) platform::Sleep(PersistenceSettleTime);
}

int devSwCtrlGetRegisters(WfrmRegisterRecord& record, TraceSource source) {
    return Exchange(__func__, source, View::Main, WaveRequest::GetRegisters, record);
}

int devSwCtrlSetRegisters(WfrmRegisterRecord record, TraceSource source) {
    return Send(__func__, source, View::Main, WaveRequest::SetRegisters, record);
}

// A record that could not be read is not written back: the driver would take the zeros for its registers.
void Hw_RearmWfrmRegisters(TraceSource source) {
    WfrmRegisterRecord record{};
    if (devSwCtrlGetRegisters(record, source) != WfrmOk) return;
    record[WfrmStatusWord] &= ~WfrmDrawnFlag;
    devSwCtrlSetRegisters(record, source);
}

int devSwCtrlGetCenter(std::uint32_t& first, std::uint32_t& second, TraceSource source) {
    return Series(__func__, source, {{WaveRequest::GetCentreLow, first}, {WaveRequest::GetCentreHigh, second}});
}

int devSwCtrlGetSegTime(std::uint32_t& time, TraceSource source) {
    return Exchange(__func__, source, View::Main, WaveRequest::GetSegmentTime, time);
}

int devSwCtrlGetWfrmNbr(std::uint32_t& number, TraceSource source) {
    return Exchange(__func__, source, View::Main, WaveRequest::GetWaveformNumber, number);
}

int devSwCtrlGetSegCount(std::uint32_t& count, TraceSource source) {
    return Exchange(__func__, source, View::Main, WaveRequest::GetSegmentCount, count);
}

int devSwCtrlGetPhysRawBase(std::uint32_t& base, TraceSource source) {
    return Exchange(__func__, source, View::Main, WaveRequest::GetRawBase, base);
}

int devSwCtrlGetZoomPhysRawBase(std::uint32_t& base, TraceSource source) {
    return Exchange(__func__, source, View::Zoom, WaveRequest::GetRawBase, base);
}

int devSwCtrlSetPhysRawBase(std::uint32_t base, TraceSource source) {
    return Send(__func__, source, View::Main, WaveRequest::SetRawBase, base);
}

int devSwCtrlSetZoomPhysRawBase(std::uint32_t base, TraceSource source) {
    return Send(__func__, source, View::Zoom, WaveRequest::SetRawBase, base);
}

FbCaptureResult Hw_FbIoctlBuffer(std::span<std::uint16_t> frame) {
    if (frame.empty()) return FbCaptureResult::NoBuffer;
    // One record for every capture; it keeps the last request after the call.
    static FbCaptureRequest capture{};
    capture = {frame.data(), SaturateCast<std::uint32_t>(frame.size_bytes())};
    platform::Device* framebuffer = platform::OpenDevice(FramebufferDevice);
    if (!framebuffer) return FbCaptureResult::NoDevice;
    return framebuffer->requestWith(CaptureFrameRequest, capture) == 0 ? FbCaptureResult::Ok : FbCaptureResult::Refused;
}
