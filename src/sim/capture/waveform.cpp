#include "sim/capture/waveform.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/vector_clones.h"

namespace sim {
namespace {

constexpr double Turn = 0x1p64;
constexpr int OffsetBits = 31;  // of a sample's offset into its piece

Phase PhaseOfFraction(long double fraction) { return fraction < 1 ? static_cast<Phase>(fraction * Turn) : ~Phase{0}; }

// ---- Straight pieces

// The samples of one pass through a straight piece: the volts at the pass's first sample, and the slope for each
// sample since. The plain loop, which counts in 64 bits.
void Ramp(float* out, std::size_t count, std::int64_t since, std::int64_t stride, float start, float slope) {
    for (std::size_t i = 0; i < count; ++i, since += stride) out[i] = start + slope * static_cast<float>(since);
}

// The same where the counts fit 32 bits, which the compiler turns into vector lanes: the conversions of the same
// integers, so that the volts are the same to the bit.
DSO_VECTOR_CLONES void RampNarrow(float* __restrict out, std::size_t count, std::int32_t since, std::int32_t stride,
                                  float start, float slope) {
    for (std::size_t i = 0; i < count; ++i, since += stride) out[i] = start + slope * static_cast<float>(since);
}

// Whether the counts of a ramp stay within 32 bits, the one past its end too.
bool FitsNarrow(std::uint64_t since, std::size_t count, std::int64_t stride) {
    constexpr std::uint64_t Most = std::numeric_limits<std::int32_t>::max();
    return since <= Most && static_cast<std::uint64_t>(stride) <= Most && count <= Most &&
           since + count * static_cast<std::uint64_t>(stride) <= Most;
}

// How many samples `step` apart lie within `room` phases past the first, at most `most`: all of them, as is most
// often the case, without a division.
std::size_t SamplesWithin(Phase room, Phase step, std::size_t most) {
    Phase reach = 0;
    if (!__builtin_mul_overflow(step, static_cast<Phase>(most - 1), &reach) && reach <= room) return most;
    return static_cast<std::size_t>(room / step + 1);
}

// ---- Sines

// A sine is worked out a block of samples at a time, by their numbers: sin(a + b) = sin a cos b + cos a sin b, with a
// the phase of the block's first sample and b that of a sample from there, which is the same for every block.
constexpr int SineBlockBits = 10;
constexpr std::size_t SineBlock = std::size_t{1} << SineBlockBits;

struct Rotation {
    double sine, cosine;
};

Rotation RotationOf(Phase phase) {
    const double angle = static_cast<double>(static_cast<std::int64_t>(phase)) * (2 * std::numbers::pi / Turn);
    return {std::sin(angle), std::cos(angle)};
}

// The rotations of the samples of a block from its first, for one phase a sample.
struct SineSteps {
    Phase perSample = 0;
    std::array<float, SineBlock> sines{}, cosines{};
};

void MakeSineSteps(SineSteps& steps, Phase perSample) {
    steps.perSample = perSample;
    for (std::size_t i = 0; i < SineBlock; ++i) {
        const Rotation rotation = RotationOf(perSample * i);
        steps.sines[i] = static_cast<float>(rotation.sine);
        steps.cosines[i] = static_cast<float>(rotation.cosine);
    }
}

// The few tables last used by this thread: a channel's, or those of its thinned reads.
const SineSteps& SineStepsOf(Phase perSample) {
    constexpr std::size_t Kept = 8;
    thread_local std::vector<SineSteps> kept;
    thread_local std::size_t next = 0;
    // A table, once made, stays where it is until it is made over for another phase.
    if (kept.empty()) kept.reserve(Kept);
    for (const SineSteps& steps : kept) {
        if (steps.perSample == perSample) return steps;
    }
    SineSteps& steps = kept.size() < Kept ? kept.emplace_back() : kept[next++ % Kept];
    MakeSineSteps(steps, perSample);
    return steps;
}

// middle + amplitude x sin(a + b) of a block: along = amplitude x sin a, across = amplitude x cos a.
struct SineTerms {
    float middle, along, across;
};

[[gnu::always_inline]] inline float SineAt(const SineTerms& terms, float sine, float cosine) {
    return terms.middle + (terms.along * cosine + terms.across * sine);
}

// A block's samples one after the other, and every stride-th of them: plain loops that the compiler turns into
// vector lanes, each step that of SineAt, so that the volts are the same to the bit.
DSO_VECTOR_CLONES void SineRun(SineTerms terms, const float* __restrict sines, const float* __restrict cosines,
                               float* __restrict out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out[i] = SineAt(terms, sines[i], cosines[i]);
}

DSO_VECTOR_CLONES void SineThinned(SineTerms terms, const SineSteps& steps, std::uint32_t into, std::uint32_t stride,
                                   float* __restrict out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t at = into + static_cast<std::uint32_t>(i) * stride;
        out[i] = SineAt(terms, steps.sines[at], steps.cosines[at]);
    }
}

// Reads shorter than this work out the rotations they need by themselves, to the values of the table.
constexpr std::size_t FewestTabled = 64;

void SineWorkedOut(SineTerms terms, Phase perSample, std::size_t into, std::size_t stride, float* out,
                   std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const Rotation step = RotationOf(perSample * (into + i * stride));
        out[i] = SineAt(terms, static_cast<float>(step.sine), static_cast<float>(step.cosine));
    }
}

