// The three axis strips round the plot of an analysis view: the value axes left and right and the bottom axis. The
// view's application paints them; the engine picks the painter and gives them the shared drawing steps.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "platform/kit/types.h"
#include "scope/apps/view/axis_map.h"
#include "scope/display/interface_colours.h"
#include "scope/seams/app_view_hooks.h"

enum class AxisStrip : int { Left, Right, Bottom };

inline constexpr GrColour AxisStripBackground = Colour::ScreenBackground;
inline constexpr GrColour AxisTickWhite = Colour::White;
inline constexpr int ValueStripWidth = 23;  // the right one is 24
inline constexpr int ValueStripHeight = 323;
inline constexpr int BottomStripWidth = 800;
inline constexpr int BottomStripHeight = 25;
inline constexpr int AxisCharWidth = 7;  // pixels a character, for placing labels
inline constexpr int BottomLabelCount = 6;

// A painter for the strips of the views that an application owns. The first registered whose `owns` holds paints.
using AxisStripPainter = void (*)(DrawableId window, AxisStrip strip);
using ViewOwnership = bool (*)();
void AppView_RegisterAxisPainter(ViewOwnership owns, AxisStripPainter paint);

// The range a vertical or bottom strip shows: the data's {bottom, step} shifted by `offset` hundredths of a step and
// zoomed by `zoom` about the centre `halfSpan` steps up.
AxisRange AppView_ZoomedAxisRange(AxisRange range, float offset, float zoom, int halfSpan);

// "1.23m", with the unit after it when given.
std::string AppView_AxisLabel(float value, std::string_view unit = {});

// A value strip: three labels, bottom, middle and top, with ticks between the grid's divisions.
struct ValueStripLabels {
    std::array<std::string, 3> texts;  // bottom, middle, top
    GrColour label = AxisTickWhite;
    GrColour tick = AxisTickWhite;
};
// A plot cursor's tag on a strip: its row (value strips) or column (the bottom strip) on the plot, and the text of its
// value there. The cursor the knob moves is drawn last, in the brighter green.
struct CursorTag {
    int at = 0;
    std::string text;
    bool selected = false;
};
void AppView_PaintValueStrip(DrawableId window, AxisStrip side, const ValueStripLabels& labels,
                             std::span<const CursorTag> tags = {});

// The bottom strip: labels at divisions 0, 2, .. 10, either at the trend's fixed places or centred on their division.
enum class BottomLabelPlacement : std::uint8_t { Fixed, Centred };
void AppView_PaintBottomStrip(DrawableId window, std::span<const std::string, BottomLabelCount> labels,
                              BottomLabelPlacement placement, std::span<const CursorTag> tags = {});

// 5-pixel dashes every 10 pixels: along a row from x for `length` pixels, down a column from y0 to y1.
void AppView_DrawDashedHLine(DrawableId drawable, GcId gc, int x, int y, int length);
void AppView_DrawDashedVLine(DrawableId drawable, GcId gc, int x, int y0, int y1);

// Width of a text in the interface font, pixels; and how many of its letters are SI prefixes.
int AppView_TextWidth(std::string_view text);
int AppView_CountPrefixLetters(std::string_view text);
