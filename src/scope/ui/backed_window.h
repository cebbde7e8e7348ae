// A window that is painted through a pixmap of its own. It never shows half drawn, and it repairs itself when
// something above it goes away.
#pragma once

#include "platform/kit/types.h"

class BackedWindow {
public:
    // Makes a window on the screen, or inside `parent`, not yet shown; any earlier one goes.
    void create(GrBox box, DrawableId parent = DrawableId::Root);
    // Backs one of the fixed windows: the first call makes the pixmap, a call with the same window does nothing, and
    // one with another window (the fixed windows made anew) backs that one from then on.
    void adopt(DrawableId window);
    void destroy();

    bool exists() const { return window_ != DrawableId::None; }
    DrawableId window() const { return window_; }
    DrawableId canvas() const { return pixmap_; }

    // Brings the canvas to the screen, mapping the window if need be.
    void show() const;
    void hide() const;

private:
    DrawableId window_ = DrawableId::None;
    DrawableId pixmap_ = DrawableId::None;
};
