// The box shapes of soft keys, value fields and panels. All draw with Gui_GcDraw and change its foreground.
#pragma once

#include "platform/kit/types.h"

// Fill and edge of a rounded box.
enum class BoxStyle {
    BlackWhiteEdge = 1,
    Background = 2,
    BackgroundWhiteEdge = 3,
    PanelDark = 4,
    ClearWhiteEdge = 5,  // "clear" is the see-through colour
    ClearRedEdge = 6,
    Orange = 7,
    LightOrangeEdge = 8,
    ClearYellowGreenEdge = 9,
    ClearMintEdge = 10,
    Purple = 11,
    LightWhiteEdge = 12,
    WhiteOutline = 13,  // leaves the inside as it is
    BackgroundAmberEdge = 14,
    Grey = 15,
    BlackYellowEdge = 16,
    BlackGreyEdge = 17,
    DimGrey = 18,
    ClearGraticuleEdge = 19,
    BlackGraticuleEdge = 20,
    BlackOrangeEdge = 21,
};

void Gui_DrawStyleBox(DrawableId drawable, BoxStyle style, int x, int y, int width, int height);

// A raised soft-key body. A fill of Colour::SelectedKey gets an orange rim.
void Gui_DrawBevelBox(DrawableId drawable, GrColour fill, int x, int y, int width, int height);

// A value field: the rectangle and one more pixel on every side, with the corners cut.
void Gui_DrawValueField(DrawableId drawable, GrColour colour, int x, int y, int width, int height);
void Gui_DrawGreyValueBox(DrawableId drawable, int x, int y, int width, int height);
