/*
 * Makes the drawing objects that all painters share, and offers small helpers for filling,
 * querying and destroying them. Two tables hold references to the handles in the header, so one
 * loop over each creates the objects and stores their handles. Parents are made before their
 * children, because a child needs its parent's handle. The scratch and trace pixmaps lie over
 * static arrays, so that trace pixels can be written directly and the scratch pixmap can change
 * its shape within the same memory.
 */
#include "scope/ui/gui.h"

#include "scope/core/model.h"
#include "scope/display/value_popup.h"
#include "scope/seams/bus_hooks.h"
#include "scope/ui/gui_text.h"

namespace {

constexpr GrColour Maroon = Rgb(128, 0, 0);
constexpr GrColour Blue = Rgb(0, 0, 255);

// Creation stores the new handle through `gc`. The background colour is set even where
// paintsBackground is false, so a painter that turns the background on gets this colour unless it
// sets its own.
struct ContextDef {
    GcId& gc;
    GrColour foreground;
    bool paintsBackground;
    GrColour background = Colour::Black;
};

// In the order of creation: the shared contexts, the file manager's three, the decode window's.
const ContextDef Contexts[] = {
    {Gui_GcFill1, Colour::White, true, Maroon},
    {Gui_GcFill2, Colour::White, true, Maroon},
    {Gui_GcDraw, Blue, false, Maroon},
    {Gui_GcDraw2, Blue, false, Maroon},
    {Gui_GcMenuText, Colour::Text, true, Colour::ValueBlue},
    {Gui_GcTextWhite, Colour::White, false},
    {Gui_GcImage, Colour::Black, true},
    {Gui_GcCopy, Colour::White, false},
    {Gui_GcText, Colour::White, false},
    {Gui_GcAmber, Colour::Channel1, true},
    {Gui_GcWhiteOnBlack1, Colour::White, true},
    {Gui_GcWhiteOnBlack2, Colour::White, true},
    {Gui_GcWhiteOnBlack3, Colour::White, true},
    {Gui_GcFiles1, Colour::Black, true, Colour::DarkGrey},
    {Gui_GcFiles2, Colour::Black, true, Colour::DarkGrey},
    {Gui_GcAux, Colour::Black, true},
    {Gui_GcDecode, Colour::White, false},
    // The position markers' own, after the shared ones and those of the file manager and the decode window.
    {StripCopyGc, Colour::White, false},
    {OverviewMarkerGc, Colour::Black, true},
    {MarkerGc, Colour::Black, true},
    {StripFillGc, Colour::Black, true},
    {XyMarkerGc, Colour::Black, true},
};

// A span given here must hold width x height pixels and outlive the pixmap, which is why the
// arrays below are static.
struct PixmapDef {
    DrawableId& pixmap;
    int width, height;
    std::span<GrPixel> memory = {};  // the kit's own when empty
};

constexpr int ScratchWidth = 747, ScratchHeight = 100;
// Room for twice the scratch pixmap, whatever shape a painter gives it.
std::array<GrPixel, std::size_t{2} * ScratchWidth * ScratchHeight> ScratchPixmapMemory;

// The trace pixmaps keep their pixels here, where the trace rasteriser writes them.
constexpr int TraceWidth = 750, FullTraceHeight = 401, SplitTraceHeight = 321, OverviewTraceHeight = 80;
// Rows follow one another without padding: pixel (x, y) is element y * 750 + x, so (10, 2) is
// element 1510.
std::array<GrPixel, std::size_t{TraceWidth} * FullTraceHeight> FullTraceMemory;
std::array<GrPixel, std::size_t{TraceWidth} * SplitTraceHeight> SplitTraceMemory;
std::array<GrPixel, std::size_t{TraceWidth} * OverviewTraceHeight> OverviewTraceMemory;

// In the order of creation. The marker strips are as tall as the composition of every layout needs, and the eight
// plot areas lie between the search marks' strip and the bars' backgrounds.
const PixmapDef Pixmaps[] = {
    {ScratchPixmap, ScratchWidth, ScratchHeight, ScratchPixmapMemory},
    {Gui_Pixmap415x18, 415, 18},
    {Gui_Pixmap20x426, 20, 506},
    {Gui_Pixmap36x426, 36, 506},
    {Gui_Pixmap751x12a, 751, 12},
    {Gui_Pixmap751x24, 751, 24},
    {Gui_Pixmap751x12b, 751, 12},
    {Gui_Pixmap26x582a, 26, 582},
    {Gui_Pixmap500x120, 500, 120},
    {Gui_Pixmap751x20, 751, 20},
    {Gui_Pixmap26x582b, 26, 582},
    {Gui_Pixmap591x16, 591, 16},
    {Gui_PixmapPlot[0], 751, 321},
    {Gui_PixmapPlot[1], 751, 321},
    {Gui_PixmapPlot[2], 751, 321},
    {Gui_PixmapPlot[3], 751, 321},
    {Gui_PixmapPlot[4], 751, 321},
    {Gui_PixmapPlot[5], 751, 321},
    {Gui_PixmapPlot[6], 751, 321},
    {Gui_PixmapPlot[7], 751, 321},
    {Gui_Pixmap300x100, 300, 100},
    {Gui_Pixmap750x100, 750, 100},
    {Gui_Pixmap516x284, 516, 284},
    {Gui_PixmapWave750x321, TraceWidth, SplitTraceHeight, SplitTraceMemory},
    {Gui_PixmapWave750x80, TraceWidth, OverviewTraceHeight, OverviewTraceMemory},
    {Gui_PixmapWave750x401, TraceWidth, FullTraceHeight, FullTraceMemory},
};

// Keys are 110 wide, which leaves 2 columns between them; the seventh starts at 16 + 6 * 112 = 688
// and ends at column 797.
constexpr int BottomKeyPitch = 112;
// Items are 75 high, so one row stays free between them: rows 38 to 112, then 114 to 188.
constexpr int SideItemPitch = 76;

// `page` counts screen heights down from the top of the root window, so page 2 starts at row 2 *
// ScreenHeight.
DrawableId NewPage(int page) {
    const DrawableId window =
        GrNewWindowEx(DrawableId::Root, 0, page * ScreenHeight, ScreenWidth, ScreenHeight, SeeThroughColour);
    GrMapWindow(window);
    return window;
}

// A row or column of equal windows, `step` apart.
void NewWindows(std::span<DrawableId> windows, DrawableId parent, GrBox box, GrXy step, GrColour background) {
    // A step of zero puts all the windows in one place, as with the channel tags.
    for (DrawableId& window : windows) {
        window = GrNewWindowEx(parent, box, background);
        box.x += step.x;
        box.y += step.y;
    }
}

}  // namespace

