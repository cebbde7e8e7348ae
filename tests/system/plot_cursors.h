// The full-screen plots of the applications take a moved cursor away where it was drawn; these check that the
// picture left is the one that a whole re-plot gives.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <utility>

#include "system/instrument.h"

// The picture once it stops changing between two looks, or the last of twenty.
inline Picture SettledPicture(const std::function<Picture()>& look) {
    Picture last = look();
    for (int step = 0; step < 20; ++step) {
        Picture now = look();
        if (now == last) return now;
        last = std::move(now);
    }
    return last;
}

// Turns VARIABLE to move the selected cursor, then presses `reselect` twice (the other cursor and this one again,
// each a whole re-plot): the plot must come back to the picture the moved cursor left. Returns that picture.
inline Picture ExpectAMovedCursorToLeaveAReplotsPicture(Instrument& scope, const std::function<Picture()>& plot,
                                                        int turns, const char* reselect) {
    using namespace std::chrono_literals;
    const Picture before = SettledPicture(plot);
    for (int step = 0; step < turns; ++step) scope.turn("variable", 1);
    EXPECT_TRUE(Eventually([&] { return plot() != before; }));
    const Picture moved = SettledPicture(plot);
    scope.press(reselect);
    EXPECT_TRUE(Eventually([&] { return plot() != moved; }));
    scope.press(reselect);
    EXPECT_TRUE(Eventually([&] { return SettledPicture(plot) == moved; }, 10s));
    return moved;
}
