#include "scope/ui/badges.h"

#include <algorithm>
#include <array>
#include <optional>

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
std::array<std::optional<Badge>, BadgeSlots> BadgeStack;
int NotedRow = 0;  // of the badge that Gui_GetBadgeColumn found last

int SlotOf(Badge kind) {
    const auto found = std::ranges::find(BadgeStack, kind);
    return found == BadgeStack.end() ? -1 : static_cast<int>(found - BadgeStack.begin());
}

void EmptySlotsOf(Badge kind) { std::ranges::replace(BadgeStack, std::optional(kind), std::optional<Badge>()); }

// The rows above the first of the badge that Gui_GetBadgeColumn found last, in pixels; the note goes.
int Gui_TakeBadgeRowOffset() { return RowPitch * std::exchange(NotedRow, 0); }

// Moves what follows an empty slot down into it, in one pass.
void Gui_PackBadges() {
    for (int slot = 1; slot < BadgeSlots; ++slot) {
        if (!BadgeStack[slot] || BadgeStack[slot - 1]) continue;
        std::move(BadgeStack.begin() + slot, BadgeStack.end(), BadgeStack.begin() + slot - 1);
        BadgeStack.back().reset();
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
    }
    return false;
}

}  // namespace

bool Gui_IsMathBadgeOn() { return MathSettings.shown; }
bool Gui_IsVoltmeterBadgeOn() { return Dvm_IsBadgeListed(); }
bool Gui_IsGeneratorBadgeOn() { return Awg_IsAnyOutputOn(); }
bool Gui_IsSegmentsBadgeOn() { return SegmentSettings.on; }
bool Gui_IsSearchBadgeOn() { return SearchSettings.on; }
bool Gui_IsDataLogBadgeOn() { return IsBetween(MenuState.bottom, BottomMenu::DataLogMain, BottomMenu::DataLogSetup); }
bool Gui_IsMultimeterBadgeOn() { return Dmm_IsReadoutShown(); }
bool Gui_IsPowerSupplyBadgeOn() { return Psu_IsAnyOutputOn(); }

void Gui_ClearBadges() { BadgeStack.fill(std::nullopt); }

void Gui_RemoveBadge(Badge kind) {
    EmptySlotsOf(kind);
    Gui_PackBadges();
}

// A kind that is shown already moves to the end.
void Gui_AddBadge(Badge kind) {
    Gui_RemoveBadge(kind);
    if (const auto empty = std::ranges::find(BadgeStack, std::optional<Badge>()); empty != BadgeStack.end())
        *empty = kind;
}

void Gui_UpdateBadge(Badge kind) {
    IsOn(kind) ? Gui_AddBadge(kind) : Gui_RemoveBadge(kind);
    if (kind == Badge::Voltmeter) (Dvm_IsShown() ? PanelPaintFlags : PanelEraseFlags).raise(Panel::Voltmeter);
    if (kind == Badge::Multimeter) (Dmm_IsOn() ? AppPanelPaintFlags : AppPanelEraseFlags).raise(AppPanel::Multimeter);
}

void Gui_UpdateAllBadges() { std::ranges::for_each(AllBadges, Gui_UpdateBadge); }

void Gui_RebuildBadges() {
    Gui_ClearBadges();
    std::ranges::copy_if(AllBadges, BadgeStack.begin(), IsOn);
}

int Gui_CountBadges() { return static_cast<int>(std::ranges::count_if(BadgeStack, &std::optional<Badge>::has_value)); }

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

    const bool overMeasurements = MeasBarFlags.test(MeasBar::Main) || App_IsScriptRunning();
    int y = overMeasurements ? (menuShown ? 340 : 380) : (menuShown ? 380 : 401);
    if (std::ranges::any_of(SaveRecallSettings.refShown, std::identity{})) y -= RowPitch;
    if (App_IsScriptRunning()) y -= 40;
    return y - rowOffset;
}
