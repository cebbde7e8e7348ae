#include "scope/vertical/probe.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/casts.h"
#include "scope/acq/requests.h"
#include "scope/core/model.h"
#include "scope/cursor/cursor.h"
#include "scope/display/redraw.h"
#include "scope/hw/front_end.h"
#include "scope/math/math_menus.h"
#include "scope/trigger/trigger_level.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/channel_menus.h"
#include "scope/vertical/position.h"

namespace {

constexpr int ExternalInput = MaxChannels;
constexpr int ScansToBelieve = 3;

// The class of probe that a sense ring announces; 0 is a probe that announces nothing.
using ProbeClass = std::uint8_t;
constexpr ProbeClass NoProbeClass = 0, TenXProbeClass = 1;

// The readings of the sense ring by class, searched in order up to the entry of class 0.
struct SenseRange {
    int low, high;
    ProbeClass probeClass;
};
constexpr std::array<SenseRange, 2> SenseRanges{{{131, 135, TenXProbeClass}, {0, 0, NoProbeClass}}};

// The attenuation that a class sets; KeepAttenuation leaves the one in force.
constexpr std::uint8_t KeepAttenuation = 255;
constexpr std::array<std::uint8_t, 2> AttenuationOfClass{KeepAttenuation, ProbeIndex10X};

// Bits of ProbeSenseRecord::flags.
constexpr std::uint8_t AutomaticAttenuation = 0x01;  // the attenuation in force is the sensed one

struct ProbeSenseRecord {
    ProbeClass applied = NoProbeClass;
    ProbeClass candidate = NoProbeClass;  // what the last scans saw
    std::uint8_t stableCount = 0;         // scans that saw the candidate, up to ScansToBelieve
    ProbeClass pending = NoProbeClass;    // what the service applies next
    std::uint8_t flags = 0;
};

std::array<ProbeSenseRecord, LevelSourceCount> ProbeSense;

bool IsFitted(int input) { return input < Sys_AnalogChannelCount || input == ExternalInput; }

// The inputs of this board have no sense ring, and read as an open one.
int ReadSenseRing(int /*input*/) { return 0; }

ProbeClass Classify(int sense) {
    for (const SenseRange& range : SenseRanges) {
        if (range.probeClass == NoProbeClass) break;
        if (sense >= range.low && sense <= range.high) return range.probeClass;
    }
    return NoProbeClass;
}

void RefreshProbeTexts(int channel) {
    Chan_FormatOffsetText(channel);
    Trig_RefreshChannelLevels(channel);
    PanelPaintFlags.raise(Panel::Channels | Panel::Trigger);
}

// The keys that show a sensed attenuation: the position and probe keys of the channel's menu, the attenuation key of
// its probe menu, and the level key of the trigger menus that show a level of a channel.
void RedrawSensedProbeKeys(int channel) {
    constexpr int PositionKey = 6, ProbeKey = 7, AttenuationKey = 2, TriggerLevelKey = 5;
    constexpr std::array TriggerLevelMenus{BottomMenu::TriggerEdge, BottomMenu::TriggerPulseWidth,
                                           BottomMenu::TriggerRunt, BottomMenu::TriggerRiseFall};
    if (MenuState.bottom == Chan_MenuOf(channel)) {
        Menu_RequestBottomItemRedraw(PositionKey);
        Menu_RequestBottomItemRedraw(ProbeKey);
    }
    if (MenuState.side == Nth(SideMenu::Ch1Probe, channel)) Menu_RequestSideItemRedraw(AttenuationKey);
    if (std::ranges::find(TriggerLevelMenus, MenuState.bottom) != TriggerLevelMenus.end())
        Menu_RequestBottomItemRedraw(TriggerLevelKey);
}

void ApplyAttenuation(int input, int probeIndex) {
    if (input == ExternalInput) {
        Trigger.extProbeIndex = static_cast<std::int8_t>(probeIndex);
        // The external level is shown where EXT triggers, or where the delay trigger takes its second source.
        if (Trigger.source == TriggerSource::Ext || Trigger.type == TriggerType::Delay) {
            Trig_StepLevel(0, TriggerSource::Ext);
            PanelPaintFlags.raise(Panel::Trigger);
        }
    } else {
        Channels[input].probeIndex = static_cast<std::uint8_t>(probeIndex);
        Chan_SetProbe(input);
        RefreshProbeTexts(input);
    }
}

int ManualAttenuation(int input) {
    return input == ExternalInput ? Trigger.extProbeIndex2 : Channels[input].probeIndexCopy;
}

}  // namespace

