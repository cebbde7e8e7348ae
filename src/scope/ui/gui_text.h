// Aligned text in the interface font and in the two TrueType fonts. Texts are UTF-8 and already translated.
#pragma once

#include <string_view>

#include "platform/kit/types.h"
#include "scope/core/system_settings.h"

enum class TextMode {
    Centred = 0,        // the middle character starts at x
    CentredPadded = 1,  // the same with a blank on either side
    Left = 2,           // from x; a text wider than the drawable is cut
    Right = 3,          // ends at x
    Uncut = 10,         // from x, as it is; pass a substring to draw only its start
};

inline FontId Gui_LanguageFont;
inline FontId Gui_AuxFont;

// Puts the font of the current language into the shared contexts: after a change of language, and after drawing with
// another font. The second form puts in the font of another language, as the readouts that every language shows in
// the first language's font.
void Gui_SetLanguageFont();
void Gui_SetLanguageFont(Language language);

// Runs `draw` with the first language's fixed font in the shared contexts: for figures and units, which every
// language shows alike.
template <class Draw>
void Gui_WithFirstLanguageFont(Draw&& draw) {
    const bool otherFont = UiLanguage != Language::English;
    if (otherFont) Gui_SetLanguageFont(Language::English);
    draw();
    if (otherFont) Gui_SetLanguageFont();
}
// The same for Gui_AuxFont and Gui_GcAux, which the application screens draw with.
void Gui_SetAuxFont(Language language);
// The first language's fixed cell font, made once and kept: for figures that a painter draws in it by itself.
FontId Gui_SystemFont();

// y is the baseline: the top of the line is 13 rows higher.
void Gui_DrawText(DrawableId drawable, GcId gc, int x, int y, std::string_view text, TextMode mode);

// TrueType text of 12 pixels; y is the top of the line. These leave the context with the language font.
void Gui_OpenTrueTypeFonts();
void Gui_DrawTextAuxFont(DrawableId drawable, GcId gc, std::string_view text, int x, int y);
// The width in pixels that Gui_DrawTextAuxFont gives the text.
int Gui_TextWidthAuxFont(std::string_view text);
// This one has no right alignment: TextMode::Right starts at x.
void Gui_DrawTextAuxFontAligned(DrawableId drawable, GcId gc, std::string_view text, int x, int y, TextMode mode);
// 900 reads downwards and -900 upwards.
void Gui_DrawTextRotated(DrawableId drawable, GcId gc, std::string_view text, int x, int y, int tenthsOfDegree);
