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

// The reader writes the event, raises the flag, and leaves both alone until the semaphore is posted.
KeyEvent PanelEvent;
std::atomic<bool> PanelEventPending{false};
platform::Semaphore KeyEventSem;

std::deque<KeyEvent> InjectedKeys;

// A failed read is an idle panel.
platform::PanelWord Key_ReadPanel() {
    platform::PanelWord word;
    platform::Device* device = platform::OpenDevice(platform::IoFpgaDevice);
    if (!device || device->requestWith(platform::ReadPanelRequest, word) < 0) return {};
    return word;
}

Key KeyOf(platform::PanelWord word) {
    return word.keyNumber == 0 ? Key::None : static_cast<Key>(word.keyNumber + platform::KeyCodeBase);
}

}  // namespace

std::optional<KeyEvent> Key_DecodePanelWord(platform::PanelWord word) {
    // The count is a signed byte, in which 128 has no direction.
    if (const int detents = word.knobDetents; word.knobId != 0 && detents % 128 != 0) {
        const auto value = static_cast<std::int8_t>(word.knobPositive ? detents : -detents);
        return KeyEvent{static_cast<Key>(word.knobId + platform::KnobCodeBase), value};
    }
    if (word.keyNumber == 0) return std::nullopt;
    return KeyEvent{KeyOf(word)};
}

namespace {

// Reads the panel every 13 ms and hands each event over, waiting until the UI thread has taken it.
[[noreturn]] void Key_ReaderLoop() {
    for (;;) {
        const std::optional<KeyEvent> event = Key_DecodePanelWord(Key_ReadPanel());
        Key_NotePanelRead();
        if (event) {
            PanelEvent = *event;
            PanelEventPending = true;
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
    if (!PanelEventPending.exchange(false)) return std::nullopt;
    const KeyEvent event = PanelEvent;
    KeyEventSem.post();
    return event;
}

void Key_FlushEvents() {
    for (int round = 0; round < FlushRounds; ++round) {
        platform::Sleep(FlushPause);
        if (!Key_TakeEvent()) return;
    }
}

Key Key_ReadKeyOnce() { return KeyOf(Key_ReadPanel()); }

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
