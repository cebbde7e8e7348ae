// The two pages of the factory level, in a window of their own over the traces: the hand adjustments, and the
// converter phases.
#include "scope/calibration/cal_window.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <string_view>

#include "base/casts.h"
#include "base/numeric.h"
#include "base/text.h"
#include "platform/board/devices.h"
#include "platform/kit/kit.h"
#include "scope/acq/requests.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_output.h"
#include "scope/calibration/cal_steps.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/phase_cal.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/trigger_cal.h"
#include "scope/core/panel_reader.h"
#include "scope/display/interface_colours.h"
#include "scope/display/ref_substitution.h"
#include "scope/hw/fpga_setup.h"
#include "scope/hw/front_end.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/position.h"

namespace {

// Which levels show an item: bit n for level n, and bit 4 for the factory level with the extended flag.
using LevelMask = std::uint8_t;
// Bit 4 alone: at level 3 the item appears only when the extended flag is set.
constexpr LevelMask ExtendedOnly = 0x10;
// Bits 3 and 4: the item appears at level 3 with or without the extended flag.
constexpr LevelMask FactoryAlways = 0x18;
constexpr LevelMask Never = 0;

// Turns the service level and the extended flag into one bit number and tests it. Level 3 with the
// flag gives bit 4, so 0x10 >> 4 & 1 is 1 and an ExtendedOnly item shows. Without the flag, bit 3
// of 0x10 is 0 and it stays hidden.
bool Shows(LevelMask mask) {
    const int bit = CalServiceLevel + (CalExtendedService ? 1 : 0);
    return (mask >> bit & 1) != 0;
}

// CalStepSize is an index into this table, not the step itself.
constexpr std::array<int, 4> StepSizes{1, 10, 100, 1000};

bool ChannelAcquired(int channel) { return (ChannelEnableBits.load() >> channel & 1) != 0; }

// ---- The first column: the state controls of the I/O FPGA and the reference feed

struct ServiceItem {
    const char* label;
    LevelMask mask;
};
// The index is the item number. Items 0 to 7 are also cast to StateControl, and some of them index
// StateControlPresets, so their order must stay that of the enum. Items 8 to 12 are the reference
// feed and never reach the state controls.
constexpr std::array<ServiceItem, LastServiceItem + 1> ServiceItems{{
    {"POS_CH3", ExtendedOnly},
    {"POS_CH2", ExtendedOnly},
    {"POS_CH4", ExtendedOnly},
    {"POS_CH1", ExtendedOnly},
    {"EXTLV", ExtendedOnly},
    {"TRIGLV1", ExtendedOnly},
    {"ADJ_CAL", FactoryAlways},
    {"POS_EXT", ExtendedOnly},
    {"dbg_ref_enable", ExtendedOnly},
    {"dbg_ch1_ref", ExtendedOnly},
    {"dbg_ch2_ref", ExtendedOnly},
    {"dbg_ch3_ref", ExtendedOnly},
    {"dbg_ch4_ref", ExtendedOnly},
}};
constexpr int FirstRefItem = 9;
constexpr int RefEnableItem = 8;

// The channel whose position a state control carries.
constexpr std::array<int, 4> ChannelOfPositionControl{2, 1, 3, 0};

// Returns a reference into the calibration table, at the channel's present scale and coupling, so
// a step through it edits the calibration data in memory at once.
std::int16_t& ZeroCodeOf(int channel) {
    const ChannelSettings& settings = Channels[channel];
    ZeroCodes& codes = Cal_GetZeroTable(channel)[settings.scaleIndex].zero;
    return settings.coupling == Coupling::Ac ? codes.other : codes.dc;
}

// Adds one signed step, clamps, stores and returns the new value. A direction of 0 is how callers
// read a value, although one outside the limits is still pulled in and stored.
template <class T>
int StepClamped(T& value, int direction, int low, int high) {
    // The sum is made in long so that a 16-bit code cannot wrap before the clamp: 32700 stepped up
    // by 1000 gives 33700, which becomes 32767.
    value = static_cast<T>(
        std::clamp(static_cast<long>(value) + Cal_ApplyStepMultiplier(direction), long{low}, long{high}));
    return value;
}

constexpr int Int16Low = -32768, Int16High = 32767;

// ---- The second column: calibration table entries, converter gains and the interpolation trim

enum class DebugKind { Hidden, Step, StepN, AdcGain, Interpolate, AmplifierGain };
struct DebugItem {
    const char* label;
    DebugKind kind;
    int target;  // the channel of Step and StepN, the converter slot of a gain
};
// An item's number is its index here plus DebugItemBase. The hidden entries hold their places so
// that the numbers of the others stay fixed; removing one would shift all that follow.
constexpr std::array<DebugItem, LastDebugItem - DebugItemBase + 1> DebugItems{{
    {"????????", DebugKind::Hidden, 0},         {"CH1_Step", DebugKind::Step, 0},
    {"CH1_StepN", DebugKind::StepN, 0},         {"????????", DebugKind::Hidden, 0},
    {"CH2_Step", DebugKind::Step, 1},           {"CH2_StepN", DebugKind::StepN, 1},
    {"????????", DebugKind::Hidden, 0},         {"CH3_Step", DebugKind::Step, 2},
    {"CH3_StepN", DebugKind::StepN, 2},         {"????????", DebugKind::Hidden, 0},
    {"CH4_Step", DebugKind::Step, 3},           {"CH4_StepN", DebugKind::StepN, 3},
    {"AI_FScale", DebugKind::AdcGain, 0},       {"AQ_FScale", DebugKind::AdcGain, 1},
    {"BI_FScale", DebugKind::AdcGain, 2},       {"BQ_FScale", DebugKind::AdcGain, 3},
    {"Interpolate", DebugKind::Interpolate, 0}, {"6518_Ch1", DebugKind::AmplifierGain, 0},
    {"6518_Ch2", DebugKind::AmplifierGain, 1},  {"6518_Ch3", DebugKind::AmplifierGain, 2},
    {"6518_Ch4", DebugKind::AmplifierGain, 3},
}};
// Leaves ample room around the default steps, the largest of which is 164062.
constexpr int StepLimit = 1000000;
constexpr int AdcGainHigh = 511;
constexpr int InterpolateLimit = 300;
constexpr int AmplifierGainHigh = 31;  // the amplifier word's five gain bits

// The interpolation trim shows at the factory level even without the extended flag; the table
// steps and the gains need it.
LevelMask MaskOf(const DebugItem& item) {
    switch (item.kind) {
    case DebugKind::Hidden: return Never;
    case DebugKind::Interpolate: return FactoryAlways;
    default: return ExtendedOnly;
    }
}

// The first acquired channel whose converter slot this is.
int ChannelOfSlot(int slot) {
    // Goes by channel number, so the lowest acquired channel wins. The answer changes as channels
    // are switched on and off, so it is looked up at each use.
    for (int channel = 0; channel < MaxChannels; ++channel)
        if (ChannelAcquired(channel) && platform::adc::CoreOfChannel[channel] == slot) return channel;
    // No acquired channel uses the slot; the caller must check before it indexes a table with
    // this.
    return -1;
}

// Item numbers have a gap between the two columns, 13 to 255. Numbers in the gap or outside the
// tables count as hidden, which keeps them from indexing either table.
bool IsVisible(int item) {
    if (item >= 0 && item <= LastServiceItem) return Shows(ServiceItems[item].mask);
    if (item >= DebugItemBase && item <= LastDebugItem) return Shows(MaskOf(DebugItems[item - DebugItemBase]));
    return false;
}

// The item must lie in one of the two ranges, as nothing is checked here; drawing calls it only
// for visible items.
std::string LabelOf(int item) {
    if (item < DebugItemBase) return Format("%12s =", ServiceItems[item].label);
    return Format("%11s =", DebugItems[item - DebugItemBase].label);
}

// Reads by stepping with direction 0, so painting takes the same path as editing. For many items
// that path also sends the value to the hardware again, so drawing a row is not free of side
// effects.
std::string ValueOf(int item) {
    if (item < DebugItemBase) return Format("%6d", Cal_StepServiceValue(item, 0));
    return Format("%8ld", static_cast<long>(Cal_StepDebugValue(item - DebugItemBase, 0)));
}

// ---- The phase page: the converter phase of each sampling mode, as the phase calibration keeps them

struct PhaseItem {
    const char* label;
    std::int32_t AdcPhaseRecord::*value;  // none for the spare
};
// The spare has no field. Its null pointer keeps it hidden and must be tested before the member is
// reached.
constexpr std::array<PhaseItem, 4> PhaseItems{{
    {"Phase 5G", &AdcPhaseRecord::phase5G},
    {"Phase 2G", &AdcPhaseRecord::phase2G},
    {"Phase 1G", &AdcPhaseRecord::phase1G},
    {"????", nullptr},
}};
constexpr int LastPhaseItem = PhaseItems.size() - 1;
constexpr int PhaseHigh = 200;

// The range test comes first because the selection may hold NoItem or a number that is not in the
// table.
bool IsPhaseVisible(int item) {
    return item >= 0 && item <= LastPhaseItem && PhaseItems[item].value && Shows(FactoryAlways);
}

// The items of the page that the side menu in force shows: the phase page's, or the adjustment page's.
bool OnPhasePage() { return MenuState.side == SideMenu::DelayTime; }

// ---- The window

DrawableId CalWindow = DrawableId::None;

constexpr GrBox WindowBox{.x = 24, .y = 24, .width = 610, .height = 510};
// The page lets the traces show through: its texts stand on the see-through colour, brown, and white where selected.
constexpr GrColour PageColour = SeeThroughColour;
constexpr GrColour InkColour = Rgb(0x80, 0x40, 0x00);
constexpr GrColour HighlightColour = Colour::White;
constexpr int RowHeight = 16;
struct ColumnPlace {
    int label, value;
};
constexpr ColumnPlace ServiceColumn{6, 126};
constexpr ColumnPlace DebugColumn{200, 312};

// The text is drawn with its background filled, so a highlighted row painted over the plain one
// replaces it fully. The fill is switched off again at the end because the graphics context is
// shared with other drawing.
void Cal_DrawDebugText(int x, int y, std::string_view text, bool highlighted) {
    GrSetGCUseBackground(Gui_GcDraw, true);
    GrSetGCBackground(Gui_GcDraw, PageColour);
    GrSetGCForeground(Gui_GcDraw, highlighted ? HighlightColour : InkColour);
    Gui_DrawText(CalWindow, Gui_GcDraw, x, y, text, TextMode::Left);
    GrSetGCUseBackground(Gui_GcDraw, false);
}

// The highlight shows what the knob acts on: the label while it selects, the value while it edits.
void DrawRow(int item, bool highlighted) {
    const ColumnPlace place = item < DebugItemBase ? ServiceColumn : DebugColumn;
    // The row counts visible items only, so hidden ones leave no gap, and each column starts at
    // the top. With all extended items shown, CH2_Step is item 260; 257, 258 and 260 are visible,
    // which makes it row 2 and y = (2 + 1) x 16 = 48.
    const int y = (Cal_DebugItemNav(ItemNav::Row, item) + 1) * RowHeight;
    Cal_DrawDebugText(place.label, y, LabelOf(item), highlighted && !CalEditMode);
    Cal_DrawDebugText(place.value, y, ValueOf(item), highlighted && CalEditMode);
}

void DrawPhaseRow(int item, bool highlighted) {
    const int y = (Cal_DebugItemNav(ItemNav::Row, item) + 1) * RowHeight;
    Cal_DrawDebugText(ServiceColumn.label, y, Format("%12s =", PhaseItems[item].label), highlighted && !CalEditMode);
    Cal_DrawDebugText(ServiceColumn.value, y, Format("%6ld", static_cast<long>(Cal_StepPhaseValue(item, 0))),
                      highlighted && CalEditMode);
}

// Keeps the selection if it can still be seen, and otherwise moves it to the first visible item.
// It runs before each use because the visible set depends on the service level and the extended
// flag, which can change while the selection is kept.
void SelectFirstVisible() {
    if (CalAdjustSelection != NoItem && IsVisible(CalAdjustSelection)) return;
    CalAdjustSelection = IsVisible(0) ? 0 : Cal_DebugItemNav(ItemNav::Next, 0);
    // Cal_DebugItemNav returns its starting item when it finds nothing, so the result has to be
    // tested again before it counts as a selection.
    if (!IsVisible(CalAdjustSelection)) CalAdjustSelection = NoItem;
}

// Show puts the window on top first; Draw paints into it as it stands.
void ShowFor(CalWindowMode mode) {
    // In Draw mode the window keeps its place in the stacking order, so a refresh of the values
    // does not raise it over another window.
    if (mode != CalWindowMode::Show) return;
    GrMapWindow(CalWindow);
    GrRaiseWindow(CalWindow);
}

void Cal_DrawAdjustPage(CalWindowMode mode) {
    ShowFor(mode);
    // Clears the whole page first, so that rows which have become hidden or moved up leave nothing
    // behind.
    Gui_FillBox(CalWindow, PageColour, {0, 0, WindowBox.width, WindowBox.height});
    // After item 12 the loop jumps to 256, over the gap between the columns.
    for (int item = 0; item <= LastDebugItem; item = item == LastServiceItem ? DebugItemBase : item + 1)
        if (IsVisible(item)) DrawRow(item, false);
    SelectFirstVisible();
    // The selected row was already drawn plain with the others; it is painted once more on top
    // with its highlight.
    if (CalAdjustSelection != NoItem) DrawRow(CalAdjustSelection, true);
}

// The counterpart of SelectFirstVisible for the phase page. The search relies on the phase menu
// being in force, because Cal_DebugItemNav picks its item list by the side menu.
void SelectFirstPhaseItem() {
    if (IsPhaseVisible(CalPhaseSelection)) return;
    CalPhaseSelection = IsPhaseVisible(0) ? 0 : Cal_DebugItemNav(ItemNav::Next, 0);
    if (!IsPhaseVisible(CalPhaseSelection)) CalPhaseSelection = NoItem;
}

void Cal_DrawPhasePage(CalWindowMode mode) {
    ShowFor(mode);
    Gui_FillBox(CalWindow, PageColour, {0, 0, WindowBox.width, WindowBox.height});
    for (int item = 0; item <= LastPhaseItem; ++item)
        if (IsPhaseVisible(item)) DrawPhaseRow(item, false);
    SelectFirstPhaseItem();
    if (CalPhaseSelection != NoItem) DrawPhaseRow(CalPhaseSelection, true);
}

// The page of the side menu in force.
void DrawPage(CalWindowMode mode) {
    MenuState.side == SideMenu::DelayTime ? Cal_DrawPhasePage(mode) : Cal_DrawAdjustPage(mode);
}

// Raises a request instead of painting, so the knob and key handlers do not draw themselves.
void RequestPage() { MenuRequests.raise(MenuRequest::ShowCalWindow); }

}  // namespace

