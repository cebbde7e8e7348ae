/*
 * Turns the stored results of frequency-response and impedance sweeps into plots, cursor marks and
 * readout texts, and decides which sweep view is on screen. Results flow one way: a Prep function
 * maps the store to pixels or plane points, a Draw function paints them, and the drawing leaves
 * behind the cursor path, the visible range and a re-anchor request for that form. Sweep_Replot
 * ties this together and its order matters, because the cursors are refreshed from what the
 * drawing has just left. Settings, results, ViewCode and the menu state are shared globals, so a
 * change to them becomes visible at the next replot.
 */
#include "scope/apps/sweep/sweep_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <utility>

#include "base/number_format.h"
#include "base/text.h"
#include "platform/clock.h"
#include "platform/kit/kit.h"
#include "scope/acq/requests.h"
#include "scope/apps/sweep/bode_scale.h"
#include "scope/apps/sweep/sweep_analysis.h"
#include "scope/apps/sweep/sweep_axes.h"
#include "scope/apps/sweep/sweep_entry.h"
#include "scope/apps/sweep/sweep_readouts.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/apps/view/plot_cursor_marks.h"
#include "scope/apps/view/plot_markers.h"
#include "scope/apps/view/sweep_plot.h"
#include "scope/apps/view/sweep_ranges.h"
#include "scope/core/model.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/display/trace_order.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/ui/views.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/draw_order.h"

