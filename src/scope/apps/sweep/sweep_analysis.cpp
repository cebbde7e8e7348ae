/*
 * Turns knob turns and menu presses into the scales, offsets and zoom ranges of the
 * frequency-response and impedance plots. Menu records registered at the end of the file call the
 * handlers above them; a handler changes FraSettings, ImpSettings or the range pairs in
 * ImpResults, then requests redraws of the plot and of the keys whose text depends on the change.
 * The axis functions work the other way and compute an axis from those stored values whenever one
 * is asked for. The impedance zoom box also keeps file-local state, so that an apply can be undone
 * once. Sweep_RegisterAnalysisMenus has to run before the menus can reach any of this.
 */
#include "scope/apps/sweep/sweep_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/numeric.h"
#include "platform/kit/kit.h"
#include "scope/apps/sweep/bode_scale.h"
#include "scope/apps/sweep/sweep_entry.h"
#include "scope/apps/sweep/sweep_menus.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/view/axis_map.h"
#include "scope/apps/view/axis_strips.h"
#include "scope/apps/view/plot_cursor.h"
#include "scope/core/view_code.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/panel_drawing.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr int Hundredths = 100;
constexpr int TraceGain = 0, TracePhase = 1;
// Taken from the gain table but used to limit the index for both traces, so the phase table must
// have at least as many steps.
constexpr int LastStepIndex = static_cast<int>(BodeGainPerDivision.size()) - 1;
// Half the value range of a trace that its position may move over: gain in dB, phase in degrees.
constexpr std::array<int, 2> PositionReach{300, 720};
// The divisions above and below the centre that a trace keeps on the screen.
constexpr int HalfDivisions = 4;
// The accelerated position step of a knob count 0..16, hundredths of a division.
constexpr std::array<int, 17> PositionAcceleration{0, 1, 3, 5, 10, 20, 30, 40, 50, 60, 60, 70, 70, 80, 80, 100, 100};

// The lowest zoom is above zero because Imp_QuantityAxis divides by the zoom.
constexpr float ZoomStep = 0.1f, ZoomLowest = 0.1f, ZoomHighest = 10;
// One knob step moves an offset by 0.04 division, and the reach is four divisions either way.
constexpr int OffsetStep = 4, OffsetReach = 400;  // hundredths of a division
constexpr int AutoscaleItem = 5;

// The index is clamped here, so a stored setting beyond the table still reads its last step.
float TraceStep(int trace, int index) {
    const auto& table = trace == TraceGain ? BodeGainPerDivision : BodePhasePerDivision;
    return table[static_cast<std::size_t>(std::clamp(index, 0, LastStepIndex))];
}

// snprintf cuts a text longer than 39 characters and still terminates it. The unit is passed even
// when the format has no place for it, which is allowed because surplus arguments are ignored.
std::string Format(const char* format, double value, const char* unit = "") {
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), format, value, unit);
    return text.data();
}

bool InBodeFull() { return ViewCode == View::BodeFull; }

// The zoom and offset that the analysis menu's items 1 and 2 act on in the two forms of one value over another.
FraSettingsRecord::PlaneView* PlaneOfView() {
    if (ViewCode == View::NyquistStrip || ViewCode == View::NyquistFull) return &FraSettings.complexPlane;
    if (ViewCode == View::NicholsStrip || ViewCode == View::NicholsFull) return &FraSettings.gainOverPhase;
    // Null means that items 1 to 4 act on the Bode traces. The knob, text, label and autoscale
    // code branch on this result, so a new plane view has to be added here first.
    return nullptr;
}

// A positive count lowers the zoom: 1.0 becomes 0.9 after one step. At a limit the clamp gives
// back the same value and the result is false, which spares the caller a redraw.
bool StepZoom(float& zoom, int steps) {
    const float before = zoom;
    zoom = std::clamp(zoom - ZoomStep * static_cast<float>(steps), ZoomLowest, ZoomHighest);
    return zoom != before;
}

template <class Offset>
bool StepOffset(Offset& offset, int steps) {
    // The sum is formed as a float and cast back, so the same code serves offset fields of
    // different types. Three steps from 0 give -12; one step back from 398 would give 402 and
    // stops at 400.
    const Offset before = offset;
    offset = static_cast<Offset>(std::clamp<float>(static_cast<float>(offset) - static_cast<float>(OffsetStep * steps),
                                                   -OffsetReach, OffsetReach));
    return offset != before;
}

}  // namespace

PositionLimits Fra_BodePositionLimits(int trace, float step) {
    // For gain with a step of 20 the reach is 15 divisions, less the 4 that stay on the screen,
    // which gives -1100 to 1100. The callers pass these limits to std::clamp, which needs low not
    // above high; that holds while the step is below a third of the reach.
    const float reach = static_cast<float>(PositionReach[static_cast<std::size_t>(trace == TracePhase)]);
    return {.low = static_cast<int>(-reach / step + HalfDivisions) * Hundredths,
            .high = static_cast<int>(reach / step - HalfDivisions) * Hundredths};
}

