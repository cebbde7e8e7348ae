// Panel windows and the off-screen canvas.
#include "scope/display/panel_drawing.h"

#include <algorithm>
#include <array>

#include "scope/display/glyphs.h"

// Creates panel windows on demand and composes their contents in a pixmap before copying them to
// the screen. The window helpers share one existence test on the caller's id, which is overwritten
// only when a window has to be made. A canvas holds just its size, so its pixels live in a shared
// pixmap: construct it, draw, then show it before the next canvas is constructed.
bool EnsureWindow(DrawableId& window, DrawableId parent, GrBox box, GrColour background) {
    if (Gui_WindowExists(window)) return false;
    window = GrNewWindowEx(parent, box, background);
    return true;
}

void ShowPanelWindow(DrawableId& window, GrBox box, GrColour background) {
    if (!EnsureWindow(window, MainWindow, box, background)) {
        GrMoveWindow(window, box.x, box.y);
        GrResizeWindow(window, box.width, box.height);
    }
    GrMapWindow(window);
}

bool KeepPanelWindow(DrawableId& window, GrBox box, GrColour background) {
    if (!EnsureWindow(window, MainWindow, box, background)) return false;
    GrMapWindow(window);
    return true;
}

// The fill wipes what the previous panel left in the shared pixmap.
PanelCanvas::PanelCanvas(int width, int height, GrColour background) : width_(width), height_(height) {
    Gui_FillBox(drawable(), background, {0, 0, width, height});
}

PanelCanvas PanelCanvas::framed(int width, int height, GrColour background) {
    const PanelCanvas canvas(width, height, background);
    Gui_DrawStyleBox(canvas.drawable(), BoxStyle::BlackWhiteEdge, 0, 0, width, height);
    return canvas;
}

// The shared scratch pixmap is a little too narrow for a panel that spans the grid.
DrawableId PanelCanvas::drawable() const {
    static DrawableId widePixmap = DrawableId::None;
    // Chosen anew on each call from the width alone; a canvas that needs the wide pixmap has only
    // PanelHeight rows to draw in.
    if (width_ <= GrGetWindowInfo(ScratchPixmap).width) return ScratchPixmap;
    if (!Gui_WindowExists(widePixmap)) widePixmap = GrNewPixmap(ScreenWidth, PanelHeight);
    return widePixmap;
}

void PanelCanvas::text(int x, int y, std::string_view text, GrColour colour, TextMode mode) const {
    GrSetGCForeground(Gui_GcDraw, colour);
    Gui_DrawText(drawable(), Gui_GcDraw, x, y, text, mode);
}

void PanelCanvas::glyph(int x, int y, const Glyph& glyph, GrColour colour) const {
    Disp_DrawGlyph(drawable(), glyph, x, y, colour);
}

void PanelCanvas::showIn(DrawableId window, int x, int y) const {
    GrCopyArea(window, Gui_GcCopy, x, y, width_, height_, drawable(), 0, 0);
}

void Panel_ShowJoulesForVAs(std::string& text) {
    constexpr std::string_view VoltAmpereSeconds = "VAs";
    // A prefix before the unit survives: "3mVAs" becomes "3mJ". Text without the unit stays as it
    // is.
    const std::size_t at = text.find(VoltAmpereSeconds);
    if (at != std::string::npos) text = text.substr(0, at) + "J" + text.substr(at + VoltAmpereSeconds.size());
}

void Panel_DrawDownMarker(DrawableId drawable, int x, int y) {
    // How far each flank lies from the centre, rows 1 to 9 below the top edge.
    constexpr std::array FlankOffsets{5, 4, 4, 3, 3, 2, 2, 1, 1};
    constexpr int HalfWidth = 5, TipRow = 10;
    GrLine(drawable, Gui_GcDraw, x + HalfWidth, y, std::max(x - HalfWidth, 0), y);
    for (std::size_t i = 0; i < FlankOffsets.size(); ++i) {
        const int row = y + 1 + static_cast<int>(i), offset = FlankOffsets[i];
        GrPoint(drawable, Gui_GcDraw, x + offset, row);
        // With x = 3, offsets 5 to 3 are skipped, and the left flank starts at column 1 on row y +
        // 6.
        if (x > offset) GrPoint(drawable, Gui_GcDraw, x - offset, row);
    }
    // Fills the gap between the last two flank points, just above the tip.
    GrPoint(drawable, Gui_GcDraw, x, y + TipRow - 1);
    GrPoint(drawable, Gui_GcDraw, x, y + TipRow);
}
