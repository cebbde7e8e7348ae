// The table of fonts, TrueType glyphs from FreeType, and the laying out of a text.
#include "platform/kit/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <map>
#include <memory>
#include <numbers>

#include "platform/files.h"
#include "platform/kit/objects.h"
#include "platform/kit/text_mask.h"
#include "platform/log.h"

using namespace platform::kit;

namespace {

constexpr std::string_view LiberationFolder = "/usr/share/fonts/truetype/liberation/";
// Scalable glyphs for what Liberation lacks: Chinese, Japanese and Korean above all.
constexpr const char* FallbackFontPath = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
// The fallback has no bold face, so its outlines are widened by this part of the em to sit among bold letters.
constexpr int EmboldenPerEm = 32;
constexpr std::string_view SystemFontName = "SystemFixed";
constexpr int DefaultPixels = 12;
constexpr int MaxPixels = 256;
constexpr int FullTurn = 3600;
// No drawable is wider, so nothing is laid out beyond this.
constexpr int MaxTextWidth = 4096;

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

struct Font {
    std::vector<uint8_t> file = {};                     // what the face reads from, when it is the instrument's own
    std::unique_ptr<FT_FaceRec, FaceCloser> face = {};  // none: a cell font
    // The top row of the cell font is blank in all but a few accented capitals, so its default is one row shorter.
    GrFontInfo info{CellHeight - 1, CellBaseline - 1, CellWidth, true};
    GrFontAttributes attributes = {};
    int pixels = DefaultPixels;
    int rotation = 0;
    bool builtin = false;
    std::unordered_map<char32_t, TextMask> glyphs = {};
};

struct FontTable {
    FT_Library library = nullptr;
    Font fallback;
    std::unordered_map<FontId, Font> fonts;
    std::map<std::pair<GrFace, int>, FontId> builtins;

    FontTable() { FT_Init_FreeType(&library); }
};

FontTable& Fonts() {
    static FontTable& table = *new FontTable;
    return table;
}

Font& FontOf(FontId id) {
    Font* font = Find(Fonts().fonts, id);
    return font ? *font : Fonts().fallback;
}

// Null for a cell font and for a shared one, neither of which can be changed.
Font* AdjustableFont(FontId id) {
    Font& font = FontOf(id);
    return font.face && !font.builtin ? &font : nullptr;
}

FontId Add(Font font) {
    const auto id = TheKit().newId<FontId>();
    Fonts().fonts.emplace(id, std::move(font));
    return id;
}

int WholePixels(FT_Pos sixtyFourths) { return static_cast<int>((sixtyFourths + 32) >> 6); }

void SetSize(Font& font, int pixels) {
    if (!font.face) return;
    font.pixels = pixels > 0 ? std::min(pixels, MaxPixels) : DefaultPixels;
    FT_Set_Pixel_Sizes(font.face.get(), 0, font.pixels);
    const FT_Size_Metrics& metrics = font.face->size->metrics;
    const int baseline = WholePixels(metrics.ascender);
    font.info = {baseline - WholePixels(metrics.descender), baseline, WholePixels(metrics.max_advance), false};
    font.glyphs.clear();
}

std::string_view LiberationFile(GrFace face) {
    switch (face) {
    case GrFace::SansBold: return "LiberationSans-Bold.ttf";
    case GrFace::SansNarrow: return "LiberationSansNarrow-Regular.ttf";
    case GrFace::SansNarrowBold: return "LiberationSansNarrow-Bold.ttf";
    default: return "LiberationSans-Regular.ttf";
    }
}

void OpenLiberation(Font& font, GrFace which) {
    const std::string path = std::string(LiberationFolder) + std::string(LiberationFile(which));
    FT_Face face = nullptr;
    if (FT_New_Face(Fonts().library, path.c_str(), 0, &face) == 0)
        font.face.reset(face);
    else
        platform::Trace("dso: cannot read %s; the cell font stands in", path.c_str());
}

bool OpenInstrumentFont(Font& font, std::string_view path) {
    auto file = platform::ReadFile(path);
    if (!file) return false;
    font.file = std::move(*file);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(Fonts().library, font.file.data(), std::ssize(font.file), 0, &face) != 0) return false;
    font.face.reset(face);
    return FT_IS_SCALABLE(face);
}

