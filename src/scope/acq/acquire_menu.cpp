/*
 * Describes the Acquire menu and its side menus as tables of texts and small functions, and
 * carries out what their keys change. The functions read the shared settings when they are called,
 * so the menus follow changes made elsewhere. A key that alters the capture writes its setting
 * first, then passes it on, restarts the acquisition where needed and raises the flags for
 * repainting. The order matters, because the later steps work from the shared settings and not
 * from arguments alone.
 */
#include "scope/acq/acquire_menu.h"

#include <algorithm>

#include "base/casts.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/core/search_request.h"
#include "scope/display/layout.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/sampling_plan.h"
#include "scope/horizontal/scale.h"
#include "scope/math/fft_settings.h"
#include "scope/math/math_settings.h"
#include "scope/math/math_stage.h"
#include "scope/search/segment_limit.h"
#include "scope/storage/menus/save_menus.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/message_box.h"
#include "scope/ui/split_windows.h"
#include "scope/ui/views.h"

namespace {

// The bottom key names every record length; the side menu offers the first five.
constexpr std::array RecordLengthTexts{"1000", "10k", "100k", "1M", "10M", "20M"};
// These are places in the key list of AcquireMenu, counted from 1. Moving a key there means
// changing its number here.
constexpr int ResetPositionKey = 2;
constexpr int InterpolationKey = 4;
constexpr int ExpandReferenceKey = 7;
// One past the 10M length, so 20M has a text for the bottom key but cannot be picked.
constexpr int CapturedLengthCount = static_cast<int>(RecordLength::Points10M) + 1;  // lengths the acquisition takes
// The place of Average in ModeMenu, counted from 1.
constexpr int AverageKey = 3;
// Averages are kept as a power of two: 8 stands for 256.
constexpr int LargestAverageExponent = 8;

std::string RecordLengthText() {
    const auto index = static_cast<std::size_t>(Acquire.recordLength);
    // A value outside the table gives an empty text; a negative one becomes a huge index and is
    // caught by the same test.
    return index < RecordLengthTexts.size() ? RecordLengthTexts[index] : "";
}

std::string ModeName() {
    switch (Acquire.mode) {
    case AcquireMode::PeakDetect: return N_("Peak Detect");
    case AcquireMode::HighResolution: return N_("Hi Res");
    case AcquireMode::Average: return N_("Average");
    // Covers Sample and every value without a name of its own.
    default: return N_("Sample");
    }
}

std::string AverageCountText(int exponent) {
    // Exponent 4 gives "16". The clamp keeps the shift within 1 to 256.
    return Format("%d", 1 << std::clamp(exponent, 0, LargestAverageExponent));
}

// The averaging in force where the menu shows it: the picked window's while the screen is split.
int ShownAverageExponent() {
    return Disp_IsSplitLayout() ? WindowAcquire[Menu_ModeSlot()].averageIndex : Acquire.averageIndex;
}

// The mode in force, kept in the split slot of the mode channel too.
void RequestAcquireMode() {
    Menu_StoreModeSlotSettings(BottomMenu::Acquire);
    // Passes on Acquire.mode as it stands, so callers set the mode before they come here.
    Hw_RequestChannelUpdate(Acquire.mode, Menu_ModeSlot());
}

void ApplyAcquireMode() {
    RequestAcquireMode();
    Acq_RestartAndWait();
    PanelPaintFlags.raise(Panel::AcqMode);
}

// The list runs from the most averages down to the fewest.
MenuList AverageCountList() {
    // Rows 0 to 7 stand for exponents 8 to 1, that is 256 down to 2 averages. The same subtraction
    // turns a row into an exponent and back, so all three functions must keep to it.
    return {.count = LargestAverageExponent,
            .index = [] { return LargestAverageExponent - Acquire.averageIndex; },
            .text = [](int row) { return AverageCountText(LargestAverageExponent - row); },
            .choose = [](int row) { Menu_SetAverageExponent(LargestAverageExponent - row); }};
}

SideMenuDef ModeMenu() {
    const auto modeKey = [](const char* label, AcquireMode mode) {
        return MenuItemRecord{
            .label = label, .chosen = WhenEquals(Acquire.mode, mode), .press = [mode] { Menu_SelectAcqMode(mode); }};
    };
    // Starts as a plain mode key, then gets the count as its value, a list to choose it from, and
    // a ban while the acquisition is segmented.
    MenuItemRecord average = modeKey(N_("Average"), AcquireMode::Average);
    average.value = [] { return AverageCountText(ShownAverageExponent()); };
    average.greyed = Menu_IsSegmented;
    average.list = AverageCountList();
    return {.id = SideMenu::AcquireMode,
            .title = N_("Mode"),
            .keys = {modeKey(N_("Sample"), AcquireMode::Sample), modeKey(N_("Peak Detect"), AcquireMode::PeakDetect),
                     average}};
}

// The Triggered XY key makes the same call when it is refused as when it is pressed, so the
// blocked case is left to Menu_EnterXYView.
SideMenuDef XyMenu() {
    return {.id = SideMenu::XY,
            .title = N_("XY"),
            .keys = {{
                {.label = N_("Off (YT)"),
                 .chosen = [] { return !Disp_IsXyMode(); },
                 .press = [] { Menu_LeaveXYView(SideMenu::XY, XyOffKey); }},
                {.label = N_("Triggered XY"),
                 .chosen = Disp_IsXyMode,
                 .greyed = Menu_IsXyBlockedByExt,
                 .press = [] { Menu_EnterXYView(SideMenu::XY, XyOnKey); },
                 .refuse = [] { Menu_EnterXYView(SideMenu::XY, XyOnKey); }},
            }}};
}

// The zoom and XY views, the split screen and alternate triggering show sinc interpolation only.
bool IsInterpolationLocked() {
    return DisplayModeState == DisplayMode::Xy || DisplayModeState == DisplayMode::Zoom || Disp_IsSplitLayout() ||
           Trigger.alternate;
}

// Sinc interpolation or equivalent time: the main window is planned and captured again.
void ToggleInterpolation() {
    // The new value is written first, since the request passes it on. The plan comes before the
    // restart, so that the new capture runs on it.
    Acquire.interpolation = Menu_NextKeyValue(Acquire.interpolation, Interpolation::Sinc);
    Hw_RequestTimebaseUpdate(0, Acquire.interpolation);
    Hor_PlanSampling(DisplayMode::Normal);
    Acq_RestartAndWait();
    if (MathSettings.shown && MathSettings.type != MathType::Dual) PanelPaintFlags.raise(Panel::Math);
    Menu_RequestBottomItemRedraw(InterpolationKey);
}

// Stopped or in the spectrum view, no length can be picked. Otherwise 10k and 100k are free, while
// 1k, 1M and 10M each have a condition of their own.
bool IsRecordLengthRuledOut(RecordLength length) {
    if (Hor_IsStopped() || DisplayModeState == DisplayMode::Spectrum) return true;
    if (length == RecordLength::Points1k) return DisplayModeState == DisplayMode::Zoom;
    if (length == RecordLength::Points1M) return Menu_IsZoomLengthFixed();
    return length == RecordLength::Points10M && Menu_IsRecordLengthFixed();
}

SideMenuDef RecordLengthMenu() {
    // A length set by autoset, a recalled setup or the zoom view is marked when the menu is shown next.
    SideMenuDef menu{.id = SideMenu::RecordLength, .title = N_("Record Length"), .opened = Menu_MarkRecordLengths};
    for (int index = 0; index < CapturedLengthCount; ++index) {
        const auto length = static_cast<RecordLength>(index);
        // A marker of 0 means chosen. The functions capture the index by value, as they run long
        // after the loop has ended.
        menu.keys[index] = {.label = RecordLengthTexts[index],
                            .chosen = [index] { return RecordLengthMarkers[static_cast<std::size_t>(index)] == 0; },
                            .note = N_("points"),
                            .greyed = [length] { return IsRecordLengthRuledOut(length); },
                            .press = [length] { Menu_SelectRecordLength(length); }};
    }
    return menu;
}

// Without a registered Segments menu the key does nothing. The segment count is limited only once
// the menu has been opened.
void OpenSegmentsMenu() {
    if (!Menu_IsRegistered(BottomMenu::Segments)) return;
    Menu_OpenAppMenu(BottomMenu::Segments);
    MenuState.acquireKeyMenu = BottomMenu::Segments;
    Seg_LimitSegmentCount();
}

BottomMenuDef AcquireMenu() {
    return {
        .id = BottomMenu::Acquire,
        .keys = {{
            {.label = N_("Mode"), .value = ModeName, .opens = SideMenu::AcquireMode},
            {.label = N_("Reset H Position to 0s"),
             .press = [] { Hor_ResetPosition(BottomMenu::Acquire, ResetPositionKey); }},
            {.label = N_("XY"), .value = [] { return Disp_IsXyMode() ? N_("On") : N_("Off"); }, .opens = SideMenu::XY},
            {.label = N_("Interpolation"),
             .choices = N_("ET|Sin(x)/x"),
             .choice = ChoiceOf(Acquire.interpolation),
             .greyed = IsInterpolationLocked,
             .press = ToggleInterpolation},
            {.label = N_("Record Length"), .value = RecordLengthText, .opens = SideMenu::RecordLength},
            {.label = N_("Segments"),
             .greyed = Menu_IsSpecialView,
             .press = OpenSegmentsMenu,
             .refuse = [] { Msg_Show(Message::NotInThisMode); }},
            {.label = N_("Expand By"),
             .choices = N_("Center|Trig Pos"),
             .choice = ChoiceOf(Acquire.expandReference),
             .press = [] { Menu_ToggleExpandReference(BottomMenu::Acquire, ExpandReferenceKey); }},
        }},
        .tab = Menu_ModeChannelTab,
        .tabColour = Menu_ModeChannelTabColour,
        .helpTopic = "ACQU"};
}

// The first timebase of at least so many nanoseconds per division.
int Menu_FindTimebaseStep(double nanoseconds) {
    // Needs steps that grow with the index. When none is long enough, the result is TbMaxIndex.
    // The comparison is in floating point, so a fraction of a nanosecond may be asked for.
    int index = 0;
    while (index < TbMaxIndex && static_cast<double>(NanosecondsPerDivision(index)) < nanoseconds) ++index;
    return index;
}

}  // namespace

