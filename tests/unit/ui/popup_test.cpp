// The pop-ups that keep the pixels under them: the message box with its progress bar, and the image preview.
#include <gtest/gtest.h>

#include "base/soft_timer.h"
#include "platform/board/display_registers.h"
#include "scope/ui/gui.h"
#include "scope/ui/image_preview.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "sim/board.h"
#include "unit/temporary_root.h"

namespace {

constexpr GrPixel Orange = ToPixel(Rgb(255, 153, 0));
constexpr GrPixel White = ToPixel(Colour::White);

class Popup : public testing::Test {
protected:
    Popup() {
        board.attach(platform::display::ScreenMemoryBase, platform::display::ScreenMemoryBytes, screenMemory);
        platform::InstallBoard(board);
        MenuState = {};  // the box stands over the open menu's place
        GrOpen();
        Gui_CreateGraphicsContexts();
        Gui_CreateWindows();
    }

    static std::vector<GrPixel> read(GrBox box = {0, 0, ScreenWidth, ScreenHeight}) {
        std::vector<GrPixel> pixels(box.width * box.height);
        GrReadArea(DrawableId::Root, box.x, box.y, box.width, box.height, pixels);
        return pixels;
    }

    static void tick(int ticks) {
        while (ticks-- > 0) Timer_TickAll();
    }

    // It outlives the test, since the kit stays open on it.
    static inline sim::Memory screenMemory{platform::display::ScreenMemoryBytes};
    sim::Board board{4};
};

TEST_F(Popup, TheProgressBarFillsAndTheBoxLeavesTheScreenAsItWas) {
    Gui_FillBox(MainWindow, Colour::Red, {200, 100, 300, 100});
    const std::vector<GrPixel> before = read();
    Msg_BeginProgress(Message::PleaseWait);
    for (const auto& [permille, orange] : {std::pair{0, 0}, {500, 126}, {1000, 250}, {40'000, 250}, {-5, 0}}) {
        Msg_ShowProgress(permille);
        const std::vector<GrPixel> track = read({249 + 25, 125 + 91 - 30, 252, 1});
        EXPECT_EQ(std::ranges::count(track, Orange), orange) << permille;
        EXPECT_EQ(std::ranges::count(track, White), 252 - orange) << permille;
    }
    Msg_ShowNow(Message::Complete);
    Msg_CloseBox();
    EXPECT_EQ(read(), before);
}

TEST_F(Popup, AMessageStaysForItsTimeOrUntilItIsClosed) {
    for (const auto& [time, ticks] :
         {std::pair{MessageTime::Normal, 100}, {MessageTime::Brief, 25}, {MessageTime::UntilClosed, 500}}) {
        Msg_Show(Message::Complete, time);
        Msg_DrawBox();
        tick(ticks - 1);
        EXPECT_FALSE(Msg_HasTimedOut());
        tick(1);
        EXPECT_EQ(Msg_HasTimedOut(), time != MessageTime::UntilClosed);
    }
    Msg_CloseBox();
}

TEST_F(Popup, AnOverlongParameterIsCutBetweenCharacters) {
    std::string parameter(98, 'x');
    parameter += "é";
    parameter.append(5000, 'y');
    Msg_Show(Message::Highlighted, parameter);
    GrTakeDrawnTexts();
    Msg_DrawBox();
    std::string drawn;
    for (const std::string& text : GrTakeDrawnTexts()) drawn += text;
    EXPECT_EQ(drawn, std::string(98, 'x'));
    Msg_CloseBox();
}

TEST_F(Popup, ThePreviewWaitsForTheCursorToRestAndShowsOnlyPictures) {
    const TemporaryRoot root;
    // One red pixel.
    const std::uint8_t bmp[58]{'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0,  54, 0, 0, 0, 40, 0, 0, 0, 1,
                               0,   0,   0,  1, 0, 0, 0, 1, 0, 24, 0,  0, 0, 0, 0,  0, 0, 0, 0,
                               0,   0,   0,  0, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0, 0,  0, 0, 0, 255};
    ASSERT_TRUE(platform::WriteFile("/red.bmp", bmp) && platform::WriteFile("/cut.bmp", std::span(bmp, 20)));
    const std::vector<GrPixel> before = read();

    Popup_RequestImagePreview("/cut.bmp");
    Popup_DrawImagePreview();
    EXPECT_FALSE(Popup_ShowFullImage("/cut.bmp"));
    EXPECT_EQ(read(), before);

    tick(9);
    Popup_RequestImagePreview("/red.bmp");
    tick(9);
    EXPECT_FALSE(Popup_IsImagePreviewDue());
    tick(1);
    ASSERT_TRUE(Popup_IsImagePreviewDue());
    Popup_DrawImagePreview();
    EXPECT_EQ(std::ranges::count(read(), ToPixel(Colour::Red)), 200 * 120);

    ASSERT_TRUE(Popup_ShowFullImage("/red.bmp"));
    EXPECT_EQ(std::ranges::count(read(), White), ScreenWidth * ScreenHeight - 1);
    Popup_CloseFullImage();
    EXPECT_EQ(read(), before);
}

}  // namespace
