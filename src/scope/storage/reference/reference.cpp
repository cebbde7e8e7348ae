#include "scope/storage/reference/reference.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "base/casts.h"
#include "base/time_format.h"
#include "scope/acq/applied.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/display_record.h"
#include "scope/acq/requests.h"
#include "scope/acq/status.h"
#include "scope/core/model.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/display/trace_order.h"
#include "scope/display/xy_pair.h"
#include "scope/horizontal/position_text.h"
#include "scope/hw/display_images.h"
#include "scope/math/math_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/reference/ref_display.h"
#include "scope/storage/reference/ref_scale.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_keys.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/draw_order.h"
#include "scope/vertical/reference_properties.h"

namespace {

constexpr int PointsOfShortRecord = 1000;
// A reference expanded this far takes no faster timebase: the next step would pass MaxExpansion.
constexpr float MaxExpansionToSpeedUp = 400;
// What the REF key erases and paints again: the boxes under the waveforms and the readouts beside the references.
constexpr Flags<Panel> PanelsAfterRefKey = InfoBoxes | Panel::Counter | Panel::InfoStrip | Panel::SegmentInfo;

DisplayRecord& MainRecord(int reference) { return AcqDisplayRecords[Index(ReferenceSource(reference))]; }

CapturedScale CapturedOf(int reference) {
    const DisplayRecord& data = MainRecord(reference);
    return {data.scaleIndex, data.finePercent, data.position};
}

// The stored codes again, from the samples as captured.
void RescaleStored(int reference) {
    WaveformRecord& record = RefRecords[reference];
    const DisplayRecord& data = MainRecord(reference);
    const auto length = static_cast<std::size_t>(std::clamp(record.memoryLength, 0, MaxWaveformPoints));
    if (data.samples.size() < length) return;
    Ref_Rescale(record, CapturedOf(reference), data.samples.first(length), std::span(record.samples).first(length));
}

// The panels that show the values of a reference are painted again. Its trace is programmed again by whoever changed
// it: switching its layer asks for that by itself.
void Ref_RequestTraceRefresh() {
    WaveAreaRequestFlags.raise(WaveArea::XySourceTags);
    PanelPaintFlags.raise(Panel::References);
    // The readouts in the row of the reference boxes move with them.
    Disp_RebuildPanels(BadgeRowReadouts);
    if (MathSettings.shown) Disp_RebuildPanels(Panel::Math);
}

// A reference whose record changed: the acquisition side programs its trace again, and its panels are painted again.
void RedisplayReference(int reference) {
    AcqRefRedisplayIndex = reference;
    AcqRefRedisplay.raise(RefRedisplay::Shown);
    Ref_RequestTraceRefresh();
}

void RefreshAfterVerticalChange(int reference) {
    if (MainRecord(reference).wholeRatio == 0 || DisplayModeState == DisplayMode::Zoom)
        Ref_ConvertForDisplay(RefConvert::One, reference);
    RedisplayReference(reference);
}

void RefreshAfterHorizontalChange(int reference) {
    Ref_ConvertForDisplay(RefConvert::One, reference);
    RefRecords[reference].displayStep = MainRecord(reference).shownRatio;
    Menu_RequestSideItemRedraw(2);
    RedisplayReference(reference);
}

bool SideMenuIsOf(int reference) { return MenuState.side == SideMenu::Ref1 + reference; }

void Deselect() {
    BottomMenuState& state = MenuKeyState[BottomMenu::Reference];
    state.side = SideMenu::None;
    state.selectedKey = 0;
}

void Hide(int reference) {
    SaveRecallSettings.refShown[static_cast<std::size_t>(reference)] = 0;
    Hw_SetTraceLayerEnable(reference, false);
    Ovl_RequestRefMarker(reference);
}

void PointCursorsAt(TraceSource source) {
    if (DisplayModeState != DisplayMode::Spectrum && DisplayModeState != DisplayMode::Fft)
        Cursor_SetSource(CursorSourceOf(source));
}

void ReorderTraces() {
    Disp_RaiseSelectedSource();
    Chan_UpdateTraceOrder();
    if (La_AnyDigitalChannelOn()) La_ApplyDisplayMode();
}

bool RefusedInZoom(int reference) {
    if (DisplayModeState != DisplayMode::Zoom) return false;
    auto& shown = SaveRecallSettings.refShown[static_cast<std::size_t>(reference)];
    const std::uint8_t was = shown;
    shown = 1;
    Ref_AdoptAcquisitionTimebase();
    Ref_ConvertForDisplay(RefConvert::One, reference);
    shown = was;
    if (RefOverRangeMask == 0) return false;
    RefOverRangeMask = 0;
    Msg_Show(Message::OperationOverRange, "REF" + std::to_string(reference + 1));
    return true;
}

bool Qualifies(int reference) {
    return MainRecord(reference).wholeRatio != 0 && RefRecords[reference].memoryLength != PointsOfShortRecord;
}

// The pair of `a` and the reference after it.
bool CheckXyPairOf(int a) {
    const int b = a + 1;
    const auto deselect = [a, b] {
        const SideMenu side = MenuKeyState[BottomMenu::Reference].side;
        if (side == SideMenu::Ref1 + a || side == SideMenu::Ref1 + b) Deselect();
    };
    const auto hide = [&](int reference) {
        Hide(reference);
        AcqRefRedisplay.raise(RefRedisplay::Requested);
        deselect();
        return true;
    };
    const bool shownA = RefShown(a), shownB = RefShown(b);
    if (shownA && shownB) {
        Ovl_RequestRefMarker(a);
        Ovl_RequestRefMarker(b);
        if (Qualifies(a) && Qualifies(b)) return false;
        hide(a);
        return hide(b);
    }
    if (shownA != shownB) {
        const int shown = shownA ? a : b, partner = shownA ? b : a;
        if (!Qualifies(shown) || !RefSaved(partner) || !Qualifies(partner)) return hide(shown);
        SaveRecallSettings.refShown[static_cast<std::size_t>(partner)] = 1;
        Ovl_RequestRefMarker(partner);
        AcqRefRedisplay.raise(RefRedisplay::Requested);
    }
    return false;
}

// Whether the header of a record that is to fill a slot makes sense.
bool IsSound(const WaveformRecord& record) {
    const bool channelKind = !IsMathKind(record.kind) && !IsSpectrum(record.kind);
    return record.memoryLength > 0 && record.memoryLength <= MaxWaveformPoints && record.timebaseIndex >= 0 &&
           record.timebaseIndex < TimebaseCount && record.captureTimebaseIndex >= -1 &&
           record.captureTimebaseIndex < TimebaseCount && record.probeRatioIndex >= 0 &&
           record.probeRatioIndex < ProbeIndexCount && Ref_IsScaleIndexValid(record, record.verticalScaleIndex) &&
           (!channelKind || (record.verticalFineNumber >= LowestFine && record.verticalFineNumber <= 0)) &&
           record.kind >= WaveformKind::Ch1 && record.kind <= WaveformKind::AdvancedMath;
}

void PublishProperties(int reference, RefRecordOrigin origin) {
    const WaveformRecord& record = RefRecords[reference];
    const TraceSource source = ReferenceSource(reference);
    const bool spectrum = IsSpectrum(record.kind);
    const auto set = [source](ReferenceProperty key, std::int64_t value) {
        Chan_SetSourceProperty(source, Index(key), SaturateCast<std::int32_t>(value));
    };
    set(ReferenceProperty::Kind, Index(record.kind));
    set(ReferenceProperty::ScaleIndex, record.verticalScaleIndex);
    // Math counts its scale in steps of a list of its own, without a fine number: its key keeps what it held.
    if (HasOwnScale(record.kind)) set(ReferenceProperty::FinePercent, record.verticalFineNumber);
    set(ReferenceProperty::ProbeIndex, record.probeRatioIndex);
    set(ReferenceProperty::MathOperation, HasOwnScale(record.kind) ? 0 : record.mathOperation);  // none of a channel
    set(ReferenceProperty::Unit, record.verticalUnitCode);
    // A spectrum read from a file says so; a captured one, like every other waveform, does not.
    set(ReferenceProperty::Spectrum, spectrum && origin == RefRecordOrigin::File ? 1 : 0);
    // The timebase of the samples as they were taken, which the record's own timebase may have left since. A math
    // result just captured, a spectrum too, is timed by the live record of the math source.
    const bool capturedMath = origin == RefRecordOrigin::Capture && (IsMathKind(record.kind) || spectrum);
    set(ReferenceProperty::TimebaseIndex, capturedMath ? AcqDisplayRecords[Index(Math_GetPrimarySource())].timebaseIndex
                                          : record.captureTimebaseIndex < 0 ? record.timebaseIndex
                                                                            : record.captureTimebaseIndex);
    set(ReferenceProperty::Position, record.verticalPosition + record.verticalAdjustment);
    set(ReferenceProperty::HorizontalPosition, std::int64_t{record.horizontalBase} + record.horizontalAdjustment);
    set(ReferenceProperty::RecordLength, record.memoryLength);
    // A spectrum's hertz a division at its capture, as a whole number; the key is a spectrum's alone.
    if (spectrum)
        set(ReferenceProperty::HertzPerDiv,
            SaturateCast<std::int32_t>(Save_ScaleNumber(record.horizontalOldScale.view())));
    // The samples themselves, which no 32-bit key holds.
    Chan_SourceProperties(source).displaySamples = reinterpret_cast<const std::int16_t*>(record.samples.data());
}

// Makes the reference the selected one with its side menu open. Pressing the key of the reference that already is
// selected would close it instead.
void SelectWithItsMenu(int reference) {
    if (Ref_Selected() == reference)
        Menu_RequestSideMenuOpen();
    else
        Menu_PressBottomKey(BottomMenu::Reference, reference + 1);
}

// How the REF key meets the cursors of the two-window layout: the reference leaves the first window while the other
// window has cursors, or it comes before the only window, which has cursors.
enum class WindowCursorCase : std::uint8_t { None, PartnerKeepsCursors, JoinsWindowWithCursors };

bool WindowCursorsOn(int slot) { return CursorSets.split[static_cast<std::size_t>(slot)].mode != CursorMode::Off; }

bool IsShown(TraceSource source) {
    if (IsChannel(source)) return Channels[static_cast<std::size_t>(ChannelOf(source))].display != 0;
    return IsReference(source) && RefShown(ReferenceOf(source));
}

// The trace of a window slot that its cursors measure, which is the one last selected in that window. A set that
// still names a trace the window no longer shows (its channel is off) gives the trace the window does show.
TraceSource MeasuredInSlot(TraceSource shown) {
    const int slot = IsReference(shown) ? ReferenceOf(shown) : ChannelOf(shown);
    const auto measured = static_cast<TraceSource>(CursorSets.split[static_cast<std::size_t>(slot)].source);
    const bool ofSlot = measured == ChannelSource(slot) || measured == ReferenceSource(slot);
    return ofSlot && IsShown(measured) ? measured : shown;
}

WindowCursorCase CursorCaseOf(int reference) {
    if (DisplaySettings.displayLayout != DisplayLayout::TwoWindows) return WindowCursorCase::None;
    const int first = Menu_FindShownSlot(0);
    const int second = Menu_FindShownSlot(1);
    if (first < 0) return WindowCursorCase::None;
    const bool channelShown = Channels[static_cast<std::size_t>(first)].display != 0;
    if (first == reference && second >= 0 && WindowCursorsOn(second) && !channelShown && RefShown(first))
        return WindowCursorCase::PartnerKeepsCursors;
    if (reference < first && second < 0 && WindowCursorsOn(first) && (channelShown || RefShown(first)))
        return WindowCursorCase::JoinsWindowWithCursors;
    return WindowCursorCase::None;
}

// A split window that shows nothing any more is picked, and takes its cursors away with it.
void PickWindowAfterEmptied(int reference, TraceSource firstWindowRef) {
    if (DisplaySettings.displayLayout == DisplayLayout::TwoWindows) {
        DisplaySettings.selectedWaveWindow[OfTwoWindows] = firstWindowRef == ReferenceSource(reference) ? 0 : 1;
        // The emptied window's channel, until the window that is picked next gives its own trace.
        DisplaySettings.selectedTrace = ChannelSource(reference);
    } else if (DisplaySettings.displayLayout == DisplayLayout::FourWindows) {
        DisplaySettings.selectedWaveWindow[OfFourWindows] = static_cast<std::uint8_t>(reference);
    } else {
        return;
    }
    Cursor_SwitchOffWindowSet(reference);
}

std::uint8_t& WindowChoiceOf(DisplayLayout layout) {
    return layout == DisplayLayout::TwoWindows ? DisplaySettings.selectedWaveWindow[OfTwoWindows]
                                               : DisplaySettings.selectedWaveWindow[OfFourWindows];
}

// With no window picked in one split layout, none is picked in the other either.
void ClearWindowChoices() {
    DisplaySettings.selectedWaveWindow[OfTwoWindows] = DisplaySettings.selectedWaveWindow[OfFourWindows] = NoWaveWindow;
}

// Picks the window of the layout in force after the REF key showed or hid the reference. When the two-window layout
// falls back to its first window, the source that then becomes the selected one is returned.
std::optional<TraceSource> ChooseSplitWindow(int reference, bool shown) {
    const DisplayLayout layout = DisplaySettings.displayLayout;
    if (layout == DisplayLayout::Single) {
        if (Menu_GetDefaultSource(0) == TraceSource::None) ClearWindowChoices();
        return std::nullopt;
    }
    std::uint8_t& picked = WindowChoiceOf(layout);
    if (shown) {
        const bool firstWindow = Menu_GetShownRefOfSlot(0) == ReferenceSource(reference);
        picked = static_cast<std::uint8_t>(layout == DisplayLayout::TwoWindows ? (firstWindow ? 0 : 1) : reference);
        return std::nullopt;
    }
    std::optional<TraceSource> fallback;
    if (layout == DisplayLayout::TwoWindows) {
        if (Menu_GetDefaultSource(1) == TraceSource::None) {
            const TraceSource first = Menu_GetDefaultSource(0);
            picked = first == TraceSource::None ? NoWaveWindow : 0;
            if (first != TraceSource::None) fallback = MeasuredInSlot(first);
        }
    } else if (Menu_GetDefaultSource(SelectedWaveWindow()) == TraceSource::None) {
        picked = NoWaveWindow;
        for (int window = 0; window < Sys_AnalogChannelCount; ++window) {
            if (Menu_GetDefaultSource(window) == TraceSource::None) continue;
            picked = static_cast<std::uint8_t>(window);
            break;
        }
    }
    if (picked == NoWaveWindow) ClearWindowChoices();
    return fallback;
}

// The selected source once the reference is hidden: in a split layout the picked window's, else the reference the
// selection moved to or the first shown trace. When the cursors of a window decided the case, the selection stays as
// it is, unless the first window was fallen back to. With nothing to select, no window is picked.
TraceSource SelectionAfterHiding(std::optional<TraceSource> fallback, int movedTo, WindowCursorCase cursorCase) {
    if (!Disp_IsSplitLayout()) return movedTo >= 0 ? ReferenceSource(movedTo) : Chan_GetFirstShownTrace();
    TraceSource selected = DisplaySettings.selectedTrace;
    if (fallback)
        selected = *fallback;
    else if (cursorCase == WindowCursorCase::None)
        selected = Menu_GetDefaultSource(SelectedWaveWindow());
    if (selected == TraceSource::None) ClearWindowChoices();
    return selected;
}

}  // namespace

