#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <utility>

#include "platform/board/display_registers.h"
#include "platform/board/lcd_bank3.h"
#include "platform/kit/kit.h"
#include "platform/kit/types.h"
#include "scope/acq/segmented_state.h"
#include "scope/acq/status.h"
#include "scope/core/system_settings.h"
#include "scope/display/display_hardware.h"
#include "scope/display/top_row.h"
#include "scope/display/trace_order.h"
#include "scope/storage/setup_image.h"
#include "scope/ui/gui.h"
#include "sim/board.h"
#include "sim/operating_system.h"
#include "sim/panel.h"
#include "unit/screen_in_memory.h"
#include "unit/temporary_root.h"

namespace {

TEST(TraceOrder, RaisedEntryPassesOnlyThoseBeforeIt) {
    EXPECT_EQ(MoveToFront({0xE4}, 0).bits, 0xE4);
    EXPECT_EQ(MoveToFront({0xE4}, 1).bits, 0xE1);
    EXPECT_EQ(MoveToFront({0xE4}, 2).bits, 0xD2);
    EXPECT_EQ(MoveToFront({0xE4}, 3).bits, 0x93);
}

// Raising a reference asks the acquisition to draw the references again, naming the raised one; raising the one in
// front already asks nothing.
TEST(TraceOrder, RaisingAReferenceNamesItToTheAcquisition) {
    const TraceOrderRecord before = LiveTraceOrder;
    LiveTraceOrder.refOrder = {0xE4};
    AcqRefRedisplay.take();
    AcqRefRedisplayIndex = -1;

    Disp_SetTopRef(2);
    EXPECT_EQ(LiveTraceOrder.refOrder.bits, 0xD2);
    EXPECT_EQ(TraceOrderSettings.refOrder.bits, 0xD2);
    EXPECT_EQ(AcqRefRedisplay.take(), Flags<RefRedisplay>(RefRedisplay::Shown));
    EXPECT_EQ(AcqRefRedisplayIndex, 2);

    AcqRefRedisplayIndex = -1;
    Disp_SetTopRef(2);
    EXPECT_FALSE(AcqRefRedisplay.take().any());
    EXPECT_EQ(AcqRefRedisplayIndex, -1);
    LiveTraceOrder = TraceOrderSettings = before;
}

TEST(DisplayLevels, GraticuleGreyAvoidsTheBlendedColour) {
    std::vector<int> greys;
    for (int percent = 10; percent <= 100; percent += 10) greys.push_back(GraticuleGrey(percent));
    EXPECT_EQ(greys, (std::vector{27, 51, 76, 101, 126, 151, 175, 198, 225, 255}));
}

TEST(DisplayLevels, ThePanelIsGivenTheRampsGreyWhereTheGraticuleAvoidsIt) {
    EXPECT_EQ(GreyRamp(80), 200);
    EXPECT_EQ(GraticuleGrey(80), 198);
    EXPECT_EQ(ToPixel(Rgb(200, 200, 200)), 0xCE59);
}

TEST(DisplayLevels, TheLcdBank3CallsOnlySayTheyAreNotSupported) {
    testing::internal::CaptureStdout();
    platform::display::wWriteLCD_BANK3(platform::display::Bank3GraticuleColour, 0xCE59);
    const std::uint16_t value = platform::display::wReadLCD_BANK3(platform::display::Bank3TraceOrders[0]);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "not support wWriteLCD_BANK3\nnot support wReadLCD_BANK3\n");
    EXPECT_EQ(value, 0);
}

// The panel device's level is p x 2.5 + 5, cut to a whole number; the screen saver darkens it to 0 %.
TEST(DisplayLevels, TheBacklightLevelOfAPercentage) {
    sim::Board board{4};
    platform::InstallBoard(board);
    sim::Panel panel(board);
    for (const auto& [percent, level] : {std::pair{2, 10}, {3, 12}, {50, 130}, {80, 205}, {100, 255}, {0, 5}}) {
        Disp_SetBacklightPercent(percent);
        EXPECT_EQ(panel.backlight(), level) << percent << " %";
    }
    EXPECT_EQ(Disp_WriteBacklight(42), 0);
    EXPECT_EQ(panel.backlight(), 42);
}

TEST(DisplayMemory, IsMappedWhereTheBoardHasItAndNowhereElse) {
    sim::Board board{4};
    sim::Memory memory{platform::display::ScreenMemoryBytes};
    board.attach(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes, memory);
    platform::InstallBoard(board);
    const std::span<std::uint8_t> screen =
        Disp_MapPhysical(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes);
    ASSERT_EQ(screen.size(), platform::display::ScreenMemoryBytes);
    // The same memory as the screen's pixels.
    platform::display::ScreenMemory()[1] = 0xABCD;
    EXPECT_EQ(screen[2] | screen[3] << 8, 0xABCD);
    EXPECT_TRUE(Disp_MapPhysical(0x1000, 64).empty());
}

// Without the screen memory and the controller's registers start-up goes on with a line on the console and writes
// nothing of the display; the window kit, which would draw into that memory, then refuses to open.
TEST(DisplayMemoryDeathTest, StartUpGoesOnWithoutTheDisplayAndTheKitStaysShut) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            sim::Board board{4};
            platform::InstallBoard(board);
            Disp_MapDisplayMemory();
            std::exit(!DisplayMapped && !GrOpen() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "screen memory cannot be mapped");
}