// Opened on first use and kept; null when the machine does not have it.
FT_Face FallbackFace() {
    static const FT_Face face = [] {
        FT_Face opened = nullptr;
        if (FT_New_Face(Fonts().library, FallbackFontPath, 0, &opened) == 0) return opened;
        platform::Trace("dso: cannot read %s; the cell font stands in for East Asian text", FallbackFontPath);
        return static_cast<FT_Face>(nullptr);
    }();
    return face;
}

bool IsBold(const Font& font) { return font.face && (font.face->style_flags & FT_STYLE_FLAG_BOLD) != 0; }

// The glyph at `index` of a face whose size is set, placed on the line of `font`.
std::optional<TextMask> RenderGlyph(const Font& font, FT_Face face, FT_UInt index, bool embolden) {
    const FT_Int32 target = font.attributes.antialias ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO;
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | target) != 0) return {};
    const FT_GlyphSlot glyph = face->glyph;
    FT_Pos widening = 0;
    if (embolden && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        widening = (font.pixels << 6) / EmboldenPerEm;
        FT_Outline_Embolden(&glyph->outline, widening);
    }
    const FT_Render_Mode mode = font.attributes.antialias ? FT_RENDER_MODE_LIGHT : FT_RENDER_MODE_MONO;
    if (FT_Render_Glyph(glyph, mode) != 0) return {};

    const FT_Bitmap& bitmap = glyph->bitmap;
    if (bitmap.width > 2 * MaxPixels || bitmap.rows > 2 * MaxPixels) return {};
    const GrBox box{glyph->bitmap_left, font.info.baseline - glyph->bitmap_top, static_cast<int>(bitmap.width),
                    static_cast<int>(bitmap.rows)};
    TextMask mask = BlankMask(box, WholePixels(glyph->advance.x + widening));
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    for (int y = 0; y < box.height; ++y) {
        const uint8_t* row = bitmap.buffer + y * bitmap.pitch;
        for (int x = 0; x < box.width; ++x)
            mask.at(box.x + x, box.y + y) = mono ? (row[x / 8] & 0x80 >> x % 8 ? 255 : 0) : row[x];
    }
    return mask;
}

// From the font's own face, else from the fallback at the same size; nothing for a cell font.
std::optional<TextMask> TrueTypeGlyph(const Font& font, char32_t character) {
    if (!font.face) return {};
    if (const FT_UInt index = FT_Get_Char_Index(font.face.get(), character))
        return RenderGlyph(font, font.face.get(), index, false);
    // The fallback has only some of the Hangul syllables, and a word drawn from two fonts looks broken.
    const FT_Face fallback = IsHangul(character) ? nullptr : FallbackFace();
    if (!fallback || FT_Set_Pixel_Sizes(fallback, 0, font.pixels) != 0) return {};
    return RenderGlyph(font, fallback, FT_Get_Char_Index(fallback, character), IsBold(font));
}

// A cell glyph among bold letters gets each stroke doubled to the right, as bold cell fonts are made, except into a
// gap of one pixel before the next stroke: the two strokes of the vowel in 세 would close into a block.
TextMask Emboldened(const TextMask& glyph) {
    TextMask bold = BlankMask({glyph.box.x, glyph.box.y, glyph.box.width + 1, glyph.box.height}, glyph.advance);
    const auto inked = [&](int x, int y) { return x < glyph.box.x + glyph.box.width && glyph.at(x, y) != 0; };
    glyph.forEach([&](int x, int y, uint8_t coverage) {
        bold.at(x, y) = std::max(bold.at(x, y), coverage);
        if (inked(x + 1, y) || !inked(x + 2, y)) bold.at(x + 1, y) = std::max(bold.at(x + 1, y), coverage);
    });
    return bold;
}

const TextMask& GlyphOf(Font& font, char32_t character) {
    if (const TextMask* known = Find(font.glyphs, character)) return *known;
    std::optional<TextMask> glyph = TrueTypeGlyph(font, character);
    if (glyph) return font.glyphs[character] = std::move(*glyph);
    const TextMask cell = CellGlyph(character, font.info.baseline);
    return font.glyphs[character] = IsBold(font) ? Emboldened(cell) : cell;
}

int Kerning(const Font& font, char32_t left, char32_t right) {
    if (!font.attributes.kerning || !font.face) return 0;
    const FT_Face face = font.face.get();
    FT_Vector kerning{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &kerning);
    return WholePixels(kerning.x);
}

