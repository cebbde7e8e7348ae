// The cursor commands of the second alternative command set, in which the time lines are vertical bars and the
// level lines horizontal bars.
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/casts.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/layout.h"
#include "scope/display/redraw.h"
#include "scope/display/xy_panel.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/measure/measure_settings.h"
#include "scope/remote/commands/families.h"
#include "scope/ui/menu.h"

namespace {

// The long keyword, or the short one when VERBose asks for it in an alternative set.
KeywordForm ChoiceForm() { return Scpi_IsAlternativeSet() ? ReplyKeywordForm : KeywordForm::Long; }

// The reference points into the shared readout table, so the texts behind it change at the next
// Cursor_UpdateReadouts. Callers here refresh first and read afterwards. The index is the current
// readout window, looked up anew at each call.
const CursorTexts& Texts() { return CursorReadoutTexts[Cursor_GetReadoutWindow()]; }

// As the cursor key does from its menu: the cursors go off, and the gating between them makes no sense without them.
void SwitchOff() {
    // The mode is set before the menu opens and before the gating is looked at. The last step
    // touches cursor gating alone; another gating mode stays as it is.
    Cursor_SetMode(CursorMode::Off);
    Menu_Open(BottomMenu::CursorHV);
    if (MeasOptions.gating == MeasGatingMode::Cursor) MeasOptions.gating = MeasGatingMode::Screen;
}

// Chooses between three targets: both pairs of lines, the time lines alone, or off. The horizontal
// bars have no mode of their own, so HBArs means both pairs with the knob on the levels.
void SetFunction(RemoteInterface& remote) {
    const auto mode = Scpi_GetChoiceParam<CursorMode>(remote);
    // Asking for the present mode must change nothing. Without this return, VBArs sent while the
    // time lines are on would pass through SwitchOff, which resets cursor gating to the screen and
    // opens a menu.
    if (mode == ActiveCursorSet->mode) return;
    if (mode == CursorMode::TimeAndLevel) {
        // The source is tested before the mode is set, so for a logic source the cursors stay
        // exactly as they were.
        if (IsLogicSource(ActiveCursorSet->source)) return;  // they have no levels
        Cursor_SetMode(mode);
        // A nonzero column puts the knob and its badges on the level lines.
        ActiveCursorSet->badgeColumn = 1;
    } else {
        // The time lines are reached by way of off, even from both pairs, because Cursor_CycleMode
        // steps on from the present mode. A change to VBArs therefore also drops cursor gating,
        // just as OFF does.
        SwitchOff();
        if (mode == CursorMode::Time) Cursor_CycleMode();  // from off to the time lines, with their menu
    }
    ScpiCmd_Finish(remote);
}

// Moves line n (0 or 1) to `target`: alone when a line of either pair is picked for the knob, else with its partner.
void MoveLine(bool level, int line, int target) {
    // Works by borrowing the knob: it selects the line, points the knob at the right column, turns
    // it by the distance and puts the column back. The picked line stays selected afterwards. With
    // nothing picked, both lines of the pair shift by the same distance, so their spacing is kept
    // and `line` merely tells which of them lands on the target.
    CursorSet& set = *ActiveCursorSet;
    const bool picked = set.timeLine != CursorLine::Both || set.levelLine != CursorLine::Both;
    CursorLine& selection = level ? set.levelLine : set.timeLine;
    if (picked) selection = line == 0 ? CursorLine::First : CursorLine::Second;
    // Level positions are pixel rows and time positions are display points; `target` has to be in
    // the same measure.
    const int current = level ? (line == 0 ? set.levelPosA : set.levelPosB) : (line == 0 ? set.timePosA : set.timePosB);
    const std::uint8_t knob = set.badgeColumn;
    set.badgeColumn = level;
    // The two pairs take the knob in opposite senses, hence the swapped operands: a level going
    // from row 200 to 150 gives -50, and a time line going from point 300 to 400 gives -100. The
    // subtraction is done in 64 bits, since a saturated target less a negative position would
    // overflow an int, and the result is clamped again.
    Cursor_MoveSelected(SaturateCast<int>(level ? std::int64_t{target} - current : std::int64_t{current} - target));
    set.badgeColumn = knob;
    Cursor_UpdateReadouts();
}

// The display point of a time, or of a frequency in hertz for a spectrum. A time goes to the nearest point; in the
// hertz unit the value is the reciprocal of the time.
int TimePointOf(double value, const HorizontalScale& scale) {
    // A spectrum is measured from the frequency at point zero, without the origin, and the
    // fraction is dropped: with atZero 1000 and step 250, 2600 Hz gives 6.4 and so point 6.
    // Returning here also keeps the hertz unit from inverting a value that is a frequency already.
    if (scale.spectrum) return SaturateCast<int>(std::trunc((value - scale.atZero) / scale.step));
    // Zero has no reciprocal; it is left as it is and lands on the origin like a time of zero.
    if (ActiveCursorSet->horizontalUnit == CursorTimeUnit::Hertz && value != 0) value = 1 / value;
    // With step 0.00001 and origin 300, a time of 0.001 gives 100 + 300 + 0.5, cut to point 400.
    // In the hertz unit, 1000 arrives here as that same 0.001. The caller must have ruled out a
    // step of zero.
    return SaturateCast<int>(std::trunc(value / scale.step + scale.origin + 0.5));
}

// Setting turns a value into a pixel row and lets MoveLine do the rest; reading returns the
// readout text of that line. The guard turns the command away in the XY display.
ScpiCommandDef LevelBar() {
    return AlternativeCommand(
        {.path = "CURSor:HBArs:POSition<1-2>",
         .id = 713,
         .summary = "The value of a horizontal bar",
         .takes = {RealParam},
         .guard =
             [](const RemoteInterface&) { return Disp_IsXyMode() ? ScpiError::SettingsConflict : ScpiError::None; },
         .set =
             [](RemoteInterface& remote) {
                 // CursorLevelConversion is left behind by the last readout, so it is brought up
                 // to date before a value is converted with it.
                 Cursor_UpdateReadouts();
                 const LevelConversion c = CursorLevelConversion;
                 // This is the divisor below; zero means there is no scale to place the line by.
                 if (c.valuePerPixel == 0) return Scpi_SetError(remote, ScpiError::SettingsConflict);
                 const float value = static_cast<float>(Scpi_GetRealParam(remote));
                 // Rows count downwards, so a larger value gives a smaller row. With centre 200,
                 // offset 0 and 0.25 per pixel, the value 10 gives row 160; 10.1 gives 159.6,
                 // which the cast below cuts to 159.
                 const float row = static_cast<float>(c.centre) - (value - c.offset) / c.valuePerPixel;
                 MoveLine(true, ScpiCmd_Index(remote), SaturateCast<int>(std::trunc(row)));
                 ScpiCmd_Finish(remote);
             },
         .query =
             [](RemoteInterface& remote) {
                 Cursor_UpdateReadouts();
                 const std::string& text = ScpiCmd_Index(remote) == 0 ? Texts().valueA : Texts().valueB;
                 // The kind of reply depends on the selected trace: up to Math the text goes out
                 // as a readout, beyond it as plain text.
                 if (DisplaySettings.selectedTrace <= TraceSource::Math) {
                     Scpi_ReplyReadout(remote, text);
                 } else {
                     Scpi_Reply(remote, text);
                 }
             }});
}

// The counterpart of LevelBar for the time lines. It has no guard, because the XY display still
// allows it while the time lines are on alone; the set handler tests for that itself.
ScpiCommandDef TimeBar() {
    return AlternativeCommand(
        {.path = "CURSor:VBArs:POSition<1-2>",
         .id = 717,
         .summary = "The time of a vertical bar, or its frequency on a spectrum",
         .takes = {RealParam},
         .set =
             [](RemoteInterface& remote) {
                 // Tested before the readouts are refreshed, so a refused command leaves them
                 // untouched.
                 if (Disp_IsXyMode() && ActiveCursorSet->mode == CursorMode::TimeAndLevel) {
                     return Scpi_SetError(remote, ScpiError::SettingsConflict);
                 }
                 Cursor_UpdateReadouts();
                 // Must follow the refresh, which brings the scale in line with the present
                 // display. TimePointOf divides by its step, so a step of zero is refused first.
                 const HorizontalScale scale = Cursor_GetConversionScale();
                 if (scale.step == 0) return Scpi_SetError(remote, ScpiError::SettingsConflict);
                 MoveLine(false, ScpiCmd_Index(remote), TimePointOf(Scpi_GetRealParam(remote), scale));
                 ScpiCmd_Finish(remote);
             },
         .query =
             [](RemoteInterface& remote) {
                 Cursor_UpdateReadouts();
                 const int line = ScpiCmd_Index(remote);
                 // The XY display has one text for each line and no window index; otherwise the
                 // text is that of the current readout window.
                 if (Disp_IsXyMode()) {
                     return Scpi_ReplyReadout(remote, CursorXyTimeTexts[static_cast<std::size_t>(line)]);
                 }
                 Scpi_ReplyReadout(remote, (line == 0 ? CursorTimeTextA : CursorTimeTextB)[Cursor_GetReadoutWindow()]);
             }});
}

// A keyword, matched as keywords are, or one of the unit texts as the readouts write them, matched exactly; any
// other text is ignored.
template <class Unit>
ScpiCommandDef UnitCommand(ScpiCommandDef row, ScpiChoices keywords,
                           std::vector<std::pair<std::string_view, Unit>> texts, Unit (*get)(), void (*set)(Unit)) {
    // One parameter slot takes both types, and the set handler asks which of them came. The
    // handlers are kept in the row and run after this function has returned, so `texts` is
    // captured by copy; its string views must point at literals or other lasting text.
    row.takes = {{ScpiType::Choice | ScpiType::Text, std::move(keywords)}};
    row.set = [texts, set](RemoteInterface& remote) {
        std::optional<Unit> unit;
        if (Scpi_IsChoiceParam(remote)) {
            unit = Scpi_GetChoiceParam<Unit>(remote);
        } else {
            const std::string_view text = Scpi_GetStringParam(remote);
            const auto known = std::ranges::find(texts, text, &std::pair<std::string_view, Unit>::first);
            if (known != texts.end()) unit = known->second;
        }
        // Still empty when the text matched no entry, in which case unit and readouts stay as they
        // are.
        if (!unit) return;
        set(*unit);
        Cursor_UpdateReadouts();
        ScpiCmd_Finish(remote);
    };
    row.query = [get](RemoteInterface& remote) { Scpi_ReplyChoice(remote, get(), ChoiceForm()); };
    return AlternativeCommand(std::move(row));
}

// XY texts `first` (cursor 1) and `first` + 1 (cursor 2, and the form without a suffix).
ScpiCommandDef XyReadout(ScpiCommandDef row, int first) {
    // `first` opens a row of three texts. For X, `first` is 3: suffix 1 reads text 3, suffix 2 or
    // none reads text 4.
    row.query = [first](RemoteInterface& remote) {
        if (!Disp_IsXyMode()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
        Cursor_UpdateReadouts();
        const int column = Scpi_GetSuffix(remote) == 1 ? 0 : 1;
        Scpi_ReplyReadout(remote, XyValueTexts[static_cast<std::size_t>(first + column)]);
    };
    row.set = DoNothing;
    return AlternativeCommand(std::move(row));
}

}  // namespace

// The numbers given to FUNCtion are read back as CursorMode by SetFunction, so they must keep to
// that enum. The last argument of each XyReadout is an index into XyValueTexts, in steps of three.
// Several unit texts may share one unit: V, A and W all select the base unit.
ScpiCommands ScpiCmd_AlternativeCursorCommands() {
    return {
        AlternativeCommand(
            {.path = "CURSor:FUNCtion",
             .id = 711,
             .summary = "Off, the vertical bars or the horizontal bars",
             .takes = {ChoiceParam({{"OFF", 0}, {"VBArs", 1}, {"HBArs", 2}})},
             .set = SetFunction,
             .query = [](RemoteInterface& remote) { Scpi_ReplyChoice(remote, ActiveCursorSet->mode, ChoiceForm()); }}),
        LevelBar(),
        TimeBar(),
        UnitCommand<CursorLevelUnit>(
            {.path = "CURSor:HBArs:UNIts",
             .id = 714,
             .summary = "The unit of the horizontal bars; or V, A, AA, VV, A/V, V/A, W, % as written"},
            {{"BASE", CursorLevelUnit::Base}, {"PERcent", CursorLevelUnit::Percent}},
            {{"V", CursorLevelUnit::Base},
             {"A", CursorLevelUnit::Base},
             {"AA", CursorLevelUnit::Base},
             {"VV", CursorLevelUnit::Base},
             {"A/V", CursorLevelUnit::Base},
             {"V/A", CursorLevelUnit::Base},
             {"W", CursorLevelUnit::Base},
             {"%", CursorLevelUnit::Percent}},
            [] { return ActiveCursorSet->verticalUnit; }, Cursor_SetVerticalUnit),
        UnitCommand<CursorTimeUnit>(
            {.path = "CURSor:VBArs:UNIts",
             .id = 718,
             .summary = "The unit of the vertical bars; or s, Hz, %, degrees as written"},
            {{"SEConds", CursorTimeUnit::Seconds},
             {"HERtz", CursorTimeUnit::Hertz},
             {"PERcent", CursorTimeUnit::Ratio},
             {"DEGrees", CursorTimeUnit::Phase}},
            {{"s", CursorTimeUnit::Seconds},
             {"Hz", CursorTimeUnit::Hertz},
             {"%", CursorTimeUnit::Ratio},
             {"degrees", CursorTimeUnit::Phase}},
            [] { return ActiveCursorSet->horizontalUnit; }, Cursor_SetHorizontalUnit),
        XyReadout({.path = "CURSor:XY:RECTX<1-2>", .id = 726, .summary = "X at a cursor"}, 3),
        XyReadout({.path = "CURSor:XY:RECTY<1-2>", .id = 727, .summary = "Y at a cursor"}, 6),
        XyReadout({.path = "CURSor:XY:RADIUS<1-2>", .id = 722, .summary = "The radius at a cursor"}, 9),
        XyReadout({.path = "CURSor:XY:THETA<1-2>", .id = 729, .summary = "The angle at a cursor"}, 12),
        XyReadout({.path = "CURSor:XY:PRODuct[<1-2>]", .id = 721, .summary = "X times Y at a cursor"}, 15),
        XyReadout({.path = "CURSor:XY:RATio[<1-2>]", .id = 724, .summary = "Y over X at a cursor"}, 18),
    };
}
