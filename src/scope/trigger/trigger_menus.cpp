// The bottom menu of each trigger type.
#include "scope/trigger/trigger_menus.h"

#include "base/casts.h"
#include "scope/seams/bus_hooks.h"
#include "scope/trigger/side_menus.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/source_tags.h"
#include "scope/ui/split_windows.h"

namespace {

// By TriggerType.
constexpr std::array HelpTopics{"TGEG", "TGDL", "TGPW", "TGVD", "HOME", "TGPR", "TGRF", "TGBS", "TGLA", "TGTO"};

// The line source has no level (HasLevel is false for it), so LevelKey greys its key on this test.
bool IsLineSource() { return Trigger.source == TriggerSource::Line; }
const char* SweepName() { return Trigger.sweep == Sweep::Auto ? N_("Auto") : N_("Normal"); }

// Follows delayBy, as the knob key of the Delay item does, so the text on the key and the value
// under the knob are the same quantity.
std::string DelayText() {
    return Trigger.delayBy == DelayBy::Time ? Trig_TimeText(TriggerTime::Delay) : Trig_DelayEventsText();
}

// Main level on the first line, low level on the second. The source has to be a channel: the
// low-level texts have an entry for each channel but none for EXT.
std::string BothLevelsText() {
    return Trig_LevelText(Trigger.source) + "\n" + Trig_LevelText(Trigger.source, LevelKind::Low);
}

// The slope key of the edge, delay and rise/fall menus, and the polarity key of the pulse-width, video and runt menus:
// each advances the setting of the menu's own type, which is the type in force while its menu is shown.
void Trig_SlopeKey() {
    // Rise/fall keeps a slope of its own, so stepping it leaves the edge slope alone. Either is
    // passed as the last value because both kinds of slope menu offer three choices.
    const Slope& slope = Trigger.type == TriggerType::RiseFall ? Trigger.riseFallSlope : Trigger.slope;
    Trig_SetSlope(Menu_NextKeyValue(slope, Slope::Either));
}

void Trig_PolarityKey() {
    if (Trigger.type == TriggerType::Runt)
        return Trig_SetPolarity(Menu_NextKeyValue(Trigger.runtPolarity, Polarity::Either));
    // Pulse width is the fallback here, so a further type with a polarity needs its own test. The
    // last value is Negative, not Either, to match the two choices on the keys of these menus;
    // only the runt key lists a third.
    const Polarity& polarity = Trigger.type == TriggerType::Video ? Trigger.videoPolarity : Trigger.pulsePolarity;
    Trig_SetPolarity(Menu_NextKeyValue(polarity, Polarity::Negative));
}

// clang-format off
// With `extKnob`, the source menu opens with the knob on the external input's attenuation while that is the source.
MenuItemRecord SourceKey(SideMenu menu, bool extKnob = true) {
    // The source is read inside the lambdas, when the menu asks, so one registered record stays
    // right after the source changes. extKnob is captured by value because the record outlives
    // this call. A knob key of 0 hands the knob to no item.
    return {.label = N_("Source"), .value = [] { return Trig_SourceName(Trigger.source); },
            .drawValue = Menu_DrawTriggerSourceBox, .opens = menu,
            .knobKey = [extKnob] { return extKnob && Trigger.source == TriggerSource::Ext ? ExtAttenuationKey : 0; }};
}

MenuItemRecord CouplingKey() {
    return {.label = N_("Coupling"), .value = Trig_CouplingName, .opens = SideMenu::TriggerCoupling};
}

// Takes the setting by reference; the callers pass fields of the global Trigger, which outlive the
// registered record. The choices must stand in the order of the Slope values.
MenuItemRecord SlopeKey(const char* choices, const Slope& slope) {
    return {.label = N_("Slope"), .choices = choices, .choice = ChoiceOf(slope), .press = Trig_SlopeKey};
}

MenuItemRecord PolarityKey(const char* choices, const Polarity& polarity) {
    return {.label = N_("Polarity"), .choices = choices, .choice = ChoiceOf(polarity), .press = Trig_PolarityKey};
}

MenuItemRecord LevelKey(const char* label, SideMenu analog, SideMenu digital) {
    // The page is chosen when the key is pressed, not at registration: D0 to D15 open the digital
    // page, while the channels and EXT open the analog one.
    return {.label = label, .value = Trig_SourceLevelText, .greyed = IsLineSource,
            .opens = [=] { return IsDigital(Trigger.source) ? digital : analog; }, .knobKey = 1};
}

// Needs neither a digital page nor greying, unlike LevelKey: the runt and rise/fall menus that use
// it pair it with the analog source menu.
MenuItemRecord TwoLevelsKey() {
    return {.label = N_("Threshold"), .value = BothLevelsText, .opens = SideMenu::TriggerThreshold, .knobKey = 1};
}

// The When page has one value, so the knob finds it there without being handed to it.
MenuItemRecord WhenKey() {
    return {.label = N_("When"), .value = Trig_PulseConditionText, .opens = SideMenu::TriggerWhen};
}

// With the odd or the even field in force the knob goes to that field's key of the Trigger On menu (the field's
// index + 1), whose line it edits; the other fields leave the knob where it was.
int VideoFieldKnobKey() {
    const VideoField field = Trigger.videoField;
    // Odd has index 0 and gives key 1, Even has index 1 and gives key 2; AllFields and AllLines
    // give 0.
    return field == VideoField::Odd || field == VideoField::Even ? Index(field) + 1 : 0;
}

MenuItemRecord HoldoffKey() {
    return {.label = N_("Holdoff"), .value = [] { return Trig_TimeText(TriggerTime::Holdoff); },
            .opens = SideMenu::TriggerHoldoff, .knobKey = 1};
}

// Records used by several menus are built once and copied into each. Key positions matter:
// Trig_RefreshModeItems repaints Mode by number, so it has to stay on key 6, or on key 7 in the
// delay menu, where it is joined with Holdoff.
void RegisterBottomMenus() {
    const MenuItemRecord type = Trig_TypeKey();
    const MenuItemRecord source = SourceKey(SideMenu::TriggerSource);
    const MenuItemRecord channel = SourceKey(SideMenu::TriggerAnalogSource);
    const MenuItemRecord slope = SlopeKey("{rising}|{falling}|{either-edge}", Trigger.slope);
    const MenuItemRecord level = LevelKey(N_("Level"), SideMenu::TriggerLevel, SideMenu::TriggerDigitalLevel);
    const MenuItemRecord mode = Trig_ModeKey();
    const MenuItemRecord holdoff = HoldoffKey();
    // The types that each split window can have of its own name the window's channel on their tab.
    const auto menu = [](TriggerType type, std::array<MenuItemRecord, BottomKeyCount> keys) {
        // Inside this lambda `type` is the trigger type and hides the key record of the same name.
        // HelpTopics is indexed by it without a check, so a new trigger type needs an entry there
        // in the same position.
        BottomMenuDef def{.id = Trig_MenuOfType(type), .keys = std::move(keys), .helpTopic = HelpTopics[Index(type)]};
        if (Trig_IsWindowTriggerMenu(def.id)) {
            def.tab = Menu_ModeChannelTab;
            def.tabColour = Menu_ModeChannelTabColour;
        }
        Menu_Register(std::move(def));
    };

    menu(TriggerType::Edge, {type, source, CouplingKey(), slope, level, mode, holdoff});
    // Passing false keeps the knob off the external attenuation even with EXT as the source. The
    // Delay item takes key 6, hence the joined Mode / Holdoff on key 7. Its knob key follows
    // delayBy: Events gives 1, Time gives 2.
    menu(TriggerType::Delay, {{
        type, SourceKey(SideMenu::TriggerSource, false), CouplingKey(), slope,
        // The delay trigger's levels are edited on the analog level page whatever the source.
        LevelKey(N_("Level"), SideMenu::TriggerLevel, SideMenu::TriggerLevel),
        {.label = N_("Delay"), .value = DelayText, .opens = SideMenu::TriggerDelay,
         .knobKey = [] { return Index(Trigger.delayBy) + 1; }},
        Trig_ModeHoldoffKey()}});
    menu(TriggerType::PulseWidth, {
        type, source, PolarityKey("{positive-pulse}|{negative-pulse}", Trigger.pulsePolarity), WhenKey(),
        LevelKey(N_("Threshold"), SideMenu::TriggerThreshold, SideMenu::TriggerDigitalThreshold), mode, holdoff});
    menu(TriggerType::Video, {{
        type, channel,
        {.label = N_("Standard"), .value = Trig_VideoSubStandardText, .note = Trig_VideoStandardName,
         .opens = SideMenu::VideoStandard},
        {.label = N_("Trigger On"), .value = Trig_VideoLineText, .note = Trig_VideoFieldName,
         .opens = SideMenu::VideoTriggerOn, .knobKey = VideoFieldKnobKey},
        PolarityKey("{positive-pulse}|{negative-pulse}", Trigger.videoPolarity), mode, holdoff}});
    // The empty fourth record is a placeholder: without it Threshold, Mode and Holdoff would each
    // move up one key, and Mode would leave key 6.
    menu(TriggerType::SetupHold, {{
        type,
        {.label = N_("Source"), .press = Trig_SyncHoldChoices, .opens = SideMenu::TriggerSetupHoldSources},
        {.label = N_("Time"),
         .value = [] { return Trig_FormatTime(Trigger.setupTime) + "-" + Trig_FormatTime(Trigger.holdTime); },
         .opens = SideMenu::TriggerSetupHoldTime, .knobKey = 1},
        {},
        {.label = N_("Threshold"), .opens = SideMenu::TriggerSetupHoldThreshold, .knobKey = 2},
        mode, holdoff}});
    menu(TriggerType::Runt, {
        type, channel,
        PolarityKey("{positive-runt}|{negative-runt}|{either-runt}", Trigger.runtPolarity),
        WhenKey(), TwoLevelsKey(), mode, holdoff});
    menu(TriggerType::RiseFall, {
        type, channel, SlopeKey("{slow-rise}|{slow-fall}|{slow-either}", Trigger.riseFallSlope), WhenKey(),
        TwoLevelsKey(), mode, holdoff});
    // Timer occupies key 6, so mode and holdoff share key 7 as in the delay menu.
    menu(TriggerType::Timeout, {{
        type, source, CouplingKey(),
        {.label = N_("Triggers When"), .value = Trig_TimeoutWhenName, .opens = SideMenu::TimeoutWhen},
        level,
        {.label = N_("Timer"), .value = [] { return Trig_TimeText(TriggerTime::Timeout); },
         .opens = SideMenu::TimeoutTimer, .knobKey = 1},
        Trig_ModeHoldoffKey()}});
}
// clang-format on

}  // namespace

