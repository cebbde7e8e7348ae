// The bus trigger of a bus on the probe's lines goes to the module's twin of the engine, whose source word marks each
// protocol in its own way.
#include <gtest/gtest.h>

#include "platform/board/la_registers.h"
#include "scope/bus/bus_trigger.h"
#include "scope/hw/presence.h"
#include "sim/logic/logic_module.h"
#include "unit/sim/capture_rig.h"

namespace {

namespace la = platform::la;

class ModuleBusTrigger : public testing::Test, public CaptureRig {
protected:
    ModuleBusTrigger() {
        board.add<sim::LogicModule>(board, *capture);
        platform::InstallBoard(board);
        HwPresence.laModule = true;
        BusDecodeSettings.sourceKind[0] = BusSourceKind::Digital;
    }
    ~ModuleBusTrigger() override {
        HwPresence.laModule = false;
        BusDecodeSettings = {};
        BusUartParams = {};
        BusI2cParams = {};
        BusSpiParams = {};
        BusCanParams = {};
        BusLinParams = {};
        BusTriggerSettings = {};
    }

    // The word as the module holds it, which must be what the program keeps as written.
    std::uint32_t moduleSource() {
        const std::uint32_t word = read(la::TrigSelect, platform::PeriphRegs);
        EXPECT_EQ(word, BusTriggerModule.source);
        return word;
    }
};

template <class Line>
constexpr Line Digital(int channel, Line d0) {
    return static_cast<Line>(static_cast<int>(d0) + channel);
}

TEST_F(ModuleBusTrigger, SourceWordsOfEachProtocol) {
    // UART: Rx on D3, inverted; the Rx line is watched for an Rx condition.
    BusUartParams.rx[0] = Digital(3, OptionalBusLine::D0);
    BusUartParams.inverted[0] = 1;
    BusTriggerSettings.uart[0] = UartCondition::RxStart;
    Fpga_ProgramUartTrigger(0);
    EXPECT_EQ(moduleSource(), 12816u + 0x10000 + 3);
    // A line that is off keeps the polarity in the module's word.
    BusUartParams.rx[0] = OptionalBusLine::Off;
    Fpga_ProgramUartTrigger(0);
    EXPECT_EQ(moduleSource(), 12816u + 0x10000);

    // I2C: SCL and SDA in the low and high nibble of 0x32..
    BusI2cParams.scl[0] = Digital(0, BusLine::D0);
    BusI2cParams.sda[0] = Digital(1, BusLine::D0);
    Fpga_ProgramI2cTrigger(0);
    EXPECT_EQ(moduleSource(), 0x3210u);
    BusI2cParams.scl[0] = Digital(15, BusLine::D0);
    BusI2cParams.sda[0] = Digital(14, BusLine::D0);
    Fpga_ProgramI2cTrigger(0);
    EXPECT_EQ(moduleSource(), 0x32EFu);

    // SPI: no mark; rising clock, select low; MISO D2, MOSI D1, clock D0, select D3.
    BusSpiParams.risingClock[0] = 1;
    BusSpiParams.ssActiveHigh[0] = 0;
    BusSpiParams.miso[0] = Digital(2, OptionalBusLine::D0);
    BusSpiParams.mosi[0] = Digital(1, OptionalBusLine::D0);
    BusSpiParams.sclk[0] = Digital(0, BusLine::D0);
    BusSpiParams.ss[0] = Digital(3, BusLine::D0);
    Fpga_ProgramSpiTrigger(0);
    EXPECT_EQ(moduleSource(), 0x22103u);
    BusSpiParams.miso[0] = OptionalBusLine::Off;
    Fpga_ProgramSpiTrigger(0);
    EXPECT_EQ(moduleSource(), 0x20103u);

    // CAN on D5 through the Tx probe, LIN on D9 with its normal polarity.
    BusCanParams.source[0] = Digital(5, BusLine::D0);
    BusCanParams.probeType[0] = 2;
    Fpga_ProgramCanTrigger(0);
    EXPECT_EQ(moduleSource(), 12816u + 0x10005);
    BusLinParams.source[0] = Digital(9, BusLine::D0);
    BusLinParams.inverted[0] = 0;
    Fpga_ProgramLinTrigger(0);
    EXPECT_EQ(moduleSource(), 12816u + 0x10009);
}

}  // namespace
