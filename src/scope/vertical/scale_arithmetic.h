// Exact arithmetic on 1-2-5 scales, for the fixed-point math and FFT engines.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "scope/acq/source.h"
#include "scope/vertical/scale_tables.h"

// mantissa x 10^exponent
struct DecimalValue {
    std::int16_t mantissa = 0;
    std::int16_t exponent = 0;
    bool operator==(const DecimalValue&) const = default;
};

// Of two probe factors, given by their indices.
DecimalValue Chan_ScaleProduct(int first, int second);
DecimalValue Chan_ScaleQuotient(int dividend, int divisor);

// Of two vertical scales in volts per division, given by their indices.
DecimalValue Chan_ScaleProductFine(int first, int second);
DecimalValue Chan_ScaleQuotientFine(int dividend, int divisor);

// Volts per division at the probe tip: value / (2^shift - 1), or value itself when shift is 0.
struct VertInputParam {
    std::uint16_t value = 0;
    std::int16_t shift = 0;
};

// The parameter of every pair of scale and probe index, by scale index and then probe index; built once, at start-up.
using VertInputParamTable = std::array<std::array<VertInputParam, ProbeIndexCount>, ScaleIndexCount>;
void Tbl_VertInputParam_Init();

// Empty when an index is out of range.
std::optional<VertInputParam> Chan_LookupVertInputParam(int scaleIndex, int probeIndex);

// For the scale and probe with which a channel or reference was acquired.
std::optional<VertInputParam> Chan_GetVertInputParam(TraceSource source);
