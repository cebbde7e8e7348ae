// Every key passes a chain of filters, any of which may keep it, and then runs its row of the key table.
#include "scope/core/key_handler.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "base/casts.h"
#include "platform/board/panel.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/core/confirmation.h"
#include "scope/core/key_actions.h"
#include "scope/core/key_state.h"
#include "scope/core/key_table.h"
#include "scope/core/key_test.h"
#include "scope/core/knob_acceleration.h"
#include "scope/core/model.h"
#include "scope/core/notes_editor.h"
#include "scope/core/ui_thread.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/display/screen_saver.h"
#include "scope/display/value_popup.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/spectrum_settings.h"
#include "scope/seams/app_hooks.h"
#include "scope/seams/course_hooks.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/seams/limit_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/seams/script_hooks.h"
#include "scope/seams/sweep_hooks.h"
#include "scope/seams/timed_save_hooks.h"
#include "scope/search/segment_views.h"
#include "scope/storage/files/files_service.h"
#include "scope/storage/files/system_window.h"
#include "scope/storage/reference/ref_menus.h"
#include "scope/storage/save_file.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/image_preview.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/split_windows.h"

namespace {

bool IsOneOf(Key key, std::initializer_list<Key> keys) { return std::ranges::find(keys, key) != keys.end(); }
bool IsIn(Key key, Key first, Key last) { return key >= first && key <= last; }
bool IsPositionKnob(Key key) { return IsIn(key, Key::Ch1PositionKnob, Key::Ch4PositionKnob); }

// The knobs that scale or move a trace or the trigger level, and their pushes.
bool MovesTraces(Key key) {
    return (IsKnob(key) && key != Key::VariableKnob) ||
           IsOneOf(key, {Key::Ch1PositionPush, Key::Ch2PositionPush, Key::Ch3PositionPush, Key::Ch4PositionPush,
                         Key::HorizontalPositionPush, Key::LevelPush});
}

// The two-channel panel has these three controls on the wires of the third channel.
Key Key_MapTwoChannelCode(Key key) {
    if (Sys_IsFourChannelModel()) return key;
    switch (key) {
    case Key::Ch3: return Key::Zoom;
    case Key::Ch3PositionKnob: return Key::HorizontalPositionKnob;
    case Key::Ch3ScaleKnob: return Key::TimebaseKnob;
    default: return key;
    }
}

// ---- Filters. Each returns true when the key goes no further.

bool Refuse(Message message, MessageTime time = MessageTime::Normal) {
    Msg_Show(message, time);
    return true;
}

bool RefuseForScript() {
    ScriptAppKeyRefused = true;
    // The one message that shows over the application's screen.
    Msg_ShowOverApplication();
    return Refuse(Message::PanelLockedByApp);
}

bool ScriptTakes(const KeyPress& press, KeyOrigin origin) {
    if (!App_IsScriptRunning()) return false;
    ScriptAppKey = {press.key, press.value};
    if (IsBottomKey(press.key) || press.key == Key::VariableKnob)
        Lua_PostAppKey(static_cast<std::uint16_t>(press.key), press.value);
    if (press.key == Key::Hardcopy) {
        ScriptAppKeyRefused = true;
        return false;
    }
    if (origin == KeyOrigin::Emulated && IsOneOf(press.key, {Key::Default, Key::Zoom})) return false;
    return IsBottomKey(press.key) || press.key == Key::VariableKnob || RefuseForScript();
}

bool PanelLockTakes(Key) { return PanelLocked; }

// A picture shown on the whole screen covers the menus: the next key takes it down and goes no further, and the knobs
// do nothing under it.
bool FullImageTakes(Key key) {
    if (!Popup_IsFullImageShown()) return false;
    if (!IsKnob(key)) Popup_CloseFullImage();
    return true;
}

bool TimedSaveTakes(Key key) {
    return Dlog_IsTimedSaveBusy() && key != Key::Bottom1 &&
           Refuse(Message::TurnOffDataLogging, MessageTime::UntilClosed);
}

bool CourseViewerTakes(Key key) {
    if (!Course_IsOpen() || IsBottomKey(key)) return false;
    return !IsIn(key, Key::MenuOff, Key::Select) && !IsOneOf(key, {Key::App, Key::VariableKnob});
}

// Judged by the code as the panel sent it, before the two-channel panel's keys are mapped.
bool MaskTestTakes(Key key) {
    const bool spoilsTest = MovesTraces(key) || IsOneOf(key, {Key::Acquire, Key::Zoom});
    return Mask_IsTestOn() && spoilsTest && Refuse(Message::TurnOffMask);
}

// A spectrum without its waveform window has no trace for these keys to work on.
bool SpectrumViewTakes(Key key) {
    if (DisplayModeState != DisplayMode::Spectrum || SpectrumSettings.splitView) return false;
    if (IsOneOf(key, {Key::Autoset, Key::Zoom, Key::Play})) return Refuse(Message::NotInThisMode);
    return MovesTraces(key) || IsOneOf(key, {Key::Measure, Key::Display});
}

// Files are written, or copied to the stick, while a key arrives.
bool FileOperationRuns() { return SaveBusyState == SaveBusy::Working || UsbDiskOpState; }

// The busy box of a file operation that goes on is taken down by the next key, which does nothing else.
bool FileOperationTakes(Key) {
    if (!FileOperationRuns() || !Msg_IsBoxShown()) return false;
    Msg_CloseFileOpBox();
    return true;
}

// Takes no key: what is only passing makes way for it.
bool DismissTransients(Key key) {
    Cal_ServiceKeyPressed();
    if (!IsOneOf(key, {Key::MenuOff, Key::Hardcopy, Key::TimebaseKnob})) {
        Msg_CloseBox();
        PanelPaintFlags.clear(Panel::MessageBox);
        PanelEraseFlags.clear(Panel::MessageBox);
    }
    if (key != Key::LevelKnob && !IsPositionKnob(key)) Disp_CloseValuePopup();
    Key_NotesCloseRequest();
    if (key != ArmedConfirmation.confirmingKey) ArmedConfirmation = {};
    return false;
}

bool InfoWindowTakes(Key key) {
    return SysUtil_SysInfoKeyClose(key) || Seg_InfoKeyHook(key) || Ref_InfoKeyHook(key) || App_InfoKeyHook(key);
}

bool HelpViewerTakes(Key key) {
    return Help_IsOpen() && !IsOneOf(key, {Key::Bottom1, Key::Bottom2, Key::Bottom7, Key::Hardcopy, Key::Select,
                                           Key::Help, Key::VariableKnob});
}

constexpr bool (*KeyFilters[])(Key) = {
    PanelLockTakes,         FullImageTakes,     TimedSaveTakes,    Dlog_RefuseKeyWhileRecording,
    Fra_StripViewKeyFilter, CourseViewerTakes,  MaskTestTakes,     Dmm_RefuseKeyDuringCalibration,
    SpectrumViewTakes,      FileOperationTakes, DismissTransients, InfoWindowTakes,
    HelpViewerTakes,
};

}  // namespace

