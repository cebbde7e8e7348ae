#include "scope/ui/image_preview.h"

#include "base/soft_timer.h"
#include "scope/display/redraw.h"
#include "scope/storage/files/browser.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/saved_area.h"
#include "scope/ui/screen_redraw.h"

namespace {

constexpr GrBox PreviewBox{390, 285, 210, 130};
constexpr int PreviewBorder = 5;
constexpr GrColour BorderColour = Rgb(255, 0, 255);
constexpr int PreviewDelayTicks = 10;

std::string PreviewPath;
SoftTimer PreviewTimer;
BackedWindow Preview;
BackedWindow FullImage;

enum class Mount : bool { None, WhiteCard };

// Makes the window, not yet shown, with the picture stretched over `area`, on a white card where asked. A file that
// is no picture leaves none.
bool CreateWithPicture(BackedWindow& window, GrBox box, GrColour background, GrBox area, const std::string& path,
                       Mount mount = Mount::None) {
    window.create(box);
    Gui_FillBox(window.canvas(), background, {0, 0, box.width, box.height});
    if (mount == Mount::WhiteCard)
        Gui_DrawBevelBox(window.canvas(), Colour::White, area.x, area.y, area.width, area.height);
    if (GrDrawImageFromFile(window.canvas(), Gui_GcImage, area.x, area.y, area.width, area.height, path)) return true;
    window.destroy();
    return false;
}

// The small preview is made only of a picture no larger than the screen.
bool FitsScreen(const std::string& path) {
    const std::optional<GrXy> size = GrImageFileSize(path);
    return size && size->x <= ScreenWidth && size->y <= ScreenHeight;
}

}  // namespace

void Popup_RequestImagePreview(const std::string& path) {
    PreviewPath = path;
    PreviewTimer.count = PreviewDelayTicks;
    PanelPaintFlags.raise(Panel::ImagePreview);
}

bool Popup_IsImagePreviewDue() { return Timer_Expired(PreviewTimer); }

void Popup_DrawImagePreview() {
    Popup_CloseImagePreview();
    if (!FitsScreen(PreviewPath)) return;
    const GrBox area{PreviewBorder, PreviewBorder, PreviewBox.width - 2 * PreviewBorder,
                     PreviewBox.height - 2 * PreviewBorder};
    if (!CreateWithPicture(Preview, PreviewBox, BorderColour, area, PreviewPath, Mount::WhiteCard)) return;
    Popup_SavePreviewArea(PreviewBox.x, PreviewBox.y, PreviewBox.width, PreviewBox.height);
    Preview.show();
}

void Popup_CloseImagePreview() {
    if (!Preview.exists()) return;
    Preview.destroy();
    // Once the browser has gone, its pixels must not come back; the next preview saves its own.
    if (Fm_IsBrowserOpen()) Popup_RestorePreviewArea();
}

bool Popup_ShowFullImage(const std::string& path) {
    if (!CreateWithPicture(FullImage, {0, 0, ScreenWidth, ScreenHeight}, Colour::White, {}, path)) return false;
    PreviewPath = path;
    PanelPaintFlags.clear(Panel::ImagePreview);
    Popup_CloseImagePreview();
    FullImage.show();
    return true;
}

bool Popup_IsFullImageShown() { return FullImage.exists(); }

void Popup_CloseFullImage() {
    if (!FullImage.exists()) return;
    FullImage.destroy();
    Disp_RequestFullRepaint();
    Gui_RequestScreenRedraw(ScreenRedraw::KeepCursorBars);
    Fm_RequestListRefresh();
    Popup_RequestImagePreview(PreviewPath);
}
