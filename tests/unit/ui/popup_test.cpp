// The pop-ups that keep the pixels under them: the message box with its progress bar, and the image preview.
#include <gtest/gtest.h>

#include "base/soft_timer.h"
#include "platform/board/display_registers.h"
#include "scope/apps/dlog/stats_table.h"
#include "scope/calibration/calibration.h"
#include "scope/display/badge_row.h"
#include "scope/display/redraw.h"
#include "scope/display/value_popup.h"
#include "scope/horizontal/run_state.h"
#include "scope/seams/awg_hooks.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/picture_files.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/digit_popup.h"
#include "scope/ui/gui.h"
#include "scope/ui/image_preview.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "sim/board.h"
#include "unit/soft_tick.h"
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
        while (ticks-- > 0) TickTimersOnce();
    }

    // It outlives the test, since the kit stays open on it.
    static inline sim::Memory screenMemory{platform::display::ScreenMemoryBytes};
    sim::Board board{4};
};

TEST_F(Popup, TheProgressBarFillsAndTheBoxLeavesTheScreenAsItWas) {
    Gui_FillBox(MainWindow, Colour::Red, {200, 100, 300, 100});
    const std::vector<GrPixel> before = read();
    Msg_SetBoxText(Message::PleaseWait, BoxMode::Progress);
    EXPECT_FALSE(Msg_IsBoxShown()) << "the text and mode are set; the caller draws the box";
    Msg_DrawBox();
    for (const auto& [permille, orange] : {std::pair{0, 0}, {500, 126}, {1000, 250}, {40'000, 250}, {-5, 0}}) {
        Msg_ShowProgress(permille);
        const std::vector<GrPixel> track = read({249 + 25, 125 + 91 - 30, 252, 1});
        EXPECT_EQ(std::ranges::count(track, Orange), orange) << permille;
        EXPECT_EQ(std::ranges::count(track, White), 252 - orange) << permille;
    }
    Msg_SetBoxText(Message::Complete);
    Msg_DrawBox();
    Msg_CloseBox();
    EXPECT_EQ(read(), before);
}

// The data log's statistics table and overview panel may lie under the box, so its closing has them drawn again.
// Outside the data log's menus their service answers the request by taking them down, which shows that it came.
TEST_F(Popup, ABoxThatClosesHasTheDataLogWindowsUnderItDrawnAgain) {
    Dlog_DrawStatsFrame();
    Dlog_DrawOverviewFrame();
    Msg_Show(Message::Complete);
    Msg_DrawBox();
    Msg_CloseBox();
    Dlog_ServiceStatsWindow();
    Dlog_ServiceOverviewWindow();
    EXPECT_FALSE(Dlog_HideAuxWindow2()) << "the statistics table was asked to redraw";
    EXPECT_FALSE(Dlog_HideAuxWindow1()) << "the overview panel was asked to redraw";
    // Away from the data log the services keep what was asked for; it is dropped here, as a menu change would.
    Dlog_RequestStatsWindow(DlogTableRequest::Destroy);
    Dlog_RequestOverviewWindow(DlogTableRequest::Destroy);
    Dlog_ServiceStatsWindow();
    Dlog_ServiceOverviewWindow();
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

// A progress box keeps its bar for the messages that follow it until it closes; a plain box never gets one.
TEST_F(Popup, TheBoxKeepsItsModeUntilItClosesAndTheBarFlagsFrameFillAndClose) {
    constexpr GrBox Track{249 + 25, 125 + 91 - 40, 252, 1};  // of a one-line progress box
    const auto whiteTrack = [&] { return std::ranges::count(read(Track), White) == Track.width; };
    Msg_SetBoxText(Message::PleaseWait, BoxMode::Progress);
    Msg_DrawBox();
    Msg_ShowProgress(1000);
    Msg_Show(Message::Complete);
    Msg_DrawBox();
    EXPECT_TRUE(whiteTrack());  // the new text over an empty bar
    Msg_ShowProgress(500, ProgressDraw::Frame);
    EXPECT_EQ(std::ranges::count(read(Track), Orange), 126);

    Msg_ShowProgress(0, ProgressDraw::Close);
    EXPECT_FALSE(Msg_IsBoxShown());
    Msg_Show(Message::Complete);
    Msg_DrawBox();
    const std::vector<GrPixel> plain = read();
    Msg_ShowProgress(500);
    EXPECT_EQ(read(), plain);
    Msg_CloseBox();

    // Ending the bar while the box is up: the next message is a plain box like the one above.
    Msg_SetBoxText(Message::PleaseWait, BoxMode::Progress);
    Msg_DrawBox();
    Msg_EndProgress();
    Msg_Show(Message::Complete);
    Msg_DrawBox();
    EXPECT_EQ(read(), plain);
    Msg_CloseBox();
}

TEST_F(Popup, AFreeTextStaysUntilClosedForEveryTimeButTheUsualOne) {
    for (const auto& [time, timesOut] :
         {std::pair{MessageTime::Normal, true}, {MessageTime::Brief, false}, {MessageTime::UntilClosed, false}}) {
        Msg_ShowText("Func Gen checksum error", time);
        Msg_DrawBox();
        tick(100);
        EXPECT_EQ(Msg_HasTimedOut(), timesOut) << static_cast<int>(time);
    }
    Msg_CloseBox();
}

// Autoset and calibration paint their screens afresh, so the pixels saved under the box would be stale.
TEST_F(Popup, ClosingDuringAutosetOrCalibrationLeavesThePixels) {
    for (const bool autoset : {true, false}) {
        Gui_FillBox(MainWindow, Colour::Red, {200, 100, 300, 100});
        const std::vector<GrPixel> before = read();
        Msg_SetBoxText(Message::PleaseWait);
        Msg_DrawBox();
        MenuState.pendingBottom = autoset ? BottomMenu::Autoset : BottomMenu::None;
        CalRunning = !autoset;
        Msg_CloseBox();
        CalRunning = false;
        MenuState = {};
        const GrPixel red = ToPixel(Colour::Red);
        EXPECT_LT(std::ranges::count(read(), red), std::ranges::count(before, red)) << autoset;
    }
}

// The user pages close with the return key whatever lies over them; the teaching page closes and leaves the message.
TEST_F(Popup, TheReturnKeyClosesSomeSideMenusBeforeOrInsteadOfTheMessage) {
    Menu_RegisterAll();
    const struct {
        SideMenu side;
        bool closesSide, closesMessage;
    } cases[]{
        {SideMenu::Ch1Probe, false, true},
        {SideMenu::UserPage1, true, true},
        {SideMenu::UserPage2, true, true},
        {SideMenu::Education, true, false},
    };
    for (const auto& [side, closesSide, closesMessage] : cases) {
        MenuState = {.bottom = BottomMenu::Ch1, .side = side, .pendingBottom = BottomMenu::Ch1, .pendingSide = side};
        MenuKeyState[BottomMenu::Ch1] = {.selectedKey = 0, .side = side};
        Msg_SetBoxText(Message::PleaseWait);
        Msg_DrawBox();
        MenuCloseRequests.take();
        Menu_GoBack();
        EXPECT_EQ(MenuCloseRequests.take().test(MenuCloseRequest::Side), closesSide) << static_cast<int>(side);
        EXPECT_EQ(Msg_IsBoxShown(), !closesMessage) << static_cast<int>(side);
        // The page is closed to be reopened as it was.
        EXPECT_EQ(MenuKeyState[BottomMenu::Ch1].side, side) << static_cast<int>(side);
        Msg_CloseBox();
    }
    Menu_ResetAllMenuStates();
    MenuState = {};
}

// The hint that a capture of segments raises has a gap for the play key, drawn into the box of that capture's hint
// while the segments stand stopped, and into no later one.
TEST_F(Popup, TheReplayHintShowsThePlayKeyOnceForItsCapture) {
    static constexpr GrPixel PlayKeyInk = ToPixel(Rgb(204, 204, 204));
    const RunMode runBefore = RunState;
    MenuState.pendingBottom = BottomMenu::Segments;
    RunState = RunMode::Stopped;
    const auto inkOfHint = [this] {
        Msg_Show(Message::SegmentAutoPlayHint, MessageTime::UntilClosed);
        Msg_DrawBox();
        return std::ranges::count(read(), PlayKeyInk);
    };
    SegmentPlayNotePending = false;
    EXPECT_EQ(inkOfHint(), 0);
    SegmentPlayNotePending = true;
    EXPECT_GT(inkOfHint(), 0);
    EXPECT_FALSE(SegmentPlayNotePending);
    EXPECT_EQ(inkOfHint(), 0);

    SegmentPlayNotePending = true;
    RunState = RunMode::Running;  // nothing to replay yet: the note waits
    EXPECT_EQ(inkOfHint(), 0);
    EXPECT_TRUE(SegmentPlayNotePending);
    Msg_CloseBox();
    SegmentPlayNotePending = false;
    RunState = runBefore;
    MenuState = {};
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

    Popup_DrawImagePreview("/cut.bmp");
    EXPECT_FALSE(Popup_ShowFullImage("/cut.bmp"));
    EXPECT_EQ(read(), before);

    tick(9);
    Popup_RequestImagePreview();
    tick(9);
    EXPECT_FALSE(Popup_IsImagePreviewDue());
    tick(1);
    ASSERT_TRUE(Popup_IsImagePreviewDue());
    Popup_DrawImagePreview("/red.bmp");
    EXPECT_EQ(std::ranges::count(read(), ToPixel(Colour::Red)), 200 * 120);

    // The full picture is the file manager's to know of, and takes the next key; closing it asks for the preview.
    ASSERT_TRUE(Popup_ShowFullImage("/red.bmp"));
    EXPECT_EQ(std::ranges::count(read(), White), ScreenWidth * ScreenHeight - 1);
    EXPECT_EQ(FmPicturePreview, FmPreviewState::FullImageShown);
    EXPECT_TRUE(Popup_IsFullImageShown());
    Popup_CloseFullImage();
    EXPECT_EQ(read(), before);
    EXPECT_EQ(FmPicturePreview, FmPreviewState::FullImageClosed);
    EXPECT_FALSE(Popup_IsFullImageShown());
    EXPECT_FALSE(Popup_IsImagePreviewDue());
    tick(10);
    EXPECT_TRUE(Popup_IsImagePreviewDue());
    Popup_CloseImagePreview();

    // The type of a name is read in any case: a BMP named so is never taken for a PNG.
    ASSERT_TRUE(platform::WriteFile("/red.Bmp", bmp));
    Popup_DrawImagePreview("/red.Bmp");
    EXPECT_EQ(std::ranges::count(read(), ToPixel(Colour::Red)), 200 * 120);
    EXPECT_FALSE(platform::ReadFile(ConvertedPicturePath));
    Popup_CloseImagePreview();

    // A picture wider than the screen gets no small preview, but it may be shown whole.
    constexpr int Wide = ScreenWidth + 1, RowBytes = (3 * Wide + 3) / 4 * 4;
    std::vector<std::uint8_t> wide(bmp, bmp + 54);
    wide.resize(54 + RowBytes, 0);
    wide[18] = Wide & 0xFF;
    wide[19] = Wide >> 8;
    wide[2] = static_cast<std::uint8_t>(wide.size());
    wide[3] = static_cast<std::uint8_t>(wide.size() >> 8);
    ASSERT_TRUE(platform::WriteFile("/wide.bmp", wide));
    Popup_DrawImagePreview("/wide.bmp");
    EXPECT_EQ(read(), before);
    EXPECT_TRUE(Popup_ShowFullImage("/wide.bmp"));
    Popup_CloseFullImage();
    Popup_CloseImagePreview();
}

TEST_F(Popup, APictureNamedAnythingButBmpIsConvertedBeforeItIsShown) {
    const TemporaryRoot root;
    const platform::kit::Bitmap blue{.width = 2, .height = 2, .pixels = std::vector(4, Rgb(0, 0, 255))};
    const std::vector<std::uint8_t> png = platform::kit::EncodePng(blue);
    ASSERT_TRUE(platform::WriteFile("/blue.PNG", png) && platform::WriteFile("/png.bmp", png));
    const std::vector<GrPixel> before = read();

    // A PNG under a BMP's name is read as a BMP, and so shows nothing.
    Popup_DrawImagePreview("/png.bmp");
    EXPECT_FALSE(Popup_ShowFullImage("/png.bmp"));
    EXPECT_EQ(read(), before);
    EXPECT_FALSE(platform::ReadFile(ConvertedPicturePath));

    Popup_DrawImagePreview("/blue.PNG");
    EXPECT_TRUE(platform::ReadFile(ConvertedPicturePath));
    EXPECT_EQ(std::ranges::count(read(), ToPixel(Rgb(0, 0, 255))), ThumbnailWidth * ThumbnailHeight);
    ASSERT_TRUE(Popup_ShowFullImage("/blue.PNG"));
    EXPECT_EQ(std::ranges::count(read(), ToPixel(Rgb(0, 0, 255))), 4);
    Popup_CloseFullImage();
    Popup_CloseImagePreview();
    EXPECT_EQ(read(), before);
}

}  // namespace

// The digit that the knob changes stands on the kit colour 0xff0066cc, read with red in its low byte: orange, not
// blue. The others stand on the pop-up's grey.
TEST_F(Popup, TheDigitUnderTheCursorStandsOnOrange) {
    constexpr GrBox PopupBox{277, 50, 350, 90};
    const auto count = [](const std::vector<GrPixel>& pixels, GrColour colour) {
        return std::ranges::count(pixels, ToPixel(colour));
    };
    DigitPopup popup;
    popup.show("Holdoff", "00.000 000 004 s", 0);
    const std::vector<GrPixel> shown = read(PopupBox);
    EXPECT_GT(count(shown, Rgb(204, 102, 0)), 0);
    EXPECT_EQ(count(shown, Rgb(0, 102, 204)), 0);
    popup.close();
}

// Entering a page of the data log asks for its statistics table again while the table is marked shown. Away from the
// pages that show it, the table's service answers the request by taking it down, which shows that it came.
TEST_F(Popup, ADataLogPageBringsBackTheStatisticsTableMarkedShown) {
    Menu_RegisterAll();
    for (const std::uint8_t shown : {0, 1}) {
        MenuState = {};
        DlogSettings.statsShown = shown;
        Dlog_DrawStatsFrame();
        Menu_OpenAppMenu(BottomMenu::DataLogMain);
        Dlog_ServiceStatsWindow();
        EXPECT_EQ(Dlog_HideAuxWindow2(), shown == 0) << int{shown};
        Dlog_RequestStatsWindow(DlogTableRequest::Destroy);  // drops what is still asked for
        Dlog_ServiceStatsWindow();
    }
    DlogSettings = {};
    MenuState = {};
}

// An output menu of the simple generator module that comes back on its frequency entry brings the entry's pop-up
// with it.
TEST_F(Popup, AModuleOutputMenuBackOnItsFrequencyEntryReopensThePopup) {
    Menu_RegisterAll();
    constexpr int X = 277 + 330, Y = 50 + 45;  // inside the pop-up, beside its rows
    for (const auto& [side, popup] :
         {std::pair{SideMenu::ModuleFrequencyEntry, true}, {SideMenu::ModuleGeneratorOutput1, false}}) {
        MenuState = {};
        Menu_ResetAllMenuStates();
        Gui_FillBox(DrawableId::Root, Colour::Black, {X, Y, 1, 1});
        MenuKeyState[BottomMenu::ModuleGenerator1].side = side;
        Menu_Open(BottomMenu::ModuleGenerator1);
        MenuState.bottom = BottomMenu::ModuleGenerator1;
        MenuState.side = SideMenu::ModuleFrequencyEntry;
        Awg_FgenNumPadService();
        EXPECT_EQ(read({X, Y, 1, 1}).front() == ToPixel(Colour::DarkGrey), popup) << static_cast<int>(side);
        Awg_FgenEntryVisibility();  // the pop-up's own watch takes it down once the page is left
        MenuState.side = SideMenu::None;
        Awg_FgenEntryVisibility();
        Awg_FgenNumPadService();
    }
    MenuState = {};
    Menu_ResetAllMenuStates();
}

// The value pop-up goes back to the pixels under it however its window is destroyed; another window does not.
TEST_F(Popup, DestroyingTheValuePopupsWindowPutsBackWhatLayUnderIt) {
    Gui_FillBox(MainWindow, Colour::Red, {200, 300, 400, 60});
    const std::vector<GrPixel> before = read();
    Disp_ShowValuePopup(true);
    ASSERT_NE(read(), before);
    DrawableId window = Disp_ValuePopupWindow();
    Gui_DestroyWindow(window);
    EXPECT_EQ(read(), before);

    DrawableId other = GrNewWindowEx(DrawableId::Root, {0, 0, 10, 10}, Colour::Black);
    Disp_SaveUnder({200, 300, 10, 10});
    Gui_FillBox(MainWindow, Colour::White, {200, 300, 10, 10});
    const std::vector<GrPixel> painted = read();
    Gui_DestroyWindow(other);
    EXPECT_EQ(read(), painted) << "the block saved for the pop-up stays saved";
    Disp_RestoreUnder();
}

// A new view runs out the time of the windows over the old one: the value or beeper pop-up (one at a time) and the
// message, one kept until closed as well, go at the next expiry.
TEST_F(Popup, ANewViewRunsOutTheTimeOfThePopupsAndTheMessage) {
    for (const auto& [show, popup] : {std::pair{+[] { Disp_ShowValuePopup(true); }, Flags<Panel>(ValuePopups)},
                                      {+[] { Disp_ShowBeeperPopup(); }, Flags<Panel>(Panel::BeeperPopup)}}) {
        show();
        Msg_SetBoxText(Message::PleaseWait);
        Msg_DrawBox();
        PanelEraseFlags.clear(TransientPopups);
        Disp_ExpireValuePopups();
        ASSERT_FALSE(PanelEraseFlags.test(popup) || Msg_HasTimedOut());
        Menu_RestartViewTimers();
        Disp_ExpireValuePopups();
        EXPECT_TRUE(PanelEraseFlags.test(popup));
        EXPECT_TRUE(Msg_HasTimedOut());
        Disp_CloseValuePopup();
        Disp_CloseBeeperPopup();
        Msg_CloseBox();
        PanelEraseFlags.clear(TransientPopups);
    }
}