bool Ref_CommitRecord(int reference, const WaveformRecord& parsed, RefRecordOrigin origin) {
    if (reference < 0 || reference >= MaxReferences || !IsSound(parsed)) return false;
    DisplayRecord& data = MainRecord(reference);
    const auto length = static_cast<std::size_t>(parsed.memoryLength);
    if (data.samples.size() < length) return false;

    WaveformRecord& record = RefRecords[reference];
    static_cast<WaveformHeader&>(record) = parsed;
    record.verticalAdjustment = 0;
    record.horizontalAdjustment = 0;
    record.horizontalPosition = record.horizontalBase;
    record.validMark = ValidHeaderMark;
    std::copy_n(parsed.samples.begin(), length, record.samples.begin());
    std::fill(record.samples.begin() + static_cast<std::ptrdiff_t>(length), record.samples.end(), 0);

    // The captured samples, from which every later scale and position is worked out.
    for (std::size_t i = 0; i < length; ++i)
        data.samples[i] = static_cast<Code>(std::min<int>(parsed.samples[i], MaxCode));
    // The whole memory length, also of a roll record that had not filled its screen: such a record holds its points
    // at the end, behind a blank head, so a record cut to its last dot would draw the head and lose the points.
    data.recordLength = parsed.memoryLength;
    data.timebaseIndex = parsed.captureTimebaseIndex < 0 ? parsed.timebaseIndex : parsed.captureTimebaseIndex;
    // A time record that is longer than its screen keeps the samples per point of its capture, so that it is drawn at
    // its own timebase and not squeezed onto one screen. Other records span the screen.
    const bool ownStep = !IsSpectrum(parsed.kind) && parsed.displayStep >= 1 &&
                         parsed.displayStep * WindowPoints < static_cast<float>(parsed.memoryLength);
    data.samplesPerPoint = ownStep ? parsed.displayStep : static_cast<float>(parsed.memoryLength) / WindowPoints;
    data.triggerSample = parsed.horizontalBase;  // the capture showed the middle of its data
    data.triggerFraction = parsed.interpolationDistance;
    data.centredStart = 0;
    data.interpolationClass = parsed.sincMode;
    data.scaleIndex = parsed.verticalScaleIndex;
    data.finePercent = parsed.verticalFineNumber;
    data.position = parsed.verticalPosition;
    data.probeIndex = parsed.probeRatioIndex;
    data.unitIndex = static_cast<int>(parsed.probeType);
    data.updateCount = 1;

    Ref_UpdatePositionText(reference);
    Ref_UpdateHorPositionText(reference);
    PublishProperties(reference, origin);
    Ref_ConvertForDisplay(RefConvert::One, reference);
    record.displayStep = data.shownRatio;
    if (RefShown(reference)) {
        Hw_SetTraceLayerEnable(reference, true);
        Ovl_RequestRefMarker(reference);
    }
    Menu_RequestBottomItemRedraw(reference + 1);
    RedisplayReference(reference);
    return true;
}

