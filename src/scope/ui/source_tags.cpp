/*
 * Paints the small marks that stand for a source on keys, list rows and readouts, and builds the
 * names of sources. The notched and arrow shapes are tables of points relative to (x, y):
 * FillShape moves one into place and paints it, and DrawLetters then centres the text over it, so
 * the shape must come first. For a key's value, the current trigger or search source is turned
 * into a SourceOnKey, which DrawSourceValue paints as a source box or as text on a field. A
 * MenuValueSpot is relative to its key, so the key's own x and y are added before drawing.
 */
#include "scope/ui/source_tags.h"

#include <array>
#include <optional>
#include <span>

#include "base/casts.h"
#include "base/text.h"
#include "scope/display/badge.h"
#include "scope/display/glyphs.h"
#include "scope/trigger/trigger_menus.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/key_face.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_text.h"

namespace {

constexpr int TagHeight = 13;
// Narrower than the 20 columns of a tag, so that the letters are centred clear of the notch or the
// arrow's tip at the right.
constexpr int LabelWidth = 17;

constexpr std::array<GrXy, 8> NotchedBox{{{0, 0}, {19, 0}, {19, 3}, {17, 3}, {17, 9}, {19, 9}, {19, 12}, {0, 12}}};
// NotchedBox moved one column left and two rows down. With (x, y) at (100, 50) it covers columns
// 99 to 118 and rows 52 to 64, so what is painted does not start at the point given.
constexpr std::array<GrXy, 8> SourceBox{{{-1, 2}, {18, 2}, {18, 5}, {16, 5}, {16, 11}, {18, 11}, {18, 14}, {-1, 14}}};
constexpr GrBox SourceBoxLabel{0, 3, 18, 11};
constexpr std::array<GrXy, 5> Arrow{{{0, 0}, {15, 0}, {19, 6}, {15, 12}, {0, 12}}};
// A channel's arrow sits as the digital source box does: two rows down, from one column left of x.
constexpr std::array<GrXy, 5> ChannelArrow{{{-1, 2}, {14, 2}, {18, 8}, {14, 14}, {-1, 14}}};

// The spare room is halved with integer division: letters 6 wide in a box 17 wide start 5 columns
// in, and the odd column is left at the right. Letters are not clipped to the box.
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
    // Added only after the fill, to close the outline: GrPoly joins consecutive points and does
    // not return to the first by itself, which would leave out the left edge of these shapes.
    points.push_back(points.front());
    GrPoly(drawable, Gui_GcDraw, points);
}

// A black shape with coloured letters in it.
void DrawTag(DrawableId drawable, std::span<const GrXy> shape, GrXy at, std::string_view text, GrColour colour) {
    FillShape(drawable, shape, at, Colour::Black);
    DrawLetters(drawable, {at.x, at.y, LabelWidth, TagHeight}, text, colour);
}

// What a source key shows: the source's name, or the box of a digital channel; neither for a source that the key's
// family does not have.
struct SourceOnKey {
    std::string name{};
    // Optional because 0 is a real channel, D0. When it is set, DrawSourceValue does not look at
    // the name.
    std::optional<int> digital{};
};

SourceOnKey TriggerSourceOnKey() {
    const TriggerSource source = Trigger.source;
    // D5 gives 5. Digital sources leave here, so the comparison with Line below never has to deal
    // with them, wherever their codes lie.
    if (IsDigital(source)) return {.digital = Index(source) - Index(TriggerSource::D0)};
    if (Index(source) > Index(TriggerSource::Line)) return {};
    return {.name = Translate(Trig_SourceName(source))};
}

// Digital sources are taken out before the name is asked for, because Menu_SearchSourceName
// answers them too, with a picture code such as "{d5}", and here the box itself is drawn.
SourceOnKey SearchSourceOnKey() {
    const SearchSource source = SearchSettings.source;
    if (source >= SearchSource::D0 && source <= SearchSource::D15)
        return {.digital = Index(source) - Index(SearchSource::D0)};
    return {.name = Translate(Menu_SearchSourceName(source))};
}

// Where a source key draws its value from, on a side key and on a bottom key; a digital channel's box stands 46 px
// right of it, whatever room the key's face gives its value.
constexpr GrXy SideValueOrigin{10, 28}, BottomValueOrigin{0, 31};
// Added to the origin's column: on a side key the box's point is 10 + 46 = 56 columns and 28 rows
// into the key, so the box covers columns 55 to 74 and rows 30 to 42 there.
constexpr int DigitalBoxRight = 46;

// The source's name on its field in the key's value colours, or a digital channel's box, white on a dimmed key.
void DrawSourceValue(const MenuCanvas& key, const MenuValueSpot& at, const SourceOnKey& source,
                     const ValueColours& colours, GrXy origin) {
    const bool dimmed = !colours.painted;
    const int x = key.x + at.x, middle = key.y + at.middle;
    // The box takes its place from `origin` alone; `at` counts only for a name. No field is
    // painted under it.
    if (source.digital)
        return Gui_DrawSourceBox(key.drawable, *source.digital, key.x + origin.x + DigitalBoxRight, key.y + origin.y,
                                 GreyedIf(dimmed));
    if (source.name.empty()) return;
    GrBox field = Menu_ValueFieldAt(at, source.name);
    // The field comes relative to the key, while x and middle above already include the key's
    // position. It is painted before the text, which it would otherwise cover.
    field.x += key.x, field.y += key.y;
    Menu_DrawValueField(key, field, colours);
    Menu_DrawLine(key.drawable, at.font, x, middle, source.name, colours.foreground);
}

}  // namespace

