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

void Chan_PaintFreqPopup(DigitPopup& window, bool show, int x, int y) {
    const int* digit = Chan_GetFilterCursorDigit();
    const std::optional<double> hertz = Chan_GetEditedFilterValue();
    if (!show || !digit || !hertz) return window.draw(N_("Frequency"), "", std::string::npos, x, y);
    const int cursor = 1 + *digit + *digit / 3;  // past the blank and the commas
    window.draw(N_("Frequency"), Grouped(*hertz), cursor, x, y);
}

void Chan_CreateFreqPopup() { Popup.create(); }

PopupRequest Chan_FreqPopupNoStep(PopupRequest steps) { return steps; }

void Chan_UpdateFreqPopup() {
    if (Chan_FilterEditTargetOf(FilterEditSlot))
        Chan_PaintFreqPopup(Popup, true, DigitPopup::StripX, DigitPopup::DigitStripY);
}

void Chan_OpenFreqEntryPopup(FilterEditTarget target) {
    FilterEditSlot = Chan_FilterEditSlotOf(target);
    FreqPopupRequest.raise(PopupStep::Create | PopupStep::Draw);
}

bool Menu_FreqEntryPopupMustClose() {
    if (Popup.isOpen() && !IsBetween(MenuState.side, SideMenu::Ch1FilterUpperLimit, SideMenu::Ch4FilterLowerLimit))
        FreqPopupRequest.raise(PopupStep::Close);
    return FreqPopupRequest.test(PopupStep::Close);
}

// A close clears every other request. The rest waits while another bottom menu is shown, or is about to be: the
// pending one is the menu shown, as for the message box. The side menu of the key that asked for the pop-up opens
// later in the same turn.
void Menu_ServiceFreqEntryPopup() {
    using enum PopupStep;
    if (Menu_FreqEntryPopupMustClose()) {
        Popup.close();
        return FreqPopupRequest.clear();
    }
    if (MenuState.pendingBottom != BottomMenu::ChannelFilters) return;
    if (FreqPopupRequest.take(Create)) Chan_CreateFreqPopup();
    Chan_FreqPopupNoStep(FreqPopupRequest.take(NoStep));
    if (FreqPopupRequest.take(Draw)) Chan_UpdateFreqPopup();
}
