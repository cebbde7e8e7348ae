// The probe attenuation that a command names as a number, for the channels and for EXT.
#pragma once

#include <algorithm>
#include <cmath>

#include "scope/vertical/scale_tables.h"

// The nearest attenuation of the 1-2-5 series.
inline int ProbeIndexFor(double ratio) {
    const auto distance = [ratio](float factor) { return std::abs(std::log(factor / ratio)); };
    return static_cast<int>(std::ranges::min_element(ProbeFactor, {}, distance) - ProbeFactor.begin());
}
