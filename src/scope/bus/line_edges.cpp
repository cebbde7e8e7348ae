/*
 * Turns analog samples or one bit of digital words into a first level and an ascending list of
 * change positions. Both converters overwrite the line they are given, but on empty input they
 * return before setting the first level, which keeps its old value. A delay then shifts a finished
 * line, and level lookups count the edges passed.
 */
#include "scope/bus/line_edges.h"

#include <algorithm>

namespace {

// Integer division makes this 1, so at threshold 100 a low line goes high at 102 and a high line
// goes low at 98.
constexpr int BandHalfWidth = BusHysteresisCodes / 2;

template <typename Sample>
void AnalogEdges(std::span<const Sample> samples, int threshold, LineEdges& line) {
    line.length = static_cast<int>(samples.size());
    line.firstValid = 0;
    line.edges.clear();
    if (samples.empty()) return;
    const int high = threshold + BandHalfWidth;
    const int low = threshold - BandHalfWidth;
    bool level = samples[0] >= threshold;
    line.firstLevel = level;
    // Where the signal last crossed the threshold itself in the direction of the coming change.
    int crossing = 0;
    const int count = line.length;
    for (int i = 1; i < count; ++i) {
        const int sample = samples[static_cast<std::size_t>(i)];
        if (level) {
            if (sample >= threshold) {
                // Moves on while the signal stays on its own side, so it ends at the first sample
                // past the threshold. With threshold 100, the samples 103, 102, 99, 98 change
                // level at index 3 but put the edge at index 2.
                crossing = i + 1;
            } else if (sample < low) {
                line.edges.push_back(std::min(crossing, i));
                level = false;
                crossing = i + 1;
            }
        } else {
            if (sample < threshold) {
                crossing = i + 1;
            } else if (sample > high) {
                line.edges.push_back(std::min(crossing, i));
                level = true;
                crossing = i + 1;
            }
        }
    }
}

}  // namespace

void Bus_AnalogEdges(std::span<const std::uint8_t> samples, int threshold, LineEdges& line) {
    AnalogEdges(samples, threshold, line);
}

void Bus_AnalogEdges(std::span<const std::int16_t> samples, int threshold, LineEdges& line) {
    AnalogEdges(samples, threshold, line);
}

void Bus_DigitalEdges(std::span<const std::uint16_t> words, int bit, LineEdges& line) {
    line.length = static_cast<int>(words.size());
    line.firstValid = 0;
    line.edges.clear();
    if (words.empty()) return;
    const unsigned mask = 1u << bit;
    bool level = (words[0] & mask) != 0;
    line.firstLevel = level;
    for (int i = 1; i < line.length; ++i) {
        const bool now = (words[static_cast<std::size_t>(i)] & mask) != 0;
        if (now != level) {
            line.edges.push_back(i);
            level = now;
        }
    }
}

void Bus_DelayEdges(LineEdges& line, int samples) {
    if (samples <= 0) return;
    for (int& edge : line.edges) edge += samples;
    line.length += samples;
    line.firstValid += samples;
}

bool Bus_LevelAt(const LineEdges& line, int sample) {
    // An edge at `sample` itself counts as passed. With edges 10 and 20 and a low start, sample 10
    // has passed one and is high; sample 20 has passed two and is low.
    const auto passed = std::upper_bound(line.edges.begin(), line.edges.end(), sample) - line.edges.begin();
    return line.firstLevel != ((passed & 1) != 0);
}
