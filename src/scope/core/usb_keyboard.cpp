#include "scope/core/usb_keyboard.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <optional>

#include "base/casts.h"
#include "base/flags.h"
#include "platform/board/board.h"
#include "platform/board/input.h"
#include "scope/acq/requests.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/core/notes_editor.h"
#include "scope/core/panel_reader.h"
#include "scope/core/ui_thread.h"
#include "scope/horizontal/position.h"
#include "scope/storage/files/keypad.h"
#include "scope/storage/save_dispatch.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/position.h"

namespace {

enum class Modifier : std::uint8_t { Ctrl = 1, Alt = 2, Shift = 4 };

// What the modifier and lock keys hold.
struct HeldKeys {
    Flags<Modifier> modifiers;
    bool caps = false;
};

// A key pressed, with what was held at the time.
struct Stroke {
    int code;
    HeldKeys held;
};

using KeyCallback = void (*)(const Stroke&);

struct Keyboard {
    platform::Device* device = nullptr;  // null while none is attached
    HeldKeys held;
    bool swallowEsc = false;            // some keyboards follow Caps Lock with an Esc of their own
    char typedCharacter = 0;            // of the last key that types, as Shift and Caps Lock made it
    KeyCallback keyCallback = nullptr;  // what carries out a stroke; installed on attach
};
// The main loop attaches and lets go of the keyboard while the UI turn reads it: both hold InputDevLock.
Keyboard UsbKbdState;
std::mutex InputDevLock;

// The held keys as they were when the record being handled was read. UI thread only.
HeldKeys StrokeHeld;

// The channel whose knobs the arrow keys turn.
int UsbKbdChannel = 0;

// ---- The names of the keys

// By Linux key code, without and with Shift. Letters are upper case in both.
struct UsbKeyName {
    std::string_view plain, shifted;
};
constexpr std::string_view Reserved = "Reserved";
constexpr int NamedKeyCount = 112;

constexpr std::array<UsbKeyName, NamedKeyCount> UsbKeyNames = [] {
    std::array<UsbKeyName, NamedKeyCount> names;
    names.fill({Reserved, Reserved});
    const auto put = [&](int code, std::string_view plain, std::string_view shifted = {}) {
        names[code] = {plain, shifted.empty() ? plain : shifted};
    };
    // A run of keys, each named by one character of `plain` and `shifted`.
    const auto row = [&](int firstCode, std::string_view plain, std::string_view shifted) {
        for (std::size_t i = 0; i < plain.size(); ++i)
            put(firstCode + static_cast<int>(i), plain.substr(i, 1), shifted.substr(i, 1));
    };
    put(KEY_ESC, "Esc");
    row(KEY_1, "1234567890-=", "!@#$%^&*()_+");
    put(KEY_BACKSPACE, "Backspace");
    put(KEY_TAB, "Tab");
    row(KEY_Q, "QWERTYUIOP[]", "QWERTYUIOP{}");
    put(KEY_ENTER, "Enter");
    put(KEY_LEFTCTRL, "LeftControl");
    row(KEY_A, "ASDFGHJKL;'`", "ASDFGHJKL:\"~");
    put(KEY_LEFTSHIFT, "LeftShift");
    row(KEY_BACKSLASH, "\\ZXCVBNM,./", "|ZXCVBNM<>?");
    put(KEY_RIGHTSHIFT, "RightShift");
    put(KEY_LEFTALT, "LeftAlt");
    put(KEY_SPACE, " ");
    put(KEY_CAPSLOCK, "CapsLock");
    constexpr std::array<std::string_view, 10> FunctionKeys{"F1", "F2", "F3", "F4", "F5",
                                                            "F6", "F7", "F8", "F9", "F10"};
    for (int i = 0; i < std::ssize(FunctionKeys); ++i) put(KEY_F1 + i, FunctionKeys[i]);
    constexpr int Unnamed = 84;  // no key has this code
    names[Unnamed] = {};
    put(KEY_F11, "F11");
    put(KEY_F12, "F12");
    put(KEY_RIGHTCTRL, "RightCtrl");
    put(KEY_SYSRQ, "SysRq");
    put(KEY_RIGHTALT, "RightAlt");
    put(KEY_LINEFEED, "LineFeed");
    put(KEY_HOME, "Home");
    put(KEY_UP, "Up");
    put(KEY_PAGEUP, "PageUp");
    put(KEY_LEFT, "Left");
    put(KEY_RIGHT, "Right");
    put(KEY_END, "End");
    put(KEY_DOWN, "Down");
    put(KEY_PAGEDOWN, "PageDown");
    put(KEY_INSERT, "Insert");
    put(KEY_DELETE, "Delete");
    return names;
}();

// Null for a code without a name.
const UsbKeyName* NameOf(int code) {
    if (code < 0 || code >= NamedKeyCount || UsbKeyNames[code].plain.empty()) return nullptr;
    return &UsbKeyNames[code];
}

// The keys that are read: those with a name, and Pause.
bool IsKnownKey(int code) { return code == KEY_PAUSE || NameOf(code); }

// A key whose name is the one character it types.
bool IsCharacterKey(int code) {
    const UsbKeyName* name = NameOf(code);
    return name && name->plain.size() == 1;
}

// The character of a key, as Shift and Caps Lock make it. Letters are named upper case.
char TypedCharacterOf(const UsbKeyName& name) {
    const bool shift = StrokeHeld.modifiers.test(Modifier::Shift);
    const char character = (shift ? name.shifted : name.plain)[0];
    const bool lower = character >= 'A' && character <= 'Z' && shift == StrokeHeld.caps;
    return lower ? static_cast<char>(std::tolower(character)) : character;
}

void NoteTypedCharacter(char character) {
    const std::scoped_lock lock(InputDevLock);
    UsbKbdState.typedCharacter = character;
}

char TypedCharacter() {
    const std::scoped_lock lock(InputDevLock);
    return UsbKbdState.typedCharacter;
}

// ---- What stands for the front panel. A control of CH1 stands for that of UsbKbdChannel.

struct Binding {
    int code;  // a key code, or the character of a key under Ctrl or Alt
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
    {KEY_LEFT, Key::HorizontalPositionKnob, 1},
    {KEY_RIGHT, Key::HorizontalPositionKnob, -1},
    {KEY_PAGEUP, Key::LevelKnob, 1},
    {KEY_PAGEDOWN, Key::LevelKnob, -1},
    {KEY_INSERT, Key::VariableKnob, 1},
    {KEY_DELETE, Key::VariableKnob, -1},
};

constexpr Binding ShiftBindings[] = {
    {KEY_UP, Key::Ch1PositionKnob, 10},
    {KEY_DOWN, Key::Ch1PositionKnob, -10},
    {KEY_LEFT, Key::HorizontalPositionKnob, 10},
    {KEY_RIGHT, Key::HorizontalPositionKnob, -10},
};
// With Shift, J, L, ; and ` stand for Up, Left, Right and Down: each lies this far below its arrow's code.
constexpr int ShiftedArrowOffset = KEY_UP - KEY_J;
static_assert(KEY_LEFT - KEY_L == ShiftedArrowOffset && KEY_RIGHT - KEY_SEMICOLON == ShiftedArrowOffset &&
              KEY_DOWN - KEY_GRAVE == ShiftedArrowOffset);

constexpr Binding CtrlBindings[] = {
    {'1', Key::Ch1},
    {'2', Key::Ch2},
    {'3', Key::Ch3},
    {'4', Key::Ch4},
    {'A', Key::Acquire},
    {'B', Key::Bus1},
    {'C', Key::Cursor},
    {'D', Key::Display},
    {'E', Key::Bus2},
    {'F', Key::App},
    {'G', Key::Math},
    {'H', Key::Help},
    {'M', Key::Measure},
    {'R', Key::Ref},
    {'S', Key::SaveRecall},
    {'T', Key::TriggerMenu},
    {'U', Key::Utility},
    {'Z', Key::Zoom},
    {KEY_SYSRQ, Key::Hardcopy},
    {KEY_UP, Key::Ch1ScaleKnob, 1},
    {KEY_DOWN, Key::Ch1ScaleKnob, -1},
    {KEY_LEFT, Key::TimebaseKnob, 1},
    {KEY_RIGHT, Key::TimebaseKnob, -1},
};

constexpr Binding AltBindings[] = {
    {KEY_ENTER, Key::Select},
    {'D', Key::Default},
    {'P', Key::Level50},
    {'S', Key::Single},
};

// Under Ctrl or Alt a function key is passed as its number, F1 as 1: so Ctrl with F1 or with Esc (code 1) is one key.
constexpr int FunctionKeyBase = KEY_F1 - 1;
constexpr int NotesKey = KEY_ESC;
constexpr int SaveWaveformKey = KEY_F3 - FunctionKeyBase;

Key OfChosenChannel(Key key) {
    return key == Key::Ch1PositionKnob || key == Key::Ch1ScaleKnob ? Nth(key, UsbKbdChannel) : key;
}

bool Inject(std::span<const Binding> bindings, int code) {
    const auto binding = std::ranges::find(bindings, code, &Binding::code);
    if (binding == bindings.end()) return false;
    Hor_InjectKeyEvent(OfChosenChannel(binding->key), binding->steps);
    return true;
}

// ---- Typing

// The notes editor's own keys; the arrows move between its fields and along a field.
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
    if (!IsCharacterKey(code)) return false;
    Key_NotesType(TypedCharacter());
    return true;
}