// ---- Tables of points

// A place in the table is a 32.32 fixed-point count of points; a block of samples is anchored on its first number, as
// a sine's is, so that a sample's place follows from its number alone.
constexpr int PointFractionBits = 32;
constexpr std::uint32_t MostTablePoints = 1u << 20;
// Samples a point that the table is used for: slower, the passes through the pieces are long and cheaper; faster, a
// block would run past the points repeated after the period.
constexpr double FewestPointsASample = 1.0 / 16;
constexpr double MostPointsASample = 0.99;
constexpr std::size_t RepeatedPoints = SineBlock + 16;  // a block's points, and the sixteen loaded past a sample's

std::uint64_t PointOf(Phase phase, Phase points) {
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(phase) * points) >> (64 - PointFractionBits));
}

// A sample's place past a block's anchor, in 2^-24 of a point: the anchor's fraction plus its number in the block times
// the step. The step is kept to 2^-24 of a point, which a block's samples stray by less than 2^-14 of a point.
constexpr int FractionBits = 24;
constexpr std::uint32_t FractionMask = (1u << FractionBits) - 1;
constexpr int DroppedBits = PointFractionBits - FractionBits;
constexpr float PlaceUnit = 0x1p-24f;  // of a point

std::uint64_t PlaceInBlock(std::uint64_t anchor, std::uint32_t step, std::uint32_t number) {
    const auto fraction = static_cast<std::uint32_t>(anchor) >> DroppedBits;
    return fraction + std::uint64_t{number} * (step >> DroppedBits);
}

// The rises are kept per unit of a place, 2^-24 of a point: the product with a place is that with the fraction of a
// point, rounded once as that is.
[[gnu::always_inline]] inline float TableAt(const float* volts, const float* rises, std::uint32_t point,
                                            std::uint32_t fraction, UnitMap map) {
    const float part = static_cast<float>(static_cast<std::int32_t>(fraction));
    return (volts[point] + rises[point] * part) * map.gain + map.offset;
}

// Samples into, into + stride ... of a block anchored at `anchor`, `step` places a sample (less than a point).
void TablePlain(const float* volts, const float* rises, std::uint64_t anchor, std::uint32_t step, std::uint32_t into,
                std::uint32_t stride, UnitMap map, float* out, std::size_t count) {
    const auto anchorPoint = static_cast<std::uint32_t>(anchor >> PointFractionBits);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t place = PlaceInBlock(anchor, step, into + static_cast<std::uint32_t>(i) * stride);
        out[i] = TableAt(volts, rises, anchorPoint + static_cast<std::uint32_t>(place >> FractionBits),
                         static_cast<std::uint32_t>(place) & FractionMask, map);
    }
}