namespace {

constexpr GrColour PlotBackground = Colour::Black;
constexpr GrColour GainColour = SweepOrange;
constexpr GrColour PhaseColour = SweepBlue;
// Indexed by axis number: the y1 quantity is drawn in the first colour and the y2 quantity in the
// second.
constexpr std::array<GrColour, 2> ImpAxisColours{SweepOrange, SweepBlue};
constexpr GrColour PlanePointColour = Rgb(251, 160, 227);  // the points and lines of the complex and gain-phase views
constexpr GrColour LastPointColour = Colour::Grey;         // their last point, marker and circle
constexpr int LastPointRadius = 15;
constexpr int SquarePlotWidth = 320;  // the complex view's plot, for its cursors
constexpr int WidePlotWidth = 750;
constexpr GrColour CursorColour = Rgb(0, 255, 0);  // the selected cursor
constexpr GrColour OtherCursorColour = Colour::DarkGreen;
constexpr double LowestDecadeStart = 0.1;  // Hz
constexpr int AxisDecadesShown = 10;       // divisions of the frequency axis
constexpr int ReadoutLeft = 520;
constexpr int ReadoutRowHeight = 18;
constexpr int GainDecimalsBelowOne = 4, GainDecimals = 2;
constexpr int FrequencyDigits = 4;
constexpr float RadiansPerCycle = 6.2831855f;

// The set-up of the run under way, or of the last one.
const ImpAxisSetup& ShownImpSetup() { return Imp_PageSetup(); }

// A menu that is merely pending counts as open, so the view chosen from the menus does not fall
// back to the scope while one menu gives way to another.
bool InMenus(BottomMenu first, BottomMenu last) {
    return IsBetween(MenuState.bottom, first, last) || IsBetween(MenuState.pendingBottom, first, last);
}
// Relies on the order of the View enumeration: the strip and full codes of all three
// frequency-response forms must lie between BodeStrip and NicholsFull, with no other view among
// them.
bool IsFraViewCode(View view) { return view >= View::BodeStrip && view <= View::NicholsFull; }
bool IsImpViewCode(View view) { return view == View::ImpedanceStrip || view == View::ImpedanceFull; }

// An entry menu that a setup page remembers would reopen with the page, window and all: the page that opened it is
// remembered instead.
void ForgetEntryMenu(BottomMenu owner) {
    // Taken by reference, so the assignment changes the remembered side menu itself and not a
    // copy.
    SideMenu& side = MenuKeyState[owner].side;
    side = Sweep_EntryParent(side);
}
bool InFraMenus() { return InMenus(BottomMenu::FraMain, BottomMenu::FraLimits); }
bool InImpMenus() { return InMenus(BottomMenu::ImpedanceMain, BottomMenu::ImpedanceLimits); }

// The background is filled on a whole pass alone, while the grid is painted again on each pass. A
// window without a grid gets just the fill.
void ClearPlot(DrawableId window, PlotPass pass) {
    if (pass == PlotPass::Whole) Gui_FillBox(window, PlotBackground, {0, 0, PlotWidth, PlotHeight});
    if (const GridImage* grid = Disp_GridOf(window)) Disp_DrawGrid(window, *grid, 0, 0);
}

// The lines of 1, 2, .. 9 times each decade across a logarithmic frequency axis, in the grid's colour. The Bode axis
// scales the whole decade by its width; the impedance axis scales the lines inside a decade and steps whole ones.
void DrawLogFrequencyLines(DrawableId window, float divisionsPerDecade, bool wholeDecades) {
    constexpr std::array<float, 10> Offsets{0,       22.577f, 35.784f, 45.154f, 52.422f,
                                            58.361f, 63.382f, 67.731f, 71.568f, 75.0f};
    constexpr float DecadePixels = 75;
    constexpr int LastColumn = PlotWidth - 2;
    // Also keeps the division below from dividing by zero.
    if (divisionsPerDecade <= 0) return;
    GrSetGCForeground(Gui_GcDraw, GraticuleColour);
    // Ten lines per decade over ten divisions: at 1 division per decade this gives 100 lines, at 2
    // it gives 50, which are five decades.
    const int lines = static_cast<int>(100 / divisionsPerDecade);
    for (int j = 0; j < lines; ++j) {
        const float offset = Offsets[static_cast<std::size_t>(j % 10)];
        const float decades = static_cast<float>(j / 10);
        // The two forms truncate differently, which shows at fractional widths. For j = 11 and 1.5
        // divisions per decade the first gives 33 + 112 = 145, while the second truncates 146.37
        // to 146. Each must match the way its own axis is scaled.
        const int x = wholeDecades ? static_cast<int>(offset * divisionsPerDecade) +
                                         static_cast<int>(divisionsPerDecade * decades * DecadePixels)
                                   : static_cast<int>((offset + DecadePixels * decades) * divisionsPerDecade);
        // The columns never decrease as j grows, so the first one past the plot ends the loop.
        if (x > LastColumn) break;
        GrLine(window, Gui_GcDraw, x, 0, x, PlotHeight - 1);
    }
}

// One pixel per sample in the same order, so the trace's valid flags can still be used with the
// same index. The row is limited to the plot's height before rounding, but the column is passed on
// as it was mapped.
std::vector<GrXy> PixelsOf(const PlotTrace& trace) {
    std::vector<GrXy> points(trace.x.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {static_cast<int>(std::lround(trace.x[i])),
                     static_cast<int>(std::lround(std::clamp(trace.y[i], 0.0f, PlotBottomY)))};
    return points;
}

// A marker at every point on the plot; lines between neighbours when `join` (the plot option of the view), each
// drawn once at every offset.
void DrawTrace(DrawableId window, const PlotTrace& trace, GrColour colour, bool join, std::span<const GrXy> offsets) {
    GrSetGCForeground(Gui_GcDraw, colour);
    const TraceShapes shapes = AppView_TraceShapes(PixelsOf(trace), trace.valid, join, offsets);
    for (const PlotSegment& line : shapes.lines)
        GrLine(window, Gui_GcDraw, line.from.x, line.from.y, line.to.x, line.to.y);
    for (const GrXy marker : shapes.markers) AppView_DrawSquareMarker(window, Gui_GcDraw, marker.x, marker.y);
}

// For a Bode trace the scale's lowest value belongs to the centre line of the plot and not to its
// bottom edge; MapPlane depends on this when it borrows the gain scale.
AxisScale GainScale() { return Fra_TraceAxis(0); }
AxisScale PhaseScale() { return Fra_TraceAxis(1); }

LogAxis FraAxis() {
    return Sweep_AxisOf(FraSettings.firstDecade, FraSettings.decadeWidthIndex, FraSettings.angularFrequency != 0);
}

// The two vertical cursors at the points under them.
void DrawCursorLines(DrawableId window, const PlotCursors& cursors, const PlotTrace& gain, int count) {
    // With a count of 0 the clamp below would have an upper limit under its lower one, and a trace
    // shorter than the count would be read past its end.
    if (!cursors.on || count == 0 || gain.x.size() < static_cast<std::size_t>(count)) return;
    std::array<int, 2> points{};
    for (std::size_t c = 0; c < points.size(); ++c) {
        // A sample index beyond the run falls back to the last point: sample 40 in a run of 25
        // points becomes 24.
        points[c] = std::clamp<int>(cursors.sample[c], 0, count - 1);
        // The selection is numbered from 1 while c counts from 0. A value other than 2 is taken as
        // the first cursor, so exactly one of the two lines gets the bright colour.
        const bool selected = static_cast<int>(c) + 1 == (cursors.selected == 2 ? 2 : 1);
        GrSetGCForeground(Gui_GcDraw, selected ? CursorColour : OtherCursorColour);
        const int x = static_cast<int>(std::lround(gain.x[static_cast<std::size_t>(points[c])]));
        GrLine(window, Gui_GcDraw, x, 0, x, static_cast<int>(PlotBottomY));
    }
}

// The values of grid lines 1..7 of each trace along the plot's edges, under a title box in the trace's colour: the
// gain at the left, the phase at the right, left of the side menu while the menus are open.
struct BodeLabelColumn {
    int trace, width;
    const char* title;
    GrColour colour;
};
constexpr std::array<BodeLabelColumn, 2> BodeLabelColumns{
    {{0, 70, N_("Gain"), GainColour}, {1, 53, N_("Phase"), PhaseColour}}};

// The left edge and width of a column's title box.
std::pair<int, int> BodeTitlePlace(const BodeLabelColumn& column) {
    constexpr int TitlePadding = 8, PlotLeftOnScreen = 24, PhaseX = 723, PhaseXBesideMenus = 613;
    const bool menus = MenuState.bottom != BottomMenu::None || MenuState.pendingBottom != BottomMenu::None;
    // The places are given in screen columns and turned into plot columns here: 723 - 24 = 699
    // with no menu open, 613 - 24 = 589 beside the menus.
    const int phaseLeft = (menus ? PhaseXBesideMenus : PhaseX) - PlotLeftOnScreen;
    // A title longer than the strip (in another language) widens its box, the phase's towards the plot.
    const int width = std::max(column.width, GrTextWidth(Gui_LanguageFont, Translate(column.title)) + TitlePadding);
    // A wider phase box keeps its right edge and moves its left one. With no menus and a width of
    // 70 instead of 53 it starts at 699 + 53 - 70 = 682 and still ends at 752, while the gain box
    // stays at 0 and grows to the right.
    return {column.trace == 0 ? 0 : phaseLeft + column.width - width, width};
}

// The part of the plot under a column's title and labels: the gain's from the left edge, the phase's to the right one.
GrBox BodeLabelBox(const BodeLabelColumn& column) {
    // Uses the same placement as the drawing of the titles, so the area that gets cleared follows
    // a box widened by a long title or moved by the menus.
    const auto [left, width] = BodeTitlePlace(column);
    return column.trace == 0 ? GrBox{0, 0, width, PlotHeight} : GrBox{left, 0, PlotWidth - left, PlotHeight};
}

// Paints both columns straight over the plot and needs no results, as the values come from the
// axis scales.
void DrawBodeValueLabels(DrawableId window) {
    constexpr int TitleHeight = 20, LabelX = 5, TitleBaseline = 15, TitleNudge = 3;
    for (const BodeLabelColumn& column : BodeLabelColumns) {
        const auto [left, width] = BodeTitlePlace(column);
        Gui_FillBox(window, column.colour, {left, 0, width, TitleHeight});
        GrSetGCForeground(Gui_GcText, Colour::Black);
        // The title's letters must leave the coloured box around them as it is.
        GrSetGCUseBackground(Gui_GcText, false);
        Gui_DrawText(window, Gui_GcText, left + width / 2 - TitleNudge, TitleBaseline, Translate(column.title),
                     TextMode::Centred);
        // Entry 0 of the labels is skipped; entries 1 to 7 belong to the grid lines of the same
        // number, each written 6 pixels above its line.
        const auto labels = Fra_FormatBodeAxisLabels(column.trace);
        GrSetGCForeground(Gui_GcAux, column.colour);
        for (int line = 1; line <= 7; ++line)
            Gui_DrawTextAuxFont(window, Gui_GcAux, labels[static_cast<std::size_t>(line)], left + LabelX,
                                static_cast<int>(PixelsPerDivisionY) * line - 6);
    }
}

// Paints labels, traces and cursor lines in that order, then stores what the cursors need for
// walking over the result. Both traces share one frequency axis, so their points have the same
// columns.
void DrawBode(DrawableId window) {
    const LogAxis axis = FraAxis();
    DrawBodeValueLabels(window);
    // An empty run still shows its axis labels. The path and visible range stored by an earlier
    // drawing stay untouched, so users of them have to check the count first, as FullScreenCursors
    // does.
    if (FraResults.block.count == 0) return;
    const PlotTrace gain = AppView_PrepFraBodeData(FraResults, 0, axis, GainScale());
    const PlotTrace phase = AppView_PrepFraBodeData(FraResults, 1, axis, PhaseScale());
    const bool join = FraSettings.plotOption != 0;
    // The inactive trace first, the active one on top.
    if (FraSettings.selectedTrace == 0) {
        DrawTrace(window, phase, PhaseColour, join, BodeJoinOffsets);
        DrawTrace(window, gain, GainColour, join, BodeJoinOffsets);
    } else {
        DrawTrace(window, gain, GainColour, join, BodeJoinOffsets);
        DrawTrace(window, phase, PhaseColour, join, BodeJoinOffsets);
    }
    DrawCursorLines(window, FraSettings.cursors, gain, FraResults.block.count);
    // Stored from the gain's columns alone, which is enough because the phase has the same ones.
    FraSettings.visible[FraBodeForm] = AppView_SweepVisibleRange(gain.x, WidePlotWidth, true);
    // The point list is left empty, as this path keeps the samples in their stored order. The
    // plane forms sort theirs and therefore fill it.
    FraCursorPaths[FraBodeForm] = {gain.x, gain.y, {}};
    // Picked up by RefreshCursors, which Sweep_Replot calls once the drawing is done.
    FraReanchorRequest[FraBodeForm] = true;
}

// ---- The marks of the plot cursors of the full-screen views, drawn by the view engine over the plot

CursorPixel OnPlot(float x, float y, int lastColumn) {
    // The column is truncated and then limited, whereas the row is limited while still a float. A
    // caller that needs the rounded column of a cursor line must work it out itself, as the Bode
    // marks do.
    return {std::clamp(static_cast<std::int32_t>(x), 0, lastColumn),
            static_cast<std::int32_t>(std::clamp(y, 0.0f, PlotBottomY))};
}

// The marks as the cursor readouts list them: the cursor not selected first.
PlotCursorMarks MarksOf(DrawableId window, const std::vector<PlotCursorMark>& listed, const PlotCursors& cursors,
                        int lastColumn) {
    // Needs two listed entries, which the callers check. The list is ordered by selection but the
    // marks by cursor number, so it is sorted back: with cursor 1 selected, entry 0 goes to at[1]
    // and entry 1 to at[0]; with cursor 2 selected, the indices agree.
    PlotCursorMarks marks = Sweep_ViewMarks(window);
    marks.selected = cursors.selected;
    const std::size_t selected = cursors.selected == 2 ? 1 : 0;
    marks.at[1 - selected] = OnPlot(listed[0].x, listed[0].y, lastColumn);
    marks.at[selected] = OnPlot(listed[1].x, listed[1].y, lastColumn);
    return marks;
}

// Where the application's cursors now are, and their marks on its plot.
void PublishCursors(PlotApp app, DrawableId window, const PlotCursorMarks& marks, const PlotCursors& cursors,
                    bool hidden) {
    // The whole record is replaced, so no field of an earlier plot or style survives. It has to be
    // stored before the call that draws from it.
    Ovl_AppPlotCursors(app) = {.plot = window, .marks = marks, .on = cursors.on != 0, .hidden = hidden};
    Ovl_DrawAppViewCursors();
}

// The Bode plot's cursors have a handle on the gain and one on the phase of their point, on the column of the
// cursor's line.
void DrawBodeCursorMarks(DrawableId window) {
    const PlotCursors& cursors = FraSettings.cursors;
    const int count = std::clamp(FraResults.block.count, 0, SweepCapacity);
    // Without a point there is nothing to clamp the cursors to, and the upper limit below would be
    // -1.
    if (count == 0) return;
    const LogAxis axis = FraAxis();
    const PlotTrace gain = AppView_PrepFraBodeData(FraResults, 0, axis, GainScale());
    const PlotTrace phase = AppView_PrepFraBodeData(FraResults, 1, axis, PhaseScale());
    PlotCursorMarks marks = Sweep_ViewMarks(window);
    marks.selected = cursors.selected;
    for (std::size_t c = 0; c < 2; ++c) {
        const auto p = static_cast<std::size_t>(std::clamp<int>(cursors.sample[c], 0, count - 1));
        // Rounded like the column in DrawCursorLines, so that handle and line coincide. At 100.6
        // the line is drawn on column 101, but the truncation in OnPlot would put the handle on
        // 100; therefore only the row is taken from there.
        marks.at[c] = {std::clamp(static_cast<std::int32_t>(std::lround(gain.x[p])), 0, CursorLastColumn),
                       OnPlot(gain.x[p], gain.y[p], CursorLastColumn).y};
        marks.secondRow[c] = OnPlot(phase.x[p], phase.y[p], CursorLastColumn).y;
    }
    PublishCursors(PlotApp::FrequencyResponse, window, marks, cursors, FraSettings.limits.shown != 0);
}

// Serves the full-screen views alone; a strip view falls through to a return. The Bode plot builds
// its marks itself because it has two handles per cursor, while the others go through the listed
// marks that the readouts use too.
void DrawCursorMarks(DrawableId window) {
    if (ViewCode == View::BodeFull) return DrawBodeCursorMarks(window);
    if (ViewCode == View::ImpedanceFull) {
        const std::vector<PlotCursorMark> listed = Imp_CursorMarks();
        // MarksOf reads entries 0 and 1 without a check of its own.
        if (listed.size() != 2) return;
        PlotCursorMarks marks = MarksOf(window, listed, ImpSettings.cursors, CursorLastColumn);
        // Follows the active axis: the y1 quantity is read at the left of the plot, the y2
        // quantity at the right.
        marks.side = ShownImpSetup().activeAxis ? CursorSide::Right : CursorSide::Left;
        return PublishCursors(PlotApp::Impedance, window, marks, ImpSettings.cursors, ImpSettings.limits.shown != 0);
    }
    const bool square = ViewCode == View::NyquistFull;
    if (!square && ViewCode != View::NicholsFull) return;
    const std::vector<PlotCursorMark> listed = Fra_PlaneCursorMarks();
    if (listed.size() != 2) return;
    PublishCursors(PlotApp::FrequencyResponse, window,
                   MarksOf(window, listed, FraSettings.cursors, square ? SquarePlotWidth : CursorLastColumn),
                   FraSettings.cursors, FraSettings.limits.shown != 0);
}

// A range of values on `divisions`, with half a division of margin on each side.
LinearAxis AxisFor(std::span<const float> values, int divisions, bool vertical) {
    // Has to come before the search for the extremes, which needs at least one value. The result
    // covers -1 to 1 over the given divisions.
    if (values.empty())
        return {.range = {-1, 2.0f / static_cast<float>(divisions)}, .divisions = divisions, .vertical = vertical};
    const auto [low, high] = std::ranges::minmax(values);
    const float span = high > low ? high - low : 2;
    // One division fewer than the axis has, which leaves the missing one as margin. For values 0
    // to 14 on 8 divisions a step is 14 / 7 = 2, the bottom is -1 and the top 15. The axis must
    // have more than one division.
    const float perDivision = span / static_cast<float>(divisions - 1);
    // Equal values have no span, so 2 is assumed and the value lands on the middle line: for 5 on
    // 8 divisions the step is about 0.286 and the range runs from about 3.86 to 6.14.
    const float bottom = (high > low ? low : low - 1) - perDivision / 2;
    return {.range = {bottom, perDivision}, .divisions = divisions, .vertical = vertical};
}

// The zoom keeps the middle line; the offset moves the axis by hundredths of a division.
LinearAxis Zoomed(LinearAxis axis, float zoom, int offset) {
    constexpr float Hundredths = 100;
    const float half = static_cast<float>(axis.divisions) / 2;
    const float step = axis.range.perDivision;
    // The offset counts in divisions of the axis before zooming, and a positive one lowers the
    // range, which lifts the points. From bottom -1 with step 2 on 8 divisions, an offset of 100
    // moves the middle from 7 to 5; a zoom of 2 then gives a range of 1 to 9.
    const float middle = axis.range.bottom - step * static_cast<float>(offset) / Hundredths + half * step;
    // The lower limit keeps a zoom of zero or less from dividing by zero or turning the axis over.
    // Such a zoom widens the range tenfold.
    const float zoomed = step / std::max(zoom, 0.1f);
    axis.range = {middle - half * zoomed, zoomed};
    return axis;
}

// A form of one value over another: its zoom and offset, and the ranges that its axis strips read.
struct PlaneForm {
    const FraSettingsRecord::PlaneView& view;
    // Both scales are references into the result block. MapPlane therefore changes them even
    // though it receives the form as const, and a copy of the form still writes to the same place.
    AxisScale& horizontal;
    AxisScale& vertical;
    int xDivisions;
    bool gainOverPhase;  // its axes are those of the gain-over-phase autorange, and its points may be joined
};

// Marks each cursor by a small cross reaching 6 pixels to each side of its point. The index is
// that of the stored sample, so the trace passed in must be in stored order and not sorted.
void DrawPlaneCursors(DrawableId window, const PlotTrace& trace) {
    const PlotCursors& cursors = FraSettings.cursors;
    const int count = static_cast<int>(trace.x.size());
    if (!cursors.on || count == 0) return;
    for (std::size_t c = 0; c < 2; ++c) {
        const auto p = static_cast<std::size_t>(std::clamp<int>(cursors.sample[c], 0, count - 1));
        const bool selected = (cursors.selected == 2 ? 1u : 0u) == c;
        GrSetGCForeground(Gui_GcDraw, selected ? CursorColour : OtherCursorColour);
        const int x = static_cast<int>(std::lround(trace.x[p])), y = static_cast<int>(std::lround(trace.y[p]));
        GrLine(window, Gui_GcDraw, x - 6, y, x + 6, y);
        GrLine(window, Gui_GcDraw, x, y - 6, x, y + 6);
    }
}

// The complex-plane and gain-over-phase forms: one value over another, each axis fitted to the run. Their pixels;
// the ranges that the axis strips read are kept.
PlotTrace MapPlane(const PlanePoints& plane, const PlaneForm& form) {
    const std::size_t n = plane.x.size();
    // Both axes are fitted to the data first; the gain-over-phase form then replaces both ranges
    // below and keeps just the divisions and direction.
    LinearAxis xAxis = AxisFor(plane.x, form.xDivisions, false), yAxis = AxisFor(plane.y, PlotDivisionsY, true);
    if (form.gainOverPhase) {
        std::vector<std::int8_t> flags(n);
        // Turns the plane's booleans into the sample flags that the search for extremes takes. A
        // point has one flag for both of its coordinates.
        for (std::size_t i = 0; i < n; ++i) flags[i] = plane.valid[i] ? SampleValid : SampleInvalid;
        xAxis.range = AppView_AutoRangeFraGainPhase(AppView_XyExtremes(plane.x, flags, plane.y, flags)).x;
        // The gain stays on the Bode view's scale, which the vertical axis strip labels.
        const AxisScale gain = GainScale();
        // The scale's lowest value sits on the centre line, so the bottom edge lies half the
        // divisions below it. With a lowest value of 0, a step of 20 and 8 divisions the bottom is
        // -80.
        yAxis.range = {gain.lowest - gain.step * PlotDivisionsY / 2.0f, gain.step};
    }
    // Kept before zoom and offset are applied, so readers of these scales see the fitted range and
    // not the zoomed one.
    form.horizontal = {xAxis.range.bottom, xAxis.range.perDivision};
    if (!form.gainOverPhase) form.vertical = {yAxis.range.bottom, yAxis.range.perDivision};
    xAxis = Zoomed(xAxis, form.view.horizontalZoom, form.view.horizontalOffset);
    // The gain axis takes no vertical zoom here, since it has to agree with the Bode scale that
    // labels it.
    if (!form.gainOverPhase) yAxis = Zoomed(yAxis, form.view.verticalZoom, form.view.verticalOffset);
    PlotTrace trace{std::vector<float>(n), std::vector<float>(n), plane.valid};
    // In spite of its name the vector marks each point as valid, so all of them get a position.
    // Which ones really are valid travels separately in trace.valid and is applied when the shapes
    // are made.
    const std::vector<std::int8_t> invalid(n, SampleValid);
    AppView_MapLinearClamped({plane.x, invalid, trace.x}, xAxis);
    AppView_MapLinearClamped({plane.y, invalid, trace.y}, yAxis);
    return trace;
}

// The complex view's picture: its frame, scales along the edges and through the centre, a tick every 8 pixels (a long
// one every 40), and dotted lines every 40 pixels.
// The complex plane's grid: a frame, dotted division lines and ticks along the edges and the axes through the centre.
GridImage MakeSquareGrid() {
    // The image is one pixel larger than 320 on each side, so that the closing line at 320 has a
    // place of its own and the centre line at 160 is exactly in the middle.
    constexpr int Last = SquarePlotWidth, Centre = Last / 2, Tick = 8, Division = 40, ShortTick = 3, LongTick = 5;
    GridImage grid(Last + 1, Last + 1);
    const auto row = [&grid](int y, int from, int to) {
        for (int x = from; x <= to; ++x) grid.set(x, y);
    };
    const auto column = [&grid](int x, int from, int to) {
        for (int y = from; y <= to; ++y) grid.set(x, y);
    };
    for (const int edge : {0, Last}) {
        row(edge, 0, Last);
        column(edge, 0, Last);
    }
    // Each step sets a dot of one vertical and one horizontal line together. The lines lie at 40,
    // 80 up to 280, with dots from 8 to 312, so the frame is left alone.
    for (int at = Division; at < Last; at += Division)
        for (int dot = Tick; dot < Last; dot += Tick) {
            grid.set(at, dot);
            grid.set(dot, at);
        }
    for (int at = Tick; at < Last; at += Tick) {
        // At 40 the tick covers 0 to 4 and 316 to 320 at the edges and 158 to 162 at the centre;
        // at 48 it covers 0 to 2, 318 to 320 and 159 to 161. Odd lengths keep the centre ticks
        // symmetrical.
        const int length = at % Division == 0 ? LongTick : ShortTick;
        column(at, 0, length - 1);
        column(at, Last - length + 1, Last);
        row(at, 0, length - 1);
        row(at, Last - length + 1, Last);
        column(at, Centre - length / 2, Centre + length / 2);
        row(at, Centre - length / 2, Centre + length / 2);
    }
    row(Centre, 0, Last);
    column(Centre, 0, Last);
    return grid;
}

const GridImage& SquarePlotGrid() {
    // Built at the first call and kept until the program ends, so the pointer that Sweep_ViewMarks
    // hands out stays valid.
    static const GridImage grid = MakeSquareGrid();
    return grid;
}

// Pink markers, the last point grey inside a grey circle; the gain-over-phase view joins its points in pink.
void DrawPlanePoints(DrawableId window, const PlotTrace& trace, bool join) {
    const std::vector<GrXy> points = PixelsOf(trace);
    // Takes just the first join offset, so neighbours are joined by a single line, whereas the
    // Bode traces use all the offsets.
    const TraceShapes shapes = AppView_TraceShapes(points, trace.valid, join, std::span(BodeJoinOffsets).first(1));
    GrSetGCForeground(Gui_GcDraw, PlanePointColour);
    for (const PlotSegment& line : shapes.lines)
        GrLine(window, Gui_GcDraw, line.from.x, line.from.y, line.to.x, line.to.y);
    for (const GrXy marker : shapes.markers) AppView_DrawSquareMarker(window, Gui_GcDraw, marker.x, marker.y);
    // The emptiness test must come first, since back() needs an element. An invalid last point
    // gets neither circle nor grey marker, and no earlier point takes its place.
    if (points.empty() || !trace.valid.back()) return;
    const GrXy last = points.back();
    GrSetGCForeground(Gui_GcDraw, LastPointColour);
    GrEllipse(window, Gui_GcDraw, last.x, last.y, LastPointRadius, LastPointRadius);
    // Painted last, so that the grey marker covers the pink one already drawn on the same point.
    AppView_DrawSquareMarker(window, Gui_GcDraw, last.x, last.y);
}

// The cursor buffers of a plane form, sorted along the horizontal axis, give the path of its cursors and the samples
// they may reach.
PlotSpan PlaneVisibleRange(const PlanePoints& plane, const PlaneForm& form, int width, CursorPath& path) {
    // Samples beyond the capacity of the buffers are left off the path, though DrawPlanePoints
    // still paints them.
    const int n = static_cast<int>(std::min<std::size_t>(plane.x.size(), SweepBufferPoints));
    auto buffers = std::make_unique<FraCursorBuffers>();
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        buffers->x[i] = plane.x[i];
        buffers->y[i] = plane.y[i];
        buffers->xInvalid[i] = buffers->yInvalid[i] = plane.valid[i] ? SampleValid : SampleInvalid;
        // Remembers which stored sample an entry came from, so that a position on the sorted path
        // can be traced back to the sample index that a cursor holds.
        buffers->point[i] = static_cast<std::int32_t>(i);
    }
    AppView_SortFraBuffers(*buffers, n);
    PlanePoints sorted;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        // An invalid coordinate is replaced by 0 and the entry stays in the list, which keeps the
        // sorted arrays in step with the point list.
        sorted.x.push_back(buffers->xInvalid[i] == SampleInvalid ? 0.0f : buffers->x[i]);
        sorted.y.push_back(buffers->yInvalid[i] == SampleInvalid ? 0.0f : buffers->y[i]);
        sorted.valid.push_back(true);
    }
    PlaneForm same = form;
    // Maps the sorted points with the same zoom and offset as the drawn ones. The copied form
    // shares its references, so this call stores the fitted ranges again.
    const PlotTrace mapped = MapPlane(sorted, same);
    path = {mapped.x, mapped.y, {buffers->point.begin(), buffers->point.begin() + n}};
    return AppView_SweepVisibleRange(path.x, width, false);
}

