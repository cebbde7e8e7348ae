// The channel filters after a change of sample rate.
#include <gtest/gtest.h>

#include <cstring>

#include "scope/acq/handshake.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/search/segment_settings.h"
#include "scope/storage/setup_image.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_tables.h"
#include "scope/ui/views.h"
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
        SideItemRedrawMask = 0;
        Chan_RecheckFilterFreqs(menu);
        EXPECT_LT(Filters.channels[1].upperFreq, FarAbove);
        EXPECT_EQ(Filters.channels[1].upperFreq, Chan_GetFilterFreqMax(1, CutOff::Upper));
        EXPECT_EQ(SideItemRedrawMask, repainted);
    }
    Setup_UnpackDefaults();
}

// Filters switched behind an open filter menu, as segmented memory does when it starts, repaint the menu's keys; behind
// any other menu nothing is asked of the menus.
TEST(FilterRecheck, FiltersSwitchedBehindAFilterMenuRepaintItsKeys) {
    constexpr std::uint32_t EveryKey = 0b11111;  // side keys 1 to 5
    for (const auto& [menu, repainted] : {std::pair{SideMenu::Ch3FilterUpperLimit, EveryKey}, {SideMenu::None, 0u}}) {
        SCOPED_TRACE(static_cast<int>(menu));
        Setup_UnpackDefaults();
        MenuState.side = menu;
        SideItemRedrawMask = 0;
        Chan_SetFilterEnableMask(Filters.channels, 0b10);
        Chan_ServiceFilterMenu();
        EXPECT_EQ(Chan_GetFilterEnableMask(), 0b10u);
        EXPECT_EQ(SideItemRedrawMask, repainted);
    }
    MenuState = {};
    Setup_UnpackDefaults();
}

// A channel number beyond the four filters, or a filter whose type byte names none of the four types, clamps nothing
// and leaves every filter block as it was; nor is such a filter given the defaults of a type.
TEST(FilterRecheck, AChannelWithoutAFilterOrWithAnUnknownTypeIsLeftAlone) {
    Setup_UnpackDefaults();
    Filters.channels[3].upperFreq = 1e12;
    Filters.channels[2].upperFreq = 1e12;
    Filters.channels[2].lowerFreq = 0;
    Filters.channels[2].type = static_cast<FilterType>(7);
    FilterChannel = 2;
    FilterTracking = 0;
    const auto before = Filters;
    for (const int channel : {-1, MaxChannels, 9, 2}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(Chan_ClampFilterFreqs(channel), ClampedCutOffs{});
        EXPECT_EQ(std::memcmp(&Filters, &before, sizeof Filters), 0);
    }
    Chan_ResetFilterFreqs();
    EXPECT_EQ(std::memcmp(&Filters, &before, sizeof Filters), 0);
    Setup_UnpackDefaults();
}

// The clamp says which cut-offs it moved; a band's lower cut-off is held under the upper one as just corrected. A
// frequency pop-up is repainted for a moved cut-off only: a cut-off stored unchecked waits for its commit to be shown.
TEST(FilterRecheck, TheClampNamesTheCutOffsItMoved) {
    Setup_UnpackDefaults();
    const auto repainted = [] { return FreqPopupRequest.take(PopupStep::Draw).any(); };
    FreqPopupRequest.clear();
    Filters.channels[0].type = FilterType::BandPass;
    const double highest = Chan_GetFilterFreqMax(0, CutOff::Upper);
    Chan_StoreFilterFreq(0, CutOff::Upper, 2 * highest);
    Chan_StoreFilterFreq(0, CutOff::Lower, 1.5 * highest);
    EXPECT_FALSE(repainted());
    EXPECT_EQ(Chan_ClampFilterFreqs(0), ClampedCutOff::Upper | ClampedCutOff::Lower);
    EXPECT_EQ(Filters.channels[0].lowerFreq, highest);
    EXPECT_TRUE(repainted());
    EXPECT_EQ(Chan_ClampFilterFreqs(0), ClampedCutOffs{});
    EXPECT_FALSE(repainted());
    Filters.channels[0].type = FilterType::LowPass;
    Filters.channels[0].lowerFreq = 0;  // not used by a low pass: left alone
    EXPECT_EQ(Chan_ClampFilterFreqs(0), ClampedCutOffs{});
    EXPECT_FALSE(repainted());
    Setup_UnpackDefaults();
}

