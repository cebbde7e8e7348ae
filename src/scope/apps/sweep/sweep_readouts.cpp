/*
 * Draws the small windows that lie over the sweep plots: the information strip, the cursor
 * readouts, the cursor difference boxes, the axis title tags and the table beside the complex
 * plane. Window handles and the table's values are kept in file-level variables.
 * Sweep_DrawReadouts repaints a group of them, and several drawing functions close their own
 * window when the current view does not want it. Fra_ViewService compares the present view and
 * menus with the state of its last call, opens and closes the strip, serves waiting start and
 * autoscale requests, and closes the remaining windows outside both applications. The key filter
 * answers the keys while no bottom menu is open.
 */
#include "scope/apps/sweep/sweep_readouts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "base/number_format.h"
#include "base/text.h"
#include "platform/kit/kit.h"
#include "scope/apps/sweep/bode_scale.h"
#include "scope/apps/sweep/sweep_analysis.h"
#include "scope/apps/sweep/sweep_axes.h"
#include "scope/apps/sweep/sweep_results.h"
#include "scope/apps/sweep/sweep_run.h"
#include "scope/apps/sweep/sweep_view.h"
#include "scope/apps/view/axis_map.h"
#include "scope/apps/view/axis_strips.h"
#include "scope/core/view_code.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/footprint.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/storage/setup/sweep_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

constexpr GrColour StripFill = Colour::ScreenBackground;
constexpr GrColour BoxFill = Colour::DarkGrey;
constexpr GrColour IdleFill = Rgb(24, 24, 24), RunningFill = Rgb(49, 49, 49);
constexpr GrColour Outline = Rgb(74, 74, 74), Groove = Colour::PanelDark;
constexpr GrColour White = Colour::White, Black = Colour::Black;
constexpr GrColour CursorSelected = Rgb(0, 255, 0);
constexpr GrColour ReadoutBright = Colour::Silver, ReadoutDim = Colour::Grey;
constexpr GrBox InfoStripBox{12, 440, 776, 37};
constexpr GrBox BodeReadoutBox{24, 363, 637, 59};
constexpr GrBox ImpReadoutBox{24, 363, 621, 39};
constexpr int ValueDigits = 4;

DrawableId InfoStrip = DrawableId::None;
// Changed in Fra_ViewService alone, which copies it to the settings; Sweep_DrawReadouts repaints
// the strip while it is set.
bool InfoStripShown = false;
DrawableId BodeReadout = DrawableId::None;
DrawableId ImpReadout = DrawableId::None;
// In both pairs, slot 0 is the orange tag and slot 1 the blue one.
std::array<DrawableId, 2> FraTags{};
std::array<DrawableId, 2> ImpTags{};

// A gain below 1 dB in magnitude keeps four decimals.
std::string GainText(float gain) { return Sweep_FixedText(gain, std::fabs(gain) < 1 ? 4 : 2, "dB"); }

// Draws without a background, so the caller must have filled the area first or old glyphs show
// through. The text context is shared, so its colour and background mode stay changed afterwards.
void Text(DrawableId window, int x, int y, GrColour colour, const std::string& text) {
    GrSetGCForeground(Gui_GcText, colour);
    GrSetGCUseBackground(Gui_GcText, false);
    Gui_DrawText(window, Gui_GcText, x, y, text, TextMode::Uncut);
}

bool IsStripView() {
    return ViewCode == View::BodeStrip || ViewCode == View::NyquistStrip || ViewCode == View::NicholsStrip;
}
// A menu that is still pending counts as open, so the strip does not appear just before a menu
// takes its place.
bool NoBottomMenu() { return MenuState.bottom == BottomMenu::None && MenuState.pendingBottom == BottomMenu::None; }

// A tag of the axis titles: a coloured box with its text in black.
void Tag(DrawableId& window, GrBox box, GrColour colour, const std::string& text) {
    EnsureWindow(window, LayoutPageWindow, box, colour);
    GrMapWindow(window);
    GrRaiseWindow(window);
    Gui_FillBox(window, colour, {0, 0, box.width, box.height});
    Text(window, 1, 15, Black, text);
}

void CloseAll(std::array<DrawableId, 2>& windows) {
    for (DrawableId& window : windows) Gui_DestroyWindow(window);
}

}  // namespace

