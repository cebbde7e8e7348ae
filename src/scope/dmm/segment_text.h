// A reading in the meters' large digits: sign, digits and point, then its unit in plain text.
#pragma once

#include <string_view>

#include "scope/display/panel_drawing.h"

struct SegmentLayout {
    int pitch = 35;  // of the digits
    int shift = 0;   // moves them all left
    int digitY = 25, pointY = 63, minusX = 5, minusY = 44;
    int minusRoom = 35;  // the meter's sign takes a digit's room; the voltmeter's a point's
};

// Draws the leading number of `text` and returns the rest, its unit.
std::string_view Dmm_DrawSegmentNumber(const PanelCanvas& canvas, std::string_view text, SegmentLayout layout,
                                       GrColour colour);
// Three dashes where there is no reading.
void Dmm_DrawSegmentDashes(const PanelCanvas& canvas, std::initializer_list<int> xs, int y, GrColour colour);
