#include "scope/display/xy_pair.h"

#include <gtest/gtest.h>

#include <vector>

#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/storage/save_settings.h"
#include "scope/ui/gui.h"
#include "scope/vertical/channel.h"
#include "sim/board.h"
#include "unit/screen_in_memory.h"

namespace {

// The references' pairs: switching a channel on or off reaches the acquisition, which these tests leave out.
class XyPairs : public testing::Test {
protected:
    void SetUp() override {
        platform::InstallBoard(board_);
        OpenScreenInMemory(3);
        Gui_CreateWindows();
        for (ChannelSettings& channel : Channels) channel.display = 0;
        SaveRecallSettings.refShown = {};
        DisplaySettings.xyPair = XyPair::None;
    }
    void TearDown() override {
        Channels = channels_;
        SaveRecallSettings = saved_;
        DisplaySettings = display_;
    }

private:
    sim::Board board_{4};
    decltype(Channels) channels_ = Channels;
    SaveRecallRecord saved_ = SaveRecallSettings;
    DisplaySettingsRecord display_ = DisplaySettings;
};

// A pair's two sources go on and off together, and a pair switched off gives way to the first complete one.
TEST_F(XyPairs, ThePairsSourcesFollowTheSetterAndAnOffPairIsReplaced) {
    Disp_SetXyPairRef34(true);
    EXPECT_EQ(DisplaySettings.xyPair, XyPair::Ref34);
    EXPECT_TRUE(RefShown(2) && RefShown(3));
    EXPECT_FALSE(RefShown(0) || RefShown(1));

    Disp_SetXyPairRef12(true);
    Disp_SetXyPairRef34(false);
    EXPECT_FALSE(RefShown(2) || RefShown(3));
    EXPECT_EQ(DisplaySettings.xyPair, XyPair::Ref12);
    EXPECT_EQ(ActiveCursorSet->source, CursorSource::XyRef1Ref2);

    Disp_SetXyPairRef12(false);
    EXPECT_EQ(DisplaySettings.xyPair, XyPair::None);
    EXPECT_EQ(ActiveCursorSet->source, CursorSource::XyNone);
}

// An incomplete pair is mended by completing every pair that has a source on; the earlier pair wins.
TEST_F(XyPairs, AnIncompletePairIsCompletedAndTheEarlierPairWins) {
    SaveRecallSettings.refShown[0] = 1;
    SaveRecallSettings.refShown[3] = 1;
    DisplaySettings.xyPair = XyPair::Ch34;
    Disp_EnsureXyPair();
    EXPECT_EQ(DisplaySettings.xyPair, XyPair::Ref12);
    for (int reference = 0; reference < MaxReferences; ++reference) EXPECT_TRUE(RefShown(reference)) << reference;
}

}  // namespace

namespace {

// A reference shown in XY mode brings its partner and their pair: REF1 and REF2 the one, REF3 and REF4 the other,
// counted from 1. Outside XY mode nothing changes.
TEST_F(XyPairs, AReferenceShownInXyModeChoosesItsPair) {
    const DisplayMode mode = DisplayModeState;
    struct Case {
        int reference;
        XyPair pair;
    };
    for (const Case& c :
         {Case{1, XyPair::Ref12}, Case{2, XyPair::Ref12}, Case{3, XyPair::Ref34}, Case{4, XyPair::Ref34}}) {
        SaveRecallSettings.refShown = {};
        DisplaySettings.xyPair = XyPair::None;
        DisplayModeState = DisplayMode::Normal;
        Disp_SelectXyPair(XySourceKind::Reference, c.reference, true);
        EXPECT_EQ(DisplaySettings.xyPair, XyPair::None) << c.reference;
        DisplayModeState = DisplayMode::Xy;
        Disp_SelectXyPair(XySourceKind::Reference, c.reference, true);
        EXPECT_EQ(DisplaySettings.xyPair, c.pair) << c.reference;
        const int first = c.pair == XyPair::Ref12 ? 0 : 2;
        EXPECT_TRUE(RefShown(first) && RefShown(first + 1)) << c.reference;
    }
    DisplayModeState = mode;
}

}  // namespace