// The file manager's keypad takes characters, and the keys that edit, accept and cancel.
bool KeypadTakes(int code) {
    constexpr std::pair<int, char> Editing[] = {{KEY_BACKSPACE, '\b'}, {KEY_ENTER, '\n'}, {KEY_ESC, '\x1b'}};
    for (const auto& [editingCode, character] : Editing)
        if (editingCode == code) return Fm_KeypadType(character);
    return IsCharacterKey(code) && Fm_KeypadType(TypedCharacter());
}

// ---- The key maps

void Key_UsbShiftKey(int code) { Inject(ShiftBindings, code); }

// Home and End zero a position at once, as the position pushes of the panel do, without the key handler's filters.
// A panel locked by a remote client stays locked to the keyboard too.
void ZeroChannelPosition() {
    if (PanelLocked) return;
    Chan_ZeroPosition(UsbKbdChannel);
    if (Channels[UsbKbdChannel].display) Acq_RestartAndWait();
}

// In the zoom menu the zoom position, else the main window or the picked window of a split layout.
void ZeroHorizontalPosition() {
    if (PanelLocked) return;
    Hor_ZeroPositionFromKeyboard(MenuState.bottom);
}

void Key_UsbPlainKey(int code) {
    if (code == KEY_HOME) return ZeroChannelPosition();
    if (code == KEY_END) return ZeroHorizontalPosition();
    if (NotesEditorOpenFlag && NotesEditorTakes(code)) return;
    if (Fm_IsKeypadOpen() && KeypadTakes(code)) return;
    if (Inject(PlainBindings, code)) return;
    if (StrokeHeld.modifiers.test(Modifier::Shift)) Key_UsbShiftKey(code + ShiftedArrowOffset);
}

