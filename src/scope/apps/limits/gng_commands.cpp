// The GONogo and TEMPlate commands of the Go/No-Go script application: its test conditions, its counts, the text it
// exchanges with a controller, and its templates. They act only while a script application runs; the TEMPlate ones
// then answer refusals in the application's message box, not as remote errors.
#include <cmath>
#include <cstdio>
#include <string>

#include "scope/apps/limits/gng_engine.h"
#include "scope/core/model.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/remote/commands/families.h"
#include "scope/script/lua_module.h"
#include "scope/script/lua_thread.h"
#include "scope/script_apps/app_screen.h"
#include "scope/storage/save_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

constexpr int ClearCommand = 188, ExecuteCommand = 189, FunctionCommand = 190, CountCommand = 191;
constexpr int DefineCommand = 192, SourceCommand = 193, ViolationCommand = 194, RemoteCommand = 445;
constexpr int TwoChannelSourceCommand = 498;
constexpr int ModeCommand = 195, MaximumCommand = 196, MinimumCommand = 197, PositionMaximumCommand = 198;
constexpr int PositionMinimumCommand = 199, SaveMaximumCommand = 200, SaveMinimumCommand = 201;
constexpr int ToleranceCommand = 202, SaveAutoCommand = 203;

constexpr std::size_t LongestRemoteText = 39;
constexpr int ScriptCommand = 341;
constexpr std::string_view GoNoGoScript = "/home/dso/GO_NOGO/GO_NOGO.lua";
constexpr double MostDivisions = 12;
constexpr double LeastTolerance = 0.4, MostTolerance = 40;
// Bits 0 to 3 all set, 1 + 2 + 4 + 8, which selects the four channels.
constexpr int MostTwoChannelMask = 15;

bool IsScriptAppRunning() { return AppStateWord.test(AppState::AppRun); }

// Compares the end of the script path, so the same script counts from whatever folder it was
// started. A script in a debug run does not count.
bool IsGoNoGoRunning() { return IsScriptAppRunning() && Lua_ScriptPath().ends_with("GO_NOGO.lua"); }

bool IsAnyScriptRunning() { return IsScriptAppRunning() || AppStateWord.test(AppState::DebugRun); }

bool IsNormalView() { return DisplayModeState == DisplayMode::Normal && Trigger.alternate == 0; }

// A setting changed: a controller's change while the test runs leaves a mark for the script; the test stops.
void ChangeRule(const RemoteInterface& remote) {
    // This must come before running is cleared, since the mark depends on whether the test was
    // running until now.
    if (remote.id != InterfaceId::Internal && GngSettings.running != 0) GngInterrupted = true;
    GngSettings.running = 0;
}

void ShowApplicationMessage(const std::string& text) { LuaDso_ShowMessage(text); }

// The ending of a template change: the templates drawn with the references.
void Apply() {
    Disp_RequestFullRepaint();
    GngTemplateShown = true;
}

// Empty when the needed files exist, so callers use it as both the test and the message. With
// maximumSource 3 and that slot unsaved it reads "Please save Wave3 waveform first!".
std::string MissingText() {
    const std::string missing = Gng_MissingTemplate();
    return missing.empty() ? std::string() : "Please save " + missing + " waveform first!";
}