void Ref_RefreshDependentMath(int reference) {
    if (MathSettings.shown != 1) return;
    const TraceSource source = ReferenceSource(reference);
    // An FFT, or a formula whose outermost operation is one, has a single source.
    const bool uses = Math_GetPrimarySource() == source || (!Math_IsFftKind() && Math_GetSecondarySource() == source);
    if (!uses) return;
    Acq_PlainPassAndWait(AcqJob::MathRecompute);
    Acq_PlainPassAndWait();  // the math stage runs in the turn after the pass that took the request
}

void Ref_ClearRecord(int reference) {
    if (reference >= 0 && reference < MaxReferences) Ref_ResetSlotHeader(RefRecords[reference]);
}

void Ref_ResetSlotHeader(WaveformHeader& header) {
    const std::int32_t baseScale = header.verticalBaseScale;
    header = WaveformHeader{};
    header.verticalBaseScale = baseScale;
    header.triggerLevel = "0V";
    header.horizontalScale = header.horizontalOldScale = "200us";
    header.verticalScale = "500mV";
    header.probeRatio = "1";
    header.verticalUnit = "V";
    header.horizontalUnit = "S";
    header.sincMode = 1;
    header.dateAndTime = "----";
    header.date = header.time = "----";
    header.sampleRateText = "----";
    header.firmware = "V0.00";
    header.verticalPositionText = "0V";
    header.horizontalPositionText = header.horizontalOldPositionText = "0s";
    header.validMark = ValidHeaderMark;  // the mark of a header that has been written
    header.displayStep = 20.0f;
}

