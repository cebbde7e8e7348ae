// The service levels, opened by sequences of side-key presses, and the prompts of the calibration procedures.
#include <algorithm>
#include <array>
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

// The presses of the sequence in progress, and whether the last key continued it.
std::vector<Key> Pressed;
bool Continued = false;

bool IsPrefixOf(std::span<const Key> presses, const Sequence& sequence) {
    return presses.size() <= sequence.keys.size() &&
           std::ranges::equal(presses, sequence.keys | std::views::take(presses.size()));
}

bool Allowed(const Sequence& sequence) { return !sequence.userMenuOnly || MenuState.bottom == BottomMenu::Ch1; }

bool ContinuesAny(std::span<const Key> presses) {
    return std::ranges::any_of(Sequences(), [&](const Sequence& s) { return Allowed(s) && IsPrefixOf(presses, s); });
}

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

void Cal_ServiceSequenceOnKey() {
    if (!Continued) Pressed.clear();
    Continued = false;
    if (CalServiceLevel == UserServiceLevel && MenuState.bottom != BottomMenu::Ch1) {
        CalServiceLevel = NormalLevel;
        BottomMenuState& ch1 = MenuKeyState[BottomMenu::Ch1];
        if (ch1.side == SideMenu::UserPage1 || ch1.side == SideMenu::Education) ch1.side = SideMenu::Ch1Probe;
    }
}

void Cal_ServiceKeySequence(Key key) {
    Pressed.push_back(key);
    if (!ContinuesAny(Pressed)) Pressed = {key};
    if (!ContinuesAny(Pressed)) {
        Pressed.clear();
        return;
    }
    Continued = true;
    for (const Sequence& sequence : Sequences()) {
        if (sequence.level == FactoryLevel && Pressed.size() == 7 && IsPrefixOf(Pressed, sequence)) StopForService();
        if (Allowed(sequence) && std::ranges::equal(Pressed, sequence.keys)) {
            Reach(sequence);
            Pressed.clear();
            Continued = false;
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
