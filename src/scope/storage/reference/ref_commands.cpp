// REF<n>: showing the reference waveforms, their scale and position, and their labels.
#include <cmath>
#include <string>

#include "base/casts.h"
#include "base/time_format.h"
#include "scope/acq/code.h"
#include "scope/display/display_settings.h"
#include "scope/display/label_names.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/volts_per_div.h"
#include "scope/remote/commands/families.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/reference/ref_scale.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/system_info.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/scale_tables.h"

namespace {

constexpr std::size_t LongestRefLabel = 8;
// A record of exactly this memory length can be shown and hidden, but its scales and positions
// cannot be set.
constexpr int ShortRecord = 1000;
constexpr double SameValue = 1e-6;  // relative: a requested step must be one of the table's values

// The index picks the record directly, so it counts from 0: REF1 is entry 0.
WaveformRecord& RecordOf(const RemoteInterface& remote) { return RefRecords[ScpiCmd_Index(remote)]; }

// Serves as the guard of the display and value rows, so that an empty reference gives a settings
// conflict. The label rows go without it.
ScpiError RefuseEmpty(const RemoteInterface& remote) {
    return RefSaved(ScpiCmd_Index(remote)) ? ScpiError::None : ScpiError::SettingsConflict;
}

// A set is refused in the XY view and with segmented memory; those of the values also for a short record, and for a
// spectrum, which keeps the scales and positions it was taken with (its menu keys are greyed for the same reason).
bool SetRefused(RemoteInterface& remote, bool value) {
    // With `value` false only the view and segmented memory are tested, which is what the two
    // display commands ask for. The error is already set when this returns true, so callers just
    // return.
    const WaveformRecord& record = RecordOf(remote);
    const bool refused = DisplayModeState == DisplayMode::Xy || SegmentStatSettings.on == 1 ||
                         (value && (record.memoryLength == ShortRecord || IsSpectrum(record.kind)));
    if (refused) Scpi_SetError(remote, ScpiError::SettingsConflict);
    return refused;
}

bool Same(double a, double b) { return std::abs(a - b) <= SameValue * std::abs(b); }

// The common end of the setters for display, position and scale. Refused requests return before
// it, so they neither repaint nor close the menus.
void Finish() {
    Disp_RequestFullRepaint();
    Menu_CloseAll();
}

void SetDisplay(RemoteInterface& remote) {
    const int reference = ScpiCmd_Index(remote);
    if (SetRefused(remote, false)) return;
    const bool on = Scpi_GetSwitchParam(remote);
    // Ref_SelectToggle flips the state, so it is called only when the requested state differs.
    // Asking for the present state still closes the menus.
    if (on != RefShown(reference)) {
        // As its key would: pressed as the selected reference it is hidden and hands the selection on to the next
        // shown one; pressed with none selected it is shown.
        MenuKeyState[BottomMenu::Reference].selectedKey = on ? 0 : reference + 1;
        Ref_SelectToggle(reference);
    }
    Finish();
}

// As SetDisplay, but as their programs expect it leaves no reference selected: the reference menu starts over.
void SelectReference(RemoteInterface& remote) {
    const int reference = ScpiCmd_Index(remote);
    if (SetRefused(remote, false)) return;
    const bool on = Scpi_GetSwitchParam(remote);
    if (on != RefShown(reference)) {
        // Keys count from 1 and 0 means none selected: to hide REF3, index 2, key 3 is set as
        // selected, and to show it the selection is cleared first.
        MenuKeyState[BottomMenu::Reference].selectedKey = on ? 0 : reference + 1;
        MenuState.pendingSide = SideMenu::Ref1 + reference;
        Ref_SelectToggle(reference);
        // Reset only after the toggle, which depends on the key chosen above.
        MenuKeyState[BottomMenu::Reference] = {};
    }
    Finish();
}

void SetHorizontalPosition(RemoteInterface& remote) {
    const int reference = ScpiCmd_Index(remote);
    if (SetRefused(remote, true)) return;
    WaveformRecord& record = RefRecords[reference];
    // The position arrives in seconds, and the record's present time per division turns it into
    // points.
    const float perDivision = Hor_IndexToSecPerDiv(record.timebaseIndex);
    // A time of two divisions becomes 2 * PointsPerDivision, whatever the timebase. The saturating
    // cast holds very large requests within the range of int.
    const auto points =
        SaturateCast<int>(static_cast<float>(Scpi_GetRealParam(remote)) * PointsPerDivision / perDivision);
    // Ref_MoveHorPosition takes a distance, so the old position is cleared first. Otherwise the
    // request would add to it instead of replacing it.
    record.horizontalBase = record.horizontalAdjustment = 0;
    Ref_MoveHorPosition(reference, points);
    if (DisplayModeState == DisplayMode::Zoom) Ref_MoveHorPosition(reference, 0);
    Finish();
}

void SetTimebase(RemoteInterface& remote) {
    const int reference = ScpiCmd_Index(remote);
    if (SetRefused(remote, true)) return;
    // The zoom view refuses a new timebase, although it accepts a horizontal position.
    if (DisplayModeState == DisplayMode::Zoom) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    const double wanted = Scpi_GetRealParam(remote);
    // The table is in nanoseconds and the request in seconds, hence the factor: 1e-6 matches the
    // step of 1000 ns. Running through to TimebaseCount means that no step matched, and values
    // between steps are refused, not rounded.
    int index = 0;
    while (index < TimebaseCount && !Same(wanted, NanosecondsPerDivision(index) * 1e-9)) ++index;
    if (index == TimebaseCount) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    // A table step above TbMaxIndex sets no error and leaves the reference's timebase as it is.
    if (index <= TbMaxIndex) {
        // Ref_StepTimebase takes a number of steps, so counting from 0 makes the found index the
        // distance to go: index 5 is five steps from 0.
        RefRecords[reference].timebaseIndex = 0;
        Ref_StepTimebase(reference, index);
    }
    Finish();
}

// Per division in the reference's unit, as its readout shows it.
double ScaleValue(const WaveformRecord& record) {
    // Math kinds take the value from their own step list by index; the other kinds have it worked
    // out from the whole record.
    return IsMathKind(record.kind) ? Ref_GetScaleValue(record, record.verticalScaleIndex) : Ref_GetVoltsPerDiv(record);
}

void SetOffset(RemoteInterface& remote) {
    const int reference = ScpiCmd_Index(remote);
    if (SetRefused(remote, true)) return;
    WaveformRecord& record = RefRecords[reference];
    const double scale = ScaleValue(record);
    // The scale is the divisor below, so zero or less is refused before it is used.
    if (scale <= 0) return Scpi_SetError(remote, ScpiError::SettingsConflict);
    // To the nearest code: cut toward zero, 0.4 V at 200 mV/div came out one code short (0.392 V).
    const auto codes = SaturateCast<int>(std::round(Scpi_GetRealParam(remote) * CodesPerDivision / scale));
    // The position in codes is the sum of verticalPosition and the adjustment, so only the
    // difference is stored: for 50 codes with a position of 30, the adjustment becomes 20.
    record.verticalAdjustment = static_cast<std::int16_t>(codes - record.verticalPosition);
    Ref_MovePosition(reference, 0);
    Ref_UpdatePositionText(reference);
    Ovl_RequestRefMarker(reference);
    Finish();
}

// The step of the reference's own list that has this value; -1 when there is none.
int FindStep(const WaveformRecord& record, double value) {
    // The list depends on the record, so a value that one reference accepts may be missing from
    // another's.
    for (int index = 0; index < Ref_ScaleStepCount(record); ++index)
        if (Same(value, Ref_GetScaleValue(record, index))) return index;
    return -1;
}

void SetScale(RemoteInterface& remote) {
    const int reference = ScpiCmd_Index(remote);
    if (SetRefused(remote, true)) return;
    WaveformRecord& record = RefRecords[reference];
    double value = Scpi_GetRealParam(remote);
    if (IsMathKind(record.kind)) {
        // Looked up before the record is touched, so a refused value leaves the old scale in
        // place.
        const int index = FindStep(record, value);
        if (index < 0) return Scpi_SetError(remote, ScpiError::SettingsConflict);
        // As with the timebase, the index restarts at 0 so that stepping by `index` lands on the
        // step found.
        record.verticalScaleIndex = 0;
        Ref_StepScale(reference, index);
    } else {
        // The request includes the probe's factor and the steps below do not: 1 V per division
        // with a factor of 10 is looked up as 0.1. The clamp keeps a record's odd probe index
        // inside the table.
        value /= ProbeFactor[static_cast<std::size_t>(std::clamp<int>(record.probeRatioIndex, 0, ProbeIndexCount - 1))];
        constexpr double Highest = 10, Lowest = 0.001;
        int index = 0, fine = 0;
        // With this module, values between the steps are allowed: a coarse step is found and
        // `fine` holds the rest. Without it the value must be in the reference's list, and `fine`
        // stays 0.
        if (InstalledModules[FunctionModule::FineScaleKey]) {
            // Requests outside the range are limited, not refused: 20 after the probe division
            // takes the last step, and 0.0005 or a negative value takes step 1.
            index = value >= Highest  ? ChannelScaleSteps - 1
                    : value <= Lowest ? 1
                                      : Hw_FindScaleIndex(value, 1, ChannelScaleSteps - 1);
            // At either limit the fine part is 0, so the result is the plain end step.
            fine = value >= Highest || value <= Lowest ? 0 : Hw_FindScaleFine(index, value);
        } else if ((index = FindStep(record, value)) < 0) {
            return Scpi_SetError(remote, ScpiError::SettingsConflict);
        }
        record.verticalScaleIndex = static_cast<std::int16_t>(index);
        record.verticalFineNumber = static_cast<std::int16_t>(fine);
        // Both numbers are already in the record, so the step count is zero, unlike the math
        // branch, which steps to its index.
        Ref_StepScale(reference, 0);
    }
    Ref_UpdatePositionText(reference);
    Finish();
}

std::string ScaleText(const WaveformRecord& record, int reference) {
    // Channel and template references have their scale formatted on request; the other kinds
    // answer with the text kept in the record. The unit is appended to both.
    const bool inVolts = record.kind <= WaveformKind::Ch4 || record.kind == WaveformKind::Template;
    return (inVolts ? Ref_FormatScale(reference) : record.verticalScale.str()) + record.verticalUnit.str();
}

ScpiHandler Readout(std::string (*text)(const RemoteInterface&)) {
    // The function pointer is captured by value, so the handler stays valid after Readout returns.
    return [text](RemoteInterface& remote) { Scpi_ReplyReadout(remote, text(remote)); };
}

// Completes a row that brings only its path, id and summary. The fields set here overwrite
// whatever the caller put in them, so a row that needs another guard or parameter must be written
// out in full.
ScpiCommandDef ValueRow(ScpiCommandDef row, ScpiHandler set, std::string (*text)(const RemoteInterface&)) {
    row.header = ReplyHeader::InAlternativeSets;
    row.takes = {RealParam};
    row.guard = RefuseEmpty;
    row.set = std::move(set);
    row.query = Readout(text);
    return row;
}

LabelRecord& LabelOf(const RemoteInterface& remote) {
    return AnalogLabelTable[LabelIndexOf(ReferenceSource(ScpiCmd_Index(remote)))];
}

}  // namespace

