/*
 * Draws a number's characters one by one, each at a place worked out from its index and the
 * narrower signs before it, and gives back the text from the first other character on.
 */
#include "scope/dmm/segment_text.h"

#include "scope/dmm/seven_segment.h"

namespace {

// A point takes the room of a narrower glyph.
constexpr int NarrowGlyphRoom = 30;
constexpr int PointInset = 5;

}  // namespace

std::string_view Dmm_DrawSegmentNumber(const PanelCanvas& canvas, std::string_view text, SegmentLayout layout,
                                       GrColour colour) {
    int shift = layout.shift;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // With the default layout "-1.25V" puts the sign at 5, the digits at 35, 75 and 110 and
        // the point at 65, and returns "V".
        const int x = layout.pitch * static_cast<int>(i + 1) - shift;
        if (c == '-') {
            canvas.glyph(layout.minusX, layout.minusY, SegmentDash, colour);
            shift += layout.minusRoom;
        } else if (c >= '0' && c <= '9') {
            canvas.glyph(x, layout.digitY, SegmentDigits[static_cast<std::size_t>(c - '0')], colour);
        } else if (c == '.') {
            canvas.glyph(x - PointInset, layout.pointY, SegmentPoint, colour);
            shift += NarrowGlyphRoom;
        } else {
            break;
        }
    }
    return text.substr(i);
}

void Dmm_DrawSegmentDashes(const PanelCanvas& canvas, std::initializer_list<int> xs, int y, GrColour colour) {
    for (const int x : xs) canvas.glyph(x, y, SegmentDash, colour);
}
