#include "scope/ui/digit_popup.h"

#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/message_box.h"
#include "scope/ui/screen_redraw.h"

namespace {

constexpr GrBox PopupBox{277, 50, 350, 90};
constexpr int Inset = 15;
constexpr int RuleY = 25;
constexpr int DigitsMiddle = 44;
constexpr GrColour CursorColour = Rgb(204, 102, 0);

void DrawDigits(DrawableId canvas, std::string_view digits, std::size_t cursor) {
    const MenuFont font{GrBuiltinFont(GrFace::SansBold, 22), 26};
    const int left = (PopupBox.width - Menu_LineWidth(font, digits)) / 2;
    if (cursor < digits.size()) {
        const int x = left + Menu_LineWidth(font, digits.substr(0, cursor));
        const int width = Menu_LineWidth(font, digits.substr(cursor, 1));
        Gui_FillBox(canvas, CursorColour, {x, DigitsMiddle - font.lineHeight / 2, width, font.lineHeight});
    }
    Menu_DrawLine(canvas, font, left, DigitsMiddle, digits, Colour::White);
}

}  // namespace

void DigitPopup::show(std::string_view title, std::string_view digits, std::size_t cursor) {
    const decltype(shown_) wanted{title, digits, cursor};
    if (std::exchange(shown_, wanted) == wanted && window_.exists()) return;
    const MessageBoxLift lift;
    if (!window_.exists()) window_.create(PopupBox);

    const DrawableId canvas = window_.canvas();
    const int width = PopupBox.width - 2 * Inset;
    Gui_DrawBevelBox(canvas, Colour::DarkGrey, 0, 0, PopupBox.width, PopupBox.height);
    Gui_FillBox(canvas, Colour::White, {Inset, RuleY, width, 1});
    Menu_DrawText(canvas, {Inset, 5, width, RuleY - 5}, title, Colour::White);
    DrawDigits(canvas, digits, cursor);
    Menu_DrawText(canvas, {Inset, 63, width, 20}, N_("Press \"Go Back\" key to exit."), Colour::Text);
    window_.show();
}

void DigitPopup::close() {
    if (!window_.exists()) return;
    const MessageBoxLift lift;
    window_.destroy();
    Gui_RequestScreenRedraw();
}