void Trig_RegisterMenus() {
    RegisterBottomMenus();
    Trig_RegisterSetupMenus();
    Trig_RegisterTimeMenus();
    Trig_RegisterVideoMenus();
    Trig_RegisterInputMenus();
}

BottomMenu Trig_MenuOfType(TriggerType type) {
    switch (type) {
    case TriggerType::Bus: return Bus_TriggerMenuForBusType();
    case TriggerType::Logic: return BottomMenu::TriggerLogic;
    case TriggerType::Timeout: return BottomMenu::TriggerTimeout;
    // Relies on the menu ids from TriggerEdge to TriggerRiseFall running in the order of
    // TriggerType: Video, index 3, gives TriggerEdge + 3. Reordering either enum breaks this. Bus,
    // logic and timeout are picked out above because they don't follow that rule.
    default: return BottomMenu::TriggerEdge + Index(type);
    }
}

bool Trig_IsTriggerMenu(BottomMenu menu) {
    // A range test, so a menu id inserted between edge and logic counts as a trigger menu without
    // a change here.
    return IsBetween(menu, BottomMenu::TriggerEdge, BottomMenu::TriggerLogic) || menu == BottomMenu::TriggerTimeout;
}

bool Trig_IsWindowTriggerMenu(BottomMenu menu) {
    using enum BottomMenu;
    // Listed one by one because the delay and setup/hold ids lie among these and must not match;
    // their menus keep the default tab.
    return menu == TriggerEdge || menu == TriggerPulseWidth || menu == TriggerVideo || menu == TriggerRunt ||
           menu == TriggerRiseFall || menu == TriggerTimeout;
}

