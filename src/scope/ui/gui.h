// What every painter shares: the graphics contexts, pixmaps and fixed windows, made once at start. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/kit/kit.h"
#include "scope/display/interface_colours.h"

// ---- Graphics contexts. Painters change their colours freely, so set what you need before you draw.

inline GcId Gui_GcFill1, Gui_GcFill2;
inline GcId Gui_GcDraw, Gui_GcDraw2;  // language font, no text background; the box painters use the first
inline GcId Gui_GcMenuText;           // language font, on the blue of a value field
inline GcId Gui_GcTextWhite, Gui_GcText;
inline GcId Gui_GcImage;  // draws label images
// The markers and cursor lines draw with it, into OverlayTarget. The layout makes it its image context along
// with that window; until the first layout it is that context already.
inline GcId OverlayGc;
inline GcId Gui_GcCopy;   // copies pixmaps to windows
inline GcId StripCopyGc;  // copies the marker and search-mark strips into their windows
// The position markers: those of the upper window of a two-window display, and all others.
inline GcId OverviewMarkerGc, MarkerGc;
inline GcId StripFillGc;  // the analog views' markers in the strip
inline GcId XyMarkerGc;   // the markers of the X sources on the top edge of the XY plot
inline GcId Gui_GcAmber;
inline GcId Gui_GcWhiteOnBlack1, Gui_GcWhiteOnBlack2, Gui_GcWhiteOnBlack3;
inline GcId Gui_GcFiles1, Gui_GcFiles2;  // the file manager's: language font, black on dark grey
inline GcId Gui_GcAux;                   // carries Gui_AuxFont, for application screens
inline GcId Gui_GcDecode;                // the bus decode window's

// ---- Pixmaps

// 747 x 100. Soft keys and panels are composed here and copied to their window, so none ever shows half drawn.
inline DrawableId ScratchPixmap;
// For as long as it lives, ScratchPixmap is `width` x `height`, over the same memory (at most twice the area of
// the usual one); then it is 747 x 100 again. What was composed in it before is lost each time. UI thread only.
class ScratchPixmapShape {
public:
    ScratchPixmapShape(int width, int height);
    ~ScratchPixmapShape();
    ScratchPixmapShape(const ScratchPixmapShape&) = delete;
    ScratchPixmapShape& operator=(const ScratchPixmapShape&) = delete;
};
inline DrawableId Gui_Pixmap415x18;  // a row of the measurement statistics
// The position marker strips; the second for four windows. They are as tall as the strips of every layout that they
// compose (down to row 505), since the bottom windows of the split layouts and the window under an overview reach it.
inline DrawableId Gui_Pixmap20x426, Gui_Pixmap36x426;
inline DrawableId Gui_Pixmap751x12a;                     // the top rows of a waveform window, with the search marks
inline DrawableId Gui_Pixmap26x582a, Gui_Pixmap26x582b;  // event tables: bus, search
inline DrawableId Gui_Pixmap500x120, Gui_Pixmap516x284;  // function generator
inline DrawableId Gui_Pixmap751x20;                      // the bottom rows of the grid under the information strip
inline DrawableId Gui_Pixmap591x16;                      // search marks and applications
inline std::array<DrawableId, 8> Gui_PixmapPlot;         // 751 x 321 each: the plot areas of the applications
// The plot area that keeps the impedance plot's background, from which the rows under the information strip are
// restored.
inline constexpr std::size_t ImpedanceBackgroundPlot = 3;
inline DrawableId Gui_Pixmap300x100, Gui_Pixmap750x100;  // backgrounds of the cursor and measurement bars
// The traces of the waveform area: a window of a split layout, the overview of the zoom display, the full window.
inline DrawableId Gui_PixmapWave750x321, Gui_PixmapWave750x80, Gui_PixmapWave750x401;
// The pixels of one of those three, which the trace rasteriser writes directly: 750 a row, the top row first. Empty
// for any other drawable.
std::span<GrPixel> Gui_TracePixels(DrawableId pixmap);
// The strips of search marks of the zoom display (the overview's 12 rows above the lower window's) and the XY view.
inline DrawableId Gui_Pixmap751x24, Gui_Pixmap751x12b;

// ---- Fixed windows. The arrays count from 0.

inline DrawableId MainWindow;          // the overlay page at the top of the screen memory, in front
inline DrawableId SecondScreenWindow;  // the trace page, below the visible screen and behind the layout page
inline DrawableId BottomMenuBar;
inline constexpr int BottomMenuBarTop = 422;  // the screen row of its top edge, while it is shown
inline DrawableId BottomTabWindow;
inline std::array<DrawableId, 7> BottomKeyWindows;
inline DrawableId SideMenuColumn;
inline std::array<DrawableId, 5> SideItemWindows;
inline std::array<DrawableId, 4> SideConnectorWindows;   // each between its item and the next
inline std::array<DrawableId, 4> Gui_ChannelTagWindows;  // channel labels of hard copies

// Once, in this order, after GrOpen.
void Gui_CreateGraphicsContexts();
void Gui_CreateWindows();

// One field of what the kit knows of a window: whether it is mapped (1 or 0), its id (0 when there is no such window),
// or its place in its parent.
enum class WindowInfo : std::uint8_t { Mapped = 1, Id = 2, X = 3, Y = 4 };
int Gui_GetWindowInfo(DrawableId window, WindowInfo kind);
inline bool Gui_WindowExists(DrawableId window) { return Gui_GetWindowInfo(window, WindowInfo::Id) != 0; }

// Destroys a window or pixmap when it exists, and clears the handle.
void Gui_DestroyWindow(DrawableId& window);

// Sets the foreground of Gui_GcDraw and fills the box with it.
void Gui_FillBox(DrawableId drawable, GrColour colour, GrBox box);
