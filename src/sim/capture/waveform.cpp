#include "sim/capture/waveform.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace sim {
namespace {

constexpr double Turn = 0x1p64;
constexpr int OffsetBits = 31;  // of a sample's offset into its piece

// Whether the processor has 256-bit integer lanes.
bool WideLanes() {
    static const bool wide = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return wide;
}

Phase PhaseOfFraction(long double fraction) { return fraction < 1 ? static_cast<Phase>(fraction * Turn) : ~Phase{0}; }

// Samples of one straight piece: a plain loop that the compiler turns into vector lanes where it can.
[[gnu::always_inline]] inline void SampleStraight(float* out, std::size_t count, Phase offset, Phase step, int shift,
                                                  float start, float slope) {
    for (std::size_t i = 0; i < count; ++i, offset += step) {
        out[i] = start + slope * static_cast<float>(static_cast<std::int32_t>(offset >> shift));
    }
}

// The same eight samples at a time in 256-bit lanes, each step that of the plain loop, so that the volts are the same
// to the bit. The even samples' offsets are in one register and the odd ones' in the other, so that their shifted
// lower words interleave into the order of the samples. Returns how many it made: a whole number of eights.
[[gnu::target("avx2")]] std::size_t SampleStraightWide(float* out, std::size_t count, Phase offset, Phase step,
                                                       int shift, float start, float slope) {
    constexpr std::size_t Lanes = 8;
    const auto at = [&](std::uint64_t lane) { return static_cast<long long>(offset + lane * step); };
    __m256i even = _mm256_setr_epi64x(at(0), at(2), at(4), at(6));
    __m256i odd = _mm256_setr_epi64x(at(1), at(3), at(5), at(7));
    const __m256i advance = _mm256_set1_epi64x(static_cast<long long>(step * Lanes));
    const __m128i by = _mm_cvtsi32_si128(shift);
    const __m256 first = _mm256_set1_ps(start), rate = _mm256_set1_ps(slope);
    const std::size_t whole = count / Lanes * Lanes;
    for (std::size_t i = 0; i < whole; i += Lanes) {
        const __m256i upper = _mm256_slli_epi64(_mm256_srl_epi64(odd, by), 32);
        const __m256i units = _mm256_blend_epi32(_mm256_srl_epi64(even, by), upper, 0b10101010);
        even = _mm256_add_epi64(even, advance);
        odd = _mm256_add_epi64(odd, advance);
        _mm256_storeu_ps(out + i, _mm256_add_ps(first, _mm256_mul_ps(rate, _mm256_cvtepi32_ps(units))));
    }
    return whole;
}

// middle + amplitude x sin(pi/2 x) for x in -1..1, by the sine's series to the ninth power (within 4e-6 of the
// amplitude), its terms taken times the amplitude.
struct SineSeries {
    float middle, c1, c3, c5, c7, c9;

    SineSeries(float middle, float amplitude) : middle(middle) {
        constexpr double Q = std::numbers::pi / 2;
        c1 = amplitude * static_cast<float>(Q);
        c3 = amplitude * static_cast<float>(-Q * Q * Q / 6);
        c5 = amplitude * static_cast<float>(Q * Q * Q * Q * Q / 120);
        c7 = amplitude * static_cast<float>(-Q * Q * Q * Q * Q * Q * Q / 5040);
        c9 = amplitude * static_cast<float>(Q * Q * Q * Q * Q * Q * Q * Q * Q / 362880);
    }

