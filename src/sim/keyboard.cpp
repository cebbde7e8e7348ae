/*
 * Turns typed text and named chords into Linux key events and queues them for the instrument to
 * read. The bench command looks up the codes of each chord first, then queues their presses and
 * releases and waits until the queue has been read. Reads take events from the front, one a call,
 * and wake that wait. One mutex guards the queue and the plugged and in-use flags, as commands and
 * reads may come from different threads.
 */
#include "sim/keyboard.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/casts.h"
#include "base/text.h"
#include "platform/clock.h"

namespace sim {
namespace {

using platform::KeyMotion;

constexpr std::size_t MostQueuedEvents = 4096;
constexpr auto ReadLimit = 60s;  // of the PC's time

// The rows of a US keyboard; the key codes of a row run on from its first.
struct KeyRow {
    int firstCode;
    std::string_view plain, shifted;
};
constexpr KeyRow KeyRows[] = {
    {KEY_1, "1234567890-=", "!@#$%^&*()_+"},
    {KEY_Q, "qwertyuiop[]", "QWERTYUIOP{}"},
    {KEY_A, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {KEY_BACKSLASH, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {KEY_SPACE, " ", " "},
};

struct NamedKey {
    std::string_view name;
    int code;
};
constexpr NamedKey NamedKeys[] = {
    {"ctrl", KEY_LEFTCTRL},
    {"alt", KEY_LEFTALT},
    {"shift", KEY_LEFTSHIFT},
    {"capslock", KEY_CAPSLOCK},
    {"esc", KEY_ESC},
    {"backspace", KEY_BACKSPACE},
    {"tab", KEY_TAB},
    {"enter", KEY_ENTER},
    {"space", KEY_SPACE},
    {"print", KEY_SYSRQ},
    {"pause", KEY_PAUSE},
    {"insert", KEY_INSERT},
    {"delete", KEY_DELETE},
    {"home", KEY_HOME},
    {"end", KEY_END},
    {"pageup", KEY_PAGEUP},
    {"pagedown", KEY_PAGEDOWN},
    {"up", KEY_UP},
    {"down", KEY_DOWN},
    {"left", KEY_LEFT},
    {"right", KEY_RIGHT},
    {"f1", KEY_F1},
    {"f2", KEY_F2},
    {"f3", KEY_F3},
    {"f4", KEY_F4},
    {"f5", KEY_F5},
    {"f6", KEY_F6},
    {"f7", KEY_F7},
    {"f8", KEY_F8},
    {"f9", KEY_F9},
    {"f10", KEY_F10},
    {"f11", KEY_F11},
    {"f12", KEY_F12},
};

// Each of these is empty when the keyboard has no such key.
std::vector<int> KeysOfCharacter(char character) {
    for (const KeyRow& row : KeyRows) {
        // The plain characters are tried first, so a space, which stands in both strings of its
        // row, needs no shift. 'B' is at index 5 of the shifted backslash row and gives left shift
        // and 43 + 5 = 48, KEY_B.
        if (const auto at = row.plain.find(character); at != std::string_view::npos)
            return {row.firstCode + static_cast<int>(at)};
        if (const auto at = row.shifted.find(character); at != std::string_view::npos)
            return {KEY_LEFTSHIFT, row.firstCode + static_cast<int>(at)};
    }
    return {};
}

std::vector<int> KeysOfName(std::string_view name) {
    for (const NamedKey& key : NamedKeys)
        if (EqualsIgnoringCase(key.name, name)) return {key.code};
    // A single character keeps its case, unlike a name: "A" brings its own shift, "a" does not.
    return name.size() == 1 ? KeysOfCharacter(name[0]) : std::vector<int>{};
}

std::vector<int> KeysOfChord(std::string_view chord) {
    std::vector<int> codes;
    for (const std::string_view name : Split(chord, '+')) {
        const std::vector<int> keys = KeysOfName(name);
        // One unknown name empties the whole chord, which the command then refuses.
        if (keys.empty()) return {};
        codes.insert(codes.end(), keys.begin(), keys.end());
    }
    return codes;
}

}  // namespace

Keyboard::Keyboard(Board& board) : board_(board) {
    // The handler holds this object's address, so the keyboard must outlive any call of the
    // command.
    board.addCommand("keyboard", [this](Arguments arguments) { return command(arguments); });
}

void Keyboard::plug(bool in) {
    const std::scoped_lock lock(lock_);
    // Plugging in twice changes nothing and keeps the queued events.
    if (std::exchange(plugged_, in) == in) return;
    inUse_ = false;
    events_.clear();
    // The queue is now empty, so a strike that still waits ends here instead of running into its
    // time limit.
    wasRead_.notify_all();
    in ? board_.attach(platform::InputDevices[0], *this) : board_.detach(platform::InputDevices[0]);
}

void Keyboard::send(int code, KeyMotion motion) {
    const std::scoped_lock lock(lock_);
    // Repeats must not pile up behind a busy instrument, or a knob would run on after its key was let go.
    if (!plugged_ || events_.size() >= MostQueuedEvents || (motion == KeyMotion::Repeat && !events_.empty())) return;
    events_.push_back({.type = EV_KEY, .code = static_cast<std::uint16_t>(code), .value = Index(motion)});
}

long Keyboard::read(std::span<std::uint8_t> bytes, std::uint32_t) {
    const std::scoped_lock lock(lock_);
    if (!plugged_ || bytes.size() < sizeof(platform::InputEvent)) return -1;
    // Set even when no event is queued: a poll that finds nothing shows that the instrument has
    // found the keyboard.
    inUse_ = true;
    if (events_.empty()) return 0;
    std::memcpy(bytes.data(), &events_.front(), sizeof(platform::InputEvent));
    events_.pop_front();
    wasRead_.notify_all();
    return sizeof(platform::InputEvent);
}

// This keyboard has no LEDs to switch.
long Keyboard::write(std::span<const std::uint8_t> bytes, std::uint32_t) { return std::ssize(bytes); }

// Until the instrument has found the keyboard, the keys just wait in it.
Reply Keyboard::strike(std::span<const Chord> chords) {
    for (const Chord& chord : chords) {
        for (const int code : chord) send(code, KeyMotion::Press);
        // Keys go up in the reverse order, so shift is still down when its character is released.
        for (auto code = chord.rbegin(); code != chord.rend(); ++code) send(*code, KeyMotion::Release);
    }
    // Taken only after the sends, which lock the same non-recursive mutex themselves. The wait
    // below lets go of it, so reads can go on.
    std::unique_lock lock(lock_);
    if (!plugged_) return Error("no keyboard is plugged in");
    if (!inUse_ || wasRead_.wait_for(lock, ReadLimit, [this] { return events_.empty(); })) return Ok();
    return Error("the instrument does not read the keyboard");
}

Reply Keyboard::command(Arguments arguments) {
    const std::string_view verb = arguments.empty() ? "" : arguments[0];
    if (arguments.size() == 1 && (verb == "plug" || verb == "unplug")) {
        plug(verb == "plug");
        return Ok();
    }
    std::vector<Chord> chords;
    if (arguments.size() > 1 && verb == "press") {
        for (const std::string_view chord : arguments.subspan(1)) chords.push_back(KeysOfChord(chord));
    } else if (arguments.size() > 1 && verb == "type") {
        // The words must be views into one command line: the span from the first to the last then
        // includes the spaces between them.
        for (const char character : std::string_view(arguments[1].begin(), arguments.back().end()))
            chords.push_back(KeysOfCharacter(character));
    } else {
        return Error("usage: keyboard plug | unplug | press CHORD... | type TEXT");
    }
    // Checked before anything is sent, so a bad chord leaves no earlier ones half typed.
    if (std::ranges::any_of(chords, &Chord::empty)) return Error("the keyboard has no such key");
    // At most 512 chords; with four codes each, pressed and released, they make 512 * 8 = 4096
    // events, just what an empty queue holds.
    if (chords.size() > MostQueuedEvents / 8) return Error("too many keys at once");
    return strike(chords);
}

}  // namespace sim
