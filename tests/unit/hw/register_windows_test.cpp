// The register windows: the instrument resets the FPGA only once the board answers in every window; waits on the
// hardware give up; the converter words reach the converter that their index names.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scope/calibration/calibration.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/fpga_setup.h"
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

// Registers that read the same value everywhere: 0 never shows a record, all ones keeps the copy engine busy.
class StuckRegisters : public sim::AddressRange {
public:
    explicit StuckRegisters(std::uint32_t value) : value(value) {}
    std::uint32_t load(std::uint32_t, int) override { return value; }
    void store(std::uint32_t, int, std::uint32_t) override {}
    std::uint32_t value;
};

TEST_F(RegisterWindows, WaitsOnHardwareThatNeverAnswersGiveUp) {
    board.attach(platform::FpgaRegs.base, platform::FpgaRegs.size, board.add<StuckRegisters>(0));
    board.attach(platform::DispCtrlRegs.base, platform::DispCtrlRegs.size, board.add<StuckRegisters>(~0u));

    EXPECT_FALSE(Hw_WaitAcqStatusBit15());
    EXPECT_FALSE(Hw_WaitStepReady());
    constexpr platform::PhysicalAddress Destination = 0x1000;
    EXPECT_EQ(Hw_CopyAcqRingDma(Destination, 64, {.segmentSize = 1024}), 0);
}

// A capture that never reports itself stopped, and a display that stays busy, do not hold a restart for ever.
TEST_F(RegisterWindows, ARestartGivesUpOnACaptureThatNeverStops) {
    board.attach(platform::FpgaRegs.base, platform::FpgaRegs.size, board.add<StuckRegisters>(~0u));
    board.attach(platform::DispCtrlRegs.base, platform::DispCtrlRegs.size, board.add<StuckRegisters>(~0u));
    Hw_SetAcqCtrlImageBit(AcqControl::Stepped, false);

    Fpga_RestartAcquisition();
    EXPECT_TRUE(AcqCtrlImages.control.load().test(AcqControl::Stepped));
    EXPECT_FALSE(AcqCtrlImages.control.load().test(AcqControl::Restart));
}

// A converter node that answers each request with its own number and keeps the word it was sent.
class ConverterNode : public platform::Device {
public:
    explicit ConverterNode(int answer) : answer(answer) {}
    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        if (code != platform::AdcWriteRequest || argument.size() != sizeof(std::uint32_t)) return -1;
        std::memcpy(&word, argument.data(), sizeof word);
        return answer;
    }
    int answer;
    std::uint32_t word = 0;
};

TEST_F(RegisterWindows, ConverterWordsGoToTheConverterOfTheirIndexWithItsAnswer) {
    ConverterNode& first = board.add<ConverterNode>(10);
    ConverterNode& second = board.add<ConverterNode>(11);
    board.attach(platform::AdcDevices[0], first);
    board.attach(platform::AdcDevices[1], second);

    EXPECT_EQ(Hw_WriteAdcReg(7, 0x11B3FF), 10);
    EXPECT_EQ(Hw_WriteAdcReg(8, 0x12007F), 11);
    EXPECT_EQ(first.word, 0x11B3FFu);
    EXPECT_EQ(second.word, 0x12007Fu);

    board.detach(platform::AdcDevices[1]);
    EXPECT_EQ(Hw_WriteAdcReg(15, 0), -1);
    EXPECT_EQ(Hw_WriteVco(0x300021), -1);  // no clock device on this board
}

// A converter node that keeps every word it is sent.
class ConverterLog : public platform::Device {
public:
    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        if (code != platform::AdcWriteRequest || argument.size() != sizeof(std::uint32_t)) return -1;
        std::uint32_t word = 0;
        std::memcpy(&word, argument.data(), sizeof word);
        words.push_back(word);
        return 0;
    }
    std::vector<std::uint32_t> words;
};

// A trim keeps its word's address and low bits; the channel and clock bits go to both converters, the channel
// pair's first bit enabling a converter and only clock mode 1 interleaving.
TEST_F(RegisterWindows, ConverterWordsChangeOnlyTheirOwnBits) {
    ConverterLog& first = board.add<ConverterLog>();
    ConverterLog& second = board.add<ConverterLog>();
    board.attach(platform::AdcDevices[0], first);
    board.attach(platform::AdcDevices[1], second);

    EXPECT_EQ(Hw_WriteAdcOffsetTrim(0, 600), 0);
    EXPECT_EQ(Hw_WriteAdcGainTrim(3, 5), 0);
    EXPECT_EQ(first.words, (std::vector<std::uint32_t>{0x12FFFF}));
    EXPECT_EQ(second.words, (std::vector<std::uint32_t>{0x1B02FF}));
    EXPECT_EQ(Hw_WriteAdcOffsetTrim(4, 1), -1);  // no such core

    first.words.clear();
    second.words.clear();
    Hw_SetConverterChannelBits(0x5);
    Hw_SetConverterChannelBits(0xA);
    EXPECT_EQ(first.words, (std::vector<std::uint32_t>{0x1E87FF, 0x1E07FF}));
    EXPECT_EQ(second.words, (std::vector<std::uint32_t>{0x1E87FF, 0x1E07FF}));

    first.words.clear();
    second.words.clear();
    CalRunning = true;  // the channels' offsets and trims are not applied again
    for (const std::uint8_t mode : {1, 2, 0}) Hw_SetConverterClockMode(mode);
    CalRunning = false;
    EXPECT_EQ(first.words, (std::vector<std::uint32_t>{0x1DFFFF, 0x1D7FFF, 0x1D7FFF}));
    EXPECT_EQ(second.words, first.words);
    EXPECT_EQ(AdcClockModeFlag, 0);

    // Back to the words the converters start with, whatever trims an earlier run of the calibration left.
    first.words.clear();
    for (int core = 0; core < 4; ++core) {
        Hw_WriteAdcOffsetTrim(core, 0);
        Hw_WriteAdcGainTrim(core, 0);
    }
    Hw_SetConverterChannelBits(0x5);
    Hw_InitConverters();
    EXPECT_EQ(
        std::vector<std::uint32_t>(first.words.end() - 8, first.words.end()),
        (std::vector<std::uint32_t>{0x11B3FF, 0x12007F, 0x13007F, 0x1A007F, 0x1B007F, 0x1D7FFF, 0x1E87FF, 0x1F007F}));
}

}  // namespace
