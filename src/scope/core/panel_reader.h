// Reads the front panel on a thread of its own and hands the UI thread one event at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/board/panel.h"

struct KeyEvent {
    Key key = Key::None;
    int value = 0;  // a knob's signed count

    bool operator==(const KeyEvent&) const = default;
};

// The panel word of one read, recoded: the key number, the knob's count as a signed byte offset by 128, and the knob.
struct PanelEventBytes {
    std::uint8_t key = 0;    // 0: none
    std::uint8_t steps = 0;  // 128 + the signed count; a count of 0 or 128 moves nothing
    std::uint8_t knob = 0;   // the knob id; 0: none

    bool operator==(const PanelEventBytes&) const = default;
};

PanelEventBytes Key_RecodePanelWord(platform::PanelWord word);

// The event that the UI thread takes from a read. A knob step hides a key of the same read.
std::optional<KeyEvent> Key_ConvertEvent(const PanelEventBytes& event);

// The thread's body. It does not read on while an event waits.
[[noreturn]] void Key_MenuThread();

// Takes the waiting panel event and lets the reader go on. For the UI turn, and for prompts that wait for a key.
std::optional<KeyEvent> Key_TakeEvent();

// Drops the events that piled up during a long action.
void Key_FlushEvents();

// The key that is down now. Only before the reader runs.
Key Key_ReadKeyOnce();

// Queues an event for a coming UI turn, behind those of the panel. UI thread only.
void Hor_InjectKeyEvent(Key key, int value = 0);
std::optional<KeyEvent> Key_TakeInjectedEvent();
