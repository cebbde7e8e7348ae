// The trigger: type, source, modes, levels and the settings of each type, as the trigger menus make them.
// A setting of a type that is not in force is refused, since the menus do not offer it either.
#include "scope/trigger/trigger.h"

#include <cmath>

#include "base/casts.h"
#include "scope/acq/status.h"
#include "scope/autoset/autoset.h"
#include "scope/core/frequency_counter.h"
#include "scope/core/model.h"
#include "scope/horizontal/run_state.h"
#include "scope/remote/commands/families.h"
#include "scope/remote/commands/probe_ratio.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_time.h"
#include "scope/trigger/video_trigger.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/scale_tables.h"

namespace {

using enum TriggerType;

// The trigger times are kept in whole nanoseconds, while the commands speak seconds; this factor
// serves both directions.
constexpr double NanosecondsPerSecond = 1e9;
constexpr double DelayStageReach = 15;  // V
// NanosecondsPerSecond is a double, so these divisions keep their fractions even if the limits are
// integers. Holdoff, pulse time and delay share this range.
constexpr ScpiRange TriggerSeconds{MinTriggerTime / NanosecondsPerSecond, MaxTriggerTime / NanosecondsPerSecond};

// A guard that lets the command through only under these trigger types.
auto OnlyUnder(std::initializer_list<TriggerType> types) {
    // The types are copied into a vector because the array behind an initializer_list ends with
    // the calling expression, while the guard is run later, for each command that arrives.
    return [list = std::vector(types)](const RemoteInterface&) {
        // Trigger.type is read when the guard runs, not when the table is built. The remote is
        // ignored, so a query is refused under the wrong type just as a set is.
        return std::ranges::find(list, Trigger.type) != list.end() ? ScpiError::None : ScpiError::SettingsConflict;
    };
}

// The argument names the condition that forbids the command: true gives SettingsConflict.
ScpiError Refused(bool refused) { return refused ? ScpiError::SettingsConflict : ScpiError::None; }

// Rounding to the nearest integer matters because decimal seconds are seldom exact in binary:
// 1.6e-8 s gives 16 even if the product falls a hair below it, where a plain cast would give 15.
std::int64_t Nanoseconds(double seconds) { return std::llround(seconds * NanosecondsPerSecond); }

// The divisor is a double, so 1500 ns comes out as 1.5e-6 s and not as 0.
double TimeSeconds(TriggerTime which) { return Trig_GetTime(which) / NanosecondsPerSecond; }

ScpiError SetType(TriggerType type) {
    // The bus and logic types are entries of the list of other types, which offers them only where they can work.
    if ((type == Bus || type == Logic) && !Trig_TypeEntryAvailable(type)) return ScpiError::SettingsConflict;
    // The comparison has to come before Trig_SetType, since afterwards the old type could no
    // longer be told from the new one.
    const bool changes = type != Trigger.type;
    // A refused type ends the command here, with autorange and the type list left alone.
    if (!Trig_SetType(type)) return ScpiError::SettingsConflict;
    // Only a real change to a type other than edge cancels autorange. Sending the type already in
    // force leaves it running, and so does a change to edge.
    if (changes && type != TriggerType::Edge) Autorange_Cancel(ManualChange::Any);
    Menu_SyncTypeListSelection();  // the Others key stands for the type it lists, or starts again from the top
    return ScpiError::None;
}

// The analog sources, and the digital channels of the logic-analyzer module.
ScpiChoices TriggerSourceChoices() {
    static constexpr std::array<std::string_view, 16> Digital{"D0", "D1", "D2",  "D3",  "D4",  "D5",  "D6",  "D7",
                                                              "D8", "D9", "D10", "D11", "D12", "D13", "D14", "D15"};
    // All four channels are listed whatever the model has; SetSource turns away those that the
    // instrument lacks.
    ScpiChoices choices{{"CH1", TriggerSource::Ch1}, {"CH2", TriggerSource::Ch2}, {"CH3", TriggerSource::Ch3},
                        {"CH4", TriggerSource::Ch4}, {"EXT", TriggerSource::Ext}, {"LINE", TriggerSource::Line}};
    // The sum relies on the digital sources being numbered consecutively from D0: channel 5 pairs
    // the name D5 with the value of D0 plus 5. The names are static because the choices may refer
    // to their text after this function returns.
    for (std::size_t channel = 0; channel < Digital.size(); ++channel) {
        choices.emplace_back(Digital[channel], static_cast<int>(TriggerSource::D0) + static_cast<int>(channel));
    }
    return choices;
}

ScpiError SetSource(TriggerSource source) {
    // A channel that this model does not have is a DeviceSpecific error, apart from the
    // SettingsConflict of a source that cannot be chosen at present. Channels count from 0, so
    // with two analog channels CH3, whose index is 2, is refused here.
    if (IsChannel(source) && ChannelOf(source) >= Sys_AnalogChannelCount) return ScpiError::DeviceSpecific;
    if (!Trig_SourceEntryAvailable(source)) return ScpiError::SettingsConflict;
    Trig_SetSource(source);
    return ScpiError::None;
}

// The coupling key offers DC and AC; the rejections are choices of their own.
TriggerCoupling CouplingOnly() {
    // With HfReject or LfReject in force this answers DC, because the command has no name for
    // either; TRIGger:REJect tells them apart.
    return Trigger.coupling == TriggerCoupling::Ac ? TriggerCoupling::Ac : TriggerCoupling::Dc;
}

// SetReject comes through here too, so the rejections pass the same availability test as DC and
// AC.
ScpiError SetCoupling(TriggerCoupling coupling) {
    if (!Trig_IsCouplingAvailable(coupling)) return ScpiError::SettingsConflict;
    // The menu keys count from 1 and the couplings from 0, so the coupling with index 0 is sent as
    // key 1. The order of the enumerators must therefore match the order of the keys.
    Trig_CouplingMenuKey(Index(coupling) + 1);
    return ScpiError::None;
}

// Rejection has no field of its own: it is read out of the coupling, and both DC and AC count as
// OFF.
TriggerReject RejectOf(TriggerCoupling coupling) {
    return coupling == TriggerCoupling::HfReject   ? TriggerReject::Hf
           : coupling == TriggerCoupling::LfReject ? TriggerReject::Lf
                                                   : TriggerReject::Off;
}

// This is the reverse of RejectOf except for AC. OFF asks for DC, so an AC coupling is not kept
// when OFF is set.
ScpiError SetReject(TriggerReject reject) {
    const TriggerCoupling coupling = reject == TriggerReject::Hf   ? TriggerCoupling::HfReject
                                     : reject == TriggerReject::Lf ? TriggerCoupling::LfReject
                                                                   : TriggerCoupling::Dc;
    return SetCoupling(coupling);
}

ScpiError SetNoiseReject(bool on) {
    if (!IsChannel(Trigger.source)) return ScpiError::SettingsConflict;
    // The key toggles the setting, so it is pressed only when the wanted state differs from the
    // present one. Without this test a second ON would switch the rejection off again.
    if (static_cast<bool>(Trigger.noiseReject) != on) Trig_CouplingMenuKey(NoiseRejectKey);
    return ScpiError::None;
}

// The level that the level menus edit has none for the line input and the video trigger. A rolling trace takes no
// new level, but its query still tells the one it has.
ScpiError LevelRefusal(const RemoteInterface& remote, LevelKind kind) {
    // Only this test lets queries through; the ones below refuse queries and sets alike.
    if (Hor_IsRolling() && !Scpi_IsQuery(remote)) return ScpiError::SettingsConflict;
    if (!HasLevel(Trig_EditedLevelSource())) return ScpiError::SettingsConflict;
    // The low level depends only on the type having two levels, and returns before the video test.
    // Under the edge trigger, for example, TRIGger:LLEVel is refused even as a query.
    if (kind == LevelKind::Low) return Refused(!HasTwoLevels(Trigger.type));
    return Refused(Trigger.type == Video);
}

// One builder serves the high and the low level. Each handler captures the kind by value, since
// the handlers outlive this call.
ScpiCommandDef LevelCommand(ScpiCommandDef row, LevelKind kind) {
    row.guard = [kind](const RemoteInterface& remote) { return LevelRefusal(remote, kind); };
    row.takes = {RealParam};
    // The handler checks nothing itself: a rolling trace, a source without a level and an
    // unsuitable type are all left to the guard above.
    row.set = [kind](RemoteInterface& remote) {
        Trig_SetSourceLevels({{kind, static_cast<float>(Scpi_GetRealParam(remote))}});
        ScpiCmd_Finish(remote);
    };
    // The reply is made from the level's text for the source that the level menus edit, the same
    // source that the guard tests.
    row.query = [kind](RemoteInterface& remote) {
        Scpi_ReplyReadout(remote, Trig_LevelText(Trig_EditedLevelSource(), kind));
    };
    return row;
}

// TTL and ECL move the level to the logic family's threshold; SETTO50 centres it on the signal.
constexpr int SetTo50 = 2;

// These rows are given no query handler, since a preset is an action and not a state. The level
// that results is read through TRIGger:HLEVel or TRIGger:LLEVel.
ScpiCommandDef LevelModeCommand(ScpiCommandDef row, LevelKind kind) {
    row.guard = [kind](const RemoteInterface& remote) { return LevelRefusal(remote, kind); };
    row.takes = {
        ChoiceParam(kind == LevelKind::Main
                        ? ScpiChoices{{"TTL", LevelPreset::Ttl}, {"ECL", LevelPreset::Ecl}, {"SETTO50", SetTo50}}
                        : ScpiChoices{{"TTL", LevelPreset::Ttl}, {"ECL", LevelPreset::Ecl}})};
    row.set = [kind](RemoteInterface& remote) {
        // The choice is read as a plain integer because SETTO50 is no LevelPreset. Its value 2 has
        // to differ from those of Ttl and Ecl, or the test below would take a preset for it.
        const int choice = Scpi_GetChoiceParam(remote);
        // Only the main level can get here, for the low level's choices do not include SETTO50.
        if (choice == SetTo50) {
            Trig_SetLevel50Percent(MenuState.side, NoSideKey);
        } else {
            const bool ttl = static_cast<LevelPreset>(choice) == LevelPreset::Ttl;
            Trig_SetLevelPreset(BottomMenu::None, ttl ? TtlPresetKey : EclPresetKey, kind);
        }
        ScpiCmd_Finish(remote);
    };
    return row;
}

// Used for sets only: the guards of the EXT probe commands let queries through whatever the source
// is.
ScpiError OnlyFromExt() { return Refused(Trigger.source != TriggerSource::Ext); }

void ReplyState(RemoteInterface& remote) {
    // The state is loaded once, so that every test below sees the same moment even if the
    // acquisition changes it meanwhile.
    const Flags<TriggerState> state = AcqTriggerState.load();
    // The first match wins, so the order is the priority. A stopped instrument says STOP whatever
    // flags remain, Triggered together with Auto gives TRIGGER, and a rolling trace with Waiting
    // set gives AUTO. ARMED is what is left when nothing matches.
    Scpi_Reply(remote, Hor_IsStopped()                                     ? "STOP"
                       : state.test(TriggerState::Triggered)               ? "TRIGGER"
                       : state.test(TriggerState::Auto) || Hor_IsRolling() ? "AUTO"
                       : state.test(TriggerState::Waiting)                 ? "READY"
                                                                           : "ARMED");
}

ScpiError SetAlternate(bool on) {
    // The conditions are tested only for switching on. Switching off is accepted in any state, so
    // a client can leave the alternate trigger whatever else has changed since.
    if (on && (Menu_GetModeChannel() >= 0 || DisplayModeState != DisplayMode::Normal || !IsChannel(Trigger.source) ||
               Trigger.type == Delay))
        return ScpiError::SettingsConflict;
    Trig_SetAlternate(on);
    return ScpiError::None;
}

ScpiError SetVideoField(VideoField field) {
    // A line count of 0 for the even field means that the standard has no second field, so FIELD2
    // is refused. The other choices are not held back by their count.
    if (Trig_VideoLineCount(Trigger.videoStandard, field) == 0 && field == VideoField::Even)
        return ScpiError::SettingsConflict;
    Trig_SetVideoField(field);
    return ScpiError::None;
}

// The field is checked before the number, so under ALLLines even a valid line such as 10 gives
// SettingsConflict and not DataOutOfRange.
ScpiError SetVideoLine(int line) {
    const VideoField field = Trigger.videoField;
    if (field != VideoField::Odd && field != VideoField::Even) return ScpiError::SettingsConflict;
    // Lines count from 1, and the upper limit depends on the standard and the field in force. The
    // command table therefore takes any number and the range is enforced here.
    if (line < 1 || line > Trig_VideoLineCount(Trigger.videoStandard, field)) return ScpiError::DataOutOfRange;
    Trig_SetVideoLine(field, line);
    return ScpiError::None;
}

// Edge, rise/fall and delay share these names.
const ScpiChoices SlopeChoices{{"RISE", Slope::Rising}, {"FALL", Slope::Falling}, {"EITHer", Slope::Either}};
// THAN and MOREthan stand for the same condition, so a client may send either.
const ScpiChoices WhenChoices{{"THAN", TimeCondition::MoreThan},
                              {"MOREthan", TimeCondition::MoreThan},
                              {"LESSthan", TimeCondition::LessThan},
                              {"EQUal", TimeCondition::Equal},
                              {"UNEQual", TimeCondition::NotEqual}};

// The guard is put on the bare row, before the builders add parameters and handlers. It replaces a
// guard that the row already had, so a row that needs further conditions has to test them in its
// setter.
ScpiCommandDef Under(ScpiCommandDef row, std::initializer_list<TriggerType> types) {
    row.guard = OnlyUnder(types);
    return row;
}

// The setup/hold and timeout types are set from the menu only; the query still names them, for a client must get a
// reply whatever the type in force.
ScpiCommandDef TypeCommand(ScpiCommandDef row) {
    // The query made by ChoiceCommand is copied into the closure before row.query is replaced, and
    // still answers for every type in its list: under Runt the switch falls to the default and the
    // reply comes from there. TypeCommand must thus be applied outside ChoiceCommand.
    row.query = [choice = row.query](RemoteInterface& remote) {
        switch (Trigger.type) {
        case SetupHold: return Scpi_Reply(remote, "SETHOLD");
        case Timeout: return Scpi_Reply(remote, "TIMEOUT");
        default: return choice(remote);
        }
    };
    return row;
}

}  // namespace

