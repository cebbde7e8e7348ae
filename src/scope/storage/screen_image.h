// Pictures of the screen as BMP and PNG files. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/kit/picture_file.h"
#include "scope/storage/save_file.h"

inline constexpr int ScreenImageWidth = 800;
inline constexpr int ScreenImageHeight = 480;

// While true, a picture of the screen shows its black background white, to save ink.
inline bool InkSaverRequest = false;

// The picture on the screen as the display composes it, waveforms included. Nothing when it cannot be read.
std::optional<platform::kit::Bitmap> Img_CaptureScreen();

// A 24-bit BMP file, bottom row first as the format has it.
std::vector<std::uint8_t> Img_EncodeBmp(const platform::kit::Bitmap& bitmap);

// Saves the screen under `name` in the current folder, or at a path of the instrument's own. False, with the
// file-error flags raised, when it failed.
bool Img_SaveBmp(std::string_view name, SaveDestination destination = SaveDestination::SaveFolder);
bool Img_SavePng(std::string_view name);
// The screen as PNG at a path of the instrument outside the save folders, whose folder it makes. False, with the
// write flag raised, when it failed.
bool Img_SavePngAt(const std::string& path);

// The screen as an RGB JPEG file at `quality` 1..100, for the printer. A path of the instrument, outside the folders of
// the user.
bool Img_SaveJpeg(std::string_view path, int quality);

// The image save of the menus and of SAVe:IMAGe, in the format that SaveRecallSettings chooses. True when saved.
bool Save_ImageFile();