void Fra_DrawInfoStrip() {
    // Leaving a strip view does not close the window here; Fra_ViewService does that.
    if (!IsStripView()) return;
    EnsureWindow(InfoStrip, LayoutPageWindow, InfoStripBox, StripFill);
    GrMapWindow(InfoStrip);
    GrRaiseWindow(InfoStrip);
    const DrawableId w = InfoStrip;
    Gui_FillBox(w, StripFill, {0, 0, InfoStripBox.width, InfoStripBox.height});
    // The boxes stand at 0, 1 and 6 times 112 pixels, in step with the keys Bottom1, Bottom2 and
    // Bottom7, which Fra_StripViewKeyFilter answers while the strip shows.
    for (const int x : {0, 112, 672}) Gui_DrawBevelBox(w, BoxFill, x, 1, 110, 36);
    const bool running = FraSettings.running != 0;
    const GrColour fill = running ? RunningFill : IdleFill;
    // The state text and the enter symbol are dimmed during a sweep, when the key filter does not
    // open a menu from the strip.
    const GrColour symbol = running ? Outline : White;
    Gui_FillBox(w, Outline, {4, 5, 104, 28});
    Gui_FillBox(w, fill, {5, 6, 100, 26});
    GrSetGCForeground(Gui_GcDraw, White);
    GrEllipse(w, Gui_GcDraw, 55, 18, 5, 5);
    // A square, the stop sign, shows during a sweep; otherwise a triangle, the start sign. It
    // names what the first key will do, as that key switches between the two.
    if (running) {
        GrFillRect(w, Gui_GcDraw, 53, 16, 5, 5);
    } else {
        // The first loop widens the triangle from y 14 to its tip at x 58, y 18; the second comes
        // up from y 22 and ends at y 19, so the middle row is drawn once.
        for (int row = 0; row <= 4; ++row) GrLine(w, Gui_GcDraw, 54, 14 + row, 54 + row, 14 + row);
        for (int row = 0; row < 4; ++row) GrLine(w, Gui_GcDraw, 54, 22 - row, 54 + row, 22 - row);
    }
    // The state is centred in its box, where the longest translations only just fit.
    constexpr GrBox StateBox{116, 5, 102, 27};
    Gui_FillBox(w, fill, StateBox);
    const std::string state = Translate(running ? N_("Running") : N_("Stopped"));
    // A text 60 pixels wide starts at 116 + 42 / 2 = 137. One wider than the box starts at the
    // left edge and not before it.
    Text(w, StateBox.x + std::max(0, (StateBox.width - GrTextWidth(Gui_LanguageFont, state)) / 2), 24, symbol, state);
    Gui_FillBox(w, fill, {676, 5, 102, 26});
    GrSetGCForeground(Gui_GcDraw, symbol);
    // The enter symbol: a triangle pointing left and a hook up to the right.
    for (int row = 0; row <= 4; ++row) GrLine(w, Gui_GcDraw, 720 - (4 - row), 9 + row, 720, 9 + row);
    for (int row = 0; row < 4; ++row) GrLine(w, Gui_GcDraw, 720 - row, 18 - row, 720, 18 - row);
    GrLine(w, Gui_GcDraw, 721, 14, 736, 14);
    GrLine(w, Gui_GcDraw, 736, 13, 736, 27);
    GrSetGCForeground(Gui_GcDraw, Groove);
    GrLine(w, Gui_GcDraw, 391, 4, 391, 32);
    GrSetGCForeground(Gui_GcDraw, BoxFill);
    GrLine(w, Gui_GcDraw, 392, 4, 392, 32);

    Text(w, 253, 17, White, Translate(N_("Frequency")));
    Text(w, 440, 17, SweepOrange, Translate(N_("Gain")));
    Text(w, 440, 34, SweepBlue, Translate(N_("Phase")));
    // The values start after the wider title, measured in the font it is drawn with: a translated title is longer.
    constexpr int TitleColumn = 56;
    const int titles = std::max(GrTextWidth(Gui_LanguageFont, Translate(N_("Gain"))),
                                GrTextWidth(Gui_LanguageFont, Translate(N_("Phase"))));
    // Titles up to 48 pixels wide keep the values at x 496; one of 60 pixels moves them to 440 +
    // 68 = 508.
    const int column = 440 + std::max(TitleColumn, titles + 8);
    // Without a last point the three values show dashes, so the strip can be drawn before a sweep
    // has produced anything.
    const auto point = Fra_LastPointValues();
    Text(w, 253, 34, White, point ? Fmt_SiValue(point->values[0], "Hz", ValueDigits) : "---");
    Text(w, column, 17, SweepOrange, point ? GainText(point->values[1]) : "---");
    Text(w, column, 34, SweepBlue, point ? Sweep_FixedText(point->values[2], 2, "\u00B0") : "---");
}

