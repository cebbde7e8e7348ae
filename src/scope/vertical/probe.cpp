#include "scope/vertical/probe.h"

#include <algorithm>
#include <optional>

#include "base/casts.h"
#include "scope/acq/requests.h"
#include "scope/core/model.h"
#include "scope/cursor/cursor.h"
#include "scope/display/redraw.h"
#include "scope/hw/front_end.h"
#include "scope/math/math_menus.h"
#include "scope/trigger/trigger_level.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/position.h"

namespace {

constexpr int ExternalInput = MaxChannels;
constexpr int ScansToBelieve = 3;

// What a probe announces through the resistor on its sense ring: its attenuation, or nothing.
using SensedProbe = std::optional<int>;

struct ProbeSenseRecord {
    SensedProbe applied;
    SensedProbe candidate;
    int stableScans = 0;
    bool automatic = false;  // the attenuation in force is the sensed one
};

std::array<ProbeSenseRecord, LevelSourceCount> ProbeSense;

bool IsFitted(int input) { return input < Sys_AnalogChannelCount || input == ExternalInput; }

// The inputs of this board have no sense ring, and read as an open one.
int ReadSenseRing(int /*input*/) { return 0; }

// What the sense ring of a 10X probe reads.
constexpr int TenXSenseFirst = 131, TenXSenseLast = 135;

SensedProbe Classify(int sense) {
    return sense >= TenXSenseFirst && sense <= TenXSenseLast ? SensedProbe{ProbeIndex10X} : std::nullopt;
}

void RefreshProbeTexts(int channel) {
    Chan_FormatOffsetText(channel);
    Trig_RefreshChannelLevels(channel);
    PanelPaintFlags.raise(Panel::Channels | Panel::Trigger);
}

void ApplyAttenuation(int input, int probeIndex) {
    if (input == ExternalInput) {
        Trigger.extProbeIndex = static_cast<std::int8_t>(probeIndex);
        Trig_StepLevel(0, TriggerSource::Ext);
        PanelPaintFlags.raise(Panel::Trigger);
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
    Hw_RequestProbeUpdate(channel);
    Acq_RestartAndWait();
    Math_UpdateScaleText();
    Cursor_RefreshForSource(ChannelSource(channel));
    RefreshProbeTexts(channel);
    PanelPaintFlags.raise(Panel::Math);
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
        const SensedProbe probe = Classify(ReadSenseRing(input));
        sense.stableScans = probe == sense.candidate ? std::min(sense.stableScans + 1, ScansToBelieve) : 1;
        sense.candidate = probe;
    }
}

bool Chan_ProbeSenseChanged(int input) {
    const ProbeSenseRecord& sense = ProbeSense[input];
    return IsFitted(input) && sense.stableScans >= ScansToBelieve && sense.applied != sense.candidate;
}

void Chan_ServiceProbeSense() {
    for (int input = 0; input < LevelSourceCount; ++input) {
        if (!Chan_ProbeSenseChanged(input)) continue;
        ProbeSenseRecord& sense = ProbeSense[input];
        sense.applied = sense.candidate;
        const bool wasAutomatic = std::exchange(sense.automatic, sense.applied.has_value());
        if (sense.automatic || wasAutomatic) ApplyAttenuation(input, sense.applied.value_or(ManualAttenuation(input)));
    }
}

void Chan_ResetProbeSense(int input) { ProbeSense[input] = {}; }

void Chan_ClearAutoProbeFlag(int input, unsigned flags) {
    if (!(flags & ProbeChangedByHand)) return;
    if (std::exchange(ProbeSense[input].automatic, false)) Msg_Show(Message::ProbeNowManual);
}
