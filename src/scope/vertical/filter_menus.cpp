#include "scope/vertical/filter_menus.h"

#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "base/number_format.h"
#include "scope/acq/raisers.h"
#include "scope/acq/requests.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/seams/script_hooks.h"
#include "scope/search/segment_views.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/views.h"
#include "scope/vertical/filter.h"

namespace {

constexpr std::array TypeNames{N_("Low Pass"), N_("High Pass"), N_("Band Pass"), N_("Band Reject")};
constexpr int ListedTypes = 3;  // a band reject can only come from a recalled setup

constexpr std::array SetupTitles{N_("Ch1 Filter Setup"), N_("Ch2 Filter Setup"), N_("Ch3 Filter Setup"),
                                 N_("Ch4 Filter Setup")};
constexpr std::array UpperTitles{N_("Ch1 Upper Limit"), N_("Ch2 Upper Limit"), N_("Ch3 Upper Limit"),
                                 N_("Ch4 Upper Limit")};
constexpr std::array LowerTitles{N_("Ch1 Lower Limit"), N_("Ch2 Lower Limit"), N_("Ch3 Lower Limit"),
                                 N_("Ch4 Lower Limit")};

SideMenu LimitMenuId(int ch, CutOff cutOff) {
    return (cutOff == CutOff::Upper ? SideMenu::Ch1FilterUpperLimit : SideMenu::Ch1FilterLowerLimit) + ch;
}

std::string TypeText(int ch) { return ClampedAt(TypeNames, Index(Filters.channels[ch].type)); }
std::string HertzText(double hertz, int decimals) { return Fmt_SiNumber(hertz, decimals) + "Hz"; }

// The filter bottom menu shows each channel's type on its key; the setup menu its type and both cut-offs.
void ChooseType(int ch, int row) {
    const auto type = static_cast<FilterType>(row);
    if (Filters.channels[ch].type == type) return;
    Filters.channels[ch].type = type;
    Chan_ApplyFilterChoice(ch);
    Chan_RedrawFilterTypeKeys();
}

// The cut-off being edited; the cut-off menus set its slot before their keys and the knob act.
std::optional<FilterEditTarget> EditedCutOff() { return Chan_FilterEditTargetOf(FilterEditSlot); }

void MoveCursor(int digits) {
    if (int* cursor = Chan_GetFilterCursorDigit()) *cursor = std::clamp(*cursor + digits, 0, FilterEntryDigits - 1);
}

}  // namespace

double Menu_LimitFilterFreq(double old, int index) {
    const std::optional<FilterEditTarget> target = Chan_FilterEditTargetOf(index);
    if (!target) return old;
    const auto [ch, cutOff] = *target;
    const double stepped = Chan_GetFilterFreq(ch, cutOff);
    double kept = stepped;
    if (stepped * old <= 0) {
        kept = old;
    } else if (const double highest = Chan_GetFilterFreqMax(ch, cutOff); stepped > highest) {
        Chan_ReportFilterLimit(CutOff::Upper);
        kept = highest;
    } else if (stepped < Chan_GetFilterFreqMin(ch, cutOff)) {
        Chan_ReportFilterLimit(CutOff::Lower);
        kept = old;
    }
    Chan_StoreFilterFreq(ch, cutOff, kept);
    return kept;
}

bool Menu_StepFreqDigit(int count, int index) {
    const std::optional<FilterEditTarget> target = Chan_FilterEditTargetOf(index);
    const int* cursor = Chan_GetFilterCursorDigit();
    if (!target || !cursor || index != FilterEditSlot) return false;
    const auto [ch, cutOff] = *target;
    const double digit = std::pow(10.0, FilterEntryDigits - 1 - *cursor);
    Chan_StoreFilterFreq(ch, cutOff, std::round(Chan_GetFilterFreq(ch, cutOff)) - Key_LimitCount(count) * digit);
    return true;
}

