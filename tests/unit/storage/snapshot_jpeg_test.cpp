// The printed snapshot: the picture on the LCD as a JPEG file, with the ink saver's white background.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/display_registers.h"
#include "platform/files.h"
#include "scope/storage/screen_image.h"
#include "sim/board.h"
#include "sim/display/display_controller.h"
#include "sim/display/screen.h"
#include "unit/temporary_root.h"

namespace {

using namespace platform::display;

// Supplies no trace record and no zoom offset, so the picture depends on what the test paints.
struct StillFeed : sim::TraceFeed {
    std::shared_ptr<const sim::RecordView> liveRecord() override { return nullptr; }
    std::int32_t zoomOffset() override { return 0; }
};

struct Rgb888 {
    int red, green, blue;
};

// Each colour lies within what the compression of a flat area may change.
void ExpectNear(Rgb888 seen, Rgb888 wanted) {
    // JPEG is lossy even at quality 100, so exact equality would be too strict.
    constexpr int Tolerance = 6;
    EXPECT_NEAR(seen.red, wanted.red, Tolerance);
    EXPECT_NEAR(seen.green, wanted.green, Tolerance);
    EXPECT_NEAR(seen.blue, wanted.blue, Tolerance);
}

class ScreenImage : public testing::Test {
protected:
    // The members are built before this body runs, so the display controller already exists when
    // the screen is attached to it.
    ScreenImage() {
        board.add<sim::Screen>(board, display);
        platform::InstallBoard(board);
        DispCtrlRegs.write(PagesEnable, 1);
        for (int page = 0; page < ShownPages; ++page)
            DispCtrlRegs.write(PageAddress[page], ScreenMemoryBase + page * PageBytes);
        // EXPECT, because a fatal assertion returns from its function and cannot be used in a
        // constructor.
        EXPECT_TRUE(platform::MakeFolders("/var/tmp"));
    }
    // The request is a global; clearing it here also covers a test that an assertion ended early.
    ~ScreenImage() override { InkSaverRequest = false; }

    // Every shown page the same: the left half red, the right half black.
    void paint() {
        constexpr GrPixel Red = 0xF800, Black = 0;
        const std::span<GrPixel> screen = ScreenMemory();
        // The remainder is the pixel's column, so the same split repeats in every row of the
        // screen memory.
        for (std::size_t at = 0; at < screen.size(); ++at)
            screen[at] = at % ScreenWidth < ScreenWidth / 2 ? Red : Black;
    }

    // The colour at the centre of each half of the file's picture.
    std::array<Rgb888, 2> halves(const std::string& file) {
        FILE* in = std::fopen(file.c_str(), "rb");
        // A file that cannot be opened yields two blacks, which the check for red then catches.
        if (!in) return {};
        jpeg_decompress_struct codec{};
        jpeg_error_mgr errors{};
        // The error manager has to be in place before the decompressor is created, since that call
        // can already report through it.
        codec.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&codec);
        jpeg_stdio_src(&codec, in);
        jpeg_read_header(&codec, TRUE);
        jpeg_start_decompress(&codec);
        std::vector<std::uint8_t> row(codec.output_width * codec.output_components);
        std::array<Rgb888, 2> found{};
        while (codec.output_scanline < codec.output_height) {
            JSAMPROW rows = row.data();
            jpeg_read_scanlines(&codec, &rows, 1);
            // The counter has moved past the row just read: for 480 rows, the row with index 239
            // is kept. The loop still reads the rest, as jpeg_finish_decompress expects all rows
            // to have been consumed.
            if (codec.output_scanline != codec.output_height / 2) continue;
            for (int half = 0; half < 2; ++half) {
                // A quarter and three quarters across, far from the edge where compression mixes
                // the colours; for a width of 800, pixels 200 and 600, at three bytes each.
                const std::size_t x = (ScreenWidth / 4 + half * ScreenWidth / 2) * 3;
                found[half] = {row[x], row[x + 1], row[x + 2]};
            }
        }
        jpeg_finish_decompress(&codec);
        jpeg_destroy_decompress(&codec);
        std::fclose(in);
        return found;
    }

    TemporaryRoot root;
    StillFeed feed;
    sim::Board board{4};
    // Must stay last: its initialiser uses the board and the feed. Destruction runs in reverse, so
    // the feed outlives the board.
    sim::DisplayController& display = board.add<sim::DisplayController>(board, feed);
};

TEST_F(ScreenImage, TheSnapshotHoldsTheScreenInItsColoursAndTheInkSaverWhitensTheBackground) {
    paint();
    ASSERT_TRUE(Img_SaveJpeg("/var/tmp/plain.jpg", 100));
    // The scope's path lies below the temporary root, while halves() opens a host path.
    const auto [red, black] = halves(root.path("/var/tmp/plain.jpg"));
    ExpectNear(red, {255, 0, 0});
    ExpectNear(black, {0, 0, 0});

    InkSaverRequest = true;
    ASSERT_TRUE(Img_SaveJpeg("/var/tmp/saver.jpg", 100));
    const auto [stillRed, white] = halves(root.path("/var/tmp/saver.jpg"));
    ExpectNear(stillRed, {255, 0, 0});
    // The screen was not painted again, so the request alone turned black into white and left red
    // as it was.
    ExpectNear(white, {255, 255, 255});
}

}  // namespace
