// Label files: 1-bit BMP pictures that a language may supply in place of a key's rendered label.
// A file is named after the English label: "AC Line" is ac_line.bmp.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/kit/image.h"
#include "scope/core/system_settings.h"
#include "scope/display/interface_colours.h"

// Forgets the pictures of the last language and reads those of this one. English has none.
void Menu_LoadMenuBitmaps(Language language);
// Reads one label file of the language's folder, by its file name. False, with nothing kept, for a file that is missing
// or no whole picture.
bool Menu_LoadMenuBitmap(const std::string& fileName);

// Null when the label has no picture.
const MWIMAGEHDR* Menu_FindMenuBitmap(std::string_view englishLabel);

std::string Menu_LabelFileName(std::string_view englishLabel);

// Empty unless the bytes are a whole 1-bit picture that fits a key.
std::optional<MWIMAGEHDR> Menu_ParseLabelFile(std::span<const std::uint8_t> file);

// The box around the ink, with a margin for a value field.
GrBox Menu_MeasureBitmapInk(const MWIMAGEHDR& image);
// Measures a picture of the table and keeps its box for Menu_GetCachedInkBox.
void Menu_CacheInkBox(const MWIMAGEHDR& image);
// The same, measured when a label file was read, for a picture of Menu_FindMenuBitmap; any other is measured now.
GrBox Menu_GetCachedInkBox(const MWIMAGEHDR& image);

// Its ink in the interface's colour `colour`, its paper see-through.
void Menu_DrawLabelImage(DrawableId drawable, GrXy topLeft, MWIMAGEHDR image, ColourId colour);
