// The socket port under the VARIABLE knob: quicker turns take bigger steps, and the port stays above the system range.
#include <gtest/gtest.h>

#include "scope/core/system_settings.h"
#include "scope/remote/lan_menus.h"

namespace {

TEST(LanPort, TheKnobStepsThePortByItsCurveAndStopsAt1024) {
    const std::pair<int, int> turns[] = {{1, 4999}, {5, 4979}, {15, 4879}, {-3, 4884}};
    SystemSettings.socketPortEdit = 5000;
    for (const auto& [count, port] : turns) {
        Lan_KnobPort(count);
        EXPECT_EQ(SystemSettings.socketPortEdit, port) << count;
    }
    SystemSettings.socketPortEdit = 1030;
    Lan_KnobPort(15);
    EXPECT_EQ(SystemSettings.socketPortEdit, 1024);
    SystemSettings = {};
}

}  // namespace