void Key_UsbCtrlKey(int code) {
    if (code == NotesKey) return Key_NotesOpen();
    if (code == SaveWaveformKey) {
        if (!PanelLocked) Save_Execute(SaveItem::Waveform);
    } else if (Sys_IsFourChannelModel() || (code != '3' && code != '4')) {
        Inject(CtrlBindings, code);
    }
}

void Key_UsbAltKey(int code) {
    if (code >= '1' && code <= '4') {
        const int channel = code - '1';
        if (channel < 2 || Sys_IsFourChannelModel()) UsbKbdChannel = channel;
        return;
    }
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

void Key_UsbOnEvent(const Stroke& stroke);

// A keyboard starts with no modifier held and both lock lights dark. Under InputDevLock.
void Key_UsbInit(platform::Device* device) {
    UsbKbdState = {.device = device, .keyCallback = Key_UsbOnEvent};
    SetKeyboardLed(LED_NUML, false);
    SetKeyboardLed(LED_CAPSL, false);
}

void ToggleCapsLock() {
    UsbKbdState.held.caps = !UsbKbdState.held.caps;
    UsbKbdState.swallowEsc = true;
    SetKeyboardLed(LED_CAPSL, UsbKbdState.held.caps);
}

// The modifier and lock keys change what is held; any other key pressed or repeated is a stroke. Under InputDevLock.
std::optional<Stroke> TakeStroke(int code, bool down) {
    if (const std::optional<Modifier> modifier = ModifierOf(code)) {
        UsbKbdState.held.modifiers.set(*modifier, down);
        return std::nullopt;
    }
    if (code == KEY_CAPSLOCK) {
        if (!down) ToggleCapsLock();
        return std::nullopt;
    }
    if (code == KEY_ESC && std::exchange(UsbKbdState.swallowEsc, false)) return std::nullopt;
    if (!down) return std::nullopt;
    return Stroke{code, UsbKbdState.held};
}

// The strokes read by the panel reader that the UI thread has not yet carried out, each with the callback of the
// keyboard that gave it. Under InputDevLock.
std::deque<std::pair<Stroke, KeyCallback>> PendingStrokes;

bool IsOneOf(std::span<const int> codes, int code) { return std::ranges::find(codes, code) != codes.end(); }

// The keys that act, rather than type: they go to the map of the modifier held, Ctrl before Alt.
constexpr int CommandKeys[] = {KEY_ESC,    KEY_BACKSPACE, KEY_TAB,      KEY_ENTER,  KEY_SYSRQ,  KEY_LINEFEED, KEY_HOME,
                               KEY_PAGEUP, KEY_END,       KEY_PAGEDOWN, KEY_INSERT, KEY_DELETE, KEY_PAUSE};
constexpr int ArrowKeys[] = {KEY_UP, KEY_LEFT, KEY_RIGHT, KEY_DOWN};

bool IsFunctionKey(int code) { return (code >= KEY_F1 && code <= KEY_F10) || code == KEY_F11 || code == KEY_F12; }

// Outside the lock, since a stroke may save a file or wait for the acquisition.
void Key_UsbOnEvent(const Stroke& stroke) {
    StrokeHeld = stroke.held;
    const int code = stroke.code;
    const bool ctrl = StrokeHeld.modifiers.test(Modifier::Ctrl), alt = StrokeHeld.modifiers.test(Modifier::Alt);
    const bool arrow = IsOneOf(ArrowKeys, code);
    if (arrow || IsOneOf(CommandKeys, code)) {
        if (ctrl) return Key_UsbCtrlKey(code);
        if (alt) return Key_UsbAltKey(code);
        if (arrow && StrokeHeld.modifiers.test(Modifier::Shift)) return Key_UsbShiftKey(code);
        return Key_UsbPlainKey(code);
    }
    if (IsFunctionKey(code)) {
        if (ctrl) return Key_UsbCtrlKey(code - FunctionKeyBase);
        if (alt) return Key_UsbAltKey(code - FunctionKeyBase);
        return Key_UsbPlainKey(code);
    }
    // A key that types: under Alt or Ctrl it is passed as its character, Alt first.
    const UsbKeyName* name = NameOf(code);
    if (!name || name->plain == Reserved) return;
    if (alt) return Key_UsbAltKey(name->plain[0]);
    if (ctrl) return Key_UsbCtrlKey(name->plain[0]);
    NoteTypedCharacter(TypedCharacterOf(*name));
    Key_UsbPlainKey(code);
}

// How many input nodes are there: a keyboard is let go of only once none is left.
int Key_UsbCountInputs() {
    return static_cast<int>(std::ranges::count_if(
        platform::InputDevices, [](std::string_view node) { return platform::OpenDevice(node) != nullptr; }));
}

}  // namespace

