// The remote commands of the digital channels.
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "scope/acq/requests.h"
#include "scope/display/label_names.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/hw/presence.h"
#include "scope/la/la_analog_view.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_probe.h"
#include "scope/remote/commands/families.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/segment_settings.h"
#include "scope/search/segments.h"
#include "scope/storage/save_settings.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"

namespace {

constexpr ScpiRange ThresholdRange{-10, 10};
// The thresholds that a group takes, in hundredths of a volt.
constexpr float LeastGroupThreshold = -5.0f, MostGroupThreshold = 5.0f, ThresholdStep = 0.01f;
constexpr int ChannelsPerGroup = 4;
// Characters of a digital channel's or an analog view's label, as many as the label editor takes.
constexpr std::size_t LongestLabel = 8;

// The suffix counts from D0, so the row's index is one less than the channel.
int ChannelOf(int index) { return index + 1; }

ScpiError RefuseAbsentDigitalChannel(const RemoteInterface& remote) {
    if (!ScpiCmd_LaPresent()) return ScpiError::Hardware;
    return Scpi_GetSuffix(remote) < LaChannelCount ? ScpiError::None : ScpiError::SuffixOutOfRange;
}

ScpiError SetThreshold(int index, double volts) {
    return La_SetPodThreshold(ChannelOf(index) / 4, 0, static_cast<float>(volts)) ? ScpiError::None
                                                                                  : ScpiError::Hardware;
}

ScpiError RefuseAbsentGroup(const RemoteInterface& remote) {
    if (!ScpiCmd_LaPresent()) return ScpiError::Hardware;
    return Scpi_GetSuffix(remote) - 1 < LaChannelCount / ChannelsPerGroup ? ScpiError::None
                                                                          : ScpiError::SuffixOutOfRange;
}

// The logic families of the THReshold command, in the order of its keywords, and the preset each stores.
struct FamilyThreshold {
    float volts;
    std::uint8_t preset;
};
constexpr std::array<FamilyThreshold, 6> FamilyThresholds{
    {{-1.30f, 5}, {1.40f, 1}, {2.50f, 2}, {1.65f, 3}, {1.25f, 4}, {3.70f, 6}}};

// A logic family, or a number of volts: the four channels of the group move to it in hundredths of a volt, held to
// +-5 V, however far beyond the number lies. A group already there is left alone.
void SetGroupThreshold(RemoteInterface& remote) {
    const int group = Scpi_GetSuffix(remote) - 1;
    const int first = ChannelsPerGroup * group;
    float target = 0;
    if (Scpi_IsChoiceParam(remote)) {
        target = ScpiCmd_ThresholdPreset(Scpi_GetChoiceParam<int>(remote), group);
    } else {
        target = static_cast<float>(Scpi_GetRealParam(remote));
        LaSettingsBlock.thresholdPreset[static_cast<std::size_t>(group)] = 0;
        LaSettingsBlock.userThreshold = target;
    }
    const float now = La_ThresholdVolts(first);
    if (target == now) return;
    const float limited = std::clamp(target, LeastGroupThreshold, MostGroupThreshold);
    ScpiCmd_StepGroupThreshold(static_cast<std::int16_t>(std::lround((limited - now) / ThresholdStep)), first);
    ScpiCmd_Finish(remote);
    Disp_RequestWaveWindowRedraw();
    Acq_RestartAndWait();
}

// ---- Display

// The XY view has no digital rows.
ScpiError RefuseChannelDisplay(const RemoteInterface& remote) {
    if (const ScpiError error = RefuseAbsentDigitalChannel(remote); error != ScpiError::None) return error;
    return DisplayModeState == DisplayMode::Xy ? ScpiError::SettingsConflict : ScpiError::None;
}

// A channel switched on leaves segmented memory and the delay trigger, which have no digital channels; every set
// makes the channel the current one, also when it is on already.
void SetChannelDisplay(RemoteInterface& remote) {
    const bool on = Scpi_GetSwitchParam(remote);
    if (on && SegmentStatSettings.on) Seg_LeaveSegmentedMode();
    if (on && Trigger.type == TriggerType::Delay) Trig_SetType(TriggerType::Edge);
    La_SetChannelDisplay(Scpi_GetSuffix(remote), on);
    ScpiCmd_Finish(remote);
}

// ---- Labels

ScpiError SetChannelLabel(int index, std::string_view text) {
    const bool written = Label_WriteDigital(ChannelOf(index), text);
    OverlayRefreshBits.raise(OverlayRefresh::DigitalLabels);
    Menu_CloseAll();
    return written ? ScpiError::None : ScpiError::MassStorage;
}

// The tag shows the label or not; the label menu shows the state of its target.
void ShowChannelLabel(int index, bool on) {
    const int channel = ChannelOf(index);
    const auto shown = static_cast<std::uint8_t>(on ? 1 : 0);
    LabelShownFlags(ShownLabel::FirstDigital + channel) = shown;
    if (LaSettingsBlock.labelChannel == channel) LaSettingsBlock.labelShownKey = shown;
    OverlayRefreshBits.raise(OverlayRefresh::DigitalLabels);
}

// ---- The analog views: the suffix selects the view at once, even for a command that then fails.

int ViewOf(const RemoteInterface& remote) { return Scpi_GetSuffix(remote) - 1; }

// The views and the references share the screen's traces: while a reference is shown the views are not reached.
ScpiError SelectView(const RemoteInterface& remote) {
    LaSettingsBlock.selectedView = static_cast<std::uint8_t>(ViewOf(remote));
    if (!ScpiCmd_LaPresent()) return ScpiError::Hardware;
    if (ViewOf(remote) != 0 && LaChannelCount != MaxDigitalChannels) return ScpiError::SuffixOutOfRange;
    for (int reference = 0; reference < MaxReferences; ++reference)
        if (RefShown(reference)) return ScpiError::SettingsConflict;
    return ScpiError::None;
}

ScpiError ErrorOf(ViewChange change) {
    switch (change) {
    case ViewChange::Done: return ScpiError::None;
    case ViewChange::NoProbe: return ScpiError::Hardware;
    case ViewChange::NoSuchView: return ScpiError::SuffixOutOfRange;
    case ViewChange::ReferenceShown: return ScpiError::SettingsConflict;
    }
    return ScpiError::None;
}

constexpr ScpiRange ViewRatioRange{0.1, 1.0};
constexpr ScpiRange ViewPositionRange{0, MostViewPosition / ViewCodesPerDivision};

// The ratio moves by whole tenths, the position by whole codes, as the knob moves them.
void SetViewRatio(int view, double ratio) {
    const double target = std::clamp(ratio / ViewGainPerScale, double{LeastViewScale}, double{MostViewScale});
    const int steps = static_cast<int>(target - LaSettingsBlock.viewScale[static_cast<std::size_t>(view)]);
    La_AnalogViewKnobStep(view, ViewKnob::Scale, -steps);
}

void SetViewPosition(int view, double divisions) {
    const int target =
        std::clamp(static_cast<int>(divisions * ViewCodesPerDivision), LeastViewPosition, MostViewPosition);
    La_AnalogViewKnobStep(view, ViewKnob::Position,
                          target - LaSettingsBlock.viewPosition[static_cast<std::size_t>(view)]);
}

ScpiCommandDef ViewRow(const char* path, int id, const char* summary) {
    return {.path = std::string("DIGital:ANAlog:A<1-2>:") + path, .id = id, .summary = summary, .guard = SelectView};
}

ScpiCommandDef ViewRealRow(ScpiCommandDef row, ScpiRange range, double (*get)(int), void (*set)(int, double)) {
    row.takes = {RealParam};
    row.set = [range, set](RemoteInterface& remote) {
        set(ViewOf(remote), std::clamp(Scpi_GetRealParam(remote), range.lowest, range.highest));
        ScpiCmd_Finish(remote);
    };
    row.query = [get](RemoteInterface& remote) { Scpi_Reply(remote, Format("%.1f", get(ViewOf(remote)))); };
    return row;
}

// A view's switch closes the menus also when it is in that state already.
ScpiCommandDef ViewSwitchRow(ScpiCommandDef row, bool (*get)(int), ScpiError (*set)(int, bool)) {
    row.takes = {SwitchParam};
    row.set = [get, set](RemoteInterface& remote) {
        const bool on = Scpi_GetSwitchParam(remote);
        ScpiCmd_Finish(remote, on == get(ViewOf(remote)) ? ScpiError::None : set(ViewOf(remote), on));
    };
    row.query = [get](RemoteInterface& remote) { Scpi_ReplyChoice(remote, get(ViewOf(remote)) ? 1 : 0); };
    return row;
}

// The view's label, stored with its file, and whether its tag shows it, as the label menu's display key has it.
ScpiError SetViewLabel(int view, std::string_view text) {
    const bool written = Label_WriteAnalogView(view, text);
    OverlayRefreshBits.raise(OverlayRefresh::AnalogViewLabels);
    Menu_CloseAll();
    return written ? ScpiError::None : ScpiError::MassStorage;
}

// Called only for a change: the label menu's display key toggles it, with the view as the menu's target.
ScpiError ShowViewLabel(int view, bool /*on*/) {
    constexpr int DisplayKey = 4;
    LaSettingsBlock.labelView = static_cast<std::uint8_t>(view);
    Label_EditorMenuKey(SideMenu::AnalogViewEditLabel, DisplayKey);
    return ScpiError::None;
}

}  // namespace