void Gui_CreateGraphicsContexts() {
    for (const ContextDef& def : Contexts) {
        def.gc = GrNewGC();
        GrSetGCForeground(def.gc, def.foreground);
        GrSetGCUseBackground(def.gc, def.paintsBackground);
        GrSetGCBackground(def.gc, def.background);
    }
    OverlayGc = Gui_GcImage;
    // The fonts go in last, since both calls write into contexts that must exist by now.
    Gui_SetLanguageFont();
    Gui_SetAuxFont(UiLanguage);
}

std::span<GrPixel> Gui_TracePixels(DrawableId pixmap) {
    // Gui_DestroyWindow leaves None in a handle, so without this test None would match a trace
    // pixmap whose handle has been cleared.
    if (pixmap == DrawableId::None) return {};
    if (pixmap == Gui_PixmapWave750x401) return FullTraceMemory;
    if (pixmap == Gui_PixmapWave750x321) return SplitTraceMemory;
    if (pixmap == Gui_PixmapWave750x80) return OverviewTraceMemory;
    return {};
}

void Gui_CreateWindows() {
    for (const PixmapDef& def : Pixmaps) def.pixmap = GrNewPixmap(def.width, def.height, def.memory);

    MainWindow = NewPage(0);
    SecondScreenWindow = NewPage(2);

    // The bar comes before its tab and keys, whose places count from its corner: row 0 of a key is
    // screen row 422.
    BottomMenuBar = GrNewWindowEx(DrawableId::Root, 0, BottomMenuBarTop, ScreenWidth, 58, SeeThroughColour);
    BottomTabWindow = GrNewWindowEx(BottomMenuBar, 0, 0, 14, 58, SeeThroughColour);
    NewWindows(BottomKeyWindows, BottomMenuBar, {16, 0, 110, 58}, {BottomKeyPitch, 0}, SeeThroughColour);

    SideMenuColumn = GrNewWindowEx(DrawableId::Root, 666, 4, 134, 416, SeeThroughColour);
    // Items and connectors are children of the root, not of SideMenuColumn, so they have screen
    // coordinates and do not vanish with the column.
    NewWindows(SideItemWindows, DrawableId::Root, {670, 38, 126, 75}, {0, SideItemPitch}, Colour::Grey);
    // Each connector bridges the gap below its item: the first covers rows 107 to 119, from the
    // end of item 0 (row 112) into the start of item 1 (row 114).
    NewWindows(SideConnectorWindows, DrawableId::Root, {670, 107, 126, 13}, {0, SideItemPitch}, Colour::DarkGrey);

    // The channel count must not exceed the array's 4. With 2 channels the last two handles stay
    // as they were.
    NewWindows(std::span(Gui_ChannelTagWindows).first(Sys_AnalogChannelCount), MainWindow, {25, 300, 100, 16}, {},
               Colour::Black);
    Bus_CreateDecodeWindows();
}

