// The event table's CSV export: the first free name, the text of the table bus, and a folder that is full of names.
#include <gtest/gtest.h>

#include "base/text.h"
#include "scope/bus/bus_decode.h"
#include "scope/bus/event_table.h"
#include "scope/storage/files/drives.h"
#include "unit/temporary_root.h"

namespace {

class EventTableExport : public testing::Test {
protected:
    void SetUp() override {
        FmCurrentFolder = {};
        ASSERT_TRUE(platform::MakeFolders(FmCurrentFolder.path()));
        BusDecodeSettings = {};
        BusUartParams = {};
        BusTableBus = 0;
        BusResults[0] = {};
    }
    void TearDown() override {
        FmCurrentFolder = {};
        BusResults[0] = {};
    }
    void touch(int number) {
        ASSERT_TRUE(platform::WriteFile(FmCurrentFolder.pathOf(Bus_EventTableFileName(number)),
                                        std::span<const std::uint8_t>()));
    }
    std::string contents(const std::string& name) {
        const auto bytes = platform::ReadFile(FmCurrentFolder.pathOf(name));
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(missing)");
    }
    TemporaryRoot root_;
};

TEST_F(EventTableExport, WritesTheTableBusAtTheFirstFreeNumber) {
    touch(1);
    touch(3);
    BusResults[0].type = BusType::Uart;
    BusResults[0].sampleRate = 1e6;
    BusResults[0].packets.push_back({.flags = PacketFlag::Begun | PacketFlag::Fields,
                                     .start = 2,
                                     .lineValue = {0x41, 0},
                                     .lineHas = {true, false}});
    BusResults[0].segments[0].push_back({});
    BusResults[0].segments[1].push_back({});
    std::string name;
    EXPECT_EQ(Bus_WriteEventTableFile(&name), ExportResult::Written);
    EXPECT_EQ(name, "Event_Table0002.csv");
    // A line without a frame in the row shows six blanks, in the file as on screen.
    EXPECT_EQ(contents(name), "Time,Tx,Rx,Errors,\r\n2.000us,41,      , ,\r\n");

    // A line that found no frame in the whole pass is a blank field.
    BusResults[0].segments[1].clear();
    EXPECT_EQ(Bus_WriteEventTableFile(&name), ExportResult::Written);
    EXPECT_EQ(name, "Event_Table0004.csv");
    EXPECT_EQ(contents(name), "Time,Tx,Rx,Errors,\r\n2.000us,41,  , ,\r\n");

    // Without packets, the heading line alone.
    BusResults[0] = {};
    EXPECT_EQ(Bus_WriteEventTableFile(&name), ExportResult::Written);
    EXPECT_EQ(name, "Event_Table0005.csv");
    EXPECT_EQ(contents(name), "Time,Tx,Rx,Errors,\r\n");
}

TEST_F(EventTableExport, RefusesWhenEveryNumberIsTakenAndOverwritesNothing) {
    for (int number = 1; number <= 9999; ++number) touch(number);
    EXPECT_EQ(Bus_WriteEventTableFile(), ExportResult::NoFreeName);
    EXPECT_EQ(contents(Bus_EventTableFileName(1)), "");
}

}  // namespace
