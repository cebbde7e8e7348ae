// The mask test's state: the masks in force, the run on every acquisition, the counts, the follow-ups of a violation,
// the drawing of the masks and of the ratio, and the mask file.
#include "scope/apps/limits/mask_test.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/files.h"
#include "platform/kit/kit.h"
#include "scope/acq/display_record.h"
#include "scope/acq/engine_state.h"
#include "scope/acq/placement.h"
#include "scope/acq/requests.h"
#include "scope/apps/limits/gng_engine.h"
#include "scope/apps/limits/mask_menus.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/scale.h"
#include "scope/hw/display_images.h"
#include "scope/seams/limit_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/quick_save.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/waveform_actions.h"
#include "scope/ui/gui.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/vertical/channel_settings.h"

namespace {

// The limits that the acquisition thread tests against. A new mask is built aside and then put in their place, so a
// test never sees half of one.
struct MaskInForce {
    // Holds the per-column limits of the tolerance mask beside those of the areas. Both live in
    // one object so that a change to one carries the other over unaltered.
    ColumnLimits band;
    AreaLimits areas;
};
std::mutex InForceLock;
std::shared_ptr<const MaskInForce> InForce = std::make_shared<MaskInForce>();

// Hands out shared ownership, not a reference: the acquisition thread can finish a test on the
// mask it took even when the UI thread puts a new one in force meanwhile. The old mask is freed
// when its last holder lets go. The pointer is never null, since it starts with an empty mask.
std::shared_ptr<const MaskInForce> CurrentMask() {
    const std::scoped_lock lock(InForceLock);
    return InForce;
}

// Copies the mask in force, lets `change` alter the copy, then swaps it in. The lock is held for
// the copy of the pointer and for the swap but not in between, so two changes at once would lose
// one of them; changes must come from one thread.
template <class Change>
void ChangeMask(Change change) {
    auto next = std::make_shared<MaskInForce>(*CurrentMask());
    change(*next);
    const std::scoped_lock lock(InForceLock);
    InForce = std::move(next);
}

// The drawing.
constexpr GrBox MaskWindowBox{24, 18, 751, 401};
constexpr GrColour MaskBackground = SeeThroughColour;
constexpr GrColour AreaGrey = Rgb(200, 200, 200);
constexpr GrColour SelectedVertexColour = Colour::Red;
constexpr GrColour VertexColour = Rgb(0, 0, 255);
constexpr GrColour RatioInk = Colour::Maroon;
constexpr GrXy RatioPlace{30, 350};
// Code 228 falls on y 0 and, at two pixels a code, code 28 on (228 - 28) * 2 = 400, the bottom of
// the grid.
constexpr int TopCodeOnScreen = 228;  // the code at the top of the grid
constexpr int PixelsPerCode = 2;
constexpr int PixelsPerFourColumns = 3, ColumnsPerGroup = 4;
constexpr int GridPixelHeight = 400;

// One window serves the band, the areas and the vertices alike, so one of them must be erased
// before another can be drawn.
DrawableId MaskWindow = DrawableId::None;
bool VerticesDrawn = false;
// What stands on the screen now. Its length tells how many spaces are needed to wipe it; it is
// empty when nothing has to be wiped.
std::string RatioTextShown;

// Turns a vertex, counted from the centre of the grid with y upwards, into a pixel of the mask
// window. The product comes before the division to keep the precision: 1000 columns from the left
// edge give 1000 * 3 / 4 = 750. A y of 100 gives 200 - 2 * 100 = 0, the top.
GrXy PixelOf(const MaskPoint& point) {
    return {(point.x + CentreColumn) * PixelsPerFourColumns / ColumnsPerGroup,
            GridPixelHeight / 2 - PixelsPerCode * point.y};
}

// The draw requests wait on this: a request stays raised until the old mask window is gone and the
// help is closed.
bool CanDraw() { return !Gui_WindowExists(MaskWindow) && !Help_IsOpen(); }

// Overwrites the id of the window, so an earlier mask window must have been destroyed before this
// is called, or nothing could erase it any more.
void OpenMaskWindow() {
    MaskWindow = GrNewWindowEx(MainWindow, MaskWindowBox, MaskBackground);
    GrMapWindow(MaskWindow);
}

void DrawBand() {
    const auto mask = CurrentMask();
    const auto upper = Mask_PixelLimits(mask->band.upper);
    const auto lower = Mask_PixelLimits(mask->band.lower);
    OpenMaskWindow();
    std::vector<GrXy> above, below;
    for (int i = 0; i < MaskPixelColumns; ++i) {
        above.push_back({i, (TopCodeOnScreen - upper[i]) * PixelsPerCode});
        below.push_back({i, (TopCodeOnScreen - lower[i]) * PixelsPerCode});
    }
    // Each outline runs left to right along its limit and is closed through the two corners of its
    // edge of the grid. What gets filled is therefore the forbidden ground above the upper limit
    // and below the lower one, and the band between them stays see-through.
    above.insert(above.end(), {{MaskPixelColumns, 0}, {0, 0}});
    below.insert(below.end(), {{MaskPixelColumns, GridPixelHeight}, {0, GridPixelHeight}});
    GrSetGCForeground(Gui_GcDraw, AreaGrey);
    GrFillPoly(MaskWindow, Gui_GcDraw, above);
    GrFillPoly(MaskWindow, Gui_GcDraw, below);
    // The two shown flags exclude each other: the test, the repaint and the erasing pick the kind
    // of mask by them.
    MaskSettings.toleranceMaskShown = 1;
    MaskSettings.userMaskShown = 0;
}

// Draws from the settings, while the test uses the limits last built from them.
// Mask_CreateUserMask and Mask_LoadFile therefore build the limits before they ask for this
// drawing.
void DrawAreas() {
    OpenMaskWindow();
    GrSetGCForeground(Gui_GcDraw, AreaGrey);
    for (MaskArea& area : MaskSettings.areas) {
        std::vector<GrXy> polygon;
        for (const MaskPoint& point : area.points) {
            if (point.used == 1) polygon.push_back(PixelOf(point));
        }
        area.usedCount = static_cast<std::uint8_t>(polygon.size());
        // Too few used points enclose no area, so such an entry is passed over. One drawable area
        // is enough to make the user mask count as shown.
        if (polygon.size() < MinPolygonPoints) continue;
        GrFillPoly(MaskWindow, Gui_GcDraw, polygon);
        MaskSettings.userMaskShown = 1;
        MaskSettings.toleranceMaskShown = 0;
    }
    if (MaskSettings.userMaskShown != 1) {
        MaskSettings.toleranceMaskShown = 0;
        Msg_Show(Message::CheckMaskPoints);
    }
}

// Marks the used points of the selected area, each as a cross of five pixels. Neither shown flag
// is set, as vertices alone are no mask to test against; VerticesDrawn is what records that the
// window holds them.
void DrawVertices() {
    OpenMaskWindow();
    const MaskArea& area = MaskSettings.areas[MaskSettings.selectedArea - 1];
    for (int p = 0; p < MaskPointsPerArea; ++p) {
        if (area.points[p].used != 1) continue;
        const GrXy at = PixelOf(area.points[p]);
        // The selected point and area are counted from 1 in the settings, the arrays from 0.
        GrSetGCForeground(Gui_GcDraw, p + 1 == MaskSettings.selectedPoint ? SelectedVertexColour : VertexColour);
        for (const GrXy step : {GrXy{0, 0}, GrXy{1, 0}, GrXy{-1, 0}, GrXy{0, 1}, GrXy{0, -1}}) {
            GrPoint(MaskWindow, Gui_GcDraw, at.x + step.x, at.y + step.y);
        }
    }
    VerticesDrawn = true;
}

std::string RatioText() {
    return Translate(N_("Ratio:")) + " " + std::to_string(MaskSettings.failCount) + "/" +
           std::to_string(MaskSettings.totalCount);
}

// The ratio lies over the grid, inside the mask window when there is one, which would otherwise cover it.
struct RatioCanvas {
    DrawableId window;
    GrXy at;
};
RatioCanvas RatioPlaceNow() {
    if (!Gui_WindowExists(MaskWindow)) return {MainWindow, RatioPlace};
    // The same place on the screen in the mask window's own coordinates: 30 - 24 = 6 and 350 - 18
    // = 332.
    return {MaskWindow, {RatioPlace.x - MaskWindowBox.x, RatioPlace.y - MaskWindowBox.y}};
}

void DrawRatioText() {
    // A request that arrives with the test off and the menu closed draws nothing, so a late result
    // can't bring the ratio back after the menu has gone.
    if (MaskSettings.running != 1 && !Mask_IsMenuOpen()) return;
    MaskSettings.ratioShown = 1;
    const auto [window, at] = RatioPlaceNow();
    const std::string text = RatioText();
    GrSetGCForeground(Gui_GcAux, RatioInk);
    GrSetGCBackground(Gui_GcAux, MaskBackground);
    // With the background in use, each character paints its whole cell, so the new text replaces
    // the old without an erase. That covers only as many cells as the new text has: after a reset
    // "12/340" becomes "0/0" and three cells would keep old digits.
    GrSetGCUseBackground(Gui_GcAux, true);
    // A shorter text first clears the longer one.
    if (text.size() < RatioTextShown.size())
        GrText(window, Gui_GcAux, at.x, at.y, std::string(RatioTextShown.size(), ' '));
    GrText(window, Gui_GcAux, at.x, at.y, text);
    RatioTextShown = text;
}

// Wipes by writing as many spaces as the shown text has characters. The record is emptied
// afterwards, so a second call returns early.
void EraseRatioText() {
    MaskSettings.ratioShown = 0;
    if (RatioTextShown.empty()) return;
    const auto [window, at] = RatioPlaceNow();
    GrSetGCForeground(Gui_GcAux, MaskBackground);
    GrSetGCBackground(Gui_GcAux, MaskBackground);
    GrText(window, Gui_GcAux, at.x, at.y, std::string(RatioTextShown.size(), ' '));
    RatioTextShown.clear();
}

// The caller passes the flag of the mask it wants gone, and it is cleared only when the window is
// really destroyed. While the help is open the window is left alone.
void EraseMaskWindow(std::uint8_t& shownFlag) {
    if (!Gui_WindowExists(MaskWindow) || Help_IsOpen()) return;
    shownFlag = 0;
    Gui_DestroyWindow(MaskWindow);
    Disp_RequestPanelsRepaint();
}

bool StopsOnViolation() { return MaskSettings.continueOnViolation == 0; }

}  // namespace

