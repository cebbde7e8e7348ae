/*
 * Finds interface colours by id in one constant table and writes them into the palettes of images.
 * Both setters change the caller's image in place and return that same image, so a call can stand
 * inside a larger expression; the colouring stays until something overwrites it.
 */
#include "scope/display/interface_colours.h"

namespace {

struct NamedColour {
    ColourId id;
    GrColour colour;
};

// Searched by id from the top, so the order of the rows is free and the first of two equal ids
// would win.
constexpr NamedColour InterfaceColours[] = {
    {ColourId::Text, Colour::Text},
    {ColourId::Greyed, Colour::GreyedText},
    {ColourId::White, Colour::White},
    {ColourId::Channel1, Colour::Channel1},
    {ColourId::Channel2, Colour::Channel2},
    {ColourId::Channel3, Colour::Channel3},
    {ColourId::Channel4, Colour::Channel4},
    {ColourId::Orange, Rgb(255, 128, 0)},
    {ColourId::Red, Colour::Red},
    {ColourId::PaleCyan, Rgb(204, 255, 255)},
    {ColourId::SteelBlue, Rgb(51, 153, 204)},
    {ColourId::PictureGrey, Rgb(102, 102, 102)},
    {ColourId::PlainText, Colour::Text},
    {ColourId::Pink, Rgb(255, 128, 255)},
    {ColourId::YellowGreen, Rgb(204, 255, 0)},
    {ColourId::Mint, Rgb(102, 255, 153)},
    {ColourId::Bus, Colour::Bus},
    {ColourId::ScreenBackground, Colour::ScreenBackground},
    {ColourId::Charcoal, Rgb(51, 51, 51)},
    {ColourId::RedOrange, Rgb(255, 65, 0)},
    {ColourId::Brown, Rgb(128, 64, 0)},
    {ColourId::Black, Colour::Black},
    {ColourId::SelectedKeyText, Colour::Black},
    {ColourId::ValueBlue, Colour::ValueBlue},
    {ColourId::SelectedValueBlue, Colour::SelectedValueBlue},
    {ColourId::FrameGrey, Colour::DarkGrey},
    {ColourId::Amber, Colour::Amber},
    {ColourId::Green, Colour::Channel4},
    {ColourId::MidGrey, Rgb(100, 100, 100)},
    {ColourId::DimGrey, Rgb(85, 85, 85)},
};

constexpr std::size_t PictureGreyIndex = 255;

std::optional<GrColour> FindColour(ColourId id) {
    for (const NamedColour& entry : InterfaceColours)
        if (entry.id == id) return entry.colour;
    return std::nullopt;
}

// An index past the palette's end is dropped: entry 255 of a 16-entry palette changes nothing.
void SetEntry(MWIMAGEHDR& image, std::size_t index, GrColour colour) {
    if (index < image.palette.size()) image.palette[index] = colour;
}

}  // namespace

// Black covers only ids without a row: channel 4 would give id 3 + 4 = 7, which is orange.
GrColour Disp_InterfaceColour(ColourId id) { return FindColour(id).value_or(Colour::Black); }

MWIMAGEHDR& Disp_SetImageColor(MWIMAGEHDR& image, uint8_t transparentIndex, ColourId id) {
    image.transparent = transparentIndex;
    // An id without a row leaves the palette as it was, but the transparent index is already set.
    if (const auto colour = FindColour(id))
        SetEntry(image, id == ColourId::PictureGrey ? PictureGreyIndex : InkIndex, *colour);
    return image;
}

MWIMAGEHDR& Disp_SetImagePaletteEntry(MWIMAGEHDR& image, uint8_t index, GrColour colour) {
    image.transparent = 0;
    // A colour for index 0 would not show, as that entry is now transparent.
    SetEntry(image, index, colour);
    return image;
}
