// The pop-up that shows a number with one digit marked: the one that the VARIABLE knob changes.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "base/text.h"
#include "platform/kit/font.h"
#include "scope/ui/backed_window.h"

// Where the three rows stand in their strips, which stand at x 12 of the pop-up unless the owner places them.
struct DigitPopupLayout {
    int stripWidth = 320;
    int nameX = 12;
    int digitsX = 20;
    int negativeDigitsX = 12;  // a minus sign stands before the first digit
    int hintX = 36;

    // The cells of the exit hint that its strip shows; a longer text is cut at the strip's end.
    constexpr int hintCells() const { return (stripWidth - hintX) / CellWidth; }
};

// The hint under the digits, in English.
inline constexpr const char* DigitPopupHint = N_("Press \"Go Back\" key to exit.");

class DigitPopup {
public:
    explicit DigitPopup(DigitPopupLayout layout = {}) : layout_(layout) {}

    // Paints only when something differs, so it may be called in every turn. `cursor` is a byte of `digits`.
    void show(std::string_view title, std::string_view digits, std::size_t cursor);
    void close();

    // For an owner that asks for each step itself: the empty frame, then its rows whenever they change. The digits'
    // strip stands at (x, y), the name's at (x, 4) above it and the hint's 30 rows below it. No digits leave their
    // strip blank.
    static constexpr int StripX = 12, DigitStripY = 30;
    bool isOpen() const { return window_.exists(); }
    void create();
    void draw(std::string_view title, std::string_view digits, std::size_t cursor, int x = StripX, int y = DigitStripY);

private:
    DigitPopupLayout layout_;
    BackedWindow window_;
    std::tuple<std::string, std::string, std::size_t> shown_;
};
