#include "sim/capture/waveform.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/vector_clones.h"

namespace sim {
namespace {

constexpr double Turn = 0x1p64;
constexpr int OffsetBits = 31;  // of a sample's offset into its piece

Phase PhaseOfFraction(long double fraction) { return fraction < 1 ? static_cast<Phase>(fraction * Turn) : ~Phase{0}; }

// Samples of one straight piece: a plain loop that the compiler turns into vector lanes, four phases of 64 bits a step
// where the processor has 256-bit integer lanes.
[[gnu::always_inline]] inline void SampleStraight(float* out, std::size_t count, Phase offset, Phase step, int shift,
                                                  float start, float slope) {
    for (std::size_t i = 0; i < count; ++i, offset += step) {
        out[i] = start + slope * static_cast<float>(static_cast<std::int32_t>(offset >> shift));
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

// Made in 256-bit lanes where the processor has them.
DSO_VECTOR_CLONES void Waveform::sample(Phase first, Phase step, std::span<float> volts) const {
    Piece piece{};
    Phase length = 0;
    for (std::size_t done = 0; done < volts.size();) {
        if (first - piece.start >= length) {
            const std::size_t index = pieceAt(first);
            piece = pieces_[index];
            length = (index + 1 < pieces_.size() ? pieces_[index + 1].start : ~Phase{0}) - piece.start;
        }
        // Where many samples lie ahead in the piece, they are made in one run without a test per sample.
        constexpr int ManySamples = 3;  // as a power of 2
        const Phase into = first - piece.start;
        const Phase room = length - 1 - into;
        if (into < length && step != 0 && (room >> ManySamples) >= step) {
            const auto count = static_cast<std::size_t>(std::min<Phase>(room / step + 1, volts.size() - done));
            SampleStraight(volts.data() + done, count, into, step, piece.shift, piece.volts, piece.unitSlope);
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