// Draws the points in stored order, then makes the sorted path in a second mapping. The two orders
// must stay apart, as lines join neighbouring samples while the cursors walk from left to right.
void DrawPlane(DrawableId window, const PlanePoints& plane, const PlaneForm& form) {
    const PlotTrace trace = MapPlane(plane, form);
    // The complex plane never joins its points.
    DrawPlanePoints(window, trace, form.gainOverPhase && FraSettings.plotOption != 0);
    // In the full-screen views the cursors appear as marks from DrawCursorMarks instead.
    if (!AppView_IsFullScreen()) DrawPlaneCursors(window, trace);
    const int plotForm = form.gainOverPhase ? FraGainPhaseForm : FraComplexForm;
    FraSettings.visible[plotForm] =
        PlaneVisibleRange(plane, form, form.gainOverPhase ? WidePlotWidth : SquarePlotWidth, FraCursorPaths[plotForm]);
    FraReanchorRequest[plotForm] = true;
}

bool IsComplexView() { return ViewCode == View::NyquistStrip || ViewCode == View::NyquistFull; }
bool IsGainPhaseView() { return ViewCode == View::NicholsStrip || ViewCode == View::NicholsFull; }

// Binds references to the global settings and results, so the form is cheap to make for each use
// but reflects whatever those globals hold at that moment.
PlaneForm ComplexForm() {
    return {FraSettings.complexPlane, FraResults.block.complexHorizontal, FraResults.block.complexVertical,
            SquareDivisionsX, false};
}
PlaneForm GainPhaseForm() {
    return {FraSettings.gainOverPhase, FraResults.block.gainPhaseHorizontal, FraResults.block.gainPhaseVertical,
            PlotDivisionsX, true};
}