// What a channel shows across the screen. The records are the acquisition thread's; on the UI thread they are read as
// they stand.
ScreenSamples Limits_ScreenOf(int channel) {
    // The result refers to samples in the acquisition's buffers and copies none, so it is for use
    // at once and not for keeping. A channel without data gives an empty result.
    const DisplayRecord& record = AcqDisplayRecords[channel];
    if (!record.hasData()) return {};
    // Without a whole ratio the display points themselves are judged, one for each column.
    if (record.wholeRatio == 0) {
        return {.samples = std::span<const Code>(record.points).first(LimitColumns), .ratio = 1, .points = true};
    }
    const RecordView view = Acq_ViewOfRecord(record);
    const std::span<const Code> samples = HasChannel(AcqWorkBufferMask, channel)
                                              ? std::span<const Code>(AcqChannelWorkBuffers[channel])
                                              : std::span<const Code>(ReadoutOf(record));
    // Start and span are held inside the samples present, the span measured from the clamped
    // start. With 1000 samples, a start of 900 and a span of 300 give the last 100; a start beyond
    // the end gives an empty span instead of a read past it.
    const auto start = static_cast<std::size_t>(std::clamp<int>(view.start, 0, static_cast<int>(samples.size())));
    const auto span = static_cast<std::size_t>(std::clamp<int>(view.span, 0, static_cast<int>(samples.size() - start)));
    return {.samples = samples.subspan(start, span), .ratio = record.shownRatio, .recordLength = record.recordLength};
}

