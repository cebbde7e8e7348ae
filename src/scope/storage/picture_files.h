// The file manager's pictures as BMP files of the instrument's scratch folder: a PNG turned into a BMP, and the small
// picture of the preview. Files from a stick are trusted in nothing.
#pragma once

#include <string_view>

#include "platform/kit/picture_file.h"

inline constexpr std::string_view ConvertedPicturePath = "/var/tmp/p2b.bmp";
inline constexpr std::string_view ThumbnailPath = "/var/tmp/test.bmp";
inline constexpr int ThumbnailWidth = 200;
inline constexpr int ThumbnailHeight = 120;
// A thumbnail is made only of a picture no larger than the screen.
inline constexpr int ThumbnailLargestWidth = 800;
inline constexpr int ThumbnailLargestHeight = 480;

// Writes the picture of the PNG file `path` as ConvertedPicturePath. False when it is no PNG or cannot be written.
bool Img_PngToBmp(std::string_view path);

// Reads the BMP file `path` and writes it reduced to ThumbnailWidth x ThumbnailHeight as ThumbnailPath. False when the
// file is no BMP, is larger than ThumbnailLargestWidth x ThumbnailLargestHeight or the thumbnail cannot be written.
bool Img_MakeThumbnail(std::string_view path);

// The pixels of the BMP file `path`. False, with `image` untouched, when it is missing, damaged or no BMP.
bool Img_ReadBmp(std::string_view path, platform::kit::Bitmap& image);
