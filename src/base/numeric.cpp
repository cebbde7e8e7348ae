/*
 * Stateless helpers for table search, decimal scaling, rounding, sine, pixel and sample
 * conversion, and calendar days. Both table searches share one template, and the sine keeps a
 * table built on its first call. The span routines work up to the shorter of input and output, so
 * a mismatch in size shortens the work instead of overrunning.
 */
#include "base/numeric.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

template <typename Entry>
int FindIndex(float value, std::span<const Entry> table, TableChoice choice) {
    // The first two entries decide the direction, so a table that starts with equal ones has none.
    if (table.size() < 2 || table[0] == table[1]) return -1;
    const bool rising = table[1] > table[0];
    const auto comesBefore = [&](float entry) { return rising ? entry < value : entry > value; };
    // The number of entries strictly before the value, hence the index of the first one at or past
    // it. The table must be sorted for this binary search.
    const int after = static_cast<int>(std::ranges::partition_point(table, comesBefore) - table.begin());
    const int last = static_cast<int>(table.size()) - 1;
    if (after == 0 || after > last) return std::min(after, last);

    const int before = after - 1;
    const auto distance = [&](int index) {
        return std::abs(static_cast<float>(table[static_cast<std::size_t>(index)]) - value);
    };
    // An exact hit sits at `after`; without this line Smaller on a rising table would return the
    // entry below it.
    if (distance(after) == 0) return after;
    switch (choice) {
    case TableChoice::Larger: return rising ? after : before;
    case TableChoice::Smaller: return rising ? before : after;
    case TableChoice::Nearest: break;
    }
    // In {1, 2, 5}, 3 gives index 1; the tie at 3.5 goes to the later entry, index 2.
    return distance(before) < distance(after) ? before : after;
}

}  // namespace

int Sys_FindFloatTableIndex(float value, std::span<const float> table, TableChoice choice) {
    return FindIndex(value, table, choice);
}

int Sys_FindU16TableIndex(float value, std::span<const std::uint16_t> table, TableChoice choice) {
    return FindIndex(value, table, choice);
}

int Sys_DecimalExponent(double x) {
    x = Sys_AbsDouble(x);
    // Zero would keep the first loop running forever and infinity the second; NaN gives 0 too.
    if (x <= 1e-10 || !std::isfinite(x)) return 0;
    int exponent = 0;
    for (; x < 1; --exponent) x *= 10;
    for (; x >= 10; ++exponent) x /= 10;
    return exponent;
}

double Sys_PowerOfTen(int count) {
    // A count of zero or less leaves 1.
    double power = 1;
    for (int i = 0; i < count; ++i) power *= 10;
    return power;
}

double Sys_RoundByMode(double x, Rounding mode) {
    // Written as a negation so that NaN also gives 0. Even Nearest turns 0.7 into 0.
    if (!(x >= 1)) return 0;
    if (mode == Rounding::Nearest) return std::round(x);
    return mode == Rounding::Up ? std::ceil(x) : std::floor(x);
}

int Sys_SineLookup(unsigned phase) {
    constexpr unsigned Turn = 4096;
    constexpr unsigned PhasesPerEntry = 64;
    static const auto QuarterWave = [] {
        std::array<unsigned, 18> table{};  // one entry past the crest, which is only ever weighted with 0
        for (unsigned i = 0; i < table.size(); ++i) {
            table[i] = static_cast<unsigned>(65535 * std::sin(i * std::numbers::pi / 32));
        }
        return table;
    }();

    phase %= Turn;
    // Folds the phase into the first quarter: the second half turn is the first negated, and each
    // half is symmetric about its crest. Phase 3072 becomes 1024, entry 16, and gives -65535.
    const bool negative = phase > Turn / 2;
    if (negative) phase -= Turn / 2;
    if (phase > Turn / 4) phase = Turn / 2 - phase;
    const unsigned entry = phase / PhasesPerEntry;
    const unsigned part = phase % PhasesPerEntry;
    // Linear interpolation, rounded by the added half step: phase 32 lies midway between 0 and
    // 6423 and gives 3212.
    const unsigned weighted = (PhasesPerEntry - part) * QuarterWave[entry] + part * QuarterWave[entry + 1];
    const auto magnitude = static_cast<int>((weighted + PhasesPerEntry / 2) / PhasesPerEntry);
    return negative ? -magnitude : magnitude;
}

