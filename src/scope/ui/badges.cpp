#include "scope/ui/badges.h"

#include <algorithm>
#include <array>
#include <functional>

#include "scope/core/view_code.h"
#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/measure/measure_settings.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr int BadgesPerRow = 3;
constexpr int BadgeSlots = 3 * BadgesPerRow;
constexpr int RowPitch = 21;

constexpr std::array AllBadges{Badge::Math,   Badge::Voltmeter, Badge::Generator,  Badge::Segments,
                               Badge::Search, Badge::DataLog,   Badge::Multimeter, Badge::PowerSupply};

// In the order in which they were switched on, from slot 0; kept packed, so that a badge that goes leaves no gap.
std::array<Badge, BadgeSlots> BadgeStack = [] {
    std::array<Badge, BadgeSlots> empty;
    empty.fill(Badge::None);
    return empty;
}();
int NotedRow = 0;  // of the badge that Gui_GetBadgeColumn found last

int SlotOf(Badge kind) {
    const auto found = std::ranges::find(BadgeStack, kind);
    return found == BadgeStack.end() ? -1 : static_cast<int>(found - BadgeStack.begin());
}

void EmptySlotsOf(Badge kind) { std::ranges::replace(BadgeStack, kind, Badge::None); }

bool IsEmpty(Badge slot) { return slot == Badge::None; }

// The rows above the first of the badge that Gui_GetBadgeColumn found last, in pixels; the note goes.
int Gui_TakeBadgeRowOffset() { return RowPitch * std::exchange(NotedRow, 0); }

// Moves what follows an empty slot down into it, in one pass.
void Gui_PackBadges() {
    for (int slot = 1; slot < BadgeSlots; ++slot) {
        if (IsEmpty(BadgeStack[slot]) || !IsEmpty(BadgeStack[slot - 1])) continue;
        std::move(BadgeStack.begin() + slot, BadgeStack.end(), BadgeStack.begin() + slot - 1);
        BadgeStack.back() = Badge::None;
    }
}

bool IsOn(Badge kind) {
    switch (kind) {
    case Badge::Math: return Gui_IsMathBadgeOn();
    case Badge::Voltmeter: return Gui_IsVoltmeterBadgeOn();
    case Badge::Generator: return Gui_IsGeneratorBadgeOn();
    case Badge::Segments: return Gui_IsSegmentsBadgeOn();
    case Badge::Search: return Gui_IsSearchBadgeOn();
    case Badge::DataLog: return Gui_IsDataLogBadgeOn();
    case Badge::Multimeter: return Gui_IsMultimeterBadgeOn();
    case Badge::PowerSupply: return Gui_IsPowerSupplyBadgeOn();
    case Badge::None: break;
    }
    return false;
}

// One panel paints a meter's badge and its own window. Its erase, asked for when the badge goes, also takes the
// window, so a meter that stays on in its window is painted again after it.
void RaiseMeterPanel(bool badgeShown, bool meterOn, auto& paint, auto& erase, auto panel) {
    if (!badgeShown) erase.raise(panel);
    if (badgeShown || meterOn) paint.raise(panel);
}

}  // namespace

bool Gui_IsMathBadgeOn() { return MathSettings.shown; }
bool Gui_IsVoltmeterBadgeOn() { return Dvm_IsBadgeListed(); }
bool Gui_IsGeneratorBadgeOn() { return Awg_IsAnyOutputOn(); }
bool Gui_IsSegmentsBadgeOn() { return SegmentStatSettings.on; }
bool Gui_IsSearchBadgeOn() { return SearchSettings.on; }
bool Gui_IsDataLogBadgeOn() { return IsBetween(MenuState.bottom, BottomMenu::DataLogMain, BottomMenu::DataLogSetup); }
bool Gui_IsMultimeterBadgeOn() { return Dmm_IsReadoutShown(); }
bool Gui_IsPowerSupplyBadgeOn() { return Psu_IsAnyOutputOn(); }

void Gui_ClearBadges() { BadgeStack.fill(Badge::None); }

void Gui_RemoveBadge(Badge kind) {
    EmptySlotsOf(kind);
    Gui_PackBadges();
}

// A kind that is shown already moves to the end.
void Gui_AddBadge(Badge kind) {
    Gui_RemoveBadge(kind);
    if (const auto empty = std::ranges::find(BadgeStack, Badge::None); empty != BadgeStack.end()) *empty = kind;
}

void Gui_UpdateBadge(Badge kind) {
    const bool shown = IsOn(kind);
    shown ? Gui_AddBadge(kind) : Gui_RemoveBadge(kind);
    if (kind == Badge::Voltmeter)
        RaiseMeterPanel(shown, Dvm_IsShown(), PanelPaintFlags, PanelEraseFlags, Panel::Voltmeter);
    if (kind == Badge::Multimeter)
        RaiseMeterPanel(shown, Dmm_IsOn(), AppPanelPaintFlags, AppPanelEraseFlags, AppPanel::Multimeter);
}

void Gui_UpdateAllBadges() { std::ranges::for_each(AllBadges, Gui_UpdateBadge); }

void Gui_RebuildBadges() {
    Gui_ClearBadges();
    std::ranges::copy_if(AllBadges, BadgeStack.begin(), IsOn);
}

int Gui_CountBadges() { return static_cast<int>(std::ranges::count_if(BadgeStack, std::not_fn(IsEmpty))); }

int Gui_GetBadgeColumn(Badge kind) {
    const int slot = SlotOf(kind);
    if (slot < 0) return -1;
    NotedRow = slot / BadgesPerRow;
    return slot % BadgesPerRow;
}

int Gui_GetBadgeStackY() {
    const int rowOffset = Gui_TakeBadgeRowOffset();
    const bool menuShown = MenuState.pendingBottom != BottomMenu::None;
    if (ViewCode != View::Scope) return (menuShown ? 380 : 460) - rowOffset;
    if (Disp_IsSplitLayout()) return 0;

    const bool overMeasurements = MeasListFlags.test(MeasBar::Main) || App_HasRunState();
    int y = overMeasurements ? (menuShown ? 340 : 380) : (menuShown ? 380 : 401);
    if (Ref_AnyShown()) y -= RowPitch;
    if (App_IsScriptRunning()) y -= 40;
    return y - rowOffset;
}