bool Mask_IsMenuOpen() { return MenuState.bottom == BottomMenu::MaskTest; }

void Mask_OpenMenu() {
    // Read before the menus are closed, because the answer decides below between a fresh opening
    // and keeping the menu.
    const bool open = Mask_IsMenuOpen();
    Menu_CloseAll();
    MenuKeyState[BottomMenu::MaskTest] = {};
    if (!open) return Menu_OpenAppMenu(BottomMenu::MaskTest);
    // The menu stays on the screen: the mask and the test go on.
    MenuCloseRequests.clear(MenuCloseRequest::Bottom);
    MenuState.pendingBottom = BottomMenu::MaskTest;
}

// The drawn state doubles as the state in force: a mask whose flag is cleared is no longer tested,
// even though its limits stay in InForce.
bool Mask_HasMask() { return MaskSettings.toleranceMaskShown == 1 || MaskSettings.userMaskShown == 1; }

// The range is checked before the index is used, so a source that is no channel simply counts as
// not shown.
bool Mask_IsChannelShown(int channel) { return channel >= 0 && channel < MaxChannels && Channels[channel].display; }

bool Mask_IsRefusedView() {
    const DisplayMode mode = DisplayModeState;
    return mode == DisplayMode::Zoom || mode == DisplayMode::Xy || mode == DisplayMode::Spectrum ||
           SegmentStatSettings.on || BusDecodeSettings.on[0];
}