int Ref_Selected() {
    const int key = MenuKeyState[BottomMenu::Reference].selectedKey;
    return key >= 1 && key <= MaxReferences ? key - 1 : -1;
}

void Ref_FitSplitLayout() {
    if (DisplaySettings.displayLayout != DisplayLayout::TwoWindows) return;
    // A third window that shows something needs the four-window layout.
    Acq_RequestWindowMode(AcqLayout::SplitWindows);
    if (Menu_CountShownSlots() > 2) {
        Hw_SetDisplayMode(ViewKind::FourWindows);
        Menu_ResetAfterModeChange();
    }
    Acq_RestartAndWait();
}

bool Ref_SelectToggle(int reference) {
    if (reference < 0 || reference >= MaxReferences) return true;
    const int n = reference + 1;
    if (RefusedInZoom(reference)) return true;
    // The XY view and the analog view of the digital channels show no references.
    if (DisplayModeState == DisplayMode::Xy || La_AnyAnalogViewOn()) {
        Msg_Show(Message::NotInThisMode);
        return true;
    }
    if (!RefSaved(reference)) return true;

    auto& shown = SaveRecallSettings.refShown[static_cast<std::size_t>(reference)];
    const bool old = shown != 0;
    const WindowCursorCase cursorCase = CursorCaseOf(reference);
    const TraceSource firstWindowRef = Menu_GetShownRefOfSlot(0);
    const int selected = Ref_Selected() + 1;
    bool moved = false;
    int movedTo = -1;
    if (selected == n) {
        shown = !old;
        for (int other = 0; other < MaxReferences; ++other) {
            if (!RefShown(other)) continue;
            MenuState.pendingSide = SideMenu::Ref1 + other;
            MenuState.previousSide = MenuState.side;
            SelectWithItsMenu(other);
            moved = true;
            movedTo = other;
            break;
        }
    } else {
        shown = 1;
    }
    Ref_FitSplitLayout();
    if ((cursorCase == WindowCursorCase::PartnerKeepsCursors && shown == 0) ||
        (cursorCase == WindowCursorCase::JoinsWindowWithCursors && shown != 0)) {
        // The windows' readouts start over: the grids redrawn below ask for each window's again.
        WaveAreaRequestFlags.store(WaveArea::PaintAllCursorBars | WaveArea::CloseAllCursorBars);
        LayoutRequestFlags.raise(LayoutRequest::Grids);
    }
    // The two windows' channels, before the layers and windows below read them; the XY view keeps the ones before.
    DisplaySettings.previousSplitWindowSource = DisplaySettings.splitWindowSource;
    DisplaySettings.splitWindowSource = {Menu_GetShownChannelOfSlot(0), Menu_GetShownChannelOfSlot(1)};
    Disp_SelectXyPair(XySourceKind::Reference, reference + 1, shown != 0);

    if ((shown != 0) != old) {
        Ovl_RequestRefMarker(reference);
        // Converted before its layer is switched, which has the acquisition side program the trace.
        Ref_ConvertForDisplay(RefConvert::One, reference);
        Hw_SetTraceLayerEnable(reference, shown != 0);
        Ref_RequestTraceRefresh();
        // A split window that shows nothing any more takes its cursors away with it.
        const bool windowEmptied = old && Channels[static_cast<std::size_t>(reference)].display == 0;
        if (windowEmptied) PickWindowAfterEmptied(reference, firstWindowRef);
    }

    const std::optional<TraceSource> fallback = ChooseSplitWindow(reference, shown != 0);
    if (shown != 0) {
        DisplaySettings.selectedTrace = ReferenceSource(reference);
    } else {
        WaveAreaRequestFlags.raise(WaveArea::PaintAllCursorBars | WaveArea::CloseAllCursorBars);
        DisplaySettings.selectedTrace = SelectionAfterHiding(fallback, movedTo, cursorCase);
    }
    if (Disp_IsSplitLayout()) Disp_RebuildPanels(Panel::AcqStateAll);
    Disp_RebuildPanels(PanelsAfterRefKey);
    PanelPaintFlags.raise(Panel::References);
    LayoutRequestFlags.raise(LayoutRequest::Frames);
    PointCursorsAt(DisplaySettings.selectedTrace);
    ReorderTraces();
    WaveAreaRequestFlags.raise(WaveArea::PaintCursorBar | WaveArea::CloseCursorBar);
    OverlayRefreshBits.raise(OverlayRefresh::AllChannels | OverlayRefresh::ChannelLabels |
                             OverlayRefresh::AllReferences | OverlayRefresh::RefLabels);
    return moved;
}

