#include "scope/ui/source_tags.h"

#include <array>
#include <span>

#include "base/text.h"
#include "scope/display/badge.h"
#include "scope/display/glyphs.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu_text.h"

namespace {

constexpr int TagHeight = 13;
constexpr int LabelWidth = 17;

constexpr std::array<GrXy, 8> NotchedBox{{{0, 0}, {19, 0}, {19, 3}, {17, 3}, {17, 9}, {19, 9}, {19, 12}, {0, 12}}};
constexpr std::array<GrXy, 8> SourceBox{{{-1, 2}, {18, 2}, {18, 5}, {16, 5}, {16, 11}, {18, 11}, {18, 14}, {-1, 14}}};
constexpr GrBox SourceBoxLabel{0, 3, 18, 11};
constexpr std::array<GrXy, 5> Arrow{{{0, 0}, {15, 0}, {19, 6}, {15, 12}, {0, 12}}};
// A channel's arrow sits as the digital source box does: two rows down, from one column left of x.
constexpr std::array<GrXy, 5> ChannelArrow{{{-1, 2}, {14, 2}, {18, 8}, {14, 14}, {-1, 14}}};

void DrawLetters(DrawableId drawable, GrBox box, std::string_view text, GrColour colour) {
    const Glyph letters = BadgeText(text, false);
    Disp_DrawGlyph(drawable, letters, box.x + (box.width - letters.width()) / 2,
                   box.y + (box.height - letters.height()) / 2, colour);
}

// Filled, and outlined so that its bottom and right edges are painted too.
void FillShape(DrawableId drawable, std::span<const GrXy> shape, GrXy at, GrColour colour) {
    std::vector<GrXy> points;
    for (const GrXy point : shape) points.push_back({at.x + point.x, at.y + point.y});
    GrSetGCForeground(Gui_GcDraw, colour);
    GrFillPoly(drawable, Gui_GcDraw, points);
    points.push_back(points.front());
    GrPoly(drawable, Gui_GcDraw, points);
}

// A black shape with coloured letters in it.
void DrawTag(DrawableId drawable, std::span<const GrXy> shape, GrXy at, std::string_view text, GrColour colour) {
    FillShape(drawable, shape, at, Colour::Black);
    DrawLetters(drawable, {at.x, at.y, LabelWidth, TagHeight}, text, colour);
}

}  // namespace

std::string SourceName(TraceSource source) {
    if (IsChannel(source)) return Format("CH%d", ChannelOf(source) + 1);
    if (IsReference(source)) return Format("Ref%d", ReferenceOf(source) + 1);
    return source == TraceSource::Math ? N_("Math") : "";
}

void Gui_DrawSourceBox(DrawableId drawable, int channel, int x, int y, bool greyed) {
    FillShape(drawable, SourceBox, {x, y}, greyed ? Colour::White : Colour::Black);
    DrawLetters(drawable, {x + SourceBoxLabel.x, y + SourceBoxLabel.y, SourceBoxLabel.width, SourceBoxLabel.height},
                Format("%d", channel), greyed ? Colour::GreyedText : DigitalChannelColour(channel));
}

void Gui_DrawDigitalLabelTag(DrawableId drawable, int channel, int x, int y) {
    DrawTag(drawable, NotchedBox, {x, y}, Format("%d", channel), DigitalChannelColour(channel));
}

void Gui_DrawSourceTag(DrawableId drawable, int channel, int x, int y) {
    const GrBox box{x, y, 14, 15};
    Gui_FillBox(drawable, DigitalChannelColour(channel), box);
    DrawLetters(drawable, box, Format("%d", channel), Colour::Black);
}

void Gui_DrawChannelArrowTag(DrawableId drawable, int channel, int x, int y) {
    FillShape(drawable, ChannelArrow, {x, y}, Colour::Black);
    DrawLetters(drawable, {x + SourceBoxLabel.x, y + SourceBoxLabel.y, SourceBoxLabel.width, SourceBoxLabel.height},
                Format("%d", channel + 1), ChannelColour(channel));
}

void Gui_DrawArrowLabelTag(DrawableId drawable, int x, int y) { DrawTag(drawable, Arrow, {x, y}, "B", Colour::Bus); }

void Gui_DrawGroupArrowTag(DrawableId drawable, int group, int x, int y) {
    DrawTag(drawable, Arrow, {x, y}, Format("A%d", group + 1), Colour::Bus);
}

std::string Menu_SourceBoxRoom() {
    constexpr int BoxWidth = 20;
    std::string room;
    while (Menu_LineWidth(MenuFonts().front(), room) < BoxWidth) room += ' ';
    return room;
}

namespace {
constexpr GrXy OnKey{55, 42};
}

void Menu_DrawKeySourceBox(const MenuCanvas& key, int channel, bool greyed) {
    Gui_DrawSourceBox(key.drawable, channel, key.x + OnKey.x, key.y + OnKey.y, greyed || key.greyed);
}

void Menu_DrawKeySourceBoxAt(const MenuCanvas& key, int channel, int y) {
    Gui_DrawSourceBox(key.drawable, channel, key.x + OnKey.x, key.y + y, key.greyed);
}

void Menu_DrawListSourceBox(const MenuCanvas& row, int channel) {
    constexpr GrXy InRow{46, 2};
    Gui_DrawSourceBox(row.drawable, channel, row.x + InRow.x, row.y + InRow.y);
}