// Draws the y1 trace and then the y2 trace over it, on a common frequency axis. The cursor path is
// put together from both passes of the loop: its columns from the first, its rows from the axis
// that is active.
void DrawImpedance(DrawableId window) {
    const int count = ImpResults.block.count;
    const LogAxis axis =
        Imp_AxisOf(ImpSettings.firstDecade, ImpSettings.decadeWidthIndex, ImpSettings.angularFrequency != 0);
    // The request is raised and the path emptied before the test for results, so a cleared run
    // leaves no path of an earlier one behind.
    ImpReanchorRequest = true;
    ImpCursorPath = {};
    if (count == 0) return;
    for (const int axisIndex : {0, 1}) {
        const int quantity = Imp_AxisQuantity(axisIndex);
        const PlotTrace trace = AppView_PrepImpedanceData(ImpResults, quantity, axis, Imp_QuantityAxis(quantity));
        DrawTrace(window, trace, ImpAxisColours[static_cast<std::size_t>(axisIndex)], ImpSettings.plotOption != 0,
                  ImpedanceJoinOffsets);
        // Both quantities belong to the same frequencies, so the columns need to be stored once.
        // The strip view's cursor lines are drawn here too and so lie beneath the y2 trace.
        if (axisIndex == 0) {
            if (!AppView_IsFullScreen()) DrawCursorLines(window, ImpSettings.cursors, trace, count);
            ImpSettings.visible = AppView_SweepVisibleRange(trace.x, WidePlotWidth, true);
            ImpCursorPath.x = trace.x;
        }
        // The cursors follow the rows of the active axis, which may be either pass.
        if (axisIndex == (ShownImpSetup().activeAxis ? 1 : 0)) ImpCursorPath.y = trace.y;
    }
}

}  // namespace

