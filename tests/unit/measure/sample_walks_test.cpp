// The walks over every sample take a vector of samples a step and skip the stretches where nothing can change. Here
// they are held against plain sample-by-sample walks written from their definitions, on random records: slow and fast
// signals, noise on the thresholds, codes beyond the converter's range, and thresholds in and out of order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <vector>

#include "scope/measure/crossings.h"
#include "scope/measure/edge_counter.h"
#include "scope/measure/sample_kernels.h"

namespace {

// ---- Plain walks, one sample at a time.

int PlainZone(int v, int top, int high, int mid, int low, int bottom, int h) {
    // Strict: a sample exactly h from a threshold is still too near it. With h = 1 and high = 200,
    // code 201 gives zone 0 and 202, if not above top, gives zone 4.
    const auto clear = [h, v](int threshold) { return std::abs(v - threshold) > h; };
    // The band is picked first and the distance tested after, so a sample too near a threshold
    // gives 0 at once and is not tried against the later bands.
    if (v >= high && v <= top) return clear(high) ? 4 : 0;
    if (v >= mid && v < high) return clear(high) && clear(mid) ? 3 : 0;
    if (v >= low && v < mid) return clear(mid) && clear(low) ? 2 : 0;
    if (v >= bottom && v < low) return clear(low) ? 1 : 0;
    return 0;
}

using Runs = std::array<int, 7>;
// The newest run comes first in w. A 0 in the pattern stands for either middle zone, 2 or 3. Slots
// not yet filled hold 0, which no pattern entry accepts, and runs older than the pattern are
// ignored.
bool Match(const Runs& w, std::initializer_list<int> pattern) {
    std::size_t i = 0;
    for (const int zone : pattern) {
        const int run = w[i++];
        if (zone == 0 ? run != 2 && run != 3 : run != zone) return false;
    }
    return true;
}
bool Any(const Runs& w, std::initializer_list<std::initializer_list<int>> patterns) {
    return std::ranges::any_of(patterns, [&](const auto& pattern) { return Match(w, pattern); });
}
// A pulse counts at the run that completes it. Zones 1, 2, 3, 4, 3, 2, 1 in time order count at
// the second 2, through {2, 3, 4, 3, 2}, and not again at the closing 1.
bool Positive(const Runs& w) {
    if (w[0] == 2) return Any(w, {{2, 3, 2}, {2, 3, 4, 3, 2}});
    if (w[0] != 1) return false;
    if (Any(w, {{1, 4, 1}, {1, 0, 4, 0, 1}, {1, 4, 0, 1}, {1, 0, 4, 1}})) return true;
    if (Match(w, {1, 2, 3, 4, 3, 2, 1})) return false;
    // Pulses that skip a middle zone on one side, or never reach zone 4. In time order 1, 3, 4, 3,
    // 2, 1 is not yet a pulse at the 2, because no 2 came before the top, so it counts at the last
    // 1.
    return Any(w, {{1, 2, 3, 4, 0, 1}, {1, 0, 4, 3, 2, 1}, {1, 3, 1}, {1, 2, 3, 1}, {1, 3, 2, 1}});
}
// The mirror of Positive, with zones 1 and 4 exchanged and 2 and 3 exchanged.
bool Negative(const Runs& w) {
    if (w[0] == 3) return Any(w, {{3, 2, 3}, {3, 2, 1, 2, 3}});
    if (w[0] != 4) return false;
    if (Any(w, {{4, 1, 4}, {4, 0, 1, 0, 4}, {4, 0, 1, 4}, {4, 1, 0, 4}})) return true;
    if (Match(w, {4, 3, 2, 1, 2, 3, 4})) return false;
    return Any(w, {{4, 3, 2, 1, 0, 4}, {4, 0, 1, 2, 3, 4}, {4, 2, 4}, {4, 3, 2, 4}, {4, 2, 3, 4}});
}

// `repeats` gets the further samples of each of the last seven runs, the newest first.
MeasEdgeCounts PlainCounts(std::span<const Code> samples, const MeasLevels& levels, const MeasLevelSet& t, int zero,
                           std::array<int, 7>& repeats) {
    // The levels are relative to the 0 V code, while samples and thresholds are codes, so the
    // extremes are moved by zero before they are compared.
    const int top = static_cast<int>(*levels.max + static_cast<float>(zero));
    const int bottom = static_cast<int>(*levels.min + static_cast<float>(zero));
    const int h = Meas_Hysteresis(levels);
    MeasEdgeCounts counts{0, 0, 0, 0};
    Runs runs{};
    repeats = {};
    for (const Code sample : samples) {
        const int zone = PlainZone(sample, top, static_cast<int>(t.high), static_cast<int>(t.mid),
                                   static_cast<int>(t.low), bottom, h);
        // A sample in no zone neither ends a run nor adds to it: zones 4, 0, 4 are one run with
        // one further sample.
        if (zone == 0) continue;
        if (zone == runs[0]) {
            ++repeats[0];
            continue;
        }
        // Both arrays move together, so that an index means the same run in each; the oldest run
        // drops out. Patterns are judged only after this, once a run, so a long run cannot count
        // twice.
        std::shift_right(runs.begin(), runs.end(), 1);
        std::shift_right(repeats.begin(), repeats.end(), 1);
        runs[0] = zone;
        repeats[0] = 0;
        counts.positivePulses += Positive(runs);
        counts.negativePulses += Negative(runs);
        // An edge from one outer zone to the other, straight or through the middle zones in order.
        counts.risingEdges += Any(runs, {{4, 1}, {4, 3, 2, 1}, {4, 3, 1}, {4, 2, 1}});
        // Newest first, so {1, 4} is a fall from 4 to 1. An edge that turns back on its way, such
        // as 4, 3, 2, 3, 2, 1 in time order, matches none of these and is not counted.
        counts.fallingEdges += Any(runs, {{1, 4}, {1, 2, 3, 4}, {1, 3, 4}, {1, 2, 4}});
    }
    return counts;
}

// The crossing search's zones, from its definition: strict at the thresholds, inclusive at the extremes.
int PlainCrossingZone(int v, const CrossingLevels& l) {
    // Zones are judged against thresholds cut to whole codes; the crossing positions in
    // PlainCrossings use the exact ones.
    const int t0 = static_cast<int>(l.low), t1 = static_cast<int>(l.mid), t2 = static_cast<int>(l.high);
    const auto clear = [&](int threshold) { return std::abs(v - threshold) > l.hysteresis; };
    // Each test whole, from the top down: with thresholds out of order a sample can pass more than one.
    if (v > t2 && v <= l.top && clear(t2)) return 4;
    if (v > t1 && v < t2 && clear(t1) && clear(t2)) return 3;
    if (v > t0 && v < t1 && clear(t0) && clear(t1)) return 2;
    if (v >= l.bottom && v < t0 && clear(t0)) return 1;
    return 0;
}

// The crossing search one sample at a time: each move between zones passes the thresholds between them, and a
// crossing joins the list when it continues the cycle (or moves a repeated low-rising or high-falling one).
void PlainAppend(MeasEdgeList& list, MeasCrossingKind kind, float position) {
    if (list.count == 0) {
        list.slots[0] = {kind, position};
        list.count = 1;
        return;
    }
    Crossing& last = list.slots[static_cast<std::size_t>(list.count - 1)];
    // The first crossing was taken whatever its kind; from here on one that breaks the cycle is
    // dropped. One that fits but finds the list full is dropped too, and the last slot stays as it
    // was.
    if (static_cast<int>(kind) == (static_cast<int>(last.kind) + 1) % CrossingKindCount) {
        if (list.count < EdgeListCapacity) list.slots[static_cast<std::size_t>(list.count++)] = {kind, position};
    } else if (kind == last.kind && (kind == MeasCrossingKind::RisingLow || kind == MeasCrossingKind::FallingHigh)) {
        last.position = position;
    }
}

// Kinds follow the direction of the walk: going backwards, a move from zone 1 to zone 2 is
// RisingLow although the signal falls there in time.
MeasEdgeList PlainCrossings(std::span<const Code> samples, const CrossingLevels& levels, bool backwards) {
    using enum MeasCrossingKind;
    constexpr std::array<MeasCrossingKind, 3> Up{RisingLow, RisingMid, RisingHigh};
    constexpr std::array<MeasCrossingKind, 3> Down{FallingHigh, FallingMid, FallingLow};
    const std::array<float, 3> exact{levels.low, levels.mid, levels.high};
    MeasEdgeList list;
    int zone = 0;
    const int n = static_cast<int>(samples.size());
    const auto at = [&](int i) { return static_cast<float>(samples[static_cast<std::size_t>(i)]); };
    for (int step = 0; step < n; ++step) {
        const int i = backwards ? n - 1 - step : step;
        // The backward walk never looks at sample 0, so a zone first entered there gives no
        // crossing, and a record of one sample gives an empty list.
        if (backwards && i == 0) break;
        const int next = PlainCrossingZone(samples[static_cast<std::size_t>(i)], levels);
        // Samples in no zone leave the last zone standing. The neighbour used for the position
        // below therefore lies in that zone or in none, so its code differs from this one and the
        // division cannot be by zero.
        if (next == 0 || next == zone) continue;
        if (zone != 0) {
            for (int passed = 0; passed < std::abs(next - zone); ++passed) {
                // Threshold z - 1 lies between zones z and z + 1. From zone 1 to 4 the indices run
                // 0, 1, 2; from 4 to 2 they run 2, 1, which is the order in which the signal
                // passes them.
                const int threshold = next > zone ? zone - 1 + passed : zone - 2 - passed;
                const MeasCrossingKind kind = next > zone ? Up[static_cast<std::size_t>(threshold)]
                                                          : Down[static_cast<std::size_t>(2 - threshold)];
                const float t = exact[static_cast<std::size_t>(threshold)];
                float position = 0;
                if (backwards) {
                    position = static_cast<float>(i + 1) - (t - at(i + 1)) / (at(i) - at(i + 1));
                } else if (i > 0) {
                    // The line runs through the two newest samples even if the threshold lies
                    // outside them. With low = 100 and a hysteresis of 5, samples 90, 104, 110
                    // enter zone 2 at index 2, and the position is 1 + (100 - 104) / 6, about
                    // 0.33.
                    position = static_cast<float>(i - 1) + (t - at(i - 1)) / (at(i) - at(i - 1));
                }
                PlainAppend(list, kind, position);
            }
        }
        zone = next;
        // Tested after a whole move, so the move that passes 13 still adds all its crossings, up
        // to three, as far as the capacity allows.
        if (list.count > 13) break;
    }
    return list;
}

// ---- Random records.

std::vector<Code> RandomRecord(std::mt19937& random, std::size_t length, int kind) {
    std::vector<Code> codes(length);
    std::uniform_int_distribution<int> noise(-3, 3);
    // Against records of up to 70,000 samples this gives both signals that change zone every few
    // samples and ones that stay in a zone for thousands.
    const double period = std::uniform_real_distribution<double>(3, 40'000)(random);
    for (std::size_t i = 0; i < length; ++i) {
        const double phase = static_cast<double>(i) / period;
        int value = 0;
        switch (kind) {
        case 0: value = static_cast<int>(128 + 100 * std::sin(6.283 * phase)); break;     // sine
        case 1: value = (static_cast<long>(phase) % 2 ? 200 : 50); break;                 // square
        case 2: value = static_cast<int>(random() % 256); break;                          // noise
        default: value = static_cast<int>(128 + 20000 * std::sin(6.283 * phase)); break;  // far beyond the codes
        }
        codes[i] = static_cast<Code>(std::clamp(value + noise(random), -32768, 32767));
    }
    // The lowest 16-bit value: less the 0 V code of 128 it is -32,896, which no longer fits 16
    // bits. The index is valid even for a record of one sample.
    if (kind == 3) codes[length / 2] = -32768;
    return codes;
}

MeasLevels LevelsOf(std::span<const Code> codes, int zero) {
    const Extremes e = Meas_FindExtremes(codes);
    MeasLevels levels;
    levels.max = static_cast<float>(e.largest - zero);
    levels.min = static_cast<float>(e.smallest - zero);
    levels.amplitude = static_cast<float>(e.largest - e.smallest);
    levels.low = *levels.min;
    levels.high = *levels.max;
    return levels;
}

// The results are codes, not offsets from 0 V. With min = -100, zero = 128, amplitude 50 and a
// share of 0.5 the threshold is 53. Unless ordered, low may lie above high.
MeasLevelSet RandomThresholds(std::mt19937& random, const MeasLevels& levels, int zero, bool ordered) {
    std::uniform_real_distribution<float> share(0, 1);
    std::array<float, 3> at{};
    for (float& level : at) level = *levels.min + static_cast<float>(zero) + share(random) * *levels.amplitude;
    if (ordered) std::ranges::sort(at);
    return {.low = at[0], .mid = at[1], .mid2 = at[1], .high = at[2]};
}

// The fixed seed repeats the same trials. The choices by trial % 4, % 3 and % 5 have no common
// factor, so 60 trials in a row pair each kind of record with each hysteresis and threshold order.
TEST(SampleWalks, AgreeWithPlainWalksOnRandomRecords) {
    std::mt19937 random(7);
    constexpr int Zero = 128;
    for (int trial = 0; trial < 160; ++trial) {
        SCOPED_TRACE(trial);
        const int kind = trial % 4;
        const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 70'000)(random);
        const std::vector<Code> codes = RandomRecord(random, length, kind);

        // Extremes, histogram and sums.
        Code largest = codes[0], smallest = codes[0];
        CodeHistogram plainBins{};
        std::int64_t sum = 0;
        std::uint64_t squares = 0;
        for (const Code c : codes) {
            largest = std::max(largest, c);
            smallest = std::min(smallest, c);
            // Codes outside the histogram's range count in its end bins.
            ++plainBins[static_cast<std::size_t>(std::clamp<int>(c, HistogramLowestCode, HistogramHighestCode) -
                                                 HistogramLowestCode)];
            sum += c - Zero;
            // The total needs 64 bits: eleven samples 20,000 codes from zero already make 4.4
            // billion.
            squares += static_cast<std::uint64_t>(std::int64_t{c - Zero} * (c - Zero));
        }
        const Extremes extremes = Meas_FindExtremes(codes);
        EXPECT_EQ(extremes.largest, largest);
        EXPECT_EQ(extremes.smallest, smallest);
        CodeHistogram bins;
        Meas_BuildHistogram(codes, bins, TopBaseBounds);
        EXPECT_EQ(bins, plainBins);
        const OffsetSums sums = Meas_SumOffsetSamplesAndSquares(codes, Zero);
        EXPECT_EQ(sums.sum, sum);
        EXPECT_EQ(sums.squares, squares);
        // The offset is subtracted, so -Zero adds 128 to each code where sum took 128 away: 256
        // more a sample.
        EXPECT_EQ(Meas_SumOffsetSamplesVec(codes, -Zero), sum + 2 * Zero * static_cast<std::int64_t>(length));
        // The 32-bit sum agrees here because 70,000 samples of about 20,000 codes reach only 1.4
        // billion.
        EXPECT_EQ(Meas_SumOffsetSamplesScalar(codes, Zero), sum);

        // Pulses and edges, with the hysteresis of the levels and with none.
        MeasLevels levels = LevelsOf(codes, Zero);
        // A flat record, such as one of a single sample, has no room for thresholds.
        if (*levels.amplitude < 1) continue;
        if (trial % 3 == 0) levels.amplitude = 50;  // a hysteresis of one code
        const MeasLevelSet thresholds = RandomThresholds(random, levels, Zero, trial % 5 != 0);
        MeasZoneWindow window;
        const MeasEdgeCounts counts = Meas_CountZoneRuns(codes, levels, thresholds, Zero, window);
        ASSERT_NE(counts.positivePulses, NotCounted);
        std::array<int, 7> repeats{};
        const MeasEdgeCounts plain = PlainCounts(codes, levels, thresholds, Zero, repeats);
        EXPECT_EQ(counts.positivePulses, plain.positivePulses);
        EXPECT_EQ(counts.negativePulses, plain.negativePulses);
        EXPECT_EQ(counts.risingEdges, plain.risingEdges);
        EXPECT_EQ(counts.fallingEdges, plain.fallingEdges);
        // Run lengths are compared too, since a wrongly skipped stretch can leave the counts
        // right.
        for (std::size_t run = 0; run < repeats.size(); ++run)
            EXPECT_EQ(window.runs[run].repeat, repeats[run]) << trial << " run " << run;

        // Crossings, both ways.
        const CrossingLevels crossingLevels = Meas_CrossingLevels(levels, thresholds, Zero, false);
        for (const bool backwards : {false, true}) {
            const MeasEdgeList list =
                backwards ? Meas_FindLastCrossings(codes, crossingLevels) : Meas_FindCrossings(codes, crossingLevels);
            const MeasEdgeList plainList = PlainCrossings(codes, crossingLevels, backwards);
            // Stops the test on a difference, as the loop below reads both lists up to this count.
            ASSERT_EQ(list.count, plainList.count) << backwards;
            for (int slot = 0; slot < list.count; ++slot) {
                EXPECT_EQ(list.slots[static_cast<std::size_t>(slot)].kind,
                          plainList.slots[static_cast<std::size_t>(slot)].kind);
                // Exact equality, so the plain formulas must round in float just as the search
                // does.
                EXPECT_EQ(list.slots[static_cast<std::size_t>(slot)].position,
                          plainList.slots[static_cast<std::size_t>(slot)].position);
            }
        }
    }
}

TEST(SampleWalks, PlainOffsetSumWrapsInThirtyTwoBits) {
    EXPECT_EQ(Meas_SumOffsetSamplesScalar({}, 128), 0);
    // 70,000 x 65,535 is beyond 32 bits; the plain sum wraps where the wide one does not.
    const std::vector<Code> high(70'000, 32'767);
    const std::int64_t wide = Meas_SumOffsetSamplesVec(high, -32'768);
    EXPECT_EQ(wide, std::int64_t{65'535} * 70'000);
    // Keeps the low 32 bits: 4,587,450,000 - 4,294,967,296 = 292,482,704.
    EXPECT_EQ(Meas_SumOffsetSamplesScalar(high, -32'768), static_cast<std::int32_t>(static_cast<std::uint32_t>(wide)));
}

}  // namespace