void Chan_SetProbeIndex(int channel, int probeIndex) {
    Chan_ClearAutoProbeFlag(channel, ProbeChangedByHand);
    Channels[channel].probeIndexCopy = static_cast<std::uint8_t>(std::clamp(probeIndex, 0, ProbeIndexCount - 1));
    ApplyAttenuation(channel, Channels[channel].probeIndexCopy);
}

void Chan_SetProbeType(int channel, ProbeType type) {
    Channels[channel].probeType = type;
    Chan_FormatOffsetText(channel);
    Hw_RequestProbeUpdate(channel);
    Acq_RestartAndWait();
    Math_UpdateScaleText();
    Cursor_RefreshForSource(ChannelSource(channel));
    Trig_RefreshChannelLevels(channel);
    PanelPaintFlags.raise(Panel::Channels | Panel::Trigger | Panel::Math);
}

std::string_view Chan_ProbeText(int probeIndex) {
    static constexpr std::array<std::string_view, ProbeIndexCount> Texts{
        "0.001X", "0.002X", "0.005X", "0.01X", "0.02X", "0.05X", "0.1X", "0.2X", "0.5X", "1 X",
        "2 X",    "5 X",    "10X",    "20X",   "50X",   "100X",  "200X", "500X", "1000X"};
    return ClampedAt(Texts, probeIndex);
}

void Chan_ScanProbeSense() {
    for (int input = 0; input < LevelSourceCount; ++input) {
        if (!IsFitted(input)) continue;
        ProbeSenseRecord& sense = ProbeSense[input];
        const ProbeClass seen = Classify(ReadSenseRing(input));
        if (seen != sense.candidate) {
            sense.candidate = seen;
            sense.stableCount = 0;
        }
        sense.stableCount = static_cast<std::uint8_t>(std::min(sense.stableCount + 1, ScansToBelieve));
    }
}

bool Chan_ProbeSenseChanged(int input) {
    ProbeSenseRecord& sense = ProbeSense[input];
    if (!IsFitted(input) || sense.stableCount < ScansToBelieve || sense.applied == sense.candidate) return false;
    sense.pending = sense.candidate;
    return true;
}

void Chan_ServiceProbeSense() {
    for (int input = 0; input < LevelSourceCount; ++input) {
        if (!Chan_ProbeSenseChanged(input)) continue;
        ProbeSenseRecord& sense = ProbeSense[input];
        sense.applied = sense.pending;
        if (sense.applied != NoProbeClass) {
            const std::uint8_t attenuation = ClampedAt(AttenuationOfClass, sense.applied);
            if (attenuation != KeepAttenuation) ApplyAttenuation(input, attenuation);
            sense.flags |= AutomaticAttenuation;
        } else if (sense.flags & AutomaticAttenuation) {
            sense.flags &= static_cast<std::uint8_t>(~AutomaticAttenuation);
            ApplyAttenuation(input, ManualAttenuation(input));
        }
        if (input != ExternalInput) RedrawSensedProbeKeys(input);
    }
}

// What comes next is sensed afresh; a pending class is left for the service to overwrite.
void Chan_ResetProbeSense(int input) {
    ProbeSenseRecord& sense = ProbeSense[input];
    sense.applied = sense.candidate = NoProbeClass;
    sense.stableCount = 0;
    sense.flags = 0;
}

void Chan_ClearAutoProbeFlag(int input, unsigned flags) {
    ProbeSenseRecord& sense = ProbeSense[input];
    if (!(flags & ProbeChangedByHand) || !(sense.flags & AutomaticAttenuation)) return;
    sense.flags &= static_cast<std::uint8_t>(~AutomaticAttenuation);
    Msg_Show(Message::ProbeNowManual);
}