// Axis 0 means y1 and any other number y2. The result is limited to the known quantities because
// callers add 1 to it and use it as an index into the result arrays.
int Imp_AxisQuantity(int axis) {
    const ImpAxisSetup& setup = ShownImpSetup();
    return std::clamp<int>(axis == 0 ? setup.y1Quantity : setup.y2Quantity, 0, ImpQuantityCount - 1);
}

int Imp_ActiveAxisQuantity() { return Imp_AxisQuantity(ShownImpSetup().activeAxis ? 1 : 0); }

// Gives either no marks or exactly two, the unselected cursor first, an order that MarksOf relies
// on. The positions are mapped anew from the results, so they suit the current axis settings even
// before the next replot.
std::vector<PlotCursorMark> Imp_CursorMarks() {
    const PlotCursors& cursors = ImpSettings.cursors;
    const int count = std::clamp(ImpResults.block.count, 0, SweepCapacity);
    // The count is tested before the sample indices are clamped to it; with 0 the limits would be
    // crossed.
    if (ViewCode != View::ImpedanceFull || !cursors.on || count == 0 || ImpSettings.limits.shown) return {};
    const int quantity = Imp_ActiveAxisQuantity();
    const LogAxis axis =
        Imp_AxisOf(ImpSettings.firstDecade, ImpSettings.decadeWidthIndex, ImpSettings.angularFrequency != 0);
    const PlotTrace trace = AppView_PrepImpedanceData(ImpResults, quantity, axis, Imp_QuantityAxis(quantity));
    const int selected = cursors.selected == 2 ? 1 : 0;
    std::vector<PlotCursorMark> marks;
    for (const int c : {1 - selected, selected}) {
        const int point = std::clamp<int>(cursors.sample[static_cast<std::size_t>(c)], 0, count - 1);
        const auto p = static_cast<std::size_t>(point);
        // Array 0 of the store holds the frequencies, and a quantity's values are in the array one
        // above its number.
        const float frequency = ImpResults.at(0, point);
        // The row is limited to the plot for drawing while the value keeps its true size, so a
        // point off the scale is still read correctly. On an angular axis the frequency is given
        // in radians per second: 1000 Hz reads about 6283.
        marks.push_back({.x = trace.x[p],
                         .y = std::clamp(trace.y[p], 0.0f, PlotBottomY),
                         .vertical = ImpResults.at(quantity + 1, point),
                         .horizontal = axis.angular ? frequency * RadiansPerCycle : frequency,
                         .valid = trace.valid[p],
                         .selected = c == selected});
    }
    return marks;
}

// The counterpart of Imp_CursorMarks for the complex and gain-over-phase forms: none or two marks,
// the unselected one first. Cursors index the plane in stored order here, so the sorted path is
// not needed.
std::vector<PlotCursorMark> Fra_PlaneCursorMarks() {
    const PlotCursors& cursors = FraSettings.cursors;
    const bool fullScreen = ViewCode == View::NyquistFull || ViewCode == View::NicholsFull;
    if (!fullScreen || !cursors.on || FraResults.block.count <= 0 || FraSettings.limits.shown) return {};
    const PlanePoints plane =
        IsComplexView() ? AppView_PrepFraComplexData(FraResults) : AppView_PrepFraGainPhaseData(FraResults);
    // Besides giving the positions, this mapping writes the fitted ranges into the result block
    // once more.
    const PlotTrace trace = MapPlane(plane, IsComplexView() ? ComplexForm() : GainPhaseForm());
    const int count = static_cast<int>(plane.x.size());
    if (count == 0) return {};
    const int selected = cursors.selected == 2 ? 1 : 0;
    std::vector<PlotCursorMark> marks;
    // This order is part of the contract with MarksOf; changing it would swap the two cursors on
    // the plot.
    for (const int c : {1 - selected, selected}) {
        const auto p =
            static_cast<std::size_t>(std::clamp<int>(cursors.sample[static_cast<std::size_t>(c)], 0, count - 1));
        marks.push_back({.x = trace.x[p],
                         .y = trace.y[p],
                         .vertical = plane.y[p],
                         .horizontal = plane.x[p],
                         .valid = plane.valid[p],
                         .selected = c == selected});
    }
    return marks;
}

// Gives nothing when the count is zero, negative or above the capacity of the store. A count that
// is too large is refused rather than limited, since its last point could not be read.
std::optional<PointValues> Fra_LastPointValues() {
    const int count = FraResults.block.count;
    if (count <= 0 || count > SweepCapacity) return std::nullopt;
    const int last = count - 1;
    // Only the values are filled in below; the units stay as the type initialises them.
    PointValues point;
    const float gain = FraResults.at(static_cast<int>(FraArray::Gain), last);
    const float phase = FraResults.at(static_cast<int>(FraArray::Phase), last);
    const float radians = phase * std::numbers::pi_v<float> / 180;
    // Gain is in decibels of amplitude, hence the division by 20: -20 dB is a ratio of 0.1, and
    // with a phase of 60 degrees the real part becomes 0.05. The imaginary part is read from the
    // store, not computed.
    const float ratio = std::pow(10.0f, gain / 20);
    point.values = {FraResults.at(static_cast<int>(FraArray::Frequency), last), gain, phase, ratio * std::cos(radians),
                    FraResults.at(static_cast<int>(FraArray::Imaginary), last)};
    return point;
}

