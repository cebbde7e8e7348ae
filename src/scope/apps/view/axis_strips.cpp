/*
 * Paints the label strips round an analysis plot. Applications register pairs of an ownership test
 * and a painter; a redraw request goes to the first pair whose test holds, and that painter can
 * call back into the strip functions here with its labels and cursor tags. Those compose ticks,
 * then labels, then tags in a pixmap and copy it to the window in one go. The shared graphics
 * contexts keep their foreground colour between calls, so the strip functions set it before they
 * draw.
 */
#include "scope/apps/view/axis_strips.h"

#include <algorithm>
#include <vector>

#include "base/number_format.h"
#include "platform/kit/kit.h"
#include "scope/core/view_code.h"
#include "scope/display/marker_strips.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"

namespace {

struct Painter {
    ViewOwnership owns;
    AxisStripPainter paint;
};

// Built on first use, so that a painter registered during static initialisation finds the list
// ready whatever the order of the source files.
std::vector<Painter>& Painters() {
    static std::vector<Painter> painters;
    return painters;
}

constexpr int LabelDigits = 4;
constexpr int RightStripWidth = 24;
constexpr std::array<int, 3> TickRows{81, 161, 241};
constexpr int TickLength = 4;
constexpr int LeftTickX = 19;
constexpr int UpwardAngle = -900;
constexpr int DownwardAngle = 900;
constexpr int LeftLabelX = 5;
constexpr int RightLabelX = 15;
constexpr int StripPlotHeight = 320;
// Divisions 2, 4, 6 and 8, counted from the plot's left edge: 24 + 2 * 75 = 174.
constexpr std::array<int, 4> BottomTickColumns{174, 324, 474, 624};
constexpr int BottomLabelY = 5;
constexpr int FixedFirstX = 0;
constexpr int FixedLastX = 729;
constexpr int FixedStep = 76;
constexpr int FixedShift = 12;
constexpr int PlotLeftX = 24;
constexpr int LastColumn = BottomStripWidth - 1;
constexpr std::string_view PrefixLetters = "pnumkMGT";

// Composed aside and copied whole, so that no strip shows half drawn.
struct StripPixmap {
    DrawableId pixmap;
    int width, height;
    StripPixmap(int w, int h) : pixmap(GrNewPixmap(w, h)), width(w), height(h) {
        Gui_FillBox(pixmap, AxisStripBackground, {0, 0, w, h});
    }
    ~StripPixmap() { GrDestroyWindow(pixmap); }
    // The destructor destroys the pixmap, so a copy would destroy it twice.
    StripPixmap(const StripPixmap&) = delete;
    StripPixmap& operator=(const StripPixmap&) = delete;
    void copyTo(DrawableId window) const { GrCopyArea(window, Gui_GcCopy, 0, 0, width, height, pixmap, 0, 0); }
};

int LabelWidth(std::string_view text) { return AxisCharWidth * static_cast<int>(text.size()); }

constexpr GrColour SelectedTagColour = Rgb(0, 255, 0);
constexpr GrColour OtherTagColour = Rgb(0, 128, 0);
constexpr GrColour TagTextColour = Colour::Black;
constexpr int TagThickness = 13;  // across a value strip
constexpr int LeftTagX = 5;
constexpr int RightTagX = 2;
constexpr int RightTagRaise = 3;
constexpr int TagTextLift = 3;
constexpr int BottomTagY = 6;
constexpr int BottomTagHeight = 11;
constexpr int TimeTagWidth = 70;
constexpr int TimeTagLead = 8;  // the tag's text starts this far left of the cursor
constexpr int TimeTagLastX = 729;
constexpr int TagPadding = 6;

// Both tags, the one the knob does not move first.
template <class Draw>
void DrawTags(std::span<const CursorTag> tags, Draw draw) {
    for (const bool selected : {false, true})
        for (const CursorTag& tag : tags)
            if (tag.selected == selected) draw(tag, selected ? SelectedTagColour : OtherTagColour);
}

void DrawValueTags(DrawableId pixmap, AxisStrip side, std::span<const CursorTag> tags) {
    DrawTags(tags, [&](const CursorTag& tag, GrColour fill) {
        const int length = static_cast<int>(tag.text.size());
        // Longer texts get one more pixel a character: "1.23m" needs 35 + 6 + 5 = 46, a single
        // digit 7 + 6 = 13.
        const int w = LabelWidth(tag.text) + TagPadding + (length > 1 ? length : 0);
        // The inner max keeps the upper bound at 0 or more, as std::clamp requires, when the tag
        // is longer than the strip. A 46-pixel tag at row 10 starts at 0 instead of -13.
        const int y0 = std::clamp(tag.at - w / 2, 0, std::max(0, StripPlotHeight - w));
        if (side == AxisStrip::Left) {
            Gui_FillBox(pixmap, fill, {LeftTagX, y0, TagThickness, w});
            GrSetGCForeground(Gui_GcDraw, TagTextColour);
            // Upward text is anchored at its lower end, so that end is clamped apart: at row 10 it
            // is moved from 33 to 46, the tag's own length.
            const int y1 = std::clamp(tag.at + w / 2, std::min(w, StripPlotHeight), StripPlotHeight);
            Gui_DrawTextRotated(pixmap, Gui_GcDraw, tag.text, LeftLabelX, y1 - TagTextLift, UpwardAngle);
        } else {
            Gui_FillBox(pixmap, fill, {RightTagX, y0 - RightTagRaise, TagThickness, w});
            GrSetGCForeground(Gui_GcDraw, TagTextColour);
            Gui_DrawTextRotated(pixmap, Gui_GcDraw, tag.text, RightLabelX, y0, DownwardAngle);
        }
    });
}

void DrawBottomTags(DrawableId pixmap, BottomLabelPlacement placement, std::span<const CursorTag> tags) {
    DrawTags(tags, [&](const CursorTag& tag, GrColour fill) {
        int x0 = 0, textX = 0, w = 0;
        if (placement == BottomLabelPlacement::Fixed) {
            // A cursor at 100 puts the text at 92 and the box at 90, 70 wide whatever the text.
            x0 = std::clamp(tag.at - TimeTagLead, 0, TimeTagLastX);
            Gui_FillBox(pixmap, fill, {x0 - 2, BottomTagY, TimeTagWidth, BottomTagHeight});
            textX = x0;
        } else {
            w = LabelWidth(tag.text) + TagPadding;
            // Plot columns start 24 pixels into the strip. A 41-pixel tag at column 100 starts at
            // 100 + 23 - 20 = 103.
            x0 = tag.at + PlotLeftX - 1 - w / 2;
            if (x0 < 0) x0 = 0;
            // Tested after the left edge, so a tag wider than the strip ends at the right edge and
            // loses its start.
            if (x0 + w > LastColumn) x0 = LastColumn - w;
            Gui_FillBox(pixmap, fill, {x0, BottomTagY, w, BottomTagHeight});
            textX = x0 + TagPadding / 2;
        }
        GrSetGCForeground(Gui_GcAux, TagTextColour);
        Gui_DrawTextAuxFont(pixmap, Gui_GcAux, tag.text, textX, BottomLabelY);
    });
    // The tags leave the shared context black; white is put back for whatever draws with it next.
    GrSetGCForeground(Gui_GcAux, AxisTickWhite);
}

}  // namespace

