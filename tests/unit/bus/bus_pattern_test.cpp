// The bus trigger's data patterns: packed for the FPGA, and read and written as text.
#include <gtest/gtest.h>

#include "scope/bus/bus_patterns.h"
#include "scope/bus/bus_trigger.h"

namespace {

constexpr std::uint32_t Ones = ~0u;

TEST(BusPatternPacking, ReversesEachCharacterAndMasksWhatFollows) {
    // Two 8-bit characters, 0x41 then 0x42 in the field's low half; every bit compared.
    const std::array<std::uint32_t, 3> value{0x4142, 0, 0}, mask{0, Ones, Ones};
    const PackedPattern packed = Bus_PackPattern(value, mask, 8, 2, true);
    EXPECT_EQ(packed.value[0], 0x8242u);  // 0x42 reversed is 0x42, 0x41 reversed is 0x82
    EXPECT_EQ(packed.mask[0], 0xFFFF0000u);
    EXPECT_EQ(packed.mask[1], Ones);
}

TEST(BusPatternPacking, CopiesBitsAndWholeMaskWords) {
    const std::array<std::uint32_t, 4> value{0xFFFFFFFF, 0x12345678, 0xFF, 0}, mask{0x10, 0x20, 0x30, 0x40};
    const PackedPattern packed = Bus_PackPattern(value, mask, 12, 4, false);  // 48 bits
    EXPECT_EQ(packed.value[0], 0xFFFFFFFFu);
    EXPECT_EQ(packed.value[1], 0x5678u);
    EXPECT_EQ(packed.value[2], 0u);
    EXPECT_EQ(packed.mask[0], 0x10u);
    EXPECT_EQ(packed.mask[1], 0x20u);
    EXPECT_EQ(packed.mask[2], Ones);
}

TEST(BusPatternPacking, CutsTheUnitThatCrossesAWordAndStopsAt128Bits) {
    // 9-bit units: the fourth begins at bit 27 and has only five bits of its word; nothing spills into the next.
    const std::array<std::uint32_t, 1> value{Ones}, mask{0};
    const PackedPattern packed = Bus_PackPattern(value, mask, 9, 4, true);
    EXPECT_EQ(packed.value[0] & 0x7FFFFFF, 0x7FFFFFFu);
    EXPECT_EQ(packed.value[1], 0u);
    EXPECT_EQ(packed.mask[1], Ones);
    const std::array<std::uint32_t, 4> all{Ones, Ones, Ones, Ones}, none{};
    const PackedPattern wide = Bus_PackPattern(all, none, 32, 9, false);  // only four words' worth
    EXPECT_EQ(wide.value[3], Ones);
    EXPECT_EQ(wide.mask[3], 0u);
}

TEST(BusPatternPacking, BitTimesInFourNanosecondCounts) {
    EXPECT_EQ(Bus_BitTimeCount(9600), 26041u);
    EXPECT_EQ(Bus_BitTimeCount(500'000), 500u);
    EXPECT_EQ(Bus_BitTimeCount(0), 0u);
}

TEST(BusPatternText, WritesAndReadsEachFieldAtItsWidth) {
    BusTriggerSettings = {};
    BusTriggerSettings.i2cAddress.value[0][0] = 0x50;
    BusTriggerSettings.i2cAddress.mask[0][0] = 0x07;
    EXPECT_EQ(ScpiCmd_BusPatternToText(BusPatternKind::I2cAddress, 0), "1010XXX");
    EXPECT_FALSE(ScpiCmd_TextToBusPattern("101", BusPatternKind::I2cAddress, 0));
    EXPECT_EQ(BusTriggerSettings.i2cAddress.value[0][0], 0x50u);
    ASSERT_TRUE(ScpiCmd_TextToBusPattern("0011x0?1", BusPatternKind::I2cAddress, 0));  // the eighth is ignored
    EXPECT_EQ(ScpiCmd_BusPatternToText(BusPatternKind::I2cAddress, 0), "0011X0X");
    EXPECT_EQ(BusTriggerSettings.i2cAddress.mask[1][0], Ones) << "the other bus is untouched";

    BusCanTriggerSettings = {};
    EXPECT_EQ(ScpiCmd_BusPatternToText(BusPatternKind::CanIdentifier, 0).size(), 11u);
    BusCanTriggerSettings.extendedIdentifier[0] = 1;
    EXPECT_EQ(ScpiCmd_BusPatternToText(BusPatternKind::CanIdentifier, 0).size(), 29u);

    BusTriggerSettings.uartRxDataSize[0] = 9;  // ten characters of eight bits
    BusUartParams.dataBitsCode[0] = 1;
    EXPECT_EQ(ScpiCmd_BusPatternToText(BusPatternKind::UartRx, 0).size(), 80u);
    BusTriggerSettings.i2cDataSize[0] = 200;  // a recalled size beyond the field's words stays inside them
    EXPECT_EQ(ScpiCmd_BusPatternToText(BusPatternKind::I2cData, 0).size(), 64u);
}

}  // namespace
