#include "scope/hw/wave_window.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "base/casts.h"
#include "scope/acq/status.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/readout_transfer.h"
#include "scope/hw/wfrm_devices.h"
#include "scope/hw/window_update.h"

using namespace platform::display;

namespace {

void WriteRegisters(const WindowRegisters& registers, const WindowGeometry& geometry) {
    DispCtrlRegs.write(registers.start, 0);
    DispCtrlRegs.write(registers.span, static_cast<std::uint32_t>(geometry.lastSample) - geometry.firstSample);
    DispCtrlRegs.write(registers.stepWhole, geometry.stepWhole);
    DispCtrlRegs.write(registers.stepSixteenths, geometry.stepSixteenths);
    DispCtrlRegs.write(registers.firstColumn, geometry.firstPixel);
    DispCtrlRegs.write(registers.lastColumn, geometry.lastPixel);
}

// The source that a window draws as: one without devices draws as the first reference, with its persistence word.
TraceSource DrawnAs(TraceSource source) { return source == TraceSource::None ? TraceSource::Ref1 : source; }

bool AnyReferenceOpen() {
    for (const TraceSource reference : {TraceSource::Ref1, TraceSource::Ref2, TraceSource::Ref3, TraceSource::Ref4})
        if (Hw_IsWfrmDeviceOpen(reference)) return true;
    return false;
}

// The sources, as SourceBit()s, whose samples go through their devices. None while the display controller draws the
// channels from capture memory by itself. A reference goes through while any reference has its devices open; a
// request to one that has not is refused before it is sent.
unsigned TransferredSources(const AcqWindowRecord& window) {
    if (IsChannel(window.source)) return Acq_TransfersSamples() ? Hw_OpenChannelDevices(window.channelMask) : 0;
    const bool open = IsReference(window.source) ? AnyReferenceOpen() : Hw_IsWfrmDeviceOpen(window.source);
    return open ? SourceBit(window.source) : 0;
}

template <class Action>
void ForEachSource(unsigned sources, Action action) {
    for (int number = 0; number <= Index(TraceSource::Math); ++number)
        if (sources >> number & 1) action(static_cast<TraceSource>(number));
}

void SendBoxFilters(WaveWindow window, TraceSource source, WindowGeometry geometry) {
    if (window == WaveWindow::Zoom) {
        devSwCtrlSetZoomBoxFilter(geometry, source);
        // A zoom window without a range of its own shows the first thousand samples.
        if (geometry.firstSample == 0 && geometry.lastSample == 0)
            devSwCtrlSetZoomBoxFilter(Hw_ZoomBoxDefault(geometry), source);
        return;
    }
    devSwCtrlSetBoxFilter(geometry, source);
    if (window == WaveWindow::Xy && IsChannel(source)) {
        geometry.firstPixel = 0;
        geometry.lastPixel = XyLastColumn;
        devSwCtrlSetZoomBoxFilter(geometry, source);
    }
}

void PlaceSamples(const AcqWindowRecord& window, unsigned sources, std::uint32_t count) {
    const DisplayTransfer transfer(window.channelMask, SaturateCast<int>(count), TransferFlagAtEnd::KeepRaised);
    if (sources == 0) return;
    Hw_CopySamplesToDevices(*window.stream);
    if (window.window != WaveWindow::Xy || !IsChannel(window.source)) return;
    // Every open channel keeps its zoom buffer in step, also one that this window does not show; a channel whose
    // buffer is resized by that gets the new one as its destination.
    ForEachSource(Hw_OpenChannelDevices(AllChannelsMask), [&](TraceSource source) {
        Hw_SetSegInfoBoth(0, SegmentCountFor(count), count, source);
        Hw_SetReadoutDest(*window.stream, Hw_GetSegBuffer(source), ChannelOf(source));
    });
}

// A math, reference or zoom window resized buffers that the channels' main window reads through: the first open
// channel gets a main buffer for the whole record again, as the destination of its samples.
void RebuildMainDestination(ReadoutBuffer& stream) {
    const unsigned open = Hw_OpenChannelDevices(AllChannelsMask);
    if (open == 0) return;
    const int channel = std::countr_zero(open);
    std::span<std::uint8_t> mapping;
    const auto count = static_cast<std::uint32_t>(std::max(AcqRecordPoints, 0));
    if (devSwCtrlSetSegInfo(0, SegmentCountFor(count), &mapping, ChannelSource(channel)) == SegInfoResult::Ok)
        Hw_SetReadoutDest(stream, mapping, channel);
}

bool RebuildsMainDestination(const AcqWindowRecord& window) {
    if (window.source == TraceSource::None) return false;
    return !IsChannel(window.source) || window.window == WaveWindow::Zoom;
}

}  // namespace