void Fra_DrawBodeReadout() {
    const PlotCursors& cursors = FraSettings.cursors;
    const int count = FraResults.block.count;
    // The test for an empty result also protects the clamps below, whose upper limit would
    // otherwise be -1, under their lower limit.
    if (ViewCode != View::BodeFull || !cursors.on || count == 0 || FraRun.record == SweepRecordState::None)
        return Fra_CloseBodeReadout();
    EnsureWindow(BodeReadout, LayoutPageWindow, BodeReadoutBox);
    GrMapWindow(BodeReadout);
    GrRaiseWindow(BodeReadout);
    const DrawableId w = BodeReadout;
    Gui_FillBox(w, SeeThroughColour, {0, 0, BodeReadoutBox.width, BodeReadoutBox.height});
    Gui_DrawStyleBox(w, BoxStyle::BlackGraticuleEdge, 0, 0, BodeReadoutBox.width, BodeReadoutBox.height);
    constexpr int X0 = 8;
    // A stored cursor may lie beyond the present result: sample 250 with 100 points reads point
    // 99. The stored position itself is left alone.
    const std::array<int, 2> points{std::clamp<int>(cursors.sample[0], 0, count - 1),
                                    std::clamp<int>(cursors.sample[1], 0, count - 1)};
    const auto value = [](FraArray array, int point) { return FraResults.at(static_cast<int>(array), point); };
    const auto row = [&](int y, float gain, float phase, float frequency) {
        Text(w, X0 + 12, y, White, ":");
        Text(w, X0 + 26, y, White, "(");
        Text(w, X0 + 34, y, SweepOrange, GainText(gain));
        Text(w, X0 + 114, y, White, ",");
        Text(w, X0 + 130, y, SweepBlue, Sweep_FixedText(phase, 2, "\u00B0"));
        Text(w, X0 + 186, y, White, ",");
        Text(w, X0 + 202, y, White, Fmt_SiValue(frequency, "Hz", ValueDigits));
        Text(w, X0 + 266, y, White, ")");
    };
    for (int c = 0; c < 2; ++c) {
        const int y = 18 + 18 * c;
        // The selected value 2 marks the second cursor; other values mark the first, so one row is
        // highlighted whatever the setting holds.
        const bool selected = (cursors.selected == 2 ? 1 : 0) == c;
        Text(w, X0 - 2, y, selected ? CursorSelected : White, std::to_string(c + 1));
        const int p = points[static_cast<std::size_t>(c)];
        row(y, value(FraArray::Gain, p), value(FraArray::Phase, p), value(FraArray::Frequency, p));
        if (cursors.readoutOption) {
            Text(w, X0 + 282, y, SweepOrange, "gm");
            Text(w, X0 + 302, y, White, ":");
            Text(w, X0 + 316, y, White, "--------");
            Text(w, X0 + 382, y, White, ",");
            Text(w, X0 + 398, y, SweepBlue, "pm");
            Text(w, X0 + 418, y, White, ":");
            Text(w, X0 + 432, y, White, "--------");
        }
    }
    // The difference row, under a small triangle.
    GrSetGCForeground(Gui_GcDraw, White);
    // The integer step dy * 5 / 8 moves both ends inwards, from 10 pixels apart at the base to a
    // single point at dy 8.
    for (int dy = 0; dy <= 8; ++dy) GrLine(w, Gui_GcDraw, X0 - 1 + dy * 5 / 8, 52 - dy, X0 + 9 - dy * 5 / 8, 52 - dy);
    const float dGain = std::fabs(value(FraArray::Gain, points[0]) - value(FraArray::Gain, points[1]));
    const float dPhase = std::fabs(value(FraArray::Phase, points[0]) - value(FraArray::Phase, points[1]));
    const float dFrequency = std::fabs(value(FraArray::Frequency, points[0]) - value(FraArray::Frequency, points[1])) *
                             (FraSettings.angularFrequency ? AngularFactor : 1);
    row(54, dGain, dPhase, dFrequency);
    if (cursors.readoutOption) {
        // Two cursors on the same frequency give 0 here, which avoids a division by zero. A gain
        // difference of 6 over a frequency difference of 300 gives 0.02.
        const auto per = [&](float d) { return Sweep_FixedText(dFrequency > 0 ? d / dFrequency : 0, 6, ""); };
        Text(w, X0 + 282, 54, SweepOrange, "g/f");
        Text(w, X0 + 310, 54, White, ":");
        Text(w, X0 + 322, 54, White, per(dGain));
        Text(w, X0 + 388, 54, White, ",");
        Text(w, X0 + 404, 54, SweepBlue, "p/f");
        Text(w, X0 + 432, 54, White, ":");
        Text(w, X0 + 444, 54, White, per(dPhase));
    }
}

void Fra_CloseBodeReadout() { Gui_DestroyWindow(BodeReadout); }