std::vector<std::string> Fra_InfoStripTexts() {
    const auto point = Fra_LastPointValues();
    // Without a point there are still three entries, so the number of lines in the strip does not
    // change.
    if (!point) return {"Frequency ---", "Gain ---", "Phase ---"};
    const auto& [values, units] = *point;
    // The choice is made on the unrounded size: -0.25 is written as -0.2500 and 12.5 as 12.50,
    // while 0.99999 still gets four decimals and reads 1.0000.
    const int gainDecimals = std::fabs(values[1]) < 1 ? GainDecimalsBelowOne : GainDecimals;
    return {"Frequency " + Fmt_SiValue(values[0], units[0], FrequencyDigits),
            "Gain " + Sweep_FixedText(values[1], gainDecimals, units[1]),
            "Phase " + Sweep_FixedText(values[2], GainDecimals, units[2])};
}

std::string Imp_QuantitySymbol(int quantity, int deviceType) {
    static constexpr std::array<const char*, 3> Primary{"R", "L", "C"};
    switch (static_cast<ImpQuantity>(quantity)) {
    // The device type picks R, L or C for 0, 1 or 2, and a number outside that range is limited to
    // the nearest of them.
    case ImpQuantity::Primary: return Primary[static_cast<std::size_t>(std::clamp(deviceType, 0, 2))];
    case ImpQuantity::Esr: return "ESR";
    case ImpQuantity::QualityFactor: return deviceType == 2 ? "D" : "Q";
    case ImpQuantity::Magnitude: return "Z";
    case ImpQuantity::Angle: return "\u03B8";
    }
    // Reached by a number that is not a known quantity, which then has an empty symbol.
    return "";
}

// Returns three rows in a fixed order, the frequency and then the y1 and y2 quantities, all for
// the last measured point. Before a measurement the rows keep their names and show dashes.
std::vector<std::string> Imp_ReadoutTexts() {
    const int count = ImpResults.block.count;
    const ImpAxisSetup& setup = ShownImpSetup();
    static constexpr std::array<const char*, ImpQuantityCount> Units{"", "Ohm", "", "Ohm", "\u00B0"};
    static constexpr std::array<const char*, 3> PrimaryUnits{"Ohm", "H", "F"};
    std::vector<std::string> rows;
    const bool measured = count > 0 && count <= SweepCapacity;
    rows.push_back("Frequency " + (measured ? Fmt_SiValue(ImpResults.at(0, count - 1), "Hz", FrequencyDigits) : "---"));
    for (const int quantity : {int{setup.y1Quantity}, int{setup.y2Quantity}}) {
        const int q = std::clamp(quantity, 0, ImpQuantityCount - 1);
        // The primary quantity takes its unit from the device, such as F for type 2; the others
        // have a fixed one, empty for the quality factor.
        const char* unit =
            q == 0 ? PrimaryUnits[std::min<std::size_t>(setup.deviceType, 2)] : Units[static_cast<std::size_t>(q)];
        // The arrays are read only for a count within the store; the 0 used otherwise is not
        // shown.
        const float value = measured ? ImpResults.at(q + 1, count - 1) : 0;
        rows.push_back(Imp_QuantitySymbol(q, setup.deviceType) + " " +
                       (measured
                            ? (q == static_cast<int>(ImpQuantity::Angle) ? Sweep_FixedText(value, GainDecimals, unit)
                                                                         : Fmt_SiValue(value, unit, FrequencyDigits))
                            : std::string("---")));
    }
    return rows;
}

// The width index is one less than the divisions per decade: 0 gives 1 and 15 gives 16. Both
// indices are limited, so a setting out of range gives the nearest axis and no read outside the
// table.
LogAxis Imp_AxisOf(int firstDecade, int widthIndex, bool angular) {
    return {.start = StartFrequencyTable[static_cast<std::size_t>(std::clamp<int>(firstDecade, 0, 8))],
            .divisionsPerDecade = static_cast<float>(std::clamp(widthIndex, 0, 15) + 1),
            .angular = angular};
}

// Shares the start frequencies with the impedance axis, but takes the width of a decade from the
// Bode table and not from the index plus one.
LogAxis Sweep_AxisOf(int firstDecade, int widthIndex, bool angular) {
    return {.start = StartFrequencyTable[static_cast<std::size_t>(std::clamp<int>(firstDecade, 0, 8))],
            .divisionsPerDecade = AppView_BodeDivisionsPerDecade(widthIndex),
            .angular = angular};
}

// Maps gain for trace 0 and phase for any other number. The scale's lowest value lies on the
// centre line: with a lowest value of 0 and a step of 20, a gain of 20 comes out one division
// above the centre. Rows are not limited to the plot here. The count is used as it stands, so it
// must be neither negative nor above the capacity.
PlotTrace AppView_PrepFraBodeData(const FraResultStore& results, int trace, const LogAxis& axis, AxisScale scale) {
    const int count = results.block.count;
    const int array = trace == 0 ? static_cast<int>(FraArray::Gain) : static_cast<int>(FraArray::Phase);
    PlotTrace points{std::vector<float>(static_cast<std::size_t>(count)),
                     std::vector<float>(static_cast<std::size_t>(count)),
                     std::vector<bool>(static_cast<std::size_t>(count))};
    // The store begins with the frequencies, so its first values serve as the horizontal input
    // without copying.
    const auto frequencies = std::span(results.values).first(static_cast<std::size_t>(count));
    AppView_MapLogFrequency(frequencies, points.x, axis);
    for (int point = 0; point < count; ++point) {
        const auto p = static_cast<std::size_t>(point);
        const float value = results.at(array, point);
        // An infinite or undefined value is marked invalid even if the store accepts it, because
        // its row is of no use for drawing.
        points.valid[p] = results.valid(array, point) && std::isfinite(value);
        // A step of zero or less is replaced by 1 to avoid dividing by zero. Rows grow downwards,
        // hence the subtraction.
        points.y[p] = PlotCentreY - (value - scale.lowest) / (scale.step > 0 ? scale.step : 1) * PixelsPerDivisionY;
    }
    return points;
}

// Unlike the Bode mapping this one puts the scale's lowest value on the bottom edge: with a lowest
// value of 0 and a step of 10, a value of 20 lies two divisions above it. The same limits on the
// count apply.
PlotTrace AppView_PrepImpedanceData(const ImpResultStore& results, int quantity, const LogAxis& axis, AxisScale scale) {
    const int count = results.block.count;
    PlotTrace points{std::vector<float>(static_cast<std::size_t>(count)),
                     std::vector<float>(static_cast<std::size_t>(count)),
                     std::vector<bool>(static_cast<std::size_t>(count))};
    AppView_MapLogFrequency(std::span(results.values).first(static_cast<std::size_t>(count)), points.x, axis);
    const float perDivision = scale.step > 0 ? scale.step : 1;
    for (int point = 0; point < count; ++point) {
        const auto p = static_cast<std::size_t>(point);
        const float value = results.at(quantity + 1, point);
        points.valid[p] = results.valid(quantity + 1, point) && std::isfinite(value);
        points.y[p] = PlotBottomY - (value - scale.lowest) / perDivision * PixelsPerDivisionY;
    }
    return points;
}

