#include "scope/core/panel_reader.h"

#include <deque>

#include "platform/board/board.h"
#include "platform/board/devices.h"
#include "platform/threads.h"
#include "scope/core/knob_acceleration.h"
#include "scope/core/ui_thread.h"
#include "scope/core/usb_keyboard.h"

namespace {

constexpr auto ReadPeriod = 13ms;
constexpr auto FlushPause = 40ms;
constexpr int FlushRounds = 3;

constexpr int StepsOffset = 128;  // of the count in its byte
constexpr int StepsMask = 0x7F;   // a count of 0 or 128 moves nothing

// The reader writes the event, raises the flag, and leaves both alone until the semaphore is posted; the event is
// cleared when taken, so that no read is delivered twice.
PanelEventBytes PanelEvent;
std::atomic<bool> PanelEventPending{false};
platform::Semaphore KeyEventSem;

std::deque<KeyEvent> InjectedKeys;

// One read of the panel into the event. A failed read leaves the event as it was.
void Key_ReadPanel(PanelEventBytes& event) {
    platform::PanelWord word;
    platform::Device* device = platform::OpenDevice(platform::IoFpgaDevice);
    if (!device || device->requestWith(platform::ReadPanelRequest, word) < 0) return;
    event = Key_RecodePanelWord(word);
}

Key KeyOf(std::uint8_t keyNumber) {
    return keyNumber == 0 ? Key::None : static_cast<Key>(keyNumber + platform::KeyCodeBase);
}

}  // namespace

PanelEventBytes Key_RecodePanelWord(platform::PanelWord word) {
    PanelEventBytes event{.key = static_cast<std::uint8_t>(word.keyNumber),
                          .steps = static_cast<std::uint8_t>(word.knobDetents)};
    if (word.knobId != 0 || word.knobPositive != 0) {
        const int count = word.knobPositive ? word.knobDetents : -static_cast<int>(word.knobDetents);
        event.steps = static_cast<std::uint8_t>(count + StepsOffset);
        event.knob = static_cast<std::uint8_t>(word.knobId);
    }
    return event;
}

// A count that names no knob is no knob event, and does not hide the key of its read.
std::optional<KeyEvent> Key_ConvertEvent(const PanelEventBytes& event) {
    if ((event.steps & StepsMask) != 0 && event.knob != 0) {
        const auto value = static_cast<std::int8_t>(event.steps - StepsOffset);
        return KeyEvent{static_cast<Key>(event.knob + platform::KnobCodeBase), value};
    }
    if (event.key == 0) return std::nullopt;
    return KeyEvent{KeyOf(event.key)};
}

namespace {

// Reads the panel every 13 ms and hands each event over, waiting until the UI thread has taken it.
[[noreturn]] void Key_ReaderLoop() {
    for (;;) {
        Key_ReadPanel(PanelEvent);
        Key_NotePanelRead();
        if (Key_ConvertEvent(PanelEvent)) {
            PanelEventPending.store(true, std::memory_order_release);
            Sys_WakeUiThread();
            KeyEventSem.wait();
        }
        Key_UsbPoll();
        platform::Sleep(ReadPeriod);
    }
}

}  // namespace

void Key_MenuThread() {
    PanelEvent = {};
    Key_ReaderLoop();
}

std::optional<KeyEvent> Key_TakeEvent() {
    if (!PanelEventPending.exchange(false, std::memory_order_acq_rel)) return std::nullopt;
    const std::optional<KeyEvent> event = Key_ConvertEvent(PanelEvent);
    PanelEvent = {};
    KeyEventSem.post();
    return event;
}

void Key_FlushEvents() {
    for (int round = 0; round < FlushRounds; ++round) {
        platform::Sleep(FlushPause);
        if (!Key_TakeEvent()) return;
    }
}

Key Key_ReadKeyOnce() {
    Key_ReadPanel(PanelEvent);
    return KeyOf(PanelEvent.key);
}

void Hor_InjectKeyEvent(Key key, int value) {
    InjectedKeys.push_back({key, value});
    Sys_WakeUiThread();
}

std::optional<KeyEvent> Key_TakeInjectedEvent() {
    if (InjectedKeys.empty()) return std::nullopt;
    const KeyEvent event = InjectedKeys.front();
    InjectedKeys.pop_front();
    return event;
}
