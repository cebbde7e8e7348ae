/*
 * Builds side keys that show two values and share one knob between them, and formats values with
 * their prefixed units. The caller owns the variable that says which value is being edited;
 * drawing, pressing and turning all go through a reference to it. A press changes that choice or
 * takes the knob, a turn passes the chosen value to the caller's function, and both ask for a
 * redraw, in which the key fetches its texts afresh.
 */
#include "scope/awg/fgen_menu_keys.h"

#include <algorithm>

#include "base/casts.h"
#include "base/number_format.h"
#include "scope/display/interface_colours.h"
#include "scope/ui/key_places.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_marks.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr int Margin = 18, RowHeight = 18, FirstRowY = 34, SecondRowY = 54;

FgenLine Other(FgenLine line) { return line == FgenLine::First ? FgenLine::Second : FgenLine::First; }

// The box of a value: spread over the key under its title, or centred on its spot.
GrBox ValueBox(const MenuCanvas& canvas, FgenLine row, const std::optional<FgenTwoLineSpots>& spots) {
    const int width = canvas.width - 2 * Margin;
    if (!spots)
        return {canvas.x + Margin, canvas.y + (row == FgenLine::First ? FirstRowY : SecondRowY), width, RowHeight};
    // A spot gives the line the glyphs stand on, so it is raised to their middle before the box is
    // centred there.
    const int middle = (row == FgenLine::First ? spots->first : spots->second) - LineRise;
    return {canvas.x + spots->x - width / 2, canvas.y + middle - RowHeight / 2, width, RowHeight};
}

}  // namespace

MenuItemRecord Fgen_TwoLineKey(int key, const char* title, FgenLine& line, std::function<std::string(FgenLine)> text,
                               std::function<void(FgenLine, int count)> knob, std::function<void(FgenLine)> chosen,
                               std::optional<FgenTwoLineSpots> spots) {
    // `line` is captured by reference and must outlive the record; the functions and spots are
    // copied into it.
    return {.label = title,
            .note = spots ? "" : " ",  // without a place, keeps the title at the top, over the two values
            .draw =
                [&line, text, spots](const MenuCanvas& canvas) {
                    for (const FgenLine row : {FgenLine::First, FgenLine::Second}) {
                        const GrBox box = ValueBox(canvas, row, spots);
                        const bool edited = row == line;
                        const ValueColours colours = Menu_SetSideValueColours(canvas.greyed);
                        Menu_DrawValueField(canvas, box, Menu_SetValueHighlight(colours, Index(line), Index(row)));
                        // Greyed wins over edited, so a greyed key shows no white text.
                        const GrColour colour = canvas.greyed ? GreyedKeyText : edited ? Colour::White : Colour::Text;
                        Menu_DrawText(canvas.drawable, box, text(row), colour);
                    }
                },
            .press = [key, &line, chosen] { Fgen_PressTwoLineKey(key, line, chosen); },
            .knob =
                [key, &line, knob](int count) {
                    // The value is changed before the redraw is asked for.
                    knob(line, count);
                    Menu_RequestSideItemRedraw(key);
                }};
}

void Fgen_PressTwoLineKey(int key, FgenLine& line, const std::function<void(FgenLine)>& chosen) {
    // Must be tested before the knob is taken below; otherwise the first press would already
    // switch values.
    if (Menu_KnobKey() == key) {
        line = Other(line);
        if (chosen) chosen(line);
    }
    Menu_SetKnobKey(key);
    Menu_RequestSideItemRedraw(key);  // the values are drawn by the key itself
}

// `units` must not be empty. A prefix outside the row takes its nearest end, so with four units an
// index of 5 reads the last.
std::string Fgen_EngineeringText(double value, int digits, int start, std::span<const std::string_view> units) {
    const auto [text, prefix] = Fmt_SignificantDigits(static_cast<float>(value), digits, start);
    return text + std::string(units[static_cast<std::size_t>(std::clamp<int>(prefix, 0, std::ssize(units) - 1))]);
}