void Imp_DrawReadout() {
    // Imp_CloseReadout takes the difference boxes with it, in a frequency response view too, so
    // whoever wants them must draw them after this call.
    if (ViewCode != View::ImpedanceFull) return Imp_CloseReadout();
    EnsureWindow(ImpReadout, LayoutPageWindow, ImpReadoutBox);
    GrMapWindow(ImpReadout);
    GrRaiseWindow(ImpReadout);
    const DrawableId w = ImpReadout;
    Gui_FillBox(w, SeeThroughColour, {0, 0, ImpReadoutBox.width, ImpReadoutBox.height});
    Gui_DrawStyleBox(w, BoxStyle::BlackGraticuleEdge, 0, 0, ImpReadoutBox.width, ImpReadoutBox.height);
    const ImpAxisSetup& setup = Imp_PageSetup();
    // One string holds the titles of a whole row, with gaps that the value columns below must hit;
    // a change of spacing here needs new column positions. Device types above 2 share the third
    // string.
    static constexpr std::array<const char*, 3> Labels{
        "Freq:          R:          ESR:          Q:          Z:          %s:",
        "Freq:          L:          ESR:          Q:          Z:          %s:",
        "Freq:          C:          ESR:          D:          Z:          %s:"};
    std::array<char, 96> label{};
    std::snprintf(label.data(), label.size(), Labels[std::min<std::size_t>(setup.deviceType, 2)], "\u03B8");
    const int count = ImpResults.block.count;
    const PlotCursors& cursors = ImpSettings.cursors;
    // One x position for each impedance quantity; the loop below runs to ImpQuantityCount, which
    // must not exceed the five entries.
    static constexpr std::array<int, 5> Columns{146, 258, 354, 450, 546};
    for (int c = 0; c < 2; ++c) {
        const int y = 15 + 18 * c;
        const GrColour colour = c == 0 ? ReadoutBright : ReadoutDim;
        Text(w, 5, y, colour, label.data());
        // An empty result is marked by -1, which shows dashes, since a clamp to count - 1 would
        // have no valid range.
        const int point = count > 0 ? std::clamp<int>(cursors.sample[static_cast<std::size_t>(c)], 0, count - 1) : -1;
        const auto shown = [&](int array, const char* unit) -> std::string {
            if (point < 0) return "---";
            // A question mark stands for a point that exists but whose quantity is not valid,
            // unlike the dashes for no point at all.
            if (!ImpResults.valid(array, point)) return "?";
            // Array 0 is the frequency, so it alone is scaled for angular frequency. The
            // quantities follow from array 1, hence q + 1 in the loop below.
            const float scale = array == 0 && ImpSettings.angularFrequency ? AngularFactor : 1;
            return Fmt_SiValue(ImpResults.at(array, point) * scale, unit, ValueDigits);
        };
        Text(w, 50, y, colour, shown(0, ""));
        for (int q = 0; q < ImpQuantityCount; ++q)
            Text(w, Columns[static_cast<std::size_t>(q)], y, colour, shown(q + 1, ""));
    }
}

namespace {

DrawableId ValueDifferenceBox = DrawableId::None, FrequencyDifferenceBox = DrawableId::None;
constexpr GrColour DifferenceFill = Colour::Grey;
constexpr int DifferenceDepth = 13, DifferenceHeight = 11, DifferencePadding = 6;
constexpr int Y1DifferenceX = 36, Y2DifferenceX = 751, DifferenceTopLimit = 18, DifferenceBottomLimit = 337;
constexpr int FrequencyDifferenceY = 315, DifferenceLeftLimit = 25, DifferenceRightLimit = 774;
constexpr int PlotTop = 17, PlotLeftOnScreen = 25;
constexpr int UpwardAngle = -900, DownwardAngle = 900;
constexpr const char* DifferenceSign = "\u0394";

// The member pointer picks the vertical or the horizontal value, so both boxes share this text.
// The difference is shown without its sign, and as a question mark when either mark is not valid.
std::string DifferenceText(const PlotCursorMark& a, const PlotCursorMark& b, float PlotCursorMark::*value) {
    if (!a.valid || !b.valid) return std::string(DifferenceSign) + "?";
    return DifferenceSign + Fmt_SiValue(std::fabs(b.*value - a.*value), "", ValueDigits);
}

int DifferenceLength(const std::string& text) { return AppView_TextWidth(text) + DifferencePadding; }

// Created where it is missing, otherwise moved and resized there; shown, cleared to its grey.
void PlaceDifferenceBox(DrawableId& window, GrBox box) {
    if (!Gui_WindowExists(window)) {
        window = GrNewWindowEx(LayoutPageWindow, box, DifferenceFill);
    } else {
        GrResizeWindow(window, box.width, box.height);
        GrMoveWindow(window, box.x, box.y);
    }
    GrMapWindow(window);
    GrRaiseWindow(window);
    Gui_FillBox(window, DifferenceFill, {0, 0, box.width, box.height});
}

// A box of the difference of the two cursors' values beside the active quantity's strip, along it.
void DrawValueDifference(const PlotCursorMark& a, const PlotCursorMark& b, bool y1) {
    const std::string text = DifferenceText(a, b, &PlotCursorMark::vertical);
    const int length = DifferenceLength(text);
    const int centre = static_cast<int>(std::lround((a.y + b.y) / 2)) + PlotTop;
    // The box is centred between the cursors and then held beside the plot. With marks at y 100
    // and 200 the centre is 150 + 17 = 167, and a length of 50 puts the top at 142; the lowest top
    // for that length is 337 - 50 = 287.
    const int top = std::clamp(centre - length / 2, DifferenceTopLimit, DifferenceBottomLimit - length);
    PlaceDifferenceBox(ValueDifferenceBox, {y1 ? Y1DifferenceX : Y2DifferenceX, top, DifferenceDepth, length});
    GrSetGCForeground(Gui_GcDraw, CursorSelected);
    const int middle = length / 2, half = AppView_TextWidth(text) / 2;
    // Beside Y1 the text starts at its lower end and reads upwards; beside Y2 it starts at its
    // upper end and reads downwards. Both starts lie half the text width from the middle, which
    // centres it along the box.
    Gui_DrawTextRotated(ValueDifferenceBox, Gui_GcDraw, text, y1 ? 0 : DifferenceDepth - 1,
                        y1 ? middle + half : middle - half, y1 ? UpwardAngle : DownwardAngle);
}

// A box of the difference of the two cursors' frequencies, above the frequency strip.
void DrawFrequencyDifference(const PlotCursorMark& a, const PlotCursorMark& b) {
    const std::string text = DifferenceText(a, b, &PlotCursorMark::horizontal);
    const int length = DifferenceLength(text);
    const int centre = static_cast<int>(std::lround((a.x + b.x) / 2)) + PlotLeftOnScreen;
    // The right limit is reduced by the length, so a longer text moves the box left and its end
    // stays at or before x 774.
    const int left = std::clamp(centre - length / 2, DifferenceLeftLimit, DifferenceRightLimit - length);
    PlaceDifferenceBox(FrequencyDifferenceBox, {left, FrequencyDifferenceY, length, DifferenceHeight});
    GrSetGCForeground(Gui_GcAux, CursorSelected);
    Gui_DrawTextAuxFontAligned(FrequencyDifferenceBox, Gui_GcAux, text, length / 2, -1, TextMode::Centred);
}

}  // namespace