// The job is raised before the restart, so that it is already pending when the acquisition starts
// over.
void Mask_RequestAcqRestart() {
    AcqRequest.raise(AcqJob::MaskTest);
    Acq_RestartAndWait();
}

// Does nothing when no test runs, so callers may use it freely before changing a mask. The flag
// falls before the restart, so the acquisitions after it are not tested. The counts are kept.
void Mask_StopRunningTest() {
    if (MaskSettings.running != 1) return;
    MaskSettings.running = 0;
    Menu_RequestBottomItemRedraw(MaskTestKey);
    Mask_RequestAcqRestart();
}

void Mask_ToggleTest() {
    if (Mask_IsRefusedView()) return Msg_Show(Message::NotInThisMode);
    if (!Mask_IsChannelShown(MaskSettings.source)) {
        return Msg_Show(Message::TurnOnNamedFirst, "CH" + std::to_string(MaskSettings.source + 1));
    }
    if (!Mask_HasMask()) return Msg_Show(Message::CreateMaskFirst);
    const bool start = MaskSettings.running != 1;
    // REF1 and REF2 get their own contents back before a test begins.
    if (start && MaskSettings.limitsInReferences == 1) Mask_ReleaseRefMirror();
    // Every start and stop begins a new series of mask folders for the saves on violation.
    Save_ResetMaskFolder(start);
    MaskSettings.running = start ? 1 : 0;
    // A follow-up left over from an earlier violation would make Mask_TestAcquisition return
    // without counting, and a pause left set would hold the acquisition. Both are lifted before
    // the new run.
    MaskRequests.clear(MaskRequest::StopFollowUp | MaskRequest::SaveFollowUp);
    AcqPauseFlag = false;
    // Mask_TestAcquisition switches the test off when it finds the acquisition stopped, so a start
    // from the stopped state sets it running.
    if (start && Hor_IsStopped()) {
        Hor_RunStop(RunRequest::Run);
        Acq_RestartAndWait();
    }
    if (!Hor_IsStopped() && !Hor_StepScale(0)) Acq_RestartAndWait();
    Menu_RequestBottomItemRedraw(MaskTestKey);
    Mask_RequestAcqRestart();
}

// Counts first and formats afterwards, so the texts already include this result.
void Mask_CountResult(TestResult result, std::string& failText, std::string& totalText) {
    Limits_Count(result, MaskSettings.failCount, MaskSettings.totalCount);
    failText = std::to_string(MaskSettings.failCount);
    totalText = std::to_string(MaskSettings.totalCount);
}

// Zeroes the counts whether or not a test runs. The new ratio isn't drawn here but asked for, and
// appears at the next UI turn if DrawRatioText finds the test on or the menu open.
void Mask_ResetRatio() {
    MaskSettings.failCount = MaskSettings.totalCount = 0;
    std::string fails, total;
    Mask_CountResult(TestResult::None, fails, total);
    MaskRequests.raise(MaskRequest::DrawRatio);
}