void Ref_HideAll() {
    for (int reference = 0; reference < MaxReferences; ++reference) {
        if (!RefShown(reference)) continue;
        Hide(reference);
        Deselect();
    }
    DisplaySettings.selectedTrace = Chan_GetFirstShownTrace();
    ReorderTraces();
}

bool Ref_CheckXyPair12() { return CheckXyPairOf(0); }
bool Ref_CheckXyPair34() { return CheckXyPairOf(2); }

void Ref_CheckXyPairs() {
    Ref_CheckXyPair12();
    Ref_CheckXyPair34();
}

std::string Ref_FormatScale(int reference) {
    if (reference < 0 || reference >= MaxReferences) return {};
    return Ref_FormatScale(static_cast<const WaveformHeader&>(RefRecords[reference]));
}

bool Ref_StepScale(int reference, int steps) {
    WaveformRecord& record = RefRecords[reference];
    const TraceSource source = ReferenceSource(reference);
    if (IsMathKind(record.kind)) {
        const int wanted = record.verticalScaleIndex + steps;
        if (!Ref_IsScaleIndexValid(record, wanted)) return false;
        record.verticalScaleIndex = static_cast<std::int16_t>(wanted);
        record.verticalScale = Ref_GetScaleText(record, wanted);
    } else {
        Ref_StepFineScale(record, steps);
        Chan_SetSourceProperty(source, Index(ReferenceProperty::FinePercent), record.verticalFineNumber);
    }
    Chan_SetSourceProperty(source, Index(ReferenceProperty::ScaleIndex), record.verticalScaleIndex);
    RescaleStored(reference);
    RefreshAfterVerticalChange(reference);
    Menu_RequestSideItemRedraw(1);
    return true;
}

