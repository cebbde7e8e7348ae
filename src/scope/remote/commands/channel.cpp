// The vertical settings of the analog channels, as the channel menus make them.
#include "scope/vertical/channel.h"

#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "base/number_format.h"
#include "scope/acq/requests.h"
#include "scope/display/label_names.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/remote/commands/families.h"
#include "scope/remote/commands/probe_ratio.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/menu.h"
#include "scope/vertical/channel_menus.h"
#include "scope/vertical/position.h"
#include "scope/vertical/probe.h"
#include "scope/vertical/scale.h"
#include "scope/vertical/scale_tables.h"

namespace {

// Channels store their deskew as a whole number of these steps. A command of 1.5 ns becomes 150,
// and a value between two steps is rounded to the nearer.
constexpr double DeskewUnit = 10e-12;  // s
constexpr std::size_t LongestChannelLabel = 8;

// The limits that the bandwidth menu offers, in hertz; FULL is 0.
constexpr std::array<double, 4> BandwidthLimits{0, 20e6, 100e6, 200e6};

// Returns a reference, so the setters below write straight into the channel's settings. The index
// counts from 0 and is not checked here; the guard on the rows keeps absent channels away.
ChannelSettings& Ch(int index) { return Channels[index]; }

// The narrowest limit of the bandwidth menu that passes `hertz`; 0 beyond them all.
int BandwidthChoiceFor(double hertz) {
    // Starts at 1 because entry 0 stands for full bandwidth and would compare as 0 Hz. The limits
    // have to stay in rising order for the first match to be the narrowest: 50 MHz passes over 20
    // MHz and returns 2, the 100 MHz limit.
    for (std::size_t choice = 1; choice < BandwidthLimits.size(); ++choice) {
        if (hertz <= BandwidthLimits[choice]) return static_cast<int>(choice);
    }
    return 0;
}

void ReplyBandwidth(RemoteInterface& remote) {
    const int choice = Ch(ScpiCmd_Index(remote)).bandwidthLimit;
    // Choice 0 is answered in words, since its table entry would otherwise read as a limit of 0
    // Hz. For the others, `at` throws on a stored choice beyond the table instead of reading past
    // its end.
    choice == 0 ? Scpi_Reply(remote, "FULL") : Scpi_ReplyReal(remote, BandwidthLimits.at(choice));
}

void SetBandwidth(RemoteInterface& remote) {
    const int ch = ScpiCmd_Index(remote);
    // FULL goes straight to choice 0, which exists whatever limits the model offers, so it skips
    // the checks that a number has to pass.
    if (Scpi_IsChoiceParam(remote)) return (Chan_ApplyBandwidthLimit(ch, 0), ScpiCmd_Finish(remote));
    // A limit that the model's menu does not offer is refused rather than quietly read as full bandwidth.
    const double hertz = Scpi_GetRealParam(remote);
    const int choice = BandwidthChoiceFor(hertz);
    // Three cases are refused. Below 20 MHz the search would still have returned choice 1; above
    // 200 MHz it returns 0, which would mean full bandwidth; and a choice can lie beyond the
    // model's own menu. Where the highest choice is 1, a request for 50 MHz finds choice 2 and
    // fails.
    if (hertz < BandwidthLimits[1] || choice == 0 || choice > Chan_GetMaxBandwidthLimit(ch))
        return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    Chan_ApplyBandwidthLimit(ch, choice);
    ScpiCmd_Finish(remote);
}

// The position as a voltage at the probe tip, like its readout.
double PositionVolts(int ch) { return Ch(ch).position * Chan_GetVoltsPerDiv(ChannelSource(ch)) / PixelsPerDivision; }

// A hidden trace keeps its position.
ScpiError RefuseHiddenChannelPosition(const RemoteInterface& remote) {
    // This guard takes the place of the plain one on the position row, so it has to make that
    // check itself. It comes first, so that the settings of a channel the model lacks are not
    // consulted.
    if (const ScpiError absent = RefuseAbsentChannel(remote); absent != ScpiError::None) return absent;
    const bool hidden = !Ch(ScpiCmd_Index(remote)).display;
    // Only setting is refused; the query still answers for a hidden trace, with the position it
    // has kept.
    return hidden && !Scpi_IsQuery(remote) ? ScpiError::SettingsConflict : ScpiError::None;
}

ScpiError SetPositionVolts(int ch, double volts) {
    // The inverse of PositionVolts, and the two have to stay so for a query to return what was
    // set, up to the rounding to whole pixels. At 0.5 V a division, 1 V is two divisions, or twice
    // PixelsPerDivision.
    const double pixels = volts / Chan_GetVoltsPerDiv(ChannelSource(ch)) * PixelsPerDivision;
    // The clamp comes before the rounding because a large voltage at a small scale can exceed what
    // an int holds, and converting it would give no defined result. A billion either way still
    // fits.
    Chan_SetPosition(ch, static_cast<int>(std::lround(std::clamp(pixels, -1e9, 1e9))));
    Acq_RestartAndWait();
    return ScpiError::None;
}

// A low-impedance input cannot be AC coupled, as the coupling key knows.
ScpiError SetImpedance(int ch, Impedance impedance) {
    // SetCoupling makes the same check from the other side, so neither command can bring about AC
    // coupling on a low-impedance input. To get from one to the other, a client has to change the
    // coupling or the impedance out of the way first. One megohm always passes.
    if (impedance != Impedance::OneMegohm && Ch(ch).coupling == Coupling::Ac) return ScpiError::SettingsConflict;
    // Stored before Chan_ApplyImpedance, which is given only the channel and not the new value.
    Ch(ch).impedance = impedance;
    Chan_ApplyImpedance(ch);
    // A step of 0 goes through the scale code without asking for another scale. It has to follow
    // the change of impedance to work with the new input.
    Chan_StepScale(ch, 0);
    PanelPaintFlags.raise(Panel::Channels);
    Acq_RestartAndWait();
    return ScpiError::None;
}

// The counterpart of the check in SetImpedance; DC and ground pass with any impedance.
ScpiError SetCoupling(int ch, Coupling coupling) {
    if (coupling == Coupling::Ac && Ch(ch).impedance != Impedance::OneMegohm) return ScpiError::SettingsConflict;
    Chan_SetCoupling(ch, coupling);
    return ScpiError::None;
}

void SetDisplay(int ch, bool on) {
    ScpiCmd_SwitchChannel(ch, on);
    Acq_RestartAndWait();
}

ScpiError SetLabel(int ch, std::string_view text) {
    // The result is kept rather than returned at once, so the labels are redrawn and the menus
    // closed even when the write fails. The client then gets a mass-storage error.
    const bool written = Label_WriteAnalog(LabelIndexOf(ChannelSource(ch)), text);
    OverlayRefreshBits.raise(OverlayRefresh::ChannelLabels);
    Menu_CloseAll();
    return written ? ScpiError::None : ScpiError::MassStorage;
}

// Gives a reference so that reading and writing go through one place, and the query cannot look at
// another flag than the one the command sets.
std::uint8_t& LabelShownFlag(int ch) { return LabelShownFlags(ShownLabel::OfTrace(ChannelSource(ch))); }

// Only a stored 1 counts as shown; any other value reads as off.
bool IsLabelShown(int ch) { return LabelShownFlag(ch) == 1; }

void ShowLabel(int ch, bool on) {
    LabelShownFlag(ch) = on ? 1 : 0;
    // The label editor holds a copy of the flag for the channel it is working on. It is updated
    // only when that is this channel; for another one, the editor's key would take on the state of
    // a channel it does not show.
    if (Index(SaveRecallSettings.labelTarget) == ch) SaveRecallSettings.labelDisplay = on ? 1 : 0;  // the editor's key
    OverlayRefreshBits.raise(OverlayRefresh::ChannelLabels);
}

}  // namespace