// GONogo commands need a script application, else -221.
ScpiHandler Running(ScpiHandler handler) {
    // The handler is captured by value because the wrapper lives on in the command table after
    // this function has returned.
    return [handler](RemoteInterface& remote) {
        if (!IsScriptAppRunning()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
        handler(remote);
    };
}

// TEMPlate commands do nothing at all without one.
ScpiHandler Quietly(ScpiHandler handler) {
    return [handler](RemoteInterface& remote) {
        if (IsScriptAppRunning()) handler(remote);
    };
}

// Makes a setter for a field with the values 0 to highest. The field is captured by reference, so
// it must outlive the command table, as the global settings do. The range is checked on the int
// before the cast, since a narrow field could wrap a bad value into a valid one. The optional step
// runs after the store and so works with the new value.
template <class Field>
ScpiHandler StoreChoice(Field& field, int highest, void (*after)() = nullptr) {
    return [&field, highest, after](RemoteInterface& remote) {
        const int value = Scpi_GetIntParam(remote);
        if (value < 0 || value > highest) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
        field = static_cast<std::remove_reference_t<Field>>(value);
        ChangeRule(remote);
        if (after) after();
        Menu_CloseAll();
    };
}

// Captures the field by reference, so a query replies with the value at that moment and not the
// one from when the table was built.
template <class Field>
ScpiHandler ReplyChoice(const Field& field) {
    return [&field](RemoteInterface& remote) { Scpi_ReplyChoice(remote, static_cast<int>(field)); };
}

// Channel numbers start at 0, so a two-channel model ends at 1.
int HighestChannel() { return Sys_IsFourChannelModel() ? MaxChannels - 1 : 1; }

// Does not write the running state itself but posts the run key, leaving the script to start or
// stop the test in its own turn. One key serves both directions, so a request for the state that
// already holds must return early, or it would reverse it.
void SetExecute(RemoteInterface& remote) {
    const int value = Scpi_GetIntParam(remote);
    if (value < 0 || value > 1) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    if (value == GngSettings.running) return;
    Lua_PostAppKey(AppKeyRunStop);
    Menu_CloseAll();
}

// ChangeRule() has to come before Gng_SelectTemplateMode(), which clears the running state too:
// the other way round, a controller's interruption of a running test would leave no mark.
void SetFunction(RemoteInterface& remote) {
    if (!IsNormalView()) return Msg_Show(Message::NotInThisMode);
    ChangeRule(remote);
    Gng_SelectTemplateMode();
    Apply();
    Menu_CloseAll();
}

// Asks for the count texts with TestResult::None, as no test was made. Three failures in ten tests
// are sent as "3,10".
void ReplyCount(RemoteInterface& remote) {
    std::string fails, total;
    Gng_CountResult(TestResult::None, fails, total);
    Scpi_Reply(remote, fails + "," + total);
    Menu_CloseAll();
}

// Works without a script application, so a controller can leave the text before it starts one. The
// length is counted in bytes: 39 are accepted, 40 are refused and the earlier text stays.
void SetRemoteText(RemoteInterface& remote) {
    const std::string_view text = Scpi_GetStringParam(remote);
    if (text.size() > LongestRemoteText) return Scpi_SetError(remote, ScpiError::TooMuchData);
    Gng_SetRemoteText(text);
}

// Takes a bit mask with one bit for a channel: CH1 and CH3 together are 1 + 4 = 5. Zero is refused
// because it would select no channel.
void SetTwoChannelSource(RemoteInterface& remote) {
    if (!IsScriptAppRunning()) return Scpi_SetError(remote, ScpiError::ProgramRunning);
    const int mask = Scpi_GetIntParam(remote);
    if (mask < 1 || mask > MostTwoChannelMask) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    // The mask keeps its value while ScriptExecuteFlag is set. As the range is tested first, a bad
    // mask is reported as out of range even then.
    if (ScriptExecuteFlag) return Scpi_SetError(remote, ScpiError::ProgramRunning);
    GngTwoChannelMask = static_cast<std::uint8_t>(mask);
    Menu_CloseAll();
}

void ReplyTwoChannelSource(RemoteInterface& remote) {
    if (!IsScriptAppRunning()) return Scpi_SetError(remote, ScpiError::ProgramRunning);
    Scpi_ReplyInteger(remote, GngTwoChannelMask);
}

// The Go/No-Go application starts as any script application does; OFF makes a running one leave.
void SetScript(RemoteInterface& remote) {
    const int value = Scpi_GetIntParam(remote);
    if (value < 0 || value > 1) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    if (value == 0) {
        // Leaving is a key posted to the script, so the application may still be running when this
        // command returns.
        if (IsAnyScriptRunning()) Lua_PostAppKey(AppKeyLeave);
        return;
    }
    // A debug run blocks the start as well. ON while a script runs changes nothing and raises no
    // error.
    if (IsAnyScriptRunning()) return;
    // Cleared before the start, so the new application does not inherit the templates shown by an
    // earlier one.
    GngTemplateShown = false;
    App_StartScript(AppState::AppRun, GoNoGoScript);
}

// ---- TEMPlate

void SetMode(RemoteInterface& remote) {
    if (!IsNormalView()) return Msg_Show(Message::NotInThisMode);
    // The numbers of the row's choices are cast straight to the enum, so the choice list and
    // GngTemplateMode have to keep the same order.
    const auto mode = static_cast<GngTemplateMode>(Scpi_GetIntParam(remote));
    const GngTemplateMode old = GngSettings.templateMode;
    if (mode == GngTemplateMode::Auto && Hor_IsRolling()) return Msg_Show(Message::NotInThisMode);
    // Stored before the check, because MissingText() reads the mode from the settings: switching
    // from auto to maximum has to be judged as maximum, for auto needs no files. A refusal puts
    // the old mode back.
    GngSettings.templateMode = mode;
    // Ahead of Gng_SelectTemplateMode() for the sake of the interruption mark. The test is stopped
    // even when the mode is then put back for a missing file.
    ChangeRule(remote);
    if (const std::string missing = MissingText(); !missing.empty()) {
        GngSettings.templateMode = old;
        return ShowApplicationMessage(missing);
    }
    Gng_SelectTemplateMode();
    Apply();
}

// Makes the setter of one template's source, where 0 is the reference's own file and 1 to 20 a
// waveform slot. The new source is tried in the settings first, and both refusals restore the old
// one.
ScpiHandler SetTemplateSource(GngBound bound) {
    return [bound](RemoteInterface& remote) {
        std::uint8_t& field = bound == GngBound::Maximum ? GngSettings.maximumSource : GngSettings.minimumSource;
        const std::uint8_t old = field;
        field = static_cast<std::uint8_t>(Scpi_GetIntParam(remote));
        // The check covers the sources of both templates, so a new maximum source can be refused
        // because the minimum's file is missing. In auto mode it finds nothing, and the mode test
        // below refuses instead.
        if (const std::string missing = MissingText(); !missing.empty()) {
            field = old;
            return ShowApplicationMessage(missing);
        }
        const GngTemplateMode needed = bound == GngBound::Maximum ? GngTemplateMode::Maximum : GngTemplateMode::Minimum;
        if (GngSettings.templateMode != needed) {
            field = old;
            return ShowApplicationMessage(bound == GngBound::Maximum ? "Must be template maximun mode!!"
                                                                     : "Must be template minimun mode!!");
        }
        // Step 0 keeps the source just stored and loads its file into the template.
        Gng_SelectTemplateSource(0, bound);
        ChangeRule(remote);
        Apply();
    };
}

ScpiHandler SetPosition(GngBound bound) {
    return [bound](RemoteInterface& remote) {
        const double divisions = Scpi_GetRealParam(remote);
        // Written as a negated comparison so that a NaN, which compares false with everything, is
        // turned away together with values beyond 12 divisions. Neither gives a message.
        if (!(std::abs(divisions) <= MostDivisions)) return;
        if (!IsNormalView()) return Msg_Show(Message::NotInThisMode);
        if (const std::string missing = MissingText(); !missing.empty()) return ShowApplicationMessage(missing);
        const GngTemplateMode needed = bound == GngBound::Maximum ? GngTemplateMode::Maximum : GngTemplateMode::Minimum;
        if (GngSettings.templateMode != needed) {
            return ShowApplicationMessage(bound == GngBound::Maximum ? "Must be template maximun mode!!"
                                                                     : "Muse be template minimun mode!!");
        }
        // Despite the callee's name, the value is the position to reach and not a distance:
        // sending 2 twice leaves the template at 2 divisions.
        Gng_TemplatePositionStep(static_cast<float>(divisions), bound);
        ChangeRule(remote);
        Apply();
    };
}

// Sends two decimals and the unit without a space, such as "1.50Div" for one and a half divisions.
ScpiHandler ReplyPosition(GngBound bound) {
    return [bound](RemoteInterface& remote) {
        std::array<char, 24> text{};
        std::snprintf(text.data(), text.size(), "%.2fDiv", static_cast<double>(Gng_TemplatePosition(bound)));
        Scpi_Reply(remote, text.data());
    };
}

// Rebuilds the auto template around the live trace, which is why a rolling display is refused as
// well as the special views.
void SetTolerance(RemoteInterface& remote) {
    const double percent = Scpi_GetRealParam(remote);
    // Negated for the same reason as in SetPosition(): a NaN fails both comparisons and is dropped
    // along with values out of range.
    if (!(percent >= LeastTolerance && percent <= MostTolerance)) return;
    if (!IsNormalView() || Hor_IsRolling()) return Msg_Show(Message::NotInThisMode);
    if (GngSettings.templateMode != GngTemplateMode::Auto)
        return ShowApplicationMessage("Muse be template auto mode!!");
    Gng_BuildAutoTemplate(static_cast<float>(percent));
    ChangeRule(remote);
    Apply();
}

// The tolerance is stored in whole codes and turned back into percent here, so the reply is the
// tolerance in force and may differ slightly from the number that was sent.
void ReplyTolerance(RemoteInterface& remote) {
    std::array<char, 24> text{};
    std::snprintf(text.data(), text.size(), "%.1f%%", static_cast<double>(GngSettings.tolerance / GngCodesPerPercent));
    Scpi_Reply(remote, text.data());
}

// Makes the save command of one mode. It refuses when another mode is selected, because
// Gng_SaveTemplate() chooses what to write from the current mode and not from the command.
ScpiHandler SaveTemplate(GngTemplateMode mode, const char* refusal) {
    return [mode, refusal](RemoteInterface& remote) {
        if (GngSettings.templateMode != mode) return ShowApplicationMessage(refusal);
        // Only the auto template is stored as a template of a live channel, so only this mode
        // depends on the view.
        if (mode == GngTemplateMode::Auto && !IsNormalView()) return Msg_Show(Message::NotInThisMode);
        ChangeRule(remote);
        Gng_SaveTemplate();
        if (mode == GngTemplateMode::Auto) Apply();
        GngTemplateShown = true;
    };
}

ScpiChoices WaveChoices(const char* reference) {
    // Built once and kept for the life of the program, so the lists for REF1 and REF2 share the
    // same names.
    static std::array<std::string, 20> names = [] {
        std::array<std::string, 20> all;
        for (std::size_t n = 0; n < all.size(); ++n) all[n] = "W" + std::to_string(n + 1);
        return all;
    }();
    ScpiChoices choices{{reference, 0}};
    // The value is the slot number counted from 1, W1 as 1 up to W20 as 20, since 0 already stands
    // for the reference. The engine subtracts 1 to get the slot index.
    for (std::size_t n = 0; n < names.size(); ++n) choices.emplace_back(names[n], static_cast<int>(n + 1));
    return choices;
}

// Wraps the handlers a row has and leaves absent ones empty. Wrapping an empty handler would make
// a callable one, and the save rows, which have no query, would seem to have it.
ScpiCommandDef TemplateRow(ScpiCommandDef row) {
    row.set = row.set ? Quietly(row.set) : nullptr;
    row.query = row.query ? Quietly(row.query) : nullptr;
    return row;
}

}  // namespace

