#include "scope/ui/digit_popup.h"

#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/message_box.h"
#include "scope/ui/screen_redraw.h"

namespace {

constexpr GrBox PopupBox{277, 50, 350, 90};
constexpr int Inset = 15;
constexpr int RuleY = 25;
// Three strips of 20 rows: the name, the digits and the hint; texts stand on row 16 of their strip.
constexpr int StripHeight = 20, StripBaseline = 16;
constexpr int NameStripY = 4, HintBelowDigits = 30;
constexpr int GlyphRise = 13;  // rows of a line above its baseline
constexpr int GlyphHeight = 16;
// Under the digit that the knob changes: the kit value 0xff0066cc, whose low byte is red (0xAABBGGRR), the orange of
// the frames.
constexpr GrColour CursorColour = Rgb(204, 102, 0);

// A strip at (stripX, stripY) of the pop-up, its text at x within it.
void DrawInStrip(DrawableId canvas, const DigitPopupLayout& layout, int stripX, int stripY, int x,
                 std::string_view text) {
    Gui_FillBox(canvas, Colour::DarkGrey, {stripX, stripY, layout.stripWidth, StripHeight});
    Gui_DrawText(canvas, Gui_GcTextWhite, stripX + x, stripY + StripBaseline, text, TextMode::Left);
}

// The digits in white, the one that the knob changes drawn again on its own background.
void DrawDigits(DrawableId canvas, const DigitPopupLayout& layout, int stripX, int stripY, std::string_view digits,
                std::size_t cursor) {
    const int textX = digits.starts_with('-') ? layout.negativeDigitsX : layout.digitsX;
    DrawInStrip(canvas, layout, stripX, stripY, textX, digits);
    if (cursor >= digits.size()) return;
    const std::string_view marked = GrFirstCharacter(digits.substr(cursor));
    const int markedX = stripX + textX + CellWidth * GrTextCells(digits.substr(0, cursor));
    const int baseline = stripY + StripBaseline;
    Gui_FillBox(canvas, CursorColour, {markedX, baseline - GlyphRise, CellWidth * GrTextCells(marked), GlyphHeight});
    Gui_DrawText(canvas, Gui_GcTextWhite, markedX, baseline, marked, TextMode::Uncut);
}

}  // namespace

void DigitPopup::show(std::string_view title, std::string_view digits, std::size_t cursor) {
    const decltype(shown_) wanted{title, digits, cursor};
    if (std::exchange(shown_, wanted) == wanted && window_.exists()) return;
    if (!window_.exists()) create();
    draw(title, digits, cursor);
}

void DigitPopup::create() {
    if (window_.exists()) return;
    const MessageBoxLift lift;
    window_.create(PopupBox);
    const DrawableId canvas = window_.canvas();
    Gui_DrawBevelBox(canvas, Colour::DarkGrey, 0, 0, PopupBox.width, PopupBox.height);
    Gui_FillBox(canvas, Colour::White, {Inset, RuleY, PopupBox.width - 2 * Inset, 1});
    window_.show();
}

void DigitPopup::draw(std::string_view title, std::string_view digits, std::size_t cursor, int x, int y) {
    if (!window_.exists()) return;
    const MessageBoxLift lift;
    const DrawableId canvas = window_.canvas();
    DrawDigits(canvas, layout_, x, y, digits, cursor);
    DrawInStrip(canvas, layout_, x, NameStripY, layout_.nameX, Translate(title));
    DrawInStrip(canvas, layout_, x, y + HintBelowDigits, layout_.hintX, Translate(DigitPopupHint));
    window_.show();
}

void DigitPopup::close() {
    if (!window_.exists()) return;
    const MessageBoxLift lift;
    window_.destroy();
    shown_ = {};
    Gui_RequestScreenRedraw();
}
