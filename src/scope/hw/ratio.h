// Ratios of samples to display points in the forms that the hardware and the interpolators take.
#pragma once

#include <cstdint>

struct Fraction {
    int numerator = 1;
    int denominator = 1;
    friend bool operator==(Fraction, Fraction) = default;
};

// The points per sample (1 / ratio) of a ratio below 1; 1/1 for any other.
Fraction Hw_DecimationFraction(float ratio);

struct Q4 {
    std::uint32_t whole = 0;
    std::uint32_t sixteenths = 0;
};

Q4 Hw_RatioToQ4(float ratio);
inline float Hw_FromQ4(std::uint32_t whole, std::uint32_t sixteenths) {
    return static_cast<float>(whole) + static_cast<float>(sixteenths) / 16;
}
