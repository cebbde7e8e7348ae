/*
 * Opens the interface fonts and draws aligned text with them. Gui_DrawText passes a text through
 * Place, which shortens or marks it and turns the aligned x into a left edge; the result goes to
 * the kit whole or, for most Japanese text, character by character. The TrueType functions borrow
 * a context: they set their font, draw, and put the language font back. Contexts share font
 * handles, so whoever replaces a font must put the new one into the contexts that use it.
 */
#include "scope/ui/gui_text.h"

#include <string>

#include "base/casts.h"
#include "scope/core/system_settings.h"
#include "scope/ui/gui.h"

namespace {

// Index(language) picks the entry, so the order must match the enumeration. The first entry also
// serves Gui_SystemFont.
constexpr std::array<std::string_view, LanguageCount> LanguageFontNames{
    "SystemFixed", "uwb5_16m",   "gb16fs",    "hanglg16",   "k16",        "lt2_16_etl",
    "lt1_16_etl",  "lt1_16_etl", "cyr16_etl", "lt1_16_etl", "lt1_16_etl", "lt1_16_etl"};

constexpr int BaselineRow = 13;
constexpr int JapaneseGlyphPitch = 14;
constexpr int TrueTypePixels = 12;

// The TrueType fonts that are not the interface font: rotated labels, and the text of some panels.
struct TrueTypeFontSpec {
    std::string_view path;
    bool antialias;  // with kerning
};
constexpr TrueTypeFontSpec RotatedTextSpec{"/home/dso/ttf/arial.ttf", true};
constexpr TrueTypeFontSpec PanelTextSpec{"/home/dso/ttf/none.ttf", true};

// Both are set by Gui_OpenTrueTypeFonts, which must run before anything is drawn or measured with
// them.
FontId RotatedTextFont;
FontId PanelTextFont;

// The old font is destroyed first, so contexts that hold it are stale until the caller gives them
// the new handle; both callers do so at once.
void ReplaceByLanguageFont(FontId& font, Language language = UiLanguage) {
    GrDestroyFont(font);
    font = GrCreateFont(ClampedAt(LanguageFontNames, Index(language)));
}

FontId OpenTrueTypeFont(const TrueTypeFontSpec& spec) {
    const FontId font = GrCreateFont(spec.path, TrueTypePixels);
    GrSetFontAttr(font, {.kerning = spec.antialias, .antialias = spec.antialias});
    return font;
}

struct PlacedText {
    int x;
    std::string text;
};

// A centred text that is too wide gets a line feed, which shows as a gap, in the last cell that fits.
void MarkOverflow(std::string& text, int cells) {
    // The text must have more than `cells` cells. `place` is a byte offset, and the whole UTF-8
    // character there is replaced: with 10 cells, ABCDEFGHIJKL becomes ABCDEFGHI, a line feed and
    // KL.
    const std::size_t place = GrFirstCells(text, cells - 1).size();
    text.replace(place, GrFirstCharacter(std::string_view(text).substr(place)).size(), "\n");
}

// Counts whole cells over the full width of the drawable, wherever the text starts in it.
int CellsAcross(DrawableId drawable) { return GrGetWindowInfo(drawable).width / CellWidth; }

PlacedText Place(DrawableId drawable, int x, std::string_view text, TextMode mode) {
    PlacedText placed{x, mode == TextMode::CentredPadded ? " " + std::string(text) + " " : std::string(text)};
    const int cells = GrTextCells(placed.text), room = CellsAcross(drawable);
    switch (mode) {
    case TextMode::Centred:
    case TextMode::CentredPadded:
        if (cells > room) MarkOverflow(placed.text, room);
        // Each cell after the first moves the start left by half a cell: 5 cells start 2 cells
        // before x, so the third begins at x. An empty text counts as one cell and stays at x.
        placed.x -= CellWidth / 2 * (std::max(cells, 1) - 1);
        break;
    case TextMode::Left:
        // A cut text leaves two cells free: in a drawable 20 cells wide, 20 cells stay whole and
        // 21 are cut to 18.
        if (cells > room) placed.text = GrFirstCells(text, room - 2);
        break;
    case TextMode::Right: placed.x -= CellWidth * cells; break;
    case TextMode::Uncut: break;
    }
    return placed;
}

// Japanese is set closer than its cells, so that its longer labels fit.
void DrawCondensed(DrawableId drawable, GcId gc, int x, int y, std::string_view text) {
    for (text = GrFirstCells(text, CellsAcross(drawable)); !text.empty();) {
        const std::string_view character = GrFirstCharacter(text);
        GrText(drawable, gc, x, y, character);
        x += GrTextCells(character) > 1 ? JapaneseGlyphPitch : CellWidth;
        // Drops all bytes of the character, since one UTF-8 character can take several.
        text.remove_prefix(character.size());
    }
}

void DrawInFont(DrawableId drawable, GcId gc, FontId font, int x, int y, std::string_view text) {
    GrSetGCFont(gc, font);
    GrText(drawable, gc, x, y, text);
    // It is the language font that goes in, not the font found before, so Gui_GcAux passed here
    // would lose Gui_AuxFont until Gui_SetAuxFont runs.
    GrSetGCFont(gc, Gui_LanguageFont);
}

}  // namespace

