/*
 * Draws the shown reference waveforms into the wave windows of the current layout. A stage first
 * takes the pending request, which also opens the sources and clears the reference displays, then
 * prepares and programs the references one after the other. Preparing may blank stored samples, so
 * it has to come before the programming that may read them. The normal and zoom stages go by
 * number and program the selected reference a second time, while the app view puts it last in the
 * list instead.
 */
#include "scope/acq/ref_stages.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/casts.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/status.h"
#include "scope/acq/wave_windows.h"
#include "scope/hw/display_images.h"
#include "scope/hw/wfrm_devices.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_record.h"

namespace {

constexpr int ShortRecord = 1000;

struct RefWindow {
    WaveWindow window;
    bool zoomRecord;  // from the zoom display record
};

TraceSource SourceOf(int reference) { return ReferenceSource(reference); }

void Prepare(int reference) {
    const TraceSource source = SourceOf(reference);
    const WaveformKind kind = RefRecords[reference].kind;
    Hw_SetSourceEnableImage(source, kind == WaveformKind::Template);
    Hw_SetDisplayCtrlBit(source, DisplayCtrlField::WholeWord, 1);
    Hw_ApplyDisplayCtrl(source);
    // The call above set the flag from the record's kind alone. A roll record whose start has just
    // been blanked needs it too, so this one overrides it.
    if (Acq_BlankUnfilledRoll(RefRecords[reference])) Hw_SetSourceEnableImage(source, true);
}

// The samples come from one of three places: a single point under the placeholder's geometry, the
// stored reference samples themselves when wholeRatio is not 0, or else the WindowPoints points of
// the display record.
void Program(int reference, RefWindow where, const WindowGeometry* placeholder = nullptr) {
    const TraceSource source = SourceOf(reference);
    const DisplayRecord& record = (where.zoomRecord ? AcqZoomDisplayRecords : AcqDisplayRecords)[Index(source)];
    AcqWindowRecord* window = Acq_GetWindowRecord(where.window);
    // Leaves before the update begins, so that each begin below keeps its matching end.
    if (!window) return;
    Acq_BeginWindowUpdate(where.window);
    window->channelMask = 1;
    window->source = source;
    WindowSamples samples{};
    std::uint32_t count = WindowPoints;
    const WindowGeometry* geometry = &record.window;
    if (placeholder) {
        samples[0] = record.points.data();
        geometry = placeholder;
        count = 1;
    } else if (record.wholeRatio != 0) {
        samples[0] = reinterpret_cast<const std::int16_t*>(RefRecords[reference].samples.data());
        count = RefRecords[reference].memoryLength == ShortRecord ? ShortRecord : MaxWaveformPoints;
    } else {
        samples[0] = record.points.data();
    }
    Hw_ProgramWaveWindow(*window, samples, geometry, count);
    Acq_EndWindowUpdate(where.window);
}

// The shown references in their order, or with the selected one moved to the end. Empty, with the request kept,
// while the digital channels hold the screen; every call that programs takes the request.
enum class Order { ByNumber, SelectedLast };

std::vector<int> TakeRequest(Order order) {
    // The order matters: while an analog view is on, the || stops before take(), which would use
    // up the request.
    if (La_AnyAnalogViewOn() || !AcqRefRedisplay.take().any()) return {};
    std::vector<int> shown;
    const int selected = Ref_Selected();
    for (int reference = 0; reference < MaxReferences; ++reference) {
        if (RefShown(reference) && (order == Order::ByNumber || reference != selected)) shown.push_back(reference);
    }
    if (order == Order::SelectedLast && selected >= 0 && RefShown(selected)) shown.push_back(selected);
    // Opening comes before the clearing below, which skips sources whose devices are closed.
    for (int reference : shown) Hw_OpenWfrmSource(SourceOf(reference));
    Hw_SetDisplayCtrlBit(TraceSource::Ref1, DisplayCtrlField::WholeWord, 2);
    Hw_ApplyDisplayCtrl(TraceSource::Ref1);
    // Reached even when no reference is shown, so hiding the last one still wipes its trace.
    Acq_ClearRefDisplays();
    return shown;
}

void ProgramZoomLayout(int reference) {
    Program(reference, {WaveWindow::Overview, false});
    Program(reference, {WaveWindow::Zoom, true});
}

}  // namespace

bool Acq_BlankUnfilledRoll(WaveformRecord& record) {
    if (record.displayFull || record.horizontalMode != WaveformTimeMode::Roll) return false;
    // The counts may come from a file: keep them inside the record.
    const int length = std::clamp(record.memoryLength, 0, MaxWaveformPoints);
    // Compared as unsigned and limited to the length, so the fill count below cannot go negative.
    // With a length of 1000 and a last dot of 300, the first 700 samples become 0 and the last 300
    // stay; a last dot of 1000 or more changes nothing, yet the result is still true.
    const auto last =
        static_cast<int>(std::min<std::uint32_t>(record.displayLastDot, static_cast<std::uint32_t>(length)));
    std::fill_n(record.samples.begin(), length - last, std::uint16_t{0});
    return true;
}

void Acq_ClearRefDisplays() {
    for (int reference = 0; reference < MaxReferences; ++reference) {
        if (Hw_IsWfrmDeviceOpen(SourceOf(reference))) Hw_ClearWfrmSource(SourceOf(reference));
    }
}

void Acq_ClearChannelDisplay(int channel) {
    if (channel < 0 || channel >= MaxChannels) return;
    if (Hw_IsWfrmDeviceOpen(ChannelSource(channel))) Hw_ClearWfrmSource(ChannelSource(channel));
}

void Acq_ShowSelectedRef(WaveWindow window) {
    const int selected = Ref_Selected();
    if (selected < 0 || !RefShown(selected)) return;
    // The zoom layout has its own two windows, so the argument is ignored here.
    if (AcqLayoutCode == AcqLayout::Zoom) return ProgramZoomLayout(selected);
    Program(selected, {window, false});
}

void Acq_RefDisplayNormal() {
    const WaveWindow window = AcqWindowState() == DisplayMode::Xy ? WaveWindow::Xy : WaveWindow::Full;
    const std::vector<int> shown = TakeRequest(Order::ByNumber);
    for (int reference : shown) {
        Prepare(reference);
        Program(reference, {window, false});
    }
    // An empty list can mean that the request was kept for later, and then the selected reference
    // must not be drawn either.
    if (!shown.empty()) Acq_ShowSelectedRef(window);
}

void Acq_RefDisplayZoom() {
    const std::vector<int> shown = TakeRequest(Order::ByNumber);
    for (int reference : shown) {
        Prepare(reference);
        ProgramZoomLayout(reference);
    }
    if (!shown.empty()) Acq_ShowSelectedRef(WaveWindow::Overview);
}

void Acq_RefDisplayAppView() {
    if (!AcqViewShowsWaveform) {
        // With no waveform in the view the request is dropped, unless an analog view is on: then
        // it stays pending, as in TakeRequest.
        if (!La_AnyAnalogViewOn()) AcqRefRedisplay.clear();
        return;
    }
    for (int reference : TakeRequest(Order::SelectedLast)) {
        Prepare(reference);
        Program(reference, {WaveWindow::Overview, false});
        Program(reference, {WaveWindow::Zoom, false}, &PlaceholderGeometry);
    }
}
