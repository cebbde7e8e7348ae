#include <gtest/gtest.h>

#include "scope/display/display_hardware.h"
#include "scope/display/trace_order.h"

namespace {

TEST(TraceOrder, RaisedEntryPassesOnlyThoseBeforeIt) {
    EXPECT_EQ(MoveToFront({0xE4}, 0).bits, 0xE4);
    EXPECT_EQ(MoveToFront({0xE4}, 1).bits, 0xE1);
    EXPECT_EQ(MoveToFront({0xE4}, 2).bits, 0xD2);
    EXPECT_EQ(MoveToFront({0xE4}, 3).bits, 0x93);
}

TEST(DisplayLevels, GraticuleGreyAvoidsTheBlendedColour) {
    std::vector<int> greys;
    for (int percent = 10; percent <= 100; percent += 10) greys.push_back(GraticuleGrey(percent));
    EXPECT_EQ(greys, (std::vector{27, 51, 76, 101, 126, 151, 175, 198, 225, 255}));
}

}  // namespace