void AppView_RegisterAxisPainter(ViewOwnership owns, AxisStripPainter paint) { Painters().push_back({owns, paint}); }

void AppView_DrawArea(DrawableId window, int kind) {
    // The kind comes in as a plain number and is checked before it becomes an AxisStrip.
    if (window == DrawableId::None || kind < 0 || kind > static_cast<int>(AxisStrip::Bottom)) return;
    for (const Painter& painter : Painters()) {
        // If no owner claims the view, the window is left as it is.
        if (!painter.owns()) continue;
        painter.paint(window, static_cast<AxisStrip>(kind));
        return;
    }
}

void AppView_DrawLayer(int kind) { AppView_DrawArea(Disp_CoverWindow(kind, AppView_IsFullScreen()), kind); }

AxisRange AppView_ZoomedAxisRange(AxisRange range, float offset, float zoom, int halfSpan) {
    constexpr float Hundredths = 100;
    const float span = static_cast<float>(halfSpan);
    // The same arithmetic as Zoomed in axis_map.cpp, so labels agree with the curve when given the
    // same range: {0, 1} with zoom 2 and half span 4 gives {2, 0.5}.
    const float centre = range.bottom - range.perDivision * offset / Hundredths + span * range.perDivision;
    const float step = range.perDivision * (1 / zoom);
    return {centre - span * step, step};
}

std::string AppView_AxisLabel(float value, std::string_view unit) {
    return Fmt_SiValue(value, "", LabelDigits) + std::string(unit);
}