namespace {

void StoreEditedFreq(double hertz) {
    const std::optional<FilterEditTarget> target = EditedCutOff();
    if (!target) return;
    const auto [ch, cutOff] = *target;
    Chan_StoreFilterFreq(ch, cutOff, hertz);
    Chan_CommitFilterFreqs();
}

// The keys of a channel's filter menu, and of its two cut-off menus, that act by themselves. The type list of the
// filter menu and the Go Back key of the cut-off menus are the menu framework's.
enum class FilterSideKey { Filtering = 1, Tracking = 5, DigitLeft = 1, DigitRight = 2, Default = 4 };

void PressFilterSideKey(SideMenu menu, FilterSideKey key);

// A greyed key does nothing. A key of a channel's filter menu then asks for the channels' keys of the bottom menu,
// which show the filters, and for itself to be drawn again; the cut-off menus change nothing those keys show.
void Chan_FilterSideKey(SideMenu menu, FilterSideKey key) {
    constexpr int ChannelKeys = 4;
    if (Menu_IsSideItemGreyed(Index(key))) return;
    PressFilterSideKey(menu, key);
    if (!IsBetween(menu, SideMenu::Ch1Filter, SideMenu::Ch4Filter)) return;
    for (int bottomKey = 1; bottomKey <= ChannelKeys; ++bottomKey) Menu_RequestBottomItemRedraw(bottomKey);
    Menu_RequestSideItemRedraw(Index(key));
}

void PressFilterSideKey(SideMenu menu, FilterSideKey key) {
    if (IsBetween(menu, SideMenu::Ch1Filter, SideMenu::Ch4Filter)) {
        const int ch = menu - SideMenu::Ch1Filter;
        if (key == FilterSideKey::Filtering) {
            // A filter that is now on starts the segment table over: its captures are not filtered.
            Chan_SetFilterEnable(ch, !Filters.channels[ch].enabled);
            if (Filters.channels[ch].enabled) Seg_ResetSelection();
        } else if (key == FilterSideKey::Tracking) {
            Chan_SetFilterTracking(!FilterTracking);
        }
        return;
    }
    if (key == FilterSideKey::DigitLeft || key == FilterSideKey::DigitRight) {
        MoveCursor(key == FilterSideKey::DigitLeft ? -1 : +1);
        FreqPopupRequest.raise(PopupStep::Draw);
        Hw_RequestFilterUpdate();
        return Acq_RestartAndWait();
    }
    // The default goes through the limits as a step from the lowest cut-off would.
    if (const std::optional<FilterEditTarget> target = EditedCutOff(); key == FilterSideKey::Default && target) {
        const auto [ch, cutOff] = *target;
        Chan_StoreFilterFreq(ch, cutOff, Chan_GetFilterFreqDefault(ch, cutOff));
        StoreEditedFreq(Menu_LimitFilterFreq(Chan_GetFilterFreqMin(ch, cutOff), FilterEditSlot));
    }
}

// The value of a channel's key of the filter menu: OFF, or the type of its filter.
std::string FilterKeyText(int ch) { return Filters.channels[ch].enabled ? TypeText(ch) : N_("OFF"); }

void Chan_PaintFilterKey(const MenuCanvas& canvas, const MenuValueSpot& at, int key) {
    Menu_DrawValueText(canvas, at, Translate(FilterKeyText(key - 1)));
}

// The cut-off texts of the side menus: in a channel's filter menu its two cut-offs, in a cut-off's own menu the
// default that key 4 sets.
std::string FilterSideText(int ch, CutOff cutOff, bool asDefault) {
    return asDefault ? HertzText(Chan_GetFilterFreqDefault(ch, cutOff), 2)
                     : HertzText(Chan_GetFilterFreq(ch, cutOff), 3);
}

constexpr int DefaultKey = 4;  // of a cut-off's menu

// The texts of the side menus' keys, by menu and key; a key without one has none.
std::string FilterSideItemText(SideMenu menu, int key) {
    if (IsBetween(menu, SideMenu::Ch1Filter, SideMenu::Ch4Filter)) {
        const int ch = Index(menu) - Index(SideMenu::Ch1Filter);
        if (key == FilterUpperKey) return FilterSideText(ch, CutOff::Upper, false);
        if (key == FilterLowerKey) return FilterSideText(ch, CutOff::Lower, false);
        return {};
    }
    if (key != DefaultKey) return {};
    if (IsBetween(menu, SideMenu::Ch1FilterUpperLimit, SideMenu::Ch4FilterUpperLimit))
        return FilterSideText(Index(menu) - Index(SideMenu::Ch1FilterUpperLimit), CutOff::Upper, true);
    if (IsBetween(menu, SideMenu::Ch1FilterLowerLimit, SideMenu::Ch4FilterLowerLimit))
        return FilterSideText(Index(menu) - Index(SideMenu::Ch1FilterLowerLimit), CutOff::Lower, true);
    return {};
}

// The cut-offs on their value fields; a cut-off's default, which its key sets, plain on the key's grey body.
void Chan_PaintFilterSideText(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int key) {
    const std::string text = FilterSideItemText(menu, key);
    if (key == DefaultKey && !IsBetween(menu, SideMenu::Ch1Filter, SideMenu::Ch4Filter)) {
        Menu_DrawLine(canvas.drawable, at.font, canvas.x + at.x, canvas.y + at.middle, text,
                      Menu_SetSideValueColours(canvas.greyed).foreground);
        return;
    }
    Menu_DrawValueText(canvas, at, text);
}

// A key whose text the side menus' painter draws.
MenuItemRecord FilterSideTextKey(MenuItemRecord key, SideMenu menu, int number) {
    const auto text = [menu, number] { return FilterSideItemText(menu, number); };
    const auto paint = [menu, number](const MenuCanvas& canvas, const MenuValueSpot& at) {
        Chan_PaintFilterSideText(canvas, at, menu, number);
    };
    if (number == DefaultKey && !IsBetween(menu, SideMenu::Ch1Filter, SideMenu::Ch4Filter)) {
        key.note = text;
        key.drawNote = paint;
    } else {
        key.value = text;
        key.drawValue = paint;
    }
    return key;
}

// The edit slot of a cut-off's own menu, which is its side menu's place among them; none for another menu.
std::optional<int> EditSlotOfMenu(SideMenu menu) {
    if (!IsBetween(menu, SideMenu::Ch1FilterUpperLimit, SideMenu::Ch4FilterLowerLimit)) return std::nullopt;
    return menu - SideMenu::Ch1FilterUpperLimit;
}

void ReturnToApplications() {
    MenuState.applicationKeyMenu = BottomMenu::Applications;
    App_ReturnToLauncher();
}

// clang-format off
MenuItemRecord ChannelKey(int ch) {
    return {.label = Format("CH%d", ch + 1),
            .value = [ch] { return FilterKeyText(ch); },
            .drawValue = [ch](const MenuCanvas& canvas, const MenuValueSpot& at) { Chan_PaintFilterKey(canvas, at, ch + 1); },
            .hidden = [ch] { return ch >= Sys_AnalogChannelCount; },
            .press = [ch] { FilterChannel = static_cast<std::uint8_t>(ch); },
            .opens = SideMenu::Ch1Filter + ch};
}

MenuItemRecord LimitKey(int ch, CutOff cutOff, const char* label) {
    return FilterSideTextKey({.label = label,
            .greyed = [=] { return Menu_IsFilterBlocked() || !Chan_FilterUses(Filters.channels[ch].type, cutOff); },
            .press = [=] { Chan_OpenFreqEntryPopup({ch, cutOff}); },
            .opens = LimitMenuId(ch, cutOff)}, SideMenu::Ch1Filter + ch, cutOff == CutOff::Upper ? FilterUpperKey : FilterLowerKey);
}

SideMenuDef SetupMenu(int ch) {
    const ChannelFilter& filter = Filters.channels[ch];
    return {.id = SideMenu::Ch1Filter + ch, .title = SetupTitles[ch], .keys = {{
        {.label = N_("Filtering"), .choices = N_("Off|On"), .choice = ChoiceOf(filter.enabled),
         .greyed = Menu_IsFilterBlocked, .press = [ch] { Chan_FilterSideKey(SideMenu::Ch1Filter + ch, FilterSideKey::Filtering); }},
        {.label = N_("Filter Type"), .value = [ch] { return TypeText(ch); }, .greyed = Menu_IsFilterBlocked,
         .list = FixedList({TypeNames.begin(), TypeNames.begin() + ListedTypes}, ChoiceOf(filter.type),
                           [ch](int row) { ChooseType(ch, row); })},
        LimitKey(ch, CutOff::Upper, N_("Upper Limit")),
        LimitKey(ch, CutOff::Lower, N_("Lower Limit")),
        {.label = N_("Tracking"), .choices = N_("Off|On"), .choice = ChoiceOf(FilterTracking),
         .press = [ch] { Chan_FilterSideKey(SideMenu::Ch1Filter + ch, FilterSideKey::Tracking); }},
    }}, .opened = [ch] { FilterChannel = static_cast<std::uint8_t>(ch); }};
}

SideMenuDef LimitMenu(int ch, CutOff cutOff, const char* title) {
    return {.id = LimitMenuId(ch, cutOff), .title = title, .keys = {{
        {.label = "{left}", .greyed = Menu_IsFilterBlocked,
         .press = [=] { Chan_FilterSideKey(LimitMenuId(ch, cutOff), FilterSideKey::DigitLeft); }},
        {.label = "{right}", .greyed = Menu_IsFilterBlocked,
         .press = [=] { Chan_FilterSideKey(LimitMenuId(ch, cutOff), FilterSideKey::DigitRight); }},
        {},
        FilterSideTextKey({.label = N_("Default"), .greyed = Menu_IsFilterBlocked,
         .press = [=] { Chan_FilterSideKey(LimitMenuId(ch, cutOff), FilterSideKey::Default); }}, LimitMenuId(ch, cutOff), DefaultKey),
        GoBackKey(SideMenu::Ch1Filter + ch),
    }}, .knob = Menu_FilterFreqKnob, .editLed = true};
}

// Coming back to a cut-off's page brings back its pop-up.
void ReshowFreqEntryPopup() {
    const std::optional<FilterEditTarget> target = EditedCutOff();
    if (target && IsBetween(MenuKeyState[BottomMenu::ChannelFilters].side, SideMenu::Ch1FilterUpperLimit,
                            SideMenu::Ch4FilterLowerLimit))
        Chan_OpenFreqEntryPopup(*target);
}

BottomMenuDef FiltersMenu() {
    return {.id = BottomMenu::ChannelFilters, .keys = {{
        ChannelKey(0), ChannelKey(1), ChannelKey(2), ChannelKey(3), {}, {},
        {.label = N_("Go Back"), .press = ReturnToApplications},
    }}, .enter = ReshowFreqEntryPopup};
}
// clang-format on

}  // namespace

// A step that would reach zero or change the sign is no step. The hardware follows only a filter that is on.
void Menu_FilterFreqKnob(int count) {
    const std::optional<int> index = EditSlotOfMenu(MenuState.side);
    const std::optional<FilterEditTarget> target = index ? Chan_FilterEditTargetOf(*index) : std::nullopt;
    if (!target) return;
    const double old = Chan_GetFilterFreq(target->channel, target->cutOff);
    if (!Menu_StepFreqDigit(count, *index)) return;  // no digit of this cut-off is chosen
    Menu_LimitFilterFreq(old, *index);
    FreqPopupRequest.raise(PopupStep::Draw);
    Chan_ApplyTracking();
    if (!Filters.channels[FilterChannel].enabled) return;
    Hw_RequestFilterUpdate();
    Acq_RestartAndWait();
}

void Chan_RegisterFilterMenus() {
    Menu_Register(FiltersMenu());
    for (int ch = 0; ch < MaxChannels; ++ch) {
        Menu_Register(SetupMenu(ch));
        Menu_Register(LimitMenu(ch, CutOff::Upper, UpperTitles[ch]));
        Menu_Register(LimitMenu(ch, CutOff::Lower, LowerTitles[ch]));
    }
}