ScpiCommands ScpiCmd_ChannelCommands() {
    // Every row below starts as a copy of this one and so refuses a channel that the model lacks.
    // POSition then swaps in a stricter guard.
    const ScpiCommandDef base{.guard = RefuseAbsentChannel};
    // Captures `base` by reference, so it may be used only within this function and must not be
    // stored in a handler.
    const auto row = [&](const char* path, const char* summary) {
        ScpiCommandDef def = base;
        def.path = std::string("CHANnel<1-4>:") + path;
        def.summary = summary;
        return def;
    };
    // Filled in by hand because the parameter is either a number or a word, and the reply changes
    // its form likewise.
    ScpiCommandDef bandwidth = row("BWLimit",
                                   "Bandwidth limit in Hz, or FULL; a number takes the narrowest limit that passes it, "
                                   "and the model must offer that limit");
    bandwidth.takes = {RealOrChoiceParam({{"FULL", 0}})};
    bandwidth.set = SetBandwidth;
    bandwidth.query = ReplyBandwidth;
    // The setters of EXPand and INVert ignore the value they are given and press the menu's key,
    // so they rely on being called only when the wanted state differs from the present one. One
    // megohm is listed in three spellings because the choices are words, not numbers. PROBe:RATio
    // stores an index, and its query reads the factor back from the table, not the number that was
    // sent.
    return {
        bandwidth,
        ChoiceCommand(
            row("COUPling", "Input coupling"), {{"DC", Coupling::Dc}, {"AC", Coupling::Ac}, {"GND", Coupling::Ground}},
            [](int ch) { return Ch(ch).coupling; }, SetCoupling),
        RealCommand(
            row("DESKew", "Deskew in seconds"), {-MaxDeskew * DeskewUnit, MaxDeskew * DeskewUnit},
            [](int ch) { return Ch(ch).deskew * DeskewUnit; },
            [](int ch, double s) { Chan_SetDeskew(ch, static_cast<int>(std::lround(s / DeskewUnit))); }),
        SwitchCommand(
            row("DISPlay", "Shows the channel"), [](int ch) { return Ch(ch).display != 0; }, SetDisplay),
        ChoiceCommand(
            row("EXPand", "What a change of scale keeps in place: the ground line or the screen centre"),
            {{"GND", 0}, {"CENTer", 1}}, [](int ch) { return Ch(ch).expandCenter; },
            [](int ch, int) { Chan_KeyExpand(Chan_MenuOf(ch), ChannelKey::Expand); }),
        ChoiceCommand(
            row("IMPedance", "Input impedance in ohms: 50, 75 or 1000000"),
            {{"50", Impedance::Ohm50},
             {"75", Impedance::Ohm75},
             {"1000000", Impedance::OneMegohm},
             {"1E6", Impedance::OneMegohm},
             {"1.000000E+06", Impedance::OneMegohm}},
            [](int ch) { return Ch(ch).impedance; }, SetImpedance),
        SwitchCommand(
            row("INVert", "Inverts the trace"), [](int ch) { return Ch(ch).invert != 0; },
            [](int ch, bool) { Chan_KeyInvert(Chan_MenuOf(ch), ChannelKey::Invert); }),
        RealCommand(
            [&] {
                // Built in place so that the guard can be replaced before the row is handed on;
                // RealCommand receives it complete.
                ScpiCommandDef position =
                    row("POSition",
                        "Vertical position, in volts: positive raises the trace, so the centre line is at minus "
                        "this; refused for a hidden trace");
                position.guard = RefuseHiddenChannelPosition;
                return position;
            }(),
            AnyNumber, PositionVolts, SetPositionVolts),
        RealCommand(
            row("PROBe:RATio", "Probe attenuation, 0.001 to 1000"), {0.001, 1000},
            [](int ch) { return ProbeFactor[Ch(ch).probeIndex]; },
            [](int ch, double ratio) { Chan_SetProbeIndex(ch, ProbeIndexFor(ratio)); }),
        ChoiceCommand(
            row("PROBe:TYPe", "Voltage or current probe"),
            {{"VOLTage", ProbeType::Voltage}, {"CURRent", ProbeType::Current}}, [](int ch) { return Ch(ch).probeType; },
            Chan_SetProbeType),
        RealCommand(
            row("SCALe", "Volts (or amperes) per division at the probe tip"), {1e-6, 1e6},
            [](int ch) { return Chan_GetVoltsPerDiv(ChannelSource(ch)); }, Chan_SetScaleValue),
        TextCommand(
            row("LABel", "The channel's label"), LongestChannelLabel,
            [](int ch) { return std::string(AnalogLabelTable[LabelIndexOf(ChannelSource(ch))].text()); }, SetLabel),
        SwitchCommand(row("LABel:DISPlay", "Shows the channel's label beside its trace"), IsLabelShown, ShowLabel),
    };
}
