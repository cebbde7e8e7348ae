#include "sim/display/rasteriser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/board/display_registers.h"

namespace sim {
namespace {

constexpr int Codes = 256;
constexpr int MiddleCode = 128;

// Heights count rows upwards from the row of code 0, which lies outside every viewport.
constexpr int MaxHeights = 2 * Codes + 1;

// Neighbouring passes of the beam are summed apart, in this many lanes of Stride heights each.
constexpr int Lanes = 4;
constexpr int Stride = MaxHeights + 1;

// One pass of the beam leaves this much, spread over the rows that it crosses.
constexpr int BeamCharge = 1 << 12;

// Room kept in a trace from the start: a level's noise lights a few pixels a column.
constexpr std::size_t LikelyPixelsPerColumn = 8;

// Fewer samples than this are not worth counting by pairs.
constexpr std::size_t ManyForCounting = 32;

constexpr auto ChargePerRow = [] {
    std::array<int, MaxHeights> charge{};
    for (int rise = 0; rise < MaxHeights; ++rise) charge[rise] = BeamCharge / (rise + 1);
    return charge;
}();

// The nearest whole number, halves away from zero, as std::lround has it, for the few hundred rows of a screen: the
// part cut off is exact, so no call to the library is needed.
int RoundedRows(double rows) {
    const auto whole = static_cast<int>(rows);
    const double rest = rows - whole;
    return whole + (rest >= 0.5) - (rest <= -0.5);
}

// Pixels from the middle code to a code.
int Deflection(double code, const Viewport& view) { return RoundedRows((code - MiddleCode) * view.rowsPerCode); }

// The square root lifts the rarely visited pixels, as the eye does on a phosphor.
std::uint8_t Density(std::int64_t charge, std::int64_t most) {
    return static_cast<std::uint8_t>(255 * std::sqrt(static_cast<float>(charge) / static_cast<float>(most)));
}

#if defined(__SSE2__)
// The lowest or the highest of the sixteen codes of a register, by halving.
template <class Pick>
std::uint8_t Fold(__m128i codes, Pick pick) {
    codes = pick(codes, _mm_srli_si128(codes, 8));
    codes = pick(codes, _mm_srli_si128(codes, 4));
    codes = pick(codes, _mm_srli_si128(codes, 2));
    codes = pick(codes, _mm_srli_si128(codes, 1));
    return static_cast<std::uint8_t>(_mm_cvtsi128_si32(codes));
}
#endif

// The lowest and the highest code of the samples, which are not empty. Sixteen at a time where the processor can.
std::pair<std::uint8_t, std::uint8_t> CodeRange(std::span<const std::uint8_t> samples) {
    std::uint8_t lowest = samples.front(), highest = samples.front();
    std::size_t i = 0;
#if defined(__SSE2__)
    constexpr std::size_t Width = sizeof(__m128i);
    if (samples.size() >= Width) {
        __m128i low = _mm_set1_epi8(static_cast<char>(lowest)), high = low;
        for (; i + Width <= samples.size(); i += Width) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples.data() + i));
            low = _mm_min_epu8(low, block);
            high = _mm_max_epu8(high, block);
        }
        lowest = Fold(low, [](__m128i a, __m128i b) { return _mm_min_epu8(a, b); });
        highest = Fold(high, [](__m128i a, __m128i b) { return _mm_max_epu8(a, b); });
    }
#endif
    for (; i < samples.size(); ++i) {
        lowest = std::min(lowest, samples[i]);
        highest = std::max(highest, samples[i]);
    }
    return {lowest, highest};
}

// Where the samples of a column hold few codes, as a level with a little noise does, the passes between them are
// counted by their lower and their higher code, sixteen samples at a time, and charged once for each kind: the same
// sums as pass by pass, for a fraction of the work.
constexpr int FewCodes = 4;
using PairCounts = std::array<std::array<std::int64_t, FewCodes>, FewCodes>;  // [lower][higher], from the lowest code