void Sweep_DrawDifferenceBoxes() {
    const bool impedance = AppView_IsImpedanceView();
    const std::vector<PlotCursorMark> marks = impedance ? Imp_CursorMarks() : Fra_PlaneCursorMarks();
    // A difference needs both cursors; with any other number of marks, boxes left from an earlier
    // drawing are closed.
    if (marks.size() != 2) return Sweep_CloseDifferenceBoxes();
    // The frequency response uses the Y1 side throughout, while an impedance view follows the axis
    // that is active.
    DrawValueDifference(marks[0], marks[1], !impedance || Imp_PageSetup().activeAxis == 0);
    DrawFrequencyDifference(marks[0], marks[1]);
}

// Takes the boxes off the screen and repaints the plot beneath them from its stored grid
// background. The windows are unmapped and not destroyed, so PlaceDifferenceBox can show them
// again.
void Sweep_LiftDifferenceBoxes(DrawableId plot) {
    const GrWindowInfo place = GrGetWindowInfo(plot);
    const GridImage* grid = Sweep_ViewMarks(plot).background;
    for (const DrawableId box : {ValueDifferenceBox, FrequencyDifferenceBox}) {
        const GrWindowInfo info = GrGetWindowInfo(box);
        if (!info.mapped) continue;
        GrUnmapWindow(box);
        // Where the box stood, in the plot's own pixels; the rest of it lay beside the plot.
        const int left = std::max(info.x - place.x, 0), top = std::max(info.y - place.y, 0);
        // Only the part over the plot is restored. With the plot at x 25, a box at x 20 and 100
        // wide covers plot pixels 0 to 94, so left is 0 and right is 95.
        const int right = std::min(info.x - place.x + info.width, place.width);
        const int bottom = std::min(info.y - place.y + info.height, place.height);
        // Without a usable grid, or with no overlap, the box is still hidden but the plot is not
        // repainted.
        if (!grid || !grid->usable() || right <= left || bottom <= top) continue;
        const GrBox under{left, top, right - left, bottom - top};
        GrArea(plot, Gui_GcCopy, under.x, under.y, under.width, under.height, Ovl_ExpandGrid(*grid, under));
    }
}

void Sweep_CloseDifferenceBoxes() {
    Gui_DestroyWindow(ValueDifferenceBox);
    Gui_DestroyWindow(FrequencyDifferenceBox);
}

void Imp_CloseReadout() {
    Gui_DestroyWindow(ImpReadout);
    Sweep_CloseDifferenceBoxes();
}