bool ScpiCmd_LaPresent() { return HwPresence.laModule && LaChannelCount != 0; }

float ScpiCmd_ThresholdPreset(int family, int group) {
    if (family < 0 || family >= static_cast<int>(FamilyThresholds.size())) return 0.0f;
    const FamilyThreshold& preset = FamilyThresholds[static_cast<std::size_t>(family)];
    LaSettingsBlock.thresholdPreset[static_cast<std::size_t>(std::clamp(group, 0, DigitalPodCount - 1))] =
        preset.preset;
    return preset.volts;
}

void ScpiCmd_StepGroupThreshold(std::int16_t steps, int channel) {
    const float now = La_ThresholdVolts(channel);
    // Held in whole hundredths, which the sum of single-precision steps would miss.
    const float hundredths = std::round((now + static_cast<float>(steps) * ThresholdStep) / ThresholdStep);
    const float next = std::clamp(hundredths * ThresholdStep, LeastGroupThreshold, MostGroupThreshold) + 0.0f;
    if (next == now) return;
    LaSettingsBlock.userThreshold = next;
    const int group = channel / ChannelsPerGroup;
    for (int n = ChannelsPerGroup * group; n < ChannelsPerGroup * (group + 1); ++n)
        LaSettingsBlock.channels[static_cast<std::size_t>(n)].threshold = next;
    La_ApplyPodThreshold(group);
}