// Changes one trace's step or position and returns whether anything moved; outside the full-screen
// Bode view it does nothing. It requests the plot redraw itself, so the caller only has to refresh
// its own menu texts.
bool Fra_BodeTraceKnob(int count, int trace, BodeKnob mode) {
    if (!InBodeFull()) return false;
    const auto t = static_cast<std::size_t>(trace == TracePhase);
    std::uint8_t& index = FraSettings.traceStepIndex[t];
    std::int16_t& position = FraSettings.tracePosition[t];
    const int before = position;
    const int indexBefore = index;
    if (mode == BodeKnob::Scale) {
        // A positive count goes down one table index and any other count goes up one, whatever its
        // size. Callers should therefore not pass 0 in this mode.
        const int next = std::clamp(index + (count >= 1 ? -1 : 1), 0, LastStepIndex);
        if (next != index) {
            // Both steps are read before the index is overwritten, since the old one is needed to
            // convert the position.
            const float oldStep = TraceStep(trace, index), newStep = TraceStep(trace, next);
            // The limits are those of the new step: a coarser step leaves fewer divisions to move
            // over, so a position valid before may have to be pulled in.
            const PositionLimits limits = Fra_BodePositionLimits(trace, newStep);
            // The value at the screen's centre stays where it is.
            const int kept = static_cast<int>(static_cast<float>(position) * oldStep / newStep);
            // A position of 150 at a step of 10 stands for 15; at a step of 20 the same 15 is
            // position 75.
            position = static_cast<std::int16_t>(std::clamp(kept, limits.low, limits.high));
            index = static_cast<std::uint8_t>(next);
        }
    } else {
        // The count picks a step from the table: 5 moves by 20 hundredths, -3 by -5, and counts
        // beyond 16 move by 100 like 16 itself.
        const int magnitude = std::min(std::abs(count), static_cast<int>(PositionAcceleration.size()) - 1);
        const PositionLimits limits = Fra_BodePositionLimits(trace, TraceStep(trace, index));
        position = static_cast<std::int16_t>(
            std::clamp(position + Sys_Sign(count) * PositionAcceleration[static_cast<std::size_t>(magnitude)],
                       limits.low, limits.high));
    }
    if (position == before && index == indexBefore) return false;
    Sweep_RequestPlotRedraw();
    return true;
}

// The position becomes a value by the same product that Fra_ScaleTrace uses for its centre: 150
// hundredths at a step of 20 give 30.
AxisScale Fra_TraceAxis(int trace) {
    const auto t = static_cast<std::size_t>(trace == TracePhase);
    const float step = TraceStep(trace, FraSettings.traceStepIndex[t]);
    return {.lowest = static_cast<float>(FraSettings.tracePosition[t]) * step / Hundredths, .step = step};
}

// Items 1 to 4 are the keys of the FraAnalysis side menu. Zoom, offset and trace scale take one
// step however fast the knob turns, while the Bode positions receive the full count so that their
// acceleration works.
void Fra_AnalysisKnobStep(int item, int steps) {
    const int s = std::clamp(steps, -1, 1);
    bool changed = false;
    if (FraSettingsRecord::PlaneView* plane = PlaneOfView()) {
        if (item == 1) changed = StepZoom(plane->verticalZoom, s);
        if (item == 2) changed = StepOffset(plane->verticalOffset, s);
    } else {
        switch (item) {
        case 1: changed = Fra_BodeTraceKnob(s, TraceGain, BodeKnob::Scale); break;
        case 2: changed = Fra_BodeTraceKnob(steps, TraceGain, BodeKnob::Position); break;
        case 3: changed = Fra_BodeTraceKnob(s, TracePhase, BodeKnob::Scale); break;
        case 4: changed = Fra_BodeTraceKnob(steps, TracePhase, BodeKnob::Position); break;
        default: break;
        }
        // A new step moves the position shown below it.
        if (changed && (item == 1 || item == 3)) Menu_RequestSideItemRedraw(item + 1);
    }
    if (!changed) return;
    Menu_RequestSideItemRedraw(item);
    Sweep_RequestPlotRedraw();
}

std::string Fra_AnalysisItemText(int item) {
    if (const FraSettingsRecord::PlaneView* plane = PlaneOfView()) {
        if (item == 1) return Format("%.1f X", plane->verticalZoom);
        if (item == 2) return std::to_string(plane->verticalOffset);
        return {};
    }
    // Items 1 and 2 belong to gain, 3 and 4 to phase. This pairing must match the switch in
    // Fra_AnalysisKnobStep, or a key would show one trace and change the other.
    const int trace = item <= 2 ? TraceGain : TracePhase;
    const char* unit = trace == TraceGain ? "dB" : "\u00B0";
    const auto t = static_cast<std::size_t>(trace);
    const float step = TraceStep(trace, FraSettings.traceStepIndex[t]);
    switch (item) {
    case 1:
    case 3: return Format("%.0f%s", step, unit);
    case 2:
    // The position is shown as a value and not in divisions: 150 hundredths at a step of 20 dB
    // read 30.00dB. Its text therefore depends on the step as well.
    case 4: return Format("%.2f%s", static_cast<float>(FraSettings.tracePosition[t]) * step / Hundredths, unit);
    default: return {};
    }
}

void Fra_DrawScaleValue(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int item) {
    if (menu == SideMenu::FraAnalysis) Menu_DrawValueText(canvas, at, Fra_AnalysisItemText(item));
}

