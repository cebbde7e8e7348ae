// The front-end setters: the relay, amplifier and external-trigger fields they write, the changes they ask the next
// settings pass for, and the offset DAC code and warm-up weight that the pass computes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scope/acq/applied.h"
#include "scope/acq/requests.h"
#include "scope/acq/status.h"
#include "scope/calibration/cal_tables.h"
#include "scope/hw/front_end.h"
#include "scope/hw/temperature.h"
#include "sim/board.h"

namespace {

namespace io = platform::io;
namespace dvga = platform::dvga;

// Keeps the value of each state-control request.
struct IoFpga : platform::Device {
    std::vector<std::uint32_t> words;
    int request(std::uint32_t, std::span<std::uint8_t> argument) override {
        std::uint32_t word = 0;
        std::memcpy(&word, argument.data(), sizeof word);
        words.push_back(word);
        return 0;
    }
};

class FrontEndSetters : public testing::Test {
protected:
    FrontEndSetters() {
        board.attach(platform::IoFpgaDevice, ioFpga);
        platform::InstallBoard(board);
        clearRequests();
    }
    ~FrontEndSetters() override {
        IoCtrlWord = savedIo_;
        FrontEndImages[2] = savedImage_;
        AcqChannelState = savedState_;
        ZeroCalTables = savedZeros_;
        BandwidthClass = savedClass_;
        clearRequests();
    }

    static void clearRequests() {
        AcqRequest.clear();
        AcqFrontEndPending.clear();
        AcqTriggerRequest.clear();
    }
    static std::uint32_t pending() { return AcqFrontEndPending.take().bits(); }

