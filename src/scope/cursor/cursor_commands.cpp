// The remote commands of the cursors: mode, source, units, the places of the lines as values, and the readouts.
#include <cmath>

#include "base/casts.h"
#include "base/number_format.h"
#include "scope/core/model.h"
#include "scope/cursor/cursor.h"
#include "scope/display/layout.h"
#include "scope/display/xy_panel.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/remote/commands/families.h"
#include "scope/ui/menu.h"

namespace {

// Gives a reference into the shared table, not a copy, so it shows whatever the last
// Cursor_UpdateReadouts wrote for the current readout window.
const CursorTexts& Texts() { return CursorReadoutTexts[Cursor_GetReadoutWindow()]; }

// Readouts are recomputed before they are read, so that they follow the trace.
ScpiCommandDef ReadoutQuery(ScpiCommandDef row, const std::string& (*text)()) {
    // What is captured is a function, not a text: it runs after the refresh, so the readout window
    // is looked up when the query arrives and not when the table is built.
    row.query = [text](RemoteInterface& remote) {
        Cursor_UpdateReadouts();
        Scpi_ReplyReadout(remote, text());
    };
    return row;
}

// The time line at a time (or frequency) value, as the last readout scaled it.
ScpiError PlaceTimeLine(int line, double value) {
    // The XY display keeps no time scale while both line pairs are on.
    if (Disp_IsXyMode() && ActiveCursorSet->mode == CursorMode::TimeAndLevel) return ScpiError::SettingsConflict;
    // Refreshed before the scale is fetched, so that the value is converted with the scale of the
    // present display.
    Cursor_UpdateReadouts();
    // In the hertz unit the value is the reciprocal of a time: 1000 becomes 0.001. Zero has no
    // reciprocal and is refused as out of range before the line moves.
    if (ActiveCursorSet->horizontalUnit == CursorTimeUnit::Hertz) {
        if (value == 0) return ScpiError::DataOutOfRange;
        value = 1 / value;
    }
    const HorizontalScale scale = Cursor_GetConversionScale();
    // The step is the divisor of the next line; zero means there is no scale to place a line by.
    if (scale.step == 0) return ScpiError::SettingsConflict;
    // Adding a half and taking the floor rounds to the nearest point on both sides of zero: 400.3
    // gives 400, and -2.7 gives -3, where plain truncation would give -2. The cast clamps results
    // too large for an int.
    Cursor_PlaceTimeLine(line, SaturateCast<int>(std::floor(value / scale.step + scale.origin + 0.5)));
    // Run again after the move, so that the texts describe the line where it now stands.
    Cursor_UpdateReadouts();
    return ScpiError::None;
}

// The level counterpart of PlaceTimeLine. It needs both pairs of lines on, as the level lines are
// not shown otherwise, and it is refused in the XY display whatever the mode.
ScpiError PlaceLevelLine(int line, double value) {
    if (ActiveCursorSet->mode != CursorMode::TimeAndLevel || Disp_IsXyMode()) return ScpiError::SettingsConflict;
    Cursor_UpdateReadouts();
    // Read after the refresh, which brings it up to date; a value per pixel of zero would make the
    // division below meaningless.
    const LevelConversion conversion = CursorLevelConversion;
    if (conversion.valuePerPixel == 0) return ScpiError::SettingsConflict;
    // Rows count downwards, so larger values give smaller rows. With centre 200, offset 0 and 0.25
    // per pixel, the value 10 gives row 160, and 10.1 gives 159.6, which is rounded to 160 as
    // well.
    const double row = conversion.centre - (value - conversion.offset) / conversion.valuePerPixel;
    Cursor_PlaceLevelLine(line, SaturateCast<int>(std::lround(row)));
    Cursor_UpdateReadouts();
    return ScpiError::None;
}

// Completes a row with both handlers for one line. `line` counts from 0 while the command names
// count from 1, and `level` chooses between the level and the time lines. Both are captured by
// copy because the handlers outlive this call.
ScpiCommandDef LineCommand(ScpiCommandDef row, int line, bool level) {
    row.takes = {RealParam};
    row.set = [line, level](RemoteInterface& remote) {
        const double value = Scpi_GetRealParam(remote);
        // The placing functions report failure by their return value, which is passed on here, so
        // success and refusal end in the same call.
        ScpiCmd_Finish(remote, level ? PlaceLevelLine(line, value) : PlaceTimeLine(line, value));
    };
    row.query = [line, level](RemoteInterface& remote) {
        // Only the level lines are refused in the XY display; the time lines go on and are
        // answered from the XY time texts below.
        if (level && Disp_IsXyMode()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
        Cursor_UpdateReadouts();
        // Bound after the refresh, so it belongs to the window that is current now.
        const CursorTexts& texts = Texts();
        if (Disp_IsXyMode()) return Scpi_ReplyReadout(remote, CursorXyTimeTexts[static_cast<std::size_t>(line)]);
        // The states of the digital channels are no quantity.
        if (level && ActiveCursorSet->source == CursorSource::Digital)
            return Scpi_Reply(remote, line == 0 ? texts.valueA : texts.valueB);
        // Level texts come from the window's set of cursor texts, time texts from separate arrays
        // with the same window index.
        Scpi_ReplyReadout(remote, level ? (line == 0 ? texts.valueA : texts.valueB)
                                        : (line == 0 ? CursorTimeTextA : CursorTimeTextB)[Cursor_GetReadoutWindow()]);
    };
    return row;
}

// The XY readouts: a row of three (cursor 1, cursor 2, their difference) of the XY texts. The cursor is the suffix of
// POSition, which follows the optional suffix of PRODuct and RATio.
ScpiCommandDef XyQuery(ScpiCommandDef row, int firstText, bool delta) {
    // Found once, while the table is built, from the brackets in the path.
    // PRODuct[<1-2>]:POSition<1-2> has them, so its cursor is suffix slot 1; X:POSition<1-2> has
    // none, so its cursor is slot 0. A path that writes its optional suffix otherwise would read
    // the wrong slot.
    const int cursorSlot = row.path.find("[<1-2>]") != std::string::npos ? 1 : 0;
    row.query = [firstText, delta, cursorSlot](RemoteInterface& remote) {
        // The XY texts have a meaning in the XY display alone, so the query is refused elsewhere
        // before anything is recomputed.
        if (!Disp_IsXyMode()) return Scpi_SetError(remote, ScpiError::SettingsConflict);
        Cursor_UpdateReadouts();
        const int suffix = Scpi_GetSuffix(remote, cursorSlot);
        // `firstText` is the first of three neighbouring texts. For the product, at 15, cursor 1
        // reads text 15, cursor 2 reads 16 and the difference reads 17; for the difference the
        // suffix plays no part.
        const int column = delta ? 2 : (suffix == 1 ? 0 : 1);
        Scpi_ReplyReadout(remote, XyValueTexts[static_cast<std::size_t>(firstText + column)]);
    };
    return row;
}

// Makes a row that acts when set and has no query. CURRent is its one keyword, so the handler need
// not look at the parameter.
ScpiCommandDef ReferenceCommand(ScpiCommandDef row, void (*use)()) {
    row.takes = {ChoiceParam({{"CURRent", 0}})};
    row.set = [use](RemoteInterface& remote) {
        use();
        // The new reference changes what the percent readouts say, so they are recomputed before
        // the command finishes.
        Cursor_UpdateReadouts();
        ScpiCmd_Finish(remote);
    };
    return row;
}

// Channels 3 and 4 are refused on models without them, and the old source then stays. References 3
// and 4 are not part of the test and pass on every model.
ScpiError SetSource(CursorSource source) {
    if (!Sys_IsFourChannelModel() && (source == CursorSource::Ch3 || source == CursorSource::Ch4)) {
        return ScpiError::Parameter;
    }
    Cursor_SetSource(source);
    return ScpiError::None;
}

}  // namespace

// ChoiceCommand rows pair a getter with a setter that other code can share, while the line,
// readout and XY rows go through the helpers above. The number given to XyQuery is the start of a
// group of three in XyValueTexts, and each quantity appears twice with the same start: once for a
// cursor and once, with `true`, for the difference. Changing the order of those texts means
// changing these numbers too.
ScpiCommands ScpiCmd_CursorCommands() {
    return {
        ChoiceCommand(
            {.path = "CURSor:MODe", .id = 760, .summary = "Off, the time lines, or both pairs of lines"},
            {{"OFF", CursorMode::Off}, {"H", CursorMode::Time}, {"HV", CursorMode::TimeAndLevel}},
            [] { return ActiveCursorSet->mode; }, Cursor_SetMode),
        ChoiceCommand(
            {.path = "CURSor:SOURce", .id = 761, .summary = "The trace that the cursors read"},
            {{"CH1", CursorSource::Ch1},
             {"CH2", CursorSource::Ch2},
             {"CH3", CursorSource::Ch3},
             {"CH4", CursorSource::Ch4},
             {"REF1", CursorSource::Ref1},
             {"REF2", CursorSource::Ref2},
             {"REF3", CursorSource::Ref3},
             {"REF4", CursorSource::Ref4},
             {"MATH", CursorSource::Math},
             {"LOGic", CursorSource::Digital},
             {"BUS1", CursorSource::Bus1},
             {"BUS2", CursorSource::Bus2}},
            [] { return ActiveCursorSet->source; }, SetSource),
        LineCommand({.path = "CURSor:H1Position", .id = 762, .summary = "Where time line 1 stands"}, 0, false),
        LineCommand({.path = "CURSor:H2Position", .id = 763, .summary = "Where time line 2 stands"}, 1, false),
        ReadoutQuery({.path = "CURSor:HDELta", .id = 764, .summary = "The time between the lines"},
                     []() -> const std::string& { return CursorTimeTextDelta[Cursor_GetReadoutWindow()]; }),
        LineCommand({.path = "CURSor:V1Position", .id = 765, .summary = "The value of level line 1"}, 0, true),
        LineCommand({.path = "CURSor:V2Position", .id = 766, .summary = "The value of level line 2"}, 1, true),
        ReadoutQuery({.path = "CURSor:VDELta", .id = 767, .summary = "The difference of the values"},
                     []() -> const std::string& { return Texts().delta; }),
        ReadoutQuery({.path = "CURSor:DDT", .id = 768, .summary = "The slope between the cursors"},
                     []() -> const std::string& { return Texts().slope; }),
        ChoiceCommand(
            {.path = "CURSor:HUNIts", .id = 769, .summary = "The unit of the time lines"},
            {{"SEConds", CursorTimeUnit::Seconds},
             {"HERtz", CursorTimeUnit::Hertz},
             {"PERcent", CursorTimeUnit::Ratio},
             {"DEGrees", CursorTimeUnit::Phase}},
            [] { return ActiveCursorSet->horizontalUnit; }, Cursor_SetHorizontalUnit),
        ChoiceCommand(
            {.path = "CURSor:VUNIts", .id = 770, .summary = "The unit of the level lines"},
            {{"BASE", CursorLevelUnit::Base}, {"PERcent", CursorLevelUnit::Percent}},
            [] { return ActiveCursorSet->verticalUnit; }, Cursor_SetVerticalUnit),
        ReferenceCommand({.path = "CURSor:HUSE", .id = 771, .summary = "The time lines become 0 and 100 %"},
                         Cursor_UseTimeLinesAsReference),
        ReferenceCommand({.path = "CURSor:VUSE", .id = 772, .summary = "The level lines become 0 and 100 %"},
                         Cursor_UseLevelLinesAsReference),
        XyQuery({.path = "CURSor:XY:RECTangular:X:POSition<1-2>", .id = 773, .summary = "X at a cursor"}, 3, false),
        XyQuery({.path = "CURSor:XY:RECTangular:X:DELta", .id = 774, .summary = "The difference of X"}, 3, true),
        XyQuery({.path = "CURSor:XY:RECTangular:Y:POSition<1-2>", .id = 775, .summary = "Y at a cursor"}, 6, false),
        XyQuery({.path = "CURSor:XY:RECTangular:Y:DELta", .id = 776, .summary = "The difference of Y"}, 6, true),
        XyQuery({.path = "CURSor:XY:POLar:RADIUS:POSition<1-2>", .id = 777, .summary = "The radius at a cursor"}, 9,
                false),
        XyQuery({.path = "CURSor:XY:POLar:RADIUS:DELta", .id = 778, .summary = "The radius of the differences"}, 9,
                true),
        XyQuery({.path = "CURSor:XY:POLar:THETA:POSition<1-2>", .id = 779, .summary = "The angle at a cursor"}, 12,
                false),
        XyQuery({.path = "CURSor:XY:POLar:THETA:DELta", .id = 780, .summary = "The angle of the differences"}, 12,
                true),
        XyQuery({.path = "CURSor:XY:PRODuct[<1-2>]:POSition<1-2>", .id = 781, .summary = "X times Y at a cursor"}, 15,
                false),
        XyQuery({.path = "CURSor:XY:PRODuct[<1-2>]:DELta", .id = 782, .summary = "The product of the differences"}, 15,
                true),
        XyQuery({.path = "CURSor:XY:RATio[<1-2>]:POSition<1-2>", .id = 783, .summary = "Y over X at a cursor"}, 18,
                false),
        XyQuery({.path = "CURSor:XY:RATio[<1-2>]:DELta", .id = 784, .summary = "The ratio of the differences"}, 18,
                true),
    };
}