void Ref_MovePosition(int reference, int codes) {
    WaveformRecord& record = RefRecords[reference];
    record.verticalAdjustment = static_cast<std::int16_t>(record.verticalAdjustment + codes);
    Chan_SourceProperties(ReferenceSource(reference)).position =
        static_cast<std::int16_t>(record.verticalPosition + record.verticalAdjustment);
    RescaleStored(reference);
    RefreshAfterVerticalChange(reference);
    if (SideMenuIsOf(reference)) Menu_RequestSideItemRedraw(1);
}

void Ref_UpdatePositionText(int reference) {
    WaveformRecord& record = RefRecords[reference];
    if (IsSpectrum(record.kind)) return;
    record.verticalPositionText = Ref_PositionText(record);
}

bool Ref_StepTimebase(int reference, int steps) {
    WaveformRecord& record = RefRecords[reference];
    const int wanted = record.timebaseIndex + steps;
    const bool expanded = MainRecord(reference).expansion >= MaxExpansionToSpeedUp;
    if (wanted < 0 || wanted > TbMaxIndex || (wanted < record.timebaseIndex && expanded)) return false;
    Ref_SetTimebaseIndex(reference, wanted);
    RefreshAfterHorizontalChange(reference);
    return true;
}

void Ref_MoveHorPosition(int reference, int points) {
    WaveformRecord& record = RefRecords[reference];
    record.horizontalAdjustment = SaturateCast<std::int32_t>(std::int64_t{record.horizontalAdjustment} + points);
    Chan_SourceProperties(ReferenceSource(reference)).horizontalPosition =
        SaturateCast<std::int32_t>(std::int64_t{record.horizontalBase} + record.horizontalAdjustment);
    Ref_UpdateHorPositionText(reference);
    RefreshAfterHorizontalChange(reference);
    OverlayRefreshBits.raise(NthFlag(OverlayRefresh::Ref1Horizontal, reference));
}

