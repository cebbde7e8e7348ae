// The generator's number popup: the value line of the parameter being edited, as a fixed field of grouped digits.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scope/awg/awg_model.h"
#include "scope/ui/popup_request.h"

// What the next UI turn does to the popup of the parameter being edited (Awg_CurrentParam). Steps other than a close
// wait while no generator output menu is shown. UI thread only.
inline PopupRequest AwgNumPadRequest;

// The value line and where its cursor and grey digits stand, in character columns of the line.
struct AwgNumPadLine {
    std::string text;
    std::optional<int> cursorColumn;
    std::vector<int> greyColumns;
};

// The line of `value` of a parameter. `cursorSlot` counts the printed digits from the left (the sign's place first
// where the field has one); `highestDigit`, for the frequency-like parameters, is the first slot finer than the output
// allows, from which the digits are grey. The companion generator has more decimals for some parameters.
AwgNumPadLine Awg_NumPadLine(AwgParam param, double value, bool companion, int cursorSlot,
                             std::optional<int> highestDigit);
// The popup's title of a parameter, untranslated.
const char* Awg_NumPadTitle(AwgParam param);
