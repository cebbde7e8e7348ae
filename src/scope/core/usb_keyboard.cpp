#include "scope/core/usb_keyboard.h"

#include <linux/input-event-codes.h>

#include <cctype>
#include <deque>
#include <mutex>
#include <optional>

#include "base/casts.h"
#include "base/flags.h"
#include "platform/board/board.h"
#include "platform/board/input.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/core/notes_editor.h"
#include "scope/core/panel_reader.h"
#include "scope/core/ui_thread.h"
#include "scope/storage/files/keypad.h"
#include "scope/storage/quick_save.h"

namespace {

enum class Modifier : std::uint8_t { Ctrl = 1, Alt = 2, Shift = 4 };

// What the modifier and lock keys hold.
struct HeldKeys {
    Flags<Modifier> modifiers;
    bool caps = false;
};

struct Keyboard {
    std::string_view node;  // empty while none is attached
    platform::Device* device = nullptr;
    HeldKeys held;
    bool swallowEsc = false;  // some keyboards follow Caps Lock with an Esc of their own
};
// The main loop attaches and lets go of the keyboard while the UI turn reads it: both hold InputDevLock.
Keyboard UsbKbdState;
std::mutex InputDevLock;

// The held keys as they were when the record being handled was read. UI thread only.
HeldKeys StrokeHeld;

// The channel whose knobs the arrow keys turn.
int UsbKbdChannel = 0;

// ---- What stands for the front panel. A control of CH1 stands for that of UsbKbdChannel.

struct Binding {
    int code;
    Key key;
    int steps = 0;
};

constexpr Binding PlainBindings[] = {
    {KEY_ESC, Key::MenuOff},
    {KEY_ENTER, Key::Autoset},
    {KEY_F1, Key::Bottom1},
    {KEY_F2, Key::Bottom2},
    {KEY_F3, Key::Bottom3},
    {KEY_F4, Key::Bottom4},
    {KEY_F5, Key::Bottom5},
    {KEY_F6, Key::Bottom6},
    {KEY_F7, Key::Bottom7},
    {KEY_F8, Key::Side1},
    {KEY_F9, Key::Side2},
    {KEY_F10, Key::Side3},
    {KEY_F11, Key::Side4},
    {KEY_F12, Key::Side5},
    {KEY_SYSRQ, Key::Hardcopy},
    {KEY_PAUSE, Key::RunStop},
    {KEY_UP, Key::Ch1PositionKnob, 1},
    {KEY_DOWN, Key::Ch1PositionKnob, -1},
    {KEY_HOME, Key::Ch1PositionPush},
    {KEY_LEFT, Key::HorizontalPositionKnob, 1},
    {KEY_RIGHT, Key::HorizontalPositionKnob, -1},
    {KEY_END, Key::HorizontalPositionPush},
    {KEY_PAGEUP, Key::LevelKnob, 1},
    {KEY_PAGEDOWN, Key::LevelKnob, -1},
    {KEY_INSERT, Key::VariableKnob, 1},
    {KEY_DELETE, Key::VariableKnob, -1},
};

// The four letters and signs repeat the arrow keys.
constexpr Binding ShiftBindings[] = {
    {KEY_UP, Key::Ch1PositionKnob, 10},          {KEY_DOWN, Key::Ch1PositionKnob, -10},
    {KEY_LEFT, Key::HorizontalPositionKnob, 10}, {KEY_RIGHT, Key::HorizontalPositionKnob, -10},
    {KEY_J, Key::Ch1PositionKnob, 10},           {KEY_GRAVE, Key::Ch1PositionKnob, -10},
    {KEY_L, Key::HorizontalPositionKnob, 10},    {KEY_SEMICOLON, Key::HorizontalPositionKnob, -10},
};

constexpr Binding CtrlBindings[] = {
    {KEY_1, Key::Ch1},
    {KEY_2, Key::Ch2},
    {KEY_3, Key::Ch3},
    {KEY_4, Key::Ch4},
    {KEY_A, Key::Acquire},
    {KEY_B, Key::Bus1},
    {KEY_C, Key::Cursor},
    {KEY_D, Key::Display},
    {KEY_E, Key::Bus2},
    {KEY_F, Key::App},
    {KEY_G, Key::Math},
    {KEY_H, Key::Help},
    {KEY_M, Key::Measure},
    {KEY_R, Key::Ref},
    {KEY_S, Key::SaveRecall},
    {KEY_T, Key::TriggerMenu},
    {KEY_U, Key::Utility},
    {KEY_Z, Key::Zoom},
    {KEY_SYSRQ, Key::Hardcopy},
    {KEY_UP, Key::Ch1ScaleKnob, 1},
    {KEY_DOWN, Key::Ch1ScaleKnob, -1},
    {KEY_LEFT, Key::TimebaseKnob, 1},
    {KEY_RIGHT, Key::TimebaseKnob, -1},
};

constexpr Binding AltBindings[] = {
    {KEY_ENTER, Key::Select},
    {KEY_D, Key::Default},
    {KEY_P, Key::Level50},
    {KEY_S, Key::Single},
};

Key OfChosenChannel(Key key) {
    constexpr std::array Pushes{Key::Ch1PositionPush, Key::Ch2PositionPush, Key::Ch3PositionPush, Key::Ch4PositionPush};
    if (key == Key::Ch1PositionPush) return Pushes[UsbKbdChannel];
    return key == Key::Ch1PositionKnob || key == Key::Ch1ScaleKnob ? Nth(key, UsbKbdChannel) : key;
}

bool Inject(std::span<const Binding> bindings, int code) {
    const auto binding = std::ranges::find(bindings, code, &Binding::code);
    if (binding == bindings.end()) return false;
    Hor_InjectKeyEvent(OfChosenChannel(binding->key), binding->steps);
    return true;
}

// ---- Typing

struct KeyboardRow {
    int firstCode;
    std::string_view plain;
    std::string_view shifted;
};

constexpr KeyboardRow KeyboardRows[] = {
    {KEY_1, "1234567890-=", "!@#$%^&*()_+"},
    {KEY_Q, "qwertyuiop[]", "QWERTYUIOP{}"},
    {KEY_A, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {KEY_BACKSLASH, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {KEY_SPACE, " ", " "},
};

std::optional<char> CharacterOf(int code) {
    for (const KeyboardRow& row : KeyboardRows) {
        const int place = code - row.firstCode;
        if (place < 0 || place >= std::ssize(row.plain)) continue;
        const bool capsApplies = StrokeHeld.caps && std::isalpha(row.plain[place]);
        return (StrokeHeld.modifiers.test(Modifier::Shift) != capsApplies ? row.shifted : row.plain)[place];
    }
    return std::nullopt;
}

constexpr std::pair<int, void (*)()> NotesKeys[] = {
    {KEY_ESC, Key_NotesCloseRequest},  {KEY_F10, Key_NotesSave},      {KEY_BACKSPACE, Key_NotesBackspace},
    {KEY_DELETE, Key_NotesDelete},     {KEY_TAB, Key_NotesNextField}, {KEY_ENTER, Key_NotesNextField},
    {KEY_DOWN, Key_NotesNextField},    {KEY_UP, Key_NotesPrevField},  {KEY_LEFT, Key_NotesCursorLeft},
    {KEY_RIGHT, Key_NotesCursorRight},
};

bool NotesEditorTakes(int code) {
    for (const auto& [editingCode, action] : NotesKeys) {
        if (editingCode != code) continue;
        action();
        return true;
    }
    const std::optional<char> character = CharacterOf(code);
    if (character) Key_NotesType(*character);
    return character.has_value();
}

// The file manager's keypad takes characters, and the keys that edit, accept and cancel.
bool KeypadTakes(int code) {
    constexpr std::pair<int, char> Editing[] = {{KEY_BACKSPACE, '\b'}, {KEY_ENTER, '\n'}, {KEY_ESC, '\x1b'}};
    for (const auto& [editingCode, character] : Editing)
        if (editingCode == code) return Fm_KeypadType(character);
    const std::optional<char> character = CharacterOf(code);
    return character && Fm_KeypadType(*character);
}

// ---- The key maps

// Ten steps at a time; false for a key that has no such binding.
bool Key_UsbShiftKey(int code) { return Inject(ShiftBindings, code); }

void Key_UsbPlainKey(int code) {
    if (NotesEditorOpenFlag && NotesEditorTakes(code)) return;
    if (Fm_IsKeypadOpen() && KeypadTakes(code)) return;
    if (StrokeHeld.modifiers.test(Modifier::Shift) && Key_UsbShiftKey(code)) return;
    Inject(PlainBindings, code);
}

void Key_UsbCtrlKey(int code) {
    if (code == KEY_ESC || code == KEY_F1) return Key_NotesOpen();
    if (code == KEY_F3) {
        if (!PanelLocked) Save_WaveformFromKeyboard();
    } else if (Sys_IsFourChannelModel() || (code != KEY_3 && code != KEY_4)) {
        Inject(CtrlBindings, code);
    }
}

void Key_UsbAltKey(int code) {
    if (const int channel = code - KEY_1; channel >= 0 && channel < Sys_AnalogChannelCount) UsbKbdChannel = channel;
    Inject(AltBindings, code);
}

std::optional<Modifier> ModifierOf(int code) {
    if (code == KEY_LEFTCTRL || code == KEY_RIGHTCTRL) return Modifier::Ctrl;
    if (code == KEY_LEFTALT || code == KEY_RIGHTALT) return Modifier::Alt;
    if (code == KEY_LEFTSHIFT || code == KEY_RIGHTSHIFT) return Modifier::Shift;
    return std::nullopt;
}

void SetKeyboardLed(std::uint16_t led, bool on) {
    const platform::InputEvent event{.type = EV_LED, .code = led, .value = on};
    UsbKbdState.device->write(BytesOf(event));
}

// A keyboard starts with no modifier held and both lock lights dark. Under InputDevLock.
void Key_UsbInit(std::string_view node, platform::Device* device) {
    UsbKbdState = {.node = node, .device = device};
    SetKeyboardLed(LED_NUML, false);
    SetKeyboardLed(LED_CAPSL, false);
}

void ToggleCapsLock() {
    UsbKbdState.held.caps = !UsbKbdState.held.caps;
    UsbKbdState.swallowEsc = true;
    SetKeyboardLed(LED_CAPSL, UsbKbdState.held.caps);
}

// A key pressed, with what was held at the time.
struct Stroke {
    int code;
    HeldKeys held;
};

// The modifier and lock keys change what is held; any other key pressed is a stroke. Under InputDevLock.
std::optional<Stroke> TakeStroke(int code, bool down) {
    if (const std::optional<Modifier> modifier = ModifierOf(code)) {
        UsbKbdState.held.modifiers.set(*modifier, down);
        return std::nullopt;
    }
    if (code == KEY_CAPSLOCK && !down) {
        ToggleCapsLock();
        return std::nullopt;
    }
    if (code == KEY_ESC && std::exchange(UsbKbdState.swallowEsc, false)) return std::nullopt;
    if (!down) return std::nullopt;
    return Stroke{code, UsbKbdState.held};
}

// The strokes read by the panel reader that the UI thread has not yet carried out. Under InputDevLock.
std::deque<Stroke> PendingStrokes;

// Outside the lock, since a stroke may save a file or wait for the acquisition.
void Key_UsbOnEvent(const Stroke& stroke) {
    StrokeHeld = stroke.held;
    const int code = stroke.code;
    // With both held, Alt wins on a character and Ctrl on any other key.
    const bool ctrl = StrokeHeld.modifiers.test(Modifier::Ctrl);
    if (StrokeHeld.modifiers.test(Modifier::Alt) && (!ctrl || CharacterOf(code))) return Key_UsbAltKey(code);
    ctrl ? Key_UsbCtrlKey(code) : Key_UsbPlainKey(code);
}

}  // namespace

void Key_UsbDetect() {
    const std::scoped_lock lock(InputDevLock);
    if (UsbKbdState.device && platform::OpenDevice(UsbKbdState.node)) return;
    UsbKbdState = {};
    for (const std::string_view node : platform::InputDevices) {
        platform::Device* device = platform::OpenDevice(node);
        if (!device) continue;
        return Key_UsbInit(node, device);
    }
}

void Key_UsbPoll() {
    {
        const std::scoped_lock lock(InputDevLock);
        platform::InputEvent event;
        if (!UsbKbdState.device || UsbKbdState.device->read(BytesOf(event)) != sizeof event) return;
        if (event.type != EV_KEY) return;
        const std::optional<Stroke> stroke = TakeStroke(event.code, event.value != Index(platform::KeyMotion::Release));
        if (!stroke) return;
        PendingStrokes.push_back(*stroke);
    }
    Sys_WakeUiThread();
}

bool Key_UsbServeStroke() {
    std::optional<Stroke> stroke;
    {
        const std::scoped_lock lock(InputDevLock);
        if (PendingStrokes.empty()) return false;
        stroke = PendingStrokes.front();
        PendingStrokes.pop_front();
    }
    Key_UsbOnEvent(*stroke);
    return true;
}