TEST(TopRow, ReadoutsArePaddedToEightCharacters) {
    struct Case {
        const char* text;
        const char* padded;
    };
    for (const Case& c : {Case{"1k pts", "1k pts  "}, Case{"100k pts", "100k pts"}, Case{"", ""},
                          Case{"20MSa/s", "20MSa/s "}, Case{"250.0MSa/s", "250.0MSa/s"}}) {
        EXPECT_EQ(Disp_PadPointsText(c.text), c.padded) << c.text;
        EXPECT_EQ(Disp_PadRateText(c.text), c.padded) << c.text;
    }
}

// A four-channel board with its operating system, the screen in memory and the default setup: where the clock runs.
struct ClockScreen {
    TemporaryRoot root;
    sim::Board board{4};
    sim::OperatingSystem system{board};
    ClockScreen() {
        platform::InstallBoard(board);
        OpenScreenInMemory(3);
        Gui_CreateWindows();
        Setup_UnpackDefaults();
    }
};

// The single layout's clock tells the date and the time, a year outside the date menu's range as 2022. A split layout
// makes no clock window; one left over from the single layout tells the time alone, drawing only the fields that
// changed since the last paint, and once it is gone nothing is drawn there.
TEST(TopRow, ASplitLayoutShowsOnlyALeftOverClockWithTheTimeAlone) {
    ClockScreen screen;
    sim::OperatingSystem& system = screen.system;
    SystemSettings.dateShown = 1;
    // Half a minute past, so that the second field alone can tick over while a case runs.
    const auto at = [&system](int year, int hour, int minute) {
        std::tm time{
            .tm_sec = 30, .tm_min = minute, .tm_hour = hour, .tm_mday = 15, .tm_mon = 5, .tm_year = year - 1900};
        time.tm_isdst = -1;
        ASSERT_TRUE(system.setTime(std::mktime(&time)));
    };
    const auto drawn = [] {
        GrTakeDrawnTexts();
        Disp_PaintDateTime();
        return GrTakeDrawnTexts();
    };
    const auto has = [](const std::vector<std::string>& texts, const char* text) {
        return std::ranges::find(texts, text) != texts.end();
    };

    at(2040, 10, 20);
    const std::vector<std::string> single = drawn();
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(std::regex_match(single[0], std::regex(R"(15 Jun 2022 10:20:3\d)"))) << single[0];
    at(2037, 10, 20);
    EXPECT_TRUE(std::regex_match(drawn().at(0), std::regex(R"(15 Jun 2037 10:20:3\d)")));

    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    const std::vector<std::string> unchanged = drawn();
    EXPECT_FALSE(has(unchanged, "10:") || has(unchanged, "20:"));
    at(2037, 10, 21);
    const std::vector<std::string> minute = drawn();
    EXPECT_TRUE(has(minute, "21:"));
    EXPECT_FALSE(has(minute, "10:"));
    at(2037, 11, 21);
    const std::vector<std::string> hour = drawn();
    EXPECT_TRUE(has(hour, "11:"));
    EXPECT_FALSE(has(hour, "21:"));
    for (const std::string& text : hour) EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d\d:?)"))) << text;

    Disp_DestroyDateTime();
    EXPECT_TRUE(drawn().empty());

    // With the setting off the clock is still read and drawn each second, into a window that stays unmapped.
    DisplaySettings.displayLayout = DisplayLayout::Single;
    SystemSettings.dateShown = 0;
    const auto box = [] {
        constexpr GrBox DateTimeBox{617, 1, 165, 15};
        std::vector<GrPixel> pixels;
        for (int y = DateTimeBox.y; y < DateTimeBox.y + DateTimeBox.height; ++y) {
            const auto row = ScreenInMemory().begin() + y * ScreenWidth + DateTimeBox.x;
            pixels.insert(pixels.end(), row, row + DateTimeBox.width);
        }
        return pixels;
    };
    const std::vector<GrPixel> empty = box();
    EXPECT_EQ(drawn().size(), 1u);
    EXPECT_EQ(box(), empty);
    SystemSettings.dateShown = 1;
    EXPECT_EQ(drawn().size(), 1u);
    EXPECT_NE(box(), empty);
    Setup_UnpackDefaults();
}

// A segmented capture is dated with the time that the clock on the screen showed last, so that its stamp agrees with
// the screen; only before the clock was first read is the time read for it.
TEST(TopRow, ACaptureIsDatedAsTheClockLastShowedIt) {
    ClockScreen screen;
    sim::OperatingSystem& system = screen.system;
    const auto setYear = [&system](int year) {
        std::tm time{.tm_min = 20, .tm_hour = 10, .tm_mday = 15, .tm_mon = 5, .tm_year = year - 1900};
        time.tm_isdst = -1;
        ASSERT_TRUE(system.setTime(std::mktime(&time)));
    };
    SegmentedState state;
    SegmentedState_Alloc(state, MaxSegmentSlots);

    setYear(2031);
    Disp_PaintDateTime();
    setYear(2033);
    ASSERT_TRUE(SegmentedState_SetReferenceTime(state, 0));
    EXPECT_EQ(state.referenceTime.tm_year, 2031 - 1900);
    EXPECT_EQ(state.referenceTime.tm_hour, 10);

    Disp_PaintDateTime();
    ASSERT_TRUE(SegmentedState_SetReferenceTime(state, 0));
    EXPECT_EQ(state.referenceTime.tm_year, 2033 - 1900);
    Disp_DestroyDateTime();
    Setup_UnpackDefaults();
}

}  // namespace
