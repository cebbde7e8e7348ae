/*
 * Plays the front panel: bench commands and direct calls queue key, knob and touch events, and the
 * instrument fetches them one per device request. Requests in the other direction set the LED word
 * and the backlight, which the bench reads back. Keys and knobs share one queue, touches have
 * another, and one lock guards both. Each panel read is counted, so press and turn can hold a
 * script until the instrument has taken the event and come back for more; click does not wait.
 */
#include "sim/panel.h"

#include <cstring>

#include "base/byte_order.h"
#include "base/casts.h"
#include "base/text.h"
#include "platform/board/devices.h"
#include "platform/board/display_registers.h"
#include "platform/clock.h"

namespace sim {
namespace {

using platform::PanelWord;

constexpr int MostDetents = 127;
constexpr int HighestKeyNumber = 127;
constexpr int WiredLeds = 32;  // the LED word
// For each of the two queues; when one is full, new events are dropped and the waiting ones kept.
constexpr std::size_t MostQueuedEvents = 64;
constexpr auto ReadLimit = 60s;  // of the PC's time
constexpr int LcdWidth = 800, LcdHeight = 480;

// Takes a name or a numeric code. Codes run from KeyCodeBase + 1 to KeyCodeBase + 127; the base
// itself would give key number 0 and is refused. Whether the result is a knob is left to the
// caller.
std::optional<Key> ParseKey(std::string_view word) {
    const auto code = ParseInteger(word);
    if (!code) return platform::FindKey(word);
    if (*code <= platform::KeyCodeBase || *code > platform::KeyCodeBase + HighestKeyNumber) return std::nullopt;
    return static_cast<Key>(*code);
}

}  // namespace

Panel::Panel(Board& board) : twoChannels_(board.channelCount() == 2) {
    // Both devices lead to the same request(), which tells them apart by the request code alone.
    board.attach(platform::IoFpgaDevice, *this);
    board.attach(platform::LedDevice, *this);
    board.addCommand("press", [this](Arguments arguments) { return pressCommand(arguments); });
    board.addCommand("turn", [this](Arguments arguments) { return turnCommand(arguments); });
    board.addCommand("click", [this](Arguments arguments) { return clickCommand(arguments); });
    board.addCommand("leds", [this](Arguments arguments) { return ledsCommand(arguments); });
    board.addCommand("backlight", [this](Arguments arguments) {
        return arguments.empty() ? Ok(std::to_string(backlight())) : Error("usage: backlight");
    });
}

// Scripts name a control by its function, but a two-channel instrument reports three of them under
// channel 3 codes. Pressing Zoom there queues the key number of Ch3.
Key Panel::wiredCode(Key key) const {
    if (!twoChannels_) return key;
    switch (key) {
    case Key::Zoom: return Key::Ch3;
    case Key::HorizontalPositionKnob: return Key::Ch3PositionKnob;
    case Key::TimebaseKnob: return Key::Ch3ScaleKnob;
    default: return key;
    }
}

void Panel::press(Key key) {
    PanelWord event;
    event.keyNumber = Index(wiredCode(key)) - platform::KeyCodeBase;
    queue(event);
}

void Panel::turn(Key knob, int detents) {
    PanelWord event;
    event.knobId = Index(wiredCode(knob)) - platform::KnobCodeBase;
    // Direction and amount travel separately, and the amount is capped: -200 becomes 127 detents
    // with knobPositive false.
    event.knobPositive = detents > 0;
    event.knobDetents = std::min(std::abs(detents), MostDetents);
    queue(event);
}

void Panel::touch(int x, int y) {
    const std::scoped_lock lock(lock_);
    // The coordinates are narrowed to 16 bits unchecked, so callers keep them on the screen, as
    // clickCommand does.
    if (touches_.size() < MostQueuedEvents)
        touches_.push_back({.x = static_cast<std::uint16_t>(x), .y = static_cast<std::uint16_t>(y), .touched = 1});
}

// The range test must come first, since shifting a 32-bit word by 32 or more is undefined.
bool Panel::isLit(Led led) const { return Index(led) < WiredLeds && (leds_ >> Index(led) & 1); }

void Panel::queue(PanelWord event) {
    const std::scoped_lock lock(lock_);
    if (events_.size() < MostQueuedEvents) events_.push_back(event);
}

PanelWord Panel::takeEvent() {
    const std::scoped_lock lock(lock_);
    everRead_ = true;
    // Reads that find no event count too: waitUntilTaken needs such a later read to know that the
    // reader is done with the last event.
    ++reads_;
    // Notifying before the event is removed does no harm, as a waiter needs the lock to look and
    // so sees the finished state.
    wasRead_.notify_all();
    if (events_.empty()) return {};
    const PanelWord event = events_.front();
    events_.pop_front();
    lastEventRead_ = reads_;
    return event;
}

int Panel::request(std::uint32_t code, std::span<std::uint8_t> argument) {
    // Each branch wants its code with a fitting argument size; anything else falls through to -1
    // and changes nothing.
    if (code == platform::ReadPanelRequest && argument.size() == sizeof(PanelWord)) {
        const PanelWord event = takeEvent();
        std::memcpy(argument.data(), &event, sizeof event);
        return 0;
    }
    if (code == platform::ReadTouchRequest && argument.size() == sizeof(platform::TouchWord)) {
        // With no touch waiting, the default word goes out and the request still succeeds.
        platform::TouchWord touch;
        {
            const std::scoped_lock lock(lock_);
            if (!touches_.empty()) {
                touch = touches_.front();
                touches_.pop_front();
            }
        }
        std::memcpy(argument.data(), &touch, sizeof touch);
        return 0;
    }
    if (code == platform::WriteLedsRequest && !argument.empty()) {
        // The byte replaces the lowest eight LEDs and keeps the rest: 0x1234 with 0x56 becomes
        // 0x1256.
        leds_ = (leds_ & ~std::uint32_t{0xFF}) | argument[0];
        return 0;
    }
    if (code == platform::WriteLedWordRequest && argument.size() == sizeof(std::uint32_t)) {
        leds_ = LoadLittleEndian<std::uint32_t>(argument);
        return 0;
    }
    if (code == platform::display::BacklightRequest && argument.size() == sizeof(std::uint32_t)) {
        // Saturates instead of wrapping, so 300 gives 255 and not 44.
        backlight_ = SaturateCast<std::uint8_t>(LoadLittleEndian<std::uint32_t>(argument));
        return 0;
    }
    return -1;
}

// Before power-on nobody reads, so a script's event just waits in the register.
Reply Panel::waitUntilTaken() {
    std::unique_lock lock(lock_);
    // An empty queue is not enough, as the reader may still be handling the event. If read 5 took
    // it, the wait ends with read 6, even when that one finds nothing.
    const auto done = [&] { return events_.empty() && reads_ > lastEventRead_; };
    // On a timeout the event stays queued, so the instrument may still act on it after the error.
    if (!everRead_ || wasRead_.wait_for(lock, ReadLimit, done)) return Ok();
    return Error("the instrument does not read its panel");
}

Reply Panel::clickCommand(Arguments arguments) {
    // A wrong number of arguments leaves both values empty, so the single test below covers count,
    // syntax and range. The ranges are 0 to 799 and 0 to 479, checked before narrowing to int.
    const auto x = arguments.size() == 2 ? ParseInteger(arguments[0]) : std::nullopt;
    const auto y = arguments.size() == 2 ? ParseInteger(arguments[1]) : std::nullopt;
    if (!x || !y || *x < 0 || *y < 0 || *x >= LcdWidth || *y >= LcdHeight) return Error("usage: click X Y");
    touch(static_cast<int>(*x), static_cast<int>(*y));
    return Ok();
}

Reply Panel::pressCommand(Arguments arguments) {
    if (arguments.size() != 1) return Error("usage: press KEY");
    const auto key = ParseKey(arguments[0]);
    // Knobs are refused here and keys in turnCommand, because the two fill different fields of the
    // event.
    if (!key || IsKnob(*key)) return Error("no such key: " + std::string(arguments[0]));
    press(*key);
    // A knob's count that follows must not wait behind the key for the reader.
    return waitUntilTaken();
}

Reply Panel::turnCommand(Arguments arguments) {
    if (arguments.size() != 2) return Error("usage: turn KNOB STEPS");
    const auto knob = ParseKey(arguments[0]);
    if (!knob || !IsKnob(*knob)) return Error("no such knob: " + std::string(arguments[0]));
    const auto steps = ParseInteger(arguments[1]);
    // Checked before narrowing to int. Zero passes and queues an event without detents.
    if (!steps || *steps < -MostDetents || *steps > MostDetents) return Error("STEPS is a count from -127 to 127");
    turn(*knob, static_cast<int>(*steps));
    // A knob's count that waits long for the reader is taken for counts that piled up and damped, so the next turn
    // comes only once the reader is free again.
    return waitUntilTaken();
}

Reply Panel::ledsCommand(Arguments arguments) const {
    if (!arguments.empty()) return Error("usage: leds");
    std::string lit;
    for (int led = 0; led < WiredLeds; ++led) {
        // The leading space is trimmed at the end, so bits 0 and 2 give "0 2", and a dark panel
        // gives an empty answer.
        if (isLit(static_cast<Led>(led))) lit += Format(" %d", led);
    }
    return Ok(std::string(Trim(lit)));
}

}  // namespace sim
