// By how many display points each source's record is shifted against the screen: the horizontal position of the
// window that shows it, less the shift of the record's trigger from the middle of its data. A record's data index is
// then the screen point plus the offset, counted from the point that the middle of its data would take.
#include <algorithm>

#include "base/casts.h"
#include "scope/acq/applied.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/placement.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_span.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/storage/waveform_record.h"
#include "scope/vertical/reference_properties.h"

namespace {

const DisplayRecord& MainRecordOf(TraceSource source) { return AcqDisplayRecords[static_cast<std::size_t>(source)]; }
const DisplayRecord& ZoomRecordOf(TraceSource source) {
    return AcqZoomDisplayRecords[static_cast<std::size_t>(source)];
}

// Display points from the middle of a record's readout to the middle of the window it was placed in: where its window
// geometry shows its first sample, against where a readout centred on the window would show it.
int PlacedOffset(const DisplayRecord& record) {
    const RecordView view = Acq_ViewOfRecord(record);
    if (view.points <= 0) return 0;
    const float perPoint = std::max(record.shownRatio, 1.0f);
    const int length = IsReference(record.source) ? Chan_SourceProperties(record.source).recordLength : AcqRecordPoints;
    const int covered = static_cast<int>(static_cast<float>(length) / perPoint);
    return static_cast<int>(static_cast<float>(view.start) / perPoint) - view.firstPoint - (covered - WindowPoints) / 2;
}

bool IsZoomRecord(const DisplayRecord& record) {
    return &record >= AcqZoomDisplayRecords.data() &&
           &record < AcqZoomDisplayRecords.data() + AcqZoomDisplayRecords.size();
}

// The position of the window that a record was placed for: a channel's by the acquisition, a reference's as stored.
int PlacedPosition(const DisplayRecord& record) {
    const bool zoom = IsZoomRecord(record);
    if (IsReference(record.source)) {
        const ReferencePropertyRecord& properties = Chan_SourceProperties(record.source);
        return zoom ? properties.zoomPosition : properties.horizontalPosition;
    }
    if (zoom) return AcqZoomTimebase.position;
    // A fresh record was read for the position it was taken at; a redrawn one for the acquisition's now.
    const int channel = ChannelOf(record.source);
    return HasChannel(AcqWorkBufferMask, channel) ? Acq_ChannelTimebase(channel).position : record.horizontalPosition;
}

bool IsReady(TraceSource channel) { return MainRecordOf(channel).hasData(); }

// A reference's stored kinds that lie on a time axis of their own: channel captures, dual math and a formula.
bool HasTimeAxis(const ReferencePropertyRecord& properties) {
    const auto kind = static_cast<WaveformKind>(properties.kind);
    return kind <= WaveformKind::Math || kind == WaveformKind::AdvancedMath;
}

int OffsetOf(const DisplayRecord& record) { return PlacedPosition(record) - Cursor_GetTriggerShift(record); }

// A math source on a reference: the reference's stored position, less its shift where the main window shows it.
int MathOnReferenceOffset(TraceSource reference, bool zoomDisplay) {
    int offset = Chan_SourceProperties(reference).horizontalPosition;
    if (!zoomDisplay) offset -= Cursor_GetTriggerShift(MainRecordOf(reference));
    return offset;
}

}  // namespace

namespace {

// A redrawn record shown through its samples is moved by as many points as its window has moved since it was taken.
int WindowOffsetOf(const DisplayRecord& record, int channel, int windowPosition) {
    if (!HasChannel(AcqWorkBufferMask, channel) || record.wholeRatio == 0 || record.timeRatio <= 0) return 0;
    return windowPosition - SaturateCast<int>(record.horizontalPosition / double{record.timeRatio});
}

}  // namespace

int Cursor_GetWindowOffset(TraceSource source) {
    if (!IsChannel(source)) return 0;
    const int channel = ChannelOf(source);
    return WindowOffsetOf(MainRecordOf(source), channel, Acq_ChannelTimebase(channel).position);
}

std::array<int, 2> Cursor_GetWindowOffsets(TraceSource source) {
    if (!IsChannel(source)) return {};
    return {Cursor_GetWindowOffset(source),
            WindowOffsetOf(ZoomRecordOf(source), ChannelOf(source), AcqZoomTimebase.position)};
}