// Only the direction of the turn counts, not its size: with CalStepSize 2, turns of 1 and of 5
// both give 100. A turn of 0 gives 0, which the reads depend on. The clamp keeps a bad index
// inside the table.
int Cal_ApplyStepMultiplier(int step) { return Sys_Sign(step) * StepSizes[std::clamp(CalStepSize, 0, 3)]; }

// Steps a first-column item and returns its new value. Items 0 to 7 change a stored code and then
// share the write to the state control at the end; the reference items return before it. The
// branches depend on the enum's order, since the `<=` tests cover whole ranges of items.
int Cal_StepServiceValue(int item, int direction) {
    if (item < 0 || item > LastServiceItem) return 0;
    int value = 0;
    if (item <= static_cast<int>(StateControl::Ch1Position)) {
        const int channel = ChannelOfPositionControl[item];
        std::int16_t& code = ZeroCodeOf(channel);
        // A channel that is not acquired shows its code but cannot be stepped.
        value = ChannelAcquired(channel) ? StepClamped(code, direction, Int16Low, Int16High) : code;
    } else if (item == static_cast<int>(StateControl::LineLevel)) {
        // The level is adjusted under an edge trigger. The type is changed in a copy, so the
        // user's trigger settings stay as they were and LeavePage can apply them again.
        Trig_ApplyEdgeSetup(SharedTriggerSlot, [] {
            TriggerSettings edge = Trigger;
            edge.type = TriggerType::Edge;
            return edge;
        }());
        value = StepClamped(Cal_TrigLevelEntry(Trigger.source), direction, Int16Low, Int16High);
    } else if (item == static_cast<int>(StateControl::CalOutput)) {
        // Set for the present level before its code goes out, in the same order as in
        // NextCalLevel.
        Chan_SetIoCtrlBit5(CalLevelIndex);
        value = StepClamped(CalLevelTable[CalLevelIndex], direction, Int16Low, Int16High);
    } else if (item <= static_cast<int>(StateControl::ExtPosition)) {
        value = StepClamped(StateControlPresets[item], direction, Int16Low, Int16High);
    } else if (item == RefEnableItem) {
        return StepClamped(RefSubstitution.enable, direction, 0, 1);
    } else {
        // Item 9 steps reference[0] and item 12 steps reference[3], each from 0 to MaxChannels.
        return StepClamped(RefSubstitution.reference[item - FirstRefItem], direction, 0, MaxChannels);
    }
    Hw_SetStateControl(static_cast<StateControl>(item), value);
    return value;
}