void Gui_SetLanguageFont() { Gui_SetLanguageFont(UiLanguage); }

void Gui_SetLanguageFont(Language language) {
    ReplaceByLanguageFont(Gui_LanguageFont, language);
    // These contexts used the font destroyed just now, so each needs the new one. Gui_GcAux has a
    // font of its own and is not in the list.
    for (const GcId gc : {Gui_GcDraw2, Gui_GcDraw, Gui_GcFiles1, Gui_GcMenuText, Gui_GcTextWhite, Gui_GcFiles2,
                          Gui_GcText, Gui_GcDecode})
        GrSetGCFont(gc, Gui_LanguageFont);
}

void Gui_SetAuxFont(Language language) {
    ReplaceByLanguageFont(Gui_AuxFont, language);
    GrSetGCFont(Gui_GcAux, Gui_AuxFont);
}

void Gui_DrawText(DrawableId drawable, GcId gc, int x, int y, std::string_view text, TextMode mode) {
    const PlacedText placed = Place(drawable, x, text, mode);
    // Right-aligned text was placed by full cells and would end short of x if set closer; Uncut
    // must not pass through DrawCondensed, which cuts at the drawable's width.
    const bool condensed = UiLanguage == Language::Japanese && mode != TextMode::Right && mode != TextMode::Uncut;
    (condensed ? DrawCondensed : GrText)(drawable, gc, placed.x, y - BaselineRow, placed.text);
}

FontId Gui_SystemFont() {
    // Made on the first call, so the kit must be open by then. It is separate from
    // Gui_LanguageFont, so a change of language does not destroy it.
    static const FontId font = GrCreateFont(LanguageFontNames.front());
    return font;
}

void Gui_OpenTrueTypeFonts() {
    // Call this once: the handles are overwritten without destroying the fonts they named.
    RotatedTextFont = OpenTrueTypeFont(RotatedTextSpec);
    PanelTextFont = OpenTrueTypeFont(PanelTextSpec);
}

void Gui_DrawTextAuxFont(DrawableId drawable, GcId gc, std::string_view text, int x, int y) {
    DrawInFont(drawable, gc, PanelTextFont, x, y, text);
}

int Gui_TextWidthAuxFont(std::string_view text) { return GrTextWidth(PanelTextFont, text); }

void Gui_DrawTextAuxFontAligned(DrawableId drawable, GcId gc, std::string_view text, int x, int y, TextMode mode) {
    // Place counts fixed cells, not the widths of TrueType glyphs, so centring and cutting follow
    // the number of cells.
    const PlacedText placed = Place(drawable, x, text, mode == TextMode::Right ? TextMode::Uncut : mode);
    DrawInFont(drawable, gc, PanelTextFont, placed.x, y, placed.text);
}

void Gui_DrawTextRotated(DrawableId drawable, GcId gc, std::string_view text, int x, int y, int tenthsOfDegree) {
    // The rotation belongs to the font, not to the context, so it is set before drawing and
    // returned to 0 for the next use.
    GrSetFontRotation(RotatedTextFont, tenthsOfDegree);
    DrawInFont(drawable, gc, RotatedTextFont, x, y, text);
    GrSetFontRotation(RotatedTextFont, 0);
}
