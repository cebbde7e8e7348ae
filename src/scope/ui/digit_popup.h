// The pop-up that shows a number with one digit marked: the one that the VARIABLE knob changes.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "scope/ui/backed_window.h"

class DigitPopup {
public:
    // Paints only when something differs, so it may be called in every turn. `cursor` is a byte of `digits`.
    void show(std::string_view title, std::string_view digits, std::size_t cursor);
    void close();

private:
    BackedWindow window_;
    std::tuple<std::string, std::string, std::size_t> shown_;
};