void Key_UsbDetect() {
    const std::scoped_lock lock(InputDevLock);
    if (Key_UsbCountInputs() <= 0) {
        UsbKbdState = {};
        return;
    }
    if (UsbKbdState.device) return;
    for (const std::string_view node : platform::InputDevices) {
        if (platform::Device* device = platform::OpenDevice(node)) return Key_UsbInit(device);
    }
}

void Key_UsbPoll() {
    {
        const std::scoped_lock lock(InputDevLock);
        platform::InputEvent event;
        if (!UsbKbdState.device || UsbKbdState.device->read(BytesOf(event)) != sizeof event) return;
        if (event.type != EV_KEY || !IsKnownKey(event.code)) return;
        const std::optional<Stroke> stroke = TakeStroke(event.code, event.value != Index(platform::KeyMotion::Release));
        if (!stroke) return;
        PendingStrokes.emplace_back(*stroke, UsbKbdState.keyCallback);
    }
    Sys_WakeUiThread();
}

bool Key_UsbServeStroke() {
    std::optional<std::pair<Stroke, KeyCallback>> pending;
    {
        const std::scoped_lock lock(InputDevLock);
        if (PendingStrokes.empty()) return false;
        pending = PendingStrokes.front();
        PendingStrokes.pop_front();
    }
    if (const auto& [stroke, callback] = *pending; callback) callback(stroke);
    return true;
}