unsigned Hw_OpenChannelDevices(unsigned channels) {
    unsigned open = 0;
    for (int channel = 0; channel < MaxChannels; ++channel)
        if (Hw_IsWfrmDeviceOpen(ChannelSource(channel))) open |= ChannelBit(channel);
    return channels & open;
}

void Hw_PrepareWindowDevices(const AcqWindowRecord& window, unsigned sources, std::uint32_t count) {
    const auto setSegInfo = window.window == WaveWindow::Zoom ? devSwCtrlSetZoomSegInfo : devSwCtrlSetSegInfo;
    ForEachSource(sources, [&](TraceSource source) {
        // A failed mapping leaves no destination: the old one may be another source's buffer.
        std::span<std::uint8_t> mapping;
        setSegInfo(0, SegmentCountFor(count), &mapping, source);
        Hw_SetReadoutDest(*window.stream, mapping, IsChannel(source) ? ChannelOf(source) : 0);
    });
}

void Hw_SendWindowBoxFilters(const AcqWindowRecord& window, unsigned sources, const WindowGeometry& geometry) {
    ForEachSource(sources, [&](TraceSource source) { SendBoxFilters(window.window, source, geometry); });
}

void Hw_ProgramWaveWindow(const AcqWindowRecord& window, const WindowSamples& samples, const WindowGeometry* geometry,
                          std::uint32_t count) {
    if (window.control.test(WaveWindowControl::Segments)) {
        const int column = window.control.test(WaveWindowControl::SecondStream) ? 1 : 0;
        return Hw_ProgramSegmentWindow(window, Hw_GetStreamObject(column), geometry, samples, geometry, count);
    }
    if (window.source > TraceSource::Math) return;

    const unsigned sources = TransferredSources(window);
    const auto destinations = window.stream->destination;
    // Every buffer is sized before the window's register set is written, and the box filters follow it.
    Hw_PrepareWindowDevices(window, sources, count);
    if (geometry) {
        Hw_WriteWindowRegs(window, *geometry);
        Hw_SendWindowBoxFilters(window, sources, *geometry);
    }

    // A window with no samples or no channels ends here, without touching the display controller or a device.
    const bool converted =
        Hw_ConvertSamples16To8(*window.stream, window.channelMask, samples, SaturateCast<int>(count)) != 0;
    if (converted) {
        {
            std::optional<PersistencePause> pause;
            if (window.control.test(WaveWindowControl::WipeBefore | WaveWindowControl::WipeDuring))
                pause.emplace(DrawnAs(window.source));
            if (window.control.test(WaveWindowControl::WipeBefore)) {
                Disp_WaitUntilZero(DrawBusy, DisplayPoll);
                pause.reset();
            }
            PlaceSamples(window, sources, count);
            if (window.window == WaveWindow::Xy && IsChannel(window.source)) {
                Hw_DrawWfrmPairs(sources);
            } else if (window.window != WaveWindow::Overview) {
                Hw_DrawWfrmSources(sources);
            } else if (sources != 0) {
                // The overview is drawn with the zoom window that follows it; its devices are not re-armed, but a
                // draw still pending is let finish before the transfer ends.
                Disp_WaitUntilZero(DrawRequest, DisplayPoll);
            }
        }
        // The board sees the transfer until the devices are re-armed and the persistence is back.
        Hw_EndDisplayTransfer();
    }
    // Math and the references only borrow the first channel's place in the readout buffer.
    if (!IsChannel(window.source)) window.stream->destination = destinations;
    if (converted && sources != 0 && RebuildsMainDestination(window)) RebuildMainDestination(*window.stream);
}