// The same for consecutive samples, eight at a time: eight samples less than a point apart lie within eight points,
// so the points' volts are one load and a permutation away, with no gather. Each step is TableAt's, so that the volts
// are the same to the bit.
[[gnu::target("avx2")]] void TableWide(const float* volts, const float* rises, std::uint64_t anchor, std::uint32_t step,
                                       std::uint32_t into, UnitMap map, float* out, std::size_t count) {
    constexpr std::size_t Lanes = 8;
    const auto anchorPoint = static_cast<std::uint32_t>(anchor >> PointFractionBits);
    // A lane's way past the first lane's place, less than eight points.
    alignas(32) std::array<std::int32_t, Lanes> ahead{};
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
        ahead[lane] = static_cast<std::int32_t>(PlaceInBlock(0, step, static_cast<std::uint32_t>(lane)));
    }
    const __m256i aheads = _mm256_load_si256(reinterpret_cast<const __m256i*>(ahead.data()));
    const __m256i fractionMask = _mm256_set1_epi32(static_cast<std::int32_t>(FractionMask));
    const __m256 gain = _mm256_set1_ps(map.gain), offset = _mm256_set1_ps(map.offset);
    std::size_t i = 0;
    for (; i + Lanes <= count; i += Lanes) {
        const std::uint64_t first = PlaceInBlock(anchor, step, into + static_cast<std::uint32_t>(i));
        const std::uint32_t point = anchorPoint + static_cast<std::uint32_t>(first >> FractionBits);
        const __m256i place =
            _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(first & FractionMask)), aheads);
        const __m256i points = _mm256_srli_epi32(place, FractionBits);
        const __m256 part = _mm256_cvtepi32_ps(_mm256_and_si256(place, fractionMask));
        const __m256 level = _mm256_permutevar8x32_ps(_mm256_loadu_ps(volts + point), points);
        const __m256 rise = _mm256_permutevar8x32_ps(_mm256_loadu_ps(rises + point), points);
        const __m256 value =
            _mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(level, _mm256_mul_ps(rise, part)), gain), offset);
        _mm256_storeu_ps(out + i, value);
    }
    TablePlain(volts, rises, anchor, step, into + static_cast<std::uint32_t>(i), 1, map, out + i, count - i);
}

// The same sixteen at a time, where the vector units are 512 bits wide: sixteen samples less than a point apart lie
// within sixteen points. (The compiler's own 512-bit operations start from a register left undefined on purpose, which
// it then takes for one used before it is set.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define DSO_WIDEST [[gnu::target("avx512f,avx512bw,avx2")]]

struct WidestLanes {
    __m512i aheads;  // a lane's way past the first lane's place, less than sixteen points
    __m512i fractionMask;
    __m512 gain, offset;
};

DSO_WIDEST WidestLanes WidestLanesOf(std::uint32_t step, UnitMap map) {
    constexpr std::size_t Lanes = 16;
    alignas(64) std::array<std::int32_t, Lanes> ahead{};
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
        ahead[lane] = static_cast<std::int32_t>(PlaceInBlock(0, step, static_cast<std::uint32_t>(lane)));
    }
    return {_mm512_load_si512(ahead.data()), _mm512_set1_epi32(static_cast<std::int32_t>(FractionMask)),
            _mm512_set1_ps(map.gain), _mm512_set1_ps(map.offset)};
}