// Autoscale applies to the Bode traces alone, so the plane views are refused here even though the
// menu already hides the key. Keys 1 to 4 are redrawn because each shows a step or position that
// the autoscale may have replaced.
void Fra_AnalysisSideAction(int item) {
    if (item != AutoscaleItem) return;
    if (!AppView_IsFraView() || PlaneOfView()) return;
    Fra_AutoscaleBode();
    Sweep_RequestPlotRedraw();
    for (int key = 1; key < AutoscaleItem; ++key) Menu_RequestSideItemRedraw(key);
}

// ---- Impedance

namespace {

constexpr int ZoomLineTop = 0, ZoomLineBottom = static_cast<int>(PlotBottomY);  // rows of the box's lines
constexpr std::array<int, 2> ZoomLinesDefault{40, 280};
constexpr std::array<int, 2> ZoomColumnsDefault{150, 600};
// A range is drawn with a sixth of it added above and below.
constexpr float RangeMargin = 6;
// A quantity whose ends coincide is drawn at a third a division.
constexpr float FlatRangeStep = 1.0f / 3;
// Half of the six divisions that a range fills, which puts the middle line at the middle of the
// range.
constexpr float MiddleLineDivisions = 3;
constexpr GrColour ZoomBoxOutside = Rgb(0xc8, 0xc8, 0xc8);
constexpr GrColour ZoomBoxLine = Rgb(0x80, 0xff, 0xff);  // light cyan

// The row chosen in ScaleModeRows is stored as a number and cast to this type, so the two must
// keep the same order.
enum class ScaleMode : std::uint8_t { Extremes, Stored, WithZero };
// The numeric value also serves as the menu's choice index and as the target argument of
// Imp_AxisZoomKnob, so Zoom has to stay first, as in the key's text.
enum class AxisKnob : std::uint8_t { Zoom, Offset };
enum class FrequencyKnob : std::uint8_t { Width, FirstDecade };
AxisKnob VerticalKnob = AxisKnob::Zoom;
FrequencyKnob HorizontalKnob = FrequencyKnob::Width;

// What Undo needs: the ranges and line rows from before the last apply. There is one level, as a
// second apply overwrites the first. The applied flag says whether the saved values may still be
// used and greys the Undo key when they may not.
struct ZoomState {
    bool bothAxes = false;
    bool appliedToBoth = false;
    bool applied = false;
    std::array<SweepValueRange, 2> saved{};  // Y1, Y2
    std::array<int, 2> savedLines{};
};
ZoomState Zoom;

// The per-quantity arrays are indexed through this, which keeps a stored quantity number outside
// 0..4 from reaching past them.
std::size_t QuantityIndex(int quantity) { return static_cast<std::size_t>(std::clamp(quantity, 0, 4)); }

// The range pair a quantity is drawn with, by the scale mode.
SweepValueRange RangeOf(int quantity) {
    const auto q = QuantityIndex(quantity);
    const ImpResultsBlock& block = ImpResults.block;
    SweepValueRange range = block.range[q];
    // A stored range counts only between runs and only when its ends differ; during a run the plot
    // follows the measured extremes as they grow.
    const bool stored = !ImpSettings.running && range.high > range.low;
    if (!stored) range = {block.highest[q], block.lowest[q]};
    // Zero is added to whichever range was picked: 20..80 becomes 0..80, and -5..-2 becomes -5..0.
    if (static_cast<ScaleMode>(ImpSettings.scaleMode) == ScaleMode::WithZero)
        range = {std::max(range.high, 0.0f), std::min(range.low, 0.0f)};
    return range;
}

void ZoomQuantity(int quantity, std::size_t slot) {
    SweepValueRange& range = ImpResults.block.range[QuantityIndex(quantity)];
    // The range now on display is stored first, so that the saved copy is what Undo has to bring
    // back and the lines are converted from the scale the user sees. The raw pair may be empty
    // when the extremes are being drawn.
    range = RangeOf(quantity);
    Zoom.saved[slot] = range;
    range = Imp_ZoomedRange(range, ImpSettings.limits.y[0], ImpSettings.limits.y[1]);
}

// Keys 5 and 6 of the limits menu are Undo and Zoom, whose greying depends on the applied flag and
// on the lines.
void RedrawZoomKeys() {
    Menu_RequestBottomItemRedraw(5);
    Menu_RequestBottomItemRedraw(6);
}

// The plot of the quantities changed: the traces, cursors and strips follow.
void RedrawImpedancePlot() {
    // Clearing the flag makes the view data count as stale; the cursor menu, for one, prepares it
    // again when it finds the flag clear.
    ImpRun.dataPrepared = false;
    Sweep_RequestPlotRedraw();
}

}  // namespace

ImpAxisSetup& Imp_PageSetup() { return ImpSettings.pages[ImpSettings.analysisPage ? 1 : 0]; }

