// The display controller, driven through its registers and by the instrument's own window programming.
#include <gmock/gmock.h>

#include "scope/acq/status.h"
#include "scope/display/screen_blocks.h"
#include "scope/hw/readout.h"
#include "scope/hw/wave_window.h"
#include "scope/hw/wfrm_devices.h"
#include "sim/display/display_controller.h"
#include "sim/display/screen.h"

namespace {

using namespace platform::display;
using testing::ElementsAre;
using testing::IsEmpty;

// Test values go into the display controller through register writes and the instrument's own draw
// calls, and come back as pixels of a composed frame. The Display fixture wires a board, a
// controller and a screen together, and most tests draw flat levels and ask which rows of a column
// are lit. In the full window a code lands on row 218 - 2 * (code - 128), so 153 gives 168 and 103
// gives 268. Free-running tests instead switch on the StepFeed and wait until the controller has
// drawn several traces by itself. Registers a test changes must be written before the draw they
// are meant to shape.
constexpr GrPixel Yellow = ToPixel(Rgb(255, 207, 0)), Cyan = ToPixel(Rgb(0, 255, 255));

// A record that steps from code 103 to code 153 at its centre.
struct StepFeed : sim::TraceFeed, sim::RecordView {
    // Atomic, since a test changes these while the controller may be drawing on its own.
    std::atomic<bool> running = false;
    std::atomic<int> zoom = 0;
    mutable std::atomic<std::uint64_t> records = 0;

    std::shared_ptr<const RecordView> liveRecord() override {
        // The deleter does nothing because the fixture owns the feed; a normal shared_ptr would
        // delete a member object.
        return running ? std::shared_ptr<const RecordView>(this, [](const RecordView*) {}) : nullptr;
    }
    std::int32_t zoomOffset() override { return zoom; }
    // Each call gives a new number, so the same data keeps looking like a fresh record.
    std::uint64_t serial() const override { return ++records; }
    std::int64_t length() const override { return 100'000; }
    void samples(int, std::int64_t first, std::int64_t step, std::span<std::uint8_t> out) const override {
        // Positions count from the record's centre, so the step lies between sample -1 and sample
        // 0. A thinned read moves on by step and keeps the edge in place.
        for (std::uint8_t& sample : out) sample = first < 0 ? 103 : 153, first += step;
    }
};

// The members' order matters: the display takes references to the board and the feed, so both are
// declared before it, and the feed, declared first, is destroyed after the board and its devices.
class Display : public testing::Test {
protected:
    Display() {
        board.add<sim::Screen>(board, display);
        platform::InstallBoard(board);
        DispCtrlRegs.write(PagesEnable, 1);
        DispCtrlRegs.write(ChannelEnable, 0xF);
        DispCtrlRegs.write(LayerOrder, DefaultLayerOrder);
        DispCtrlRegs.write(WaveStyle, 1);
        DispCtrlRegs.write(Persistence, PersistenceOff);
        Hw_SetWaveIntensity(50);
        // The readout holds only views of the two halves of memory, so memory must not be resized
        // while a test runs.
        readout.data = {std::span(memory).first(20'000), std::span(memory).last(20'000)};
        AcqNeedsProcessing = true;
        // Only Ch1, Ch2 and Ref1 are opened. The tests of failing calls count on Math staying
        // closed.
        for (const TraceSource source : Sources) Hw_OpenWfrmSource(source);
    }
    // The body runs before any member is destroyed, so the sources are closed while the board
    // still exists.
    ~Display() override {
        for (const TraceSource source : Sources) Hw_CloseWfrmSource(source);
    }

    void draw(WaveWindow window, TraceSource source, const std::vector<std::int16_t>& samples,
              std::optional<WindowGeometry> geometry = {}) {
        // A channel passes its own source bit; a reference has none among the channels and passes
        // 1.
        const auto mask = static_cast<std::uint8_t>(IsChannel(source) ? SourceBit(source) : 1);
        // Without a geometry the whole vector is shown: 1000 samples give a last sample of 999. An
        // empty vector would give -1, so samples must not be empty.
        const WindowGeometry all{.lastSample = static_cast<int>(samples.size()) - 1};
        Hw_ProgramWaveWindow({window, mask, source, {}, &readout}, {samples.data(), samples.data()},
                             geometry ? &*geometry : &all, samples.size());
    }
    void drawLevel(std::int16_t code, TraceSource source = TraceSource::Ch1, WaveWindow window = WaveWindow::Full) {
        draw(window, source, std::vector<std::int16_t>(1000, code));
    }