    sim::Board board{4};
    IoFpga ioFpga;

private:
    const std::uint32_t savedIo_ = IoCtrlWord;
    const std::uint32_t savedImage_ = FrontEndImages[2];
    const decltype(AcqChannelState) savedState_ = AcqChannelState;
    const decltype(ZeroCalTables) savedZeros_ = ZeroCalTables;
    const Bandwidth savedClass_ = BandwidthClass;
};

// The 1-2-5 scales: an attenuator for each decade step, and the amplifier's gain within it.
TEST_F(FrontEndSetters, EachScaleSetsItsAttenuatorAndGainCode) {
    constexpr std::array<unsigned, ScaleIndexCount> Gains{19, 19, 19, 23, 0, 3, 23, 0, 3, 0, 3, 6, 0, 3};
    constexpr std::array<unsigned, ScaleIndexCount> Attenuators{0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3};
    for (int scale = 0; scale < ScaleIndexCount; ++scale) {
        ASSERT_TRUE(Hw_SetInputAttenuator(2, scale));
        Hw_SetInputGainCode(2, scale);
        EXPECT_EQ(io::AttenuatorField(2).get(IoCtrlWord), Attenuators[scale]) << scale;
        EXPECT_EQ(dvga::GainField.get(FrontEndImages[2]), Gains[scale]) << scale;
    }
}

// Every setter touches its channel, with the change shifted by the channel, and asks for the front-end step.
TEST_F(FrontEndSetters, EachSetterAsksForItsOwnChangeOfItsChannel) {
    const struct {
        const char* what;
        void (*set)();
        std::uint32_t bits;
    } cases[]{
        {"enable", [] { Hw_SetChannelEnable(2, true); }, 0x0101'0001u << 2},
        {"invert", [] { Hw_SetChannelInvert(2, true); }, 0x1001u << 2},
        {"coupling", [] { Hw_SetInputCoupling(2, Coupling::Ac); }, 0x1'0001u << 2},
        {"attenuator", [] { Hw_SetInputAttenuator(2, 7); }, 0x1'0001u << 2},
        {"gain", [] { Hw_SetInputGainCode(2, 7); }, 0x11u << 2},
        {"bandwidth", [] { Hw_SetBandwidthLimitCode(2, 1); }, 0x11u << 2},
        {"probe", [] { Hw_RequestProbeUpdate(2); }, 0x10'0001u << 2},
        {"offset", [] { Hw_RequestChannelFrontEnd(2); }, 0x101u << 2},
        {"shared trims", [] { Hw_RequestFrontEndCommon(); }, 0x1000'0000u},
    };
    for (const auto& c : cases) {
        clearRequests();
        c.set();
        EXPECT_EQ(pending(), c.bits) << c.what;
        EXPECT_EQ(AcqRequest.take().bits(), Flags{AcqJob::FrontEnd}.bits()) << c.what;
    }
}

// DC clears the relay and AC sets it; ground is made by the display and leaves the relay. A bad scale or coupling
// changes nothing and asks for nothing.
TEST_F(FrontEndSetters, GroundAndBadValuesLeaveTheRelays) {
    Hw_SetInputCoupling(2, Coupling::Ac);
    EXPECT_TRUE(io::AcCoupled(2).get(IoCtrlWord));
    Hw_SetInputCoupling(2, Coupling::Ground);
    EXPECT_TRUE(io::AcCoupled(2).get(IoCtrlWord));
    Hw_SetInputCoupling(2, Coupling::Dc);
    EXPECT_FALSE(io::AcCoupled(2).get(IoCtrlWord));

    ASSERT_TRUE(Hw_SetInputAttenuator(2, 12));
    clearRequests();
    const std::uint32_t before = IoCtrlWord;
    Hw_SetInputCoupling(2, static_cast<Coupling>(3));
    EXPECT_FALSE(Hw_SetInputAttenuator(2, ScaleIndexCount));
    EXPECT_FALSE(Hw_SetInputAttenuator(2, -1));
    EXPECT_EQ(IoCtrlWord.load(), before);
    EXPECT_EQ(pending(), 0u);
    EXPECT_FALSE(AcqRequest.load().any());
}

// Choice 0 is the model's full bandwidth; the auxiliary output bit goes off with any choice.
TEST_F(FrontEndSetters, FullBandwidthIsTheCodeOfTheModelsClass) {
    constexpr std::array<unsigned, 4> FullCodes{2, 3, 3, 4};
    for (int model = 0; model < 4; ++model) {
        BandwidthClass = static_cast<Bandwidth>(model);
        dvga::AuxOutputField.set(FrontEndImages[2], true);
        Hw_SetBandwidthLimitCode(2, 0);
        EXPECT_EQ(dvga::BandwidthField.get(FrontEndImages[2]), FullCodes[model]) << model;
        EXPECT_FALSE(dvga::AuxOutputField.get(FrontEndImages[2])) << model;
    }
    Hw_SetBandwidthLimitCode(2, 1);
    EXPECT_EQ(dvga::BandwidthField.get(FrontEndImages[2]), 1u);
}

// Bits 0, 2 and 3 of the control word: DC, the filter of each rejection; LF reject keeps the DC bit as it was. Each
// asks for the trigger step of the slot and of the external input.
TEST_F(FrontEndSetters, TheExternalInputsCouplingModeAndFilterBits) {
    const struct {
        TriggerCoupling coupling;
        std::uint32_t before, after;
    } cases[]{
        {TriggerCoupling::Dc, 0b1100, 0b0001},       {TriggerCoupling::Ac, 0b1101, 0b0000},
        {TriggerCoupling::HfReject, 0b1000, 0b0101}, {TriggerCoupling::LfReject, 0b0101, 0b1001},
        {TriggerCoupling::LfReject, 0b0100, 0b1000},
    };
    for (const auto& c : cases) {
        clearRequests();
        IoCtrlWord = c.before;
        Hw_SetExtTriggerCoupling(1, c.coupling);
        EXPECT_EQ(IoCtrlWord & 0b1101u, c.after) << static_cast<int>(c.coupling);
        EXPECT_EQ(AcqTriggerRequest.take().bits(), (TriggerChange::Ch2 | TriggerChange::ExternalInput).bits());
        EXPECT_TRUE(AcqRequest.take().test(AcqJob::Trigger));
    }
    IoCtrlWord = 0;
    Hw_SetExtTriggerMode(0, TriggerReject::Lf);
    EXPECT_EQ(IoCtrlWord.load(), 0b1000u);
    Hw_SetExtTriggerFilter(0, false);
    EXPECT_EQ(IoCtrlWord.load(), 0b1'1000u);
    Hw_SetExtTriggerFilter(0, true);
    EXPECT_EQ(IoCtrlWord.load(), 0b1000u);
}

// At one scale the DAC code is position x step / 5000 + the zero code of the coupling, within 16 bits.
TEST_F(FrontEndSetters, TheOffsetDacCodeIsTheZeroPlusThePositionsStepsWithinSixteenBits) {
    constexpr int Scale = 5;
    ZeroCal& row = ZeroCalTables[1][Scale];
    row = {.step = 25'000, .stepN = -20'000, .zero = {.dc = 1200, .other = -300}};
    AcqChannelState[1] = {.display = 1, .scaleIndex = Scale};
    const struct {
        int position;
        bool inverted;
        Coupling coupling;
        std::int16_t code;
    } cases[]{
        {0, false, Coupling::Dc, 1200},       {0, false, Coupling::Ac, -300},
        {100, false, Coupling::Dc, 1700},    // 100 x 25000 / 5000
        {-100, false, Coupling::Dc, 800},    // the negative step
        {100, true, Coupling::Dc, 800},      // inverted, the position is negated
        {7000, false, Coupling::Dc, 32767},  // clamped
        {-9000, false, Coupling::Dc, -32768},
    };
    for (const auto& c : cases) {
        AcqChannelState[1].position = c.position;
        AcqChannelState[1].invert = c.inverted;
        AcqChannelState[1].coupling = c.coupling;
        ioFpga.words.clear();
        Hw_ApplyOffsetDac(1);
        ASSERT_EQ(ioFpga.words.size(), 1u) << c.position;
        EXPECT_EQ(static_cast<std::int16_t>(io::StateValue.get(ioFpga.words[0])), c.code) << c.position;
        EXPECT_EQ(io::StateNumber.get(ioFpga.words[0]), static_cast<unsigned>(io::PositionControl[1])) << c.position;
    }
    // A channel that is off keeps its DAC.
    AcqChannelState[1].display = 0;
    ioFpga.words.clear();
    Hw_ApplyOffsetDac(1);
    EXPECT_TRUE(ioFpga.words.empty());
}

// The drift correction is whole through the warm-up time, fades over the next 100 s and is gone after.
TEST(WarmupWeight, WholeUntilTheWarmUpTimeThenFadingOverAHundredSeconds) {
    const int savedMinutes = TcWindowMinutes;
    const double savedStart = TcStartSeconds, savedChange = AcqFrontEndChangeTime;
    TcWindowMinutes = 2;
    TcStartSeconds = 1000;
    const struct {
        double since;
        float weight;
    } cases[]{{0, 1}, {120, 1}, {170, 0.5F}, {220, 0}, {500, 0}};
    for (const auto& c : cases) {
        AcqFrontEndChangeTime = 1000 + c.since;
        EXPECT_FLOAT_EQ(Hw_WarmupWeight(), c.weight) << c.since;
    }
    TcWindowMinutes = savedMinutes;
    TcStartSeconds = savedStart;
    AcqFrontEndChangeTime = savedChange;
}

}  // namespace
