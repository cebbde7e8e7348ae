/*
 * Paints the rounded frames, raised keys and value fields of the interface. A style or a fill
 * colour is first turned into a set of line colours, and RoundedBox then paints the inside and the
 * lines around it. Later steps paint over some pixels of earlier ones, so their order counts. The
 * outermost corner pixels are left out, and what was drawn there before still shows.
 */
#include "scope/ui/gui_boxes.h"

#include "scope/ui/gui.h"

namespace {

struct BoxColours {
    // Without a value the inside is not touched, whereas a fill of SeeThroughColour does paint
    // over it.
    std::optional<GrColour> fill;
    GrColour edge;
};

BoxColours ColoursOf(BoxStyle style) {
    constexpr GrColour Light = Rgb(200, 200, 200);
    const auto plain = [](GrColour colour) { return BoxColours{colour, colour}; };
    switch (style) {
    case BoxStyle::BlackWhiteEdge: return {Colour::Black, Colour::White};
    case BoxStyle::Background: return plain(Colour::ScreenBackground);
    case BoxStyle::BackgroundWhiteEdge: return {Colour::ScreenBackground, Colour::White};
    case BoxStyle::PanelDark: return plain(Colour::PanelDark);
    case BoxStyle::ClearWhiteEdge: return {SeeThroughColour, Colour::White};
    case BoxStyle::ClearRedEdge: return {SeeThroughColour, Colour::Red};
    case BoxStyle::Orange: return plain(Rgb(255, 102, 0));
    case BoxStyle::LightOrangeEdge: return {Light, Colour::FrameOrange};
    case BoxStyle::ClearYellowGreenEdge: return {SeeThroughColour, Disp_InterfaceColour(ColourId::YellowGreen)};
    case BoxStyle::ClearMintEdge: return {SeeThroughColour, Disp_InterfaceColour(ColourId::Mint)};
    case BoxStyle::Purple: return plain(Colour::Bus);
    case BoxStyle::LightWhiteEdge: return {Light, Colour::White};
    case BoxStyle::WhiteOutline: break;
    case BoxStyle::BackgroundAmberEdge: return {Colour::ScreenBackground, Rgb(250, 200, 0)};
    case BoxStyle::Grey: return plain(Colour::Grey);
    case BoxStyle::BlackYellowEdge: return {Colour::Black, Rgb(255, 255, 0)};
    case BoxStyle::BlackGreyEdge: return {Colour::Black, Colour::Grey};
    case BoxStyle::DimGrey: return plain(Colour::GreyedText);
    case BoxStyle::ClearGraticuleEdge: return {SeeThroughColour, GraticuleColour};
    case BoxStyle::BlackGraticuleEdge: return {Colour::Black, GraticuleColour};
    case BoxStyle::BlackOrangeEdge: return {Colour::Black, Colour::FrameOrange};
    }
    // WhiteOutline ends here, as does a value that has no case: no fill and a white edge.
    return {std::nullopt, Colour::White};
}

// From the outside in: the outline at inset 0, the ring at inset 1, then at inset 2 `light` along
// the top and right and `dark` along the bottom and left.
struct BevelColours {
    GrColour outline, ring, light, dark;
};

// The fill alone selects the set, by exact comparison. Only the last set has different light and
// dark lines; the other two use one colour for both, so their sides show no shading.
BevelColours BevelColoursOf(GrColour fill) {
    constexpr GrColour Highlight = Rgb(255, 155, 55);
    if (fill == Colour::SelectedKey) return {Rgb(150, 50, 0), Colour::FrameOrange, Highlight, Highlight};
    if (fill == Colour::PanelDark) return {Colour::PanelDark, Colour::Grey, Colour::Grey, Colour::Grey};
    return {Colour::PanelDark, Colour::Grey, Rgb(180, 180, 180), Rgb(120, 120, 120)};
}

enum class Side { Top, Bottom, Left, Right };

// Draws lines that are measured inwards from the sides of a box, so that one description serves all four corners.
class RoundedBox {
public:
    RoundedBox(DrawableId drawable, GrBox box) : drawable_(drawable), box_(box) {}

    void fill(GrColour colour) const {
        Gui_FillBox(drawable_, colour, {box_.x + 2, box_.y + 2, box_.width - 4, box_.height - 4});
        // Adds the line at inset 1 in the colour that Gui_FillBox left in Gui_GcDraw. It stops
        // short of the corners, which a larger rectangle would have filled.
        edges(1);
    }

    // The sides stop before the corners, and two short lines one pixel further in join them: at
    // the top left (1, 2) to (1, 3) and (2, 1) to (3, 1). Pixels (0, 0) and (1, 1) stay unpainted,
    // which makes the corner round.
    void outline(GrColour colour) const {
        GrSetGCForeground(Gui_GcDraw, colour);
        edges(0);
        for (const Side side : {Side::Top, Side::Bottom}) {
            corners(side, {1, 2}, {1, 3});
            corners(side, {2, 1}, {3, 1});
        }
    }