    float at(float x) const {
        const float square = x * x;
        return middle + x * (c1 + square * (c3 + square * (c5 + square * (c7 + square * c9))));
    }
};

constexpr std::uint32_t QuarterTurn = 1u << 30;
constexpr float PerQuarter = 0x1p-30f;

// Where in -1..1 quarter turns the sine of a turn, of 2^32 to the whole, is found: sin(a) is sin(|a + pi/2| - pi/2),
// with a + pi/2 taken within -pi..pi, and a 32-bit word's distance from 0 is found without a branch (a negative one's
// a unit short, a part in 2^31).
[[gnu::always_inline]] inline float QuartersOfTurn(std::uint32_t turn) {
    const auto ahead = static_cast<std::int32_t>(turn + QuarterTurn);
    return static_cast<float>(ahead ^ (ahead >> 31)) * PerQuarter - 1.0f;
}

// Eight samples at a time in 256-bit lanes: each step the operation of QuartersOfTurn and SineSeries::at in the same
// order, so that the volts are the same to the bit.
[[gnu::target("avx2")]] void SampleSineWide(Phase first, Phase step, const SineSeries& series, float* out,
                                            std::size_t count) {
    constexpr std::size_t Lanes = 8;
    const __m256 c1 = _mm256_set1_ps(series.c1), c3 = _mm256_set1_ps(series.c3), c5 = _mm256_set1_ps(series.c5);
    const __m256 c7 = _mm256_set1_ps(series.c7), c9 = _mm256_set1_ps(series.c9), mid = _mm256_set1_ps(series.middle);
    const __m256 one = _mm256_set1_ps(1.0f), perQuarter = _mm256_set1_ps(PerQuarter);
    const __m256i quarter = _mm256_set1_epi32(static_cast<int>(QuarterTurn));
    // The even samples' phases in one register and the odd ones' in the other, so that their upper words interleave
    // into the order of the samples.
    const auto at = [&](std::uint64_t lane) { return static_cast<long long>(first + lane * step); };
    __m256i even = _mm256_setr_epi64x(at(0), at(2), at(4), at(6));
    __m256i odd = _mm256_setr_epi64x(at(1), at(3), at(5), at(7));
    const __m256i advance = _mm256_set1_epi64x(static_cast<long long>(step * Lanes));
    for (std::size_t i = 0; i + Lanes <= count; i += Lanes) {
        const __m256i turn = _mm256_blend_epi32(_mm256_srli_epi64(even, 32), odd, 0b10101010);
        even = _mm256_add_epi64(even, advance);
        odd = _mm256_add_epi64(odd, advance);
        const __m256i ahead = _mm256_add_epi32(turn, quarter);
        const __m256i distance = _mm256_xor_si256(ahead, _mm256_srai_epi32(ahead, 31));
        const __m256 x = _mm256_sub_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(distance), perQuarter), one);
        const __m256 square = _mm256_mul_ps(x, x);
        __m256 sine = _mm256_add_ps(c7, _mm256_mul_ps(square, c9));
        sine = _mm256_add_ps(c5, _mm256_mul_ps(square, sine));
        sine = _mm256_add_ps(c3, _mm256_mul_ps(square, sine));
        sine = _mm256_mul_ps(x, _mm256_add_ps(c1, _mm256_mul_ps(square, sine)));
        _mm256_storeu_ps(out + i, _mm256_add_ps(mid, sine));
    }
}

VoltRange Union(VoltRange a, VoltRange b) { return {std::min(a.low, b.low), std::max(a.high, b.high)}; }

}  // namespace

