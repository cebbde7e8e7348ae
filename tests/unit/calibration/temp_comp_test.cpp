#include "scope/calibration/temp_comp.h"

#include <gtest/gtest.h>

#include "scope/calibration/cal_tables.h"
#include "scope/calibration/cal_window.h"
#include "scope/calibration/calibration.h"
#include "scope/hw/temperature.h"
#include "scope/ui/menu.h"
#include "unit/temporary_root.h"

namespace {

class TempRise : public testing::Test {
protected:
    void SetUp() override {
        saved = TempCompTableB;
        savedCounts = TempCompValid;
        // Records 1 to 3 span 1100 to 1300: 95 % of that rise is 1290.
        const std::uint16_t temperatures[] = {1000, 1100, 1200, 1300};
        for (int record = 0; record < 4; ++record) TempCompTableB[record].temperature = temperatures[record];
    }
    void TearDown() override {
        TempCompTableB = saved;
        TempCompValid = savedCounts;
    }
    TempCompTable saved{};
    TempCompCounts savedCounts{};
};

TEST_F(TempRise, ThresholdLiesOnTheRiseFromTheSecondToTheLastRecord) {
    TempCompValid.validB = 4;
    EXPECT_EQ(Cal_TcTempAbove(95, 1290), 0) << "at the threshold";
    EXPECT_EQ(Cal_TcTempAbove(95, 1291), 1);
    EXPECT_EQ(Cal_TcTempAbove(0, 1101), 1);
    EXPECT_EQ(Cal_TcTempAbove(0, 1100), 0);
}

// Without two records there is no rise to measure against, and no record past the table is read.
TEST_F(TempRise, FewerThanTwoRecordsHaveNoThreshold) {
    for (const std::int8_t count : {-1, 0, 1}) {
        TempCompValid.validB = count;
        EXPECT_EQ(Cal_TcTempAbove(95, 60000), -1) << int{count};
    }
}

}  // namespace

namespace {

// Only the temperature page's keys act, and only from the service level up; every key but the first disarms.
// The status file holds the sensor's status word and the compensated channels, low byte first.
TEST(TempCompStatusFile, HoldsTheStatusWordAndTheChannelMask) {
    const TemporaryRoot root;
    const auto status = SensorFaultBits.load();
    const unsigned mask = TcChannelMask;
    SensorFaultBits.store(SensorFault::KeepsFailing | SensorFault::WarmCaptured);
    TcChannelMask = 0x0123;
    ASSERT_TRUE(Cal_WriteTcStatusFile());
    const auto bytes = platform::ReadFile(TcStatusFilePath);
    SensorFaultBits.store(status);
    TcChannelMask = mask;
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{0x18, 0, 0, 0, 0x23, 0x01}));
}

TEST(TempCompMenu, KeysActOnTheTemperaturePageAtTheServiceLevel) {
    const int level = CalServiceLevel;
    struct Case {
        const char* what;
        int level;
        SideMenu menu;
        bool arms;
    };
    const Case cases[] = {
        {"temperature page, service level", ServiceLevel, SideMenu::TemperatureCal, true},
        {"below the service level", UserServiceLevel, SideMenu::TemperatureCal, false},
        {"another page", ServiceLevel, SideMenu::SelfCalFactory, false},
    };
    for (const Case& c : cases) {
        CalServiceLevel = c.level;
        Cal_TcMenuKey(c.menu, 1);
        EXPECT_EQ(Cal_TcArmed(), c.arms) << c.what;
        CalServiceLevel = ServiceLevel;
        Cal_TcMenuKey(SideMenu::TemperatureCal, 5);
        EXPECT_FALSE(Cal_TcArmed()) << c.what;
    }
    CalServiceLevel = level;
}

// Opening the phase page from the factory menu makes the page's window and asks for it to be drawn; below the service
// level the key does nothing here.
TEST(TempCompMenu, ThePhasePageKeyMakesThePageWindowFromTheServiceLevel) {
    const int level = CalServiceLevel;
    for (const auto& [atLevel, requested] : {std::pair{UserServiceLevel, false}, std::pair{ServiceLevel, true}}) {
        CalServiceLevel = atLevel;
        MenuRequests.clear(MenuRequest::ShowCalWindow);
        Cal_TcMenuKey(SideMenu::SelfCalFactory, 2);
        EXPECT_EQ(MenuRequests.test(MenuRequest::ShowCalWindow), requested) << "level " << atLevel;
    }
    Cal_ShowCalWindow(CalWindowMode::Close);
    MenuRequests.clear(MenuRequest::ShowCalWindow);
    CalServiceLevel = level;
}

// Select on any other page neither starts the run (which never returns) nor takes the arming away.
TEST(TempCompMenu, SelectStartsTheRunOnlyFromTheTemperaturePage) {
    const int level = CalServiceLevel;
    CalServiceLevel = ServiceLevel;
    Cal_TcMenuKey(SideMenu::TemperatureCal, 1);
    Cal_StartTempCalibration(SideMenu::SelfCalFactory);
    EXPECT_TRUE(Cal_TcArmed());
    Cal_TcMenuKey(SideMenu::TemperatureCal, 5);
    CalServiceLevel = level;
}

}  // namespace