    // Every call composes a whole frame, so two calls may see different pictures while the board
    // runs freely.
    GrPixel at(int x, int y) { return display.compose()[y * ScreenWidth + x]; }
    // Composes once and then scans one column, so the rows all belong to the same frame. Any pixel
    // that is not black counts as lit, however dim and whichever layer or page it came from.
    std::vector<int> litRows(int x) {
        const sim::Frame frame = display.compose();
        std::vector<int> rows;
        for (int y = 0; y < ScreenHeight; ++y)
            if (frame[y * ScreenWidth + x]) rows.push_back(y);
        return rows;
    }
    static bool soon(const std::function<bool()>& condition) {
        return platform::WaitFor("the picture", 20s, condition, 5ms);
    }

    static constexpr std::array Sources{TraceSource::Ch1, TraceSource::Ch2, TraceSource::Ref1};
    StepFeed feed;
    sim::Board board{4};
    sim::DisplayController& display = board.add<sim::DisplayController>(board, feed);
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(40'000);
    ReadoutBuffer readout;
};

TEST_F(Display, ALevelLandsOnItsRowAcrossTheWholeWindow) {
    drawLevel(153);
    EXPECT_EQ(at(24, 168), Yellow);
    EXPECT_THAT(litRows(773), ElementsAre(168));
    // The window's 750 columns run from 24 to 773, so its neighbours 23 and 774 must stay dark.
    EXPECT_THAT(litRows(23), IsEmpty());
    EXPECT_THAT(litRows(774), IsEmpty());

    // With the ground level on, the trace lies at the row of code 103, which is 268, although the
    // samples are 153.
    DispCtrlRegs.write(GroundLevel(0), GroundLevelOn | 103);
    drawLevel(153);
    EXPECT_THAT(litRows(400), ElementsAre(268));
    Hw_ClearWfrmSource(TraceSource::Ch1);
    EXPECT_THAT(litRows(400), IsEmpty());
}

TEST_F(Display, AGlitchOfOneSampleShowsAndIsCutAtTheEdge) {
    std::vector<std::int16_t> samples(15'000, 128);
    // 15,000 samples over 750 columns make 20 a column, so sample 7510 falls in column 375, which
    // is x = 399.
    samples[7510] = 255;
    draw(WaveWindow::Full, TraceSource::Ch1, samples);
    EXPECT_THAT(litRows(398), ElementsAre(218));
    // Code 255 would reach row -36. The trace is cut at row 18, which leaves rows 18 to 218, 201
    // in all.
    EXPECT_EQ(litRows(399).size(), 201u);
    EXPECT_EQ(litRows(399).front(), 18);
    // The beam passes row 100 only on the way to the glitch and back but rests on row 218 for the
    // other samples, so row 100 is dimmer. Pixels compare as numbers, with red in the highest
    // bits.
    EXPECT_LT(at(399, 100), at(399, 218));

    samples[7510] = 178;
    // Code 0 would land on row 474, outside the window. With the wave style at 0 only the samples'
    // own rows light up, not those between them, so just 118 and 218 remain.
    samples[7511] = 0;
    DispCtrlRegs.write(WaveStyle, 0);
    draw(WaveWindow::Full, TraceSource::Ch1, samples);
    EXPECT_THAT(litRows(399), ElementsAre(118, 218));
}

TEST_F(Display, TheLastSamplesOfAnOddCountReachTheDevice) {
    std::vector<std::int16_t> samples(1999, 128);
    // The last 99 samples cover about 37 columns, so the last column holds nothing but code 178,
    // on row 118. A lost tail would show here.
    std::fill(samples.begin() + 1900, samples.end(), 178);
    draw(WaveWindow::Full, TraceSource::Ch1, samples);
    EXPECT_THAT(litRows(773), ElementsAre(118));
}

TEST_F(Display, ZoomShowsTheOverviewAboveAndItsOwnColumnsBelow) {
    DispCtrlRegs.write(Layout, ZoomLayout);
    drawLevel(153, TraceSource::Ch1, WaveWindow::Overview);
    // The zoom trace fills only the right half, columns 375 to 749, so it starts at x = 399 and x
    // = 398 shows the overview alone.
    draw(WaveWindow::Zoom, TraceSource::Ch1, std::vector<std::int16_t>(1000, 103),
         WindowGeometry{500, 999, 1, 0, 375, 749});
    // The overview has 0.4 rows per code around row 57, so 153 gives 47. The zoom window has 1.6
    // around row 259, so 103 gives 299.
    EXPECT_THAT(litRows(398), ElementsAre(47));
    EXPECT_THAT(litRows(399), ElementsAre(47, 299));
}

TEST_F(Display, XyPlotsTheFirstSourceAcrossAndTheSecondUp) {
    DispCtrlRegs.write(Layout, XyLayout);
    drawLevel(178, TraceSource::Ch1, WaveWindow::Xy);
    drawLevel(153, TraceSource::Ch2, WaveWindow::Xy);
    // Ch1 at 178 is 50 codes up, 80 columns right of 184, and Ch2 at 153 is 25 codes up, 40 rows
    // above 259. Rows 37 and 47 are the same two levels in the overview.
    EXPECT_THAT(litRows(184 + 80), ElementsAre(37, 47, 259 - 40));
}

// The sources word is a mask, 1 for Ch1 and 2 for Ch2, and 1200 thousandths of a row per code
// means 1.2 rows.
struct SplitWindow {
    std::uint32_t sources, left, columns, top, bottom, centreRow, milliRowsPerCode;
};
void WriteSplitWindow(int window, const SplitWindow& place) {
    const SplitWindowRegisters regs = SplitWindowRegs(window);
    for (const auto& [reg, value] : {std::pair{regs.sources, place.sources},
                                     {regs.left, place.left},
                                     {regs.columns, place.columns},
                                     {regs.top, place.top},
                                     {regs.bottom, place.bottom},
                                     {regs.centreRow, place.centreRow},
                                     {regs.milliRowsPerCode, place.milliRowsPerCode}})
        DispCtrlRegs.write(reg, value);
}
constexpr SplitWindow UpperWindow{1, 24, 750, 15, 255, 135, 1200}, LowerWindow{2, 24, 750, 279, 479, 399, 1200};

TEST_F(Display, SplitWindowsShowTheirOwnSourcesInsideTheirOwnRows) {
    DispCtrlRegs.write(Layout, SplitLayout);
    WriteSplitWindow(0, UpperWindow);
    WriteSplitWindow(1, LowerWindow);
    drawLevel(103, TraceSource::Ch2);
    drawLevel(153, TraceSource::Ch3);  // in no window
    // Off the window's rows, whether or not they are another window's.
    for (const std::int16_t beyond : {5, 255}) {
        // Code 5 would land near row 283, below the upper window's last row but inside the lower
        // window, and code 255 above the screen. Only Ch2's row 429 may be lit.
        drawLevel(beyond);
        EXPECT_THAT(litRows(400), ElementsAre(399 + 30)) << beyond;
    }
    drawLevel(153);
    EXPECT_THAT(litRows(400), ElementsAre(105, 429));
    EXPECT_THAT(litRows(773), ElementsAre(105, 429));
    EXPECT_THAT(litRows(774), IsEmpty());
    EXPECT_EQ(at(400, 429), Cyan);

    // A quarter of the screen takes the 750 columns in half the width.
    WriteSplitWindow(1, {2, 415, 375, 15, 255, 135, 1200});
    drawLevel(153, TraceSource::Ch2);
    EXPECT_THAT(litRows(789), ElementsAre(105));
    EXPECT_THAT(litRows(790), IsEmpty());

    // A window that would reach off the screen, or deflect further than the full window, shows nothing.
    for (const SplitWindow& wrong :
         {SplitWindow{2, 415, 386, 15, 255, 135, 1200}, SplitWindow{2, 24, 750, 279, 480, 399, 1200},
          SplitWindow{2, 24, 750, 279, 479, 399, 2001}}) {
        // Each case breaks one limit by one: 415 + 386 is 801 columns, row 480 follows the last
        // row, and 2001 exceeds two rows per code. Only Ch1's level at 105 is left.
        WriteSplitWindow(1, wrong);
        drawLevel(153, TraceSource::Ch2);
        EXPECT_THAT(litRows(500), ElementsAre(105)) << wrong.left << " " << wrong.bottom;
    }
}

TEST_F(Display, WhileTheBoardRunsFreelyEachSplitWindowDrawsItsChannel) {
    DispCtrlRegs.write(ChannelEnable, 3);
    DispCtrlRegs.write(Layout, SplitLayout);
    WriteSplitWindow(0, UpperWindow);
    WriteSplitWindow(1, LowerWindow);
    Hw_WriteWindowRegsA({0, 99'999, 100, 0, 0, 749}, ChannelRegisterSet);
    feed.running = true;
    // Waiting for more than two traces of each channel gives both windows time to be drawn from
    // the feed.
    ASSERT_TRUE(soon([&] { return display.traceCount(0) > 2 && display.traceCount(1) > 2; }));
    // The step falls at the middle of the window, so x = 100 shows code 103 in both windows and x
    // = 700 shows code 153.
    EXPECT_THAT(litRows(100), ElementsAre(165, 429));
    EXPECT_THAT(litRows(700), ElementsAre(105, 369));
}

TEST_F(Display, LayersFollowTheOrderAndTheEnableWords) {
    // All three traces lie on row 218, so the colour of one pixel tells which layer is on top.
    drawLevel(128, TraceSource::Ch1);
    drawLevel(128, TraceSource::Ch2);
    drawLevel(128, TraceSource::Ref1);
    EXPECT_EQ(at(400, 218), Yellow);
    DispCtrlRegs.write(LayerOrder, ReferenceLayerCode | 1 << 3);
    EXPECT_EQ(at(400, 218), Cyan);
    DispCtrlRegs.write(LayerEnable, 1);
    // White is the reference trace, which shows once the enable word takes the channels away.
    EXPECT_EQ(at(400, 218), 0xFFFF);
}

TEST_F(Display, PersistenceKeepsFadesOrDropsTheOldTrace) {
    const auto drawTwoLevels = [&](std::uint16_t persistence) {
        DispCtrlRegs.write(Persistence, persistence);
        drawLevel(153);
        drawLevel(103);
    };
    drawTwoLevels(PersistenceInfinite);
    EXPECT_THAT(litRows(400), ElementsAre(168, 268));
    // The older trace is kept but dimmer than the new one.
    EXPECT_LT(at(400, 168), at(400, 268));
    drawTwoLevels(PersistenceOff);
    EXPECT_THAT(litRows(400), ElementsAre(268));

    sim::TraceLayer layer;
    layer.setPersistence({sim::Afterglow::Mode::Timed, 17});
    layer.show({{5, 0, 255}}, 1s);
    // Showing an empty trace turns the first one into afterglow. Its fading counts from this
    // moment, not from when it was drawn: 200 ms later it still glows, and 240 ms later it is
    // gone.
    layer.show({}, 2s);
    const auto glowAt = [&](platform::Duration time) {
        sim::Frame frame(sim::FramePixels);
        layer.paintAfterglow(frame, Rgb(255, 255, 255), {100, 501}, time);
        return frame[5];
    };
    EXPECT_GT(glowAt(2010ms), glowAt(2200ms));
    EXPECT_GT(glowAt(2200ms), 0);
    EXPECT_EQ(glowAt(2240ms), 0);
}

TEST_F(Display, TracesDrawnOnTopPileUpUntilAPlainDraw) {
    drawLevel(153);
    // Writes the new level straight into the source's buffer, so the next call draws it without
    // going through the window programming.
    std::ranges::fill(Hw_GetSegBuffer(TraceSource::Ch1), 103);
    Hw_DrawWfrmSources(SourceBit(TraceSource::Ch1) | DrawOnTop);
    EXPECT_THAT(litRows(400), ElementsAre(168, 268));
    Hw_DrawWfrmSources(SourceBit(TraceSource::Ch1));
    EXPECT_THAT(litRows(400), ElementsAre(268));
}

TEST_F(Display, WhileTheBoardRunsFreelyItDrawsFromMemoryByItself) {
    DispCtrlRegs.write(ChannelEnable, 1);
    DispCtrlRegs.write(Layout, ZoomLayout);
    Hw_WriteWindowRegsA({0, 99'999, 100, 0, 0, 749}, ChannelRegisterSet);
    Hw_WriteWindowRegsB({0, 7499, 7, 8, 0, 749}, ChannelRegisterSet);
    // The offset is in tenths of a column. The centre is at x = 399, so the step falls at 298.5,
    // inside column 298.
    feed.zoom = 1005;  // the step is 100.5 columns left of the zoom window's centre
    feed.running = true;
    ASSERT_TRUE(soon([&] { return display.traceCount(0) > 2; }));
    EXPECT_THAT(litRows(297), ElementsAre(67, 299));
    // One row belongs to the overview, and the step's edge lights 219 to 299 in the zoom window,
    // 81 rows.
    EXPECT_EQ(litRows(298).size(), 1u + 81);
    EXPECT_THAT(litRows(299), ElementsAre(67, 219));
    EXPECT_THAT(litRows(400), ElementsAre(47, 219));
}

TEST_F(Display, PagesCoverTheTracesExceptInTheirKeyColours) {
    constexpr GrPixel Clear = 0xFFFD, HalfGrey = 0xCE59, Red = 0xF800, Blue = 0x001F;
    const std::span<GrPixel> screen = ScreenMemory();
    std::ranges::fill(screen, Clear);
    for (int page = 0; page < ShownPages; ++page) {
        DispCtrlRegs.write(PageAddress[page], ScreenMemoryBase + page * PageBytes);
        // A pixel in the first key colour lets everything beneath it through, and one in the
        // second is mixed about half and half.
        DispCtrlRegs.write(ColourKey[page * ColourKeysPerPage], ColourKeyValue(Clear, 0xFF));
        DispCtrlRegs.write(ColourKey[page * ColourKeysPerPage + 1], ColourKeyValue(HalfGrey, 0x80));
    }
    drawLevel(128);
    const auto pixel = [&](int page, int x) -> GrPixel& {
        return screen[page * sim::FramePixels + 218 * ScreenWidth + x];
    };
    // Page 0 covers page 1, which covers page 2, and all cover the trace: x = 102 turns red and x
    // = 103 blue. At x = 104 the grey mixes with the red of page 1, about (206 + 255) / 2 = 230 in
    // red.
    pixel(2, 101) = pixel(2, 102) = pixel(0, 103) = Blue;
    pixel(1, 102) = pixel(1, 103) = pixel(1, 104) = Red;
    pixel(0, 104) = HalfGrey;

    sim::Frame captured(sim::FramePixels);
    ASSERT_EQ(Hw_FbIoctlBuffer(captured), FbCaptureResult::Ok);
    EXPECT_THAT(std::vector(&captured[218 * ScreenWidth + 100], &captured[218 * ScreenWidth + 105]),
                ElementsAre(Yellow, Blue, Red, Blue, ToPixel(Rgb(230, 101, 102))));
    EXPECT_EQ(Hw_FbIoctlBuffer(std::span(captured).first(1000)), FbCaptureResult::Refused);
    EXPECT_EQ(Hw_FbIoctlBuffer({}), FbCaptureResult::NoBuffer);
}

TEST_F(Display, AScreenBlockIsCutToTheOverlayPage) {
    const std::span<GrPixel> screen = ScreenMemory();
    constexpr GrBox Corner{799, 479, 2, 2};
    Disp_WriteScreenBlock(Corner, std::array<GrPixel, 4>{1, 2, 3, 4});
    EXPECT_EQ(screen[sim::FramePixels - 1], 1);
    // Only the block's first pixel is on the page. The count proves that the other three did not
    // spill into another row or page.
    EXPECT_EQ(std::ranges::count(screen, 0), std::ssize(screen) - 1);
    std::array<GrPixel, 4> block{};
    Disp_ReadScreenBlock({798, 478, 2, 2}, block);
    EXPECT_THAT(block, ElementsAre(0, 0, 0, 1));

    // A buffer smaller than its block moves nothing either way.
    Disp_WriteScreenBlock({0, 0, 3, 1}, std::array<GrPixel, 2>{7, 7});
    EXPECT_EQ(screen[0], 0);
    block.fill(9);
    Disp_ReadScreenBlock({798, 478, 3, 2}, block);
    EXPECT_THAT(block, ElementsAre(9, 9, 9, 9));
}

TEST_F(Display, IntensitySetsOffsetAndGain) {
    // The gain rises to 501 at 50 percent and falls again to 421 at 100, so checking the ends
    // alone would miss the peak.
    for (const auto& [percent, registers] :
         std::map<int, std::array<int, 3>>{{0, {50, 30, 261}}, {50, {100, 100, 501}}, {100, {150, 150, 421}}}) {
        Hw_SetWaveIntensity(percent);
        EXPECT_EQ((std::array<int, 3>{DispCtrlRegs.read(IntensityOffset[0]), DispCtrlRegs.read(IntensityOffset[1]),
                                      DispCtrlRegs.read(IntensityGain[1])}),
                  registers);
    }
    drawLevel(128);
    Hw_SetWaveIntensity(10);
    EXPECT_LT(at(400, 218), Yellow);
}

// Each call says which of its steps failed; math is not open here.
TEST_F(Display, ACallSaysWhichOfItsStepsFailed) {
    EXPECT_EQ(Hw_OpenWfrmSource(TraceSource::Bus1), OpenResult::MainFailed);
    EXPECT_EQ(devSwCtrlSetBoxFilter({}, TraceSource::Bus1), WfrmNoSuchSource);
    EXPECT_EQ(devSwCtrlSetBoxFilter({}, TraceSource::Math), WfrmRequestFailed);
    EXPECT_EQ(devSwCtrlSetPersist({}, TraceSource::Math), WfrmRequestFailed);
    std::uint32_t first = 0, second = 0;
    EXPECT_EQ(devSwCtrlGetCenter(first, second, TraceSource::Math), WfrmRequestFailed);

    std::span<std::uint8_t> mapping;
    // Each refused call has one wrong argument, so its result names that step: no place for the
    // mapping, no such source, a source that is not open, a negative count.
    EXPECT_EQ(devSwCtrlSetSegInfo(0, 9, nullptr, TraceSource::Ch1), SegInfoResult::NoMappingPlace);
    EXPECT_EQ(devSwCtrlSetSegInfo(0, 9, &mapping, TraceSource::None), SegInfoResult::NoSuchSource);
    EXPECT_EQ(devSwCtrlSetSegInfo(0, 9, &mapping, TraceSource::Math), SegInfoResult::InfoRefused);
    EXPECT_EQ(devSwCtrlSetSegInfo(0, -1, &mapping, TraceSource::Ch1), SegInfoResult::CountRefused);
    // The refusals leave the caller's span untouched, and after the refused count Ch1 has no
    // buffer until the next call succeeds.
    EXPECT_THAT(mapping, IsEmpty());
    EXPECT_THAT(Hw_GetSegBuffer(TraceSource::Ch1), IsEmpty());
    EXPECT_EQ(devSwCtrlSetSegInfo(0, 9, &mapping, TraceSource::Ch1), SegInfoResult::Ok);
    EXPECT_EQ(mapping.size(), 10'240u);
}

// A failed request names its wrapper and the system's error; an index beyond the sources asks nothing and says nothing.
TEST_F(Display, AFailedRequestNamesItsWrapperAndTheError) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(devSwCtrlSetBoxFilter({}, TraceSource::Math), WfrmRequestFailed);
    std::uint32_t time = 0;
    EXPECT_EQ(devSwCtrlGetSegTime(time, TraceSource::Bus1), WfrmNoSuchSource);
    // Comparing the whole text also proves that the Bus1 call printed nothing. The error is that
    // of a closed descriptor, since Math was never opened.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "devSwCtrlSetBoxFilter: Bad file descriptor\n");
}

}  // namespace
