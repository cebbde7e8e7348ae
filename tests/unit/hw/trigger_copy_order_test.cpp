// The order in which the trigger's registers reach the FPGA, at start-up and with each copy of the trigger image.
#include <gmock/gmock.h>

#include <algorithm>
#include <span>
#include <vector>

#include "scope/hw/fpga_setup.h"
#include "scope/hw/trigger_registers.h"
#include "scope/trigger/trigger.h"
#include "sim/board.h"

namespace {

namespace fpga = platform::fpga;

// Keeps the byte offset of every store, and how many stores each flush came after.
struct StoreLog : sim::AddressRange {
    std::vector<std::uint32_t> offsets;
    struct Flush {
        std::size_t after;
        std::uint32_t offset;
        // The flush position is the number of stores logged before it, so {35, 0, 4096} means that
        // 35 stores came first and that any later ones have an index of 35 or more.
        std::size_t size;
        bool operator==(const Flush&) const = default;
    };
    std::vector<Flush> flushes;
    // Every register reads as 0, and loads leave no trace in the log.
    std::uint32_t load(std::uint32_t, int) override { return 0; }
    void store(std::uint32_t offset, int, std::uint32_t) override { offsets.push_back(offset); }
    void flush(std::uint32_t offset, std::size_t size) override { flushes.push_back({offsets.size(), offset, size}); }
};

class TriggerCopyOrder : public testing::Test {
protected:
    TriggerCopyOrder() {
        // Each block has its own log because offsets count from the block's base, so equal offsets
        // in the two blocks would otherwise look the same.
        board.attach(platform::FpgaRegs.base, platform::FpgaRegs.size, fpgaLog);
        board.attach(platform::DispCtrlRegs.base, platform::DispCtrlRegs.size, displayLog);
        platform::InstallBoard(board);
    }
    // `Trigger` is a global that outlives the fixture, so a type set by one test would carry over
    // into the next.
    ~TriggerCopyOrder() override { Trigger = {}; }

    // The stores to the trigger's registers, in order.
    std::vector<std::uint32_t> triggerStores() const {
        std::vector<std::uint32_t> stores;
        // The range is half open: the select register is kept and the bus control register is not.
        // Copying in log order keeps repeated stores, which the video case depends on.
        std::ranges::copy_if(fpgaLog.offsets, std::back_inserter(stores), [](std::uint32_t offset) {
            return offset >= fpga::TrigSelect.offset && offset < fpga::TrigBusControl.offset;
        });
        return stores;
    }

    sim::Board board{MaxChannels};
    StoreLog fpgaLog, displayLog;
};

TEST_F(TriggerCopyOrder, TheStartUpDefaultsSetAllLevelsBeforeTheSensitivities) {
    Fpga_WriteStartupDefaults();
    std::vector<std::uint32_t> expected{fpga::TrigSelect.offset};
    // The levels go in pairs by channel: level 0, second level 0, level 1, second level 1 and so
    // on. With four channels the whole list has 1 + 8 + 4 = 13 stores.
    for (int channel = 0; channel < MaxChannels; ++channel) {
        expected.push_back(fpga::TrigLevel[channel].offset);
        expected.push_back(fpga::TrigSecondLevel[channel].offset);
    }
    // A loop of its own, since one shared with the levels would expect channel 0's sensitivity
    // before channel 1's level.
    for (int channel = 0; channel < MaxChannels; ++channel) expected.push_back(fpga::TrigHysteresis[channel].offset);
    EXPECT_EQ(triggerStores(), expected);
}

// The arm writes are the last five; everything before them is flushed to the FPGA first, from the window's start.
TEST_F(TriggerCopyOrder, TheStartUpDefaultsReachTheFpgaBeforeTheCaptureIsArmed) {
    Fpga_WriteStartupDefaults();
    constexpr std::size_t ArmWrites = 5;
    // The subtraction below is unsigned and would wrap with fewer than five stores, so the test
    // has to stop here.
    ASSERT_GT(fpgaLog.offsets.size(), ArmWrites);
    const std::size_t defaults = fpgaLog.offsets.size() - ArmWrites;
    // Comparing the whole list also demands that there is exactly one flush; a second one after
    // the arm writes would fail.
    EXPECT_EQ(fpgaLog.flushes, (std::vector<StoreLog::Flush>{{defaults, 0, 4096}}));
    EXPECT_TRUE(std::ranges::all_of(std::span(fpgaLog.offsets).subspan(defaults),
                                    [](std::uint32_t offset) { return offset == fpga::Control.offset; }));
    // Together with the check above, this puts the control register in the last five stores and
    // nowhere earlier.
    EXPECT_TRUE(std::ranges::none_of(std::span(fpgaLog.offsets).first(defaults),
                                     [](std::uint32_t offset) { return offset == fpga::Control.offset; }));
}

TEST_F(TriggerCopyOrder, ACopySendsTheCommonWordsAndSensitivitiesBeforeTheTypesOwnAndTheHoldoffLast) {
    // Eleven stores that every type shares, the sensitivities last and in channel order.
    const std::vector<std::uint32_t> common{
        fpga::TrigFilterChannel.offset, fpga::TrigFilterCoefficient.offset,
        fpga::TrigFilterMode.offset,    fpga::TrigType.offset,
        fpga::TrigSlope.offset,         fpga::TrigFilterCentre.offset,
        fpga::TrigCondition.offset,     fpga::TrigHysteresis[0].offset,
        fpga::TrigHysteresis[1].offset, fpga::TrigHysteresis[2].offset,
        fpga::TrigHysteresis[3].offset,
    };
    const std::vector<std::uint32_t> holdoff{fpga::TrigHoldoffRange.offset, fpga::TrigHoldoff.offset};
    const auto join = [](std::vector<std::vector<std::uint32_t>> parts) {
        std::vector<std::uint32_t> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        TriggerType type;
        std::vector<std::uint32_t> stores;
    };
    // Edge has no registers of its own, so it makes 2 + 11 + 2 = 15 stores; the other two types
    // add three each, for 18. Video writes its reset register twice, first at the very start and
    // again after its format and line.
    const std::vector<Case> cases{
        {TriggerType::Edge, join({{fpga::TrigVideoReset.offset, fpga::TrigSelect.offset}, common, holdoff})},
        {TriggerType::PulseWidth,
         join({{fpga::TrigVideoReset.offset, fpga::TrigSelect.offset},
               common,
               {fpga::TrigPulseRange.offset, fpga::TrigPulseTime.offset, fpga::TrigPulseWindow.offset},
               holdoff})},
        {TriggerType::Video,
         join({{fpga::TrigVideoReset.offset, fpga::TrigSelect.offset},
               common,
               {fpga::TrigVideoFormat.offset, fpga::TrigVideoLine.offset, fpga::TrigVideoReset.offset},
               holdoff})},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(test.type));
        // The log is shared by all cases, so the stores of the previous type must go first.
        fpgaLog.offsets.clear();
        // Only the type differs between the cases; the rest of the image stays as it was.
        Trigger.type = test.type;
        Acq_WriteTriggerRegs(Trigger);
        std::vector<std::uint32_t> stores = triggerStores();
        // The flag word lies below the trigger's block; the bus control word above it.
        EXPECT_EQ(std::ranges::count(fpgaLog.offsets, fpga::TrigFlags.offset), 1);
        // The comparison is exact, so a missing, extra or repeated store fails as well as a wrong
        // order. A failure does not stop the loop, and the remaining types are still checked.
        EXPECT_EQ(stores, test.stores);
    }
}

}  // namespace