// Takes the index within DebugItems, not the item number, so callers subtract DebugItemBase.
// Returns the value after the step, or 0 for an entry that has none at present.
int Cal_StepDebugValue(int index, int direction) {
    if (index < 0 || index > LastDebugItem - DebugItemBase) return 0;
    const DebugItem& item = DebugItems[index];
    switch (item.kind) {
    case DebugKind::Hidden: return 0;
    case DebugKind::Step:
    case DebugKind::StepN: {
        // The entry belongs to the channel's present scale; the other scales keep their own steps.
        ZeroCal& cal = Cal_GetZeroTable(item.target)[Channels[item.target].scaleIndex];
        std::int32_t& value = item.kind == DebugKind::Step ? cal.step : cal.stepN;
        if (!ChannelAcquired(item.target)) return value;
        StepClamped(value, direction, -StepLimit, StepLimit);
        // The step is a factor of the position DAC code, so the front end must be set again for
        // the change to take effect.
        Chan_RefreshFrontEnd(item.target);
        return value;
    }
    case DebugKind::AdcGain: {
        const int channel = ChannelOfSlot(item.target);
        if (channel < 0) return 0;
        // Each channel's table holds a gain for every slot at every scale. Only the gain of this
        // slot, at the scale in use, is changed and sent to the converter.
        std::uint16_t& gain = Cal_GetCoreTable(channel)[Channels[channel].scaleIndex].gain[item.target];
        StepClamped(gain, direction, 0, AdcGainHigh);
        Hw_WriteAdcGainTrim(item.target, gain);
        return gain;
    }
    case DebugKind::Interpolate: return StepClamped(InterpOffset, direction, -InterpolateLimit, InterpolateLimit);
    case DebugKind::AmplifierGain: {
        // The field is read, stepped as a signed local copy and written back. Being signed, 5
        // stepped down by 10 gives -5 and clamps to 0 instead of wrapping.
        auto field = static_cast<int>(Hw_AmplifierGainField(item.target));
        StepClamped(field, direction, 0, AmplifierGainHigh);
        Hw_SetAmplifierGainField(item.target, static_cast<unsigned>(field));
        return field;
    }
    }
    return 0;
}