AxisScale Imp_QuantityAxis(int quantity) {
    const auto q = QuantityIndex(quantity);
    const SweepValueRange range = RangeOf(quantity);
    // The range pair: the lowest value and a sixth of the range a division, so that the range fills the middle six
    // of the eight divisions; a quantity whose ends coincide is drawn around its value at a third a division.
    AxisScale pair{.lowest = range.high - 1, .step = FlatRangeStep};
    if (range.high > range.low) pair = {.lowest = range.low, .step = (range.high - range.low) / RangeMargin};
    // The middle line lies three divisions above the lowest value, moved by the offset in hundredths of a division;
    // the zoom keeps it.
    const float zoom = std::max(ImpSettings.quantityZoom[q], ZoomLowest);
    // The offset is applied with the unzoomed step, so the value on the middle line does not
    // depend on the zoom: an offset of 100 in the example lowers it from 50 to 40.
    const float middle =
        pair.lowest - pair.step * ImpSettings.quantityOffset[q] / Hundredths + MiddleLineDivisions * pair.step;
    const float step = pair.step / zoom;
    return {.lowest = middle - step * PlotDivisionsY / 2.0f, .step = step};
}

// Unlike the frequency-response items, the full count is used here: five counts change the zoom by
// 0.5. The result tells the menu whether its text has to be drawn again.
bool Imp_AxisZoomKnob(int count, int quantity, int target) {
    if (ViewCode != View::ImpedanceFull) return false;
    const auto q = QuantityIndex(quantity);
    const bool changed = target == static_cast<int>(AxisKnob::Zoom) ? StepZoom(ImpSettings.quantityZoom[q], count)
                                                                    : StepOffset(ImpSettings.quantityOffset[q], count);
    if (changed) Sweep_RequestPlotRedraw();
    return changed;
}

// The plot form and its lines decide whether the analysis page's Zoom key is offered.
void Imp_DisplayKeyAction(int key) {
    if (key == ImpDisplayKey::Impedance && ImpSettings.plotForm != 0) {
        ImpSettings.plotForm = 0;
        RedrawImpedancePlot();
        for (int item = 1; item <= SideKeyCount; ++item) Menu_RequestSideItemRedraw(item);
        Menu_RequestBottomItemRedraw(ImpZoomKey);
        Fra_CheckView();
    }
    if (key == ImpDisplayKey::Lines) {
        ImpSettings.plotOption = ImpSettings.plotOption ? 0 : 1;
        Menu_RequestSideItemRedraw(ImpDisplayKey::Lines);
        Menu_RequestBottomItemRedraw(ImpZoomKey);
        Sweep_RequestPlotRedraw();
    }
}

// The Cursors list also calls this, with the On key, after it has stored the new state; then
// nothing is switched and the keys and plot are just redrawn.
void Imp_CursorKeyAction(int key) {
    PlotCursors& cursors = ImpSettings.cursors;
    if (key == ImpCursorKey::Select) cursors.selected = cursors.selected == 1 ? 2 : 1;
    Menu_RequestSideItemRedraw(ImpCursorKey::On);
    Menu_RequestSideItemRedraw(ImpCursorKey::Select);
    Sweep_RequestPlotRedraw();
}

// A press switches what the knob changes only while the knob already belongs to that key; a press
// made while it belongs elsewhere leaves the choice alone.
void Imp_AxisKeyAction(int key) {
    if (key == ImpAxesKey::Vertical && Menu_KnobKey() == ImpAxesKey::Vertical)
        VerticalKnob = VerticalKnob == AxisKnob::Zoom ? AxisKnob::Offset : AxisKnob::Zoom;
    if (key == ImpAxesKey::Horizontal && Menu_KnobKey() == ImpAxesKey::Horizontal)
        HorizontalKnob = HorizontalKnob == FrequencyKnob::Width ? FrequencyKnob::FirstDecade : FrequencyKnob::Width;
    for (int item = ImpAxesKey::Scale; item <= ImpAxesKey::Horizontal; ++item) Menu_RequestSideItemRedraw(item);
}

SweepValueRange Imp_ZoomedRange(SweepValueRange range, int line1, int line2) {
    const auto [p1, p2] = std::minmax(line1, line2);
    // This has to be the same sixth that Imp_QuantityAxis adds, otherwise rows would be converted
    // with a scale other than the drawn one.
    const float e = (range.high - range.low) / RangeMargin;
    const float top = range.high + e;
    const float perPixel = (top - (range.low - e)) / PlotBottomY;
    // An eighth is taken off at each end because the drawing adds a sixth of the remaining six
    // eighths again. Lines on the same row give equal ends, which RangeOf does not accept as a
    // stored range, so the extremes are drawn.
    const float margin = static_cast<float>(p2 - p1) * perPixel / 8;
    return {.high = top - static_cast<float>(p1) * perPixel - margin,
            .low = top - static_cast<float>(p2) * perPixel + margin};
}

void Imp_ZoomLineKeyAction() {
    constexpr int LineKey = 2;
    std::uint8_t& selection = ImpSettings.limits.ySelection;
    if (Menu_SelectedKey() == LineKey) selection = static_cast<std::uint8_t>((selection + 1) % 3);
    Menu_SelectBottomKey(BottomMenu::ImpedanceLimits, LineKey);
    Sweep_RequestPlotRedraw();
}