namespace {

// What REF1 and REF2 were before they showed the band, to be put back when they stop showing it.
struct MirroredReference {
    bool saved = false;
    bool shown = false;
};
std::array<MirroredReference, 2> BeforeMirror;
constexpr std::array<int, 2> MirrorReferences{0, 1};  // REF1 the upper limit, REF2 the lower

void MirrorBand(const ColumnLimits& band) {
    for (const int reference : MirrorReferences) {
        // The state is noted only when the band isn't in the references yet. At the knob's next
        // step they already hold the band, and noting them again would lose what the user had
        // there.
        if (MaskSettings.limitsInReferences != 1) BeforeMirror[reference] = {RefSaved(reference), RefShown(reference)};
    }
    // Both results are taken before they are combined, so a failure or success of the first never
    // skips the second reference. One that shows the band is enough to require a release later.
    const bool upper = Limits_ShowInReference(MirrorReferences[0], band.upper, MaskSettings.toleranceSource);
    const bool lower = Limits_ShowInReference(MirrorReferences[1], band.lower, MaskSettings.toleranceSource);
    // The references hold the band only for show: they have no file of it.
    for (const int reference : MirrorReferences) SaveRecallSettings.refSaved[reference] = BeforeMirror[reference].saved;
    if (upper || lower) MaskSettings.limitsInReferences = 1;
}

}  // namespace

void Mask_BuildToleranceMask(bool show) {
    const ScreenSamples screen = Limits_ScreenOf(MaskSettings.toleranceSource);
    const ColumnLimits band =
        Mask_ToleranceLimits(screen, MaskSettings.horizontalTolerance, MaskSettings.verticalTolerance);
    // Only the band is replaced; the area limits are carried over by ChangeMask.
    ChangeMask([&](MaskInForce& mask) { mask.band = band; });
    if (!show) return;
    // The knob's new band: REF1 and REF2 show it; the mask in force is drawn anew.
    MirrorBand(band);
    if (MaskSettings.toleranceMaskShown == 1) MaskRequests.raise(MaskRequest::Repaint);
}

// Gives REF1 and REF2 back. A reference that had been saved is read again from its own file; one
// that had not been saved, or whose file can't be read, ends cleared and hidden. The band
// overwrote its record, so there is nothing else to restore it from.
void Mask_ReleaseRefMirror() {
    if (MaskSettings.limitsInReferences != 1) return;
    MaskSettings.limitsInReferences = 0;
    for (const int reference : MirrorReferences) {
        SaveRecallSettings.refShown[reference] = BeforeMirror[reference].shown ? 1 : 0;
        if (!BeforeMirror[reference].saved ||
            !Recall_ReadWaveformFile(Ref_OwnFilePath(reference), reference, RefStore::Keep)) {
            Ref_ClearRecord(reference);
            SaveRecallSettings.refSaved[reference] = 0;
            SaveRecallSettings.refShown[reference] = 0;
        }
        // Comes last for each reference, because the visibility may just have been withdrawn by a
        // failed read.
        Hw_SetTraceLayerEnable(reference, RefShown(reference));
    }
    Disp_RequestFullRepaint();
}

void Mask_CreateToleranceMask() {
    if (Mask_IsRefusedView() || Hor_IsRolling()) return Msg_Show(Message::NotInThisMode);
    if (!Mask_IsChannelShown(MaskSettings.toleranceSource)) return;
    Mask_BuildToleranceMask(false);
    Mask_ReleaseRefMirror();
    Mask_StopRunningTest();
    // Both erasures are asked for because the window may hold either kind of mask. The drawing
    // waits until that window is gone.
    MaskRequests.raise(MaskRequest::EraseBand | MaskRequest::EraseAreas | MaskRequest::DrawBand);
}

void Mask_BuildAreaLimits() {
    const AreaLimits areas = Mask_AreaLimits(MaskSettings.areas);
    ChangeMask([&](MaskInForce& mask) { mask.areas = areas; });
}

