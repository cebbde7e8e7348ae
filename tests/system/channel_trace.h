// Reads a channel's trace off the screen, clear of the menus and of the markers at the edges.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>

#include "system/instrument.h"

// Rows above the centre line; a division has 50.
struct TraceExtent {
    int top;
    int bottom;

    // Dither makes a trace up to two codes thicker.
    bool isNear(TraceExtent other) const {
        return std::abs(top - other.top) <= 5 && std::abs(bottom - other.bottom) <= 5;
    }
    friend std::ostream& operator<<(std::ostream& out, TraceExtent e) { return out << e.top << ".." << e.bottom; }
};

inline bool IsCh1Colour(Rgb p) { return p.red > 60 && p.blue < 30 && p.green < p.red && p.green > p.red * 2 / 3; }
inline bool IsCh2Colour(Rgb p) { return p.green > 60 && p.red < 30 && std::abs(p.green - p.blue) < 20; }

// Over the columns `first` to `last`, counted from the centre; a division has 75.
inline std::optional<TraceExtent> ExtentOf(const Picture& screen, int first, int last,
                                           bool (*isTrace)(Rgb) = IsCh1Colour) {
    constexpr int CentreX = 399, CentreY = 218, Reach = 185;
    std::optional<TraceExtent> extent;
    for (int row = Reach; row >= -Reach; --row) {
        for (int column = first; column <= last; ++column) {
            if (isTrace(screen.at(CentreX + column, CentreY - row))) extent = {extent ? extent->top : row, row};
        }
    }
    return extent;
}

// Waits until the trace has this extent in these columns.
inline testing::AssertionResult TraceSpans(Instrument& scope, TraceExtent expected, int first = -300, int last = 220,
                                           bool (*isTrace)(Rgb) = IsCh1Colour) {
    std::optional<TraceExtent> seen;
    const auto matches = [&] {
        seen = ExtentOf(scope.screenshot(), first, last, isTrace);
        return seen && seen->isNear(expected);
    };
    if (Eventually(matches)) return testing::AssertionSuccess();
    if (!seen) return testing::AssertionFailure() << "no trace in columns " << first << ".." << last;
    return testing::AssertionFailure() << "columns " << first << ".." << last << " span " << *seen << ", not "
                                       << expected;
}

// Single detents, which are never accelerated. Positive is clockwise.
inline void Click(Instrument& scope, std::string_view knob, int detents) {
    for (int i = 0; i < std::abs(detents); ++i) scope.turn(knob, detents < 0 ? -1 : 1);
}
