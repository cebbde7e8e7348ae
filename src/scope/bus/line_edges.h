// A decode line as the decoders see it: its level at the first sample and the samples at which the level changes.
// Analog samples and digital words both come down to this, so every decoder reads one kind of input.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Codes of hysteresis around an analog threshold: a level change needs a sample beyond threshold ± 1.
inline constexpr int BusHysteresisCodes = 3;

struct LineEdges {
    int length = 0;           // samples of the record; reads past the end repeat the last level
    int firstValid = 0;       // the first sample that was acquired; the line holds its first level before it
    bool firstLevel = false;  // level of sample 0
    std::vector<int> edges;   // the first sample at each new level, ascending
};

// An analog line: high once a sample rises above the threshold's hysteresis band, low once it falls below it. An edge
// is placed at the sample where the signal crossed the threshold itself on its way through the band.
void Bus_AnalogEdges(std::span<const std::uint8_t> samples, int threshold, LineEdges& line);
void Bus_AnalogEdges(std::span<const std::int16_t> samples, int threshold, LineEdges& line);
// A digital line: bit `bit` of each logic word.
void Bus_DigitalEdges(std::span<const std::uint16_t> words, int bit, LineEdges& line);

// Moves a line `samples` later: it holds its first level from sample 0 until then.
void Bus_DelayEdges(LineEdges& line, int samples);

// The level at any sample, by bisection.
bool Bus_LevelAt(const LineEdges& line, int sample);

// Walks a line forward. Positions asked for must not decrease.
class LineCursor {
public:
    explicit LineCursor(const LineEdges& line) : line_(&line), level_(line.firstLevel) {}

    // The level at `sample`.
    bool levelAt(int sample) {
        const std::vector<int>& edges = line_->edges;
        while (next_ < edges.size() && edges[next_] <= sample) {
            level_ = !level_;
            ++next_;
        }
        return level_;
    }
    // The first edge after the last position asked for, or the record length when there is none.
    int nextEdge() const { return next_ < line_->edges.size() ? line_->edges[next_] : line_->length; }
    // The first edge at or after `sample` that ends at level `level`, or the record length. Moves there.
    int seekEdgeTo(int sample, bool level) {
        levelAt(sample - 1);
        const std::vector<int>& edges = line_->edges;
        while (next_ < edges.size()) {
            const int edge = edges[next_];
            level_ = !level_;
            ++next_;
            if (level_ == level) return edge;
        }
        return line_->length;
    }

private:
    const LineEdges* line_;
    std::size_t next_ = 0;
    bool level_;
};