// How often the codes of a pass are each two of the first `Kinds` from `lowest` on, among the samples' passes.
template <int Kinds>
PairCounts CountPairs(std::span<const std::uint8_t> samples, std::uint8_t lowest) {
    PairCounts counts{};
    std::size_t i = 1;
#if defined(__SSE2__)
    constexpr std::size_t Width = sizeof(__m128i);
    // Byte counters, emptied into the totals before they could overflow.
    constexpr int MostRounds = 255;
    const __m128i base = _mm_set1_epi8(static_cast<char>(lowest)), zero = _mm_setzero_si128();
    __m128i tallies[Kinds][Kinds];
    for (auto& row : tallies) std::ranges::fill(row, zero);
    const auto empty = [&] {
        for (int lower = 0; lower < Kinds; ++lower) {
            for (int higher = lower; higher < Kinds; ++higher) {
                const __m128i sums = _mm_sad_epu8(std::exchange(tallies[lower][higher], zero), zero);
                counts[lower][higher] += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
            }
        }
    };
    for (int rounds = 0; i + Width <= samples.size(); i += Width) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples.data() + i - 1));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples.data() + i));
        // Each pass as one byte: Kinds times its lower code above the lowest, plus its higher one.
        const __m128i lower = _mm_sub_epi8(_mm_min_epu8(before, after), base);
        const __m128i higher = _mm_sub_epi8(_mm_max_epu8(before, after), base);
        __m128i kind = higher;
        for (int times = 0; times < Kinds; ++times) kind = _mm_add_epi8(kind, lower);
        for (int low = 0; low < Kinds; ++low) {
            for (int high = low; high < Kinds; ++high) {
                const __m128i same = _mm_cmpeq_epi8(kind, _mm_set1_epi8(static_cast<char>(low * Kinds + high)));
                tallies[low][high] = _mm_sub_epi8(tallies[low][high], same);
            }
        }
        if (++rounds == MostRounds) empty(), rounds = 0;
    }
    empty();
#endif
    for (; i < samples.size(); ++i) {
        const auto [lower, higher] = std::minmax(samples[i - 1], samples[i]);
        ++counts[lower - lowest][higher - lowest];
    }
    return counts;
}

PairCounts CountPairs(std::span<const std::uint8_t> samples, std::uint8_t lowest, int kinds) {
    switch (kinds) {
    case 1:
    case 2: return CountPairs<2>(samples, lowest);
    case 3: return CountPairs<3>(samples, lowest);
    default: return CountPairs<FewCodes>(samples, lowest);
    }
}

// Collects the beam's passes through one column.
class ColumnBeam {
public:
    explicit ColumnBeam(const Viewport& view) : view_(view), zero_(Deflection(0, view)) {
        for (int code = 0; code < Codes; ++code) heightOfCode_[code] = heightOf(code);
    }

    int heightOf(double code) const { return Deflection(code, view_) - zero_; }
    int heightOfSample(std::uint8_t code) const { return heightOfCode_[code]; }

    // `times` passes between two heights.
    void pass(int from, int to, std::int64_t times = 1) {
        const int low = std::min(from, to), high = std::max(from, to);
        const std::int64_t charge = times * ChargePerRow[high - low];
        chargeStep_[low] += charge;
        chargeStep_[high + 1] -= charge;
        lowest_ = std::min(lowest_, low);
        highest_ = std::max(highest_, high);
    }

    // The passes from `from` through the heights of the samples, one after the other; returns the last height. The
    // reach follows from the lowest and the highest code, since heights rise or fall with the code.
    int passThrough(int from, std::span<const std::uint8_t> samples) {
        const auto [lowestCode, highestCode] = CodeRange(samples);
        const int a = heightOfCode_[lowestCode], b = heightOfCode_[highestCode];
        lowest_ = std::min({lowest_, from, a, b});
        highest_ = std::max({highest_, from, a, b});
        const int kinds = highestCode - lowestCode + 1;
        if (kinds > FewCodes || samples.size() < ManyForCounting) return passOneByOne(from, samples);
        pass(from, heightOfCode_[samples.front()]);
        const PairCounts counts = CountPairs(samples, lowestCode, kinds);
        for (int lower = 0; lower < kinds; ++lower) {
            for (int higher = lower; higher < kinds; ++higher)
                pass(heightOfCode_[lowestCode + lower], heightOfCode_[lowestCode + higher], counts[lower][higher]);
        }
        return heightOfCode_[samples.back()];
    }