// The phase page has one column of items 0..3; the adjustment page runs 0..12 and then 256..276, in two columns.
int Cal_DebugItemNav(ItemNav kind, int item) {
    // The side menu decides which list the item numbers refer to; item 2 means a different thing
    // on each page.
    const bool phase = OnPhasePage();
    const auto visible = [phase](int other) { return phase ? IsPhaseVisible(other) : IsVisible(other); };
    const int last = phase ? LastPhaseItem : LastDebugItem;
    switch (kind) {
    case ItemNav::Visible: return visible(item) ? 1 : 0;
    case ItemNav::Row: {
        const int first = phase || item < DebugItemBase ? 0 : DebugItemBase;
        int row = 0;
        for (int other = first; other <= item; ++other) row += visible(other) ? 1 : 0;
        // The count includes the item itself, so its row is one less. The floor of 0 covers the
        // case where nothing up to the item is visible.
        return std::max(row - 1, 0);
    }
    case ItemNav::Next:
    case ItemNav::Previous: break;
    }
    // Walks one item at a time past the hidden ones. On the adjustment page it steps from 12
    // straight to 256, and back the same way.
    const bool forward = kind == ItemNav::Next;
    int next = item;
    while (forward ? next < last : next > 0) {
        if (forward)
            next = !phase && next == LastServiceItem ? DebugItemBase : next + 1;
        else
            next = !phase && next == DebugItemBase ? LastServiceItem : next - 1;
        if (visible(next)) return next;
    }
    // Nothing visible lies further on, so the item itself comes back: the selection stops at
    // either end and does not wrap round.
    return item;
}