bool Trig_MenuShowsLevel(BottomMenu menu) {
    using enum BottomMenu;
    // The range covers edge, delay and pulse width. Video has no level key, and the Threshold key
    // of setup/hold shows no value, so neither counts.
    return IsBetween(menu, TriggerEdge, TriggerPulseWidth) || menu == TriggerRunt || menu == TriggerRiseFall ||
           menu == TriggerTimeout;
}

MenuItemRecord Trig_TypeKey() {
    return {.label = N_("Type"), .value = [] { return Trig_TypeName(Trigger.type); }, .opens = SideMenu::TriggerType};
}

void Trig_RefreshModeItems() {
    constexpr int AutoKey = 1, NormalKey = 2;
    constexpr int ModeKey = 6, ModeHoldoffKey = 7;  // of the bottom menus
    // Both side menus have Auto and Normal on keys 1 and 2. Both are repainted, since a change of
    // sweep unmarks one and marks the other.
    if (MenuState.side == SideMenu::TriggerMode || MenuState.side == SideMenu::TriggerModeHoldoff) {
        Menu_RequestSideItemRedraw(AutoKey);
        Menu_RequestSideItemRedraw(NormalKey);
    }
    if (MenuState.bottom >= BottomMenu::TriggerEdge && MenuState.bottom <= BottomMenu::TriggerRiseFall)
        Menu_RequestBottomItemRedraw(MenuState.bottom == BottomMenu::TriggerDelay ? ModeHoldoffKey : ModeKey);
}

