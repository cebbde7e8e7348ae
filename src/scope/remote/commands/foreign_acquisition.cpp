// Commands of other instruments' languages, for programs written for them: averaging, channel selection, scale,
// position and bandwidth, the timebase, the holdoff and the keyword form of replies. They reach the same setters as the
// instrument's own commands, and their replies take the forms that those languages expect.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/acquire_menu.h"
#include "scope/acq/requests.h"
#include "scope/autoset/autoset.h"
#include "scope/core/system_settings.h"
#include "scope/display/display_settings.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/scale.h"
#include "scope/remote/commands/families.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/menu.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/position.h"
#include "scope/vertical/scale.h"
#include "scope/vertical/scale_tables.h"

namespace {

constexpr int LeastAverages = 2;
constexpr int MostAverages = 256;
constexpr int LargestAverageExponent = 8;
constexpr double MostHoldoffValue = 100;  // hundreds of divisions

double SecondsPerDivision(int index) { return static_cast<double>(NanosecondsPerDivision(index)) * 1e-9; }

// Rows of this file reply with a header while HEADer is on, in any command set.
ScpiCommandDef Foreign(ScpiCommandDef row) { return AlternativeCommand(std::move(row), ReplyHeader::WhenSwitchedOn); }

// 2 to the power that the count is nearest to; halfway goes up.
int AverageExponent(int count) {
    count = std::clamp(count, LeastAverages, MostAverages);
    int exponent = 0;
    while ((2 << exponent) <= count) ++exponent;
    const int below = 1 << exponent;
    return std::min(count - below < 2 * below - count ? exponent : exponent + 1, LargestAverageExponent);
}

// With a suffix on ACQuire the command is not theirs, and does nothing.
void ReplyAverages(RemoteInterface& remote) {
    if (Scpi_GetSuffix(remote) != NoSuffix) return;
    Scpi_ReplyInteger(remote, 1 << std::clamp<int>(Acquire.averageIndex, 1, LargestAverageExponent));
}

// The count goes through the acquire menu's own setter, which asks the board for the mode in force: asking for the
// average mode whatever the menus show would take the board out of peak detect while the menus still showed it.
void SetAverages(RemoteInterface& remote) {
    if (Scpi_GetSuffix(remote) != NoSuffix) return;
    Menu_SetAverageExponent(AverageExponent(Scpi_GetIntParam(remote)));
    Menu_CloseAll();
}

// Their timebase steps: 1, 2 and 4 times a power of ten choose the 1, 2 and 5 of the instrument's steps.
int TimebaseFor(double seconds) {
    int index = 0;
    for (int k = 0; k < TimebaseCount; ++k) {
        const double threshold = std::array{1.0, 2.0, 4.0}[k % 3] * std::pow(10.0, k / 3 - 9);
        if (threshold <= seconds * (1 + 1e-9)) index = k;
    }
    return index;
}

void ReplySecondsPerDivision(RemoteInterface& remote) {
    Scpi_Reply(remote, Format("%e", SecondsPerDivision(Menu_GetModeTimebase().index)));
}

// A long way is gone in two stages, the first to the middle of the range. A stage that would leave the timebases
// this view allows is not taken: the setting stays where it was rather than settling on some step in between.
constexpr int MiddleTimebase = 19;
constexpr int LongestStride = 20;

// A setting left where it was, with the split window's message or by the view's limits, is refused as a conflict, so
// that the client does not take it for done.
void SetSecondsPerDivision(RemoteInterface& remote) {
    if (DisplayModeState == DisplayMode::Zoom) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    const int target = TimebaseFor(Scpi_GetRealParam(remote));
    if (Menu_RefuseInvalidModeSource()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    const HorizontalSettings& stepped = Menu_GetModeTimebase();  // what the knob steps
    if (std::abs(target - stepped.index) >= LongestStride) Hor_StepScale(MiddleTimebase - stepped.index);
    if (target != stepped.index) Hor_StepScale(target - stepped.index);
    const bool attained = target == Menu_GetModeTimebase().index;
    Autorange_Cancel(ManualChange::Horizontal);
    Acq_RestartAndWait();
    PanelPaintFlags.raise(Panel::Timebase);
    Menu_CloseAll();
    if (!attained) Scpi_SetError(remote, ScpiError::SettingsConflict);
}

// The step of the 1-2-5 series: a value between two steps takes the larger one, but one between 0.1 and 0.2 the
// smaller.
int ScaleIndexFor(double volts) {
    constexpr int OneTenth = 7;
    constexpr double Margin = 1e-6;  // the steps are floats
    if (volts > NominalVoltsPerDiv[OneTenth] * (1 + Margin) && volts < NominalVoltsPerDiv[OneTenth + 1] * (1 - Margin))
        return OneTenth;
    const auto step = std::ranges::find_if(NominalVoltsPerDiv, [volts](float v) { return v >= volts * (1 - 1e-6); });
    return step == NominalVoltsPerDiv.end() ? ScaleIndexCount - 1 : static_cast<int>(step - NominalVoltsPerDiv.begin());
}

void SwitchOn(int ch) {
    if (Channels[ch].display) return;
    ScpiCmd_SwitchChannel(ch, true);
    Acq_RestartAndWait();
}

// The scale is stepped there as the knob would step it, so that the knob's limits and followers apply; a step that the
// limits refuse ends the walk.
void SetVolts(RemoteInterface& remote) {
    const int ch = ScpiCmd_Index(remote);
    const int from = Channels[ch].scaleIndex;
    Channels[ch].finePercent = 0;
    const int target = ScaleIndexFor(Scpi_GetRealParam(remote) / ProbeFactor[Channels[ch].probeIndex]);
    SwitchOn(ch);
    OverlayRefreshBits.raise(OverlayRefresh::TriggerPosition);
    const int toward = from > target ? +1 : -1;  // a positive knob step is fewer volts per division
    for (int left = std::abs(from - target); left > 0; --left)
        if (!Chan_StepScale(ch, toward)) break;
    Acq_RestartAndWait();
    PanelPaintFlags.raise(Panel::Channels);
    Menu_CloseAll();
}

void ReplyVolts(RemoteInterface& remote) {
    Scpi_ReplyReal(remote, Chan_GetVoltsPerDiv(ChannelSource(ScpiCmd_Index(remote))));
}

void SetDivisions(RemoteInterface& remote) {
    const int ch = ScpiCmd_Index(remote);
    SwitchOn(ch);
    const float points = static_cast<float>(Scpi_GetRealParam(remote)) * PixelsPerDivision;
    Chan_SetPosition(ch, static_cast<int>(std::clamp(points, -1e9f, 1e9f)));
    Acq_RestartAndWait();
    Menu_CloseAll();
}

// Read from the position's voltage as the channel menu shows it, at the precision of that text.
void ReplyDivisions(RemoteInterface& remote) {
    const int ch = ScpiCmd_Index(remote);
    Chan_FormatOffsetText(ch);
    const double volts = std::strtod(Fmt_SiTextToExponent(OffsetText[ch]).c_str(), nullptr);
    const float voltsPerDiv = Chan_GetVoltsPerDiv(ChannelSource(ch));
    Scpi_Reply(remote, Format("%.3e", voltsPerDiv == 0 ? 0.0 : volts / voltsPerDiv));
}

enum class Bandwidth { Off, On, Twenty, OneFifty, Full };

void SetBandwidth(RemoteInterface& remote) {
    const auto choice = Scpi_GetChoiceParam<Bandwidth>(remote);
    const bool limited = choice == Bandwidth::On || choice == Bandwidth::Twenty;
    Chan_SetBandwidthLimit(ScpiCmd_Index(remote), limited ? 1 : 0);
    Acq_RestartAndWait();
    Menu_CloseAll();
}

// The first alternative language answers in words, the second with a switch; the instrument's own has no such query.
void ReplyBandwidth(RemoteInterface& remote) {
    const bool limited = Channels[ScpiCmd_Index(remote)].bandwidthLimit == 1;
    switch (SystemSettings.commandSetMode) {
    case CommandSet::Alternative1: return Scpi_Reply(remote, limited ? "Twenty" : "Full");
    case CommandSet::Alternative2: return Scpi_Reply(remote, limited ? "ON" : "OFF");
    default: return Scpi_SetError(remote, ScpiError::Command);
    }
}

// The holdoff in hundreds of divisions of the main timebase.
void SetHoldoffValue(RemoteInterface& remote) {
    const double value = Scpi_GetRealParam(remote);
    if (value < 0 || value > MostHoldoffValue) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    const double nanoseconds = value * 100 * SecondsPerDivision(MainTimebase.index) * 1e9;
    const auto holdoff = static_cast<std::int64_t>(std::min(nanoseconds, 9e18));
    if (holdoff == Trigger.holdoff) return;
    Trig_SetTime(TriggerTime::Holdoff, holdoff);
    Menu_CloseAll();
}

void ReplyHoldoffValue(RemoteInterface& remote) {
    Scpi_Reply(remote, Format("%.3e", Trigger.holdoff / 1e9 / SecondsPerDivision(MainTimebase.index) / 100));
}

// Their channel commands name the channel "CH1" in the header, in either keyword form: "CH1:SCALE".
std::string ChannelHeader(const RemoteInterface& remote) {
    return Format("CH%d", Scpi_GetSuffix(remote)) + Scpi_BuildReplyHeaderLevel(remote, 1);
}

void SelectChannel(RemoteInterface& remote) {
    const int ch = ScpiCmd_Index(remote);
    const bool on = Scpi_GetSwitchParam(remote);
    if (on != (Channels[ch].display != 0)) {
        ScpiCmd_SwitchChannel(ch, on);
        Acq_RestartAndWait();
    } else {
        if (on && MenuState.bottom != BottomMenu::Ch1 + ch) Menu_Open(BottomMenu::Ch1 + ch);
        Acq_PlainPassAndWait();
    }
    Menu_CloseAll();
}

}  // namespace

ScpiCommands ScpiCmd_ForeignAcquisitionCommands() {
    const ScpiCommandDef channel{.guard = RefuseAbsentChannel};
    const auto onChannel = [&](const char* path, int id, const char* summary) {
        ScpiCommandDef row = channel;
        row.path = path;
        row.id = id;
        row.summary = summary;
        row.headerText = ChannelHeader;
        return Foreign(row);
    };
    ScpiCommandDef bandwidth = onChannel("CHannel<1-4>:BANdwidth", 266, "Bandwidth limit: ON or TWEnty limits it");
    bandwidth.takes = {ChoiceParam({{"OFF", Bandwidth::Off},
                                    {"ON", Bandwidth::On},
                                    {"TWEnty", Bandwidth::Twenty},
                                    {"ONEFifty", Bandwidth::OneFifty},
                                    {"FULl", Bandwidth::Full}})};
    bandwidth.set = SetBandwidth;
    bandwidth.query = ReplyBandwidth;
    const auto volts = [&](const char* path, int id) {
        ScpiCommandDef row = onChannel(path, id, "Value per division at the probe tip");
        row.takes = {RealParam};
        row.set = SetVolts;
        row.query = ReplyVolts;
        return row;
    };
    const auto secondsPerDivision = [](const char* path, int id) {
        return Foreign({.path = path,
                        .id = id,
                        .summary = "Seconds per division",
                        .takes = {RealParam},
                        .set = SetSecondsPerDivision,
                        .query = ReplySecondsPerDivision});
    };
    ScpiCommandDef position = onChannel("CHannel<1-4>:POSition", 263, "Position in divisions");
    position.takes = {RealParam};
    position.set = SetDivisions;
    position.query = ReplyDivisions;
    ScpiCommandDef select = onChannel("SELect:CHannel<1-4>", 284, "Switches a channel on or off");
    select.headerText = nullptr;  // the path, as it came
    select.takes = {SwitchParam};
    select.set = SelectChannel;
    select.query = [](RemoteInterface& remote) {
        Scpi_ReplyChoice(remote, Channels[ScpiCmd_Index(remote)].display != 0);
    };
    return {
        Foreign({.path = "ACQuire[<1-4>]:NUMAVg",
                 .id = 273,
                 .summary = "Averages, 2 to 256: the nearest power of 2",
                 .takes = {IntegerParam},
                 .set = SetAverages,
                 .query = ReplyAverages}),
        select,
        Foreign({.path = "DISPlay:CONTR",
                 .id = 258,
                 .summary = "Accepted and ignored",
                 .takes = {IntegerParam},
                 .set = DoNothing}),
        secondsPerDivision("HORizontal:SECdiv", 259),
        secondsPerDivision("HORizontal:SCAle", 283),
        secondsPerDivision("HORizontal:MAIn:SECdiv", 287),
        secondsPerDivision("HORizontal:MAIn:SCAle", 288),
        volts("CHannel<1-4>:VOLts", 261),
        volts("CHannel<1-4>:SCAle", 262),
        position,
        bandwidth,
        Foreign({.path = "TRIGger:MAIn:HOLDOff:VALue",
                 .id = 271,
                 .summary = "Holdoff in hundreds of divisions, 0 to 100",
                 .takes = {RealParam},
                 .set = SetHoldoffValue,
                 .query = ReplyHoldoffValue}),
        Foreign({.path = "VERBose",
                 .id = 296,
                 .summary = "Long keywords in reply headers",
                 .takes = {SwitchParam},
                 .set =
                     [](RemoteInterface& remote) {
                         ReplyKeywordForm = Scpi_GetSwitchParam(remote) ? KeywordForm::Long : KeywordForm::Short;
                         Menu_CloseAll();
                     },
                 .query =
                     [](RemoteInterface& remote) {
                         Scpi_ReplyChoice(remote, ReplyKeywordForm == KeywordForm::Long ? 1 : 0);
                     }}),
        Foreign({.path = "CLEARMenu",
                 .id = 297,
                 .summary = "Closes the menus",
                 .set = [](RemoteInterface&) { Menu_CloseAll(); }}),
    };
}