int Gui_GetWindowInfo(DrawableId window, WindowInfo kind) {
    const GrWindowInfo info = GrGetWindowInfo(window);
    switch (kind) {
    case WindowInfo::Mapped: return info.mapped ? 1 : 0;
    case WindowInfo::Id: return static_cast<int>(info.id);
    case WindowInfo::X: return info.x;
    case WindowInfo::Y: return info.y;
    }
    // Reached only by a value outside the enumeration, such as a cast can make.
    return 0;
}

void Gui_DestroyWindow(DrawableId& window) {
    if (Gui_WindowExists(window)) {
        GrDestroyWindow(window);
        // The value pop-up stands over pixels saved for it, which come back as it goes.
        if (window == Disp_ValuePopupWindow()) Disp_RestoreUnder();
    }
    // Cleared even when the window was already gone, and only after the pop-up test above, which
    // needs the old handle.
    window = DrawableId::None;
}

// The colour stays in Gui_GcDraw afterwards, and RoundedBox::fill draws its next lines with it.
void Gui_FillBox(DrawableId drawable, GrColour colour, GrBox box) {
    GrSetGCForeground(Gui_GcDraw, colour);
    GrFillRect(drawable, Gui_GcDraw, box.x, box.y, box.width, box.height);
}

// Read ScratchPixmap afresh after this, as a copy of the old handle names a destroyed pixmap. The
// memory holds 2 * 747 * 100 = 149400 pixels, so 498 x 300 just fits.
ScratchPixmapShape::ScratchPixmapShape(int width, int height) {
    GrDestroyWindow(ScratchPixmap);
    ScratchPixmap = GrNewPixmap(width, height, ScratchPixmapMemory);
}

// The usual shape comes back, not the one before, so two of these must not be alive at once: the
// end of the inner one would leave the outer one with 747 x 100.
ScratchPixmapShape::~ScratchPixmapShape() {
    GrDestroyWindow(ScratchPixmap);
    ScratchPixmap = GrNewPixmap(ScratchWidth, ScratchHeight, ScratchPixmapMemory);
}