// Gives values and not pixels, as MapPlane has to fit the axes to them first. A gain of 0 dB at 0
// degrees gives a real part of 1. Invalid points are kept with their flag cleared, so an index
// means the same sample as in the store.
PlanePoints AppView_PrepFraComplexData(const FraResultStore& results) {
    PlanePoints plane;
    for (int point = 0; point < std::clamp(results.block.count, 0, SweepCapacity); ++point) {
        // The real part of the ratio, from gain and phase; the imaginary part is stored.
        const float ratio = std::pow(10.0f, results.at(static_cast<int>(FraArray::Gain), point) / 20);
        const float radians = results.at(static_cast<int>(FraArray::Phase), point) * std::numbers::pi_v<float> / 180;
        plane.x.push_back(ratio * std::cos(radians));
        plane.y.push_back(results.at(static_cast<int>(FraArray::Imaginary), point));
        plane.valid.push_back(results.valid(static_cast<int>(FraArray::Gain), point) &&
                              results.valid(static_cast<int>(FraArray::Phase), point));
    }
    return plane;
}

// Phase goes to the horizontal and gain to the vertical axis. One flag covers the pair, so a point
// counts as valid only if both of its values are.
PlanePoints AppView_PrepFraGainPhaseData(const FraResultStore& results) {
    PlanePoints plane;
    for (int point = 0; point < std::clamp(results.block.count, 0, SweepCapacity); ++point) {
        plane.x.push_back(results.at(static_cast<int>(FraArray::Phase), point));
        plane.y.push_back(results.at(static_cast<int>(FraArray::Gain), point));
        plane.valid.push_back(results.valid(static_cast<int>(FraArray::Gain), point) &&
                              results.valid(static_cast<int>(FraArray::Phase), point));
    }
    return plane;
}

View Sweep_ViewForMenus(bool fullScreen) {
    // The complex-plane and gain-over-phase forms come only from a recalled setup; the menus offer the Bode plot.
    static constexpr std::array<std::array<View, 2>, 3> FraViews{{{View::BodeStrip, View::BodeFull},
                                                                  {View::NyquistStrip, View::NyquistFull},
                                                                  {View::NicholsStrip, View::NicholsFull}}};
    // The frequency-response menus are asked first. A stored plot form above 2 is treated as 2,
    // which keeps the index within the table.
    if (InFraMenus()) return FraViews[std::min<std::size_t>(FraSettings.plotForm, 2)][fullScreen ? 1 : 0];
    if (InImpMenus()) return fullScreen ? View::ImpedanceFull : View::ImpedanceStrip;
    return View::Scope;
}

void AppView_DrawFraBode(DrawableId window, PlotPass pass) {
    // The labels' letters are blended into what lies under them: over erased cursors their columns start afresh.
    if (pass == PlotPass::OverErasedCursors)
        for (const BodeLabelColumn& column : BodeLabelColumns)
            Gui_FillBox(window, PlotBackground, BodeLabelBox(column));
    // Follows the clearing of the label columns because it puts the grid back where the fill
    // removed it; in the reverse order the grid would be missing under the labels.
    ClearPlot(window, pass);
    DrawLogFrequencyLines(window, FraAxis().divisionsPerDecade, false);
    DrawBode(window);
}

// Uses the square grid of its own and not the one that belongs to the window, and needs no
// frequency lines.
void AppView_DrawFraComplex(DrawableId window, PlotPass pass) {
    if (pass == PlotPass::Whole) Gui_FillBox(window, PlotBackground, {0, 0, PlotWidth, PlotHeight});
    Disp_DrawGrid(window, SquarePlotGrid(), 0, 0);
    DrawPlane(window, AppView_PrepFraComplexData(FraResults), ComplexForm());
}

void AppView_DrawFraGainPhase(DrawableId window, PlotPass pass) {
    ClearPlot(window, pass);
    DrawPlane(window, AppView_PrepFraGainPhaseData(FraResults), GainPhaseForm());
}

void AppView_DrawImpedancePlot(DrawableId window, PlotPass pass) {
    // Must give the same width as Imp_AxisOf, or the frequency lines would not lie under the
    // points.
    const float divisionsPerDecade = static_cast<float>(std::clamp<int>(ImpSettings.decadeWidthIndex, 0, 15) + 1);
    ClearPlot(window, pass);
    DrawLogFrequencyLines(window, divisionsPerDecade, true);
    // The strip view's background is kept apart too: the rows that the information strip covers are restored from it.
    if (pass == PlotPass::Whole && ViewCode == View::ImpedanceStrip) {
        Gui_FillBox(Gui_PixmapPlot[ImpedanceBackgroundPlot], PlotBackground, {0, 0, PlotWidth, PlotHeight});
        if (const GridImage* grid = Disp_GridOf(window))
            Disp_DrawGrid(Gui_PixmapPlot[ImpedanceBackgroundPlot], *grid, 0, 0);
        DrawLogFrequencyLines(Gui_PixmapPlot[ImpedanceBackgroundPlot], divisionsPerDecade, true);
    }
    DrawImpedance(window);
}

namespace {

// The cursors of a full-screen plot that the knob moves, with the points they walk.
struct CursorTarget {
    PlotCursors& cursors;
    PlotSpan visible;
    bool& reanchorRequest;
    const CursorPath& path;
    int lastColumn;
};

// Nothing is returned for a strip view, while the limits menu is open, with the cursors off or
// without results. Cursors, request and path are references to the shared state, so a step changes
// the settings directly; the visible span is held by value.
std::optional<CursorTarget> FullScreenCursors() {
    if (ViewCode == View::ImpedanceFull) {
        if (MenuState.bottom == BottomMenu::ImpedanceLimits || !ImpSettings.cursors.on || ImpResults.block.count <= 0)
            return std::nullopt;
        return CursorTarget{ImpSettings.cursors, ImpSettings.visible, ImpReanchorRequest, ImpCursorPath,
                            CursorLastColumn};
    }
    const bool bode = ViewCode == View::BodeFull, complex = ViewCode == View::NyquistFull;
    if (!bode && !complex && ViewCode != View::NicholsFull) return std::nullopt;
    if (MenuState.bottom == BottomMenu::FraLimits || !FraSettings.cursors.on || FraResults.block.count <= 0)
        return std::nullopt;
    // Settings, requests and paths are kept per form, and one index must pick all three, or the
    // cursors would walk the points of another plot.
    const std::size_t form = bode ? FraBodeForm : complex ? FraComplexForm : FraGainPhaseForm;
    return CursorTarget{FraSettings.cursors, FraSettings.visible[form], FraReanchorRequest[form], FraCursorPaths[form],
                        complex ? SquarePlotWidth - 1 : CursorLastColumn};
}

// After a re-plot the cursors of a full-screen plot come back onto the points it shows.
void RefreshCursors() {
    if (const std::optional<CursorTarget> target = FullScreenCursors())
        AppView_RefreshCursorsOnPath(target->cursors, target->visible, target->reanchorRequest, target->path,
                                     target->lastColumn);
}

}  // namespace

// Returns false when there is no plot cursor to move, otherwise what the step itself reports. It
// walks the path left by the last drawing, so a replot must have taken place since the data
// changed.
bool Sweep_StepPlotCursor(int count) {
    const std::optional<CursorTarget> target = FullScreenCursors();
    return target && AppView_StepCursorOnPath(target->cursors, count, target->visible, target->reanchorRequest,
                                              target->path, target->lastColumn);
}

// Redraws the current sweep view from the stored results and does nothing in other views. The
// branch for the plain frequency-response test comes after the two plane forms, since those are
// frequency-response views as well and would otherwise be drawn as Bode plots.
void Sweep_Replot(PlotPass pass) {
    if (!AppView_IsFraView() && !AppView_IsImpedanceView()) return;
    const DrawableId window = AppPlotWindow(ViewCode);
    if (window == DrawableId::None) return;
    // Done before the plot underneath is painted over.
    Sweep_LiftDifferenceBoxes(window);
    if (IsComplexView()) {
        AppView_DrawFraComplex(window, pass);
    } else if (IsGainPhaseView()) {
        AppView_DrawFraGainPhase(window, pass);
    } else if (AppView_IsFraView()) {
        AppView_DrawFraBode(window, pass);
    } else {
        AppView_DrawImpedancePlot(window, pass);
        Imp_ZoomWindowService();
    }
    // Needs the path and the re-anchor request of the drawing above. The marks and readouts come
    // after it because they use the cursor samples that it may have moved.
    RefreshCursors();
    DrawCursorMarks(window);
    Sweep_DrawReadouts();
}