std::array<std::uint16_t, 4> Sys_SplitToWords16(double x) {
    // The largest double below 2^64. Converting anything larger to the integer would be undefined;
    // negative values and NaN become 0.
    constexpr double Largest = 0x1p64 - 0x1p11;
    auto whole = static_cast<std::uint64_t>(x > 0 ? Sys_MinDouble(x, Largest) : 0);
    std::array<std::uint16_t, 4> words{};
    for (std::uint16_t& word : words) {
        // The cast keeps the low 16 bits, so 65538 gives 2, 1, 0, 0.
        word = static_cast<std::uint16_t>(whole);
        whole >>= 16;
    }
    return words;
}

void Sys_Rgb565ToRgb888(std::span<std::uint8_t> out, std::span<const std::uint16_t> pixels) {
    const std::size_t count = std::min(pixels.size(), out.size() / 3);
    for (std::size_t i = 0; i < count; ++i) {
        const int red = pixels[i] >> 11;
        const int green = pixels[i] >> 5 & 0x3F;
        const int blue = pixels[i] & 0x1F;
        // Five bits widen to eight by refilling the low three from the top: 16 gives 132 and 31
        // gives 255.
        out[3 * i] = static_cast<std::uint8_t>(red << 3 | red >> 2);
        out[3 * i + 1] = static_cast<std::uint8_t>(green << 2 | green >> 4);
        out[3 * i + 2] = static_cast<std::uint8_t>(blue << 3 | blue >> 2);
    }
}

void Sys_Rgb565ToRgb888Neon(std::span<std::uint8_t> out, std::span<const std::uint16_t> pixels) {
    constexpr std::size_t Lanes = 8;  // pixels a step, which the compiler keeps in vector registers
    // Pixels after the last whole group leave their output bytes untouched; 20 pixels write 16.
    const std::size_t groups = std::min(pixels.size(), out.size() / 3) / Lanes;
    for (std::size_t group = 0; group < groups; ++group) {
        const std::uint16_t* in = pixels.data() + group * Lanes;
        std::uint8_t* rgb = out.data() + group * Lanes * 3;
        for (std::size_t lane = 0; lane < Lanes; ++lane) {
            rgb[3 * lane] = static_cast<std::uint8_t>(in[lane] >> 11 << 3);
            rgb[3 * lane + 1] = static_cast<std::uint8_t>((in[lane] >> 5 & 0x3F) << 2);
            rgb[3 * lane + 2] = static_cast<std::uint8_t>((in[lane] & 0x1F) << 3);
        }
    }
}

void Sys_ByteDelta(std::span<std::uint8_t> previous, std::span<const std::uint8_t> next) {
    const std::size_t count = std::min(previous.size(), next.size());
    // The old bytes are overwritten, so a caller that compares again later needs its own copy of
    // `next`.
    for (std::size_t i = 0; i < count; ++i) previous[i] = previous[i] == next[i] ? std::uint8_t{0} : next[i];
}

void Sys_Int16ToFloatClamped(std::span<float> out, std::span<const std::int16_t> samples) {
    const std::size_t count = std::min(out.size(), samples.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Zero is raised too, since its logarithm would be minus infinity.
        out[i] = std::max(static_cast<float>(samples[i]), std::numeric_limits<float>::min());
    }
}

int Sys_DaysInMonth(int year, int month) {
    // Months outside 0..11 count as the nearer end. Month 1 of 2024 gives 29, as the calendar type
    // knows leap years.
    const std::chrono::month calendarMonth(static_cast<unsigned>(std::clamp(month, 0, 11) + 1));
    return static_cast<int>(unsigned{(std::chrono::year(year) / calendarMonth / std::chrono::last).day()});
}
