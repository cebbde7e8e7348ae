// Further commands of other instruments' languages: the view, the trace style, the panel keys, single sequence, the
// trigger type and a few channel settings. They act through the same keys and setters as the front panel.
#include "base/text.h"
#include "scope/acq/requests.h"
#include "scope/core/key_actions.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/core/system_settings.h"
#include "scope/display/display_menus.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/presence.h"
#include "scope/remote/commands/families.h"
#include "scope/remote/lan_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/seams/limit_hooks.h"
#include "scope/storage/save_settings.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/split_windows.h"
#include "scope/ui/views.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/channel_menus.h"
#include "scope/vertical/scale.h"
#include "scope/vertical/scale_tables.h"

namespace {

// The long keyword, or the short one when VERBose asks for it in an alternative set.
KeywordForm ChoiceForm() { return Scpi_IsAlternativeSet() ? ReplyKeywordForm : KeywordForm::Long; }

void ReplyFlag(RemoteInterface& remote, bool on) { Scpi_ReplyInteger(remote, on ? 1 : 0); }

// Their display formats, by the display state that each stands for. Only YT, ROLL and XY are offered here.
enum class ViewFormat { Yt = 0, Config, Window, Roll, Xy, Split, Course, Spectrum, Fft };
const ScpiChoices FormatChoices{
    {"YT", ViewFormat::Yt},         {"CONFig", ViewFormat::Config}, {"WINDow", ViewFormat::Window},
    {"ROLL", ViewFormat::Roll},     {"XY", ViewFormat::Xy},         {"SPLit", ViewFormat::Split},
    {"COURSE", ViewFormat::Course}, {"SA", ViewFormat::Spectrum},   {"FD", ViewFormat::Fft}};

void PressZoomKey() { ScpiCmd_EmulateKey(Key::Zoom); }

// The split display is left by its own menu, which becomes the current one.
void LeaveToYt(DisplayMode from) {
    if (from == DisplayMode::Zoom) {
        MenuState.bottom = BottomMenu::Zoom;  // so that the key leaves zoom rather than showing its menu
        PressZoomKey();
    } else if (from == DisplayMode::Xy) {
        Menu_LeaveXYView(SideMenu::XY, XyOffKey);
    } else if (from == DisplayMode::Split) {
        MenuState.bottom = BottomMenu::SplitWindows;
    }
}

// DISPlay:XY knows only the XY display and the others: OFF leaves the XY display and no other.
void SetFormat(RemoteInterface& remote, bool xyOnly) {
    if (GoNoGo_IsRunning()) return;
    const DisplayMode from = xyOnly && DisplayModeState != DisplayMode::Xy ? DisplayMode::Normal : DisplayModeState;
    switch (Scpi_GetChoiceParam<ViewFormat>(remote)) {
    case ViewFormat::Yt: LeaveToYt(from); break;
    case ViewFormat::Xy:
        // As at the panel: the zoom key first brings the scope's own view back, from an application or a spectrum.
        PressZoomKey();
        Menu_EnterXYView(SideMenu::XY, XyOnKey);
        break;
    case ViewFormat::Roll: break;
    default: return Scpi_SetError(remote, ScpiError::SuffixOutOfRange);
    }
    Menu_CloseAll();
}

// Their names of the front-panel keys.
const ScpiChoices PanelKeyChoices{
    {"ACQuire", Key::Acquire}, {"AUTOSet", Key::Autoset},   {"BMENU1", Key::Bottom1},   {"BMENU2", Key::Bottom2},
    {"BMENU3", Key::Bottom3},  {"BMENU4", Key::Bottom4},    {"BMENU5", Key::Bottom5},   {"BMENU6", Key::Bottom6},
    {"BMENU7", Key::Bottom7},  {"CH1", Key::Ch1},           {"CH2", Key::Ch2},          {"CH3", Key::Ch3},
    {"CH4", Key::Ch4},         {"CLEARMenu", Key::MenuOff}, {"CURSor", Key::Cursor},    {"DISplay", Key::Display},
    {"FORCETRIG", Key::Force}, {"HARDCopy", Key::Hardcopy}, {"MATH", Key::Math},        {"MEASUrement", Key::Measure},
    {"REF", Key::Ref},         {"RMENU1", Key::Side1},      {"RMENU2", Key::Side2},     {"RMENU3", Key::Side3},
    {"RMENU4", Key::Side4},    {"RMENU5", Key::Side5},      {"RUNSTop", Key::RunStop},  {"SAVERecall", Key::SaveRecall},
    {"SELect", Key::Select},   {"SETTo50", Key::Level50},   {"SINGLESEQ", Key::Single}, {"TRIGger", Key::TriggerMenu},
    {"UTILITY", Key::Utility}, {"ZOOm", Key::Zoom}};

void PressPanelKey(RemoteInterface& remote) {
    const auto key = Scpi_GetChoiceParam<Key>(remote);
    if ((key == Key::Ch3 || key == Key::Ch4) && Sys_AnalogChannelCount < MaxChannels)
        return Scpi_SetError(remote, ScpiError::DeviceSpecific);
    ScpiCmd_EmulateKey(key);
}

void SetZoom(RemoteInterface& remote) {
    if (GoNoGo_IsRunning()) return;
    const bool on = Scpi_GetSwitchParam(remote);
    if (!on) {
        if (DisplayModeState != DisplayMode::Split) LeaveToYt(DisplayModeState);
    } else {
        if (DisplayModeState == DisplayMode::Zoom) return;  // already there: the menus stay as they are
        if (DisplayModeState == DisplayMode::Xy) Menu_LeaveXYView(SideMenu::XY, XyOffKey);
        PressZoomKey();
    }
    Menu_CloseAll();
}

// Single sequence is armed. Only this bit says so: the word also remembers the sweep to return to.
bool SequenceArmed() { return (Trigger.sequenceFlags & SingleArmed) != 0; }

enum class StopAfter { RunStop, Sequence };

// RUNSTop leaves single sequence through RUN/STOP, which leaves it on the way to running: pressed once from a
// stopped scope, and a second time when the first stopped a running one. A single press on a running sequence would
// only stop it, still armed, and the command would have left the stop-after state at SEQuence. Nothing happens while
// the zoom window plays, where RUN/STOP would only ask for the play to be turned off.
void SetStopAfter(RemoteInterface& remote) {
    if (Scpi_GetChoiceParam<StopAfter>(remote) == StopAfter::Sequence) {
        ScpiCmd_EmulateKey(Key::Single);
    } else {
        if (ZoomPlayState.running || !SequenceArmed()) return;
        Key_ToggleRunStop();
        if (Hor_IsStopped()) Key_ToggleRunStop();
    }
    Menu_CloseAll();
}

// The ink saver of the screens that the hardcopy key saves. A set to the value in force changes nothing and leaves
// the menus open.
void SetInkSaver(RemoteInterface& remote) {
    const bool on = Scpi_GetSwitchParam(remote);
    if ((SaveRecallSettings.imageInkSaver != 0) == on) return;
    SaveRecallSettings.imageInkSaver = on ? 1 : 0;
    Menu_CloseAll();
}

// The refusals of a new trigger type, which come before the test for the type in force.
ScpiError RefuseType(TriggerType type) {
    if (type == TriggerType::SetupHold) return ScpiError::SettingsConflict;
    if (Menu_RefuseInvalidModeSource()) return ScpiError::SettingsConflict;
    if (type == TriggerType::Logic && (!HwPresence.laModule || LaChannelCount == 0)) return ScpiError::Hardware;
    // The delayed trigger shares the module's comparators with the digital channels.
    if (type == TriggerType::Delay && La_AnyDigitalChannelOn()) return ScpiError::SettingsConflict;
    return ScpiError::None;
}

// A type already in force changes nothing and leaves the menus open.
void ChangeType(RemoteInterface& remote, TriggerType type, bool inForce) {
    if (const ScpiError error = RefuseType(type); error != ScpiError::None) return Scpi_SetError(remote, error);
    if (inForce) return;
    Trig_SetTypeAsCommanded(type);
    Menu_SyncTypeListSelection();  // the Others key stands for the type it lists, or starts again from the top
    ScpiCmd_Finish(remote, ScpiError::None);
}

void SetType(RemoteInterface& remote) {
    const auto type = Scpi_GetChoiceParam<TriggerType>(remote);
    ChangeType(remote, type, type == Trigger.type);
}

// The learn strings of ACQuire? and CHannel<n>?: values alone, or each behind its keyword while the header is on.
bool LongNames() { return !Scpi_IsAlternativeSet() || ReplyKeywordForm == KeywordForm::Long; }
bool KeyedLearnString() { return Scpi_IsAlternativeSet() && SystemSettings.altReplyHeaderFlag; }

std::string Name(std::string_view keyword) {
    return Scpi_Keyword(keyword, LongNames() ? KeywordForm::Long : KeywordForm::Short);
}

void ReplyAcquisition(RemoteInterface& remote) {
    constexpr std::array StopAfterNames{"RUNSTop", "SEQuence"};
    constexpr std::array ModeNames{"SAMPle", "PDETect", "HIRes", "AVERage"};
    const std::string stopAfter = Name(StopAfterNames[SequenceArmed() ? 1 : 0]);
    const std::string mode = Name(ModeNames.at(static_cast<std::size_t>(Acquire.mode)));
    // STATE is their acquisition state: 1 while the instrument acquires, as their programs read it.
    const int running = Hor_IsRunning() ? 1 : 0;
    const int averages = Acquire.averageIndex > 0 ? 1 << Acquire.averageIndex : 1;
    if (!KeyedLearnString())
        return Scpi_Reply(remote, Format("%s;%d;%s;%d", stopAfter.c_str(), running, mode.c_str(), averages));
    const char* form =
        LongNames() ? ":ACQUIRE:STOPAFTER %s;STATE %d;MODE %s;NUMAVG %d" : ":ACQ:STOPA %s;STATE %d;MOD %s;NUMAV %d";
    Scpi_Reply(remote, Format(form, stopAfter.c_str(), running, mode.c_str(), averages));
}

void ReplyChannel(RemoteInterface& remote) {
    constexpr std::array CouplingNames{"DC", "AC", "GND"};
    const int ch = ScpiCmd_Index(remote);
    const ChannelSettings& channel = Channels[ch];
    const std::string scale = Format("%.3E", Chan_GetVoltsPerDiv(ChannelSource(ch)) + 0.0);
    const std::string position = Format("%.3e", channel.position / double{PixelsPerDivision});
    const std::string coupling = CouplingNames.at(static_cast<std::size_t>(channel.coupling));
    const std::string bandwidth = Name(channel.bandwidthLimit == 1 ? "TWEnty" : "FULl");
    const double deskew = static_cast<float>(channel.deskew * 1e-11);
    const double probe = ProbeFactor[channel.probeIndex];
    const char* unit = channel.probeType == ProbeType::Current ? "A" : "V";
    const int invert = channel.invert ? 1 : 0;
    std::string text;
    if (!KeyedLearnString()) {
        text = Format("%s;%s;%s;%s;%.3e;MEG;%.3e;\"%s\";%d", scale.c_str(), position.c_str(), coupling.c_str(),
                      bandwidth.c_str(), deskew, probe, unit, invert);
    } else {
        const char* form = LongNames()
                               ? ":CH%d:SCAle %s;POSition %s;COUPling %s;BANdwidth %s;DESKew %.3e;IMPedance MEG;PRObe "
                                 "%.3e;YUNit \"%s\";INVert %d"
                               : ":CH%d:SCA %s;POS %s;COUP %s;BAN %s;DESK %.3e;IMP MEG;PRO %.3e;YUN \"%s\";INV %d";
        text = Format(form, ch + 1, scale.c_str(), position.c_str(), coupling.c_str(), bandwidth.c_str(), deskew, probe,
                      unit, invert);
    }
    Scpi_Reply(remote, ToUpper(text));
}

// TTL and ECL as the levels that their logic families switch at, in volts.
constexpr double TtlLevel = 1.4;
constexpr double EclLevel = -1.3;

// A source without a level of its own (a digital channel) takes the set as its level 0: nothing changes.
void SetBLevel(RemoteInterface& remote) {
    if (Hor_IsRolling() || Trigger.source == TriggerSource::Line)
        return Scpi_SetError(remote, ScpiError::SettingsConflict);
    const double volts = Scpi_IsChoiceParam(remote) ? (Scpi_GetChoiceParam(remote) == 0 ? TtlLevel : EclLevel)
                                                    : Scpi_GetRealParam(remote);
    Trig_SetSourceLevels({{LevelKind::Main, static_cast<float>(volts)}});
    Menu_CloseAll();
}

// The line input and the digital channels have no level text, and reply an empty one.
void ReplyBLevel(RemoteInterface& remote) { Scpi_ReplyReadout(remote, Trig_LevelText(Trigger.source)); }

// The input thresholds of a logic family, in volts: what a gate takes for a sure high and a sure low.
struct LogicThresholds {
    float high, low;
};
constexpr LogicThresholds TtlInputs{2.0f, 0.8f};
constexpr LogicThresholds EclInputs{-1.1f, -1.5f};

// The runt and rise/fall trigger's two levels, both at once to a logic family's.
void SetBothThresholds(RemoteInterface& remote) {
    if (Hor_IsRolling() || Trigger.source == TriggerSource::Line || !HasTwoLevels(Trigger.type))
        return Scpi_SetError(remote, ScpiError::SettingsConflict);
    if (Menu_RefuseInvalidModeSource()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    const LogicThresholds& family =
        Scpi_GetChoiceParam<LevelPreset>(remote) == LevelPreset::Ttl ? TtlInputs : EclInputs;
    Trig_SetSourceLevels({{LevelKind::Main, family.high}, {LevelKind::Low, family.low}});
    Menu_CloseAll();
}

// The runt and the slew-rate forms are two commands of the same effect. Their query does nothing.
ScpiCommandDef BothThresholds(ScpiCommandDef row) {
    row.takes = {ChoiceParam({{"TTL", LevelPreset::Ttl}, {"ECL", LevelPreset::Ecl}})};
    row.set = SetBothThresholds;
    row.query = DoNothing;
    row.silentQuery = true;
    return AlternativeCommand(std::move(row));
}

// The trace turns over; the trigger levels stay where they stand on the screen. The channel menu's Invert key is
// highlighted, as after its press.
void SetInvert(int ch, bool on) {
    Channels[ch].invert = on;
    Chan_ApplyInvert(ch);
    Menu_SelectBottomKey(Chan_MenuOf(ch), ChannelKey::Invert);
    PanelPaintFlags.raise(Panel::Channels);
    Acq_RestartAndWait();
}

// A choice whose query takes the keyword form of VERBose, as their replies do.
ScpiCommandDef WithChoiceForm(ScpiCommandDef row, int (*get)()) {
    row.query = [get](RemoteInterface& remote) { Scpi_ReplyChoiceValue(remote, get(), ChoiceForm()); };
    return AlternativeCommand(std::move(row));
}

// Their pulse classes; the others name no pulse and are accepted without effect.
constexpr int NotAPulse = -1;

void SetPulseClass(RemoteInterface& remote) {
    if (Scpi_GetChoiceParam(remote) == NotAPulse) return;
    SetType(remote);
}

}  // namespace

ScpiCommands ScpiCmd_ForeignDisplayCommands() {
    const auto flag = [](ScpiCommandDef row, auto get, auto set) {
        row.takes = {SwitchParam};
        row.query = [get](RemoteInterface& remote) { ReplyFlag(remote, get(ScpiCmd_Index(remote))); };
        row.set = [set](RemoteInterface& remote) {
            set(ScpiCmd_Index(remote), Scpi_GetSwitchParam(remote));
            Menu_CloseAll();
        };
        return AlternativeCommand(row);
    };
    ScpiCommandDef invert = flag(
        {.path = "CHannel<1-4>:INVert", .id = 784, .summary = "Inverts the trace", .guard = RefuseAbsentChannel},
        [](int ch) { return Channels[ch].invert != 0; }, SetInvert);
    return {
        AlternativeCommand({.path = "DISPlay:FORMat|DISplay:FORMat",
                            .id = 732,
                            .summary = "YT or XY; ROLL is accepted",
                            .takes = {ChoiceParam(FormatChoices)},
                            .set = [](RemoteInterface& remote) { SetFormat(remote, false); },
                            .query =
                                [](RemoteInterface& remote) {
                                    Scpi_ReplyChoiceValue(remote, static_cast<int>(DisplayModeState), ChoiceForm());
                                }}),
        AlternativeCommand({.path = "DISPlay:XY|DISPlay:XY:MODe|DISplay:XY|DISplay:XY:MODe",
                            .id = 738,
                            .summary = "TRIGger shows the XY display, OFF leaves it",
                            .takes = {ChoiceParam({{"OFF", ViewFormat::Yt},
                                                   {"CONFig", ViewFormat::Config},
                                                   {"WINDow", ViewFormat::Window},
                                                   {"ROLL", ViewFormat::Roll},
                                                   {"TRIGger", ViewFormat::Xy},
                                                   {"SPLit", ViewFormat::Split},
                                                   {"COURSE", ViewFormat::Course},
                                                   {"SA", ViewFormat::Spectrum},
                                                   {"FD", ViewFormat::Fft}})},
                            .set = [](RemoteInterface& remote) { SetFormat(remote, true); },
                            .query =
                                [](RemoteInterface& remote) {
                                    const bool xy = DisplayModeState == DisplayMode::Xy;
                                    Scpi_ReplyChoiceValue(
                                        remote, static_cast<int>(xy ? ViewFormat::Xy : ViewFormat::Yt), ChoiceForm());
                                }}),
        AlternativeCommand({.path = "DISPlay:PERSistence:CLEAR|DISplay:PERSistence:CLEAR",
                            .id = 736,
                            .summary = "Clears the persistence",
                            .set =
                                [](RemoteInterface&) {
                                    Menu_ClearPersistence();
                                    Menu_CloseAll();
                                },
                            .query = DoNothing,
                            .silentQuery = true}),
        flag(
            {.path = "DISPlay:STYle:DOTsonly|DISplay:STYle:DOTsonly", .id = 737, .summary = "Traces as dots"},
            [](int) { return Acquire.waveStyle == WaveStyle::Dots; },
            // The traces start again in the new style.
            [](int, bool on) {
                Disp_SetWaveStyle(on ? WaveStyle::Dots : WaveStyle::Vectors);
                Acq_RestartAndWait();
            }),
        flag(
            {.path = "ETHERnet:DHCPBOOTP", .id = 739, .summary = "Addresses from a DHCP server"},
            [](int) { return LanSettings.dhcp; },
            // The switch starts from what the file holds, should it have changed since it was read.
            [](int, bool on) {
                Fill_Ip_Config();
                Lan_SetDhcp(on);
                Disp_RequestFullRepaint();
            }),
        AlternativeCommand({.path = "FPAnel:PRESS",
                            .id = 743,
                            .summary = "Presses a front-panel key by its name",
                            .takes = {ChoiceParam(PanelKeyChoices)},
                            .set = PressPanelKey,
                            .query = DoNothing,
                            .silentQuery = true}),
        AlternativeCommand(
            {.path = "HARDCopy:INKSaver|HARDcopy:INKSaver",
             .id = 746,
             .summary = "Saved screens with a white background",
             .takes = {SwitchParam},
             .set = SetInkSaver,
             .query = [](RemoteInterface& remote) { ReplyFlag(remote, SaveRecallSettings.imageInkSaver != 0); }}),
        AlternativeCommand(
            {.path = "ZOOm:STATE",
             .id = 750,
             .summary = "The zoom window",
             .takes = {SwitchParam},
             .set = SetZoom,
             .query = [](RemoteInterface& remote) { ReplyFlag(remote, DisplayModeState == DisplayMode::Zoom); }}),
        AlternativeCommand(
            {.path = "ACQuire[<1-4>]:STOPAfter",
             .id = 710,
             .summary = "SEQuence takes one record; RUNSTop returns to running",
             .takes = {ChoiceParam({{"RUNSTop", StopAfter::RunStop}, {"SEQuence", StopAfter::Sequence}})},
             .set = SetStopAfter,
             .query =
                 [](RemoteInterface& remote) {
                     Scpi_ReplyChoiceValue(remote, SequenceArmed() ? 1 : 0, ChoiceForm());
                 }}),
        WithChoiceForm({.path = "TRIGger:A:TYPe",
                        .id = 776,
                        .summary = "Trigger type",
                        .takes = {ChoiceParam({{"EDGe", TriggerType::Edge},
                                               {"DELay", TriggerType::Delay},
                                               {"PULSe", TriggerType::PulseWidth},
                                               {"VIDeo", TriggerType::Video},
                                               {"SETHold", TriggerType::SetupHold},
                                               {"RUNT", TriggerType::Runt},
                                               {"RISEFall", TriggerType::RiseFall},
                                               {"BUS", TriggerType::Bus},
                                               {"LOGIc", TriggerType::Logic},
                                               {"TIMEOut", TriggerType::Timeout}})},
                        .set = SetType},
                       [] { return static_cast<int>(Trigger.type); }),
        AlternativeCommand(
            {.path = "TRIGger:B:STATE|TRIGger:DELay:STATE",
             .id = 794,
             .summary = "The delayed trigger",
             .takes = {SwitchParam},
             .set =
                 [](RemoteInterface& remote) {
                     // OFF leaves any type but the delayed one as it is.
                     const bool on = Scpi_GetSwitchParam(remote);
                     ChangeType(remote, on ? TriggerType::Delay : TriggerType::Edge,
                                on == (Trigger.type == TriggerType::Delay));
                 },
             .query = [](RemoteInterface& remote) { ReplyFlag(remote, Trigger.type == TriggerType::Delay); }}),
        AlternativeCommand({.path = "CHannel<1-4>:IMPedance",
                            .id = 783,
                            .summary = "MEG: the input of 1 Mohm",
                            .guard = RefuseAbsentChannel,
                            .set = DoNothing,
                            .query = [](RemoteInterface& remote) { Scpi_Reply(remote, "MEG"); }}),
        invert,
        AlternativeCommand({.path = "TRIGger:A:PULse:CLAss",
                            .id = 760,
                            .summary = "The pulse trigger types: WIDth, RUNt, RISEFall or TIMEOut",
                            .takes = {ChoiceParam({{"EDGe", NotAPulse},
                                                   {"DELay", NotAPulse},
                                                   {"VIDeo", NotAPulse},
                                                   {"SETHold", NotAPulse},
                                                   {"BUS", NotAPulse},
                                                   {"LOGic", NotAPulse},
                                                   {"WIDth", TriggerType::PulseWidth},
                                                   {"RUNt", TriggerType::Runt},
                                                   {"RISEFall", TriggerType::RiseFall},
                                                   {"TIMEOut", TriggerType::Timeout},
                                                   {"TRANsition", TriggerType::RiseFall},
                                                   {"SLEWRate", TriggerType::RiseFall}})},
                            .set = SetPulseClass,
                            .query =
                                [](RemoteInterface& remote) {
                                    constexpr std::array Names{"EDGe", "DELay",    "WIDth", "VIDeo", "SETHold",
                                                               "RUNt", "RISEFall", "BUS",   "LOGic", "TIMEOut"};
                                    Scpi_Reply(remote, Scpi_Keyword(Names.at(static_cast<std::size_t>(Trigger.type)),
                                                                    ChoiceForm()));
                                }}),
        BothThresholds({.path = "TRIGger:A:PULse:RUNt:THReshold:BOTh",
                        .id = 762,
                        .summary = "Both levels of runt and rise/fall to TTL or ECL"}),
        BothThresholds({.path = "TRIGger:A:PULse:SLEWRate:THReshold:BOTh",
                        .id = 768,
                        .summary = "Both levels of runt and rise/fall to TTL or ECL"}),
        AlternativeCommand({.path = "TRIGger:B:LEVel",
                            .id = 793,
                            .summary = "Trigger level in volts, or TTL or ECL",
                            .takes = {RealOrChoiceParam({{"TTL", 0}, {"ECL", 1}})},
                            .set = SetBLevel,
                            .query = ReplyBLevel}),
        AlternativeCommand({.path = "TRIGger:A:SETLevel|TRIGger:B:SETLevel|TRIGger:DELay:SETLevel",
                            .id = 775,
                            .summary = "Sets the level to 50 %",
                            .set = [](RemoteInterface&) { ScpiCmd_EmulateKey(Key::Level50); }}),
        {.path = "ACQuire[<1-4>]",
         .id = 795,
         .summary = "Stop-after, STATE 1 while it acquires and 0 while stopped, mode and averages",
         .family = CommandFamily::Alternative,
         .set = DoNothing,
         .query = ReplyAcquisition},
        {.path = "CHannel<1-4>",
         .id = 796,
         .summary = "Scale, position, coupling, bandwidth, deskew, impedance, probe, unit and invert",
         .family = CommandFamily::Alternative,
         .guard = RefuseAbsentChannel,
         .set = DoNothing,
         .query = ReplyChannel},
    };
}
