// The channel filters after a change of sample rate.
#include <gtest/gtest.h>

#include "scope/storage/setup_image.h"
#include "scope/ui/menu.h"
#include "scope/vertical/filter.h"

namespace {

constexpr std::uint32_t FrequencyKeys = 0b1100;  // side keys 3 and 4

// A cut-off far above any sample rate is pulled under the new limit on every channel; the filter menu of a channel
// whose cut-offs moved repaints their two keys, and any other menu is left alone.
TEST(FilterRecheck, EveryChannelIsClampedAndTheMenuOfAClampedOneRepaintsItsCutOffs) {
    struct Case {
        SideMenu menu;
        std::uint32_t repainted;
    };
    for (const auto& [menu, repainted] :
         {Case{SideMenu::Ch2Filter, FrequencyKeys}, Case{SideMenu::Ch1Filter, 0u}, Case{SideMenu::None, 0u}}) {
        SCOPED_TRACE(static_cast<int>(menu));
        Setup_UnpackDefaults();
        FilterChannel = 0;
        constexpr double FarAbove = 1e12;
        Filters.channels[1].upperFreq = FarAbove;
        MenuRequestState.sideItemRedrawMask = 0;
        Chan_RecheckFilterFreqs(menu);
        EXPECT_LT(Filters.channels[1].upperFreq, FarAbove);
        EXPECT_EQ(Filters.channels[1].upperFreq, Chan_GetFilterFreqMax(1, CutOff::Upper));
        EXPECT_EQ(MenuRequestState.sideItemRedrawMask, repainted);
    }
    Setup_UnpackDefaults();
}

}  // namespace
