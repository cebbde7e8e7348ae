// The window kit on a screen of its own: the window tree, shapes, images and text.
#include "platform/kit/kit.h"

#include <gmock/gmock.h>

#include <climits>
#include <string>

namespace {

using testing::ElementsAre;

constexpr GrColour Black = Rgb(0, 0, 0), White = Rgb(255, 255, 255), Red = Rgb(255, 0, 0), Blue = Rgb(0, 0, 255),
                   Green = Rgb(0, 255, 0);

class Kit : public testing::Test {
protected:
    // The drawn texts are taken once and thrown away, so a test that compares the record sees its
    // own drawings alone. Members are initialised before this body runs, so screen already has its
    // memory when GrOpen gets it.
    Kit() {
        GrOpen(screen);
        GrTakeDrawnTexts();
    }
    // This body runs before the members are destroyed, so the kit is handed an empty screen while
    // the old memory still exists.
    ~Kit() override { GrOpen({}); }

    // The box is relative to the parent: {-1, 0, 3, 1} in a parent at column 1 starts at screen
    // column 0. A new window is unmapped and would not show without GrMapWindow.
    DrawableId shown(DrawableId parent, GrBox box, GrColour background) {
        const DrawableId window = GrNewWindowEx(parent, box, background);
        GrMapWindow(window);
        return window;
    }

    // A box of the screen, a letter for each pixel.
    std::vector<std::string> rows(GrBox box) const {
        // at() throws for a colour outside these five, so a blended or unexpected pixel fails the
        // test instead of passing as some letter.
        const std::map<GrColour, char> letters{{Black, '.'}, {White, '#'}, {Red, 'r'}, {Blue, 'b'}, {Green, 'g'}};
        std::vector<std::string> result(box.height);
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                result[y] += letters.at(ToColour(screen[(box.y + y) * ScreenWidth + box.x + x]));
        return result;
    }
    std::string topRow(int width) const { return rows({0, 0, width, 1})[0]; }

    // Bounds of the non-zero pixels of the whole screen. A painted background counts as ink, and
    // so do leftovers, hence the clearing between drawings in the tests that measure several. On
    // an empty screen the width and height come out negative.
    GrBox inkBox() const {
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
        for (int at = 0; at < std::ssize(screen); ++at) {
            if (screen[at] == 0) continue;
            left = std::min(left, at % ScreenWidth), right = std::max(right, at % ScreenWidth);
            top = std::min(top, at / ScreenWidth), bottom = std::max(bottom, at / ScreenWidth);
        }
        // Right and bottom are the last inked pixels, so columns 10 to 33 give a width of 24.
        return {left, top, right - left + 1, bottom - top + 1};
    }