// Builds the command table. Most GONogo rows are wrapped in Running(), but SCRipt is not, since it
// has to work before a script runs, REMote accepts text at any time, and SHSOURce makes its own
// check. The TEMPlate rows pass through TemplateRow().
ScpiCommands ScpiCmd_GoNoGoCommands() {
    // Lists four channels for both kinds of model; the setter's range check refuses CH3 and CH4 on
    // a two-channel one.
    const ScpiChoices channels{{"CH1", 0}, {"CH2", 1}, {"CH3", 2}, {"CH4", 3}};
    return {
        {.path = "GONogo:CLEar",
         .id = ClearCommand,
         .summary = "Clears the Go/No-Go counts",
         .set = Running([](RemoteInterface&) {
             // Clears the counts and the result line but leaves the running state alone, so a test
             // in progress goes on from zero.
             Gng_ClearCounts();
             Menu_CloseAll();
         })},
        {.path = "GONogo:EXECute",
         .id = ExecuteCommand,
         .summary = "Runs or stops the Go/No-Go test by the script's run key",
         .takes = {SwitchParam},
         .set = Running(SetExecute),
         .query = Running(ReplyChoice(GngSettings.running))},
        {.path = "GONogo:FUNCtion",
         .id = FunctionCommand,
         .summary = "Stops the test and loads the templates of the template mode",
         .set = Running(SetFunction),
         .query = Running(SetFunction)},
        {.path = "GONogo:NGCount",
         .id = CountCommand,
         .summary = "Failed and tested runs",
         .query = Running(ReplyCount)},
        {.path = "GONogo:NGDefine",
         .id = DefineCommand,
         .summary = "Whether a run fails when the waveform leaves the template or enters it",
         .takes = {ChoiceParam({{"ENTers", 0}, {"EXITs", 1}})},
         .set = Running(StoreChoice(GngSettings.failsOnExit, 1)),
         .query = Running(ReplyChoice(GngSettings.failsOnExit))},
        {.path = "GONogo:SOURce",
         .id = SourceCommand,
         .summary = "Channel that the Go/No-Go test judges",
         .takes = {ChoiceParam(channels)},
         .set = Running([](RemoteInterface& remote) {
             // The setter is made anew for each command so that HighestChannel() is asked when the
             // command arrives, not when the table is built. Gng_SelectSource(1) then keeps the
             // stored channel and switches its display on if it is off.
             StoreChoice(GngSettings.source, HighestChannel(), [] { Gng_SelectSource(1); })(remote);
         }),
         .query = Running(ReplyChoice(GngSettings.source))},
        {.path = "GONogo:VIOLation",
         .id = ViolationCommand,
         .summary = "After a failure: stop, stop and beep, go on, go on and beep",
         .takes = {ChoiceParam({{"STOP", 0}, {"STOP_Beep", 1}, {"CONTinue", 2}, {"CONTINUE_Beep", 3}})},
         .set = Running(StoreChoice(GngSettings.violationAction, 3)),
         .query = Running(ReplyChoice(GngSettings.violationAction))},
        {.path = "GONogo:SCRipt",
         .id = ScriptCommand,
         .summary = "Starts the Go/No-Go application, or makes a running script application leave",
         .takes = {SwitchParam},
         .set = SetScript,
         .query = [](RemoteInterface& remote) { Scpi_ReplyChoice(remote, IsGoNoGoRunning() ? 1 : 0); }},
        {.path = "GONogo:REMote",
         .id = RemoteCommand,
         .summary = "A text of up to 39 characters for the Go/No-Go script",
         .takes = {TextParam},
         .set = SetRemoteText,
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, Gng_RemoteText()); }},
        {.path = "GONogo:SHSOURce",
         .id = TwoChannelSourceCommand,
         .summary = "The channels of the two-channel test, bit 0 CH1 to bit 3 CH4",
         .takes = {IntegerParam},
         .set = SetTwoChannelSource,
         .query = ReplyTwoChannelSource},
        TemplateRow({.path = "TEMPlate:MODe",
                     .id = ModeCommand,
                     .summary = "Template from REF1 (maximum), from REF2 (minimum) or around the live channel (auto)",
                     .takes = {ChoiceParam({{"MAXimum", 0}, {"MINimum", 1}, {"AUTo", 2}})},
                     .set = SetMode,
                     .query = ReplyChoice(GngSettings.templateMode)}),
        TemplateRow({.path = "TEMPlate:MAXimum",
                     .id = MaximumCommand,
                     .summary = "File of the maximum template: REF1 or a waveform slot",
                     .takes = {ChoiceParam(WaveChoices("REF1"))},
                     .set = SetTemplateSource(GngBound::Maximum),
                     .query = ReplyChoice(GngSettings.maximumSource)}),
        TemplateRow({.path = "TEMPlate:MINimum",
                     .id = MinimumCommand,
                     .summary = "File of the minimum template: REF2 or a waveform slot",
                     .takes = {ChoiceParam(WaveChoices("REF2"))},
                     .set = SetTemplateSource(GngBound::Minimum),
                     .query = ReplyChoice(GngSettings.minimumSource)}),
        TemplateRow({.path = "TEMPlate:POSition:MAXimum",
                     .id = PositionMaximumCommand,
                     .summary = "Position of the maximum template, -12 to 12 divisions",
                     .takes = {RealParam},
                     .set = SetPosition(GngBound::Maximum),
                     .query = ReplyPosition(GngBound::Maximum)}),
        TemplateRow({.path = "TEMPlate:POSition:MINimum",
                     .id = PositionMinimumCommand,
                     .summary = "Position of the minimum template, -12 to 12 divisions",
                     .takes = {RealParam},
                     .set = SetPosition(GngBound::Minimum),
                     .query = ReplyPosition(GngBound::Minimum)}),
        TemplateRow({.path = "TEMPlate:TOLerance",
                     .id = ToleranceCommand,
                     .summary = "Tolerance of the auto template, 0.4 to 40 %, in steps of 0.4 %",
                     .takes = {RealParam},
                     .set = SetTolerance,
                     .query = ReplyTolerance}),
        TemplateRow({.path = "TEMPlate:SAVe:MAXimum",
                     .id = SaveMaximumCommand,
                     .summary = "Saves the maximum template into its file",
                     .set = SaveTemplate(GngTemplateMode::Maximum, "Muse be template maximun mode!!")}),
        TemplateRow({.path = "TEMPlate:SAVe:MINimum",
                     .id = SaveMinimumCommand,
                     .summary = "Saves the minimum template into its file",
                     .set = SaveTemplate(GngTemplateMode::Minimum, "Muse be template minimun mode!!")}),
        TemplateRow({.path = "TEMPlate:SAVe:AUTo",
                     .id = SaveAutoCommand,
                     .summary = "Saves the auto template into REF1 and REF2",
                     .set = SaveTemplate(GngTemplateMode::Auto, "Muse be template auto mode!!")}),
    };
}