Waveform::Waveform(Shape shape) : shape_(std::move(shape)) {
    const std::vector<Knot>& knots = shape_.knots;
    const double period = shape_.period();
    integrals_.push_back(0);
    for (std::size_t i = 1; i < knots.size(); ++i) {
        const double share = (knots[i].time - knots[i - 1].time) / period;
        if (share <= 0) continue;
        const double slope = (knots[i].volts - knots[i - 1].volts) / (share * Turn / 2);
        pieces_.push_back({PhaseOfFraction(knots[i - 1].time / period), static_cast<float>(knots[i - 1].volts),
                           static_cast<float>(slope)});
        integrals_.push_back(integrals_.back() + share * (knots[i].volts + knots[i - 1].volts) / 2);
    }

    const std::size_t count = pieces_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Piece& piece = pieces_[i];
        const Phase length = (i + 1 < count ? pieces_[i + 1].start : ~Phase{0}) - piece.start;
        piece.shift = 1 + std::max(0, static_cast<int>(std::bit_width(length >> 1)) - OffsetBits);
        piece.unitSlope = std::ldexp(piece.slope, piece.shift - 1);
    }
    buckets_.resize(std::bit_ceil(std::max<std::size_t>(count, 256)));
    bucketShift_ = 64 - std::countr_zero(buckets_.size());
    std::uint32_t piece = 0;
    for (std::size_t bucket = 0; bucket < buckets_.size(); ++bucket) {
        while (piece + 1 < count && pieces_[piece + 1].start <= Phase{bucket} << bucketShift_) ++piece;
        buckets_[bucket] = piece;
    }

    sinusoid_ = SinusoidOf(pieces_);
    range_ = RangeOf(shape_);
    if (sinusoid_) {
        range_ = Union(range_, {sinusoid_->middle - sinusoid_->amplitude, sinusoid_->middle + sinusoid_->amplitude});
    }

    tree_.resize(2 * count);
    for (std::size_t i = 0; i < count; ++i) tree_[count + i] = {pieces_[i].volts, pieces_[i].volts};
    for (std::size_t i = count - 1; i > 0; --i) tree_[i] = Union(tree_[2 * i], tree_[2 * i + 1]);
}

Phase Waveform::advance(Time duration) const {
    const Time turns = duration / shape_.period();
    return PhaseOfFraction(turns - std::floor(turns));
}

std::size_t Waveform::pieceAt(Phase phase) const {
    std::size_t piece = buckets_[phase >> bucketShift_];
    while (piece + 1 < pieces_.size() && pieces_[piece + 1].start <= phase) ++piece;
    return piece;
}

std::optional<Waveform::Sinusoid> Waveform::SinusoidOf(const std::vector<Piece>& pieces) {
    // Fewer chords would stray from the sine by more than a millionth.
    constexpr std::size_t FewestPieces = 1024;
    constexpr double Tolerance = 1e-6;  // of the amplitude, at a knot
    const std::size_t count = pieces.size();
    if (count < FewestPieces || !std::has_single_bit(count)) return std::nullopt;
    const double width = Turn / static_cast<double>(count);
    double sum = 0, sines = 0, cosines = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (std::abs(static_cast<double>(pieces[i].start) - static_cast<double>(i) * width) > width * Tolerance)
            return std::nullopt;
        const double angle = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count);
        sum += pieces[i].volts;
        sines += pieces[i].volts * std::sin(angle);
        cosines += pieces[i].volts * std::cos(angle);
    }
    const double middle = sum / static_cast<double>(count);
    const double a = 2 * sines / static_cast<double>(count), b = 2 * cosines / static_cast<double>(count);
    const double amplitude = std::hypot(a, b);
    if (!(amplitude > 0)) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        const double angle = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count);
        const double fitted = middle + a * std::sin(angle) + b * std::cos(angle);
        // A float holds a knot's voltage to a part in 2^24 of itself.
        if (std::abs(pieces[i].volts - fitted) > amplitude * Tolerance + std::abs(fitted) * 0x1p-23)
            return std::nullopt;
    }
    // a sin x + b cos x is the amplitude times sin(x + atan2(b, a)).
    const double lead = std::atan2(b, a) / (2 * std::numbers::pi);
    const double turns = lead - std::floor(lead);
    return Sinusoid{PhaseOfFraction(turns), static_cast<float>(middle), static_cast<float>(amplitude)};
}