void Mask_CreateUserMask() {
    if (Mask_IsRefusedView()) return Msg_Show(Message::NotInThisMode);
    Mask_BuildAreaLimits();
    Mask_StopRunningTest();
    MaskRequests.raise(MaskRequest::EraseBand | MaskRequest::EraseAreas | MaskRequest::DrawAreas);
}

// Changes the settings and the drawing but not the limits in force: those follow when
// Mask_BuildAreaLimits next runs. The vertices replace whatever the mask window showed.
void Mask_ToggleSelectedPoint() {
    MaskPoint& point = MaskSettings.areas[MaskSettings.selectedArea - 1].points[MaskSettings.selectedPoint - 1];
    point.used = point.used == 1 ? 0 : 1;
    MaskRequests.raise(MaskRequest::EraseAreas | MaskRequest::DrawVertices);
}

// ---- The acquisition thread

void Mask_TestAcquisition() {
    if (MaskSettings.running != 1) {
        if (Mask_IsMenuOpen()) Menu_RequestBottomItemRedraw(MaskTestKey);
        return;
    }
    if (Hor_IsStopped()) {
        MaskSettings.running = 0;
        if (Mask_IsMenuOpen()) Menu_RequestBottomItemRedraw(MaskTestKey);
        return;
    }
    // Held while a violation waits for its follow-up: nothing is counted.
    if (MaskRequests.test(MaskRequest::SaveFollowUp) || MaskRequests.test(MaskRequest::StopFollowUp)) return;

    // Taken once and held to the end, so the whole acquisition is judged against one mask even if
    // the UI thread swaps it.
    const auto mask = CurrentMask();
    const ScreenSamples screen = Limits_ScreenOf(MaskSettings.source);
    bool violated = false;
    if (MaskSettings.toleranceMaskShown == 1) {
        violated = Mask_LeavesBand(screen, mask->band);
    } else if (MaskSettings.userMaskShown == 1) {
        violated = Mask_EntersArea(screen, mask->areas, Acquire.waveStyle == WaveStyle::Vectors);
    } else {
        // Without a mask in force an acquisition neither passes nor fails, so the total stays as
        // it is.
        return;
    }
    Limits_Count(violated ? TestResult::Failed : TestResult::Passed, MaskSettings.failCount, MaskSettings.totalCount);
    if (violated) {
        // The acquisition holds here; the UI turn stops it or saves, and lets it go on.
        if (StopsOnViolation()) {
            // The pause is set before the request is raised. The other way round, the UI turn
            // could serve the request and lift the pause first, and the pause set afterwards would
            // hold the acquisition with nobody left to release it.
            MaskSettings.running = 0;
            AcqPauseFlag = true;
            MaskRequests.raise(MaskRequest::StopFollowUp);
            Menu_RequestBottomItemRedraw(MaskTestKey);
        }
        // Independent of the stop: with both settings on, one violation raises both follow-ups,
        // and Mask_ServiceDraw saves before it stops.
        if (MaskSettings.saveOnViolation == 1) {
            AcqPauseFlag = true;
            MaskRequests.raise(MaskRequest::SaveFollowUp);
        }
    }
    MaskRequests.raise(MaskRequest::DrawRatio);
}

// ---- The UI turn

// The ratio of a running test is asked to go. So is the mask: it lies in a window of its own, which the repaint of
// the whole screen after the default setup leaves in place, and with the settings gone it is no longer in force.
void Mask_PrepareDefaultSetup() {
    if (Mask_IsTestOn()) MaskRequests.raise(MaskRequest::EraseRatio);
    if (Gui_WindowExists(MaskWindow)) MaskRequests.raise(MaskRequest::EraseBand | MaskRequest::EraseAreas);
}