// The type list of a channel's filter menu, and the remote command: a band chosen over a lower cut-off above the upper
// one is made a band, and the type is shown again on every channel's bottom key and on the type and cut-off keys. The
// type in force chooses nothing.
TEST(FilterRecheck, ChoosingAFilterTypeFitsTheCutOffsAndRedrawsTheirKeys) {
    Setup_UnpackDefaults();
    Menu_RegisterAll();
    MenuState = {.bottom = BottomMenu::ChannelFilters, .side = SideMenu::Ch1Filter};
    Filters.channels[0].type = FilterType::HighPass;
    Filters.channels[0].upperFreq = 1e6;
    Filters.channels[0].lowerFreq = 2e6;
    const auto choose = [](FilterType type) {
        Menu_CancelRequests();
        Menu_KeyOf(SideMenu::Ch1Filter, 2).list.choose(static_cast<int>(type));
    };
    choose(FilterType::BandPass);
    EXPECT_EQ(Filters.channels[0].type, FilterType::BandPass);
    EXPECT_LE(Filters.channels[0].lowerFreq, Filters.channels[0].upperFreq);
    EXPECT_EQ(BottomKeyRedrawMask, 0b1111u);
    EXPECT_EQ(SideItemRedrawMask, 0b1110u);
    choose(FilterType::BandPass);
    EXPECT_EQ(BottomKeyRedrawMask | SideItemRedrawMask, 0u);
    // The remote command's setter redraws the same keys.
    Menu_CancelRequests();
    FilterChannel = 0;
    Chan_SetFilterType(FilterType::LowPass);
    EXPECT_EQ(BottomKeyRedrawMask, 0b1111u);
    EXPECT_EQ(SideItemRedrawMask, 0b1110u);
    MenuState = {};
    Menu_CancelRequests();
    Setup_UnpackDefaults();
}

// A channel's filter key: switching the filter on starts the segment table over and redraws the channels' bottom
// keys and itself; switching it off keeps the table row. The cut-off menus' keys redraw none of those keys.
TEST(FilterRecheck, TheFilterKeyRedrawsTheChannelKeysAndTheCutOffKeysDoNot) {
    Acq_BecomeServer();  // the keys restart the acquisition, served in this thread
    Setup_UnpackDefaults();
    Menu_RegisterAll();
    MenuState = {.bottom = BottomMenu::ChannelFilters, .side = SideMenu::Ch1Filter};
    MainHorizontal.intRatio = 1;  // a rate the filters can follow
    ASSERT_FALSE(Menu_IsFilterBlocked());
    SegmentStatSettings.tableRow = 3;
    Menu_CancelRequests();
    Menu_KeyOf(SideMenu::Ch1Filter, 1).press();
    ASSERT_TRUE(Filters.channels[0].enabled);
    EXPECT_EQ(SegmentStatSettings.tableRow, 0);
    EXPECT_EQ(BottomKeyRedrawMask, 0b1111u);
    EXPECT_NE(SideItemRedrawMask & 0b1u, 0u);
    SegmentStatSettings.tableRow = 3;
    Menu_KeyOf(SideMenu::Ch1Filter, 1).press();
    EXPECT_FALSE(Filters.channels[0].enabled);
    EXPECT_EQ(SegmentStatSettings.tableRow, 3);

    MenuState.side = SideMenu::Ch1FilterUpperLimit;
    Menu_CancelRequests();
    Menu_KeyOf(SideMenu::Ch1FilterUpperLimit, 2).press();
    EXPECT_EQ(BottomKeyRedrawMask, 0u);
    EXPECT_EQ(SideItemRedrawMask, 0u);
    MenuState = {};
    Menu_CancelRequests();
    Setup_UnpackDefaults();
}

}  // namespace