    std::vector<GrPixel> screen = std::vector<GrPixel>(ScreenWidth * 200);
    // With its default foreground it draws white, the '#' of rows().
    GcId gc = GrNewGC();
    const DrawableId root = DrawableId::Root;
};

TEST_F(Kit, DrawingIsClippedToWhatIsVisibleOfAWindow) {
    const DrawableId lower = shown(root, {1, 0, 7, 1}, Red);
    // The child spans screen columns 0 to 2, but its parent starts at 1, so column 0 stays black.
    shown(lower, {-1, 0, 3, 1}, Green);
    shown(root, {6, 0, 3, 1}, Blue);
    EXPECT_EQ(topRow(10), ".ggrrrbbb.");
    // The rectangle covers the whole window and more, yet only columns 3 to 5 turn white: 1 and 2
    // belong to the child, 6 and 7 lie under the blue sibling.
    GrFillRect(lower, gc, -50, -50, 500, 500);
    EXPECT_EQ(topRow(10), ".gg###bbb.");
    EXPECT_EQ(rows({0, 1, 10, 1})[0], "..........");
}

TEST_F(Kit, OnlyWhatIsUncoveredGetsItsBackground) {
    const DrawableId lower = shown(root, {0, 0, 6, 1}, Red);
    GrFillRect(lower, gc, 0, 0, 6, 1);
    // The window is already mapped, so this must not paint its background over the white.
    GrMapWindow(lower);
    const DrawableId upper = shown(root, {4, 0, 4, 1}, Blue);
    EXPECT_EQ(topRow(8), "####bbbb");
    // Columns 4 and 5 come out from under the blue window and turn red, while 0 to 3 were visible
    // all along and keep their white.
    GrRaiseWindow(lower);
    EXPECT_EQ(topRow(8), "####rrbb");
    GrUnmapWindow(lower);
    // An unmapped window has no visible part, so this fill leaves no trace.
    GrFillRect(lower, gc, 0, 0, 6, 1);
    EXPECT_EQ(topRow(8), "....bbbb");

    // Without a background, the window leaves the pixels it uncovers as they were: columns 4 and 5
    // stay blue even though it now lies on top.
    GrSetWMProperties(lower, {.noBackground = true});
    GrMapWindow(lower);
    EXPECT_EQ(topRow(8), "....bbbb");
    // Columns 6 and 7 fall to the root and turn black, but 4 and 5 belong to the window without a
    // background and keep the blue of the destroyed one.
    GrDestroyWindow(upper);
    EXPECT_EQ(topRow(8), "....bb..");
}

TEST_F(Kit, AWindowMovesWithItsPixelsAndShowsItsBackgroundPixmap) {
    std::array<GrPixel, 2> memory{ToPixel(Green), ToPixel(Blue)};
    const DrawableId window = GrNewWindowEx(root, 0, 0, 4, 1, Red);
    // The pixmap is two pixels wide and the window four. It is laid once at the left, not
    // repeated, and the plain red fills the rest.
    GrSetBackgroundPixmap(window, GrNewPixmap(2, 1, memory));
    GrMapWindow(window);
    GrPoint(window, gc, 3, 0);
    // The white point travels along from column 3 to column 5, and the columns left behind go back
    // to the root's black.
    GrMoveWindow(window, 2, 0);
    EXPECT_EQ(topRow(8), "..gbr#..");
    // Resizing, unlike moving, paints the whole background again, so the white point is lost.
    GrResizeWindow(window, 5, 1);
    EXPECT_EQ(topRow(8), "..gbrrr.");
}

TEST_F(Kit, DeadIdsAreIgnoredAndNeverComeBack) {
    const DrawableId parent = shown(root, {0, 0, 4, 1}, Red), child = shown(parent, {0, 0, 2, 1}, Blue);
    GrDestroyWindow(parent);
    // The child died with its parent, and its id must not be handed out again. This window stays
    // unmapped, so its green cannot appear in the row checked at the end.
    EXPECT_GT(GrNewWindowEx(root, 0, 0, 4, 1, Green), child);
    for (const DrawableId dead : {parent, child, DrawableId::None}) {
        GrMapWindow(dead);
        GrFillRect(dead, gc, 0, 0, 4, 1);
        GrDestroyWindow(dead);
        EXPECT_EQ(GrGetWindowInfo(dead).id, DrawableId::None);
    }
    EXPECT_EQ(topRow(4), "....");
}

TEST_F(Kit, CopiesMayOverlapAndAreClippedToTheirSource) {
    const DrawableId window = shown(root, {0, 0, 6, 1}, Black);
    GrArea(window, gc, 0, 0, 3, 1, std::array{ToPixel(Red), ToPixel(Green), ToPixel(Blue)});
    // Source columns 0 to 2 go to 1 to 3 of the same window. Copying pixel by pixel from the left
    // would read what it had just written and smear red across, giving "rrrr".
    GrCopyArea(window, gc, 1, 0, 3, 1, window, 0, 0);
    EXPECT_EQ(topRow(6), "rrgb..");

    const DrawableId pixmap = GrNewPixmap(1, 1);
    GrPoint(pixmap, gc, 0, 0);
    // The source starts at -2, so of the four columns only the third falls on the one-pixel
    // pixmap. It lands in column 2 and the others keep their colours.
    GrCopyArea(window, gc, 0, 0, 4, 1, pixmap, -2, 0);
    EXPECT_EQ(topRow(6), "rr#b..");

    // Starts as ones, so the zero expected for the column outside the window shows that it was
    // written, not skipped.
    std::array<GrPixel, 2> read{1, 1};
    GrReadArea(window, -1, 0, 2, 1, read);
    EXPECT_THAT(read, ElementsAre(0, ToPixel(Red)));
}

TEST_F(Kit, Shapes) {
    GrRect(root, gc, 0, 0, 4, 5);
    GrFillPoly(root, gc, std::array<GrXy, 3>{{{5, 0}, {7, 2}, {5, 4}}});
    GrEllipse(root, gc, 11, 2, 2, 2);
    // The pie runs from the point right of the centre to the one above it, as y grows downwards,
    // and fills the upper right quarter with the centre's row and column included.
    GrArc(root, gc, 15, 2, 2, 2, {2, 0}, {0, -2}, GrArcStyle::Pie);
    GrLine(root, gc, 21, 4, 19, 0);
    EXPECT_THAT(rows({0, 0, 22, 5}), ElementsAre("####.#....###..##..#..",  //
                                                 "#..#.##..#...#.###..#.",  //
                                                 "#..#.###.#...#.###..#.",  //
                                                 "#..#.##..#...#.......#",  //
                                                 "####.#....###........#"));
}

TEST_F(Kit, HugeFiguresAreCutToTheDrawable) {
    const DrawableId window = shown(root, {0, 0, 3, 3}, Black);
    GrLine(window, gc, INT_MIN, 1, INT_MAX, 1);
    GrEllipse(window, gc, 0, 0, INT_MAX, INT_MAX);
    // The left edge runs down column 2 through the whole window, which is why the comparison below
    // reads columns 0 and 1 alone.
    GrRect(window, gc, 2, INT_MIN / 2, INT_MAX, INT_MAX);
    // Position plus size does not fit in an int here, so the far edge cannot be found by a plain
    // addition.
    GrFillRect(window, gc, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    EXPECT_THAT(rows({0, 0, 2, 3}), ElementsAre("..", "##", ".."));
}

TEST_F(Kit, ImagesAreStoredBottomUpAndDrawnThroughTheirPalette) {
    MWIMAGEHDR glyph = GrImageFromRows({"#..", "##."});
    // Rows take four bytes and the bottom one comes first, so bits[0] is "##." and bits[4] is
    // "#..". The shift leaves the top three bits, leftmost pixel highest; ink is 0 and paper 1.
    EXPECT_EQ(glyph.bits[0] >> 5, 0b001);
    EXPECT_EQ(glyph.bits[4] >> 5, 0b011);
    glyph.palette[InkIndex] = Red;
    glyph.transparent = PaperIndex;
    GrDrawImageBits(shown(root, {0, 0, 3, 2}, Blue), gc, 0, 0, glyph);

    // The depth also serves as the x position, so the two images stand at columns 4 and 8.
    for (const int bits : {4, 8}) {
        MWIMAGEHDR image = GrNewImage(3, 2, 2, bits);
        image.palette[9] = Green;
        image.set(1, 0, 9);
        GrDrawImageBits(root, gc, bits, 0, image);
    }
    EXPECT_THAT(rows({0, 0, 11, 2}), ElementsAre("rbb.#g#.#g#", "rrb.###.###"));
}

TEST_F(Kit, TextIsLaidOutInCellsNotBytes) {
    EXPECT_EQ(GrTextCells("5 µs 45°"), 8);
    EXPECT_EQ(GrTextCells("触发 A"), 6);
    // "A" and the first character fill three cells. The next needs two and would make five, so the
    // cut comes one cell short of four.
    EXPECT_EQ(GrFirstCells("A触发", 4), "A触");
    EXPECT_EQ(GrTextCells("\xE8\xA7"), 2);  // a cut sequence: two Latin-1 characters

    // With a coloured background the full cells count as ink: one narrow and one double cell of 8
    // pixels each make 24.
    GrSetGCBackground(gc, Blue);
    GrText(root, gc, 10, 20, "µ触");
    EXPECT_EQ(inkBox(), (GrBox{10, 20, 24, 15}));
}

// Menu texts shrink to fit their keys, and East Asian text must shrink with them rather than keep its cells.
TEST_F(Kit, EastAsianTextInAScalableFontTakesItsSize) {
    for (const int pixels : {10, 14, 20}) {
        const FontId font = GrBuiltinFont(GrFace::SansBold, pixels);
        for (const std::string_view text : {"觸發", "触发", "トリガ"}) {
            const int characters = GrTextCells(text) / 2;  // each a square about an em wide
            // The tolerance is one pixel for each character, so three characters at 14 pixels may
            // measure 39 to 45.
            EXPECT_NEAR(GrTextWidth(font, text), pixels * characters, characters) << text << " " << pixels;
            std::ranges::fill(screen, 0);
            GrSetGCFont(gc, font);
            GrText(root, gc, 0, 0, text);
            EXPECT_GT(inkBox().height, pixels * 2 / 3) << text;
            EXPECT_LE(inkBox().y + inkBox().height, GrGetFontInfo(font).height) << text;
        }
    }
}

// Korean letters come from the cell font, made bold by doubling each stroke; the vowels of 세, 괘 and 뼈 have strokes a
// pixel apart, which must stay apart rather than fill into a block.
TEST_F(Kit, BoldKoreanKeepsTheGapsBetweenItsStrokes) {
    const auto mostStrokes = [](const std::vector<std::string>& rows) {
        std::size_t most = 0;
        for (const std::string& row : rows) {
            std::size_t strokes = 0;
            // A stroke is counted where a run of '#' begins, so "#.##" has two. A filled gap
            // merges two runs and lowers the count.
            for (std::size_t x = 0; x < row.size(); ++x) strokes += row[x] == '#' && (x == 0 || row[x - 1] != '#');
            most = std::max(most, strokes);
        }
        return most;
    };
    GrSetGCForeground(gc, White);
    for (const std::string_view text : {"세", "괘", "뼈"}) {
        std::ranges::fill(screen, 0);
        GrSetGCFont(gc, FontId::None);
        GrText(root, gc, 0, 0, text);
        GrSetGCFont(gc, GrBuiltinFont(GrFace::SansBold, 14));
        GrText(root, gc, 0, 40, text);
        EXPECT_EQ(mostStrokes(rows({0, 40, 24, 20})), mostStrokes(rows({0, 0, 24, 20}))) << text;
    }
}

TEST_F(Kit, RotatedTextRunsDownOrUpFromItsAnchor) {
    const FontId font = GrCreateFont("/home/dso/ttf/missing.ttf", 12);
    GrSetGCFont(gc, font);
    // Otherwise inkBox could measure the painted background instead of the letters.
    GrSetGCUseBackground(gc, false);
    std::map<int, GrBox> ink;
    for (const int angle : {0, 900, -900}) {
        std::ranges::fill(screen, 0);
        GrSetFontRotation(font, angle);
        GrText(root, gc, 100, 100, "Frequency");
        ink[angle] = inkBox();
    }
    EXPECT_NEAR(ink[0].width, 57, 4);
    // Angles are in tenths of a degree. Turning about (100, 100) takes a pixel (x, y) to (200 - y,
    // x), so the last inked row becomes the first column: 200 - (y + height - 1). The other
    // direction takes it to (y, 200 - x).
    EXPECT_EQ(ink[900], (GrBox{201 - ink[0].y - ink[0].height, ink[0].x, ink[0].height, ink[0].width}));
    EXPECT_EQ(ink[-900], (GrBox{ink[0].y, 201 - ink[0].x - ink[0].width, ink[0].height, ink[0].width}));
}

TEST_F(Kit, RecordsWhatWasDrawn) {
    MWIMAGEHDR label = GrNewImage(110, 58);
    GrImageText(label, GrBuiltinFont(GrFace::Sans, 14), 0, 0, "Probe");
    GrImageText(label, GrBuiltinFont(GrFace::Sans, 14), 0, 16, "Voltage");
    GrDrawImageBits(root, gc, 0, 0, label);
    GrText(root, gc, 0, 0, "O");
    GrText(root, gc, 8, 0, "K");
    GrText(root, gc, 0, 20, "1");
    // The window is never mapped, so its text must not enter the record.
    GrText(GrNewWindowEx(root, 0, 0, 99, 20, Black), gc, 0, 0, "hidden");
    EXPECT_THAT(GrTakeDrawnTexts(), ElementsAre("Probe Voltage", "OK", "1"));
    EXPECT_THAT(GrTakeDrawnTexts(), ElementsAre());
}

// A message set character by character stays one text when another painter draws elsewhere between two of its
// characters; a character that does not adjoin starts a text of its own.
TEST_F(Kit, CharactersOfOneDrawableJoinAcrossOtherDrawings) {
    const DrawableId box = shown(root, {100, 100, 200, 40}, Black);
    GrText(box, gc, 0, 0, "S");
    GrText(box, gc, 8, 0, "e");
    GrText(root, gc, 0, 0, "<2Hz");
    // "l" continues "Se", and the joined text keeps the place of its first character, ahead of
    // "<2Hz".
    GrText(box, gc, 16, 0, "l");
    GrText(root, gc, 300, 0, "1");
    GrText(box, gc, 0, 20, "x");
    EXPECT_THAT(GrTakeDrawnTexts(), ElementsAre("Sel", "<2Hz", "1", "x"));

    // A take while a text is being drawn gives what there is; the text comes again, whole, once it has grown.
    GrText(box, gc, 8, 20, "y");
    EXPECT_THAT(GrTakeDrawnTexts(), ElementsAre("xy"));
    GrText(box, gc, 16, 20, "z");
    EXPECT_THAT(GrTakeDrawnTexts(), ElementsAre("xyz"));
    EXPECT_THAT(GrTakeDrawnTexts(), ElementsAre());
}

// When the record is full, readouts repainted thousands of times give way before a message drawn once; until then
// every drawing stands, in its order.
TEST_F(Kit, AFullRecordOfTextsDropsRepaintedReadoutsFirst) {
    GrText(root, gc, 0, 0, "12:00:00");
    GrText(root, gc, 0, 100, "Config error");
    GrText(root, gc, 0, 0, "12:00:00");
    EXPECT_THAT(GrTakeDrawnTexts(), ElementsAre("12:00:00", "Config error", "12:00:00"));

    GrText(root, gc, 0, 100, "Config error");
    // Each round adds two texts, the clock and "10" joined from its digits. That makes 20,002 with
    // the message and the last clock, far beyond the 4096 kept.
    for (int repaint = 0; repaint < 10'000; ++repaint) {
        GrText(root, gc, 0, 0, "12:00:00");
        GrText(root, gc, 0, 20, "1");
        GrText(root, gc, 8, 20, "0");
    }
    GrText(root, gc, 0, 0, "12:00:01");
    const std::vector<std::string> drawn = GrTakeDrawnTexts();
    ASSERT_EQ(drawn.size(), 4096u);
    EXPECT_EQ(drawn.front(), "Config error");
    EXPECT_THAT(std::vector(drawn.end() - 3, drawn.end()), ElementsAre("12:00:00", "10", "12:00:01"));
}

// A text still being drawn when it is pushed out takes nothing from the count of the finished texts that read the
// same, which go before a message drawn once.
TEST_F(Kit, AnOpenTextPushedOutLeavesTheRepeatsCounted) {
    const DrawableId box = shown(root, {100, 100, 200, 40}, Black);
    // Nothing else is drawn in this box, so the text stays open while those on the root are
    // finished one after another.
    GrText(box, gc, 0, 0, "R");
    GrText(root, gc, 0, 100, "Config error");
    GrText(root, gc, 0, 0, "R");
    GrText(root, gc, 0, 50, "R");
    constexpr int Fillers = 4094;  // two past a full record
    // Each filler reads differently, so none counts as a repeat, and all start at the same x, so
    // none joins the one before. Of 4098 texts two must go: the open "R" and one of the two
    // finished ones.
    for (int filler = 0; filler < Fillers; ++filler) GrText(root, gc, 0, 200, "f" + std::to_string(filler));
    const std::vector<std::string> drawn = GrTakeDrawnTexts();
    ASSERT_EQ(drawn.size(), 4096u);
    EXPECT_EQ(drawn.front(), "Config error");
}

}  // namespace
