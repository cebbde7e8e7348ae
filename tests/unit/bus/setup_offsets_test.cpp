// Where the bus records lie in a setup file; the system tests set buses up by editing a saved setup there.
#include <gtest/gtest.h>

#include <cstddef>

#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/setup_blocks.h"
#include "scope/storage/setup_image.h"
#include "scope/storage/setup_validate.h"

namespace {

std::size_t ImageOffsetOf(const void* record) {
    std::size_t offset = SetupHeaderSize;
    for (const SetupBlock& block : Setup_Blocks()) {
        if (block.live.data() == record) return offset;
        offset += block.live.size();
    }
    return 0;
}

TEST(BusSetup, TheBusRecordsLieWhereSetupFilesKeepThem) {
    // Setup files are a format: these are the offsets that saved files and the system tests rely on.
    EXPECT_EQ(ImageOffsetOf(&BusDecodeSettings), 3256u);
    EXPECT_EQ(ImageOffsetOf(&BusI2cParams), 3284u);
    EXPECT_EQ(ImageOffsetOf(&BusSpiParams), 3316u);
    EXPECT_EQ(ImageOffsetOf(&BusUartParams), 3364u);
    EXPECT_EQ(ImageOffsetOf(&BusCanParams), 7580u);
    EXPECT_EQ(ImageOffsetOf(&BusLinParams), 7756u);
    EXPECT_EQ(ImageOffsetOf(&BusSearchSettings), 7084u);
    EXPECT_EQ(ImageOffsetOf(&BusCanSearchSettings), 7680u);
    EXPECT_EQ(ImageOffsetOf(&ParallelBusSettings), 5816u);
    EXPECT_EQ(ImageOffsetOf(&BusEventTable), 3404u);
    EXPECT_EQ(offsetof(CanConditionRecord, identifier), 12u);
}

}  // namespace

namespace {

TEST(BusSetup, ARecalledSetupCannotIndexPastTheDecodersTables) {
    BusUartParams.tx[1] = static_cast<OptionalBusLine>(200);
    BusUartParams.dataBitsCode[0] = 9;
    BusUartParams.endCharacterChoice[1] = 77;
    BusSpiParams.wordSizeCode[0] = 40;
    BusI2cParams.sda[0] = static_cast<BusLine>(20);
    BusCanParams.samplePoint[1] = 0;
    BusEventTable.cursorRow[0] = 90;
    BusEventTable.topRow[1] = -5;
    BusDecodeSettings.on[0] = 7;
    Setup_ValidateRecords();
    EXPECT_EQ(BusUartParams.tx[1], OptionalBusLine::Off);
    EXPECT_EQ(BusUartParams.dataBitsCode[0], 0);
    EXPECT_EQ(BusUartParams.endCharacterChoice[1], 0);
    EXPECT_EQ(BusSpiParams.wordSizeCode[0], 0);
    EXPECT_EQ(BusI2cParams.sda[0], BusLine::Ch1);
    EXPECT_EQ(BusCanParams.samplePoint[1], 50);
    EXPECT_EQ(BusEventTable.cursorRow[0], 0);
    EXPECT_EQ(BusEventTable.topRow[1], 0);
    EXPECT_LE(BusDecodeSettings.on[0], 1);
    // A line of the digital channels stays.
    BusSpiParams.mosi[0] = static_cast<OptionalBusLine>(static_cast<int>(OptionalBusLine::D0) + 15);
    Setup_ValidateRecords();
    EXPECT_EQ(static_cast<int>(BusSpiParams.mosi[0]), static_cast<int>(OptionalBusLine::D0) + 15);
    Setup_LoadDefaultBlocks();
}

}  // namespace
