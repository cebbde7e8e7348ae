/*
 * Keeps the 1-bit label pictures of the interface language in a table by file name, with the
 * extents of each picture's ink beside it. Loading fills both tables, and a lookup turns an
 * English label into a file name and notes that entry. The ink-box calls take no name: they work
 * on the entry noted last, so a lookup or a note has to come before them.
 */
#include "scope/ui/label_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "base/text.h"
#include "platform/files.h"
#include "scope/ui/gui.h"
#include "scope/ui/language_packs.h"

namespace {

constexpr int WidestLabel = 126;
constexpr int TallestLabel = 75;
constexpr std::uint64_t LargestFile = 16 << 10;

#pragma pack(push, 1)
// Packed, because the two-byte magic would otherwise push fileSize from offset 2 to 4; the fields
// read here take 30 bytes, the start of the file.
struct BmpHeader {
    std::array<char, 2> magic;
    std::uint32_t fileSize, reserved, pixelOffset, infoSize;
    std::int32_t width, height;
    std::uint16_t planes, bitsPerPixel;
};
#pragma pack(pop)

// Where the ink of a label lies, y counted from the top. A label without ink has the empty extents at 0, 0.
struct InkExtents {
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
};

InkExtents MeasureInkExtents(const MWIMAGEHDR& image) {
    // Both corners start outside the picture on the wrong side, so the first ink pixel sets them
    // both, and a last.x still at -1 means that no ink was found.
    GrXy first{image.width, image.height}, last{-1, -1};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) != InkIndex) continue;
            first = {std::min(first.x, x), std::min(first.y, y)};
            last = {std::max(last.x, x), std::max(last.y, y)};
        }
    }
    if (last.x < 0) return {};
    return {first.x, first.y, last.x, last.y};
}

// The highlight box round the ink: two columns and one row of margin, within the label.
GrBox HighlightBox(const InkExtents& ink) {
    // Ink over columns 10 to 20 and rows 5 to 12 gives a box at 8, 4 of 15 by 10. The empty
    // extents count as one pixel and give 5 by 3 at 0, 0.
    return {std::max(ink.minX - 2, 0), std::max(ink.minY - 1, 0), ink.width() + 4, ink.height() + 2};
}

// Both by file name, which is also the caption of the picture.
std::map<std::string, MWIMAGEHDR> MenuBitmapTable;
std::map<std::string, InkExtents> InkBoxCache;  // measured once, since every paint of the key needs it
std::string NotedMenuBitmap;                    // the entry that the ink-box calls work on

}  // namespace

std::string Menu_LabelFileName(std::string_view englishLabel) {
    std::string name;
    // Unsigned, since std::isalnum is undefined for negative values. Each other byte becomes its
    // own underscore, so labels that differ only in punctuation share a file: "A-B" and "A B" are
    // both a_b.bmp.
    for (const unsigned char c : englishLabel) name += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '_';
    return name + ".bmp";
}

std::optional<MWIMAGEHDR> Menu_ParseLabelFile(std::span<const std::uint8_t> file) {
    BmpHeader header;
    if (file.size() < sizeof header) return {};
    std::memcpy(&header, file.data(), sizeof header);
    if (header.magic != std::array{'B', 'M'} || header.bitsPerPixel != 1) return {};
    // Checked before the image is made, so a damaged header cannot ask for a huge one. A negative
    // height, which marks a BMP stored from the top down, is refused too.
    if (header.width < 1 || header.width > WidestLabel || header.height < 1 || header.height > TallestLabel) return {};

    MWIMAGEHDR image = GrNewImage(header.width, header.height);
    // Added in 64 bits, so that an offset near the 32-bit limit cannot wrap round and pass.
    if (std::uint64_t{header.pixelOffset} + image.bits.size() > file.size()) return {};
    std::copy_n(file.begin() + header.pixelOffset, image.bits.size(), image.bits.begin());
    return image;
}

void Menu_LoadMenuBitmaps(Language language) {
    // Cleared before the early return, so that English, or a folder filled for another language,
    // leaves no old pictures behind.
    MenuBitmapTable.clear();
    InkBoxCache.clear();
    if (language == Language::English || !Menu_LabelFolderSuits(language)) return;
    for (const platform::FileInfo& info :
         platform::ListFolder(LabelFolder).value_or(std::vector<platform::FileInfo>{})) {
        // Noted before loading, because the extents are filed under the noted name and not under
        // the name passed to the load.
        Menu_NoteMenuBitmap(info.name);
        Menu_LoadMenuBitmap(info.name);
    }
}

bool Menu_LoadMenuBitmap(const std::string& fileName) {
    const auto file = platform::ReadFile(Format("%s/%s", LabelFolder, fileName.c_str()), LargestFile);
    auto image = file ? Menu_ParseLabelFile(*file) : std::nullopt;
    if (!image) return false;
    image->caption = fileName;
    const auto [entry, inserted] = MenuBitmapTable.insert_or_assign(fileName, std::move(*image));
    Menu_CacheInkBox(entry->second);
    return true;
}

void Menu_NoteMenuBitmap(std::string_view fileName) { NotedMenuBitmap = fileName; }

const MWIMAGEHDR* Menu_GetNotedMenuBitmap() {
    const auto noted = MenuBitmapTable.find(NotedMenuBitmap);
    return noted == MenuBitmapTable.end() ? nullptr : &noted->second;
}

void Menu_CacheInkBox(const MWIMAGEHDR& image) {
    InkBoxCache.insert_or_assign(NotedMenuBitmap, MeasureInkExtents(image));
}

// A miss leaves the earlier entry noted, so the ink-box calls may follow only a hit. The pointer
// leads into the table and dies when the next language is loaded.
const MWIMAGEHDR* Menu_FindMenuBitmap(std::string_view englishLabel) {
    if (MenuBitmapTable.empty() || englishLabel.empty()) return nullptr;
    const std::string fileName = Menu_LabelFileName(englishLabel);
    if (!MenuBitmapTable.contains(fileName)) return nullptr;
    Menu_NoteMenuBitmap(fileName);
    return Menu_GetNotedMenuBitmap();
}

// A noted entry without a picture has the box of a label without ink.
GrBox Menu_GetCachedInkBox() {
    const auto cached = InkBoxCache.find(NotedMenuBitmap);
    if (cached != InkBoxCache.end()) return HighlightBox(cached->second);
    const MWIMAGEHDR* noted = Menu_GetNotedMenuBitmap();
    return noted ? Menu_MeasureBitmapInk(*noted) : HighlightBox({});
}

GrBox Menu_MeasureBitmapInk(const MWIMAGEHDR& image) { return HighlightBox(MeasureInkExtents(image)); }

void Menu_DrawLabelImage(DrawableId drawable, GrXy topLeft, MWIMAGEHDR image, ColourId colour) {
    GrDrawImageBits(drawable, Gui_GcImage, topLeft.x, topLeft.y, Disp_SetImageColor(image, PaperIndex, colour));
}
