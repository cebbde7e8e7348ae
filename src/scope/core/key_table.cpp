/*
 * Turns a key press into the call that carries it out, by looking the key up in a constant table.
 * Each row holds a range of key codes and one function, and small templates and lambdas adapt
 * handlers with other parameters to the row's signature. Key_RunAction takes the first row whose
 * range holds the key, calls its function and tells the caller whether the closing steps follow.
 * The table itself keeps no state, so what a press does depends on the handlers and on the
 * settings they read.
 */
#include "scope/core/key_table.h"

#include <algorithm>

#include "base/casts.h"
#include "platform/board/panel.h"
#include "scope/core/default_setup.h"
#include "scope/core/function_keys.h"
#include "scope/core/key_actions.h"
#include "scope/core/key_handler.h"
#include "scope/core/knob_actions.h"
#include "scope/core/model.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/position.h"
#include "scope/math/math_menus.h"
#include "scope/seams/app_view_hooks.h"
#include "scope/seams/bus_hooks.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/sweep_hooks.h"
#include "scope/search/search.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/vertical/channel_menus.h"

namespace {

using Press = const KeyPress&;

// A run of keys with consecutive codes shares a row. Most actions finish the key; a few decide themselves whether the
// key's closing steps follow.
struct KeyRow {
    // Without a last key the row covers the first alone. The return type of the function given
    // picks between the two constructors, so a row gets either an action or an ending and the
    // other pointer stays null.
    constexpr KeyRow(Key first, void (*action)(Press), Key last = Key::None)
        : first(first), last(last == Key::None ? first : last), action(action) {}
    constexpr KeyRow(Key first, KeyEnding (*ending)(Press)) : first(first), last(first), ending(ending) {}