ScpiCommands ScpiCmd_TriggerCommands() {
    // The rise/fall type keeps its slope in a field of its own, and the other types read the
    // common one. Three commands share this getter and Trig_SetSlope; their guards make sure that
    // the type in force is the one named in the path.
    const auto slope = [] { return Trigger.type == RiseFall ? Trigger.riseFallSlope : Trigger.slope; };
    // Rows wrapped in Under answer only while their type is in force. TRIGger:DELay:TYPe and
    // TRIGger:VIDeo:TYPe are not wrapped, so a client can choose them before it changes to the
    // type. The sweep mode goes through its menu keys, which count from 1 as the coupling keys do.
    return {
        TypeCommand(ChoiceCommand(
            {.path = "TRIGger:TYPe",
             .summary = "Trigger type; the query also names SETHOLD and TIMEOUT, set from the menu"},
            {{"EDGe", Edge},
             {"DELay", Delay},
             {"PULSEWidth", PulseWidth},
             {"VIDeo", Video},
             {"RUNT", Runt},
             {"RISEFall", RiseFall},
             {"BUS", Bus},
             {"LOGic", Logic}},
            [] { return Trigger.type; }, SetType)),
        ChoiceCommand(
            {.path = "TRIGger:SOURce", .summary = "Trigger source"}, TriggerSourceChoices(),
            [] { return Trigger.source; }, SetSource),
        ChoiceCommand(
            {.path = "TRIGger:MODe", .summary = "Sweep: AUTO runs without a trigger, NORMal waits for one"},
            {{"AUTO", Sweep::Auto}, {"NORMal", Sweep::Normal}}, [] { return Trigger.sweep; },
            [](Sweep sweep) { Trig_ModeMenuKey(Index(sweep) + 1); }),
        ChoiceCommand({.path = "TRIGger:COUPle", .summary = "Trigger coupling"},
                      {{"DC", TriggerCoupling::Dc}, {"AC", TriggerCoupling::Ac}}, CouplingOnly, SetCoupling),
        ChoiceCommand(
            {.path = "TRIGger:REJect", .summary = "High- or low-frequency rejection"},
            {{"OFF", TriggerReject::Off}, {"HF", TriggerReject::Hf}, {"LF", TriggerReject::Lf}},
            [] { return RejectOf(Trigger.coupling); }, SetReject),
        SwitchCommand(
            {.path = "TRIGger:NREJ", .summary = "Noise rejection of a channel source"},
            [] { return Trigger.noiseReject != 0; }, SetNoiseReject),
        LevelModeCommand({.path = "TRIGger:HLEVel:MODe", .summary = "Moves the level to TTL, ECL or 50 %"},
                         LevelKind::Main),
        LevelModeCommand(
            {.path = "TRIGger:LLEVel:MODe", .summary = "Moves the low level of runt and rise/fall to TTL or ECL"},
            LevelKind::Low),
        LevelCommand({.path = "TRIGger:HLEVel|TRIGger:LEVel", .summary = "Trigger level at the probe tip"},
                     LevelKind::Main),
        LevelCommand({.path = "TRIGger:LLEVel", .summary = "Low level of runt and rise/fall"}, LevelKind::Low),
        RealCommand(
            {.path = "TRIGger:HOLDoff", .summary = "Holdoff in seconds"}, TriggerSeconds,
            [] { return TimeSeconds(TriggerTime::Holdoff); },
            [](double s) { Trig_SetTime(TriggerTime::Holdoff, Nanoseconds(s)); }),
        {.path = "TRIGger:FREQuency",
         .summary = "The trigger frequency counter's readout, as the counter box shows it (\"1.00000kHz\", \"<2Hz\")",
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, CounterText); }},
        ChoiceCommand(
            {.path = "TRIGger:EXTERnal:PROBe:TYPe",
             .summary = "Probe type of the EXT input",
             .guard =
                 [](const RemoteInterface& remote) { return Scpi_IsQuery(remote) ? ScpiError::None : OnlyFromExt(); }},
            {{"VOLTage", ProbeType::Voltage}, {"CURRent", ProbeType::Current}}, [] { return Trigger.extProbeType; },
            Trig_SetExtProbeType),
        RealCommand(
            {.path = "TRIGger:EXTERnal:PROBe:RATio",
             .summary = "Probe attenuation of the EXT input",
             .guard =
                 [](const RemoteInterface& remote) { return Scpi_IsQuery(remote) ? ScpiError::None : OnlyFromExt(); }},
            {0.001, 1000}, [] { return ProbeFactor[Trigger.extProbeIndex]; },
            [](double ratio) { Trig_SetExtProbeIndex(ProbeIndexFor(ratio)); }),
        {.path = "TRIGger:STATe", .summary = "ARMED, READY, TRIGGER, AUTO or STOP", .query = ReplyState},
        SwitchCommand(
            {.path = "TRIGger:ALTernate", .summary = "Each channel triggers on its own level"},
            [] { return Trigger.alternate != 0; }, SetAlternate),

        ChoiceCommand(Under({.path = "TRIGger:EDGe:SLOpe", .summary = "Slope of the edge trigger"}, {Edge}),
                      SlopeChoices, slope, Trig_SetSlope),
        ChoiceCommand(
            Under({.path = "TRIGger:RISEFall:SLOpe", .summary = "Slope of the rise/fall trigger"}, {RiseFall}),
            SlopeChoices, slope, Trig_SetSlope),
        ChoiceCommand(Under({.path = "TRIGger:DELay:SLOpe|TRIGger:DELay:EDGe:SLOpe|TRIGger:B:EDGe:SLOpe",
                             .summary = "Slope of the delayed stage"},
                            {Delay}),
                      SlopeChoices, slope, Trig_SetSlope),
        ChoiceCommand(
            Under({.path = "TRIGger:PULSEWidth:POLarity", .summary = "Polarity of the pulse width trigger"},
                  {PulseWidth}),
            {{"POSitive", Polarity::Positive}, {"NEGative", Polarity::Negative}}, [] { return Trigger.pulsePolarity; },
            Trig_SetPolarity),
        ChoiceCommand(
            Under({.path = "TRIGger:RUNT:POLarity", .summary = "Polarity of the runt trigger"}, {Runt}),
            {{"POSitive", Polarity::Positive}, {"NEGative", Polarity::Negative}, {"EITHer", Polarity::Either}},
            [] { return Trigger.runtPolarity; }, Trig_SetPolarity),
        ChoiceCommand(
            Under({.path = "TRIGger:PULSe:WHEn|TRIGger:RUNT:WHEn|TRIGger:RISEFall:WHEn",
                   .summary = "Condition on the pulse time"},
                  {PulseWidth, Runt, RiseFall}),
            WhenChoices, [] { return Trigger.when; }, Trig_SetWhen),
        RealCommand(
            Under({.path = "TRIGger:PULSe:TIMe|TRIGger:RUNT:TIMe|TRIGger:RISEFall:TIMe",
                   .summary = "Pulse time in seconds"},
                  {PulseWidth, Runt, RiseFall}),
            TriggerSeconds, [] { return TimeSeconds(TriggerTime::Pulse); },
            [](double s) { Trig_SetTime(TriggerTime::Pulse, Nanoseconds(s)); }),
        ChoiceCommand(
            {.path = "TRIGger:DELay:TYPe", .summary = "The delayed stage waits for events or a time"},
            {{"EVENt", DelayBy::Events}, {"TIMe", DelayBy::Time}}, [] { return Trigger.delayBy; }, Trig_SetDelayBy),
        RealCommand(
            Under({.path = "TRIGger:DELay:TIMe|TRIGger:B:TIMe", .summary = "Delay in seconds"}, {Delay}),
            TriggerSeconds, [] { return TimeSeconds(TriggerTime::Delay); },
            [](double s) {
                // The guard has checked the type, but not what the delayed stage waits for. After
                // TRIGger:DELay:TYPe EVENt a new time is refused, while the query still tells the
                // stored one.
                if (Trigger.delayBy != DelayBy::Time) return ScpiError::SettingsConflict;
                Trig_SetTime(TriggerTime::Delay, Nanoseconds(s));
                return ScpiError::None;
            }),
        IntegerCommand(
            Under({.path = "TRIGger:DELay:EVENt|TRIGger:DELay:EVENTS:COUNt|TRIGger:B:EVENTS:COUNt",
                   .summary = "Delay in events"},
                  {Delay}),
            {1, MaxDelayEvents}, [] { return Trigger.delayEvents; },
            [](int events) {
                // The counterpart of the delay time: a count is taken only while the stage waits
                // for events, so a client has to send TRIGger:DELay:TYPe first.
                if (Trigger.delayBy != DelayBy::Events) return ScpiError::SettingsConflict;
                Trig_SetDelayEvents(events);
                return ScpiError::None;
            }),
        RealCommand(
            Under({.path = "TRIGger:DELay:LEVel", .summary = "Level of the delayed stage, -15 to 15 V"}, {Delay}),
            {-DelayStageReach, DelayStageReach}, [] { return Trig_GetLevelValue(Trigger.source); },
            [](double volts) {
                // These tests stand in the setter and not in the guard, so that they refuse only a
                // new level; the query still answers while the trace rolls.
                if (!HasLevel(Trigger.source) || Hor_IsRolling()) return ScpiError::SettingsConflict;
                // This writes the Main level, the same kind that TRIGger:LEVel sets, but within
                // the fixed reach of 15 V either way.
                Trig_SetSourceLevels({{LevelKind::Main, static_cast<float>(volts)}});
                return ScpiError::None;
            }),
        ChoiceCommand(
            {.path = "TRIGger:VIDeo:TYPe", .summary = "Video standard"},
            {{"NTSC", VideoStandard::Ntsc},
             {"PAL", VideoStandard::Pal},
             {"SECAM", VideoStandard::Secam},
             {"EDTV480P", VideoStandard::Edtv480p},
             {"EDTV576P", VideoStandard::Edtv576p},
             {"HDTV720P", VideoStandard::Hdtv720p},
             {"HDTV1080I", VideoStandard::Hdtv1080i},
             {"HDTV1080P", VideoStandard::Hdtv1080p}},
            [] { return Trigger.videoStandard; }, Trig_SetVideoStandard),
        ChoiceCommand(
            Under({.path = "TRIGger:VIDeo:FIELd", .summary = "The field or lines of the video trigger"}, {Video}),
            {{"FIELD1", VideoField::Odd},
             {"FIELD2", VideoField::Even},
             {"ALLFields", VideoField::AllFields},
             {"ALLLines", VideoField::AllLines}},
            [] { return Trigger.videoField; }, SetVideoField),
        IntegerCommand(
            Under({.path = "TRIGger:VIDeo:LINe", .summary = "Line of the chosen field"}, {Video}), AnyNumber,
            [] { return Trigger.videoField == VideoField::Even ? Trigger.videoLine2 : Trigger.videoLine1; },
            SetVideoLine),
        ChoiceCommand(
            Under({.path = "TRIGger:VIDeo:POLarity", .summary = "Sync polarity"}, {Video}),
            {{"POSitive", Polarity::Positive}, {"NEGative", Polarity::Negative}}, [] { return Trigger.videoPolarity; },
            Trig_SetPolarity),
    };
}