void Ref_UpdateHorPositionText(int reference) {
    WaveformRecord& record = RefRecords[reference];
    record.horizontalPosition =
        SaturateCast<std::int32_t>(std::int64_t{record.horizontalBase} + record.horizontalAdjustment);
    record.horizontalPositionText = Hor_PointsTimeText(record.horizontalPosition, record.timebaseIndex);
}

void Ref_VerticalKnob(int reference, int count) {
    if (RefVertKnobTarget == RefVerticalTarget::Scale) {
        Ref_StepScale(reference, -count);
    } else {
        Ref_MovePosition(reference, -count);
        Ref_UpdatePositionText(reference);
        Ovl_RequestRefMarker(reference);
    }
    Cursor_RefreshForSource(ReferenceSource(reference));
}

void Ref_HorizontalKnob(int reference, int count) {
    if (DisplayModeState == DisplayMode::Xy) return;
    if (RefHorKnobTarget == RefHorizontalTarget::Timebase) {
        Ref_StepTimebase(reference, -count);
    } else {
        Ref_MoveHorPosition(reference, -count);
    }
    // The panels that show a time follow the reference's; its own boxes are asked for by the step itself.
    PanelPaintFlags.raise(Panel::ShownPanels);
}

void Ref_ServiceOverRangeNotice() {
    if (AcqWindowState() != DisplayMode::Zoom) return;
    std::string names;
    for (int reference = 0; reference < MaxReferences; ++reference) {
        if (!RefShown(reference) || (RefOverRangeMask >> reference & 1) == 0) continue;
        Hide(reference);
        names += (names.empty() ? "REF" : ",REF") + std::to_string(reference + 1);
    }
    RefOverRangeMask = 0;
    if (names.empty()) return;
    DisplaySettings.selectedTrace = Chan_GetFirstShownTrace();
    PointCursorsAt(DisplaySettings.selectedTrace);
    ReorderTraces();
    AcqRefRedisplay.raise(RefRedisplay::Requested);
    if (MenuState.bottom == BottomMenu::Reference) {
        Menu_RequestListClose();
        Menu_RequestSideMenuClose();
        Menu_RequestBottomMenuClose();
        // The menu comes back without the side menu of a reference that is no longer shown.
        Menu_RequestBottomMenuSwitch();
    }
    // The references went off screen by themselves: the notice stays until the user has seen it.
    Msg_Show(Message::OperationOverRange, names, MessageTime::UntilClosed);
}
