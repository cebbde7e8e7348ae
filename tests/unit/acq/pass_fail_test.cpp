// The rear-panel pass/fail output, at the polarity that the user chose.
#include <gtest/gtest.h>

#include <vector>

#include "platform/board/registers.h"
#include "scope/acq/engine.h"
#include "scope/acq/source.h"
#include "scope/core/system_settings.h"
#include "sim/board.h"

namespace {

// Keeps the values stored to the pass/fail output.
struct OutputLog : sim::AddressRange {
    std::vector<std::uint32_t> values;
    std::uint32_t load(std::uint32_t, int) override { return 0; }
    void store(std::uint32_t offset, int, std::uint32_t value) override {
        // The log is attached over the whole FPGA register range, so stores to other registers
        // arrive here too and must be left out.
        if (offset == platform::fpga::PassFailOutput.offset) values.push_back(value);
    }
};

TEST(PassFailOutput, DrivesTheLevelOrItsInverseByThePolarity) {
    sim::Board board{MaxChannels};
    OutputLog output;
    board.attach(platform::FpgaRegs.base, platform::FpgaRegs.size, output);
    platform::InstallBoard(board);
    const auto saved = SystemSettings.passFailInverted;
    const struct {
        bool active;
        std::uint8_t inverted;
        // Equals active XOR inverted: an active output at polarity 1 gives 0, an inactive one
        // gives 1.
        std::uint32_t written;
    } cases[]{{true, 0, 1}, {false, 0, 0}, {true, 1, 0}, {false, 1, 1}};
    for (const auto& c : cases) {
        SystemSettings.passFailInverted = c.inverted;
        Acq_SetPassFailOutput(c.active);
        // Calling back() on an empty vector is undefined, so the test ends here if nothing has
        // been stored.
        ASSERT_FALSE(output.values.empty());
        // The latest store counts, as the log keeps earlier cases' values; int{} prints the
        // polarity as a number, not a character.
        EXPECT_EQ(output.values.back(), c.written) << c.active << " at polarity " << int{c.inverted};
    }
    SystemSettings.passFailInverted = saved;
}

}  // namespace
