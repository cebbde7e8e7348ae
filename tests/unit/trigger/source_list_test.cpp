#include <gtest/gtest.h>

#include <vector>

#include "base/casts.h"
#include "scope/acq/handshake.h"
#include "scope/acq/requests.h"
#include "scope/core/model.h"
#include "scope/display/overlay/refresh.h"
#include "scope/hw/presence.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_menus.h"
#include "unit/sim/capture_rig.h"

namespace {

using enum TriggerSource;

class TriggerSourceList : public testing::Test {
protected:
    void TearDown() override {
        Sys_AnalogChannelCount = 4;
        Trigger = {};
    }

    static std::vector<TriggerSource> Offered() {
        std::vector<TriggerSource> rows;
        for (int code = 0; code <= Index(D15); ++code)
            if (Trig_SourceEntryAvailable(TriggerSourceOf(code))) rows.push_back(TriggerSourceOf(code));
        return rows;
    }
};

// The list offers the sources of the model and the type, with no row for an input that it lacks. The position that
// the trigger record keeps is the code less the places of the missing inputs, so a four-channel model, which has no
// external input, keeps AC Line at 5, and every position maps back to its source.
TEST_F(TriggerSourceList, OfferedSourcesAndTheirStoredPositions) {
    struct Case {
        int channels;
        TriggerType type;
        std::vector<TriggerSource> rows;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {4, TriggerType::Edge, {Ch1, Ch2, Ch3, Ch4, Line}, {0, 1, 2, 3, 5}},
        {2, TriggerType::Edge, {Ch1, Ch2, Ext, Line}, {0, 1, 2, 3}},
        {2, TriggerType::Video, {Ch1, Ch2}, {0, 1}},
        {4, TriggerType::Runt, {Ch1, Ch2, Ch3, Ch4}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Sys_AnalogChannelCount = c.channels;
        Trigger.type = c.type;
        const std::vector<TriggerSource> rows = Offered();
        EXPECT_EQ(rows, c.rows) << c.channels << " channels, type " << Index(c.type);
        for (std::size_t row = 0; row < rows.size() && row < c.positions.size(); ++row) {
            EXPECT_EQ(Trig_SourceToListPos(rows[row]), c.positions[row]) << c.channels << " channels, row " << row;
            EXPECT_EQ(Trig_ListPosToSource(c.positions[row]), rows[row]) << c.channels << " channels, row " << row;
        }
    }
    Sys_AnalogChannelCount = 4;
    Trigger.type = TriggerType::Edge;
    EXPECT_EQ(Trig_SourceToListPos(TriggerSourceOf(Index(D0) + 2)), Index(D0) + 2);
    EXPECT_EQ(Trig_ListPosToSource(Index(D15) + 1), Ch1) << "past the end";
}

// The Others list offers no type that lies outside its order table, so that table orders the whole list.
TEST_F(TriggerSourceList, TheOthersListOffersOnlyTheTypesOfItsOrder) {
    for (const TriggerType type :
         {TriggerType::Edge, TriggerType::Delay, TriggerType::PulseWidth, TriggerType::Video, TriggerType::SetupHold})
        EXPECT_FALSE(Trig_TypeEntryAvailable(type)) << Index(type);
    for (const TriggerType type : {TriggerType::Runt, TriggerType::RiseFall, TriggerType::Timeout})
        EXPECT_TRUE(Trig_TypeEntryAvailable(type)) << Index(type);
}

// After a recall the Others list follows the runt, rise/fall and bus types, edge, pulse width and video send it to
// its top, and the types that it does not follow leave it where it was.
TEST_F(TriggerSourceList, TheOthersListFollowsOnlyTheTypesThatItOffersByItself) {
    constexpr int Left = 2;
    struct Case {
        TriggerType type;
        int position;
    };
    using enum TriggerType;
    for (const Case& c : {Case{Edge, 0}, Case{PulseWidth, 0}, Case{Video, 0}, Case{Runt, 0}, Case{RiseFall, 1},
                          Case{Delay, Left}, Case{SetupHold, Left}, Case{Logic, Left}, Case{Timeout, Left}}) {
        TriggerTypeListPos = Left;
        Trigger.type = c.type;
        Menu_SyncTypeListSelection();
        EXPECT_EQ(TriggerTypeListPos, c.position) << "type " << Index(c.type);
    }
    TriggerTypeListPos = 0;
}

// A digital source is DC coupled and has nothing on the analog side: no level line, and without the logic module no
// trigger update either. The analog path, for comparison, asks for both.
class DigitalTriggerSource : public TriggerSourceList, public CaptureRig {
protected:
    DigitalTriggerSource() { platform::InstallBoard(board); }
    void SetUp() override { Acq_BecomeServer(); }
};

TEST_F(DigitalTriggerSource, WritesNothingOnTheAnalogSide) {
    ASSERT_FALSE(HwPresence.laModule);
    Trigger.coupling = TriggerCoupling::Ac;
    OverlayRefreshBits.take(OverlayRefresh::TriggerLevel);
    AcqRequest.take(AcqJob::Trigger);
    const TriggerSource d3 = TriggerSourceOf(Index(D0) + 3);
    Trig_SetDigitalSource(d3);
    EXPECT_EQ(Trigger.source, d3);
    EXPECT_EQ(Trigger.coupling, TriggerCoupling::Dc);
    EXPECT_FALSE(OverlayRefreshBits.take(OverlayRefresh::TriggerLevel));
    EXPECT_FALSE(AcqRequest.take(AcqJob::Trigger));

    Trig_SetSource(Ch2);
    EXPECT_TRUE(OverlayRefreshBits.take(OverlayRefresh::TriggerLevel));
    EXPECT_TRUE(AcqRequest.take(AcqJob::Trigger));
}

// Choosing a source keeps its stored position with it: AC Line on the four-channel model at 5.
TEST_F(DigitalTriggerSource, ChoosingASourceStoresItsPosition) {
    Sys_AnalogChannelCount = 4;
    Trig_SetSource(Line);
    EXPECT_EQ(Trigger.sourceListPos, 5);
    Trig_SetSource(Ch3);
    EXPECT_EQ(Trigger.sourceListPos, 2);
}

}  // namespace