    // The direction of a noisy trace changes from sample to sample and cannot be foretold, so the loop has no branch.
    // Neighbouring passes share a height at every turn of the trace: each of four passes in a row charges its own
    // lane, so that none waits for the sum that the one before has just stored.
    int passOneByOne(int from, std::span<const std::uint8_t> samples) {
        const auto charge = [&](std::int64_t* lane, int to) {
            const int rise = to - from, downwards = rise >> std::numeric_limits<int>::digits;
            const int low = from + (rise & downwards), high = to - (rise & downwards);
            const int amount = ChargePerRow[high - low];
            lane[low] += amount;
            lane[high + 1] -= amount;
            from = to;
        };
        std::int64_t* const lanes = chargeStep_.data();
        const std::uint8_t* sample = samples.data();
        const std::uint8_t* const end = sample + samples.size();
        for (; end - sample >= Lanes; sample += Lanes) {
            const int first = heightOfCode_[sample[0]], second = heightOfCode_[sample[1]],
                      third = heightOfCode_[sample[2]], fourth = heightOfCode_[sample[3]];
            charge(lanes, first);
            charge(lanes + Stride, second);
            charge(lanes + 2 * Stride, third);
            charge(lanes + 3 * Stride, fourth);
        }
        for (; sample != end; ++sample) charge(lanes, heightOfCode_[*sample]);
        return from;
    }

    // Appends what was collected as a column of the trace, and starts afresh.
    void flush(int column, Trace& trace) {
        std::int64_t charge = 0, most = 0;
        for (int height = lowest_; height <= highest_ + 1; ++height) {
            std::int64_t* lanes = &chargeStep_[height];
            lanes[0] += std::exchange(lanes[Stride], 0) + std::exchange(lanes[2 * Stride], 0) +
                        std::exchange(lanes[3 * Stride], 0);
            if (height <= highest_) most = std::max(most, charge += lanes[0]);
        }
        charge = 0;
        for (int height = lowest_; height <= highest_ + 1; ++height) {
            charge += std::exchange(chargeStep_[height], 0);
            const int row = view_.centreRow - zero_ - height;
            if (charge == 0 || row < view_.top || row > view_.bottom) continue;
            trace.push_back({static_cast<std::int16_t>(view_.left + column), static_cast<std::int16_t>(row),
                             Density(charge, most)});
        }
        lowest_ = MaxHeights;
        highest_ = 0;
    }

private:
    const Viewport& view_;
    int zero_;
    std::array<int, Codes> heightOfCode_{};
    // The change of charge from each height to the next, in Lanes parts one after the other.
    std::array<std::int64_t, Lanes * Stride> chargeStep_{};
    int lowest_ = MaxHeights, highest_ = 0;
};

constexpr int Gap = -1;

// The height of the line through the samples at a position, which may lie between samples.
int HeightAt(const ColumnBeam& beam, std::span<const std::uint8_t> samples, double position, bool skipZeros) {
    const auto before = std::min(static_cast<std::size_t>(position), samples.size() - 1);
    const int left = samples[before], right = samples[std::min(before + 1, samples.size() - 1)];
    if (skipZeros && (left == 0 || right == 0)) return Gap;
    return beam.heightOf(left + (right - left) * (position - static_cast<double>(before)));
}

// The line through the samples from one position to another, from `start`, the height at the first; returns the
// height at the second, where the next column's line starts.
int SweepVectors(ColumnBeam& beam, std::span<const std::uint8_t> samples, double from, double to, int start,
                 bool skipZeros) {
    int previous = start;
    const auto moveTo = [&](int height) {
        if (height != Gap) beam.pass(previous == Gap ? height : previous, height);
        previous = height;
    };
    const auto end = std::min(static_cast<std::size_t>(std::ceil(to)), samples.size());
    auto i = static_cast<std::size_t>(std::ceil(from));
    if (skipZeros) {
        for (; i < end; ++i) moveTo(samples[i] == 0 ? Gap : beam.heightOfSample(samples[i]));
    } else if (i < end) {
        previous = beam.passThrough(previous, samples.subspan(i, end - i));
    }
    const int last = HeightAt(beam, samples, to, skipZeros);
    moveTo(last);
    return last;
}