void Menu_DrawKeyBusTag(const MenuCanvas& key, std::string_view name) {
    const GrBox box{key.x + KeyBusTagBox.x, key.y + KeyBusTagBox.y, KeyBusTagBox.width, KeyBusTagBox.height};
    Gui_DrawStyleBox(key.drawable, BoxStyle::Purple, box.x, box.y, box.width, box.height);
    const MenuFont font = MenuFonts().front();
    // The highlight wins over greying: a key that is both selected and greyed gets black letters.
    const GrColour colour = key.selected ? Colour::Black : key.greyed ? GreyedKeyText : Colour::Text;
    // Menu_DrawLine takes the middle of the line, not its top: the box starts at row 32 and is 16
    // high, so the name is centred on row 40 of the key.
    Menu_DrawLine(key.drawable, font, box.x + (box.width - Menu_LineWidth(font, name)) / 2, box.y + box.height / 2,
                  name, colour);
}

// Numbers count from 1 for channels and references but from 0 for digital channels: Ref1 + 2 gives
// "Ref3", D0 + 12 gives "{d12}". "Math" is only marked for translation, so a caller that shows the
// name translates it, as SearchSourceOnKey does.
std::string Menu_SearchSourceName(SearchSource source) {
    const int code = Index(source);
    if (IsChannel(source)) return Format("CH%d", code + 1);
    if (source == SearchSource::Math) return N_("Math");
    if (source >= SearchSource::Ref1 && source <= SearchSource::Ref4)
        return Format("Ref%d", code - Index(SearchSource::Ref1) + 1);
    if (source >= SearchSource::D0 && source <= SearchSource::D15)
        return Format("{d%d}", code - Index(SearchSource::D0));
    return "";
}

void Menu_DrawTriggerSourceSideValue(const MenuCanvas& key, const MenuValueSpot& at) {
    DrawSourceValue(key, at, TriggerSourceOnKey(), Menu_SetSideValueColours(key.greyed), SideValueOrigin);
}

// Black on light blue while it is the highlighted key.
void Menu_DrawTriggerSourceBottomValue(const MenuCanvas& key, const MenuValueSpot& at) {
    DrawSourceValue(key, at, TriggerSourceOnKey(), Menu_SetBottomValueColours(key.greyed, key.selected),
                    BottomValueOrigin);
}

void Menu_DrawSearchSourceSideValue(const MenuCanvas& key, const MenuValueSpot& at) {
    DrawSourceValue(key, at, SearchSourceOnKey(), Menu_SetSideValueColours(key.greyed), SideValueOrigin);
}

// Grey while search is off, whatever the key's state; otherwise as the trigger's.
void Menu_DrawSearchSourceBottomValue(const MenuCanvas& key, const MenuValueSpot& at) {
    DrawSourceValue(key, at, SearchSourceOnKey(),
                    Menu_SetBottomValueColours(key.greyed || !SearchSettings.on, key.selected), BottomValueOrigin);
}

void Gui_DrawTriggerSourceItem(const MenuCanvas& key, const MenuValueSpot& at) {
    Menu_DrawTriggerSourceSideValue(key, at);
}

// Draws the whole value, so a source that is not digital appears as its name on a field and not as
// a box.
void Menu_DrawTriggerSourceBox(const MenuCanvas& key, const MenuValueSpot& at) {
    Menu_DrawTriggerSourceBottomValue(key, at);
}

void Gui_DrawSearchSourceItem(const MenuCanvas& key, const MenuValueSpot& at) {
    Menu_DrawSearchSourceSideValue(key, at);
}

void Menu_DrawSearchSourceBox(const MenuCanvas& key, const MenuValueSpot& at) {
    Menu_DrawSearchSourceBottomValue(key, at);
}

// ChannelOf and ReferenceOf count from 0, the names from 1. "Math" is returned untranslated.
std::string SourceName(TraceSource source) {
    if (IsChannel(source)) return Format("CH%d", ChannelOf(source) + 1);
    if (IsReference(source)) return Format("Ref%d", ReferenceOf(source) + 1);
    return source == TraceSource::Math ? N_("Math") : "";
}

void Gui_DrawSourceBox(DrawableId drawable, int channel, int x, int y, SourceBoxLook look) {
    // Fill and number are chosen by separate tests: Greyed and Whitened share the white fill, but
    // only Greyed gives up the channel's colour for the number.
    FillShape(drawable, SourceBox, {x, y}, look == SourceBoxLook::Plain ? Colour::Black : Colour::White);
    DrawLetters(drawable, {x + SourceBoxLabel.x, y + SourceBoxLabel.y, SourceBoxLabel.width, SourceBoxLabel.height},
                Format("%d", channel),
                look == SourceBoxLook::Greyed ? Colour::GreyedText : DigitalChannelColour(channel));
}