// The four value rows share their guard, parameter and reply form through ValueRow. The display
// rows take a switch and the label rows have no guard, so these are written out.
ScpiCommands ScpiCmd_ReferenceCommands() {
    return {
        {.path = "REF<1-4>:DISPlay",
         .id = 183,
         .summary = "Shows or hides the reference",
         .header = ReplyHeader::InAlternativeSets,
         .takes = {SwitchParam},
         .guard = RefuseEmpty,
         .set = SetDisplay,
         .query = [](RemoteInterface& remote) { Scpi_ReplyChoice(remote, RefShown(ScpiCmd_Index(remote))); }},
        {.path = "SELect:REF<1-4>",
         .id = 787,
         .summary = "Shows or hides the reference, as other instruments ask",
         .family = CommandFamily::Alternative,
         .header = ReplyHeader::InAlternativeSets,
         .takes = {SwitchParam},
         .guard = RefuseEmpty,
         .set = SelectReference,
         .query = [](RemoteInterface& remote) { Scpi_ReplyInteger(remote, RefShown(ScpiCmd_Index(remote)) ? 1 : 0); }},
        ValueRow({.path = "REF<1-4>:TIMebase:POSition|REF<1-4>:HORizontal:POSition",
                  .id = 184,
                  .summary = "Horizontal position, seconds; a spectrum keeps its own"},
                 SetHorizontalPosition,
                 [](const RemoteInterface& remote) { return RecordOf(remote).horizontalPositionText.str(); }),
        ValueRow({.path = "REF<1-4>:TIMebase:SCALe|REF<1-4>:HORizontal:SCAle",
                  .id = 185,
                  .summary = "Time per division, one of the 1-2-5 steps; a spectrum keeps its own"},
                 SetTimebase, [](const RemoteInterface& remote) { return RecordOf(remote).horizontalScale.str(); }),
        ValueRow({.path = "REF<1-4>:OFFSet|REF<1-4>:VERTical:POSition",
                  .id = 186,
                  .summary = "Vertical position, in the reference's unit; a spectrum keeps its own"},
                 SetOffset, [](const RemoteInterface& remote) { return RecordOf(remote).verticalPositionText.str(); }),
        ValueRow({.path = "REF<1-4>:SCALe|REF<1-4>:VERTical:SCAle",
                  .id = 187,
                  .summary = "Vertical scale per division; a spectrum keeps its own"},
                 SetScale,
                 [](const RemoteInterface& remote) { return ScaleText(RecordOf(remote), ScpiCmd_Index(remote)); }),
        {.path = "REF<1-4>:LABel",
         .id = 343,
         .summary = "The reference's label; longer texts are cut to 8 characters",
         .takes = {TextParam},
         .set =
             [](RemoteInterface& remote) {
                 // Shorter texts pass whole, and an empty one gives an empty label. "REFERENCE1"
                 // is stored as "REFERENC".
                 const std::string_view text = Scpi_GetStringParam(remote).substr(0, LongestRefLabel);
                 // A label file that cannot be written is not reported: the label lasts until power-off.
                 (void)Label_WriteAnalog(LabelIndexOf(ReferenceSource(ScpiCmd_Index(remote))), text);
                 OverlayRefreshBits.raise(OverlayRefresh::RefLabels);
                 Menu_CloseAll();
             },
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, LabelOf(remote).text()); }},
        {.path = "REF<1-4>:LABel:DISPlay",
         .id = 346,
         .summary = "Shows the reference's label",
         .takes = {SwitchParam},
         .set =
             [](RemoteInterface& remote) {
                 // Only the flag changes; the label's text is kept while it is hidden. The flag is
                 // stored as 1 or 0, and the query below counts only 1 as shown.
                 LabelShownFlags(ShownLabel::OfTrace(ReferenceSource(ScpiCmd_Index(remote)))) =
                     Scpi_GetSwitchParam(remote) ? 1 : 0;
                 OverlayRefreshBits.raise(OverlayRefresh::RefLabels);
                 Menu_CloseAll();
             },
         .query =
             [](RemoteInterface& remote) {
                 Scpi_ReplyChoice(remote,
                                  LabelShownFlags(ShownLabel::OfTrace(ReferenceSource(ScpiCmd_Index(remote)))) == 1);
             }},
    };
}