void Imp_ZoomKnob(int steps) {
    std::array<std::int32_t, 2>& lines = ImpSettings.limits.y;
    const std::uint8_t selection = ImpSettings.limits.ySelection;
    if (selection == 0) {
        // Both lines keep their distance; the upper one stops at the top, the lower one at the bottom.
        const auto [upper, lower] = std::minmax(lines[0], lines[1]);
        // upper and lower are references into the array, so the move has to be computed before
        // either line changes. With lines at 40 and 280, a turn of -50 is cut to -40 and both
        // lines move by that.
        const int moved = std::clamp(steps, ZoomLineTop - upper, ZoomLineBottom - lower);
        lines[0] += moved;
        lines[1] += moved;
    } else {
        // Selection 1 or 2 is the line number, one above its index. A single line may pass the
        // other, which is why the users of the pair sort it first.
        std::int32_t& line = lines[static_cast<std::size_t>(selection - 1)];
        line = std::clamp(line + steps, ZoomLineTop, ZoomLineBottom);
    }
    // The Zoom key is greyed while the lines span the plot, so moving one can change its state.
    Menu_RequestBottomItemRedraw(6);
    Sweep_RequestPlotRedraw();
}

// Goes back to the measured extremes and not to the state before the last zoom. Both displayed
// quantities are reset whichever axis is active, and the undo state is dropped because its saved
// ranges no longer belong to what is shown.
void Imp_ZoomReset() {
    ImpSettings.limits.y = {ZoomLinesDefault[0], ZoomLinesDefault[1]};
    ImpSettings.limits.x = {ZoomColumnsDefault[0], ZoomColumnsDefault[1]};
    if (ImpSettings.plotForm == 0) {
        const ImpAxisSetup& setup = Imp_PageSetup();
        for (const int quantity : {int{setup.y1Quantity}, int{setup.y2Quantity}}) {
            const auto q = QuantityIndex(quantity);
            ImpResults.block.range[q] = {ImpResults.block.highest[q], ImpResults.block.lowest[q]};
        }
    }
    Zoom.applied = false;
    RedrawZoomKeys();
    RedrawImpedancePlot();
}

void Imp_ZoomToggleBothAxes() {
    Zoom.bothAxes = !Zoom.bothAxes;
    Menu_RequestBottomItemRedraw(4);
}

void Imp_ZoomApply() {
    if (ImpSettings.plotForm != 0) return;
    const ImpAxisSetup& setup = Imp_PageSetup();
    // The rows are saved before they are moved to the edges below, and ZoomQuantity still reads
    // them in between, so this order has to stay.
    Zoom.savedLines = {ImpSettings.limits.y[0], ImpSettings.limits.y[1]};
    if (Zoom.bothAxes) {
        Zoom.appliedToBoth = true;
        ZoomQuantity(setup.y1Quantity, 0);
        // When both axes show the same quantity they share one range pair. A second pass would
        // zoom the zoomed range again and save it as the one to restore.
        if (setup.y2Quantity != setup.y1Quantity) ZoomQuantity(setup.y2Quantity, 1);
    } else {
        ZoomQuantity(Imp_ActiveAxisQuantity(), setup.activeAxis ? 1 : 0);
    }
    // The selected part now fills the plot, so the lines go to its edges. That greys the Zoom key
    // until one of them is moved.
    ImpSettings.limits.y = {ZoomLineTop, ZoomLineBottom};
    Zoom.applied = true;
    RedrawZoomKeys();
    RedrawImpedancePlot();
}

// Puts back the ranges and the line rows saved by Imp_ZoomApply, then clears the applied flag so
// that a second press has no effect.
void Imp_ZoomUndo() {
    if (ImpSettings.plotForm != 0 || !Zoom.applied) return;
    const ImpAxisSetup& setup = Imp_PageSetup();
    const auto restore = [](int quantity, std::size_t slot) {
        ImpResults.block.range[QuantityIndex(quantity)] = Zoom.saved[slot];
    };
    if (Zoom.appliedToBoth) {
        restore(setup.y1Quantity, 0);
        // With the same quantity on both axes slot 1 was not filled by the apply, so it must not
        // be written back.
        if (setup.y2Quantity != setup.y1Quantity) restore(setup.y2Quantity, 1);
    } else {
        restore(Imp_ActiveAxisQuantity(), setup.activeAxis ? 1 : 0);
    }
    ImpSettings.limits.y = {Zoom.savedLines[0], Zoom.savedLines[1]};
    Zoom.applied = false;
    RedrawZoomKeys();
    RedrawImpedancePlot();
}

void Imp_ZoomWindowService() {
    // The box is drawn over the plot and only while the limits menu has marked it as shown.
    if (!ImpSettings.limits.shown || !AppView_IsImpedanceView()) return;
    const DrawableId window = AppPlotWindow(ViewCode);
    if (window == DrawableId::None) return;
    // The traces stay visible between the lines; what lies outside them is greyed.
    const auto [upper, lower] = std::minmax(ImpSettings.limits.y[0], ImpSettings.limits.y[1]);
    Gui_FillBox(window, ZoomBoxOutside, {0, 0, PlotWidth - 1, upper});
    Gui_FillBox(window, ZoomBoxOutside, {0, lower + 1, PlotWidth - 1, PlotHeight - lower - 1});
    GrSetGCForeground(Gui_GcDraw, ZoomBoxLine);
    const std::uint8_t selection = ImpSettings.limits.ySelection;
    for (std::size_t line = 0; line < 2; ++line) {
        const int y = ImpSettings.limits.y[line];
        // Solid lines are the ones the knob moves: both for selection 0, otherwise the one whose
        // number is selected, with the other dashed.
        const bool solid = selection == 0 || selection == line + 1;
        if (solid) {
            GrLine(window, Gui_GcDraw, 0, y, PlotWidth - 1, y);
        } else {
            AppView_DrawDashedHLine(window, Gui_GcDraw, 0, y, PlotWidth - 1);
        }
    }
}

