/*
 * Reads the display's frame as RGB565 and turns it into a BMP, PNG or JPEG file. BMP and PNG go
 * through a bitmap of full colours, and those for the current folder are written by Save_WriteFile
 * with its room checks; JPEG is compressed straight from the expanded frame and written directly.
 * The captures share InkSaverRequest, which must be set before the frame is read. Save_ImageFile
 * sits on top: it picks the name, runs the writer and reports the result.
 */
#include "scope/storage/screen_image.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>

#include "base/numeric.h"
#include "platform/files.h"
#include "scope/display/interface_colours.h"
#include "scope/hw/wfrm_devices.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_messages.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

// The 14 bytes of the file header and the 40 of the info header; the pixels start right after
// them.
constexpr std::uint32_t BmpHeaderBytes = 54;
constexpr std::uint32_t BmpInfoBytes = 40;
constexpr int BmpBitsPerPixel = 24;
// The ink saver prints the black background white.
constexpr GrPixel InkSaverBlack = ToPixel(Colour::Black);
constexpr GrPixel InkSaverWhite = ToPixel(Colour::White);

// Low byte first, as BMP wants it whatever the processor's own order: 0x1234 goes out as 0x34,
// 0x12.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, static_cast<std::uint16_t>(value));
    Put16(out, static_cast<std::uint16_t>(value >> 16));
}

bool SaveEncoded(const std::vector<std::uint8_t>& bytes, std::string_view name, SaveDestination destination) {
    // An encoder's empty result counts as a failure and is caught before a file is created, so no
    // empty file replaces an older picture.
    if (bytes.empty()) {
        FileErrorFlags.raise(FileError::Write);
        return false;
    }
    return Save_WriteFile(bytes, name, destination);
}

// The picture on the LCD: 800 x 480 pixels of RGB565, top row first.
std::optional<std::vector<GrPixel>> CaptureFrame() {
    std::vector<GrPixel> frame(static_cast<std::size_t>(ScreenImageWidth) * ScreenImageHeight);
    if (Hw_FbIoctlBuffer(frame) != FbCaptureResult::Ok) return std::nullopt;
    // Swaps only pixels that equal black exactly, and does so before any conversion, so every
    // format gets the same result. Very dark shades stay as they are.
    if (InkSaverRequest) std::ranges::replace(frame, InkSaverBlack, InkSaverWhite);
    return frame;
}

template <class Encode>
bool SaveScreen(std::string_view name, Encode encode, SaveDestination destination = SaveDestination::SaveFolder) {
    const auto screen = Img_CaptureScreen();
    if (!screen) {
        FileErrorFlags.raise(FileError::Open);
        return false;
    }
    return SaveEncoded(encode(*screen), name, destination);
}

}  // namespace

std::optional<platform::kit::Bitmap> Img_CaptureScreen() {
    const auto frame = CaptureFrame();
    if (!frame) return std::nullopt;
    platform::kit::Bitmap bitmap{ScreenImageWidth, ScreenImageHeight, {}};
    bitmap.pixels.reserve(frame->size());
    for (const std::uint16_t pixel : *frame) bitmap.pixels.push_back(ToColour(pixel));
    return bitmap;
}

std::vector<std::uint8_t> Img_EncodeBmp(const platform::kit::Bitmap& bitmap) {
    const auto width = static_cast<std::uint32_t>(bitmap.width);
    const auto height = static_cast<std::uint32_t>(bitmap.height);
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) with
    // its low two bits cleared gives 16. A screen row of 800 pixels is 2400 bytes and needs no
    // padding.
    const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
    std::vector<std::uint8_t> out;
    out.reserve(BmpHeaderBytes + rowBytes * height);
    out.push_back('B');
    out.push_back('M');
    // The length of the whole file; for the screen 54 + 2400 * 480 = 1,152,054 bytes.
    Put32(out, BmpHeaderBytes + rowBytes * height);
    Put32(out, 0);
    Put32(out, BmpHeaderBytes);
    Put32(out, BmpInfoBytes);
    Put32(out, width);
    Put32(out, height);
    Put16(out, 1);
    Put16(out, BmpBitsPerPixel);
    for (int field = 0; field < 6; ++field) Put32(out, 0);  // no compression, sizes and palette left to the reader
    // The test comes before the decrement, so 480 rows run from 479 down to 0 and the unsigned
    // counter ends the loop without needing a negative value.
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

