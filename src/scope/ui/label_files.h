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
// Reads one label file of the language's folder, by its file name, into the noted entry, whose ink box it keeps.
// False, with nothing kept, for a file that is missing or no whole picture.
bool Menu_LoadMenuBitmap(const std::string& fileName);

// The entry of the picture table that the ink-box calls work on, by its file name; null while it holds no picture.
void Menu_NoteMenuBitmap(std::string_view fileName);
const MWIMAGEHDR* Menu_GetNotedMenuBitmap();

// Notes the label's picture, and returns it; null when the label has none.
const MWIMAGEHDR* Menu_FindMenuBitmap(std::string_view englishLabel);

std::string Menu_LabelFileName(std::string_view englishLabel);

// Empty unless the bytes are a whole 1-bit picture that fits a key.
std::optional<MWIMAGEHDR> Menu_ParseLabelFile(std::span<const std::uint8_t> file);

// The box around the ink, with a margin for a value field.
GrBox Menu_MeasureBitmapInk(const MWIMAGEHDR& image);
// Measures a picture and keeps its box as that of the noted entry.
void Menu_CacheInkBox(const MWIMAGEHDR& image);
// The box of the noted entry, as measured when its label file was read.
GrBox Menu_GetCachedInkBox();

// Its ink in the interface's colour `colour`, its paper see-through.
void Menu_DrawLabelImage(DrawableId drawable, GrXy topLeft, MWIMAGEHDR image, ColourId colour);
