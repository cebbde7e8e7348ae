#include "scope/display/label_tags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "scope/display/label_names.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/ui/gui.h"
#include "unit/screen_in_memory.h"

namespace {

std::vector<GrPixel>& ScreenMemory = ScreenInMemory();

// The black and white pixels of the overlay page, which has nothing on it but the tag.
std::optional<GrBox> RedrawnTag(void (*paint)() = Label_DrawChannelTags) {
    paint();
    std::optional<GrBox> box;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            if (ScreenMemory[y * ScreenWidth + x] == ToPixel(SeeThroughColour)) continue;
            if (!box) box = GrBox{x, y, 0, 0};
            box->width = x - box->x + 1;
            box->height = y - box->y + 1;
        }
    return box;
}

TEST(LabelTags, TagFollowsItsTraceAndItsText) {
    OpenScreenInMemory(3);
    Gui_CreateWindows();
    Label_InitTags();

    SaveRecallSettings.labelShown[0] = 1;
    EXPECT_EQ(RedrawnTag(), std::nullopt) << "shown, but without a text";

    AnalogLabelTable[0].assign("ENABLE");
    EXPECT_EQ(RedrawnTag(), (GrBox{28, 212, 48, 13}));

    AnalogLabelTable[0].assign("CLK");
    Channels[0].position = 25;
    EXPECT_EQ(RedrawnTag(), (GrBox{28, 162, 24, 13})) << "one division up";

    // The XY plot has no rows of a channel: the tag is taken off it, and comes back in the normal view. The spectrum
    // and the math FFT views keep it.
    DisplayModeState = DisplayMode::Xy;
    EXPECT_EQ(RedrawnTag(), std::nullopt);
    DisplayModeState = DisplayMode::Normal;
    EXPECT_EQ(RedrawnTag(), (GrBox{28, 162, 24, 13}));
    for (const DisplayMode view : {DisplayMode::Spectrum, DisplayMode::Fft}) {
        DisplayModeState = view;
        EXPECT_TRUE(RedrawnTag()) << static_cast<int>(view);
    }
    DisplayModeState = DisplayMode::Normal;
    Channels = DefaultChannels;
    SaveRecallSettings = {};
    AnalogLabelTable = {};
}

// The text stands on baseline 12 of the 13 rows: the caps keep two rows of black above them, and the descenders run to
// the last row, where the tag cuts them.
TEST(LabelTags, TextStandsOnTheTagsBaselineOfTwelve) {
    OpenScreenInMemory(3);
    Gui_CreateWindows();
    Label_InitTags();
    SaveRecallSettings.labelShown[0] = 1;
    AnalogLabelTable[0].assign("Tgy");
    const std::optional<GrBox> tag = RedrawnTag();
    ASSERT_TRUE(tag);

    int top = ScreenHeight, bottom = -1;
    for (int y = tag->y; y < tag->y + tag->height; ++y)
        for (int x = tag->x; x < tag->x + tag->width; ++x)
            if (ScreenMemory[y * ScreenWidth + x] == ToPixel(Colour::White)) {
                top = std::min(top, y - tag->y);
                bottom = std::max(bottom, y - tag->y);
            }
    EXPECT_EQ(top, 2);
    EXPECT_EQ(bottom, tag->height - 1);
    SaveRecallSettings = {};
    AnalogLabelTable = {};
}

// In the XY plot the refreshes of the digital channels and analog views leave their tags as they are.
TEST(LabelTags, TheXyPlotLeavesDigitalAndViewTagsAsTheyAre) {
    LaSettingsBlock.channels[0].on = 1;
    LaSettingsBlock.labelShown[0] = 1;
    DigitalLabelTable[0].assign("CLK");
    LaSettingsBlock.viewOn[0] = 1;
    LaSettingsBlock.viewLabelShown[0] = 1;
    AnalogViewLabelTable[0].assign("BUS");
    for (void (*paint)() : {Label_RefreshDigitalTags, Label_RefreshAnalogViewTags}) {
        OpenScreenInMemory(3);  // a page with one kind of tag on it
        Gui_CreateWindows();
        Label_InitTags();
        const std::optional<GrBox> shown = RedrawnTag(paint);
        ASSERT_TRUE(shown);
        DisplayModeState = DisplayMode::Xy;
        LaSettingsBlock.channels[0].on = 0;  // not even a tag whose channel went off is touched there
        LaSettingsBlock.viewOn[0] = 0;
        EXPECT_EQ(RedrawnTag(paint), shown);
        DisplayModeState = DisplayMode::Normal;
        EXPECT_EQ(RedrawnTag(paint), std::nullopt);
        LaSettingsBlock.channels[0].on = 1;
        LaSettingsBlock.viewOn[0] = 1;
    }
    LaSettingsBlock = {};
    DigitalLabelTable = {};
    AnalogViewLabelTable = {};
}

void OpenTagPage() {
    OpenScreenInMemory(3);
    Gui_CreateWindows();
    Label_InitTags();
}

// The top of a digital channel's tag lies below the top of its row by the row height's offset, and further down in
// the zoom view; a row height without an offset leaves the tag where it was.
TEST(LabelTags, DigitalAndViewTagsStandAtTheirGroupsOffsets) {
    OpenTagPage();
    LaSettingsBlock.channels[3].on = 1;
    LaSettingsBlock.labelShown[3] = 1;
    LaSettingsBlock.channels[3].position = 200;
    DigitalLabelTable[3].assign("D3");
    struct Case {
        DigitalRowMode rows;
        DisplayMode view;
        int top;
    };
    for (const Case c :
         {Case{DigitalRowMode::Small, DisplayMode::Normal, 218}, Case{DigitalRowMode::Medium, DisplayMode::Normal, 223},
          Case{DigitalRowMode::Large, DisplayMode::Zoom, 314}}) {
        LaSettingsBlock.rowMode = c.rows;
        DisplayModeState = c.view;
        const std::optional<GrBox> tag = RedrawnTag(Label_RefreshDigitalTags);
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->y, c.top) << static_cast<int>(c.rows);
    }
    LaSettingsBlock.rowMode = static_cast<DigitalRowMode>(7);
    LaSettingsBlock.channels[3].position = 100;
    EXPECT_EQ(RedrawnTag(Label_RefreshDigitalTags)->y, 314) << "an unknown row height does not move it";
    LaSettingsBlock = {};
    DigitalLabelTable = {};

    OpenTagPage();
    LaSettingsBlock.viewOn[1] = 1;
    LaSettingsBlock.viewLabelShown[1] = 1;
    AnalogViewLabelTable[1].assign("A2");
    EXPECT_EQ(RedrawnTag(Label_RefreshAnalogViewTags)->y, 255) << "position 100 in the zoom view";
    DisplayModeState = DisplayMode::Normal;
    EXPECT_EQ(RedrawnTag(Label_RefreshAnalogViewTags)->y, 213);
    LaSettingsBlock = {};
    AnalogViewLabelTable = {};
}

// A label longer than the tag's pixmap is cut at its right edge.
TEST(LabelTags, ALongLabelIsCutAtTheTagsWidth) {
    OpenTagPage();
    SaveRecallSettings.labelShown[0] = 1;
    AnalogLabelTable[0].assign("ABCDEFGHIJKLMNO");
    const std::optional<GrBox> tag = RedrawnTag();
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->x + tag->width, 25 + 120);
    SaveRecallSettings = {};
    AnalogLabelTable = {};
}

}  // namespace