void Trig_RefreshSoftKey1() {
    constexpr int ListKey = 1;
    // Requested whatever side menu is open, so call this only where key 1 carries the choice that
    // changed.
    Menu_RequestSideItemRedraw(ListKey);
    if (Menu_IsListShown()) Menu_RequestListRedraw();
}

MenuItemRecord Trig_ModeKey() { return {.label = N_("Mode"), .value = SweepName, .opens = SideMenu::TriggerMode}; }

MenuItemRecord Trig_ModeHoldoffKey() {
    // The key shows only the sweep, not the holdoff time. The knob goes to key 3, past Auto and
    // Normal on keys 1 and 2.
    return {.label = N_("Mode / Holdoff"), .value = SweepName, .opens = SideMenu::TriggerModeHoldoff, .knobKey = 3};
}

const char* Trig_TypeName(TriggerType type) {
    // In the order of TriggerType, one name for each value.
    static constexpr std::array Names{N_("Edge"),         N_("Delay"),      N_("Pulse Width"), N_("Video"),
                                      N_("Setup & Hold"), N_("Pulse Runt"), N_("Rise & Fall"), N_("Bus"),
                                      N_("Logic"),        N_("Timeout")};
    return ClampedAt(Names, Index(type));
}

std::string Trig_SourceName(TriggerSource source) {
    // Channels count from 0 but are shown from 1, so Ch1 gives CH1. Digital sources start at 11,
    // so the value 16 gives {d5}, a braced token like those in the slope choices. Whatever is
    // neither of these nor EXT is named AC Line.
    if (IsChannel(source)) return Format("CH%d", ChannelOf(source) + 1);
    if (IsDigital(source)) return Format("{d%d}", Index(source) - Index(TriggerSource::D0));
    return source == TriggerSource::Ext ? N_("EXT") : N_("AC Line");
}