// ---- Around the action

// Both trigger markers follow the knobs that move the trace under them: the horizontal knobs, and the vertical knobs
// of the channel that triggers.
void Key_RequestTriggerMarkerRefresh(Key key) {
    const auto movesTrace = [key] {
        if (IsOneOf(key, {Key::HorizontalPositionKnob, Key::TimebaseKnob})) return true;
        if (!IsChannel(Trigger.source)) return false;
        const int channel = ChannelOf(Trigger.source);
        return IsOneOf(key, {Nth(Key::Ch1PositionKnob, channel), Nth(Key::Ch1ScaleKnob, channel)});
    };
    if (!movesTrace()) return;
    OverlayRefreshBits.raise(OverlayRefresh::TriggerMarkers);
    MarkerFlags.raise(MarkerFlag::OldLevelMarkerErase);
}

namespace {

// A key that passed every filter counts as a change of the settings, for the auto-save of the UI turn. It then acts
// as the key it stands for on this model, and menu handlers read which one that is.
Key BeginKey(Key code) {
    SettingsChanged = true;
    const Key key = Key_MapTwoChannelCode(code);
    LastKeyCode = key;
    return key;
}

void EndKey(Key key) {
    Menu_LoadModeSlotSettings(MenuState.pendingBottom);
    Key_RequestTriggerMarkerRefresh(key);
}

// How a key reaches a script application. The steps are worked from s, the panel's count turned over; their signs
// differ from knob to knob, and scripts rely on them.
enum class ScriptUse {
    Sign,         // the sign of s
    RawSign,      // the sign of the count as the panel sends it
    Steps,        // s itself
    RawSteps,     // the count as the panel sends it
    SteadyCurve,  // s through the steady curve of the knob steps
    Hardcopy,     // the instrument's own hard copy
    Refused,      // a function key that the application locks
};

struct ScriptKeyRow {
    Key first, last;
    ScriptUse use;
    bool fourChannelsOnly = false;  // the two-channel panel has no such control
};

constexpr ScriptKeyRow ScriptKeyRows[] = {
    {Key::Bottom1, Key::Bottom7, ScriptUse::Sign},
    {Key::Ch1, Key::Ch1, ScriptUse::Steps},
    {Key::Ch2, Key::Ch4, ScriptUse::Steps},
    {Key::VariableKnob, Key::VariableKnob, ScriptUse::RawSign},
    {Key::HorizontalPositionKnob, Key::HorizontalPositionKnob, ScriptUse::SteadyCurve},
    {Key::TimebaseKnob, Key::TimebaseKnob, ScriptUse::Sign},
    {Key::LevelKnob, Key::LevelKnob, ScriptUse::RawSteps},
    {Key::Ch1PositionKnob, Key::Ch2PositionKnob, ScriptUse::RawSign},
    {Key::Ch3PositionKnob, Key::Ch4PositionKnob, ScriptUse::RawSign, true},
    {Key::Ch1ScaleKnob, Key::Ch2ScaleKnob, ScriptUse::Sign},
    {Key::Ch3ScaleKnob, Key::Ch4ScaleKnob, ScriptUse::Sign, true},
    {Key::Hardcopy, Key::Hardcopy, ScriptUse::Hardcopy},
    {Key::MenuOff, Key::Side1, ScriptUse::Refused},
    {Key::Select, Key::Default, ScriptUse::Refused},
    {Key::Display, Key::Zoom, ScriptUse::Refused},
    {Key::TriggerMenu, Key::Level50, ScriptUse::Refused},
    {Key::Math, Key::Bus1, ScriptUse::Refused},
    {Key::Force, Key::Force, ScriptUse::Refused},
};

int ScriptStepsOf(ScriptUse use, int value) {
    const int s = -value;
    switch (use) {
    case ScriptUse::Sign: return Key_LimitCount(s);
    case ScriptUse::RawSign: return -Key_LimitCount(s);
    case ScriptUse::Steps: return s;
    case ScriptUse::RawSteps: return -s;
    case ScriptUse::SteadyCurve: return Key_CurveStep(KnobCurve::Steady100, s);
    case ScriptUse::Hardcopy:
    case ScriptUse::Refused: break;
    }
    return 0;
}

}  // namespace

