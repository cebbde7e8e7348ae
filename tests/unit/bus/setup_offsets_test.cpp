// Where the bus records lie in a setup file; the system tests set buses up by editing a saved setup there.
#include <gtest/gtest.h>

#include "scope/bus/bus_settings.h"
#include "scope/storage/setup_blocks.h"
#include "scope/storage/setup_image.h"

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
}

}  // namespace