void SweepDots(ColumnBeam& beam, std::span<const std::uint8_t> samples, double from, double to) {
    const auto end = std::min(static_cast<std::size_t>(std::ceil(to)), samples.size());
    for (auto i = static_cast<std::size_t>(std::ceil(from)); i < end; ++i)
        if (samples[i] != 0) beam.pass(beam.heightOfSample(samples[i]), beam.heightOfSample(samples[i]));
}

// Counts the beam's visits to each pixel of the XY square.
class XyScreen {
public:
    struct Point {
        int x, y;  // from the centre, y upwards
    };

    explicit XyScreen(const Viewport& view)
        : view_(view), radius_(view.centreRow - view.top), side_(2 * radius_ + 1), visits_(side_ * side_) {}

    void visit(Point point) {
        if (std::abs(point.x) <= radius_ && std::abs(point.y) <= radius_)
            ++visits_[(radius_ - point.y) * side_ + radius_ + point.x];
    }

    // Without the starting point, which the line before has visited.
    void line(Point from, Point to) {
        const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
        for (int step = 1; step < steps; ++step)
            visit({from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps});
        visit(to);
    }

    // Full density is the mean of the visited pixels: a resting point must not dim the rest of the figure.
    Trace trace() const {
        std::int64_t total = 0, visited = 0;
        for (const int count : visits_) total += count, visited += count != 0;
        Trace trace;
        for (int at = 0; at < side_ * side_; ++at) {
            if (visits_[at] == 0) continue;
            trace.push_back({static_cast<std::int16_t>(view_.left + at % side_),
                             static_cast<std::int16_t>(view_.top + at / side_),
                             Density(std::min<std::int64_t>(visits_[at], total / visited), total / visited)});
        }
        return trace;
    }

private:
    const Viewport& view_;
    int radius_, side_;
    std::vector<int> visits_;
};

}  // namespace

Trace RasteriseSweep(std::span<const std::uint8_t> samples, int firstColumn, int lastColumn, const Viewport& view,
                     TraceStyle style) {
    Trace trace;
    if (samples.empty() || firstColumn < 0 || lastColumn <= firstColumn) return trace;
    const double columns = 1.0 + lastColumn - firstColumn;
    const auto edge = [&](int column) {
        return static_cast<double>(samples.size()) * (column - firstColumn) / columns;
    };
    trace.reserve(static_cast<std::size_t>(lastColumn - firstColumn + 1) * LikelyPixelsPerColumn);
    ColumnBeam beam(view);
    double from = edge(firstColumn);
    int start = HeightAt(beam, samples, from, style.skipZeros);
    for (int column = firstColumn; column <= std::min(lastColumn, platform::display::WaveColumns - 1); ++column) {
        const double to = edge(column + 1);
        if (style.vectors)
            start = SweepVectors(beam, samples, from, to, start, style.skipZeros);
        else
            SweepDots(beam, samples, from, to);
        beam.flush(column, trace);
        from = to;
    }
    return trace;
}

Trace RasteriseXy(std::span<const std::uint8_t> xSamples, std::span<const std::uint8_t> ySamples, const Viewport& view,
                  TraceStyle style) {
    // Beyond this many pairs the dots make the line by themselves, and joining noise would take for ever.
    constexpr std::size_t MostJoinedPairs = 100'000;
    const std::size_t count = std::min(xSamples.size(), ySamples.size());
    const bool joined = style.vectors && count <= MostJoinedPairs;
    std::array<int, Codes> deflection{};
    for (int code = 0; code < Codes; ++code) deflection[code] = Deflection(code, view);

    XyScreen screen(view);
    std::optional<XyScreen::Point> previous;
    for (std::size_t i = 0; i < count; ++i) {
        if (style.skipZeros && (xSamples[i] == 0 || ySamples[i] == 0)) {
            previous.reset();
            continue;
        }
        const XyScreen::Point point{deflection[xSamples[i]], deflection[ySamples[i]]};
        screen.line(joined ? previous.value_or(point) : point, point);
        previous = point;
    }
    return screen.trace();
}

}  // namespace sim