void Fra_DrawAxisTitleTags() {
    const bool complex = ViewCode == View::NyquistStrip || ViewCode == View::NyquistFull;
    const bool gainPhase = ViewCode == View::NicholsStrip || ViewCode == View::NicholsFull;
    if (!complex && !gainPhase) return Fra_CloseAxisTitleTags();
    // In a strip view the tags stand 82 pixels lower than in full screen, for example at 101
    // instead of 19. A tag added here needs the same offset.
    const bool full = ViewCode == View::NyquistFull || ViewCode == View::NicholsFull;
    if (complex) {
        Tag(FraTags[0], {147, full ? 19 : 101, 74, 20}, SweepOrange, "Imaginary");
        Tag(FraTags[1], {309, full ? 169 : 251, 33, 20}, SweepBlue, "Real");
    } else {
        Tag(FraTags[0], {27, full ? 19 : 101, 33, 20}, SweepOrange, Translate(N_("Gain")));
        Tag(FraTags[1], {732, full ? 320 : 402, 41, 20}, SweepBlue, Translate(N_("Phase")));
    }
}

void Fra_CloseAxisTitleTags() { CloseAll(FraTags); }

void Imp_DrawAxisTitleTags() {
    if (!AppView_IsImpedanceView()) return Imp_CloseAxisTitleTags();
    // Closing first lets both windows be made at the place the present quantities need: the Y2 tag
    // starts at x 674 for ESR and at 690 otherwise.
    CloseAll(ImpTags);
    const ImpAxisSetup& setup = Imp_PageSetup();
    const int y = ViewCode == View::ImpedanceFull ? 19 : 101;
    const bool esr = setup.y2Quantity == static_cast<int>(ImpQuantity::Esr);
    Tag(ImpTags[0], {27, y, 120, 16}, SweepOrange,
        Translate(N_("Y1 axis")) + "(" + Imp_QuantitySymbol(setup.y1Quantity, setup.deviceType) + ")");
    Tag(ImpTags[1], {esr ? 674 : 690, y, 120, 16}, SweepBlue,
        Translate(N_("Y2 axis")) + "(" + Imp_QuantitySymbol(setup.y2Quantity, setup.deviceType) + ")");
}

void Imp_CloseAxisTitleTags() { CloseAll(ImpTags); }

void Sweep_DrawReadouts() {
    // The cursor readouts follow in the panel pass; asked for here too, so that they close when no cursor is drawn.
    AppPanelPaintFlags.raise(AppPanel::FraReadouts | AppPanel::FraPlotArea);
    // This must come before the difference boxes: outside the full impedance view it closes them,
    // and the next call draws them again where two cursors exist.
    Imp_DrawReadout();
    Sweep_DrawDifferenceBoxes();
    Fra_DrawAxisTitleTags();
    Imp_DrawAxisTitleTags();
    if (InfoStripShown) Fra_DrawInfoStrip();
}

void Fra_ViewService() {
    // The phase labels of the Bode plot stand left of the side menu while the menus are open.
    static bool menusWereOpen = false;
    // The exchange stands first so that the menu state is remembered in other views too. Behind
    // the view test, a change made elsewhere would be missed and later taken for a new one on the
    // Bode plot.
    if (std::exchange(menusWereOpen, !NoBottomMenu()) != !NoBottomMenu() &&
        (ViewCode == View::BodeStrip || ViewCode == View::BodeFull))
        Sweep_RequestPlotRedraw();
    const bool wanted = IsStripView() && NoBottomMenu();
    // Acts on a change alone, so the strip is not redrawn on each call while it stays open.
    if (wanted && !InfoStripShown) {
        InfoStripShown = true;
        FraSettings.infoStripShown = 1;
        Fra_DrawInfoStrip();
    } else if (!wanted && InfoStripShown) {
        InfoStripShown = false;
        FraSettings.infoStripShown = 0;
        Gui_DestroyWindow(InfoStrip);
    }
    // The request waits until a frequency response view is shown. It is cleared before the key
    // action, and a running sweep is left alone because the same key would stop it.
    if (FraRun.startRequested && AppView_IsFraView()) {
        FraRun.startRequested = false;
        if (!FraSettings.running) Fra_BottomKeyAction(BottomMenu::FraMain, SweepStartStopKey);
    }
    // This request waits for full screen as well, and stays set until then.
    if (FraRun.autoscaleRequested && AppView_IsFraView() && AppView_IsFullScreen()) {
        FraRun.autoscaleRequested = false;
        Fra_AutoscaleBode();
        Sweep_RequestPlotRedraw();
    }
    if (!AppView_IsFraView() && !AppView_IsImpedanceView()) {
        // These calls repeat on each pass outside the two applications, so closing must work when
        // the windows are already gone. The difference boxes go with Imp_CloseReadout.
        Fra_CloseBodeReadout();
        Fra_CloseComplexReadout();
        Imp_CloseReadout();
        Fra_CloseAxisTitleTags();
        Imp_CloseAxisTitleTags();
    }
}

