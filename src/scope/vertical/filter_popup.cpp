// The pop-up that shows the edited cut-off as nine digits, with the one under the knob highlighted.
#include "base/text.h"
#include "scope/ui/digit_popup.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/filter.h"
#include "scope/vertical/filter_menus.h"

namespace {

// The digits start at x 10 of a strip of 300, the name and the hint at x 18.
DigitPopup Popup({.stripWidth = 300, .nameX = 18, .digitsX = 10, .negativeDigitsX = 10, .hintX = 18});

// " 049,500,000 Hz"
std::string Grouped(double hertz) {
    const std::string digits = Format("%09.0f", hertz);
    return Format(" %.3s,%.3s,%.3s Hz", &digits[0], &digits[3], &digits[6]);
}

}  // namespace

// Made when first painted; painting again what is shown already costs nothing.
void Chan_PaintFreqPopup() {
    const int digit = Chan_GetFilterCursorDigit();
    const int cursor = 1 + digit + digit / 3;  // past the blank and the commas
    Popup.show(N_("Frequency"), Grouped(Chan_GetEditedFilterValue()), cursor);
}

void Menu_ServiceFreqEntryPopup() {
    if (!IsBetween(MenuState.side, SideMenu::Ch1FilterUpperLimit, SideMenu::Ch4FilterLowerLimit)) return Popup.close();
    Chan_PaintFreqPopup();
}