// Raises a bit and returns without drawing, so repeated requests before the refresh merge into
// one. A change to the points needs this request; the one below is for the cursors alone.
void Sweep_RequestPlotRedraw() { OverlayRefreshBits.raise(OverlayRefresh::AppPlot); }
void Sweep_RequestCursorRedraw() { OverlayRefreshBits.raise(OverlayRefresh::AppCursors); }

// Gives the style and background that suit the view, with the positions and the selection left for
// the caller to fill in. For the complex view the line length is 321, the side of its square grid.
PlotCursorMarks Sweep_ViewMarks(DrawableId window) {
    switch (ViewCode) {
    case View::BodeFull: return {.style = CursorStyle::TwoRows, .background = Disp_GridOf(window)};
    case View::NyquistFull:
        return {.lineLength = SquarePlotWidth + 1, .style = CursorStyle::LevelOnly, .background = &SquarePlotGrid()};
    case View::NicholsFull: return {.style = CursorStyle::LevelOnly, .background = Disp_GridOf(window)};
    default: return {.background = Disp_GridOf(window)};
    }
}

// Returns false and leaves all scales alone unless a Bode view is on screen; the plane forms fit
// their axes at each drawing.
bool Fra_AutoscaleBode() {
    if (ViewCode != View::BodeStrip && ViewCode != View::BodeFull) return false;
    Fra_AutoscaleTraces();
    Fra_AutoscaleFrequencyAxis(false);
    return true;
}

// Draws nothing itself in spite of its name, and neither does the next one: both ask for a redraw
// of the whole plot.
void Fra_DrawBodeBackground() { Sweep_RequestPlotRedraw(); }
void Imp_DrawPlotBackground() { Sweep_RequestPlotRedraw(); }

// Compares the view that the menus call for with the one on screen and carries out the change.
// Going from the strip to the full Bode view changes the code and requests a redraw without either
// layout switch, while going from Bode to impedance leaves one application and enters the other.
void Fra_CheckView() {
    // Each application remembers its own page. The impedance page is read when no
    // frequency-response menu is open, which does no harm in other menus because the wanted view
    // is then the scope.
    const bool fullScreen = InFraMenus() ? FraSettings.analysisPage != 0 : ImpSettings.analysisPage != 0;
    const View wanted = Sweep_ViewForMenus(fullScreen);
    const bool sweepView = AppView_IsFraView() || AppView_IsImpedanceView();
    // Keeps the ordinary scope, and other views outside the sweeps, from being touched.
    if (wanted == View::Scope && !sweepView) return;
    // With no bottom menu open the frequency response keeps the screen: its strip view then shows the last point,
    // and its keys open the menus again.
    const bool noMenu = MenuState.bottom == BottomMenu::None && MenuState.pendingBottom == BottomMenu::None;
    if (wanted == View::Scope && noMenu && AppView_IsFraView()) return;
    if (wanted == ViewCode) return;
    // Remembered before ViewCode changes, as the same questions are asked again afterwards to tell
    // whether an application was entered.
    const bool wasFra = AppView_IsFraView(), wasImp = AppView_IsImpedanceView();
    // Leaving is handled while the old view code is still in force and entering after the new one
    // is set, so each switch runs with the code of its own view.
    if (wasFra && !IsFraViewCode(wanted)) Fra_LayoutSwitch(false);
    if (wasImp && !IsImpViewCode(wanted)) Imp_LayoutSwitch(false);
    ViewCode = wanted;
    if (!wasFra && AppView_IsFraView()) Fra_LayoutSwitch(true);
    if (!wasImp && AppView_IsImpedanceView()) Imp_LayoutSwitch(true);
    // Raised last, when the view code and the channels are already in their new state.
    LayoutRequestFlags.raise(LayoutRequest::Switch);
    Sweep_RequestPlotRedraw();
}

void Fra_LayoutSwitch(bool entering) {
    if (!entering) {
        // Done on leaving, so that the next visit opens the page itself and not one of its entry
        // windows.
        ForgetEntryMenu(BottomMenu::FraMain);
        return Menu_LeaveXYView(SideMenu::None, 0);
    }
    // Only the two sources are shown, the input on top.
    const int input = FraSettings.inputChannel % MaxChannels, output = FraSettings.outputChannel % MaxChannels;
    // Channels already off are skipped, so no needless display change is made for them.
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel)
        if (channel != input && channel != output && Channels[static_cast<std::size_t>(channel)].display)
            Chan_SetDisplay(channel, false);
    // The input is switched on after the output. If both settings name the same channel, the
    // second pass finds it already shown and does nothing.
    for (const int channel : {output, input})
        if (!Channels[static_cast<std::size_t>(channel)].display) Chan_SetDisplay(channel, true);
    // Has to be set before the next call, which raises whichever source is selected.
    DisplaySettings.selectedTrace = ChannelSource(input);
    Disp_RaiseSelectedSource();
    Chan_UpdateTraceOrder();
    // Comes after all changes to the channels, so the restarted acquisition works with the final
    // set.
    Acq_RestartAndWait();
    Disp_ProcessWindowCloseRequests();
    Sweep_RequestPlotRedraw();
    if (FraSettings.analysisPage != 0) Disp_RequestPanelsRepaint();
}

// Unlike the frequency response, this leaves the displayed channels as they are. Entering the
// strip view needs nothing more, and the full page asks for its panels to be painted.
void Imp_LayoutSwitch(bool entering) {
    if (!entering) return ForgetEntryMenu(BottomMenu::ImpedanceMain);
    if (ImpSettings.analysisPage != 0) Disp_RequestPanelsRepaint();
}

// Asks for one key and the plot; the redraw itself follows later.
void Fra_RequestMenuUpdate() {
    Menu_RequestBottomItemRedraw(1);
    Sweep_RequestPlotRedraw();
}
void Imp_RequestMenuUpdate() {
    // The keys that a run greys or ungreys, and the Start/Stop key selected.
    for (const int key : {1, 3, 5, 6, 7}) Menu_RequestBottomItemRedraw(key);
    Menu_SelectBottomKey(BottomMenu::ImpedanceMain, SweepStartStopKey);
    Sweep_RequestPlotRedraw();
}

namespace {

constexpr int PreparedShare = 300, DoneShare = 1000;  // per mille of the progress bar
constexpr auto ProgressPause = std::chrono::milliseconds(200);

// The plot data of a view are made from the result store behind a progress box.
void PrepareWithProgress(bool& prepared) {
    // Blocks the caller for at least 400 ms in two pauses, so that both stages of the bar can be
    // seen. No points are computed here: the flag is set and a redraw requested, and the drawing
    // maps the results when it runs.
    Msg_SetBoxText(Message::PleaseWait, BoxMode::Progress);
    Msg_DrawBox();
    Msg_ShowProgress(PreparedShare);
    platform::Sleep(ProgressPause);
    prepared = true;
    Sweep_RequestPlotRedraw();
    Msg_ShowProgress(DoneShare);
    platform::Sleep(ProgressPause);
    Msg_CloseBox();
}

}  // namespace

// Passes the flag of its own run by reference, so the two applications are marked as prepared
// independently.
void Fra_PrepareView() { PrepareWithProgress(FraRun.dataPrepared); }
void Imp_PrepareView() { PrepareWithProgress(ImpRun.dataPrepared); }

// Puts the unit directly after the number: 12.5 with 2 decimals and "dB" gives 12.50dB. A text
// longer than 47 characters is cut off, and the unit must be a valid string, though it may be
// empty.
std::string Sweep_FixedText(float value, int decimals, const char* unit) {
    std::array<char, 48> text{};
    std::snprintf(text.data(), text.size(), "%.*f%s", decimals, double{value}, unit);
    return text.data();
}