void Gui_DrawChannelBox(DrawableId drawable, int channel, int x, int y) {
    FillShape(drawable, SourceBox, {x, y}, Colour::Black);
    // Analog channels are passed from 0 and shown from 1, so channel 0 reads "1"; the digital
    // boxes show the number as passed.
    DrawLetters(drawable, {x + SourceBoxLabel.x, y + SourceBoxLabel.y, SourceBoxLabel.width, SourceBoxLabel.height},
                Format("%d", channel + 1), ChannelColour(channel));
}

void Gui_DrawDigitalLabelTag(DrawableId drawable, int channel, int x, int y) {
    DrawTag(drawable, NotchedBox, {x, y}, Format("%d", channel), DigitalChannelColour(channel));
}

// The reverse of the other tags: the channel's colour fills the square and the number is black.
void Gui_DrawSourceTag(DrawableId drawable, int channel, int x, int y) {
    const GrBox box{x, y, 14, 15};
    Gui_FillBox(drawable, DigitalChannelColour(channel), box);
    DrawLetters(drawable, box, Format("%d", channel), Colour::Black);
}

void Gui_DrawChannelArrowTag(DrawableId drawable, int channel, int x, int y) {
    FillShape(drawable, ChannelArrow, {x, y}, Colour::Black);
    // Uses the source box's label area, so a number sits at the same place in the arrow as in the
    // box for the same (x, y).
    DrawLetters(drawable, {x + SourceBoxLabel.x, y + SourceBoxLabel.y, SourceBoxLabel.width, SourceBoxLabel.height},
                Format("%d", channel + 1), ChannelColour(channel));
}

void Gui_DrawArrowLabelTag(DrawableId drawable, int x, int y) { DrawTag(drawable, Arrow, {x, y}, "B", Colour::Bus); }

void Gui_DrawGroupArrowTag(DrawableId drawable, int which, int x, int y) {
    DrawTag(drawable, Arrow, {x, y}, Format("A%d", which + 1), Colour::Bus);
}

void Gui_DrawBusMarker(DrawableId drawable, int x, int y) { Gui_DrawArrowLabelTag(drawable, x, y); }

void Gui_DrawLabelMarker(DrawableId drawable, int waveform, int x, int y) {
    Gui_DrawGroupArrowTag(drawable, waveform, x, y);
}

std::string Menu_SourceBoxRoom() {
    constexpr int BoxWidth = 20;
    // Blanks are added until the line is at least as wide as the box. If a blank were 6 pixels
    // wide, the widths would run 6, 12, 18, 24 and four blanks would be returned. The loop relies
    // on a blank having some width in this font.
    std::string room;
    while (Menu_LineWidth(MenuFonts().front(), room) < BoxWidth) room += ' ';
    return room;
}

namespace {
constexpr GrXy OnKey{55, 42};
}

// Either flag greys the box: `greyed` lets a caller dim the source on a key that is not itself
// greyed.
void Menu_DrawKeySourceBox(const MenuCanvas& key, int channel, bool greyed) {
    Gui_DrawSourceBox(key.drawable, channel, key.x + OnKey.x, key.y + OnKey.y, GreyedIf(greyed || key.greyed));
}

void Menu_DrawKeySourceBoxAt(const MenuCanvas& key, int channel, int y) {
    Gui_DrawSourceBox(key.drawable, channel, key.x + OnKey.x, key.y + y, GreyedIf(key.greyed));
}

void Menu_DrawKeyChannelBoxAt(const MenuCanvas& key, int channel, int y) {
    Gui_DrawChannelBox(key.drawable, channel, key.x + OnKey.x, key.y + y);
}

namespace {
constexpr GrXy SourceBoxInRow{46, 2};
}

void Menu_DrawListSourceBox(const MenuCanvas& row, int channel) {
    Menu_DrawListSourceBoxAt(row, row.x + SourceBoxInRow.x, channel);
}

// `x` is used as it is, without row.x, so the caller adds the row's position, as
// Menu_DrawListSourceBox does. Only the vertical place comes from the row.
void Menu_DrawListSourceBoxAt(const MenuCanvas& row, int x, int channel) {
    Gui_DrawSourceBox(row.drawable, channel, x, row.y + SourceBoxInRow.y);
}

void Menu_DrawValueSourceBox(const MenuCanvas& key, const MenuValueSpot& at, int channel, SourceBoxLook look) {
    // The box stands where the room of its picture starts, its middle on the value's line.
    constexpr int LeftInRoom = 1, Middle = 8;
    // The constants undo the offsets in SourceBox, which starts one column left of its point and
    // spans rows 2 to 14, with its middle at 8. For a value line at 40 the point is at 32, the box
    // covers rows 34 to 46, and its left edge falls on at.x.
    Gui_DrawSourceBox(key.drawable, channel, key.x + at.x + LeftInRoom, key.y + at.middle - Middle, look);
}
