// The pop-up that shows the edited cut-off as nine digits, with the one under the knob highlighted.
#include <optional>

#include "base/text.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/filter.h"
#include "scope/vertical/filter_menus.h"

namespace {

constexpr GrBox PopupBox{277, 50, 350, 90};
constexpr int RuleY = 25;
constexpr int TextX = 30;
constexpr int DigitsX = 22;
constexpr int TitleY = 20;
constexpr int DigitsY = 46;
constexpr int HintY = 76;
constexpr int CharacterWidth = 8;

struct Contents {
    std::string digits;
    int cursor;
    bool operator==(const Contents&) const = default;
};

DrawableId PopupWindow;
std::optional<Contents> Shown;

// " 049,500,000 Hz"
std::string Grouped(double hertz) {
    const std::string digits = Format("%09.0f", hertz);
    return Format(" %.3s,%.3s,%.3s Hz", &digits[0], &digits[3], &digits[6]);
}

void Paint(const Contents& contents) {
    Gui_FillBox(ScratchPixmap, Colour::DarkGrey, {0, 0, PopupBox.width, PopupBox.height});
    Gui_DrawBevelBox(ScratchPixmap, Colour::DarkGrey, 0, 0, PopupBox.width, PopupBox.height);

    const int cursorColumn = 1 + contents.cursor + contents.cursor / 3;  // past the blank and the commas
    Gui_FillBox(ScratchPixmap, Colour::FrameOrange,
                {DigitsX + cursorColumn * CharacterWidth, DigitsY - 13, CharacterWidth, 16});

    GrSetGCForeground(Gui_GcDraw, Colour::White);
    GrLine(ScratchPixmap, Gui_GcDraw, 15, RuleY, PopupBox.width - 16, RuleY);
    Gui_DrawText(ScratchPixmap, Gui_GcDraw, TextX, TitleY, Translate(N_("Frequency")), TextMode::Left);
    Gui_DrawText(ScratchPixmap, Gui_GcDraw, DigitsX, DigitsY, contents.digits, TextMode::Left);
    Gui_DrawText(ScratchPixmap, Gui_GcDraw, TextX, HintY, Translate(N_("Press \"Go Back\" key to exit.")),
                 TextMode::Left);
    GrCopyArea(PopupWindow, Gui_GcCopy, 0, 0, PopupBox.width, PopupBox.height, ScratchPixmap, 0, 0);
}

}  // namespace

void Menu_ServiceFreqEntryPopup() {
    if (!IsBetween(MenuState.side, SideMenu::Ch1FilterUpperLimit, SideMenu::Ch4FilterLowerLimit)) {
        if (std::exchange(Shown, std::nullopt)) Gui_DestroyWindow(PopupWindow);
        return;
    }
    if (!Shown) {
        PopupWindow = GrNewWindowEx(MainWindow, PopupBox, Colour::DarkGrey);
        GrMapWindow(PopupWindow);
    }
    const Contents contents{Grouped(Chan_GetEditedFilterValue()), Chan_GetFilterCursorDigit()};
    if (std::exchange(Shown, contents) != contents) Paint(contents);
}
