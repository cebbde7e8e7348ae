/*
 * Turns the names that menu texts put in braces into small glyphs and paints them. The name table
 * is built at the first lookup, from fixed shapes and from tags coloured by their trace source. It
 * does not change afterwards, so a pointer from Menu_FindPicture stays good while the program
 * runs. The text code looks a name up, takes the glyph's width for its layout and hands the
 * picture back here to be painted.
 */
#include "scope/ui/menu_pictures.h"

#include <map>
#include <string>

#include "base/text.h"
#include "scope/display/badge.h"
#include "scope/display/glyphs.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu_marks.h"

namespace {

constexpr int DigitalChannels = 16;

// The tip is in row 6 of 13, counted from 0. That is the height / 2 which Menu_DrawPicture takes
// off, so the tip lies exactly on the middle row of the text.
constexpr Glyph LeftArrow(R"(
    ......#..........
    .....##..........
    ....###..........
    ...####..........
    ..###############
    .################
    #################
    .################
    ..###############
    ...####..........
    ....###..........
    .....##..........
    ......#..........)");

constexpr Glyph UpArrow(R"(
    ......#......
    .....###.....
    ....#####....
    ...#######...
    ..#########..
    .###########.
    #############)");

constexpr Glyph CheckMark(R"(
    ..........##
    .........###
    ........###.
    .......###..
    ##....###...
    ###..###....
    .######.....
    ..####......
    ...##.......)");

using PictureTable = std::map<std::string, MenuPicture, std::less<>>;

// Channel and reference names count from 1 and their indexes from 0, so "ch1" is index 0. Digital
// names keep the index: "d0" to "d15".
void AddSourceTags(PictureTable& pictures) {
    for (int n = 0; n < MaxChannels; ++n) {
        pictures.insert({Format("ch%d", n + 1), {Glyphs::ChannelBadge(n), SourceColour(ChannelSource(n))}});
        pictures.insert({Format("ref%d", n + 1), {Glyphs::ReferenceBadge(n), SourceColour(ReferenceSource(n))}});
        // The empty braces skip ownColour, so the blue lands in letterColour; this depends on the
        // order of the fields in MenuPicture.
        pictures.insert({Format("ref%d-key", n + 1), {Glyphs::ReferenceBadge(n), {}, Colour::ValueBlue}});
    }
    pictures.insert({"math", {Glyphs::MathBadge, SourceColour(TraceSource::Math)}});
    for (int n = 0; n < DigitalChannels; ++n)
        pictures.insert({Format("d%d", n), {SolidBadge(Format("%d", n), 18, 13), DigitalChannelColour(n)}});
}

PictureTable MakePictures() {
    PictureTable pictures{
        {"rising", {Glyphs::Edge(Slope::Rising)}},
        {"falling", {Glyphs::Edge(Slope::Falling)}},
        {"either-edge", {Glyphs::Edge(Slope::Either)}},
        {"positive-pulse", {Glyphs::Pulse(Polarity::Positive)}},
        {"negative-pulse", {Glyphs::Pulse(Polarity::Negative)}},
        {"either-pulse", {Glyphs::Pulse(Polarity::Either)}},
        {"positive-runt", {Glyphs::Runt(Polarity::Positive)}},
        {"negative-runt", {Glyphs::Runt(Polarity::Negative)}},
        {"either-runt", {Glyphs::Runt(Polarity::Either)}},
        {"slow-rise", {Glyphs::Transition(Slope::Rising)}},
        {"slow-fall", {Glyphs::Transition(Slope::Falling)}},
        {"slow-either", {Glyphs::Transition(Slope::Either)}},
        {"greater", {Glyphs::Comparison(TimeCondition::MoreThan)}},
        {"less", {Glyphs::Comparison(TimeCondition::LessThan)}},
        {"equal", {Glyphs::Comparison(TimeCondition::Equal)}},
        {"not-equal", {Glyphs::Comparison(TimeCondition::NotEqual)}},
        {"left", {LeftArrow}},
        {"right", {LeftArrow.mirrored()}},
        {"up", {UpArrow}},
        {"down", {UpArrow.upsideDown()}},
        {"check", {CheckMark}},
    };
    AddSourceTags(pictures);
    return pictures;
}

}  // namespace

const MenuPicture* Menu_FindPicture(std::string_view name) {
    static const PictureTable pictures = MakePictures();
    // The table's std::less<> lets the string_view be compared directly, without a std::string
    // made for the search.
    const auto found = pictures.find(name);
    return found == pictures.end() ? nullptr : &found->second;
}

void Menu_DrawPicture(DrawableId drawable, const MenuPicture& picture, int x, int middle, GrColour textColour) {
    const Glyph& glyph = picture.glyph;
    const int y = middle - glyph.height() / 2;
    // The fill stays 2 pixels inside the glyph so that it does not show past the rim: for a glyph
    // 18 wide at x = 10 it covers columns 12 to 25.
    const GrBox letters{x + 2, y + 2, glyph.width() - 4, glyph.height() - 4};
    // This case comes first, so letterColour wins over ownColour, and the tag follows the text
    // colour even when that is the greyed one.
    if (picture.letterColour) {
        Gui_FillBox(drawable, *picture.letterColour, letters);
        return Disp_DrawGlyph(drawable, glyph, x, y, textColour);
    }
    // On a greyed key a source tag gives up both its colour and its black backing.
    const bool coloured = picture.ownColour && textColour != GreyedKeyText;
    // The letters of a tag are cut out of it, so they need something dark behind them.
    if (coloured) Gui_FillBox(drawable, Colour::Black, letters);
    Disp_DrawGlyph(drawable, glyph, x, y, coloured ? *picture.ownColour : textColour);
}