void Waveform::sample(Phase first, Phase step, std::span<float> volts, UnitMap map) const {
    if (!sinusoid_) return sampleStraight(first, step, volts, map);
    const SineSeries series(sinusoid_->middle * map.gain + map.offset, sinusoid_->amplitude * map.gain);
    first += sinusoid_->zero;
    std::size_t done = 0;
    if (WideLanes()) {
        done = volts.size() / 8 * 8;
        SampleSineWide(first, step, series, volts.data(), done);
    }
    for (std::size_t i = done; i < volts.size(); ++i) {
        volts[i] = series.at(QuartersOfTurn(static_cast<std::uint32_t>((first + step * i) >> 32)));
    }
}

void Waveform::sampleStraight(Phase first, Phase step, std::span<float> volts, UnitMap map) const {
    Piece piece{};
    Phase length = 0;
    for (std::size_t done = 0; done < volts.size();) {
        if (first - piece.start >= length) {
            const std::size_t index = pieceAt(first);
            piece = pieces_[index];
            piece.volts = piece.volts * map.gain + map.offset;
            piece.unitSlope *= map.gain;
            length = (index + 1 < pieces_.size() ? pieces_[index + 1].start : ~Phase{0}) - piece.start;
        }
        // Where many samples lie ahead in the piece, they are made in one run without a test per sample.
        constexpr int ManySamples = 3;  // as a power of 2
        const Phase into = first - piece.start;
        const Phase room = length - 1 - into;
        if (into < length && step != 0 && (room >> ManySamples) >= step) {
            const auto count = static_cast<std::size_t>(std::min<Phase>(room / step + 1, volts.size() - done));
            float* out = volts.data() + done;
            const std::size_t wide =
                WideLanes() ? SampleStraightWide(out, count, into, step, piece.shift, piece.volts, piece.unitSlope) : 0;
            SampleStraight(out + wide, count - wide, into + step * wide, step, piece.shift, piece.volts,
                           piece.unitSlope);
            first += step * count;
            done += count;
        } else {
            volts[done++] = piece.at(first);
            first += step;
        }
    }
}

void Waveform::widenByKnots(VoltRange& range, std::size_t first, std::size_t end) const {
    for (first += pieces_.size(), end += pieces_.size(); first < end; first /= 2, end /= 2) {
        if (first % 2) range = Union(range, tree_[first++]);
        if (end % 2) range = Union(range, tree_[--end]);
    }
}

VoltRange Waveform::extremes(Phase first, double duration) const {
    if (duration >= shape_.period()) return tree_[1];
    const Phase last = first + static_cast<Phase>(duration / shape_.period() * (Turn / 2)) * 2;
    const std::size_t firstPiece = pieceAt(first), lastPiece = pieceAt(last);
    const auto [low, high] = std::minmax({pieces_[firstPiece].at(first), pieces_[lastPiece].at(last)});
    VoltRange range{low, high};
    if (last >= first) {
        widenByKnots(range, firstPiece + 1, lastPiece + 1);
    } else {
        widenByKnots(range, firstPiece + 1, pieces_.size());
        widenByKnots(range, 0, lastPiece + 1);
    }
    return range;
}

double Waveform::integralTo(Phase phase) const {
    const std::size_t index = pieceAt(phase);
    const Piece& piece = pieces_[index];
    const double share = static_cast<double>(phase - piece.start) / Turn;
    return integrals_[index] + share * (piece.volts + piece.slope * share * (Turn / 4));
}

float Waveform::mean(Phase first, double duration) const {
    const double turns = duration / shape_.period();
    const double wholeTurns = std::floor(turns);
    const Phase length = static_cast<Phase>((turns - wholeTurns) * (Turn / 2)) * 2;
    const Phase last = first + length;
    // Within one piece the difference of two large integrals would lose the digits that matter.
    if (const std::size_t piece = pieceAt(first); wholeTurns == 0 && last >= first && piece == pieceAt(last)) {
        return pieces_[piece].at(first + length / 2);
    }
    const double wraps = wholeTurns + (last < first ? 1 : 0);
    return static_cast<float>((integralTo(last) - integralTo(first) + wraps * integrals_.back()) / turns);
}

}  // namespace sim