// True means the key was used up here; false passes it on. The order matters: the strip's own keys
// are tried first, then the return of a hidden menu, and last the block on other keys during a
// sweep.
bool Fra_StripViewKeyFilter(Key key) {
    const bool running = FraSettings.running != 0;
    if (IsStripView() && NoBottomMenu()) {
        if (key == Key::Bottom1) {
            Fra_BottomKeyAction(BottomMenu::FraMain, SweepStartStopKey);
            return true;
        }
        // During a sweep these two keys fall through to the end and are passed on as soft keys.
        if ((key == Key::Bottom2 || key == Key::Bottom7) && !running) {
            FraSettings.analysisPage = key == Key::Bottom2 ? 1 : 0;
            Menu_OpenAppMenu(key == Key::Bottom2 ? BottomMenu::FraAnalyze : BottomMenu::FraMain);
            return true;
        }
    }
    // The menu-off key leaves a full-screen plot bare: its first soft key brings the page's menu back.
    if (AppView_IsFraView() && !IsStripView() && NoBottomMenu() && IsBottomKey(key)) {
        // No running test here, so the menu can be brought back during a sweep too. The stored
        // page decides which menu returns.
        Menu_OpenAppMenu(FraSettings.analysisPage ? BottomMenu::FraAnalyze : BottomMenu::FraMain);
        return true;
    }
    if (!running) return false;
    // During a sweep the bottom and side keys still pass, so it can be stopped; another key shows
    // the message and goes no further.
    const bool softKey = (key >= Key::Bottom1 && key <= Key::Bottom7) || IsSideKey(key);
    if (softKey) return false;
    Msg_Show(Message::TurnOffDataLogging);
    return true;
}

void Imp_ResetFrequencyAxisStart() {
    // In another view the stored first decade is kept.
    if (ViewCode != View::ImpedanceFull) return;
    ImpSettings.firstDecade = 0;
    Sweep_RequestPlotRedraw();
}

// ---- The readout window beside the full-screen complex plane

namespace {

constexpr GrBox ComplexReadoutBox{346, 16, 395, 197};
constexpr GrColour TableInk = Colour::Text;
constexpr std::size_t PaddedWidth = 10;
// The rows hold frequency, real part, imaginary part, magnitude and phase. The values, the texts
// and the labels all use this order and must change together.
constexpr std::array<int, 5> ValueRows{56, 90, 120, 156, 182};
constexpr std::array<int, 3> ValueColumns{133, 221, 309};  // cursor 1, cursor 2, their difference

DrawableId ComplexReadout = DrawableId::None;
// Kept between calls: the setters below fill these records and the drawing function reads their
// texts, so a changed value needs its texts rebuilt before it shows.
std::array<ComplexCursorValues, 2> ComplexCursors{};
ComplexCursorValues ComplexDifference{};

std::string Padded(std::string text) {
    // The padding lets a short value wipe out a longer old one, as the values are drawn with their
    // background. The size counts bytes, and a degree sign takes two in UTF-8, so a phase text
    // gets one space fewer.
    if (text.size() < PaddedWidth) text.append(PaddedWidth - text.size(), ' ');
    return text;
}

void FillTexts(ComplexCursorValues& cursor) {
    const auto& v = cursor.values;
    cursor.texts = {Padded(Fmt_SiValue(v[0], "", ValueDigits) + " Hz"), Padded(Fmt_SiValue(v[1], "", ValueDigits)),
                    Padded(Fmt_SiValue(v[2], "", ValueDigits)), Padded(Fmt_SiValue(v[3], "", ValueDigits)),
                    Padded(Fmt_SiValue(v[4], "", ValueDigits) + "\u00B0")};
}

void DrawComplexTable(DrawableId w) {
    Gui_DrawStyleBox(w, BoxStyle::BlackGraticuleEdge, 0, 0, ComplexReadoutBox.width, ComplexReadoutBox.height);
    GrSetGCForeground(Gui_GcDraw, White);
    for (const int x : {99, 100}) GrLine(w, Gui_GcDraw, x, 0, x, ComplexReadoutBox.height - 1);
    for (const int x : {129, 216, 303}) GrLine(w, Gui_GcDraw, x, 36, x, ComplexReadoutBox.height - 1);
    for (const int y : {35, 36}) GrLine(w, Gui_GcDraw, 99, y, 389, y);
    for (const int y : {65, 133}) GrLine(w, Gui_GcDraw, 4, y, 389, y);
    GrLine(w, Gui_GcDraw, 39, 35, 62, 35);
    // The output over the input: their channel tags.
    const int output = FraSettings.outputChannel % 4, input = FraSettings.inputChannel % 4;
    Gui_FillBox(w, Black, {46, 17, 10, 13});
    Gui_FillBox(w, Black, {46, 40, 10, 13});
    // Channels are stored from 0 and shown from 1, so index 2 is drawn as 3 in that channel's
    // colour.
    Text(w, 44, 29, ChannelColour(output), std::to_string(output + 1));
    Text(w, 44, 52, ChannelColour(input), std::to_string(input + 1));
    static constexpr std::array<const char*, 5> Labels{"f:", "Re:", "Im:", "M:", "\u03B8:"};
    for (std::size_t row = 0; row < Labels.size(); ++row) {
        GrSetGCForeground(Gui_GcText, TableInk);
        GrSetGCUseBackground(Gui_GcText, false);
        Gui_DrawText(w, Gui_GcText, 110, ValueRows[row], Labels[row], TextMode::Centred);
    }
    Text(w, 167, 28, CursorSelected, "1");
    Text(w, 255, 28, CursorSelected, "2");
    Text(w, 341, 28, White, "\u0394");
}

}  // namespace