void Hw_RedrawWaveWindow(const AcqWindowRecord& window, const WindowGeometry* geometry, std::uint32_t count) {
    if (!window.control.test(WaveWindowControl::WipeBefore) || window.channelMask == 0) return;
    // Only the sources that a waveform window shows have a display-control image to redraw with.
    if (window.source > TraceSource::Math) return;
    // No samples are placed, so the display transfer flag stays down.
    const unsigned savedChannels = AcqCtrlImages.readoutChannels;
    const bool newChannels = IsChannel(window.source) && savedChannels != window.channelMask;
    if (newChannels) {
        Hw_SetImageSlot17(window.channelMask);
        Hw_WriteImageSlot17();
    }
    if (geometry) Hw_WriteWindowRegs(window, *geometry);
    const int savedCount = AcqCtrlImages.displayPoints;
    Hw_SetCountImage(SaturateCast<int>(count));
    {
        // A window without devices draws no source whose persistence a redraw would pause.
        std::optional<PersistencePause> pause;
        if (window.source != TraceSource::None) pause.emplace(window.source);
        Disp_WaitUntilZero(DrawBusy, DisplayPoll);
    }
    if (newChannels) {
        Hw_SetImageSlot17(savedChannels);
        Hw_WriteImageSlot17();
    }
    Hw_SetCountImage(savedCount);
}

void Hw_WriteWindowRegsA(const WindowGeometry& geometry, int index) {
    if (index == ChannelRegisterSet) WriteRegisters(MainWindowRegs, geometry);
}

void Hw_WriteWindowRegsB(const WindowGeometry& geometry, int index) {
    if (index == ChannelRegisterSet) WriteRegisters(ZoomWindowRegs, geometry);
}

int Hw_RegisterSetIndex(TraceSource source) {
    const TraceSource drawn = DrawnAs(source);
    return IsChannel(drawn) ? ChannelRegisterSet : Index(drawn);
}

void Hw_WriteWindowRegs(const AcqWindowRecord& window, const WindowGeometry& geometry) {
    const auto write = window.window == WaveWindow::Zoom ? Hw_WriteWindowRegsB : Hw_WriteWindowRegsA;
    write(geometry, Hw_RegisterSetIndex(window.source));
}

void Hw_SetSegInfoBoth(std::uint32_t info, int count, std::uint32_t bytes, TraceSource source) {
    std::span<std::uint8_t> main, zoom;
    devSwCtrlSetSegInfo(info, count, &main, source);
    devSwCtrlSetZoomSegInfo(info, count, &zoom, source);
    std::copy_n(main.begin(), std::min({std::size_t{bytes}, main.size(), zoom.size()}), zoom.begin());
}

WindowGeometry Hw_ZoomBoxDefault(WindowGeometry geometry) {
    geometry.firstSample = 0;
    geometry.lastSample = WindowPoints - 1;
    return geometry;
}

// The offset is the brightness of the faintest pixels, and the gain spreads the denser ones over `range` above it.
void Hw_SetWaveIntensity(int percent) {
    constexpr int LowestOffset = 50, DimLimit = 30, BrightLimit = 80, MiddleRange = 125;
    percent = std::clamp(percent, 0, 100);
    const int offset = LowestOffset + percent, belowDim = DimLimit - percent;
    const int range = percent >= BrightLimit ? 255 - offset : belowDim > 0 ? MiddleRange - 2 * belowDim : MiddleRange;
    const auto gain = static_cast<std::uint32_t>(static_cast<float>(range) / 255.0f * 1024.0f);
    const std::array offsets{offset, belowDim > 0 ? belowDim : offset};
    for (std::size_t pair = 0; pair < offsets.size(); ++pair) {
        DispCtrlRegs.write(IntensityOffset[pair], offsets[pair]);
        DispCtrlRegs.write(IntensityGain[pair], gain);
    }
}
