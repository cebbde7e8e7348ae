// Showing the stored segments of a stream in a waveform window.
#include <bit>
#include <optional>

#include "base/casts.h"
#include "scope/acq/applied.h"
#include "scope/acq/display_record.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/segmented_state.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/display_images.h"
#include "scope/hw/readout.h"
#include "scope/hw/readout_transfer.h"
#include "scope/hw/wave_window.h"
#include "scope/hw/wfrm_devices.h"
#include "scope/hw/window_update.h"

namespace {

void UseRecordedGains(unsigned channels) {
    for (int channel = 0; channel < MaxChannels; ++channel) {
        const DisplayRecord& recorded = AcqDisplayRecords[channel];
        if (HasChannel(channels, channel) && Hw_NeedsRecordedGain(channel))
            Hw_SetChannelDisplayGain(channel, recorded.scaleIndex, recorded.finePercent);
    }
}

// The segments are numbered from the oldest one shown when the ring has gone round, else by their slots. The others
// are drawn under the current one when the ring has gone round, or when the stream holds more than one.
struct ShownSegments {
    const StreamObject& stream;
    bool wrapped = AcqSegState.flags.test(SegmentFlag::Continuous) && stream.count >= AcqSegState.segmentCount;

    int count() const { return wrapped ? AcqSegState.segmentCount.load() : stream.count; }
    int slotOf(int segment) const { return wrapped ? ConvSegmentedSegID(AcqSegState, segment, stream) : segment; }
    bool overlaid() const { return wrapped || stream.count > 1; }
};

// While the applied record column is none of the streams', the segments are read with the segmented layout turned
// over; the live one comes back with the memory layout.
class SegmentedLayoutLoan {
public:
    SegmentedLayoutLoan() {
        if (turned_) Hw_SetSegmentedFlagImage(!live_);
    }
    SegmentedLayoutLoan(const SegmentedLayoutLoan&) = delete;
    ~SegmentedLayoutLoan() {
        if (turned_) Hw_SetSegmentedFlagImage(live_);
    }

private:
    bool live_ = AcqCtrlImages.segmented;
    bool turned_ = AcqCtrlImages.appliedColumn >= RecordColumnCount;
};

void CopyToDevices(const AcqWindowRecord& window) {
    const DisplayTransfer transfer(window.channelMask, window.stream->length);
    Hw_CopySamplesToDevices(*window.stream);
}

// The draw request of the window whose segments are being drawn: the first drawn wipes the window, the others go on
// top of it.
unsigned SegmentDrawRequest = 0;

void DrawSegmentSamples() {
    Hw_DrawWfrmSources(SegmentDrawRequest);
    SegmentDrawRequest |= platform::display::DrawOnTop;
}

// Draws the other segments, then the current record on top, with the settings under which the segments were taken;
// the live ones come back at the end.
void DrawWithRecordedSettings(const AcqWindowRecord& window, const StreamObject& stream, const SegmentRecord& first,
                              unsigned channels, const WindowSamples& samples, const WindowGeometry* registers,
                              std::uint32_t count) {
    std::optional<StreamImages> recorded(std::in_place, stream, first, window.channelMask);
    std::optional<SegmentedLayoutLoan> layout(std::in_place);
    std::optional<PersistencePause> pause(std::in_place, window.source);
    // Without a channel to draw no gain is lent.
    std::optional<SavedChannelScaling> scaling;
    if (window.channelMask) scaling.emplace();
    UseRecordedGains(window.channelMask);

    SegmentDrawRequest = channels;
    const ShownSegments shown{stream};
    const int current = AcqSegState.currentSegment;
    if (shown.overlaid()) {
        for (int segment = 0; segment < shown.count(); ++segment)
            if (segment != current) Hw_DrawStreamSegment(window, stream, shown.slotOf(segment));
    }

    // The window's register set goes with the current record, after the others.
    if (registers) Hw_WriteWindowRegs(window, *registers);
    if (!window.control.test(WaveWindowControl::CallersSamples)) {
        // Not one of the ring's, the current segment always goes through the readout buffer.
        AcqWindowRecord through = window;
        if (!shown.wrapped) through.control = WaveWindowControl::ThroughReadout;
        Hw_DrawStreamSegment(through, stream, shown.slotOf(current));
    } else if (Hw_ConvertSamples16To8(*window.stream, window.channelMask, samples, SaturateCast<int>(count)) != 0) {
        CopyToDevices(window);
        DrawSegmentSamples();
    }
    // Given back in the order in which they were lent: the memory layout and readout, the segmented layout, the
    // persistence, the gains.
    recorded.reset();
    layout.reset();
    pause.reset();
    scaling.reset();
}

// The window's buffers were sized for the segments. The first open channel gets its buffer back at the size of the
// live readout, so that the next live readout lands in it whole. A failed mapping leaves no destination, since the old
// one is gone with the resize.
void RestoreLiveDestination(ReadoutBuffer& buffer) {
    const unsigned open = Hw_OpenChannelDevices(AllChannelsMask);
    if (!open) return;
    const int channel = std::countr_zero(open);
    std::span<std::uint8_t> mapping;
    devSwCtrlSetSegInfo(0, SegmentCountFor(AcqRecordPoints), &mapping, ChannelSource(channel));
    Hw_SetReadoutDest(buffer, mapping, channel);
}

}  // namespace

void Hw_DrawStreamSegment(const AcqWindowRecord& window, const StreamObject& stream, int slot) {
    ReadoutBuffer* buffer = window.control.test(WaveWindowControl::ThroughReadout) ? window.stream : nullptr;
    SegmentReadMode = buffer ? DigitalReadMode::Place : DigitalReadMode::None;
    // A segment that is not there leaves the window as it is.
    if (Hw_ReadSegment(stream.column, slot, buffer)) {
        if (buffer) {
            CopyToDevices(window);
        } else {
            Disp_WaitUntilZero(platform::display::DrawBusy, DisplayPoll);
        }
        DrawSegmentSamples();
    }
    SegmentReadMode = DigitalReadMode::Place;
}

void Hw_ProgramSegmentWindow(const AcqWindowRecord& window, const StreamObject& stream,
                             const WindowGeometry* boxFilters, const WindowSamples& samples,
                             const WindowGeometry* registers, std::uint32_t count) {
    const bool holdsSegments = stream.column < RecordColumnCount && stream.newest >= 0 && stream.newest < stream.count;
    if (!AcqSegState.viewFlag || !holdsSegments || !IsChannel(window.source)) return;
    const SegmentRecord* first = Hw_LoadSegmentInfo(stream.column, 0);
    if (!first) return;

    const unsigned channels = Hw_OpenChannelDevices(window.channelMask);
    Hw_PrepareWindowDevices(window, channels, count);
    if (boxFilters) Hw_SendWindowBoxFilters(window, channels, *boxFilters);
    DrawWithRecordedSettings(window, stream, *first, channels, samples, registers, count);
    if (channels) RestoreLiveDestination(*window.stream);
}