void Fra_SetComplexCursorValues(int cursor, int point) {
    const int count = FraResults.block.count;
    // An impossible cursor or an empty result leaves the earlier values and texts in place.
    if (cursor < 0 || cursor > 1 || count <= 0) return;
    const int p = std::clamp(point, 0, count - 1);
    const PlanePoints plane = AppView_PrepFraComplexData(FraResults);
    const float x = plane.x[static_cast<std::size_t>(p)], y = plane.y[static_cast<std::size_t>(p)];
    ComplexCursorValues& values = ComplexCursors[static_cast<std::size_t>(cursor)];
    // The magnitude is worked out from the plane's coordinates, so 3 and 4 give 5, while the phase
    // comes from the result array and not from the coordinates.
    values.values = {FraResults.at(static_cast<int>(FraArray::Frequency), p), x, y, std::hypot(x, y),
                     FraResults.at(static_cast<int>(FraArray::Phase), p)};
    FillTexts(values);
}

// Both cursors must be set first. The rows are signed, cursor 2 minus cursor 1, each on its own:
// from (3, 4) to (0, 5) gives -3 and 1, but a magnitude difference of 0, not the distance between
// the points.
void Fra_SetComplexCursorDifference() {
    for (std::size_t i = 0; i < ComplexDifference.values.size(); ++i)
        ComplexDifference.values[i] = ComplexCursors[1].values[i] - ComplexCursors[0].values[i];
    FillTexts(ComplexDifference);
}

const ComplexCursorValues& Fra_ComplexCursorValues(int cursor) {
    // A negative number selects the difference, and one above 1 the second cursor, so the index
    // stays in range.
    return cursor < 0 ? ComplexDifference : ComplexCursors[static_cast<std::size_t>(std::min(cursor, 1))];
}

void Fra_DrawComplexReadoutValues() {
    // The table must have been opened by Fra_DrawComplexReadout; without it nothing is drawn.
    if (ComplexReadout == DrawableId::None) return;
    const std::array<const ComplexCursorValues*, 3> columns{&ComplexCursors[0], &ComplexCursors[1], &ComplexDifference};
    GrSetGCForeground(Gui_GcText, TableInk);
    GrSetGCBackground(Gui_GcText, BoxFill);
    // With the background on, new values cover the old ones without clearing the table. It is
    // switched off again below, because the text context is shared.
    GrSetGCUseBackground(Gui_GcText, true);
    for (std::size_t column = 0; column < columns.size(); ++column) {
        for (std::size_t row = 0; row < ValueRows.size(); ++row)
            Gui_DrawText(ComplexReadout, Gui_GcText, ValueColumns[column], ValueRows[row], columns[column]->texts[row],
                         TextMode::Uncut);
    }
    GrSetGCUseBackground(Gui_GcText, false);
}

void Fra_CloseComplexReadout() { Gui_DestroyWindow(ComplexReadout); }

void Fra_DrawComplexReadout() {
    const PlotCursors& cursors = FraSettings.cursors;
    if (ViewCode != View::NyquistFull || !cursors.on || FraResults.block.count == 0) return Fra_CloseComplexReadout();
    EnsureWindow(ComplexReadout, LayoutPageWindow, ComplexReadoutBox);
    GrMapWindow(ComplexReadout);
    GrRaiseWindow(ComplexReadout);
    Gui_FillBox(ComplexReadout, SeeThroughColour, {0, 0, ComplexReadoutBox.width, ComplexReadoutBox.height});
    // The table is drawn before the values, since they lie on top of it. Both cursors are then set
    // before the difference, which is taken from their records, and the texts are drawn last.
    DrawComplexTable(ComplexReadout);
    Fra_SetComplexCursorValues(0, cursors.sample[0]);
    Fra_SetComplexCursorValues(1, cursors.sample[1]);
    Fra_SetComplexCursorDifference();
    Fra_DrawComplexReadoutValues();
}
