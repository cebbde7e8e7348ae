// The colours of the interface, and the colouring of palette images with them just before they are drawn.
#pragma once

#include "platform/kit/image.h"

// Colours for graphics contexts and window backgrounds. (The key colour is the kit's SeeThroughColour.)
namespace Colour {
inline constexpr GrColour Black = Rgb(0, 0, 0);
inline constexpr GrColour White = Rgb(255, 255, 255);
inline constexpr GrColour Red = Rgb(255, 0, 0);
inline constexpr GrColour Maroon = Rgb(128, 0, 0);  // inks of results and warnings on pale boxes
inline constexpr GrColour DarkGreen = Rgb(0, 128, 0);
inline constexpr GrColour Amber = Rgb(255, 175, 0);
inline constexpr GrColour Text = Rgb(204, 204, 204);
inline constexpr GrColour GreyedText = Rgb(77, 77, 77);
inline constexpr GrColour Grey = Rgb(88, 88, 88);
inline constexpr GrColour DarkGrey = Rgb(66, 66, 66);  // soft keys and the frames of the waveform windows
inline constexpr GrColour PanelDark = Rgb(44, 44, 44);
inline constexpr GrColour SelectedKey = Rgb(190, 190, 190);
inline constexpr GrColour Silver = Rgb(192, 192, 192);  // texts on the dark screens of the options and applications
inline constexpr GrColour Ivory = Rgb(255, 255, 232);   // the pale frames and buttons of their boxes
inline constexpr GrColour ScreenBackground = Rgb(22, 22, 33);
inline constexpr GrColour ValueBlue = Rgb(20, 80, 150);
inline constexpr GrColour SelectedValueBlue = Rgb(70, 130, 200);
inline constexpr GrColour FrameOrange = Rgb(204, 102, 0);
inline constexpr GrColour Selection = Rgb(255, 153, 0);  // the selected window's frame, and the timebase texts
inline constexpr GrColour Channel1 = Rgb(255, 207, 0);
inline constexpr GrColour Channel2 = Rgb(0, 255, 255);
inline constexpr GrColour Channel3 = Rgb(255, 0, 255);
inline constexpr GrColour Channel4 = Rgb(0, 255, 0);
inline constexpr GrColour Math = Rgb(255, 0, 0);
inline constexpr GrColour Reference = White;
inline constexpr GrColour Spectrum = Rgb(244, 112, 38);
inline constexpr GrColour Bus = Rgb(153, 0, 153);
}  // namespace Colour

// The colours that an image can be given.
enum class ColourId : int8_t {
    Text = 0,
    Greyed = 1,
    White = 2,
    Channel1 = 3,
    Channel2 = 4,
    Channel3 = 5,
    Channel4 = 6,
    Orange = 7,
    Red = 8,  // also the math waveform
    PaleCyan = 9,
    SteelBlue = 10,
    PictureGrey = 11,  // for 8-bit images: colours their last palette entry and not the ink
    PlainText = 12,
    Pink = 13,
    YellowGreen = 14,
    Mint = 15,
    Bus = 16,
    ScreenBackground = 17,
    Charcoal = 18,
    RedOrange = 19,
    Brown = 20,
    Black = 21,
    SelectedKeyText = 22,
    ValueBlue = 23,
    SelectedValueBlue = 24,
    FrameGrey = 25,
    Amber = 26,
    Green = 27,
    MidGrey = 28,
    DimGrey = 29,
};

// Of analog channel 0..3.
constexpr ColourId ChannelColourId(int channel) {
    return static_cast<ColourId>(static_cast<int>(ColourId::Channel1) + channel);
}

// Black for an id outside the table.
GrColour Disp_InterfaceColour(ColourId id);
inline GrColour ChannelColour(int channel) { return Disp_InterfaceColour(ChannelColourId(channel)); }

// The grey of the grids and of the style boxes that match them; it follows the graticule intensity. UI thread only.
inline GrColour GraticuleColour = Rgb(126, 126, 126);

// Gives the image's ink (palette entry 0) an interface colour and makes one index, usually PaperIndex, transparent.
MWIMAGEHDR& Disp_SetImageColor(MWIMAGEHDR& image, uint8_t transparentIndex, ColourId colour);

// Sets one palette entry and makes index 0 transparent, as grids need it.
MWIMAGEHDR& Disp_SetImagePaletteEntry(MWIMAGEHDR& image, uint8_t index, GrColour colour);