// A full plot redraw is what removes the grey areas and the lines.
void Imp_ZoomWindowClose() { Sweep_RequestPlotRedraw(); }

void Imp_StepCursor(int count) {
    // Only the full-screen plot's cursors move: along the points it shows, faster the quicker the turn.
    if (Sweep_StepPlotCursor(count)) Sweep_RequestCursorRedraw();
}

// ---- Menus

namespace {

// Lines that span the whole plot give back the range the plot already shows, so Zoom waits until a line moves. An
// apply leaves them there.
bool ZoomBoxSpansThePlot() {
    // The distance is taken without its sign because the lines may have crossed.
    const std::array<std::int32_t, 2>& lines = ImpSettings.limits.y;
    return ImpSettings.plotForm == 0 && std::abs(lines[1] - lines[0]) == ZoomLineBottom - ZoomLineTop;
}

void OpenZoomBox() {
    Menu_OpenAppMenu(BottomMenu::ImpedanceLimits);
    ImpSettings.limits.shown = 1;
    // Saved ranges from an earlier use of the box are not offered again: Undo starts greyed until
    // the next apply.
    Zoom.applied = false;
    Sweep_RequestPlotRedraw();
}

void CloseZoomBox() {
    Menu_OpenAppMenu(BottomMenu::ImpedanceAnalyze);
    // The flag is cleared before the redraw is requested, so that the plot comes back without the
    // box. The zoomed ranges themselves are kept.
    ImpSettings.limits.shown = 0;
    Imp_ZoomWindowClose();
    Sweep_RequestPlotRedraw();
}

// Builds one key that serves the Bode and the plane views. Its functions look up the view each
// time they are called, and they hold the item number by value because the registered menu
// outlives this call.
MenuItemRecord AnalysisItem(int item) {
    return {
        .label = [item]() -> std::string {
            if (PlaneOfView()) return item == 1 ? N_("Zoom") : item == 2 ? N_("Offset") : "";
            static constexpr std::array<const char*, 4> Labels{N_("Gain/div"), N_("Gain Pos"), N_("Phase/div"),
                                                               N_("Phase Pos")};
            // In the Bode views items 1 to 4 map to indices 0 to 3, so this function must not be
            // used for a fifth item.
            return Labels[static_cast<std::size_t>(item - 1)];
        },
        .value = [item] { return Fra_AnalysisItemText(item); },
        .drawValue = [item](const MenuCanvas& canvas,
                            const MenuValueSpot& at) { Fra_DrawScaleValue(canvas, at, SideMenu::FraAnalysis, item); },
        .hidden = [item] { return PlaneOfView() != nullptr && item > 2; },
        .knob = [item](int steps) { Fra_AnalysisKnobStep(item, steps); }};
}

const std::vector<std::string> ScaleModeRows{N_("Extremes"), N_("Stored"), N_("With 0")};

std::string FirstDecadeText(int decade) {
    static constexpr std::array<const char*, 9> Texts{"100mHz", "1Hz",    "10Hz", "100Hz", "1kHz",
                                                      "10kHz",  "100kHz", "1MHz", "10MHz"};
    return Texts[static_cast<std::size_t>(std::clamp(decade, 0, 8))];
}

void StepFrequencyAxis(int count) {
    bool changed = false;
    if (HorizontalKnob == FrequencyKnob::FirstDecade) {
        // A positive count goes to a lower decade: index 3 and a count of 2 give 1, which reads
        // 1Hz. The bounds match the nine texts of FirstDecadeText.
        const int next = std::clamp(ImpSettings.firstDecade - count, 0, 8);
        changed = next != ImpSettings.firstDecade;
        ImpSettings.firstDecade = static_cast<std::uint8_t>(next);
    } else {
        // The width index covers sixteen entries, and the Horizontal key shows it plus one, from 1
        // X to 16 X.
        const int next = std::clamp(ImpSettings.decadeWidthIndex - count, 0, 15);
        changed = next != ImpSettings.decadeWidthIndex;
        ImpSettings.decadeWidthIndex = static_cast<std::uint8_t>(next);
    }
    if (!changed) return;
    // Side key 5 is Horizontal, whose text shows both values.
    Menu_RequestSideItemRedraw(5);
    RedrawImpedancePlot();
}

// The analysis page's choice of the two quantities, for one device type.
SideMenuDef AnalysisAxesMenu(int device) {
    ImpAxisSetup& setup = ImpSettings.pages[1];
    // Each handler refers directly to a field of the global settings, not to a copy, so it stays
    // valid after this function returns. The new quantity applies at once, and the prepared data
    // is dropped with it.
    const auto choose = [](std::uint8_t& field) {
        return [&field](int row) {
            field = static_cast<std::uint8_t>(row);
            RedrawImpedancePlot();
        };
    };
    // The id is counted up from the resistor menu, so the ids of the three device types must
    // follow one another. The Quantity key of the axes menu adds the device type in the same way.
    return {.id = SideMenu::ImpAnalysisResistorAxes + device,
            .title = N_("Display Setup"),
            .keys = {{
                {.label = N_("Y1"),
                 .list = FixedList(Imp_QuantityRows(device), ChoiceOf(setup.y1Quantity), choose(setup.y1Quantity))},
                {.label = N_("Y2"),
                 .list = FixedList(Imp_QuantityRows(device), ChoiceOf(setup.y2Quantity), choose(setup.y2Quantity))},
                {},
                {},
                GoBackKey(SideMenu::ImpAxes, ImpAxesKey::Vertical),
            }}};
}

// Autoscale stands in the fifth place because Fra_AnalysisSideAction knows it by that number.
void RegisterFraAnalysis() {
    Menu_Register(SideMenuDef{.id = SideMenu::FraAnalysis,
                              .title = N_("Scale"),
                              .keys = {{AnalysisItem(1),
                                        AnalysisItem(2),
                                        AnalysisItem(3),
                                        AnalysisItem(4),
                                        {.label = N_("Autoscale"),
                                         .hidden = [] { return PlaneOfView() != nullptr; },
                                         .press = [] { Fra_AnalysisSideAction(AutoscaleItem); }}}}});
}

void RegisterImpAnalysis() {
    // The labels keep a copy of this helper, since they are called long after the registration has
    // returned.
    const auto of = [] { return std::string(N_("of")); };
    // The setting is an exponent of two while the rows fall from 256 to 2: row 0 is exponent 8,
    // row 3 is exponent 5 for 32 cycles, and row 7 is exponent 1.
    Menu_Register(SideMenuDef{
        .id = SideMenu::ImpSweepSetup2,
        .title = N_("Setup"),
        .keys = {{
            {.label = N_("Cycles"),
             .list = FixedList(
                 {"256", "128", "64", "32", "16", "8", "4", "2"}, [] { return 8 - ImpSettings.pages[0].cycleExponent; },
                 [](int row) { ImpSettings.pages[0].cycleExponent = static_cast<std::uint8_t>(8 - row); })},
            {},
            {},
            {},
            {.label = [of] { return "2 " + of() + " 2"; }, .opens = SideMenu::ImpSweepSetup},
        }}});
    Menu_Register(SideMenuDef{.id = SideMenu::ImpDisplay,
                              .title = N_("Graticule"),
                              .keys = {{
                                  {.label = N_("Impedance"),
                                   .chosen = [] { return ImpSettings.plotForm == 0; },
                                   .press = [] { Imp_DisplayKeyAction(ImpDisplayKey::Impedance); }},
                                  {},
                                  {},
                                  {.label = N_("Lines"),
                                   .choices = N_("Off|On"),
                                   .choice = ChoiceOf(ImpSettings.plotOption),
                                   .press = [] { Imp_DisplayKeyAction(ImpDisplayKey::Lines); }},
                                  {.label = [of] { return "1 " + of() + " 2"; }, .opens = SideMenu::ImpDisplay2},
                              }},
                              .knob = Imp_KnobAction});
    Menu_Register(SideMenuDef{.id = SideMenu::ImpDisplay2,
                              .title = N_("Graticule"),
                              .keys = {{
                                  {.label = N_("Unit"),
                                   .choices = N_("Hz|rad/s"),
                                   .choice = ChoiceOf(ImpSettings.angularFrequency),
                                   .press =
                                       [] {
                                           ImpSettings.angularFrequency = ImpSettings.angularFrequency ? 0 : 1;
                                           Menu_RequestSideItemRedraw(1);
                                           // The prepared view data is dropped as well, so that it
                                           // is built again for the new unit.
                                           RedrawImpedancePlot();
                                       }},
                                  {},
                                  {},
                                  {},
                                  {.label = [of] { return "2 " + of() + " 2"; }, .opens = SideMenu::ImpDisplay},
                              }},
                              .knob = Imp_KnobAction});
    Menu_Register(SideMenuDef{.id = SideMenu::ImpCursors,
                              .title = N_("Cursor Measure"),
                              .keys = {{
                                  {.label = N_("Cursors"),
                                   .list = FixedList({N_("Off"), N_("On")}, ChoiceOf(ImpSettings.cursors.on),
                                                     [](int row) {
                                                         PlotCursors& cursors = ImpSettings.cursors;
                                                         // Choosing the state that is already set returns
                                                         // here, which keeps cursors the user has moved from
                                                         // jumping back.
                                                         if (cursors.on == row) return;
                                                         cursors.on = static_cast<std::uint8_t>(row);
                                                         const int count = std::max(ImpResults.block.count, 1);
                                                         // The cursors start at a quarter and three quarters
                                                         // of the points: 25 and 75 of 100. With no results
                                                         // the count is taken as 1 and both start at 0.
                                                         if (cursors.on) cursors.sample = {count / 4, count * 3 / 4};
                                                         if (cursors.on && ViewCode == View::ImpedanceFull &&
                                                             !ImpRun.dataPrepared)
                                                             Imp_PrepareView();
                                                         Imp_CursorKeyAction(ImpCursorKey::On);
                                                     })},
                                  {.label = N_("Select"),
                                   .choices = N_("1|2"),
                                   .choice = [] { return ImpSettings.cursors.selected == 2 ? 1 : 0; },
                                   .greyed = [] { return ImpSettings.cursors.on == 0; },
                                   .press = [] { Imp_CursorKeyAction(ImpCursorKey::Select); }},
                                  {},
                                  {},
                                  {},
                              }},
                              .knob = Imp_StepCursor});
    Menu_Register(SideMenuDef{
        .id = SideMenu::ImpAxes,
        .title = N_("IMPED-ANLS"),
        .keys = {{
            {.label = N_("Quantity"),
             .opens = [] { return SideMenu::ImpAnalysisResistorAxes + std::min<int>(Imp_PageSetup().deviceType, 2); },
             .knobKey = 3},
            {.label = N_("Active"),
             .list = FixedList({"Y1", "Y2"}, ChoiceOf(ImpSettings.pages[1].activeAxis),
                               [](int row) {
                                   // Vertical zoom and offset are stored per quantity, so the
                                   // key's text changes with the active axis.
                                   ImpSettings.pages[1].activeAxis = static_cast<std::uint8_t>(row);
                                   RedrawImpedancePlot();
                                   Menu_RequestSideItemRedraw(ImpAxesKey::Vertical);
                                   Menu_RequestSideItemRedraw(ImpAxesKey::Horizontal);
                               })},
            {.label = N_("Scale"),
             .list = FixedList(ScaleModeRows, ChoiceOf(ImpSettings.scaleMode),
                               [](int row) {
                                   ImpSettings.scaleMode = static_cast<std::uint8_t>(row);
                                   Menu_RequestBottomItemRedraw(3);
                                   Menu_RequestSideItemRedraw(ImpAxesKey::Vertical);
                                   RedrawImpedancePlot();
                               })},
            // Both of its values, the one the knob changes on a field.
            {.label = N_("Vertical"),
             .choices =
                 [] {
                     const auto q = QuantityIndex(Imp_ActiveAxisQuantity());
                     // The bar separates the two choices, and VerticalKnob picks the one in use. A
                     // zoom of 1.5 and an offset of 200 read 1.5 X and 2.00 div.
                     return Format("%.1f X", ImpSettings.quantityZoom[q]) + "|" +
                            Format("%.2f div", ImpSettings.quantityOffset[q] / 100);
                 },
             .choice = [] { return static_cast<int>(VerticalKnob); },
             .greyed = [] { return ViewCode != View::ImpedanceFull; },
             .press = [] { Imp_AxisKeyAction(ImpAxesKey::Vertical); },
             .knob =
                 [](int count) {
                     if (Imp_AxisZoomKnob(count, Imp_ActiveAxisQuantity(), static_cast<int>(VerticalKnob)))
                         Menu_RequestSideItemRedraw(ImpAxesKey::Vertical);
                 }},
            {.label = N_("Horizontal"),
             .choices =
                 [] {
                     return std::to_string(ImpSettings.decadeWidthIndex + 1) + " X|" +
                            FirstDecadeText(ImpSettings.firstDecade);
                 },
             .choice = [] { return static_cast<int>(HorizontalKnob); },
             .press = [] { Imp_AxisKeyAction(ImpAxesKey::Horizontal); },
             .knob = StepFrequencyAxis},
        }}});
    // Device types above 2 share the third menu, because the Quantity key limits the type to 2
    // before it opens one.
    for (int device = 0; device < 3; ++device) Menu_Register(AnalysisAxesMenu(device));
    // Key places matter here: the handlers above request redraws of keys 4, 5 and 6 by number, so
    // moving an entry means changing those numbers too.
    Menu_Register(
        BottomMenuDef{.id = BottomMenu::ImpedanceLimits,
                      .keys = {{
                          {},
                          {.label = N_("Lines"),
                           .choices = N_("Both|1|2"),
                           .choice = ChoiceOf(ImpSettings.limits.ySelection),
                           .press = Imp_ZoomLineKeyAction},
                          {.label = N_("Reset"), .press = Imp_ZoomReset},
                          {.label = N_("Both Axes"),
                           .choices = N_("Off|On"),
                           .choice = [] { return Zoom.bothAxes ? 1 : 0; },
                           .press = Imp_ZoomToggleBothAxes},
                          {.label = N_("Undo"), .greyed = [] { return !Zoom.applied; }, .press = Imp_ZoomUndo},
                          {.label = N_("Zoom"), .greyed = ZoomBoxSpansThePlot, .press = Imp_ZoomApply},
                          {.label = N_("Close"), .press = CloseZoomBox},
                      }},
                      .knob = [](int count) {
                          // The knob moves the lines only while the Lines key is selected; with
                          // another key selected a turn is ignored.
                          if (Menu_SelectedKey() == 2) Imp_ZoomKnob(count);
                      }});
}

}  // namespace

void Imp_OpenZoomBox() { OpenZoomBox(); }

// Registers the menus without touching settings or results; the handlers read those when they are
// called.
void Sweep_RegisterAnalysisMenus() {
    RegisterFraAnalysis();
    RegisterImpAnalysis();
}
