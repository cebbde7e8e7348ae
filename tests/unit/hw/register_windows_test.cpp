// The register windows: the instrument resets the FPGA only once the board answers in every window.
#include <gtest/gtest.h>

#include <vector>

#include "scope/hw/windows.h"
#include "sim/board.h"

namespace {

// Registers that remember every store made to them.
class StoreLog : public sim::AddressRange {
public:
    std::uint32_t load(std::uint32_t, int) override { return 0; }
    void store(std::uint32_t offset, int width, std::uint32_t value) override {
        stores.push_back({offset, width, value});
    }

    struct Store {
        std::uint32_t offset;
        int width;
        std::uint32_t value;
        bool operator==(const Store&) const = default;
    };
    std::vector<Store> stores;
};

class RegisterWindows : public testing::Test {
protected:
    RegisterWindows() { platform::InstallBoard(board); }

    void attach(const platform::RegisterWindow& window) {
        board.attach(window.base, window.size, board.add<sim::Memory>(window.size));
    }

    sim::Board board{4};
    StoreLog& fpgaRegs = board.add<StoreLog>();
};

// The peripheral block lies inside the FPGA's window, so it answers wherever that does.
TEST_F(RegisterWindows, EveryWindowAnsweringEndsInOneResetPulse) {
    board.attach(platform::FpgaRegs.base, platform::FpgaRegs.size, fpgaRegs);
    for (const auto& window : {platform::AcqMemory, platform::PsRegs}) attach(window);

    ASSERT_TRUE(Hw_MapWindows());
    const std::uint32_t reset = fpga::Reset.offset;
    EXPECT_EQ(fpgaRegs.stores, (std::vector<StoreLog::Store>{{reset, 4, 1}, {reset, 4, 0}}));
}

// Here the capture memory does not answer.
TEST_F(RegisterWindows, AWindowThatDoesNotAnswerLeavesTheFpgaAlone) {
    board.attach(platform::FpgaRegs.base, platform::FpgaRegs.size, fpgaRegs);
    attach(platform::PsRegs);

    EXPECT_FALSE(Hw_MapWindows());
    EXPECT_TRUE(fpgaRegs.stores.empty());
}

}  // namespace
