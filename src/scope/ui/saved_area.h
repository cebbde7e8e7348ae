// The pixels under a pop-up, kept so that closing it restores the screen exactly.
#pragma once

#include <vector>

#include "platform/kit/types.h"

class SavedArea {
public:
    void save(GrBox box);
    void restore();  // does nothing when nothing is saved
    void discard() { pixels_.clear(); }

private:
    GrBox box_;
    std::vector<GrPixel> pixels_;
};

// For the on-screen keyboards, of which one is open at a time.
void Popup_SaveScreenArea(int x, int y, int width, int height);
void Popup_RestoreScreenArea();

// For the small picture of the file manager.
void Popup_SavePreviewArea(int x, int y, int width, int height);
void Popup_RestorePreviewArea();
