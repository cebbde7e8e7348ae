// The parts that the stored settings of all analysis applications have in common.
#pragma once

#include <array>
#include <cstdint>

#pragma pack(push, 4)
// Positions are pixels of the plot.
struct PlotCursors {
    std::uint8_t on = 0;
    std::uint8_t selected = 1;  // 1 or 2
    std::uint8_t reserved = 0;
    std::uint8_t readoutOption = 0;
    std::array<std::int32_t, 2> x{187, 563};
    std::array<std::int32_t, 2> y{80, 240};
    std::array<std::int32_t, 2> sample{};  // the point under each cursor
};

// The first and the last point that lie inside the plot.
struct PlotSpan {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

// The box with which the user picks the range that a plot shows. A selection is 0 for both lines, else 1 or 2.
struct PlotLimitBox {
    std::uint8_t reserved = 1;
    std::uint8_t xSelection = 0;
    std::uint8_t ySelection = 0;
    std::uint8_t shown = 0;
    std::array<std::int32_t, 2> x{150, 600};
    std::array<std::int32_t, 2> y{40, 280};
};

// The pulse on the pass/fail output that tells the end of a run.
struct EndOfRunPulse {
    std::uint8_t on = 0;
    std::uint8_t reserved1 = 0;
    std::int16_t width = 5;  // 0.1 ms
    std::array<std::uint8_t, 8> reserved2{};
};
#pragma pack(pop)
