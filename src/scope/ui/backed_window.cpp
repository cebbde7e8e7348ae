/*
 * Pairs a window with a pixmap that serves both as drawing surface and as window background.
 * Painters draw on the canvas, and show() then brings the result to the screen.
 */
#include "scope/ui/backed_window.h"

#include "scope/ui/gui.h"

void BackedWindow::create(GrBox box, DrawableId parent) {
    destroy();
    adopt(GrNewWindowEx(parent, box, SeeThroughColour));
}

void BackedWindow::adopt(DrawableId window) {
    if (window == window_) return;
    // Only the former pixmap goes here; a window adopted earlier is not destroyed.
    Gui_DestroyWindow(pixmap_);
    const GrWindowInfo info = GrGetWindowInfo(window);
    window_ = window;
    pixmap_ = GrNewPixmap(info.width, info.height);
    Gui_FillBox(pixmap_, SeeThroughColour, {0, 0, info.width, info.height});
    GrSetBackgroundPixmap(window_, pixmap_);
}

void BackedWindow::destroy() {
    Gui_DestroyWindow(window_);
    Gui_DestroyWindow(pixmap_);
}

void BackedWindow::show() const {
    const GrWindowInfo info = GrGetWindowInfo(window_);
    if (info.mapped) {
        GrCopyArea(window_, Gui_GcCopy, 0, 0, info.width, info.height, pixmap_, 0, 0);
    } else {
        // No copy is needed, as mapping paints the window from its background pixmap.
        GrMapWindow(window_);
    }
}

void BackedWindow::hide() const { GrUnmapWindow(window_); }
