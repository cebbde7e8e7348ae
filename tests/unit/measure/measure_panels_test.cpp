// The statistics table as it is painted: the tags and item names of its rows.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "scope/core/sample_snapshot.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/measure/measure.h"
#include "scope/measure/measure_lists.h"
#include "scope/measure/measure_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel_settings.h"
#include "unit/screen_in_memory.h"

namespace {

// What the close pass does with a panel whose menu was left: its close bit, then its service.
void CloseStatisticsTable() {
    Meas_RequestStatisticsTableClose();
    Meas_ServiceStatisticsPanel();
}
void CloseSummary() {
    Meas_RequestSummaryClose();
    Meas_ServiceAllValuesPanel();
}

std::vector<GrPixel>& Screen = ScreenInMemory();

constexpr int PanelLeft = 25, RowHeight = 20, FirstRowTop = 35;

class StatisticsPanel : public testing::Test {
protected:
    static void SetUpTestSuite() {
        OpenScreenInMemory();
        Gui_CreateWindows();
    }
    void SetUp() override {
        MenuState = {};
        MenuState.bottom = BottomMenu::Measure;
        MeasSelection = {};
        MeasSelection.main.capacity = 8;
        MeasOptions = {};
        MeasOptions.statisticsOn = 1;
    }
    void TearDown() override {
        MeasOptions = {};
        CloseStatisticsTable();
        CloseSummary();
        MeasSelection = {};
        Meas_ResetAll();
        MenuState = {};
    }

    // The table lists what the measurement thread last published: a turn publishes when a channel comes on.
    static void Publish() {
        for (const int display : {0, 1}) {
            for (ChannelSettings& channel : Channels) channel.display = static_cast<decltype(channel.display)>(display);
            AcqSnapshotRequest.raise(Snapshot::AllChannels);
            Meas_RunCycle();
        }
    }

    static GrPixel At(int x, int y) { return Screen[static_cast<std::size_t>(y) * ScreenWidth + x]; }

    // The top of the panel: the first row of its fill in its left part.
    static int PanelTop() {
        for (int y = 0; y < ScreenHeight; ++y)
            if (At(PanelLeft + 100, y) == ToPixel(Colour::DarkGrey)) return y;
        return -1;
    }