void Acq_RegisterMenus() {
    Menu_Register(AcquireMenu());
    Menu_Register(ModeMenu());
    Menu_Register(XyMenu());
    Menu_Register(RecordLengthMenu());
}

void Menu_SelectAcqMode(AcquireMode mode) {
    const bool average = mode == AcquireMode::Average;
    const bool menuShown = MenuState.side == SideMenu::AcquireMode;
    // Choosing the mode in force again restarts nothing. For Average with its menu on screen, it
    // opens or closes the list of counts instead.
    if (mode == Acquire.mode) {
        if (average && menuShown) Menu_ToggleSideList(AverageKey);
        return;
    }
    Acquire.mode = mode;
    // Comes before the request and the restart, so that the averaged capture begins with a length
    // that the maths allows.
    if (average) Math_LimitRecordLength();
    RequestAcquireMode();
    Menu_SetKnobKey(0);
    Acq_RestartAndWait();
    if (menuShown) {
        // A list left from the mode before is closed for each new mode; only Average then asks for
        // its own.
        Menu_RequestListClose();
        if (average) Menu_RequestListOpen(AverageKey);
    }
    PanelPaintFlags.raise(Panel::AcqMode);
}

void Menu_ToggleExpandReference(BottomMenu /*menu*/, int key) {
    // Another key changes nothing. The setting is only stored here: no capture is restarted.
    if (key == ExpandReferenceKey)
        Acquire.expandReference = Menu_NextKeyValue(Acquire.expandReference, ExpandReference::Trigger);
}