int Cursor_GetTriggerShift(const DisplayRecord& record) { return PlacedPosition(record) - PlacedOffset(record); }

int Cursor_GetChannelTimeOffset(int channel) {
    const TraceSource source = ChannelSource(channel);
    if (DisplaySettings.displayLayout == DisplayLayout::TwoWindows) {
        const auto& picked = DisplaySettings.splitWindowSource;
        if (picked[0] != source && picked[1] != source) return 0;
    }
    const bool zoomWindow =
        DisplaySettings.displayLayout == DisplayLayout::Single && DisplayModeState == DisplayMode::Zoom;
    const DisplayRecord& record = zoomWindow ? ZoomRecordOf(source) : MainRecordOf(source);
    return PlacedPosition(record) - Cursor_GetTriggerShift(record);
}

int Cursor_GetRefTimeOffset(TraceSource reference) {
    const ReferencePropertyRecord& properties = Chan_SourceProperties(reference);
    if (!HasTimeAxis(properties)) return 0;
    return properties.horizontalPosition - Cursor_GetTriggerShift(MainRecordOf(reference));
}

int Cursor_GetSourceTimeOffset(CursorSource source) {
    const auto trace = static_cast<TraceSource>(source);
    if (source >= CursorSource::Ch1 && source <= CursorSource::Ch4) {
        if (!IsReady(trace) || Math_SourceUsesDisplayRecord(trace)) return 0;
        return Cursor_GetChannelTimeOffset(ChannelOf(trace));
    }
    if (source >= CursorSource::Ref1 && source <= CursorSource::Ref4) {
        return Math_SourceUsesDisplayRecord(trace) ? 0 : Cursor_GetRefTimeOffset(trace);
    }
    const bool mathOrSpectrum = source == CursorSource::Math ||
                                (source >= CursorSource::SpectrumNormal && source <= CursorSource::SpectrumAverage);
    if (!mathOrSpectrum) return 0;
    if (MathSettings.shown && Math_IsFftKind()) {
        // Only a spectrum of a number of bins to each display point is moved by its position.
        const bool binned = DisplayModeState != DisplayMode::Spectrum && MathSettings.fftLengthMode != FftMode1000 &&
                            static_cast<int>(FftSpanMain.binsPerPoint) > 0;
        return binned ? MathSettings.fftHorizontalPosition : 0;
    }
    const TraceSource m = MathSource;
    if (Math_SourceUsesDisplayRecord(m)) return 0;
    if (IsChannel(m)) return IsReady(m) ? OffsetOf(MainRecordOf(m)) : 0;
    if (IsReference(m)) return MathOnReferenceOffset(m, DisplayModeState == DisplayMode::Zoom);
    return 0;
}

std::array<int, 2> Cursor_GetSourceTimeOffsets(CursorSource source) {
    std::array<int, 2> out{};
    const auto trace = static_cast<TraceSource>(source);
    const auto channelOffsets = [&out](TraceSource channel) {
        if (!IsReady(channel)) return;
        out[0] = OffsetOf(MainRecordOf(channel));
        if (!Math_SourceUsesDisplayRecord(channel)) out[1] = OffsetOf(ZoomRecordOf(channel));
    };
    const auto referenceOffsets = [&out](TraceSource reference, bool kindTest) {
        const ReferencePropertyRecord& properties = Chan_SourceProperties(reference);
        if (Math_SourceUsesDisplayRecord(reference) || (kindTest && !HasTimeAxis(properties))) return;
        out[0] = properties.horizontalPosition - Cursor_GetTriggerShift(MainRecordOf(reference));
        out[1] = properties.zoomPosition - Cursor_GetTriggerShift(ZoomRecordOf(reference));
    };
    if (IsChannel(trace) && source <= CursorSource::Ch4) {
        channelOffsets(trace);
    } else if (source >= CursorSource::Ref1 && source <= CursorSource::Ref4) {
        referenceOffsets(trace, true);
    } else if (source == CursorSource::Math && !Math_IsFftKind()) {
        const TraceSource m = MathSource;
        if (IsChannel(m)) channelOffsets(m);
        if (IsReference(m)) referenceOffsets(m, false);
    }
    return out;
}
