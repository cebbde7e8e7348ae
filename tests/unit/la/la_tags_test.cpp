// The colours of the digital channel tags and the heights of the group brackets.
#include "scope/la/la_tags.h"

#include <gtest/gtest.h>

#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/storage/setup/la_settings.h"

namespace {

// The colour these tests expect channel 3 to have when it is not inverted.
constexpr GrColour Orange = Rgb(255, 65, 0);

TEST(LaTags, TheSelectedChannelIsInvertedOnlyWhileTheDigitalTracesAreTheSource) {
    LaSettingsBlock = {};
    LaSettingsBlock.channels[3].on = 1;
    LaSettingsBlock.selectedItem = 3;
    struct Case {
        TraceSource source;
        int selected;
        GrColour shape, inside;
    };
    // Channel 3 is inverted in the first row alone, where the source is Digital and the selected
    // item is 3. The second row keeps the source and moves the selection to 5, while the last two
    // keep the selection and change the source, so each condition is shown to be needed.
    for (const Case c : {Case{TraceSource::Digital, 3, Colour::Black, Orange},
                         Case{TraceSource::Digital, 5, Orange, Colour::ScreenBackground},
                         Case{TraceSource::Ch1, 3, Orange, Colour::ScreenBackground},
                         Case{TraceSource::Bus1, 3, Orange, Colour::ScreenBackground}}) {
        // La_TagColours takes only the channel number and finds the source and the selection in
        // these globals, so both are set before the call.
        DisplaySettings.selectedTrace = c.source;
        LaSettingsBlock.selectedItem = static_cast<std::uint16_t>(c.selected);
        const TagColours colours = La_TagColours(3);
        EXPECT_EQ(colours.shape, c.shape);
        EXPECT_EQ(colours.inside, c.inside);
    }
    // The channels of a selected group are all inverted, each in its own colour.
    DisplaySettings.selectedTrace = TraceSource::Digital;
    // A group code stands in selectedItem in place of a channel number, so channel 5 is marked
    // through its own selected flag.
    LaSettingsBlock.selectedItem = DigitalGroupCode(6, 4);
    LaSettingsBlock.channels[5].selected = 1;
    EXPECT_EQ(La_TagColours(5).shape, Colour::Black);
    EXPECT_EQ(La_TagColours(5).inside, Rgb(0, 255, 0));
    DisplaySettings = {};
    LaSettingsBlock = {};
}

TEST(LaTags, GroupBracketsReachFromTheFirstToTheLastRow) {
    struct Case {
        DisplayMode view;
        DigitalRowMode rows;
        int count, height;
    };
    // Three small rows give 61 against 16 for one, more than three times as much, so the distance
    // between rows counts too. Twelve large rows give the same 381 as eight, so the height has a
    // ceiling.
    for (const Case c : {Case{DisplayMode::Normal, DigitalRowMode::Small, 3, 61},
                         Case{DisplayMode::Normal, DigitalRowMode::Small, 1, 16},
                         Case{DisplayMode::Normal, DigitalRowMode::Large, 8, 381},
                         Case{DisplayMode::Normal, DigitalRowMode::Large, 12, 381},
                         Case{DisplayMode::Zoom, DigitalRowMode::Medium, 16, 307}}) {
        DisplayModeState = c.view;
        LaSettingsBlock.rowMode = c.rows;
        EXPECT_EQ(La_GroupMarkerHeight(c.count), c.height);
    }
    // The view and the settings are globals, so they are put back for the tests that run after
    // this one.
    DisplayModeState = DisplayMode::Normal;
    LaSettingsBlock = {};
}

}  // namespace