ScpiCommands ScpiCmd_LogicAnalyzerCommands() {
    const auto row = [](const char* path, int id, const char* summary) {
        return ScpiCommandDef{
            .path = std::string("D<0-15>:") + path, .id = id, .summary = summary, .guard = RefuseAbsentDigitalChannel};
    };
    return {
        {.path = "D<0-15>:DISPlay",
         .id = 300,
         .summary = "Shows the digital channel",
         .takes = {SwitchParam},
         .guard = RefuseChannelDisplay,
         .set = SetChannelDisplay,
         .query =
             [](RemoteInterface& remote) {
                 Scpi_ReplyChoice(remote, La_IsChannelShown(Scpi_GetSuffix(remote)) ? 1 : 0);
             }},
        TextCommand(
            row("LABel", 301, "The channel's label, up to 8 characters"), LongestLabel,
            [](int index) { return std::string(DigitalLabelTable[static_cast<std::size_t>(ChannelOf(index))].text()); },
            SetChannelLabel),
        SwitchCommand(
            row("LABel:DISPlay", 347, "Shows the channel's label beside its tag"),
            [](int index) { return LabelShownFlags(ShownLabel::FirstDigital + ChannelOf(index)) != 0; },
            ShowChannelLabel),
        {.path = "D<0-15>:POSition",
         .id = 302,
         .summary = "The row of the channel's trace, in divisions from the centre",
         .takes = {{.types = ScpiType::Real, .unit = "DIV"}},
         .guard = RefuseAbsentDigitalChannel,
         .set =
             [](RemoteInterface& remote) {
                 La_MoveChannelToPosition(Scpi_GetSuffix(remote), Scpi_GetRealParam(remote));
                 ScpiCmd_Finish(remote);
             },
         .query =
             [](RemoteInterface& remote) {
                 Scpi_Reply(remote,
                            Format("%.2f DIV", static_cast<double>(La_ChannelPositionDiv(Scpi_GetSuffix(remote)))));
             },
         .learnt = [](const RemoteInterface& remote) { return La_IsChannelShown(Scpi_GetSuffix(remote)); }},
        {.path = "DIGital:GROUP<1-4>:THReshold",
         .id = 304,
         .summary = "The threshold of the group of four channels: ECL, TTL, CMOS5, CMOS3, CMOS2, PECL, or volts",
         .takes = {RealOrChoiceParam({{"ECL", 0}, {"TTL", 1}, {"CMOS5", 2}, {"CMOS3", 3}, {"CMOS2", 4}, {"PECL", 5}})},
         .guard = RefuseAbsentGroup,
         .set = SetGroupThreshold,
         .query =
             [](RemoteInterface& remote) {
                 Scpi_Reply(remote, Format("%.3e", La_ThresholdVolts(4 * (Scpi_GetSuffix(remote) - 1))));
             }},
        ChoiceCommand(
            {.path = "DISPlay:DIGital:HEIght",
             .id = 305,
             .summary = "The height of the digital traces: SMALL (20 rows), MEDIUM (16) or LARGE (8)",
             .guard =
                 [](const RemoteInterface&) { return ScpiCmd_LaPresent() ? ScpiError::None : ScpiError::Hardware; }},
            {{"SMALL", DigitalRowMode::Small}, {"MEDIUM", DigitalRowMode::Medium}, {"LARGE", DigitalRowMode::Large}},
            [] { return LaSettingsBlock.rowMode; }, [](DigitalRowMode mode) { La_SetRowMode(mode); }),
        {.path = "DIGital:ANAlog:A<1-2>:DISPlay",
         .id = 403,
         .summary = "Shows the analog view: A1 of D0-D7, A2 of D8-D15; the other view goes off",
         .takes = {SwitchParam},
         .guard = SelectView,
         .set =
             [](RemoteInterface& remote) {
                 ScpiCmd_Finish(remote, ErrorOf(La_SetAnalogViewOn(ViewOf(remote), Scpi_GetSwitchParam(remote))));
             },
         .query =
             [](RemoteInterface& remote) {
                 Scpi_Reply(remote, LaSettingsBlock.viewOn[static_cast<std::size_t>(ViewOf(remote))] ? "ON" : "OFF");
             }},
        ViewRealRow(
            ViewRow("RATio", 404, "The gain of the analog view, 0.1 to 1.0 in tenths"), ViewRatioRange,
            [](int view) { return LaSettingsBlock.viewScale[static_cast<std::size_t>(view)] * ViewGainPerScale; },
            SetViewRatio),
        ViewRealRow(
            ViewRow("POSition", 405, "The position of the analog view, in divisions down from the top"),
            ViewPositionRange,
            [](int view) {
                return LaSettingsBlock.viewPosition[static_cast<std::size_t>(view)] / ViewCodesPerDivision;
            },
            SetViewPosition),
        TextCommand(
            ViewRow("LABel", 406, "The analog view's label, up to 8 characters"), LongestLabel,
            [](int view) { return std::string(AnalogViewLabelTable[static_cast<std::size_t>(view)].text()); },
            SetViewLabel),
        ViewSwitchRow(
            ViewRow("LABel:DISPlay", 407, "Shows the analog view's label beside its tag"),
            [](int view) { return LabelShownFlags(ShownLabel::FirstAnalogView + view) != 0; }, ShowViewLabel),
        RealCommand(
            row("THReshold", 0, "The threshold of the channel's pod, in volts"), ThresholdRange,
            [](int index) { return static_cast<double>(La_ThresholdVolts(ChannelOf(index))); }, SetThreshold),
    };
}