// Either edits the selected value or moves the selection. The signs are opposite: a positive turn
// moves down the list but lowers a value. Zero steps leave the selection where it is and only
// refresh the page, which PressCommonKey uses.
void Cal_AdjustKnob(int steps) {
    SelectFirstVisible();
    if (CalAdjustSelection != NoItem) {
        if (CalEditMode) {
            if (CalAdjustSelection >= DebugItemBase)
                Cal_StepDebugValue(CalAdjustSelection - DebugItemBase, -steps);
            else
                Cal_StepServiceValue(CalAdjustSelection, -steps);
        } else if (steps != 0) {
            CalAdjustSelection = Cal_DebugItemNav(steps > 0 ? ItemNav::Next : ItemNav::Previous, CalAdjustSelection);
        }
    }
    RequestPage();
}

// Changes the phase in AdcPhase only, between 0 and PhaseHigh; nothing is sent to the converter
// here. The null test covers the spare, whose member pointer must not be followed.
int Cal_StepPhaseValue(int item, int direction) {
    if (item < 0 || item > LastPhaseItem || !PhaseItems[item].value) return 0;
    return StepClamped(AdcPhase.*PhaseItems[item].value, direction, 0, PhaseHigh);
}

// Works as Cal_AdjustKnob does, with the same opposite signs, on the selection of the phase page.
void Cal_PhaseKnob(int steps) {
    SelectFirstPhaseItem();
    if (CalPhaseSelection != NoItem) {
        if (CalEditMode) {
            Cal_StepPhaseValue(CalPhaseSelection, -steps);
        } else if (steps != 0) {
            CalPhaseSelection = Cal_DebugItemNav(steps > 0 ? ItemNav::Next : ItemNav::Previous, CalPhaseSelection);
        }
    }
    RequestPage();
}

