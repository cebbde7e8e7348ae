// What the panel painters have in common: windows made on first use, and boxes composed off screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/soft_timer.h"
#include "scope/display/glyph.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"

inline constexpr int PanelHeight = 20;     // of a one-line box
inline constexpr int PanelBaseline = 15;   // of its text
inline constexpr int TopRowBaseline = 14;  // on the screen

// The boxes that stand at the foot of a split layout's waveform window, its measurement bar and its reference box.
// In the upper row they stand at row 234, 23 rows above the window's box bar. The lower windows run past the foot of
// the screen, so their boxes stand as far above what covers the window's foot where it is seen: the bottom menu while
// it is shown, else the box bar on the screen's last rows.
inline constexpr int UpperFootY = 234;
constexpr int Panel_LowerFootY(bool bottomMenuShown) {
    constexpr int RiseOverBoxBar = 257 - UpperFootY;
    return (bottomMenuShown ? BottomMenuBarTop : ScreenHeight - PanelHeight) - RiseOverBoxBar;
}

// Creates the window, unmapped, unless it exists. True when it is new.
bool EnsureWindow(DrawableId& window, DrawableId parent, GrBox box, GrColour background = SeeThroughColour);

// Creates a window of the overlay page or moves it to `box`, and maps it.
void ShowPanelWindow(DrawableId& window, GrBox box, GrColour background = SeeThroughColour);

// Creates a window of the overlay page at `box` and maps it, unless it exists: an existing one keeps its place until
// it is destroyed. True when it is new.
bool KeepPanelWindow(DrawableId& window, GrBox box, GrColour background = SeeThroughColour);

// A volt-ampere-second is a joule: the first "VAs" of a readout becomes "J".
void Panel_ShowJoulesForVAs(std::string& text);

// The kit then leaves the pixels that are there when the window is mapped or uncovered.
inline void Disp_SetWindowNoBackground(DrawableId window) { GrSetWMProperties(window, {.noBackground = true}); }

// The outline of a downward triangle 11 pixels wide, its top edge on row y and its tip at (x, y + 10), drawn with the
// main drawing context in its current colour. Near the left edge the points that would fall on or left of column 0
// are left out, so that the mark never wraps or smears the panel's edge.
void Panel_DrawDownMarker(DrawableId drawable, int x, int y);

// A panel being composed off screen, so that its window never shows it half drawn. Coordinates are the panel's own.
// All canvases share one pixmap: compose and show one at a time.
class PanelCanvas {
public:
    PanelCanvas(int width, int height, GrColour background);

    // A black box with a white edge; `background` shows round its corners.
    static PanelCanvas framed(int width, int height, GrColour background);

    DrawableId drawable() const;

    // y is the baseline.
    void text(int x, int y, std::string_view text, GrColour colour, TextMode mode = TextMode::Centred) const;
    void glyph(int x, int y, const Glyph& glyph, GrColour colour) const;

    void showIn(DrawableId window, int x = 0, int y = 0) const;

private:
    int width_;
    int height_;
};

// The colour of a run triangle, which changes between bright and dark red every half second: dark after an odd
// count of blinks, bright after an even one.
class Blinker {
public:
    static constexpr GrColour Dark = Rgb(128, 0, 0);

    // True when the colour has just changed.
    bool advance() {
        if (!Timer_Start(timer_, TicksPerSecond / 2)) return false;
        ++blinks_;
        return true;
    }
    GrColour colour() const { return blinks_ % 2 == 1 ? Dark : Colour::Red; }

private:
    SoftTimer timer_;
    std::uint32_t blinks_ = 0;
};
