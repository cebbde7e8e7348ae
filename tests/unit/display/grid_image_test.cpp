/*
 * Checks the graticule bitmaps at three levels: how a single image packs its pixels, what each
 * graticule type and window shape draws, and which image stands in which slot of the shared table.
 * Most tests only read the ready-made images and probe chosen rows, so a changed tick or division
 * spacing shows as a wrong count or position. The label gap test also sets the global display mode
 * and graticule type, from which the cut takes its source, and puts both back at the end.
 */
#include "scope/display/grid_image.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "scope/horizontal/horizontal_settings.h"

namespace {

// Both ends are included, so a solid row of a 751-pixel image counts 751 from 0 to 750.
int CountInRow(const GridImage& image, int y, int fromX, int toX) {
    int count = 0;
    for (int x = fromX; x <= toX; ++x) count += image.at(x, y);
    return count;
}

TEST(GridImage, IsStoredBottomRowFirstWithTheLeftPixelInTheHighestBit) {
    GridImage image(33, 2);
    image.set(1, 0);
    image.set(32, 1);
    // Each row is padded to eight bytes, though 33 pixels need five. Row 1 comes first, its pixel
    // 32 being the top bit of byte 4 (0x80); pixel 1 of row 0 is 0x40 in byte 8.
    const std::vector<std::uint8_t> expected{0, 0, 0, 0, 0x80, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector(image.bits().begin(), image.bits().end()), expected);
}

TEST(GridImage, TypesDifferInDivisionLinesAndCentreAxes) {
    struct Case {
        GraticuleType type;
        int dotsOnDivisionLine;
        bool centreTick;
    };
    for (const Case c : {Case{GraticuleType::Full, 24, true}, Case{GraticuleType::Grid, 24, false},
                         Case{GraticuleType::Cross, 0, true}, Case{GraticuleType::Frame, 0, false}}) {
        const GridImage& image = GraticuleImage(GridShape::Main, c.type);
        SCOPED_TRACE(static_cast<int>(c.type));
        // Starting at 5 leaves out the border tick in columns 0 to 4, so dots at 15, 30 up to 360
        // make 24.
        EXPECT_EQ(CountInRow(image, 50, 5, 370), c.dotsOnDivisionLine);  // every 15 pixels
        // These pixels lie just beside the centre row 200 and the centre column 375.
        EXPECT_EQ(image.at(15, 199) && image.at(374, 10), c.centreTick);
        EXPECT_EQ(CountInRow(image, 400, 0, 750), 751);
        EXPECT_EQ(CountInRow(image, 50, 0, 7), 5);
    }
}

// Each group holds the seven window shapes in the same places; the frequency views' group only its three grids.
TEST(GridImage, TheTableHoldsEveryWindowsGridByTypeAndPlace) {
    struct Size {
        int width, height, pitch;
    };
    constexpr std::array<Size, GridImageGroupSize> Places{
        {{751, 401, 96}, {751, 241, 96}, {376, 241, 48}, {751, 80, 96}, {751, 321, 96}, {751, 80, 96}, {321, 321, 44}}};
    for (int type = 0; type < GraticuleTypeCount; ++type) {
        for (int place = 0; place < GridImageGroupSize; ++place) {
            SCOPED_TRACE(type * GridImageGroupSize + place);
            const GridImage* image = Disp_GridImageAt(type, place);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->width(), Places[static_cast<std::size_t>(place)].width);
            EXPECT_EQ(image->height(), Places[static_cast<std::size_t>(place)].height);
            EXPECT_EQ(image->pitch(), Places[static_cast<std::size_t>(place)].pitch);
        }
        EXPECT_EQ(Disp_GridImageAt(type, 2), &GraticuleImage(GridShape::Quad, static_cast<GraticuleType>(type)));
    }
    // Four types of seven places fill slots 0 to 27, so the frequency views' group starts at 28.
    EXPECT_EQ(GridImageTable()[28], &SpectrumGridImage());
    EXPECT_EQ(GridImageTable()[32], &SpectrumSplitGridImage());
    EXPECT_EQ(GridImageTable()[31]->height(), 80);
    for (const int empty : {29, 30, 33, 34}) EXPECT_EQ(GridImageTable()[static_cast<std::size_t>(empty)], nullptr);
    EXPECT_EQ(Disp_GridImageAt(FrequencyGridGroup + 1, 0), nullptr);
    EXPECT_EQ(Disp_GridImageAt(0, GridImageGroupSize), nullptr);
}

TEST(GridImage, QuarterWindowAlternatesItsDivisionWidth) {
    const GridImage& image = GraticuleImage(GridShape::Quad, GraticuleType::Grid);
    std::vector<int> lines;
    for (int x = 5; x < 371; ++x)
        if (image.at(x, 6)) lines.push_back(x);
    // A division is 37.5 pixels wide and its line is cut to a whole pixel, so the steps alternate
    // between 38 and 37.
    EXPECT_EQ(lines, (std::vector{37, 75, 112, 150, 187, 225, 262, 300, 337}));
}

// The gaps are found from the border ticks in the stored bits; they must fall on the same lines in every graticule.
TEST(GridImage, LabelGapsClearTheStartOfEveryOtherDivisionLineFromTheBottom) {
    struct Case {
        DisplayMode mode;
        GridShape shape;
        std::vector<int> cutRows;
    };
    const DisplayMode mode = DisplayModeState;
    const GraticuleType type = DisplaySettings.graticuleType;
    for (const Case& c : {Case{DisplayMode::Normal, GridShape::Main, {350, 250, 150, 50}},
                          Case{DisplayMode::Zoom, GridShape::Zoom, {280, 200, 120, 40}}}) {
        for (int t = 0; t < GraticuleTypeCount; ++t) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.shape) << " type " << t);
            DisplayModeState = c.mode;
            DisplaySettings.graticuleType = static_cast<GraticuleType>(t);
            // A copy, so that clearing pixels below leaves the shared image whole.
            GridImage expected = GraticuleImage(c.shape, DisplaySettings.graticuleType);
            for (const int y : c.cutRows) {
                EXPECT_TRUE(expected.at(4, y));  // the tick the cut starts after stays
                // Columns 8 to 55 are exactly bytes 1 to 6 of a row.
                for (int x = 8; x < 56; ++x) expected.set(x, y, false);
            }
            Disp_CutFftLabelGaps();
            const GridImage& cut = FftScratchImage(c.shape);
            // Comparing all the bits also shows that nothing else was cut and that no gap or line
            // of the previous type remains.
            EXPECT_TRUE(std::ranges::equal(cut.bits(), expected.bits()));
        }
    }
    DisplayModeState = mode;
    DisplaySettings.graticuleType = type;
}

}  // namespace
