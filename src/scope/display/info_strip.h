// The information boxes under the waveform area: channels, timebase and trigger. The single layout has them side by
// side in one strip; a split layout has a bar of them under each window.
#pragma once

#include <array>
#include <optional>

#include "platform/kit/types.h"
#include "scope/display/display_settings.h"

inline DrawableId InfoStripWindow;

// The top of the strip: below the grid, or raised over its last rows to make room for a menu or the measurements.
inline constexpr int InfoStripLowY = 422;
inline constexpr int InfoStripRaisedY = 401;

// Where the timebase box sits in the strip; the FFT centre box takes the same place.
inline constexpr GrBox TimebaseBoxPlace{422, 0, 152, 20};

// In the top row, while the boxes describe another timebase than the main one. The strip makes it, in the zoom
// mode's place; the timebase box moves it where its text needs more room.
inline DrawableId MainTimebaseTagWindow;
inline constexpr GrBox MainTimebaseTagBox{370, 0, 70, 17};

// The bar under one window of a split layout.
struct BoxBar {
    DrawableId window;
    GrColour colour;             // orange for the selected window
    std::optional<int> channel;  // empty when the window shows none
    // The channel whose timebase and trigger the bar tells. A window of the two-window layout tells those of its
    // source even while that channel is switched off.
    std::optional<int> settingsChannel;
};
BoxBar Panel_BoxBar(int waveWindow);

void Panel_ShowInfoStrips();
void Panel_DestroyInfoStrips();

void Panel_PaintChannelBoxes();
void Panel_PaintTimebaseBox();
void Panel_PaintTriggerBoxes();