namespace {

// libjpeg reports a failure by this jump, which leaves no C++ object to unwind.
struct JpegFailure {
    // Must stay the first member: OnJpegError gets a pointer to this manager and casts it to the
    // whole JpegFailure.
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

// libjpeg does not expect its error_exit to return, so control leaves by the jump to the setjmp in
// CompressJpeg.
[[noreturn]] void OnJpegError(j_common_ptr codec) { std::longjmp(reinterpret_cast<JpegFailure*>(codec->err)->back, 1); }

bool CompressJpeg(const std::vector<std::uint8_t>& rgb, int quality, unsigned char** out, unsigned long* size) {
    jpeg_compress_struct codec{};
    JpegFailure failure{};
    codec.err = jpeg_std_error(&failure.manager);
    // Set after jpeg_std_error, which fills in the default handlers and would overwrite this one;
    // the default ends the program.
    failure.manager.error_exit = OnJpegError;
    // Zero on the first pass; a libjpeg error comes back here with 1. It has to stand before the
    // first call that can fail.
    if (setjmp(failure.back) != 0) {
        jpeg_destroy_compress(&codec);
        return false;
    }
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, out, size);
    codec.image_width = ScreenImageWidth;
    codec.image_height = ScreenImageHeight;
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, quality, TRUE);
    jpeg_start_compress(&codec, TRUE);
    while (codec.next_scanline < codec.image_height) {
        // Rows lie packed without padding, so row 2 starts at byte 2 * 800 * 3 = 4800. libjpeg
        // takes a non-const pointer but only reads the row, and it advances next_scanline itself.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[codec.next_scanline * ScreenImageWidth * 3]);
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return true;
}

}  // namespace

bool Img_SaveJpeg(std::string_view path, int quality) {
    const auto frame = CaptureFrame();
    if (!frame) return false;
    // Three bytes for each pixel: 384,000 pixels make 1,152,000 bytes.
    std::vector<std::uint8_t> rgb(frame->size() * 3);
    Sys_Rgb565ToRgb888(rgb, *frame);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    // A quality outside the range is pulled to its nearer end: 0 becomes 1 and 150 becomes 100.
    const bool compressed = CompressJpeg(rgb, std::clamp(quality, 1, 100), &bytes, &size);
    const bool written = compressed && platform::WriteFile(path, std::span(bytes, size));
    std::free(bytes);
    if (!written) FileErrorFlags.raise(FileError::Open);
    return written;
}

bool Img_SaveBmp(std::string_view name, SaveDestination destination) {
    return SaveScreen(name, Img_EncodeBmp, destination);
}
bool Img_SavePng(std::string_view name) { return SaveScreen(name, platform::kit::EncodePng); }

bool Img_SavePngAt(const std::string& path) {
    const auto screen = Img_CaptureScreen();
    const std::vector<std::uint8_t> png = screen ? platform::kit::EncodePng(*screen) : std::vector<std::uint8_t>{};
    const auto slash = path.rfind('/');
    // The folder is made before the file is written; a path without a slash skips that step. An
    // empty picture stops the chain before anything is touched on the disk.
    const bool written = !png.empty() && (slash == std::string::npos || platform::MakeFolders(path.substr(0, slash))) &&
                         platform::WriteFile(path, png);
    if (!written) FileErrorFlags.raise(FileError::Write);
    return written;
}

namespace {

// The picture in the chosen format; a format that the instrument does not know writes nothing.
bool SaveInFormat(ImageFormat format, std::string_view name) {
    switch (format) {
    case ImageFormat::Bmp: return Img_SaveBmp(name);
    case ImageFormat::Png: return Img_SavePng(name);
    }
    return false;
}

}  // namespace

bool Save_ImageFile() {
    const ImageFormat format = SaveRecallSettings.imageFormat;
    // A format value that is neither BMP nor PNG gets a PNG name here, but SaveInFormat then
    // writes nothing and the save ends in the error message.
    const SaveName kind = format == ImageFormat::Bmp ? SaveName::Bmp : SaveName::Png;
    SaveRecallSettings.lastSaveKind = LastSaveKind::Image;
    bool saved = false;
    {
        SaveBusyScope busy;
        InkSaverRequest = SaveRecallSettings.imageInkSaver != 0;
        FmCurrentFileName = Fm_SuggestedName(kind);
        saved = Save_ProbeFile(FmCurrentFileName) && SaveInFormat(format, FmCurrentFileName);
        // Cleared again so that later captures, such as the printer's JPEG, keep their black
        // background.
        InkSaverRequest = false;
    }
    const std::string name = FmCurrentFileName;
    // A writer that failed still says so, with its pending error or the plain write error: a save that ends without
    // a word would leave the user believing the picture was kept.
    if (!saved) {
        if (!Fm_ShowFileErrorMessage()) Msg_Show(Message::WriteFileError);
        return false;
    }
    // Even when the writer returned true, a raised file-error flag makes the save count as failed.
    if (FileErrorFlags.any()) {
        Fm_ShowFileErrorMessage();
        return false;
    }
    Save_ShowSaved(Message::ImageSaved, FmCurrentFolder.shownPathOf(name));
    Fm_UpdateDefaultFileName(kind);
    return true;
}