ScriptKeyAction Key_ScriptKeyAction(Key key, int value) {
    const auto holdsKey = [key](const ScriptKeyRow& row) {
        return IsIn(key, row.first, row.last) && (!row.fourChannelsOnly || Sys_IsFourChannelModel());
    };
    const ScriptKeyRow* row = std::ranges::find_if(ScriptKeyRows, holdsKey);
    if (row == std::end(ScriptKeyRows)) return {};
    switch (row->use) {
    case ScriptUse::Hardcopy: return {.kind = ScriptKeyAction::Hardcopy};
    case ScriptUse::Refused: return {.kind = ScriptKeyAction::Refuse};
    default: return {.kind = ScriptKeyAction::Pass, .steps = ScriptStepsOf(row->use, value)};
    }
}

namespace {

void NoteKeyActivity() {
    ScreenSaverTimer.count = Disp_ScreenSaverTicks();
    KeyActivityFlag = true;
}

}  // namespace

void Key_Process(Key code, int value, KeyOrigin origin) {
    NoteKeyActivity();
    if (std::exchange(KeySeenFlag, false)) App_StopScriptOnPanelKey();

    // The filters, a script application and the key test see the key as the panel sent it; its action is that of the
    // key it stands for on this model.
    const int count = Key_AccelerateKnob(value);
    if (ScriptTakes({code, value, count}, origin)) return;
    if (KeyTestMode) {
        KeyTestCode = code;
        KeyTestValue = count;
        return Key_TestEvent();
    }
    if (std::ranges::any_of(KeyFilters, [&](auto takes) { return takes(code); })) return;

    const KeyPress press{BeginKey(code), value, count};
    if (Key_RunAction(press) == KeyEnding::Finish) EndKey(press.key);
}

bool Key_ProcessScriptAppKey(Key code, int value, KeyOrigin /*origin*/) {
    NoteKeyActivity();
    // The application has the key; a key that its script emulates later is no key of a person's.
    KeySeenFlag = false;
    // Keys that arrive while files are written are dropped.
    if (FileOperationRuns()) return false;
    if (!IsOneOf(code, {Key::MenuOff, Key::Hardcopy})) Msg_CloseBox();
    Disp_CloseValuePopup();
    // The information windows see the key as the panel sent it; the application sees it as its role on this model.
    if (InfoWindowTakes(code)) return true;

    const Key key = BeginKey(code);
    switch (const ScriptKeyAction action = Key_ScriptKeyAction(key, value); action.kind) {
    case ScriptKeyAction::Pass:
        ScriptAppKey = {key, action.steps};
        Lua_PostAppKey(static_cast<std::uint16_t>(key), action.steps);
        break;
    case ScriptKeyAction::Hardcopy: Sys_HardcopyAction(); break;
    case ScriptKeyAction::Refuse: RefuseForScript(); break;
    case ScriptKeyAction::Ignore: break;
    }
    EndKey(key);
    return false;
}