// Create makes the window but does not map it; the request it raises leads to Show, which does. A
// request can still arrive after the page has closed, so Show and Draw do nothing without a
// window.
void Cal_ShowCalWindow(CalWindowMode mode) {
    switch (mode) {
    case CalWindowMode::Create:
        if (!Gui_WindowExists(CalWindow)) CalWindow = GrNewWindowEx(MainWindow, WindowBox, PageColour);
        RequestPage();
        return;
    case CalWindowMode::Close: Gui_DestroyWindow(CalWindow); return;
    case CalWindowMode::Show:
    case CalWindowMode::Draw:
        if (Gui_WindowExists(CalWindow)) DrawPage(mode);
        return;
    }
}

void Cal_RequestAdjustRedraw() {
    // Lets code that changes a displayed value call this at any time: it has no effect unless the
    // adjustment page is open above the normal level.
    if (CalServiceLevel > NormalLevel && MenuState.side == SideMenu::FactoryAdjust)
        MenuRequests.raise(MenuRequest::DrawCalWindow);
}

namespace {

// The values are the positions of the keys in the side menus, counted from 1, and must follow the
// order in which the menus register them. The third key differs between the pages, so two names
// share the value 3.
enum PageKey { KnobKey = 1, StepKey, CalLevelKey, SaveKey, ExitKey, PhaseCalKey = CalLevelKey };

// Leaves a page: the trigger and the acquisition return to what the settings say.
// The page's window closes and the trigger is set up again; the key's own table entry then opens the page above.
void LeavePage() {
    MenuCloseRequests.raise(MenuCloseRequest::CalWindow);
    // Undoes the edge setup that the trigger level item may have applied.
    Trig_ApplyType(SharedTriggerSlot, Trigger);
    Acq_RestartAndWait();
}

void NextCalLevel() {
    // Steps through all 19 levels, 0 to the idle level 18, and then starts again at 0.
    CalLevelIndex = CalLevelIndex >= CalIdleLevel ? 0 : CalLevelIndex + 1;
    Chan_SetIoCtrlBit5(CalLevelIndex);
    Hw_SetStateControl(StateControl::CalOutput, CalLevelTable[CalLevelIndex]);
    Menu_RequestSideItemRedraw(CalLevelKey);
    Cal_RequestAdjustRedraw();
}

// A failed write is reported and the remaining files are still written.
void SaveFiles(std::initializer_list<CalFileId> files) {
    for (const CalFileId file : files)
        if (!Cal_ReadWriteFile(file, CalFileAccess::Write)) Cal_ShowStatus("Calibration file not written");
}

// Keys 1 and 2 of both pages: what the knob does, and its step.
bool PressCommonKey(int key, void (*knob)(int)) {
    if (key == KnobKey) {
        CalEditMode = !CalEditMode;
        // A turn of 0 changes no value but makes sure that something is selected and asks for a
        // redraw, which moves the highlight between label and value.
        knob(0);
    } else if (key == StepKey) {
        CalStepSize = CalStepSize >= 3 ? 0 : CalStepSize + 1;
    } else {
        return false;
    }
    Menu_RequestSideItemRedraw(key);
    return true;
}

}  // namespace

