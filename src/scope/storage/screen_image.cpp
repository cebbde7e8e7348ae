#include "scope/storage/screen_image.h"

#include <string>

#include "scope/hw/wfrm_devices.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

constexpr std::uint32_t BmpHeaderBytes = 54;
constexpr std::uint32_t BmpInfoBytes = 40;
constexpr int BmpBitsPerPixel = 24;
constexpr GrColour InkSaverWhite = Rgb(255, 255, 255);

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, static_cast<std::uint16_t>(value));
    Put16(out, static_cast<std::uint16_t>(value >> 16));
}

bool SaveEncoded(const std::vector<std::uint8_t>& bytes, std::string_view name) {
    if (bytes.empty()) {
        FileErrorFlags.raise(FileError::Write);
        return false;
    }
    return Save_WriteFile(bytes, name, SaveDestination::SaveFolder);
}

template <class Encode>
bool SaveScreen(std::string_view name, Encode encode) {
    const auto screen = Img_CaptureScreen();
    if (!screen) {
        FileErrorFlags.raise(FileError::Open);
        return false;
    }
    return SaveEncoded(encode(*screen), name);
}

}  // namespace

std::optional<platform::kit::Bitmap> Img_CaptureScreen() {
    std::vector<std::uint16_t> frame(static_cast<std::size_t>(ScreenImageWidth) * ScreenImageHeight);
    if (!Hw_FbIoctlBuffer(frame)) return std::nullopt;
    platform::kit::Bitmap bitmap{ScreenImageWidth, ScreenImageHeight, {}};
    bitmap.pixels.reserve(frame.size());
    for (const std::uint16_t pixel : frame) {
        const GrColour colour = ToColour(pixel);
        bitmap.pixels.push_back(InkSaverRequest && pixel == 0 ? InkSaverWhite : colour);
    }
    return bitmap;
}

std::vector<std::uint8_t> Img_EncodeBmp(const platform::kit::Bitmap& bitmap) {
    const auto width = static_cast<std::uint32_t>(bitmap.width);
    const auto height = static_cast<std::uint32_t>(bitmap.height);
    const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
    std::vector<std::uint8_t> out;
    out.reserve(BmpHeaderBytes + rowBytes * height);
    out.push_back('B');
    out.push_back('M');
    Put32(out, BmpHeaderBytes + rowBytes * height);
    Put32(out, 0);
    Put32(out, BmpHeaderBytes);
    Put32(out, BmpInfoBytes);
    Put32(out, width);
    Put32(out, height);
    Put16(out, 1);
    Put16(out, BmpBitsPerPixel);
    for (int field = 0; field < 6; ++field) Put32(out, 0);  // no compression, sizes and palette left to the reader
    for (std::uint32_t row = height; row-- > 0;) {
        for (std::uint32_t column = 0; column < width; ++column) {
            const GrColour colour = bitmap.pixels[row * width + column];
            out.push_back(BlueOf(colour));
            out.push_back(GreenOf(colour));
            out.push_back(RedOf(colour));
        }
        out.resize(out.size() + (rowBytes - width * 3), 0);
    }
    return out;
}

bool Img_SaveBmp(std::string_view name) { return SaveScreen(name, Img_EncodeBmp); }
bool Img_SavePng(std::string_view name) { return SaveScreen(name, platform::kit::EncodePng); }

bool Save_ImageFile() {
    const bool bmp = SaveRecallSettings.imageFormat == ImageFormat::Bmp;
    const SaveName kind = bmp ? SaveName::Bmp : SaveName::Png;
    const std::string name = Fm_SuggestedName(kind);
    SaveRecallSettings.lastSaveKind = LastSaveKind::Image;
    bool saved = false;
    {
        SaveBusyScope busy;
        InkSaverRequest = SaveRecallSettings.imageInkSaver != 0;
        saved = bmp ? Img_SaveBmp(name) : Img_SavePng(name);
        InkSaverRequest = false;
    }
    if (!saved) {
        if (!Fm_ShowFileErrorMessage()) Msg_Show(Message::WriteFileError);
        return false;
    }
    Msg_Show(Message::ImageSaved, FmCurrentFolder.shownPathOf(name));
    Fm_UpdateDefaultFileName(kind);
    return true;
}
