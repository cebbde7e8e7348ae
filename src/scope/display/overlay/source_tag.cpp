/*
 * Turns a source into a small labelled tag on a drawable. Ovl_TagStyleOf reads the display
 * settings to choose label and colours; Ovl_PaintTag shifts a five-cornered outline from a table
 * to the anchor, fills it, and then has Ovl_PaintTagLabel put the letters on top. The polygon has
 * to come first, since its fill would cover the label. The tables are indexed by the source or the
 * form, so their order must follow those enums.
 */
#include "scope/display/overlay/source_tag.h"

#include <array>
#include <vector>

#include "base/casts.h"
#include "scope/display/display_settings.h"
#include "scope/display/glyphs.h"
#include "scope/display/interface_colours.h"
#include "scope/display/overlay/pen.h"

namespace {

constexpr int LetterWidth = 7;
constexpr int LetterHeight = 7;
// In the order of the drawings in LetterRow: a letter's index here gives its columns there.
constexpr std::string_view Letters = "1234MmBNAS";
// The blanks between letters are not counted as columns, so letter k starts at column 7 * k.
constexpr Glyph LetterRow{R"(
    ...##.. .#####. .#####. ...###. ##...## ....... ######. ##...## ..###.. .#####.
    ..###.. ##...## ##...## ..####. ###.### ....... ##...## ###..## .##.##. ##...##
    ...##.. .....## .....## .##.##. ####### ######. ##...## ####.## ##...## ##.....
    ...##.. ...###. ..####. ##..##. ##.#.## ##.#.## ######. ##.#### ##...## .#####.
    ...##.. .###... .....## ####### ##.#.## ##.#.## ##...## ##..### ####### .....##
    ...##.. ##..... ##...## ....##. ##...## ##.#.## ##...## ##...## ##...## ##...##
    .###### ####### .#####. ....##. ##...## ##.#.## ######. ##...## ##...## .#####.)"};

// By TraceSource. An empty label gives a tag without letters.
constexpr std::array<std::string_view, 12> SourceLabels{"1", "2", "3", "4", "1", "2", "3", "4", "M", "", "B", "B2"};

// Relative to the anchor. The corner that a reference has cut off comes first.
struct TagShape {
    // The edges from the first corner to the second and to the last must be horizontal or
    // vertical, as Towards needs.
    std::array<GrXy, 5> corners;
    GrXy labelCentre;
};

// By TagForm.
constexpr std::array<TagShape, 8> Shapes{{
    {{{{0, 6}, {0, -6}, {15, -6}, {19, 0}, {15, 6}}}, {8, 0}},
    {{{{19, 13}, {7, 13}, {7, -2}, {13, -6}, {19, -2}}}, {13, 5}},
    {{{{7, -13}, {19, -13}, {19, 2}, {13, 6}, {7, 2}}}, {13, -5}},
    {{{{6, 20}, {-6, 20}, {-6, 5}, {0, 1}, {6, 5}}}, {0, 12}},
    {{{{-15, 13}, {-15, 1}, {0, 1}, {4, 7}, {0, 13}}}, {-7, 7}},
    {{{{15, 13}, {0, 13}, {-4, 7}, {0, 1}, {15, 1}}}, {7, 7}},
    {{{{19, 14}, {7, 14}, {7, -1}, {13, -5}, {19, -1}}}, {13, 6}},
    {{{{7, -14}, {19, -14}, {19, 1}, {13, 5}, {7, 1}}}, {13, -6}},
}};

// For Right, Up and Down, the first three of TagForm.
constexpr std::array<TagShape, 3> NarrowShapes{{
    {{{{0, 6}, {0, -6}, {12, -6}, {16, 0}, {12, 6}}}, {7, 0}},
    {{{{16, 10}, {4, 10}, {4, -2}, {10, -6}, {16, -2}}}, {10, 3}},
    {{{{4, -10}, {16, -10}, {16, 2}, {10, 6}, {4, 2}}}, {10, -3}},
}};

// `from`, moved by `distance` along a horizontal or vertical edge.
GrXy Towards(GrXy from, GrXy to, int distance) {
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    return {from.x + distance * sign(to.x - from.x), from.y + distance * sign(to.y - from.y)};
}

}  // namespace

// The style is a snapshot: take a new one after the selection or the layout changes. `stacked` and
// `context` keep their defaults for the caller to set.
TagStyle Ovl_TagStyleOf(TraceSource source, GrColour background) {
    const bool selected = DisplaySettings.selectedTrace == source;
    const GrColour colour = source >= TraceSource::Bus1 ? Colour::Bus : SourceColour(source);
    // `ink` is not given and so follows `outline`: black letters on a filled tag, coloured ones on
    // the background.
    return {.label = ClampedAt(SourceLabels, Index(source)),
            .body = selected ? colour : background,
            .outline = selected ? Colour::Black : colour,
            .cutCorner = IsReference(source),
            .narrow = DisplaySettings.displayLayout == DisplayLayout::FourWindows};
}

void Ovl_PaintTag(DrawableId target, TagForm form, GrXy anchor, const TagStyle& style, Footprint* footprint) {
    const TagShape& shape = style.narrow ? ClampedAt(NarrowShapes, Index(form)) : ClampedAt(Shapes, Index(form));
    const auto placed = [anchor](GrXy point) { return GrXy{anchor.x + point.x, anchor.y + point.y}; };

    std::vector<GrXy> corners;
    for (const GrXy corner : shape.corners) corners.push_back(placed(corner));
    // Two corners replace the first. For Right with a cut of 2, (0, 6) becomes (2, 6), added at
    // the end, and (0, 4) at the front; the closing edge between them is the slant.
    if (style.cutCorner) {
        const int cut = style.narrow ? 3 : 2;
        corners.push_back(Towards(corners.front(), corners.back(), cut));
        corners.front() = Towards(corners.front(), corners[1], cut);
    }
    Pen(target, style.context, footprint).polygon(corners, style.body, style.outline);
    const GrXy centre = placed(shape.labelCentre);
    const bool arrow =
        form == TagForm::Up || form == TagForm::Down || form == TagForm::ZoomUp || form == TagForm::ZoomDown;
    if (!style.stacked || !arrow || style.label.size() != 2)
        return Ovl_PaintTagLabel(target, style.label, centre, style.ink, style.context);
    // The arrow is too narrow for two letters side by side.
    constexpr int HalfPitch = (LetterHeight + 1) / 2;
    // The letters' centres lie 4 rows above and below the label's centre, which leaves one blank
    // row between them.
    Ovl_PaintTagLabel(target, style.label.substr(0, 1), {centre.x, centre.y - HalfPitch}, style.ink, style.context);
    Ovl_PaintTagLabel(target, style.label.substr(1, 1), {centre.x, centre.y + HalfPitch}, style.ink, style.context);
}

void Ovl_PaintTagLabel(DrawableId target, std::string_view label, GrXy centre, GrColour colour, GcId context) {
    constexpr int Pitch = LetterWidth + 1;
    // One letter starts 3 columns left of the centre. Two would start 7 left, which the next line
    // limits to 6.
    int x = centre.x - (static_cast<int>(label.size()) * Pitch - 1) / 2;
    x = std::max(x, centre.x - LetterWidth + 1);  // two letters just fit a tag, clear of its outline
    for (const char letter : label) {
        // Each letter must occur in Letters. "B" has index 6 and so starts at column 42.
        const int first = static_cast<int>(Letters.find(letter)) * LetterWidth;
        Disp_DrawGlyph(target, LetterRow.cropped(first, 0, LetterWidth, LetterHeight), x, centre.y - LetterHeight / 2,
                       colour, context);
        x += Pitch;
    }
}