    // Must not be above last in code order, or the row matches no key.
    Key first;
    Key last;
    void (*action)(Press) = nullptr;
    KeyEnding (*ending)(Press) = nullptr;
};

// The handler is a template argument, not a captured value, so each instance is an ordinary
// function whose address fits in a row.
template <void (*Action)()>
void Plain(Press) {
    Action();
}

template <KeyEnding (*Action)()>
KeyEnding Ending(Press) {
    return Action();
}

template <BottomMenu Menu>
void Open(Press) {
    Menu_Open(Menu);
}

template <int Channel>
void ChannelKey(Press) {
    Key_ChannelAction(Channel);
}

template <int Channel>
void PositionPush(Press press) {
    // The rows for channels 3 and 4 are there on every model. With two analog channels, indices 2
    // and 3 fail this test and the push does nothing, yet the key still finishes.
    if (Channel < Sys_AnalogChannelCount) Chan_ResetPosition(Channel, press.key);
}

// Counts from 0 and relies on consecutive codes: Ch3PositionKnob lies 2 after Ch1PositionKnob,
// which is its channel index. The bottom soft keys add 1 because their handler is given numbers
// from 1 to 7.
int PlaceAfter(Key first, Press press) { return Index(press.key) - Index(first); }

void ResetHorizontalPosition() {
    // Only the menu passed on depends on the display mode; the two calls below run in either mode.
    Hor_ResetPosition(DisplayModeState == DisplayMode::Zoom ? BottomMenu::Zoom : BottomMenu::Acquire, NoSoftKey);
    Dlog_HorPosResetHook();
    Imp_ResetFrequencyAxisStart();
}

// Knob rows hand on the accelerated count, whose sign is opposite to the panel's, except the
// vertical scale knobs, which pass the raw value. A handler moved from one to the other would turn
// the wrong way.
constexpr KeyRow KeyTable[] = {
    // Soft keys
    {Key::Bottom1, [](Press p) { Key_BottomSoftKey(PlaceAfter(Key::Bottom1, p) + 1); }, Key::Bottom7},
    {Key::Side5, [](Press p) { Key_SideSoftKey(p.key); }, Key::Side1},
    {Key::MenuOff, Plain<Menu_GoBack>},
    {Key::Select, Plain<Key_SelectAction>},
    {Key::VariableKnob, [](Press p) { Key_KnobStep(p.count); }},

    // Function keys
    {Key::Measure, Plain<Key_MeasureAction>},
    {Key::Cursor, Plain<Key_CursorAction>},
    {Key::App, Plain<Key_AppAction>},
    {Key::Acquire, Plain<Key_AcquireAction>},
    {Key::Display, Open<BottomMenu::Display>},
    {Key::Help, Plain<Key_HelpAction>},
    {Key::SaveRecall, Plain<Key_SaveRecallAction>},
    {Key::Utility, Open<BottomMenu::Utility>},
    {Key::Option, Ending<Key_OptionAction>},
    {Key::Hardcopy, Plain<Sys_HardcopyAction>},

    // Run control
    {Key::Autoset, Plain<Key_AutosetAction>},
    {Key::RunStop, Plain<Key_RunStopAction>},
    {Key::Single, Plain<Key_SingleAction>},
    {Key::Default, Plain<Sys_LoadDefaultSetup>},

    // Horizontal
    {Key::HorizontalPositionKnob, [](Press p) { Key_HorizontalPositionKnob(p.count); }},
    {Key::HorizontalPositionPush, Plain<ResetHorizontalPosition>},
    {Key::TimebaseKnob, [](Press p) { Key_HorizontalScaleKnob(p.count); }},
    {Key::Zoom, Plain<Key_ZoomKeyAction>},
    {Key::Play, Plain<Key_PlayAction>},
    {Key::Search, Plain<Key_SearchAction>},
    {Key::SearchPrevious, [](Press) { Key_SearchStepAction(MarkDirection::Previous); }},
    {Key::SearchNext, [](Press) { Key_SearchStepAction(MarkDirection::Next); }},
    {Key::SetClearMark, Plain<Search_ToggleMark>},

    // Trigger
    {Key::LevelKnob, [](Press p) { Key_TriggerLevelKnob(p.count); }},
    {Key::LevelPush, Plain<Trig_LevelToZero>},
    {Key::TriggerMenu, [](Press) { Menu_Open(Trig_MenuOfType(Trigger.type)); }},
    {Key::Level50, Plain<Key_Level50Action>},
    {Key::Force, Plain<Key_ForceAction>},

    // Vertical
    {Key::Ch1, ChannelKey<0>},
    {Key::Ch2, ChannelKey<1>},
    {Key::Ch3, ChannelKey<2>},
    {Key::Ch4, ChannelKey<3>},
    {Key::Ch1PositionPush, PositionPush<0>},
    {Key::Ch2PositionPush, PositionPush<1>},
    {Key::Ch3PositionPush, PositionPush<2>},
    {Key::Ch4PositionPush, PositionPush<3>},
    {Key::Ch1PositionKnob, [](Press p) { Key_VerticalPositionKnob(PlaceAfter(Key::Ch1PositionKnob, p), p.count); },
     Key::Ch4PositionKnob},
    {Key::Ch1ScaleKnob, [](Press p) { Key_VerticalScaleKnob(PlaceAfter(Key::Ch1ScaleKnob, p), p.value); },
     Key::Ch4ScaleKnob},
    {Key::Math, Plain<Math_ToggleDisplay>},
    {Key::Ref, Plain<Key_ReferenceAction>},
    {Key::Bus1, [](Press) { Key_BusAction(0); }},
    {Key::Bus2, [](Press) { Key_BusAction(1); }},
};

}  // namespace

KeyEnding Key_RunAction(const KeyPress& press) {
    // Both ends belong to the range, so a row for one key matches just that key.
    const auto holdsKey = [&](const KeyRow& row) { return press.key >= row.first && press.key <= row.last; };
    const KeyRow* row = std::ranges::find_if(KeyTable, holdsKey);
    if (row == std::end(KeyTable)) return KeyEnding::Finish;
    // Tested first because a row with an ending has a null action, which the call below would
    // follow unchecked.
    if (row->ending) return row->ending(press);
    row->action(press);
    return KeyEnding::Finish;
}