// Samples number, number + 1 ... number + 15 of a block, each step TableAt's.
DSO_WIDEST [[gnu::always_inline]] inline __m512 TableSixteen(const float* volts, const float* rises,
                                                             std::uint64_t anchor, std::uint32_t step,
                                                             std::uint32_t number, const WidestLanes& lanes) {
    const std::uint64_t first = PlaceInBlock(anchor, step, number);
    const std::uint32_t point =
        static_cast<std::uint32_t>(anchor >> PointFractionBits) + static_cast<std::uint32_t>(first >> FractionBits);
    const __m512i place =
        _mm512_add_epi32(_mm512_set1_epi32(static_cast<std::int32_t>(first & FractionMask)), lanes.aheads);
    const __m512i points = _mm512_srli_epi32(place, FractionBits);
    const __m512 part = _mm512_cvtepi32_ps(_mm512_and_si512(place, lanes.fractionMask));
    const __m512 level = _mm512_permutexvar_ps(points, _mm512_loadu_ps(volts + point));
    const __m512 rise = _mm512_permutexvar_ps(points, _mm512_loadu_ps(rises + point));
    return _mm512_add_ps(_mm512_mul_ps(_mm512_add_ps(level, _mm512_mul_ps(rise, part)), lanes.gain), lanes.offset);
}

DSO_WIDEST void TableWidest(const float* volts, const float* rises, std::uint64_t anchor, std::uint32_t step,
                            std::uint32_t into, UnitMap map, float* out, std::size_t count) {
    constexpr std::size_t Lanes = 16;
    const WidestLanes lanes = WidestLanesOf(step, map);
    std::size_t i = 0;
    for (; i + Lanes <= count; i += Lanes) {
        _mm512_storeu_ps(out + i,
                         TableSixteen(volts, rises, anchor, step, into + static_cast<std::uint32_t>(i), lanes));
    }
    TableWide(volts, rises, anchor, step, into + static_cast<std::uint32_t>(i), map, out + i, count - i);
}

// The codes of 32 samples from their units, each step that of the record's conversion: kept within the bounds (max
// and min return their second operand where the first is not a number), rounded as lrint rounds, narrowed to 16 bits
// with saturation (the packing works within each quarter of a register, and the permutation puts the samples back in
// order), the noise added with saturation, the fraction shifted off, and kept within the codes' range.
struct CodeLanes {
    __m512 lowest, highest;
    __m128i fraction;
    __m512i order;
};

DSO_WIDEST CodeLanes CodeLanesOf(const CodeMap& map) {
    return {_mm512_set1_ps(map.lowest), _mm512_set1_ps(map.highest), _mm_cvtsi32_si128(map.fraction),
            _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7)};
}

template <bool Bounded>
DSO_WIDEST [[gnu::always_inline]] inline __m512i BoundedUnits(__m512 units, const CodeLanes& lanes) {
    return _mm512_cvtps_epi32(Bounded ? _mm512_min_ps(_mm512_max_ps(units, lanes.lowest), lanes.highest) : units);
}

template <bool Bounded>
DSO_WIDEST [[gnu::always_inline]] inline __m256i CodesOf(__m512 first, __m512 second, const CodeLanes& lanes,
                                                         const std::int16_t* values, const std::int16_t* signs) {
    const __m512i signal = _mm512_permutexvar_epi64(
        lanes.order, _mm512_packs_epi32(BoundedUnits<Bounded>(first, lanes), BoundedUnits<Bounded>(second, lanes)));
    // The signs are 1 and -1.
    const __m512i noise = _mm512_mullo_epi16(_mm512_loadu_si512(values), _mm512_loadu_si512(signs));
    const __m512i codes = _mm512_sra_epi16(_mm512_adds_epi16(signal, noise), lanes.fraction);
    return _mm512_cvtusepi16_epi8(_mm512_max_epi16(codes, _mm512_setzero_si512()));
}