// Keeps the test in step with the menu at each UI turn. With the menu open it only tidies up; once
// the menu is closed it ends the test, gives the references back and asks for the ratio and the
// mask to be erased.
void Mask_ServiceMenuState() {
    // The window kit keeps no pixels of what is covered, so the mask is drawn again when a side menu goes or comes.
    static SideMenu sideOverMask = SideMenu::None;
    if (MenuState.side != sideOverMask) {
        sideOverMask = MenuState.side;
        if (Gui_WindowExists(MaskWindow)) MaskRequests.raise(MaskRequest::Repaint);
    }
    if (Mask_IsMenuOpen()) {
        const bool tolerancePage = MenuState.side == SideMenu::MaskAuto || MenuState.side == SideMenu::MaskTolerance;
        // The band is shown in the references only on the two tolerance pages; moving to another
        // page gives them back.
        if (!tolerancePage && MaskSettings.limitsInReferences == 1) Mask_ReleaseRefMirror();
        // The acquisition was stopped by something other than a violation, so the test ends with
        // it. A pending stop follow-up is left to Mask_ServiceDraw.
        if (MaskSettings.running == 1 && Hor_IsStopped() && !MaskRequests.test(MaskRequest::StopFollowUp)) {
            MaskSettings.running = 0;
            Menu_RequestBottomItemRedraw(MaskTestKey);
        }
        return;
    }
    if (MaskSettings.running == 1) {
        MaskSettings.running = 0;
        Mask_RequestAcqRestart();
        if (!Hor_IsStopped() && !Hor_StepScale(0)) Acq_RestartAndWait();
    }
    if (MaskSettings.limitsInReferences == 1) Mask_ReleaseRefMirror();
    if (MaskSettings.ratioShown == 1) MaskRequests.raise(MaskRequest::EraseRatio);
    if (Gui_WindowExists(MaskWindow) && !Help_IsOpen()) {
        // The flags are read here to choose the erasure, so they may be cleared only at the end of
        // the function.
        if (MaskSettings.toleranceMaskShown == 1) {
            MaskRequests.raise(MaskRequest::EraseBand);
        } else if (MaskSettings.userMaskShown == 1) {
            MaskRequests.raise(MaskRequest::EraseAreas);
        }
        // Vertices set neither shown flag, so without this check a window holding only vertices
        // would stay on the screen.
        if (VerticesDrawn) {
            VerticesDrawn = false;
            MaskRequests.raise(MaskRequest::EraseAreas);
        }
    }
    // Leaving the menu takes the mask away: it is in force only while it is drawn.
    MaskSettings.toleranceMaskShown = MaskSettings.userMaskShown = 0;
}

namespace {

// Either request destroys the one mask window; when both are raised, the second finds it gone and
// does nothing more. The vertices go with the window.
void EraseMasksAskedFor() {
    if (MaskRequests.take(MaskRequest::EraseBand)) EraseMaskWindow(MaskSettings.toleranceMaskShown);
    if (MaskRequests.take(MaskRequest::EraseAreas)) {
        EraseMaskWindow(MaskSettings.userMaskShown);
        VerticesDrawn = false;
    }
}

}  // namespace

void Mask_ServiceErase() {
    EraseMasksAskedFor();
    if (MaskRequests.take(MaskRequest::EraseRatio)) {
        EraseRatioText();
        // A drawing of the ratio asked for before this erase is dropped, or it would come back in
        // the same turn.
        MaskRequests.clear(MaskRequest::DrawRatio);
    }
}

