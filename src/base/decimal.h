// The step that the engineering formatters share: a float split into a decimal mantissa and a power of 1000.
#pragma once

#include <string>

struct EngineeringForm {
    double mantissa = 0;    // signed; 1 <= |mantissa| < 1000, or 0
    int integerDigits = 1;  // 1..3
    int thousands = 0;      // value = mantissa x 1000^thousands
};

// Rounds to seven significant digits, which the mantissa then holds exactly as far as a double can: a float's tens
// and hundreds would bring back the error that the rounding removed (26.2 read as 26.1999). A mantissa of 9.999999
// is taken as 1 of the next decade, since it is what single precision makes of many round values. Values beyond
// `maxThousands` keep three integer digits; NaN and infinity give 0.
EngineeringForm ToEngineeringForm(float value, int maxThousands);

// Keeps `count` characters besides a minus sign, and never ends on a point.
std::string CutNumberText(std::string text, int count);
