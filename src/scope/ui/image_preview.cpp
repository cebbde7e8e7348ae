#include "scope/ui/image_preview.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "base/soft_timer.h"
#include "scope/display/redraw.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/picture_files.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/saved_area.h"
#include "scope/ui/screen_redraw.h"

namespace {

constexpr GrBox PreviewBox{390, 285, 210, 130};
constexpr int PreviewBorder = 5;  // the thumbnail's place in the window
constexpr GrColour BorderColour = Rgb(255, 0, 255);
constexpr int PreviewDelayTicks = 10;

SoftTimer PreviewTimer;
BackedWindow Preview;
BackedWindow FullImage;

// The type of a picture is the end of its name: a BMP is read as it is, anything else is a PNG to convert first.
bool NamesBmp(std::string_view path) {
    constexpr std::string_view Bmp = "bmp";
    if (path.size() < Bmp.size()) return false;
    return std::ranges::equal(path.substr(path.size() - Bmp.size()), Bmp,
                              [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// The BMP that holds the picture of `path`: the file itself, or its conversion. Nothing when it cannot be converted.
std::optional<std::string> BmpOf(const std::string& path) {
    if (NamesBmp(path)) return path;
    if (!Img_PngToBmp(path)) return std::nullopt;
    return std::string(ConvertedPicturePath);
}

}  // namespace

void Popup_RequestImagePreview() {
    PreviewTimer.count = PreviewDelayTicks;
    PanelPaintFlags.raise(Panel::ImagePreview);
}

bool Popup_IsImagePreviewDue() { return Timer_Expired(PreviewTimer); }

void Popup_DrawImagePreview(const std::string& path) {
    Popup_CloseImagePreview();
    const std::optional<std::string> bmp = BmpOf(path);
    if (!bmp || !Img_MakeThumbnail(*bmp)) return;
    platform::kit::Bitmap thumbnail;
    if (!Img_ReadBmp(ThumbnailPath, thumbnail)) return;
    Popup_SavePreviewArea(PreviewBox.x, PreviewBox.y, PreviewBox.width, PreviewBox.height);
    Preview.create(PreviewBox);
    Gui_FillBox(Preview.canvas(), BorderColour, {0, 0, PreviewBox.width, PreviewBox.height});
    Gui_DrawBevelBox(Preview.canvas(), Colour::White, PreviewBorder, PreviewBorder, ThumbnailWidth, ThumbnailHeight);
    GrDrawPicture(Preview.canvas(), Gui_GcImage, PreviewBorder, PreviewBorder, 0, 0, thumbnail);
    Preview.show();
}

void Popup_CloseImagePreview() {
    if (!Preview.exists()) return;
    Preview.destroy();
    // Once the browser has gone, its pixels must not come back; the next preview saves its own.
    if (Fm_IsBrowserOpen()) Popup_RestorePreviewArea();
}

bool Popup_ShowFullImage(const std::string& path) {
    const std::optional<std::string> bmp = BmpOf(path);
    platform::kit::Bitmap picture;
    if (!bmp || !Img_ReadBmp(*bmp, picture)) return false;
    FmPicturePreview = FmPreviewState::FullImageShown;
    // The file manager's list goes, with the preview and any that is still to come.
    Fm_CloseWindows();
    FullImage.create({0, 0, ScreenWidth, ScreenHeight});
    Gui_FillBox(FullImage.canvas(), Colour::White, {0, 0, ScreenWidth, ScreenHeight});
    GrDrawPicture(FullImage.canvas(), Gui_GcImage, 0, 0, 0, 0, picture);
    FullImage.show();
    // The menus stay under the picture, which takes the next key: the browser lives with its side menu, and the list,
    // its first key and the small preview come back when the picture closes.
    return true;
}

bool Popup_IsFullImageShown() { return FmPicturePreview == FmPreviewState::FullImageShown; }

void Popup_CloseFullImage() {
    if (!FullImage.exists()) return;
    FullImage.destroy();
    Disp_RequestFullRepaint();
    Gui_RequestScreenRedraw(ScreenRedraw::KeepCursorBars);
    Fm_RequestListRefresh();
    Popup_RequestImagePreview();
    FmPicturePreview = FmPreviewState::FullImageClosed;
}