void Cal_AdjustMenuKey(SideMenu menu, int key) {
    if (menu != SideMenu::FactoryAdjust) return;
    if (PressCommonKey(key, Cal_AdjustKnob)) return;
    if (key == CalLevelKey) return NextCalLevel();
    if (key == SaveKey) SaveFiles({CalFileId::FrontEnd, CalFileId::Trigger, CalFileId::CalLevels});
    // Save leaves the page too, even if a file could not be written.
    if (key == SaveKey || key == ExitKey) LeavePage();
}

void Cal_PhaseMenuKey(SideMenu menu, int key) {
    if (menu != SideMenu::DelayTime) return;
    if (PressCommonKey(key, Cal_PhaseKnob)) return;
    if (key == PhaseCalKey) {
        Cal_AdcPhaseMenu();
        // Drops the keys pressed while the calibration held the UI thread, so that they do not act
        // on the menu afterwards.
        Key_FlushEvents();
    }
    if (key == SaveKey) SaveFiles({CalFileId::AdcPhase});
    // Every key that gets this far leaves the page, the phase calibration included.
    LeavePage();
}

namespace {

using PageKeyHandler = void (*)(SideMenu menu, int key);

// The handler and the menu are captured by value, since the record is used long after this
// function returns. The mode is one variable for both pages, so it carries over from one to the
// other.
MenuItemRecord KnobModeKey(PageKeyHandler press, SideMenu menu) {
    return {.label = N_("Knob"),
            .choices = N_("Select|Edit"),
            .choice = [] { return CalEditMode ? 1 : 0; },
            .press = [press, menu] { press(menu, KnobKey); }};
}

MenuItemRecord StepSizeKey(PageKeyHandler press, SideMenu menu) {
    // Clamped as in Cal_ApplyStepMultiplier, so the key shows the step that is really applied.
    return {.label = N_("Step"),
            .value = [] { return Format("x%d", StepSizes[std::clamp(CalStepSize, 0, 3)]); },
            .press = [press, menu] { press(menu, StepKey); }};
}

}  // namespace

