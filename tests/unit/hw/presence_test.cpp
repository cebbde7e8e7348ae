// Detecting the plug-in module and the options from the peripheral block's straps and the module's answer.
#include "scope/hw/presence.h"

#include <gtest/gtest.h>

#include <map>

#include "scope/core/model.h"
#include "scope/hw/windows.h"
#include "sim/board.h"

namespace {

namespace periph = platform::periph;

// The peripheral block's words, as the test sets them; it counts the reads.
class PeripheralWords : public sim::AddressRange {
public:
    std::uint32_t load(std::uint32_t offset, int) override {
        ++reads;
        const auto word = words.find(offset);
        return word == words.end() ? 0 : word->second;
    }
    void store(std::uint32_t, int, std::uint32_t) override {}

    void set(platform::Register<std::uint32_t> reg, std::uint32_t value) { words[reg.offset] = value; }
    std::map<std::uint32_t, std::uint32_t> words;
    int reads = 0;
};

class Presence : public testing::Test {
protected:
    Presence() {
        platform::InstallBoard(board);
        board.attach(platform::PeriphRegs.base, platform::PeriphRegs.size, regs);
    }
    ~Presence() override {
        HwPresence.laModule = HwPresence.generator = HwPresence.multimeter = HwPresence.powerSupply = false;
        HwPresence.network = HwPresence.fourthOption = false;
        LaChannelCount = 0;
        Sys_HasPeripheralBlock = false;
    }

    sim::Board board{4};
    PeripheralWords& regs = board.add<PeripheralWords>();
};

// Without the peripheral block no register is read and nothing is fitted, whatever an earlier detection found; the
// module's channel count stays as it was.
TEST_F(Presence, WithoutThePeripheralBlockNothingIsFittedAndNothingIsRead) {
    HwPresence.laModule = HwPresence.generator = HwPresence.multimeter = HwPresence.powerSupply = true;
    HwPresence.fourthOption = true;
    LaChannelCount = 8;
    Sys_HasPeripheralBlock = false;
    Hw_DetectModules();
    EXPECT_EQ(regs.reads, 0);
    EXPECT_TRUE(HwPresence.network);
    EXPECT_FALSE(HwPresence.laModule || HwPresence.generator || HwPresence.multimeter || HwPresence.powerSupply ||
                 HwPresence.fourthOption);
    EXPECT_FALSE(Hw_AnyModulePresent());
    EXPECT_EQ(LaChannelCount, 8);
}

// The straps are active low; a populated slot counts only once its module answers with its identity.
TEST_F(Presence, TheStrapsAndTheModulesAnswerGiveTheFittedParts) {
    struct Case {
        std::uint32_t straps, identity, channelBits;
        bool module, generator, multimeter, powerSupply;
        int channels;
    };
    const Case cases[]{
        {0x000E, periph::LogicAnalyzerIdentity, 0x180, true, false, false, false, 16},
        {0x000E, periph::LogicAnalyzerIdentity, 0x080, true, false, false, false, 8},
        {0x000E, 0x5A5A, 0x180, false, false, false, false, 0},
        {0x0001, periph::LogicAnalyzerIdentity, 0x180, false, true, true, true, 0},
        {0x000B, 0, 0, false, false, true, false, 0},
    };
    Sys_HasPeripheralBlock = true;
    for (const Case& c : cases) {
        regs.set(periph::OptionStraps, c.straps);
        regs.set(periph::ModuleIdentity, c.identity);
        regs.set(periph::ModuleChannels, c.channelBits);
        LaChannelCount = 0;
        Hw_DetectModules();
        EXPECT_EQ(HwPresence.laModule, c.module) << c.straps;
        EXPECT_EQ(HwPresence.generator, c.generator) << c.straps;
        EXPECT_EQ(HwPresence.multimeter, c.multimeter) << c.straps;
        EXPECT_EQ(HwPresence.powerSupply, c.powerSupply) << c.straps;
        EXPECT_EQ(LaChannelCount, c.channels) << c.straps << " " << c.identity;
        EXPECT_EQ(Hw_AnyModulePresent(), c.module || c.generator || c.multimeter || c.powerSupply);
    }
}

}  // namespace