// The codes of samples first, first + 1 ... of a table of `points`, in runs of 32 from a multiple of 32: the units go
// from the vector registers to the codes, with no pass over memory between.
template <bool Bounded>
DSO_WIDEST void TableCodes(const float* volts, const float* rises, Phase points, SampleGrid grid, std::int64_t first,
                           const CodeMap& map, std::span<std::uint8_t> codes) {
    constexpr std::size_t Lanes = 16, Run = 2 * Lanes;
    static_assert(SineBlock % CodeMap::NoiseBlock == 0 && CodeMap::NoiseBlock % Run == 0);
    const auto step = static_cast<std::uint32_t>(PointOf(grid.perSample, points));
    const WidestLanes lanes = WidestLanesOf(step, map.units);
    const CodeLanes codeLanes = CodeLanesOf(map);
    std::int64_t number = first;
    for (std::size_t done = 0; done < codes.size();) {
        const std::int64_t blockStart = number & ~static_cast<std::int64_t>(SineBlock - 1);
        const std::uint64_t anchor = PointOf(grid.zero + grid.perSample * static_cast<Phase>(blockStart), points);
        const auto into = static_cast<std::uint32_t>(number - blockStart);
        // A block of the table holds whole blocks of the noise.
        const std::size_t count = std::min(codes.size() - done, CodeMap::NoiseBlock - into % CodeMap::NoiseBlock);
        const CodeMap::Noise noise = map.noiseFrom(map.context, number);
        std::uint8_t* out = codes.data() + done;
        for (std::size_t i = 0; i < count; i += Run) {
            const auto at = into + static_cast<std::uint32_t>(i);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                                CodesOf<Bounded>(TableSixteen(volts, rises, anchor, step, at, lanes),
                                                 TableSixteen(volts, rises, anchor, step, at + Lanes, lanes), codeLanes,
                                                 noise.values + i, noise.signs + i));
        }
        number += static_cast<std::int64_t>(count);
        done += count;
    }
}

#undef DSO_WIDEST
#pragma GCC diagnostic pop

bool Widest() {
    static const bool widest =
        (__builtin_cpu_init(),
         __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx2"));
    return widest;
}

void TableRun(const float* volts, const float* rises, std::uint64_t anchor, std::uint32_t step, std::uint32_t into,
              std::uint32_t stride, UnitMap map, float* out, std::size_t count) {
    static const bool wide = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    if (Widest() && stride == 1) return TableWidest(volts, rises, anchor, step, into, map, out, count);
    if (wide && stride == 1) return TableWide(volts, rises, anchor, step, into, map, out, count);
    TablePlain(volts, rises, anchor, step, into, stride, map, out, count);
}

VoltRange Union(VoltRange a, VoltRange b) { return {std::min(a.low, b.low), std::max(a.high, b.high)}; }

}  // namespace

Waveform::Waveform(Shape shape) : shape_(std::move(shape)) {
    const std::vector<Knot>& knots = shape_.knots;
    const double period = shape_.period();
    pieces_.reserve(knots.size());
    integrals_.reserve(knots.size());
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
    if (!sinusoid_) table_ = PointTableOf(shape_);
    range_ = RangeOf(shape_);
    if (sinusoid_) {
        range_ = Union(range_, {sinusoid_->middle - sinusoid_->amplitude, sinusoid_->middle + sinusoid_->amplitude});
    }

    tree_.resize(2 * count);
    for (std::size_t i = 0; i < count; ++i) tree_[count + i] = {pieces_[i].volts, pieces_[i].volts};
    for (std::size_t i = count - 1; i > 0; --i) tree_[i] = Union(tree_[2 * i], tree_[2 * i + 1]);
}