// The menu owns the window's life: opening it creates the window and closing it destroys it. Save
// and Exit run their handler and also name the menu to open next, so LeavePage does not choose
// one.
void Cal_RegisterAdjustMenu() {
    Menu_Register(SideMenuDef{
        .id = SideMenu::FactoryAdjust,
        .title = N_("FACTORY"),
        .keys = {{
            KnobModeKey(Cal_AdjustMenuKey, SideMenu::FactoryAdjust),
            StepSizeKey(Cal_AdjustMenuKey, SideMenu::FactoryAdjust),
            {.label = N_("CAL Level"),
             .value = [] { return std::string(ClampedAt(CalLevelDefs, CalLevelIndex).name); },
             .press = [] { Cal_AdjustMenuKey(SideMenu::FactoryAdjust, CalLevelKey); }},
            {.label = N_("Save"),
             .press = [] { Cal_AdjustMenuKey(SideMenu::FactoryAdjust, SaveKey); },
             .opens = SideMenu::SelfCal},
            {.label = N_("Exit"),
             .press = [] { Cal_AdjustMenuKey(SideMenu::FactoryAdjust, ExitKey); },
             .opens = SideMenu::SelfCal},
        }},
        .knob = Cal_AdjustKnob,
        .opened = [] { Cal_ShowCalWindow(CalWindowMode::Create); },
        .closed = [] { Cal_ShowCalWindow(CalWindowMode::Close); },
    });
}

// Same layout as the adjustment menu, and it shares the window, which DrawPage fills by the side
// menu in force. The last three keys all lead to SelfCalFactory, matching the handler, which
// leaves the page for each of them.
void Cal_RegisterPhaseMenu() {
    Menu_Register(SideMenuDef{
        .id = SideMenu::DelayTime,
        .title = N_("Delay Time"),
        .keys = {{
            KnobModeKey(Cal_PhaseMenuKey, SideMenu::DelayTime),
            StepSizeKey(Cal_PhaseMenuKey, SideMenu::DelayTime),
            {.label = N_("ADC Phase"),
             .press = [] { Cal_PhaseMenuKey(SideMenu::DelayTime, PhaseCalKey); },
             .opens = SideMenu::SelfCalFactory},
            {.label = N_("Save"),
             .press = [] { Cal_PhaseMenuKey(SideMenu::DelayTime, SaveKey); },
             .opens = SideMenu::SelfCalFactory},
            {.label = N_("Exit"),
             .press = [] { Cal_PhaseMenuKey(SideMenu::DelayTime, ExitKey); },
             .opens = SideMenu::SelfCalFactory},
        }},
        .knob = Cal_PhaseKnob,
        .opened = [] { Cal_ShowCalWindow(CalWindowMode::Create); },
        .closed = [] { Cal_ShowCalWindow(CalWindowMode::Close); },
    });
}