// Selects the mode that ModeMenu has no key for. Unlike Menu_SelectAcqMode, it leaves the record
// length and the knob's key as they are.
void Menu_SelectHighResolution() {
    if (Acquire.mode == AcquireMode::HighResolution) return;
    Acquire.mode = AcquireMode::HighResolution;
    ApplyAcquireMode();
    if (MenuState.side == SideMenu::AcquireMode) Menu_RequestListClose();
}

void Menu_SetAverageExponent(int exponent) {
    // The lower limit is 1, not 0, so that averaging takes at least two captures: 0 becomes 1 (2
    // averages) and 20 becomes 8 (256). The capture restarts even when the count stays the same.
    Acquire.averageIndex = static_cast<std::int8_t>(std::clamp(exponent, 1, LargestAverageExponent));
    ApplyAcquireMode();
}

void Menu_SelectRecordLength(RecordLength length) {
    // Refuses 20M, and leaves a running capture alone when the length is already in force.
    if (Index(length) >= CapturedLengthCount || length == Acquire.recordLength) return;
    // Must come before the calls below: the markers and the timebase limits are worked out from
    // this setting, not from the argument.
    Acquire.recordLength = length;
    Menu_StoreModeSlotSettings(BottomMenu::Acquire);
    Menu_MarkRecordLengths();
    Menu_UpdateTimebaseLimits();
    // A step of 0 moves the scale by nothing itself, but comes after the limits have changed. The
    // FFT, the maths and the capture are renewed only when it reports success; the search and the
    // display flags below are updated either way.
    if (Hor_StepScale(0)) {
        if (DisplayModeState == DisplayMode::Zoom) Fft_LimitSpanIndex();
        Fft_SetLengthMode(Fft_GetSourceLengthMode());
        // The maths pass runs before the restart, and only where the maths is shown.
        if (MathSettings.shown) Acq_PlainPassAndWait(AcqJob::MathSettings);
        Acq_RestartAndWait();
    }
    if (Acquire.recordLength == RecordLength::Points1k) Save_ResetChoicesForShortRecord();
    Sys_RequestSearchUpdate(SearchUpdate::Both);
    RecordBarFlags.raise(RecordBar::Refresh);
    AppPanelPaintFlags.raise(AppPanel::RecordLength);
}