    // Covers the line that fill() drew at inset 1 and thickens the corners with angles at inset 2.
    void ring(GrColour colour) const {
        GrSetGCForeground(Gui_GcDraw, colour);
        edges(1);
        for (const Side side : {Side::Top, Side::Bottom}) cornerAngles(side, 2);
    }

    // The innermost line of a bevel, along one horizontal and one vertical side.
    void innerEdge(GrColour colour, Side horizontal, Side vertical) const {
        GrSetGCForeground(Gui_GcDraw, colour);
        edge(horizontal, 2, 5, 5);
        // On the left the line starts at row 4, on the last pixel of the ring's corner angle, so
        // it has to be drawn after ring().
        edge(vertical, 2, vertical == Side::Left ? 4 : 5, 5);
        // Both ends of the horizontal side get this colour, so the top left corner of a bevel is
        // light although its left line is dark.
        cornerAngles(horizontal, 3);
    }

private:
    // The last column inside the box is x + width - 1: with x 670 and width 126, the right side
    // gives 795 at inset 0 and 791 at inset 4.
    int xFrom(Side side, int inset) const {
        return side == Side::Right ? box_.x + box_.width - 1 - inset : box_.x + inset;
    }
    int yFrom(Side side, int inset) const {
        return side == Side::Bottom ? box_.y + box_.height - 1 - inset : box_.y + inset;
    }

    // A line `inset` inside a side, which stops short of its two ends.
    void edge(Side side, int inset, int startGap, int endGap) const {
        if (side == Side::Top || side == Side::Bottom) {
            const int y = yFrom(side, inset);
            GrLine(drawable_, Gui_GcDraw, xFrom(Side::Left, startGap), y, xFrom(Side::Right, endGap), y);
        } else {
            const int x = xFrom(side, inset);
            GrLine(drawable_, Gui_GcDraw, x, yFrom(Side::Top, startGap), x, yFrom(Side::Bottom, endGap));
        }
    }

    void edges(int inset) const {
        for (const Side side : {Side::Top, Side::Bottom, Side::Left, Side::Right})
            edge(side, inset, side == Side::Left ? 3 : 4, 4);
    }

    // The same short line in the two corners of the top or the bottom.
    void corners(Side horizontal, GrXy from, GrXy to) const {
        for (const Side vertical : {Side::Left, Side::Right}) {
            GrLine(drawable_, Gui_GcDraw, xFrom(vertical, from.x), yFrom(horizontal, from.y), xFrom(vertical, to.x),
                   yFrom(horizontal, to.y));
        }
    }

    // Two arms of three pixels that share their corner pixel: at inset 2 they run from (2, 2) to
    // (4, 2) and from (2, 2) to (2, 4).
    void cornerAngles(Side horizontal, int inset) const {
        corners(horizontal, {inset, inset}, {inset + 2, inset});
        corners(horizontal, {inset, inset}, {inset, inset + 2});
    }

    DrawableId drawable_;
    GrBox box_;
};

}  // namespace

void Gui_DrawStyleBox(DrawableId drawable, BoxStyle style, int x, int y, int width, int height) {
    const RoundedBox box(drawable, {x, y, width, height});
    const BoxColours colours = ColoursOf(style);
    // The fill comes before the outline because both paint pixel (1, 3) at the top left, and the
    // edge colour must win there.
    if (colours.fill) box.fill(*colours.fill);
    box.outline(colours.edge);
}

void Gui_DrawBevelBox(DrawableId drawable, GrColour fill, int x, int y, int width, int height) {
    const RoundedBox box(drawable, {x, y, width, height});
    const BevelColours colours = BevelColoursOf(fill);
    // The fill goes first, since the ring and the inner lines lie on pixels that it paints.
    box.fill(fill);
    box.outline(colours.outline);
    box.ring(colours.ring);
    box.innerEdge(colours.light, Side::Top, Side::Right);
    box.innerEdge(colours.dark, Side::Bottom, Side::Left);
}

void Gui_DrawValueField(DrawableId drawable, GrColour colour, int x, int y, int width, int height) {
    // The three boxes overlap to cut the corners. For 100 x 20 at (10, 10) they cover columns 10
    // to 109 in rows 10 to 29, columns 11 to 108 in rows 9 to 30, and columns 9 to 110 in rows 11
    // to 28. The caller must leave room for the extra pixel on each side.
    Gui_FillBox(drawable, colour, {x, y, width, height});
    Gui_FillBox(drawable, colour, {x + 1, y - 1, width - 2, height + 2});
    Gui_FillBox(drawable, colour, {x - 1, y + 1, width + 2, height - 2});
}

void Gui_DrawGreyValueBox(DrawableId drawable, int x, int y, int width, int height) {
    Gui_DrawValueField(drawable, Colour::Grey, x, y, width, height);
}
