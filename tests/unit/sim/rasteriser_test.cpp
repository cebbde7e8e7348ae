// The trace of a sweep beside a plain model of the beam: each pass from one sample to the next spreads the same charge
// evenly over the rows between them, and a pixel's density is the square root of its charge over the most in its
// column.
#include "sim/display/rasteriser.h"

#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <random>
#include <utility>

namespace {

using Pixels = std::map<std::pair<int, int>, int>;  // (column, row) to density

int RowOf(int code, const sim::Viewport& view) {
    return view.centreRow - static_cast<int>(std::lround((code - 128) * view.rowsPerCode));
}

// Every column starts with its own first sample and ends with the pass to the next column's first sample, or to its
// own last one again where no column follows.
Pixels ModelTrace(const std::vector<std::uint8_t>& samples, int columns, const sim::Viewport& view) {
    Pixels pixels;
    const int perColumn = static_cast<int>(samples.size()) / columns;
    for (int column = 0; column < columns; ++column) {
        std::map<int, double> charge;
        const auto pass = [&](int from, int to) {
            const int a = RowOf(samples[from], view), b = RowOf(samples[to], view);
            const int low = std::min(a, b), high = std::max(a, b);
            for (int row = low; row <= high; ++row) charge[row] += 1.0 / (high - low + 1);
        };
        const int first = column * perColumn, last = first + perColumn - 1;
        pass(first, first);
        for (int at = first + 1; at <= last; ++at) pass(at - 1, at);
        pass(last, std::min<int>(last + 1, std::ssize(samples) - 1));
        double most = 0;
        for (const auto& [row, amount] : charge) most = std::max(most, amount);
        for (const auto& [row, amount] : charge) {
            if (row >= view.top && row <= view.bottom)
                pixels[{view.left + column, row}] = static_cast<int>(255 * std::sqrt(amount / most));
        }
    }
    return pixels;
}

TEST(Rasteriser, EveryPassChargesTheRowsBetweenItsSamples) {
    std::mt19937 random(5);
    // A sine with a noise of several codes, and a level whose noise leaves few codes in a column, which the beam
    // counts by pairs of codes.
    const struct {
        double amplitude;
        unsigned spread;  // codes of noise
    } signals[] = {{100, 9}, {1, 2}};
    for (const auto& signal : signals) {
        // From one sample a column, through counts that leave a few over after whole groups, to thousands.
        for (const int perColumn : {1, 2, 5, 7, 101, 1334}) {
            constexpr int Columns = 40;
            std::vector<std::uint8_t> samples(static_cast<std::size_t>(perColumn) * Columns);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                samples[i] = static_cast<std::uint8_t>(
                    128 + signal.amplitude * std::sin(0.002 * static_cast<double>(i)) + random() % signal.spread);
            }
            for (const sim::Viewport& view : {sim::FullViewport, sim::LowerViewport}) {
                SCOPED_TRACE(testing::Message() << "spread " << signal.spread << ", " << perColumn << " a column");
                const Pixels model = ModelTrace(samples, Columns, view);
                Pixels drawn;
                for (const sim::TracePixel& pixel : sim::RasteriseSweep(samples, 0, Columns - 1, view, {}))
                    drawn[{pixel.x, pixel.y}] = pixel.density;
                ASSERT_EQ(drawn.size(), model.size());
                for (const auto& [place, density] : model) {
                    // The beam's charge is counted in whole units, which may move a density by one step.
                    EXPECT_NEAR(drawn[place], density, 1) << "at " << place.first << "," << place.second;
                }
            }
        }
    }
}

}  // namespace