void Mask_ServiceDraw() {
    // An erase asked for with a draw since this turn's erase (a file loaded from the browser) goes first, or it would
    // take the new drawing away in the next turn.
    EraseMasksAskedFor();
    // Drawn again in place, with the mask in force unchanged.
    if (MaskRequests.take(MaskRequest::Repaint) && Gui_WindowExists(MaskWindow) && !Help_IsOpen() && !VerticesDrawn) {
        Gui_DestroyWindow(MaskWindow);
        if (MaskSettings.toleranceMaskShown == 1) DrawBand();
        if (MaskSettings.userMaskShown == 1) DrawAreas();
        // The new window doesn't hold the old text, so there is nothing to wipe; the ratio is then
        // written afresh into it.
        RatioTextShown.clear();
        MaskRequests.raise(MaskRequest::DrawRatio);
    }
    // Tested and cleared separately, not taken, so that the request survives a turn in which
    // drawing isn't possible.
    if (MaskRequests.test(MaskRequest::DrawBand) && CanDraw()) {
        MaskRequests.clear(MaskRequest::DrawBand);
        DrawBand();
        RatioTextShown.clear();
        MaskRequests.raise(MaskRequest::DrawRatio);
    }
    if (MaskRequests.test(MaskRequest::DrawAreas) && CanDraw()) {
        MaskRequests.clear(MaskRequest::DrawAreas);
        DrawAreas();
        RatioTextShown.clear();
        MaskRequests.raise(MaskRequest::DrawRatio);
    }
    if (MaskRequests.test(MaskRequest::DrawVertices) && CanDraw()) {
        MaskRequests.clear(MaskRequest::DrawVertices);
        DrawVertices();
    }
    if (MaskRequests.take(MaskRequest::DrawRatio)) DrawRatioText();
    if (MaskRequests.test(MaskRequest::SaveFollowUp)) {
        Msg_CloseBox();
        Save_QuickSave(HardcopyMode::Save, 0);
        // Cleared only after the save: while it is raised, Mask_TestAcquisition counts nothing.
        MaskRequests.clear(MaskRequest::SaveFollowUp);
        // With a stop also pending, the acquisition stays held; releasing it here would let it run
        // on before the stop below.
        if (!MaskRequests.test(MaskRequest::StopFollowUp)) {
            AcqPauseFlag = false;
            Mask_RequestAcqRestart();
        }
    }
    if (MaskRequests.test(MaskRequest::StopFollowUp)) {
        // The stop is made before the pause is lifted, so the acquisition that violated the mask
        // isn't followed by another.
        Hor_RunStop(RunRequest::Stop);
        MaskRequests.clear(MaskRequest::StopFollowUp);
        AcqPauseFlag = false;
        Mask_RequestAcqRestart();
    }
    Limits_ServiceBeeper();
    Gng_ServiceCalls();
    Gng_DrawResultLine();
}

bool Mask_IsTestOn() { return MaskSettings.running == 1; }

// ---- The mask file

bool Mask_SaveFile(std::string_view name) {
    const auto text = Mask_EncodeFile(MaskSettings.areas);
    if (!text) {
        Msg_Show(Message::MaskHasNoPoints);
        return false;
    }
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
    if (!Save_WriteFile(bytes, name, SaveDestination::SaveFolder)) {
        // The general message appears only when the file layer had no message of its own. The
        // error flags are then cleared so that they don't colour a later operation.
        if (!Fm_ShowFileErrorMessage()) Msg_Show(Message::WriteFileError);
        FileErrorFlags.clear();
        return false;
    }
    Msg_Show(Message::MaskSaved, FmCurrentFolder.shownPathOf(name));
    Fm_UpdateDefaultFileName(SaveName::Msk);
    return true;
}

bool Mask_LoadFile(std::string_view name) {
    if (Mask_IsRefusedView()) {
        Msg_Show(Message::NotInThisMode);
        return false;
    }
    // Asking for one byte more than the longest mask file lets a file that is too long be told
    // from one that fits exactly.
    const auto bytes = platform::ReadFile(FmCurrentFolder.pathOf(name), LongestMaskFile + 1);
    if (!bytes) {
        Msg_Show(Message::CannotOpen, FmCurrentFolder.shownPathOf(name));
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    const auto areas = Mask_DecodeFile(text, MaskSettings.areas);
    if (areas) {
        // The settings are replaced only when the whole file decoded, so a refused file leaves no
        // half-loaded areas.
        MaskSettings.areas = *areas;
        MaskSettings.userMaskInSourceUnits = 0;
    }
    if (Mask_IsMenuOpen() || areas) {
        Mask_BuildAreaLimits();
        Mask_StopRunningTest();
        MaskRequests.raise(MaskRequest::EraseAreas | MaskRequest::DrawAreas);
    }
    if (!areas) {
        Msg_Show(Message::NotInThisMode);
        return false;
    }
    Msg_Show(Message::MaskLoaded, FmCurrentFolder.shownPathOf(name));
    return true;
}
