// The window kit opened on a screen in memory, with the instrument's graphics contexts, for the tests that draw
// without a board. The screen's pages stand one under the other, 480 rows each, as in the board's screen memory.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/kit/kit.h"
#include "scope/ui/gui.h"

// The pixels that the kit draws on once OpenScreenInMemory has opened it; they live as long as the test program.
inline std::vector<GrPixel>& ScreenInMemory() {
    static std::vector<GrPixel> screen;
    return screen;
}

// Opens the kit anew on a cleared screen of `pages` pages: every window and pixmap of an earlier opening is gone, and
// each opening starts from black, as a new program would.
inline void OpenScreenInMemory(int pages = 4) {
    std::vector<GrPixel>& screen = ScreenInMemory();
    screen.assign(std::size_t{ScreenWidth} * ScreenHeight * static_cast<std::size_t>(pages), 0);
    GrOpen(screen);
    Gui_CreateGraphicsContexts();
}
