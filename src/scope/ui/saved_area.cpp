/*
 * Copies a screen rectangle into memory and writes it back once. Keyboard and preview have
 * separate stores, so saving one leaves the other intact.
 */
#include "scope/ui/saved_area.h"

#include "scope/display/screen_blocks.h"

namespace {
SavedArea UnderKeyboard;
SavedArea UnderPreview;
}  // namespace

void SavedArea::save(GrBox box) {
    box_ = box;
    // The buffer gets its full size before the read fills it.
    pixels_.assign(static_cast<std::size_t>(box.width) * box.height, 0);
    Disp_ReadScreenBlock(box_, pixels_);
}

void SavedArea::restore() {
    if (!pixels_.empty()) Disp_WriteScreenBlock(box_, pixels_);
    // Emptying the store makes a second restore do nothing.
    discard();
}

void Popup_SaveScreenArea(int x, int y, int width, int height) { UnderKeyboard.save({x, y, width, height}); }
void Popup_RestoreScreenArea() { UnderKeyboard.restore(); }

void Popup_SavePreviewArea(int x, int y, int width, int height) { UnderPreview.save({x, y, width, height}); }
void Popup_RestorePreviewArea() { UnderPreview.restore(); }
