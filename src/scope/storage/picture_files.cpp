/*
 * Turns picture files into bitmaps and bitmaps into BMP files at fixed scratch paths. Both readers
 * go through DecodeFile, which compares the leading bytes before it decodes, and both writers end
 * in WriteBmp. A failed read, decode, encode or write comes back as false, with no message shown
 * here.
 */
#include "scope/storage/picture_files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "scope/storage/screen_image.h"

namespace {

constexpr std::array<std::uint8_t, 2> BmpSignature{'B', 'M'};
constexpr std::array<std::uint8_t, 8> PngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The picture of a file that starts with `signature`.
template <std::size_t N>
std::optional<platform::kit::Bitmap> DecodeFile(std::string_view path, const std::array<std::uint8_t, N>& signature) {
    const auto file = platform::ReadFile(path);
    // The length test comes first because the comparison reads N bytes from the start of the file.
    if (!file || file->size() < N || !std::equal(signature.begin(), signature.end(), file->begin()))
        return std::nullopt;
    return platform::kit::DecodePicture(*file);
}

// Each pixel of the result takes the pixel of the source under its place.
platform::kit::Bitmap Reduce(const platform::kit::Bitmap& from, int width, int height) {
    platform::kit::Bitmap to{.width = width, .height = height};
    to.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rounding down keeps the index inside the source: from 480 rows to 120, row 119 takes row
        // 476. A smaller source has its pixels repeated.
        const std::int64_t fromY = std::int64_t{y} * from.height / height;
        for (int x = 0; x < width; ++x) {
            const std::int64_t fromX = std::int64_t{x} * from.width / width;
            to.pixels.push_back(from.pixels[static_cast<std::size_t>(fromY * from.width + fromX)]);
        }
    }
    return to;
}

constexpr std::string_view ScratchFolder = "/var/tmp";

bool WriteBmp(const platform::kit::Bitmap& picture, std::string_view path) {
    const std::vector<std::uint8_t> bytes = Img_EncodeBmp(picture);
    return !bytes.empty() && platform::MakeFolders(ScratchFolder) && platform::WriteFile(path, bytes);
}

}  // namespace

bool Img_PngToBmp(std::string_view path) {
    const auto picture = DecodeFile(path, PngSignature);
    return picture && WriteBmp(*picture, ConvertedPicturePath);
}

bool Img_MakeThumbnail(std::string_view path) {
    platform::kit::Bitmap picture;
    if (!Img_ReadBmp(path, picture)) return false;
    if (picture.width > ThumbnailLargestWidth || picture.height > ThumbnailLargestHeight) return false;
    // Width and height are scaled separately, so proportions are not kept: 400 x 400 is also
    // squeezed to 200 x 120.
    return WriteBmp(Reduce(picture, ThumbnailWidth, ThumbnailHeight), ThumbnailPath);
}

bool Img_ReadBmp(std::string_view path, platform::kit::Bitmap& image) {
    auto picture = DecodeFile(path, BmpSignature);
    if (!picture) return false;
    // Assigned only after a successful decode, which keeps the caller's image untouched on
    // failure.
    image = std::move(*picture);
    return true;
}