    // The pixels of a row's label part, from column x0 of the panel to x1, that differ from the panel's fill or
    // show `colour` when one is given.
    static int Count(int top, int row, int x0, int x1, std::optional<GrColour> colour = {}) {
        int count = 0;
        for (int y = top + FirstRowTop + row * RowHeight; y < top + FirstRowTop + (row + 1) * RowHeight; ++y) {
            for (int x = PanelLeft + x0; x < PanelLeft + x1; ++x) {
                const GrPixel pixel = At(x, y);
                count += colour ? pixel == ToPixel(*colour) : pixel != ToPixel(Colour::DarkGrey);
            }
        }
        return count;
    }
};

// A reference and a digital channel have tags as the channels do; a second source that is a reference leaves the
// room of its tag empty before the name, and the names of delays and phases are white.
TEST_F(StatisticsPanel, RowsTagEverySourceAndPlaceTheNameAfterASecondSource) {
    using enum MeasSource;
    for (const MeasListEntry& entry : {
             MeasListEntry{.source = Ref1,
            .secondSource = None,
            .group = MeasItemGroup::Time,
            .slot = 0,
            .item = MeasItemId::Period},
             MeasListEntry{.source = Ch1,
             .secondSource = Ref2,
             .group = MeasItemGroup::TwoSource,
             .slot = 1,
             .item = MeasItemId::DelayFrr},
             MeasListEntry{.source = D0,
             .secondSource = None,
             .group = MeasItemGroup::Time,
             .slot = 2,
             .item = MeasItemId::DigitalFrequency},
         }) {
        ASSERT_TRUE(MeasList_Add(MeasSelection.main, entry));
    }
    Publish();
    Meas_RequestTablesRedraw();
    Meas_ServiceStatisticsPanel();
    const int top = PanelTop();
    ASSERT_GE(top, 0);

    constexpr int TagLeft = 8, TagRight = 22, SecondTagRight = 38, NameLeft = 28, ShiftedName = 44;
    EXPECT_GT(Count(top, 0, TagLeft, TagRight), 20) << "reference tag";
    EXPECT_GT(Count(top, 2, TagLeft, TagRight), 20) << "digital channel tag";

    EXPECT_GT(Count(top, 1, TagLeft, TagRight), 20) << "first tag of the pair";
    EXPECT_EQ(Count(top, 1, TagRight, SecondTagRight), 0) << "a reference as second source has no tag";
    EXPECT_EQ(Count(top, 1, SecondTagRight, ShiftedName), 0) << "the name starts after the room of the second tag";
    EXPECT_GT(Count(top, 1, ShiftedName, ShiftedName + 24, Colour::White), 10) << "the pair's name in white";
    EXPECT_GT(Count(top, 0, NameLeft, NameLeft + 24), 10) << "a single source's name right after its tag";
    EXPECT_GT(Count(top, 2, NameLeft, NameLeft + 24, Rgb(88, 88, 88)), 10) << "D0's name in the panels' grey";
}

// Frame and labels are drawn once on request; afterwards only the values are asked for, and a request that finds the
// measurement menu closed ends in a close of the whole request.
TEST_F(StatisticsPanel, RequestsDrawOnceAndKeepOnlyTheValues) {
    ASSERT_TRUE(MeasList_Add(MeasSelection.main, {.source = MeasSource::Ch1,
                                                  .secondSource = MeasSource::None,
                                                  .group = MeasItemGroup::Time,
                                                  .item = MeasItemId::Period}));
    Publish();
    Meas_RequestTablesRedraw();
    Meas_ServiceStatisticsPanel();
    EXPECT_TRUE(Meas_IsStatisticsWindowShown());
    EXPECT_EQ(MeasStatPanelFlags, MeasStatPanel::Values);

    // Leaving the menu: the close pass raises the close bit and the table's own service takes it down.
    MenuState.bottom = BottomMenu::Ch1;
    EXPECT_TRUE(Meas_StatisticsPanelMustClose());
    Disp_ClosePopups();
    EXPECT_FALSE(Meas_IsStatisticsWindowShown());
    EXPECT_FALSE(MeasStatPanelFlags.any());
}

// The summary: on with its source, its tag and values again for a new source, and closed for none.
TEST_F(StatisticsPanel, TheSummaryFollowsItsSource) {
    MeasOptions = {};
    MeasSelection.summarySource = MeasSource::Ch1;
    Meas_RequestAllValuesRedraw();
    EXPECT_EQ(MeasSummaryFlags, MeasSummary::Frame | MeasSummary::Title | MeasSummary::Values);
    Meas_ServiceAllValuesPanel();
    EXPECT_EQ(MeasSummaryFlags, MeasSummary::Values);
    EXPECT_EQ(At(125 + 100, 20 + 100), ToPixel(Colour::DarkGrey)) << "the panel's fill";

    MeasSelection.summarySource = MeasSource::Ch2;
    Meas_RequestAllValuesRedraw();
    EXPECT_EQ(MeasSummaryFlags, MeasSummary::Title | MeasSummary::Values);

    MeasSelection.summarySource = MeasSource::None;
    Meas_RequestAllValuesRedraw();
    Meas_ServiceAllValuesPanel();
    EXPECT_FALSE(MeasSummaryFlags.any());
    EXPECT_NE(At(125 + 100, 20 + 100), ToPixel(Colour::DarkGrey)) << "the panel is gone";
}

// The title is written beside the source's tag; a source without a tag leaves the title box blank.
TEST_F(StatisticsPanel, TheSummaryTitleNeedsASourceWithATag) {
    constexpr int WindowX = 125, WindowY = 20, TitleLeft = 161, TitleRight = 400, TitleTop = 9, TitleBottom = 27;
    for (const MeasSource source : {MeasSource::Ch1, MeasSource::None}) {
        MeasOptions = {};
        MeasSelection.summarySource = source;
        MeasSummaryFlags.raise(MeasSummary::Title);
        Meas_ServiceAllValuesPanel();
        int titlePixels = 0;
        for (int y = WindowY + TitleTop; y < WindowY + TitleBottom; ++y)
            for (int x = WindowX + TitleLeft; x < WindowX + TitleRight; ++x)
                titlePixels += At(x, y) == ToPixel(Colour::Selection);
        EXPECT_EQ(titlePixels > 0, source == MeasSource::Ch1) << static_cast<int>(source);
        CloseSummary();
    }
}

// The title's tag of a reference is pale cyan, of a channel its trace colour.
TEST_F(StatisticsPanel, TheSummaryTagHasTheColourOfItsSourceKind) {
    constexpr int TagX = 125 + 141, TagY = 20 + 10, TagWidth = 20, TagHeight = 15;
    const GrColour paleCyan = Disp_InterfaceColour(ColourId::PaleCyan);
    for (const auto& [source, colour] : {std::pair{MeasSource::Ref1, paleCyan}, {MeasSource::Ch2, Colour::Channel2}}) {
        MeasOptions = {};
        MeasSelection.summarySource = source;
        MeasSummaryFlags.raise(MeasSummary::Title);
        Meas_ServiceAllValuesPanel();
        int tagPixels = 0;
        for (int y = TagY; y < TagY + TagHeight; ++y)
            for (int x = TagX; x < TagX + TagWidth; ++x) tagPixels += At(x, y) == ToPixel(colour);
        EXPECT_GT(tagPixels, 20) << static_cast<int>(source);
        CloseSummary();
    }
}

// A frame drawn again keeps the window's place and size; the table comes back in its new size only once it is closed
// for the change of its rows.
TEST_F(StatisticsPanel, ANewRowCountNeedsANewWindow) {
    const auto add = [](MeasItemId item) {
        ASSERT_TRUE(MeasList_Add(MeasSelection.main, {.source = MeasSource::Ch1,
                                                      .secondSource = MeasSource::None,
                                                      .group = MeasItemGroup::Time,
                                                      .slot = static_cast<std::uint8_t>(MeasSelection.main.count),
                                                      .item = item}));
    };
    add(MeasItemId::Period);
    Publish();
    Meas_RequestTablesRedraw();
    Meas_ServiceStatisticsPanel();
    const int oneRow = PanelTop();
    ASSERT_GE(oneRow, 0);
    add(MeasItemId::Frequency);
    Publish();
    Meas_RequestTablesRedraw();
    Meas_ServiceStatisticsPanel();
    EXPECT_EQ(PanelTop(), oneRow) << "the window kept its place";
    Meas_CloseStatisticsPanel();
    Meas_ServiceStatisticsPanel();
    EXPECT_EQ(PanelTop(), oneRow - RowHeight) << "a new window, one row higher";
}

}  // namespace