std::size_t Waveform::heapBytes() const {
    const auto bytes = [](const auto& vector) { return vector.capacity() * sizeof(vector[0]); };
    const std::size_t table = table_ ? bytes(table_->volts) + bytes(table_->rises) : 0;
    return bytes(shape_.knots) + bytes(pieces_) + table + bytes(buckets_) + bytes(integrals_) + bytes(tree_);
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

std::optional<Waveform::PointTable> Waveform::PointTableOf(const Shape& shape) {
    constexpr double Slack = 1e-6;  // of a point, that a knot's moment may stray from the grid by rounding
    const auto points = static_cast<std::uint32_t>(std::max(shape.gridPoints, 0));
    if (points == 0 || points > MostTablePoints) return std::nullopt;
    const double perPoint = shape.period() / points;
    std::vector<double> volts(points + RepeatedPoints);
    for (std::size_t i = 1; i < shape.knots.size(); ++i) {
        const Knot &from = shape.knots[i - 1], &to = shape.knots[i];
        const double a = from.time / perPoint, b = to.time / perPoint;
        if (std::abs(a - std::round(a)) > Slack || std::abs(b - std::round(b)) > Slack) return std::nullopt;
        const auto first = static_cast<std::int64_t>(std::round(a)), end = static_cast<std::int64_t>(std::round(b));
        for (std::int64_t k = std::max<std::int64_t>(first, 0); k < end && k < points; ++k) {
            volts[k] = from.volts +
                       (to.volts - from.volts) * static_cast<double>(k - first) / static_cast<double>(end - first);
        }
    }
    PointTable table{points, {}, {}};
    for (std::size_t k = points; k < volts.size(); ++k) volts[k] = volts[k % points];
    table.volts.assign(volts.begin(), volts.end());
    table.rises.resize(volts.size());
    for (std::size_t k = 0; k + 1 < volts.size(); ++k)
        table.rises[k] = (table.volts[k + 1] - table.volts[k]) * PlaceUnit;
    return table;
}

bool Waveform::samplesByTable(Phase perSample) const {
    if (!table_) return false;
    const double pointsASample = static_cast<double>(perSample) / Turn * static_cast<double>(table_->points);
    return pointsASample >= FewestPointsASample && pointsASample < MostPointsASample;
}

void Waveform::sampleTable(SampleGrid grid, std::int64_t first, std::int64_t stride, std::span<float> volts,
                           UnitMap map) const {
    const std::uint64_t step = PointOf(grid.perSample, table_->points);
    const auto blockStride = static_cast<std::size_t>(stride);
    std::int64_t number = first;
    for (std::size_t done = 0; done < volts.size();) {
        const std::int64_t blockStart = number & ~static_cast<std::int64_t>(SineBlock - 1);
        const auto into = static_cast<std::size_t>(number - blockStart);
        const std::size_t count = std::min(volts.size() - done, (SineBlock - into + blockStride - 1) / blockStride);
        const std::uint64_t anchor =
            PointOf(grid.zero + grid.perSample * static_cast<Phase>(blockStart), table_->points);
        TableRun(table_->volts.data(), table_->rises.data(), anchor, static_cast<std::uint32_t>(step),
                 static_cast<std::uint32_t>(into), static_cast<std::uint32_t>(blockStride), map, volts.data() + done,
                 count);
        number += static_cast<std::int64_t>(count) * stride;
        done += count;
    }
}

bool Waveform::sampleCodes(SampleGrid grid, std::int64_t first, const CodeMap& map,
                           std::span<std::uint8_t> codes) const {
    if (!Widest() || !samplesByTable(grid.perSample)) return false;
    (map.bounded ? TableCodes<true> : TableCodes<false>)(table_->volts.data(), table_->rises.data(), table_->points,
                                                         grid, first, map, codes);
    return true;
}

Phase Waveform::lengthOf(std::size_t piece) const {
    return (piece + 1 < pieces_.size() ? pieces_[piece + 1].start : ~Phase{0}) - pieces_[piece].start;
}

void Waveform::sample(SampleGrid grid, std::int64_t first, std::int64_t stride, std::span<float> volts,
                      UnitMap map) const {
    if (sinusoid_) return sampleSine(grid, first, stride, volts, map);
    if (samplesByTable(grid.perSample)) return sampleTable(grid, first, stride, volts, map);
    sampleStraight(grid, first, stride, volts, map);
}

void Waveform::sampleSine(SampleGrid grid, std::int64_t first, std::int64_t stride, std::span<float> volts,
                          UnitMap map) const {
    const float middle = sinusoid_->middle * map.gain + map.offset;
    const double amplitude = static_cast<double>(sinusoid_->amplitude) * map.gain;
    const Phase zero = grid.zero + sinusoid_->zero;
    const SineSteps* steps = volts.size() >= FewestTabled ? &SineStepsOf(grid.perSample) : nullptr;
    const auto blockStride = static_cast<std::size_t>(stride);
    std::int64_t number = first;
    for (std::size_t done = 0; done < volts.size();) {
        const std::int64_t blockStart = number & ~static_cast<std::int64_t>(SineBlock - 1);
        const Rotation anchor = RotationOf(zero + grid.perSample * static_cast<Phase>(blockStart));
        const SineTerms terms{middle, static_cast<float>(amplitude * anchor.sine),
                              static_cast<float>(amplitude * anchor.cosine)};
        const auto into = static_cast<std::size_t>(number - blockStart);
        const std::size_t count = std::min(volts.size() - done, (SineBlock - into + blockStride - 1) / blockStride);
        float* out = volts.data() + done;
        if (!steps) {
            SineWorkedOut(terms, grid.perSample, into, blockStride, out, count);
        } else if (stride == 1) {
            SineRun(terms, steps->sines.data() + into, steps->cosines.data() + into, out, count);
        } else {
            SineThinned(terms, *steps, static_cast<std::uint32_t>(into), static_cast<std::uint32_t>(blockStride), out,
                        count);
        }
        number += static_cast<std::int64_t>(count) * stride;
        done += count;
    }
}

// A pass through a piece is a ramp from its first sample, found from a sample's offset into the piece: that many
// samples' phases back, and what is left of it into the piece.
void Waveform::sampleStraight(SampleGrid grid, std::int64_t first, std::int64_t stride, std::span<float> volts,
                              UnitMap map) const {
    const Phase perSample = grid.perSample;
    // Kept samples a turn or more apart are each a pass of their own.
    Phase step = 0;
    const bool passes = !__builtin_mul_overflow(perSample, static_cast<Phase>(stride), &step);
    Phase phase = grid.zero + perSample * static_cast<Phase>(first);
    // The slopes are per two units of phase.
    const double halfSteps = static_cast<double>(perSample) / 2;
    // Where the pass before ended, the next one most often begins.
    std::size_t next = 0;
    for (std::size_t done = 0; done < volts.size();) {
        const std::size_t index = phase - pieces_[next].start < lengthOf(next) ? next : pieceAt(phase);
        const Piece& piece = pieces_[index];
        const Phase into = phase - piece.start;
        // A pass that follows on from the piece before starts within its first phase step, without a division; at
        // one moment, with no phase step, every sample is the first.
        const Phase since = into < perSample || perSample == 0 ? 0 : into / perSample;
        const float start = piece.atOffset(into - since * perSample) * map.gain + map.offset;
        const float slope = static_cast<float>(piece.slope * halfSteps) * map.gain;
        // The phases left in the piece after this sample's.
        const Phase length = lengthOf(index), room = into < length ? length - 1 - into : 0;
        const std::size_t left = volts.size() - done;
        const std::size_t count = !passes ? 1 : SamplesWithin(room, step, left);
        float* out = volts.data() + done;
        if (FitsNarrow(since, count, stride)) {
            RampNarrow(out, count, static_cast<std::int32_t>(since), static_cast<std::int32_t>(stride), start, slope);
        } else {
            Ramp(out, count, static_cast<std::int64_t>(since), stride, start, slope);
        }
        phase += step * count;
        done += count;
        next = count < left && index + 1 < pieces_.size() ? index + 1 : index;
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