// All markers are set to 1 and the chosen one to 0, so at most one key is marked. A length past
// the end of the table leaves none marked.
void Menu_MarkRecordLengths() {
    RecordLengthMarkers.fill(1);
    const auto chosen = static_cast<std::size_t>(Acquire.recordLength);
    if (chosen < RecordLengthMarkers.size()) RecordLengthMarkers[chosen] = 0;
}

void Menu_UpdateTimebaseLimits() {
    // At the full sample rate a record of 10k points lasts as long as ten divisions of 1 us. The index of n ns and
    // that of 1 us add up to the index of n us.
    constexpr double PointsAtOneMicrosecond = 10'000;
    constexpr double NanosecondsPerMicrosecond = 1000;
    // 100k points give 10, so the sum is the index of 10 us; 10M points give 1000, so it is the
    // index of 1 ms.
    const int fullRateIndex = Menu_FindTimebaseStep(RecordPoints(Acquire.recordLength) / PointsAtOneMicrosecond) +
                              Menu_FindTimebaseStep(NanosecondsPerMicrosecond);
    // With more than two channels on, a pair of them shares its converter and the full rate is a step slower.
    ZoomMinMainIndex = ZoomMaxSpan = fullRateIndex + (ActiveChannelCount > 2 ? 1 : 0);
    // Outside the zoom view the new limits are only stored; the rest brings a zoomed screen within
    // them.
    if (DisplayModeState != DisplayMode::Zoom) return;

    // The main scale is raised to the limit if it lies below: index 10 with a limit of 13 becomes
    // 13. The index returned is kept for the zoom window, which is set only after the main window
    // has been planned anew.
    const int zoomIndex = Hor_SetMainScaleInZoom(std::max<int>(MainTimebase.index, ZoomMinMainIndex));
    MainTimebase.zoomFocus = 1;
    Hor_PlanSampling(DisplayMode::Normal);
    Hor_SetZoomScale(ZoomTimebase, ZoomHorizontal, zoomIndex);
    Hor_StepScale(0);
}

// For a length that is already set: it renews the limits and the scale, but does not itself mark
// the keys, update the FFT or restart the capture, as Menu_SelectRecordLength does.
void Menu_ApplyRecordLengthLimits() {
    Menu_UpdateTimebaseLimits();
    Hor_StepScale(0);
}