void AppView_PaintValueStrip(DrawableId window, AxisStrip side, const ValueStripLabels& labels,
                             std::span<const CursorTag> tags) {
    const bool left = side == AxisStrip::Left;
    const StripPixmap strip(left ? ValueStripWidth : RightStripWidth, ValueStripHeight);
    GrSetGCForeground(Gui_GcDraw, labels.tick);
    const int tickX = left ? LeftTickX : 0;
    for (const int row : TickRows) GrLine(strip.pixmap, Gui_GcDraw, tickX, row, tickX + TickLength - 1, row);
    GrSetGCForeground(Gui_GcDraw, labels.label);
    const auto& [bottom, middle, top] = labels.texts;
    if (left) {
        // Reading upwards from the anchor.
        Gui_DrawTextRotated(strip.pixmap, Gui_GcDraw, bottom, LeftLabelX, StripPlotHeight, UpwardAngle);
        // Half the label's width is added because the text runs up from its anchor: 35 pixels
        // start at 160 + 17 = 177.
        Gui_DrawTextRotated(strip.pixmap, Gui_GcDraw, middle, LeftLabelX, StripPlotHeight / 2 + LabelWidth(middle) / 2,
                            UpwardAngle);
        Gui_DrawTextRotated(strip.pixmap, Gui_GcDraw, top, LeftLabelX, LabelWidth(top), UpwardAngle);
    } else {
        // Downward text begins at its upper end, so the label is moved up by its width to end at
        // row 320.
        Gui_DrawTextRotated(strip.pixmap, Gui_GcDraw, bottom, RightLabelX, StripPlotHeight - LabelWidth(bottom),
                            DownwardAngle);
        Gui_DrawTextRotated(strip.pixmap, Gui_GcDraw, middle, RightLabelX, StripPlotHeight / 2 - LabelWidth(middle) / 2,
                            DownwardAngle);
        Gui_DrawTextRotated(strip.pixmap, Gui_GcDraw, top, RightLabelX, 0, DownwardAngle);
    }
    DrawValueTags(strip.pixmap, side, tags);
    strip.copyTo(window);
}

void AppView_PaintBottomStrip(DrawableId window, std::span<const std::string, BottomLabelCount> labels,
                              BottomLabelPlacement placement, std::span<const CursorTag> tags) {
    const StripPixmap strip(BottomStripWidth, BottomStripHeight);
    GrSetGCForeground(Gui_GcAux, AxisTickWhite);
    GrSetGCForeground(Gui_GcDraw, AxisTickWhite);
    for (const int column : BottomTickColumns) GrLine(strip.pixmap, Gui_GcDraw, column, 0, column, TickLength - 1);
    for (int n = 0; n < BottomLabelCount; ++n) {
        const std::string& text = labels[static_cast<std::size_t>(n)];
        const int division = 2 * n;
        int x = 0;
        if (placement == BottomLabelPlacement::Fixed) {
            // The inner labels follow a step of 76 less 12, so division 2 is at 152 - 12 = 140;
            // the two outer ones have places of their own.
            x = n == 0 ? FixedFirstX : n == BottomLabelCount - 1 ? FixedLastX : FixedStep * division - FixedShift;
        } else {
            // Five characters at division 2 start at 24 + 150 - 17 = 157; long outer labels are
            // pushed back inside the strip.
            x = PlotLeftX + static_cast<int>(PixelsPerDivisionX) * division - LabelWidth(text) / 2;
            x = std::clamp(x, 0, std::max(0, LastColumn - LabelWidth(text)));
        }
        Gui_DrawTextAuxFont(strip.pixmap, Gui_GcAux, text, x, BottomLabelY);
    }
    DrawBottomTags(strip.pixmap, placement, tags);
    strip.copyTo(window);
}

void AppView_DrawDashedHLine(DrawableId drawable, GcId gc, int x, int y, int length) {
    constexpr int Dash = 5, Period = 10;
    // The last dash is not shortened: 12 pixels from 0 draw 0..4 and 10..14.
    for (int start = x; start < x + length; start += Period) GrLine(drawable, gc, start, y, start + Dash - 1, y);
}

void AppView_DrawDashedVLine(DrawableId drawable, GcId gc, int x, int y0, int y1) {
    constexpr int Dash = 5, Period = 10;
    for (int start = y0; start < y1; start += Period) GrLine(drawable, gc, x, start, x, start + Dash - 1);
}

int AppView_TextWidth(std::string_view text) { return LabelWidth(text); }

// Looks at the letters alone, not at their place, so "mm" counts 2.
int AppView_CountPrefixLetters(std::string_view text) {
    return static_cast<int>(
        std::ranges::count_if(text, [](char c) { return PrefixLetters.find(c) != std::string_view::npos; }));
}
