/*
 * Builds the menus in which a logic pattern is described, and carries out their keys, for the
 * trigger and the search alike. A PatternUser bundles the settings, menu ids and follow-up action
 * of one of the two; the shared functions take it by reference, and the exported ones pick
 * TriggerUser or SearchUser. A key press writes the settings first and then calls `changed`, which
 * restarts the acquisition or requests a new search. The menu records hold lambdas that read the
 * settings when asked, so a change need not be pushed to them.
 */
#include "scope/la/la_pattern_menus.h"

#include <algorithm>
#include <array>

#include "base/casts.h"
#include "base/text.h"
#include "scope/acq/requests.h"
#include "scope/core/search_request.h"
#include "scope/hw/presence.h"
#include "scope/la/la_layout.h"
#include "scope/search/search_settings.h"
#include "scope/storage/setup/la_trigger_settings.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/source_tags.h"

namespace {

// The longest limit still fits the 32 bits to which TimeStepOf narrows it.
constexpr std::int64_t ShortestLimit = 1, LongestLimit = 2'000'000'000;  // ns

// Each decade of the limit: its top, the size of one step in it, where a step over the top lands, and where a step
// down out of it lands when it reaches `floor`.
struct Decade {
    std::int64_t top, step, over, floor, below;
};
// The rows must ascend, as the lookup takes the first whose top is not below the limit, and they
// must join: top plus step is `over` (99'990 + 10 = 100'000), and from the second row on `floor`
// is one less than the previous `over` and `below` is the previous top.
constexpr std::array<Decade, 7> Decades{{{9'999, 1, 10'000, 0, 1},
                                         {99'990, 10, 100'000, 9'999, 9'999},
                                         {999'900, 100, 1'000'000, 99'999, 99'990},
                                         {9'999'000, 1'000, 10'000'000, 999'999, 999'900},
                                         {99'990'000, 10'000, 100'000'000, 9'999'999, 9'999'000},
                                         {999'900'000, 100'000, 1'000'000'000, 99'999'999, 99'990'000},
                                         {1'999'000'000, 1'000'000, 2'000'000'000, 999'999'999, 999'900'000}}};

// The knob's accelerated count as a step of the limit; a positive count lowers it.
constexpr std::array<int, 16> KnobSteps{1, 3, 10, 50, 101, 102, 103, 104, 104, 105, 125, 125, 125, 125, 125, 125};

// Key numbers of the Logic Inputs menu. From Clock on, the number less 2 is the `inputChoice` that
// marks the key, so High, key 3, goes with choice 1.
enum class InputKey : std::uint8_t { Select = 1, Clock, High, Low, DontCare };
enum class WhenKey : std::uint8_t { TrueFalse = 1 };

// Holds only while the clock edges are the first values of DigitalInput, with ClockEither the last
// of them.
bool IsClock(DigitalInput input) { return input <= DigitalInput::ClockEither; }

int Channels() { return std::clamp(LaChannelCount.load(), 1, MaxDigitalChannels); }

bool HasClock(const LogicPatternSettings& pattern) { return std::ranges::any_of(pattern.inputs, IsClock); }

std::uint8_t ChoiceOfInput(DigitalInput input) {
    if (IsClock(input)) return 0;
    return static_cast<std::uint8_t>(Index(input) - Index(DigitalInput::High) + 1);
}

// What the trigger's and the search's twins do apart: the trigger waits for a settings pass, the search runs again.
struct PatternUser {
    // The menu lambdas keep a reference to the PatternUser, and FunctionOf and IsWhenPageGreyed
    // recognise the trigger's by its address. So pass TriggerUser or SearchUser themselves: a copy
    // would count as the search, and a temporary would leave the lambdas dangling.
    LogicPatternSettings& pattern;
    void (*changed)();
    SideMenu inputs, function;
    std::array<SideMenu, 4> when;        // by function
    const char* whenTitle;               // of the condition pages
    std::string (*timeStep)(int count);  // steps the time limit and gives its text
};

void TriggerChanged() {
    Acq_RequestTrigger(0);
    Acq_RestartAndWait();
}
void SearchChanged() { Sys_RequestSearchUpdate(SearchUpdate::Search); }

const PatternUser TriggerUser{LogicTriggerPattern,
                              TriggerChanged,
                              SideMenu::LogicTriggerInputs,
                              SideMenu::LogicTriggerFunction,
                              {SideMenu::LogicTriggerWhenAnd, SideMenu::LogicTriggerWhenOr,
                               SideMenu::LogicTriggerWhenNand, SideMenu::LogicTriggerWhenNor},
                              N_("Trigger When"),
                              La_TriggerPatternTimeStep};
const PatternUser SearchUser{LaSearchPattern,
                             SearchChanged,
                             SideMenu::LogicSearchInputs,
                             SideMenu::LogicSearchFunction,
                             {SideMenu::LogicSearchWhenAnd, SideMenu::LogicSearchWhenOr, SideMenu::LogicSearchWhenNand,
                              SideMenu::LogicSearchWhenNor},
                             N_("When"),
                             La_SearchPatternTimeStep};

// Keys 2 to 5 set the selected channel's input and move the selection on, so a pattern can be
// entered channel by channel. With 8 channels, High on D2 selects D3 next, while on D7 the
// selection stays.
void InputKeyOf(const PatternUser& user, int key) {
    LogicPatternSettings& pattern = user.pattern;
    const auto which = static_cast<InputKey>(key);
    if (which == InputKey::Select) return Menu_ToggleSideList(key);
    const int channel = std::clamp<int>(pattern.selectedChannel, 0, MaxDigitalChannels - 1);
    switch (which) {
    case InputKey::Clock:
        // A pattern gets one clock at most, so the old one falls back to don't care. This must
        // come before the new clock is set, or the loop would clear that one too.
        for (DigitalInput& input : pattern.inputs)
            if (IsClock(input)) input = DigitalInput::DontCare;
        pattern.inputs[channel] = pattern.clockEdge;
        pattern.clockChannel = static_cast<std::uint8_t>(channel);
        break;
    case InputKey::High: pattern.inputs[channel] = DigitalInput::High; break;
    case InputKey::Low: pattern.inputs[channel] = DigitalInput::Low; break;
    default: pattern.inputs[channel] = DigitalInput::DontCare; break;
    }
    if (channel < Channels() - 1) ++pattern.selectedChannel;
    pattern.inputChoice = ChoiceOfInput(pattern.inputs[pattern.selectedChannel]);
    user.changed();
}

// The trigger's function is read from Trigger, the search's from its own pattern. The remainder
// brings a stored byte into 0 to 3 (6 becomes 2), because the result indexes the `when` pages and
// the names on the Logic key.
LogicFunction FunctionOf(const PatternUser& user) {
    return &user == &TriggerUser ? Trigger.logicFunction : static_cast<LogicFunction>(user.pattern.logicFunction % 4);
}

// A key outside 1 to 4 counts as the nearest of them. For the trigger both places are written,
// since FunctionOf reads Trigger and not the pattern.
void FunctionKeyOf(const PatternUser& user, int key) {
    const auto function = static_cast<LogicFunction>(std::clamp(key - 1, 0, 3));
    user.pattern.logicFunction = static_cast<std::uint8_t>(function);
    if (&user == &TriggerUser) Trigger.logicFunction = function;
    user.changed();
}

// Keeps three fields in step: `condition`, `trueFalseKey` (-1 while a timed condition is chosen)
// and `timedKeys`, where 0 marks the chosen time key and 1 the others. Key 4 gives condition 4,
// timedKeys[2] = 0 and trueFalseKey -1.
void WhenKeyOf(const PatternUser& user, int key) {
    LogicPatternSettings& pattern = user.pattern;
    pattern.timedKeys.fill(1);
    if (static_cast<WhenKey>(key) == WhenKey::TrueFalse) {
        // After a timed condition the field holds -1, not 0, so the first press gives Goes True
        // and the next Goes False.
        pattern.trueFalseKey = pattern.trueFalseKey == 0 ? 1 : 0;
        pattern.condition = static_cast<LogicCondition>(pattern.trueFalseKey);
    } else {
        const int timed = std::clamp(key, 2, 5);
        pattern.condition = static_cast<LogicCondition>(timed);
        pattern.timedKeys[static_cast<std::size_t>(timed - 2)] = 0;
        pattern.trueFalseKey = -1;
    }
    user.changed();
}

std::string TimeText(const LogicPatternSettings& pattern) { return Trig_FormatTime(pattern.timeLimit); }

std::string TimeStepOf(const PatternUser& user, int count) {
    LogicPatternSettings& pattern = user.pattern;
    const auto limit = static_cast<std::int32_t>(La_StepPatternTime(pattern.timeLimit, count));
    if (limit != pattern.timeLimit) {
        pattern.timeLimit = limit;
        // Showing the limit steps it by 0, which may store a clamped value; only a real step may
        // restart the acquisition or the search.
        if (count != 0) user.changed();
    }
    return TimeText(pattern);
}

// ---- The menus

std::string InputName(DigitalInput input) {
    if (IsClock(input)) return N_("Clock");
    return input == DigitalInput::High ? "H" : input == DigitalInput::Low ? "L" : "X";
}

SideMenuDef InputsMenu(const PatternUser& user) {
    LogicPatternSettings& pattern = user.pattern;
    // The mark follows `inputChoice`, not the inputs, so whatever moves the selection has to renew
    // that field too, as `select` and InputKeyOf do.
    const auto key = [&user](const char* label, InputKey which) {
        return MenuItemRecord{.label = label,
                              .chosen = [&user, which] { return user.pattern.inputChoice == Index(which) - 2; },
                              .press = [&user, which] { InputKeyOf(user, Index(which)); }};
    };
    const auto select = [&pattern](int channel) {
        pattern.selectedChannel = static_cast<std::uint8_t>(channel);
        pattern.inputChoice = ChoiceOfInput(pattern.inputs[static_cast<std::size_t>(channel)]);
    };
    return {.id = user.inputs,
            .title = N_("Logic Inputs"),
            .keys = {{
                {.label = N_("Select"),
                 .value = Menu_SourceBoxRoom(),
                 .draw =
                     [&pattern](const MenuCanvas& key) {
                         constexpr int BoxY = 40;
                         Menu_DrawKeySourceBoxAt(key, pattern.selectedChannel, BoxY);
                     },
                 // A row a digital channel: none without them.
                 .list = {.count = [] { return std::clamp(LaChannelCount.load(), 0, MaxDigitalChannels); },
                          .index = [&pattern] { return int{pattern.selectedChannel}; },
                          .text =
                              [&pattern](int channel) {
                                  return Format("D%d\t", channel) +
                                         InputName(pattern.inputs[static_cast<std::size_t>(channel)]);
                              },
                          .choose = select}},
                key(N_("Clock"), InputKey::Clock),
                key("H", InputKey::High),
                key("L", InputKey::Low),
                key("X", InputKey::DontCare),
            }}};
}

SideMenuDef FunctionMenu(const PatternUser& user) {
    const auto key = [&user](const char* name, LogicFunction function) {
        return MenuItemRecord{.label = name,
                              .chosen = [&user, function] { return FunctionOf(user) == function; },
                              .press = [&user, function] { FunctionKeyOf(user, Index(function) + 1); }};
    };
    return {.id = user.function,
            .title = N_("Define Logic"),
            .keys = {{key(N_("AND"), LogicFunction::And), key(N_("OR"), LogicFunction::Or),
                      key(N_("NAND"), LogicFunction::Nand), key(N_("NOR"), LogicFunction::Nor)}}};
}

// The two choices of the When menus' first key, by LogicCondition.
constexpr std::array<const char*, 2> TrueFalseNames{N_("Goes True"), N_("Goes False")};

// The trigger's condition pages are greyed whole while its pattern holds a clock, which leaves no time condition to
// choose; the search's pages are never greyed.
bool IsWhenPageGreyed(const PatternUser& user) { return &user == &TriggerUser && HasClock(user.pattern); }

// A user's four pages, one for each logic function, differ only in their id. They share one
// condition and one limit, so both survive a change of function.
SideMenuDef WhenMenu(const PatternUser& user, SideMenu id) {
    LogicPatternSettings& pattern = user.pattern;
    // Each time key shows the time limit, kept within its range; on its field only on the key whose condition is
    // chosen, on the key's body on the others.
    const auto timed = [&user, &pattern](const char* label, LogicCondition when) {
        const auto timedKey = static_cast<std::size_t>(Index(when) - Index(LogicCondition::TrueLonger));
        return MenuItemRecord{.label = label,
                              .chosen = WhenEquals(pattern.condition, when),
                              .value = [&user] { return user.timeStep(0); },
                              .valueField = [&pattern, timedKey] { return pattern.timedKeys[timedKey] == 0; },
                              .greyed = [&user] { return IsWhenPageGreyed(user); },
                              .press =
                                  [&user, when] {
                                      // The condition's index is also its key number on this page,
                                      // 2 to 5, so it serves both for the press and for the knob.
                                      WhenKeyOf(user, Index(when));
                                      Menu_SetKnobKey(Index(when));
                                  },
                              .knob = [&pattern](int count) { La_PatternKnobStep(pattern, count); }};
    };
    return {
        .id = id,
        .title = user.whenTitle,
        .keys = {{
            {.choices = N_("Goes True|Goes False"),
             .choice =
                 [&pattern] { return pattern.condition <= LogicCondition::GoesFalse ? Index(pattern.condition) : -1; },
             .draw = Menu_DrawSideItemMark,
             .drawChoice =
                 [&pattern](const MenuCanvas& key, const MenuValueSpot&, int choice) {
                     const bool boxed = pattern.condition == static_cast<LogicCondition>(choice);
                     Menu_DrawChoiceBesideMark(key, choice, Translate(TrueFalseNames[choice]), boxed);
                 },
             .greyed = [&user] { return IsWhenPageGreyed(user); },
             .press =
                 [&user] {
                     WhenKeyOf(user, Index(WhenKey::TrueFalse));
                     Menu_SetKnobKey(0);
                 }},
            timed("{greater}", LogicCondition::TrueLonger),
            timed("{less}", LogicCondition::TrueShorter),
            timed("{equal}", LogicCondition::TrueEqual),
            timed("{not-equal}", LogicCondition::TrueUnequal),
        }}};
}

// The condition of the bottom key: a word for the edges of the pattern, else the sign of the time condition and the
// time limit, which a step of no counts keeps within its range.
std::string WhenText(const PatternUser& user) {
    constexpr std::array Names{N_("Goes True"), N_("Goes False"), "{greater}", "{less}", "{equal}", "{not-equal}"};
    const int when = std::clamp(Index(user.pattern.condition), 0, 5);
    return when < 2 ? std::string(Names[when]) : std::string(Names[when]) + " " + user.timeStep(0);
}

// The bottom keys that both menus share, from the inputs on.
std::array<MenuItemRecord, 4> PatternKeys(const PatternUser& user) {
    // The When key works out its page and knob key when asked: with NOR and condition 4 it opens
    // `when[3]` with the knob on key 4. For Goes True and Goes False the knob key is 0.
    LogicPatternSettings& pattern = user.pattern;
    return {{
        {.label = N_("Define Inputs"), .opens = user.inputs, .knobKey = 1},
        {.label = N_("Logic"),
         .value =
             [&user] {
                 constexpr std::array Names{N_("AND"), N_("OR"), N_("NAND"), N_("NOR")};
                 return std::string(Names[Index(FunctionOf(user))]);
             },
         .opens = user.function},
        {.label = N_("When"),
         .value = [&user] { return WhenText(user); },
         .greyed = [&pattern] { return HasClock(pattern); },
         .opens = [&user] { return user.when[Index(FunctionOf(user))]; },
         .knobKey =
             [&pattern] { return pattern.condition >= LogicCondition::TrueLonger ? Index(pattern.condition) : 0; }},
        {.label = N_("Thresholds"), .opens = SideMenu::DigitalThresholds, .knobKey = 2},
    }};
}

// The clock's edge: rising, falling, either, in turn, into every clock input; only while there is a clock.
MenuItemRecord ClockEdgeKey(const PatternUser& user) {
    LogicPatternSettings& pattern = user.pattern;
    return {.label = N_("Clock Edge"),
            .choices = "{rising}|{falling}|{either-edge}",
            .choice = [&pattern] { return Index(pattern.clockEdge); },
            .greyed = [&pattern] { return !HasClock(pattern); },
            .press =
                [&user] {
                    LogicPatternSettings& p = user.pattern;
                    p.clockEdge = static_cast<DigitalInput>((Index(p.clockEdge) + 1) % 3);
                    // InputKeyOf gives a new clock the edge in `clockEdge`; a clock already set
                    // has to follow here, or the key would show an edge that the pattern does not
                    // use.
                    for (DigitalInput& input : p.inputs)
                        if (IsClock(input)) input = p.clockEdge;
                    user.changed();
                }};
}

}  // namespace

// Moves the limit by `count` steps of its own decade: 10'200 lies where a step is 10, so a count
// of 5 gives 10'250. One call goes no further than the edge of the neighbouring decade, since the
// step size changes there.
std::int64_t La_StepPatternTime(std::int64_t limit, int count) {
    limit = std::clamp(limit, ShortestLimit, LongestLimit);
    if (count == 0) return limit;
    // Above the last row's top a step up changes nothing, and a step down of whatever size lands
    // on that top, 1'999'000'000. It also ensures that the lookup below finds a row.
    if (limit > Decades.back().top) return count > 0 ? limit : Decades.back().top;
    const Decade& decade = *std::ranges::find_if(Decades, [limit](const Decade& d) { return limit <= d.top; });
    const std::int64_t sum = limit + decade.step * count;
    // 9'990 with a count of 50 makes 10'040, over the top of 9'999, and lands on 10'000.
    // Downwards, 10'200 with -50 makes 9'700, under the floor, and lands on 9'999; in the first
    // decade 30 with -50 lands on 1.
    if (sum > decade.top) return decade.over;
    if (sum <= decade.floor) return decade.below;
    return sum;
}

void La_TriggerInputKey(int key) { InputKeyOf(TriggerUser, key); }
void La_SearchInputKey(int key) { InputKeyOf(SearchUser, key); }
// Chooses the trigger's logic function, keys 1 to 4; the edge of the clock is stepped by the press
// in ClockEdgeKey.
void La_TriggerClockEdgeKey(int key) { FunctionKeyOf(TriggerUser, key); }
void La_SearchLogicFunctionKey(int key) { FunctionKeyOf(SearchUser, key); }
void La_SearchClockEdgeKey(int key) { La_SearchLogicFunctionKey(key); }
void La_TriggerWhenKey(int key) { WhenKeyOf(TriggerUser, key); }
void La_SearchWhenKey(int key) { WhenKeyOf(SearchUser, key); }

// The address decides whose limit moves: LogicTriggerPattern means the trigger's, another object
// the search's. Without a timed condition the knob does nothing.
void La_PatternKnobStep(LogicPatternSettings& pattern, int count) {
    if (pattern.condition < LogicCondition::TrueLonger || count == 0) return;
    // Counts beyond 16 share the last entry. A count of 3 takes KnobSteps[2], which is 10, and
    // being positive lowers a limit of 500 to 490.
    const int step = KnobSteps[static_cast<std::size_t>(std::min(std::abs(count), 16) - 1)];
    TimeStepOf(&pattern == &LogicTriggerPattern ? TriggerUser : SearchUser, count > 0 ? -step : step);
}

std::string La_TriggerPatternTimeStep(int count) { return TimeStepOf(TriggerUser, count); }
std::string La_SearchPatternTimeStep(int count) { return TimeStepOf(SearchUser, count); }
bool La_TriggerPatternHasClock() { return HasClock(LogicTriggerPattern); }
bool La_SearchPatternHasClock() { return HasClock(LaSearchPattern); }

// Only writes the inputs; unlike the Clock Edge key it requests no new trigger, which is left to
// the caller.
void La_TriggerSetClockEdges() {
    for (DigitalInput& input : LogicTriggerPattern.inputs)
        if (IsClock(input)) input = LogicTriggerPattern.clockEdge;
}

void La_RegisterPatternMenus() {
    for (const PatternUser* user : {&TriggerUser, &SearchUser}) {
        Menu_Register(InputsMenu(*user));
        Menu_Register(FunctionMenu(*user));
        for (const SideMenu id : user->when) Menu_Register(WhenMenu(*user, id));
    }
    const std::array<MenuItemRecord, 4> trigger = PatternKeys(TriggerUser);
    Menu_Register(BottomMenuDef{.id = BottomMenu::TriggerLogic,
                                .keys = {{Trig_TypeKey(), trigger[0], trigger[1], trigger[2], trigger[3],
                                          ClockEdgeKey(TriggerUser), Trig_ModeHoldoffKey()}},
                                .helpTopic = "TGLA"});
    // The search's own keys, on and type, are its first two; the pattern's keys do nothing while it is off.
    std::array<MenuItemRecord, 5> search{};
    std::ranges::copy(PatternKeys(SearchUser), search.begin());
    search.back() = ClockEdgeKey(SearchUser);
    for (std::size_t key = 0; key < search.size(); ++key) {
        // The capture copies the key's own rule before the assignment replaces it. A key without
        // one, such as Define Inputs, counts as not greyed and so depends on the search being on
        // alone. Indexes 0 to 4 become keys 3 to 7.
        search[key].greyed = [greyed = search[key].greyed] { return !SearchSettings.on || greyed.valueOr(false); };
        Menu_RegisterKey(BottomMenu::SearchLogic, static_cast<int>(key) + 3, search[key]);
    }
}
