// The 1-2-5 timebase sequence and the fixed-width engineering texts of times and frequencies.
#pragma once

#include <string>

#include "base/number_format.h"

// Seconds per division of a timebase index: 0 is 1 ns, 36 is 1000 s. Other indexes count as the nearer end. With
// `text`, also the same with four digits and a line feed: "10.00us\n".
float Hor_IndexToSecPerDiv(int index, std::string* text = nullptr);

// The same as short as it goes: "10us".
std::string Hor_TimebaseText(int index);

// At most `width` characters besides the sign, never ending on a point. The prefix index moves from `start` by -2..+4;
// zero gives index 1.
SiMantissa Hor_FormatMantissa(float value, int width, int start);

// The same filled to `width` characters with decimals. The prefix index moves by -4..+3 within 0..7; zero gives
// index 4.
SiMantissa Hor_FormatMantissaWide(float value, int width, int start);

// A time with six digits and its unit: "25.0000ns".
std::string Hor_FormatEngText(float seconds);
