// The remote commands of the digital channels.
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "scope/display/label_names.h"
#include "scope/display/overlay/refresh.h"
#include "scope/hw/presence.h"
#include "scope/la/la_analog_view.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_probe.h"
#include "scope/remote/commands/families.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/save_settings.h"

namespace {

constexpr ScpiRange ThresholdRange{-10, 10};
// Characters of an analog view's label, as many as the label editor takes.
constexpr std::size_t LongestViewLabel = 8;

// The suffix counts from D0, so the row's index is one less than the channel.
int ChannelOf(int index) { return index + 1; }

ScpiError RefuseAbsentDigitalChannel(const RemoteInterface& remote) {
    if (!HwPresence.laModule || LaChannelCount == 0) return ScpiError::Hardware;
    return Scpi_GetSuffix(remote) < LaChannelCount ? ScpiError::None : ScpiError::SuffixOutOfRange;
}

ScpiError SetThreshold(int index, double volts) {
    return La_SetPodThreshold(ChannelOf(index) / 4, 0, static_cast<float>(volts)) ? ScpiError::None
                                                                                  : ScpiError::Hardware;
}

ScpiError RefuseAbsentGroup(const RemoteInterface& remote) {
    if (!HwPresence.laModule || LaChannelCount == 0) return ScpiError::Hardware;
    return Scpi_GetSuffix(remote) - 1 < LaChannelCount / 4 ? ScpiError::None : ScpiError::SuffixOutOfRange;
}

// A logic family, or a number of volts.
void SetGroupThreshold(RemoteInterface& remote) {
    const int pod = Scpi_GetSuffix(remote) - 1;
    bool written = false;
    if (Scpi_IsChoiceParam(remote)) {
        written = La_SetPodThreshold(pod, Scpi_GetChoiceParam<int>(remote), LaSettingsBlock.userThreshold);
    } else {
        const double volts = Scpi_GetRealParam(remote);
        if (volts < ThresholdRange.lowest || volts > ThresholdRange.highest)
            return ScpiCmd_Finish(remote, ScpiError::DataOutOfRange);
        written = La_SetPodThreshold(pod, 0, static_cast<float>(volts));
    }
    ScpiCmd_Finish(remote, written ? ScpiError::None : ScpiError::Hardware);
}

// ---- The analog views: the suffix selects the view at once, even for a command that then fails.

int ViewOf(const RemoteInterface& remote) { return Scpi_GetSuffix(remote) - 1; }

// The views and the references share the screen's traces: while a reference is shown the views are not reached.
ScpiError SelectView(const RemoteInterface& remote) {
    LaSettingsBlock.selectedView = static_cast<std::uint8_t>(ViewOf(remote));
    if (!HwPresence.laModule || LaChannelCount == 0) return ScpiError::Hardware;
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

// The view's label, stored with its file, and whether its tag shows it, as the label menu's display key has it.
ScpiError SetViewLabel(int view, std::string_view text) {
    const bool written = Label_WriteAnalogView(view, text);
    OverlayRefreshBits.raise(OverlayRefresh::AnalogViewLabels);
    return written ? ScpiError::None : ScpiError::MassStorage;
}

ScpiError ShowViewLabel(int view, bool on) {
    const auto shown = static_cast<std::uint8_t>(on ? 1 : 0);
    LaSettingsBlock.viewLabelShown[static_cast<std::size_t>(view)] = shown;
    LaSettingsBlock.viewLabelShownKey = shown;
    OverlayRefreshBits.raise(OverlayRefresh::AnalogViewLabels);
    return ScpiError::None;
}

}  // namespace

ScpiCommands ScpiCmd_LogicAnalyzerCommands() {
    const auto row = [](const char* path, const char* summary) {
        return ScpiCommandDef{
            .path = std::string("D<0-15>:") + path, .summary = summary, .guard = RefuseAbsentDigitalChannel};
    };
    return {
        SwitchCommand(
            row("DISPlay", "Shows the digital channel"), [](int index) { return La_IsChannelShown(ChannelOf(index)); },
            [](int index, bool on) { La_SetChannelDisplay(ChannelOf(index), on); }),
        {.path = "D<0-15>:POSition",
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
         .summary = "The threshold of the group of four channels: ECL, TTL, CMOS5, CMOS3, CMOS2, PECL, or volts",
         .takes = {RealOrChoiceParam({{"ECL", 5}, {"TTL", 1}, {"CMOS5", 2}, {"CMOS3", 3}, {"CMOS2", 4}, {"PECL", 6}})},
         .guard = RefuseAbsentGroup,
         .set = SetGroupThreshold,
         .query =
             [](RemoteInterface& remote) {
                 Scpi_Reply(remote, Format("%.3e", La_ThresholdVolts(4 * (Scpi_GetSuffix(remote) - 1))));
             }},
        ChoiceCommand(
            {.path = "DISPlay:DIGital:HEIght",
             .summary = "The height of the digital traces: SMALL (20 rows), MEDIUM (16) or LARGE (8)",
             .guard =
                 [](const RemoteInterface&) { return HwPresence.laModule ? ScpiError::None : ScpiError::Hardware; }},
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
            ViewRow("POSition", 405, "The position of the analog view, in divisions from the bottom"),
            ViewPositionRange,
            [](int view) {
                return LaSettingsBlock.viewPosition[static_cast<std::size_t>(view)] / ViewCodesPerDivision;
            },
            SetViewPosition),
        TextCommand(
            ViewRow("LABel", 406, "The analog view's label, up to 8 characters"), LongestViewLabel,
            [](int view) { return std::string(AnalogViewLabelTable[static_cast<std::size_t>(view)].text()); },
            SetViewLabel),
        SwitchCommand(
            ViewRow("LABel:DISPlay", 407, "Shows the analog view's label beside its tag"),
            [](int view) { return LaSettingsBlock.viewLabelShown[static_cast<std::size_t>(view)] != 0; },
            ShowViewLabel),
        RealCommand(
            row("THReshold", "The threshold of the channel's pod, in volts"), ThresholdRange,
            [](int index) { return static_cast<double>(La_ThresholdVolts(ChannelOf(index))); }, SetThreshold),
    };
}