// Calls place(glyph, x) for each character and returns the width of the text.
template <typename Place>
int LayOut(Font& font, std::string_view text, Place place) {
    int pen = 0;
    for (char32_t previous = 0; !text.empty() && pen < MaxTextWidth;) {
        const char32_t character = TakeCharacter(text);
        const TextMask& glyph = GlyphOf(font, character);
        pen += Kerning(font, previous, character);
        place(glyph, pen);
        pen += glyph.advance;
        previous = character;
    }
    return pen;
}

// Turned clockwise about the top left of the line. Quarter turns are exact.
TextMask Rotated(const TextMask& mask, int tenthsOfDegree) {
    const double angle = 2 * std::numbers::pi * tenthsOfDegree / FullTurn;
    const double cosine = std::cos(angle), sine = std::sin(angle);
    const auto round = [](double value) { return static_cast<int>(std::lround(value)); };
    int left = 0, top = 0, right = 0, bottom = 0;
    for (const int x : {mask.box.x, mask.box.x + mask.box.width}) {
        for (const int y : {mask.box.y, mask.box.y + mask.box.height}) {
            const int turnedX = round(x * cosine - y * sine), turnedY = round(x * sine + y * cosine);
            left = std::min(left, turnedX), right = std::max(right, turnedX);
            top = std::min(top, turnedY), bottom = std::max(bottom, turnedY);
        }
    }
    TextMask turned = BlankMask({left, top, right - left + 1, bottom - top + 1}, mask.advance);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const int fromX = round(x * cosine + y * sine), fromY = round(y * cosine - x * sine);
            if (Contains(mask.box, fromX, fromY)) turned.at(x, y) = mask.at(fromX, fromY);
        }
    }
    return turned;
}

}  // namespace

TextMask platform::kit::RenderText(FontId id, std::string_view text) {
    const auto lock = Lock();
    Font& font = FontOf(id);
    const int overhang = font.face ? font.info.height / 2 : 0;
    const int width = GrTextWidth(id, text);
    TextMask mask =
        BlankMask({-overhang, -overhang, std::max(width, 0) + 2 * overhang, font.info.height + 2 * overhang}, width);
    LayOut(font, text, [&](const TextMask& glyph, int pen) {
        glyph.forEach([&](int x, int y, uint8_t coverage) {
            if (Contains(mask.box, pen + x, y)) mask.at(pen + x, y) = std::max(mask.at(pen + x, y), coverage);
        });
    });
    return font.rotation == 0 ? mask : Rotated(mask, font.rotation);
}

bool platform::kit::IsRotated(FontId font) { return FontOf(font).rotation != 0; }

FontId GrBuiltinFont(GrFace face, int pixels) {
    const auto lock = Lock();
    FontId& id = Fonts().builtins[{face, face == GrFace::Cell ? 0 : pixels}];
    if (id != FontId::None) return id;
    Font font{.builtin = true};
    if (face != GrFace::Cell) OpenLiberation(font, face);
    SetSize(font, pixels);
    return id = Add(std::move(font));
}

FontId GrCreateFont(std::string_view name, int height) {
    const auto lock = Lock();
    Font font;
    if (name.ends_with(".ttf")) {
        if (!OpenInstrumentFont(font, name)) OpenLiberation(font, GrFace::Sans);
        SetSize(font, height);
    } else if (name != SystemFontName) {
        font.info = {CellHeight, CellBaseline, 2 * CellWidth, true};
    }
    return Add(std::move(font));
}

void GrDestroyFont(FontId font) {
    const auto lock = Lock();
    if (!FontOf(font).builtin) Fonts().fonts.erase(font);
}

void GrSetFontSize(FontId id, int pixels) {
    const auto lock = Lock();
    if (Font* font = AdjustableFont(id)) SetSize(*font, pixels);
}

void GrSetFontAttr(FontId id, GrFontAttributes attributes) {
    const auto lock = Lock();
    if (Font* font = AdjustableFont(id)) {
        font->attributes = attributes;
        font->glyphs.clear();
    }
}

void GrSetFontRotation(FontId id, int tenthsOfDegreeClockwise) {
    const auto lock = Lock();
    if (Font* font = AdjustableFont(id)) font->rotation = tenthsOfDegreeClockwise % FullTurn;
}

GrFontInfo GrGetFontInfo(FontId font) {
    const auto lock = Lock();
    return FontOf(font).info;
}

int GrTextWidth(FontId font, std::string_view text) {
    const auto lock = Lock();
    return LayOut(FontOf(font), text, [](const TextMask&, int) {});
}
