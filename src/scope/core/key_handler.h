// The entries through which keys and knob steps reach the instrument. UI thread only.
#pragma once

#include "platform/board/panel.h"

// The emulated flag of a key: 0 for a key of a person (the front panel, the USB keyboard, a deferred key), 1 for one
// that a remote command or a script emulates.
enum class KeyOrigin : bool {
    Panel = false,
    Emulated = true,
};

// `value` is a knob's signed count as the panel delivers it, 0 for a key.
void Key_Process(Key key, int value, KeyOrigin origin);

// The VARIABLE knob: adjusts whatever the open menus point it at. A count of 0 re-applies the value.
void Key_KnobStep(int count);

// Asks for both trigger markers to be redrawn after a knob that moves the trace under them; other keys ask nothing.
void Key_RequestTriggerMarkerRefresh(Key key);

// The handler of panel events while a script application owns the screen. True when an information window took the
// key, which then reaches neither the application nor the key's own action. The application takes a key alike
// whatever its origin.
bool Key_ProcessScriptAppKey(Key key, int value, KeyOrigin origin);

// What that handler does with a key of this model, as it stands after the two-channel panel's codes are mapped.
struct ScriptKeyAction {
    enum Kind { Ignore, Pass, Hardcopy, Refuse } kind = Ignore;
    int steps = 0;  // for Pass: what the application reads
};
ScriptKeyAction Key_ScriptKeyAction(Key key, int value);

// The last key for the running script application; the newest wins.
struct ScriptKey {
    Key key = Key::None;
    int steps = 0;
};
inline ScriptKey ScriptAppKey;

// Set when a message covered the script application's screen; the application clears it.
inline bool ScriptAppKeyRefused = false;
