// The service levels, opened by sequences of side-key presses, and the prompts of the calibration procedures.
#include <algorithm>
#include <array>
#include <optional>
#include <ranges>
#include <span>
#include <vector>

#include "platform/clock.h"
#include "scope/calibration/calibration.h"
#include "scope/core/panel_reader.h"
#include "scope/horizontal/run_control.h"
#include "scope/storage/files/status_line.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

// The sequences, each a run of side keys pressed while a channel menu shows no side menu (see docs/service.md).
struct Sequence {
    std::vector<Key> keys;
    int level;
    bool extended;
    bool userMenuOnly;  // only while the CH1 menu is current
};

const std::array<Sequence, 4>& Sequences() {
    using enum Key;
    static const std::array<Sequence, 4> sequences{{
        {{Side1, Side1, Side5, Side5, Side1, Side1, Side5}, UserServiceLevel, false, true},
        {{Side5, Side4, Side3, Side2, Side1, Side2, Side3}, ServiceLevel, false, false},
        {{Side5, Side5, Side4, Side4, Side3, Side3, Side2, Side2, Side1, Side1, Side5, Side1},
         FactoryLevel,
         false,
         false},
        {{Side5, Side5, Side4, Side4, Side3, Side3, Side2, Side2, Side1, Side1, Side5, Side5, Side1},
         FactoryLevel,
         true,
         false},
    }};
    return sequences;
}

bool IsPrefixOf(std::span<const Key> presses, const Sequence& sequence) {
    return presses.size() <= sequence.keys.size() &&
           std::ranges::equal(presses, sequence.keys | std::views::take(presses.size()));
}

// How far the presses have got: the first `count` keys of the sequence `kind`, and whether the last key pressed
// continued it. The sequences that start alike share their first keys, so those of one stand for all of them.
struct SequenceProgress {
    std::size_t count = 0;
    std::size_t kind = 0;
    bool continued = false;
};
SequenceProgress Progress;

std::span<const Key> PressedKeys() { return std::span(Sequences()[Progress.kind].keys).first(Progress.count); }

bool Allowed(const Sequence& sequence) { return !sequence.userMenuOnly || MenuState.bottom == BottomMenu::Ch1; }

// The first sequence that `pressed` and then `key` begin; none when no sequence does.
std::optional<std::size_t> KindContinuedBy(std::span<const Key> pressed, Key key) {
    std::vector<Key> presses(pressed.begin(), pressed.end());
    presses.push_back(key);
    const auto& sequences = Sequences();
    const auto found =
        std::ranges::find_if(sequences, [&](const Sequence& s) { return Allowed(s) && IsPrefixOf(presses, s); });
    if (found == sequences.end()) return std::nullopt;
    return static_cast<std::size_t>(found - sequences.begin());
}

// The press of the factory sequences that stops a running acquisition.
constexpr std::size_t FactoryStopPress = 7;

// The seventh press of the factory sequences, and the end of the service sequence, stop a running acquisition.
void StopForService() {
    if (Hor_IsRunning()) Hor_RunStop(RunRequest::Toggle);
}

void Reach(const Sequence& sequence) {
    CalServiceLevel = sequence.level;
    CalExtendedService = sequence.extended;
    if (sequence.level == ServiceLevel) Hor_RunStop(RunRequest::Toggle);
}

}  // namespace

void Cal_ServiceKeyPressed() {
    if (!Progress.continued) Progress.count = 0;
    Progress.continued = false;
    if (CalServiceLevel == UserServiceLevel && MenuState.bottom != BottomMenu::Ch1) {
        CalServiceLevel = NormalLevel;
        BottomMenuState& ch1 = MenuKeyState[BottomMenu::Ch1];
        if (ch1.side == SideMenu::UserPage1 || ch1.side == SideMenu::Education) ch1.side = SideMenu::Ch1Probe;
    }
}

void Cal_ServiceKeySequence(Key key) {
    std::optional<std::size_t> kind = KindContinuedBy(PressedKeys(), key);
    if (!kind) {
        // A key that breaks the sequence in progress may start one.
        Progress.count = 0;
        kind = KindContinuedBy({}, key);
        if (!kind) return;
    }
    Progress = {.count = Progress.count + 1, .kind = *kind, .continued = true};
    const std::span<const Key> pressed = PressedKeys();
    for (const Sequence& sequence : Sequences()) {
        if (sequence.level == FactoryLevel && pressed.size() == FactoryStopPress && IsPrefixOf(pressed, sequence))
            StopForService();
        if (Allowed(sequence) && std::ranges::equal(pressed, sequence.keys)) {
            Reach(sequence);
            Progress = {};
            break;
        }
    }
    if (CalServiceLevel != FactoryLevel) CalExtendedService = false;
}

void Cal_ShowStatus(std::string_view text) {
    if (CalServiceLevel == FactoryLevel || CalRemoteFlag) Fm_ShowStatusText(text);
}

void Cal_WaitForKey(std::string_view text, Key key, const std::function<void()>& prompt) {
    const std::string_view shown = text.empty() ? " " : text;
    if (!CalRemoteFlag) {
        while (Key_TakeEvent()) platform::Sleep(20ms);
    }
    Fm_ShowStatusText(shown);
    if (prompt) prompt();
    if (CalRemoteFlag) return;
    for (;;) {
        if (const auto event = Key_TakeEvent(); event && event->key == key) return;
        platform::Sleep(10ms);
    }
}
