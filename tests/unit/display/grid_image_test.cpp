#include "scope/display/grid_image.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "scope/horizontal/horizontal_settings.h"

namespace {

int CountInRow(const GridImage& image, int y, int fromX, int toX) {
    int count = 0;
    for (int x = fromX; x <= toX; ++x) count += image.at(x, y);
    return count;
}

TEST(GridImage, IsStoredBottomRowFirstWithTheLeftPixelInTheHighestBit) {
    GridImage image(33, 2);
    image.set(1, 0);
    image.set(32, 1);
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
        EXPECT_EQ(CountInRow(image, 50, 5, 370), c.dotsOnDivisionLine);  // every 15 pixels
        EXPECT_EQ(image.at(15, 199) && image.at(374, 10), c.centreTick);
        EXPECT_EQ(CountInRow(image, 400, 0, 750), 751);
        EXPECT_EQ(CountInRow(image, 50, 0, 7), 5);
    }
}

TEST(GridImage, QuarterWindowAlternatesItsDivisionWidth) {
    const GridImage& image = GraticuleImage(GridShape::Quad, GraticuleType::Grid);
    std::vector<int> lines;
    for (int x = 5; x < 371; ++x)
        if (image.at(x, 6)) lines.push_back(x);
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
            GridImage expected = GraticuleImage(c.shape, DisplaySettings.graticuleType);
            for (const int y : c.cutRows) {
                EXPECT_TRUE(expected.at(4, y));  // the tick the cut starts after stays
                for (int x = 8; x < 56; ++x) expected.set(x, y, false);
            }
            Disp_CutFftLabelGaps();
            const GridImage& cut = FftScratchImage(c.shape);
            EXPECT_TRUE(std::ranges::equal(cut.bits(), expected.bits()));
        }
    }
    DisplayModeState = mode;
    DisplaySettings.graticuleType = type;
}

}  // namespace
