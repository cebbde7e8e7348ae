// A shape, indexed so that it can be sampled, averaged and searched for peaks in constant or logarithmic time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/capture/shape.h"

namespace sim {

// A place in a period, of which 2^64 make the whole. Sums wrap exactly, so a sample has the same value whichever
// sample a read began with.
using Phase = std::uint64_t;

// Volts taken to other units on the way out: volts x gain + offset. The plain map leaves them as they are, to the bit.
struct UnitMap {
    float gain = 1;
    float offset = 0;
};

// The moments of a run of samples: sample n is taken at phase zero + n x perSample. A sample's volts follow from its
// number and the grid alone, so that every read that makes it, whole, in pieces or thinned, gives the same.
struct SampleGrid {
    Phase zero = 0;
    Phase perSample = 0;
};

// How a read's units become the converter's 8-bit codes, for a read that goes from the waveform straight to codes:
// a sample's units are kept within lowest..highest where they may lie outside, rounded to a whole unit, given their
// noise, and the fraction's bits shifted off, within the codes' range.
struct CodeMap {
    UnitMap units;
    float lowest;
    float highest;
    bool bounded;
    int fraction;  // bits of a unit below a code
    // The noise of the samples from a sample to the end of its block of NoiseBlock, in units, and their signs.
    struct Noise {
        const std::int16_t* values;
        const std::int16_t* signs;
    };
    static constexpr std::size_t NoiseBlock = 256;
    Noise (*noiseFrom)(const void* context, std::int64_t sample);
    const void* context;
};

class Waveform {
public:
    explicit Waveform(Shape shape);

    const Shape& shape() const { return shape_; }
    Phase phaseAt(Time time) const { return advance(time - shape_.origin); }
    // How far the phase moves in a time.
    Phase advance(Time duration) const;

    // Samples first, first + stride ... of the grid.
    void sample(SampleGrid grid, std::int64_t first, std::int64_t stride, std::span<float> volts,
                UnitMap map = {}) const;
    // The codes of samples first, first + 1 ..., in whole runs of CodeRun from a multiple of it, worked out from a
    // table's points straight to codes where the waveform is sampled from its table and the vector units allow.
    // Whether it did: else the caller samples and converts them itself.
    static constexpr std::size_t CodeRun = 32;
    bool sampleCodes(SampleGrid grid, std::int64_t first, const CodeMap& map, std::span<std::uint8_t> codes) const;
    // Over `duration` seconds from `first` on.
    VoltRange extremes(Phase first, double duration) const;
    // Of every sample, to within the rounding of a float.
    VoltRange range() const { return range_; }
    float mean(Phase first, double duration) const;
    // What it takes of the heap, in bytes.
    std::size_t heapBytes() const;

private:
    struct Piece {
        Phase start;
        float volts;
        float slope;  // per two units of phase
        // The offset into the piece is taken in units of 2^shift, few enough to fit 31 bits: a float keeps no more
        // than 24 of them, and a 32-bit integer converts in vector lanes where a 64-bit one does not.
        int shift = 1;
        float unitSlope = 0;  // per unit of 2^shift

        float at(Phase phase) const { return atOffset(phase - start); }
        float atOffset(Phase offset) const {
            return volts + unitSlope * static_cast<float>(static_cast<std::int32_t>(offset >> shift));
        }
    };

    // A shape whose knots lie evenly on a sine, as a sine source's do, is sampled as that sine: two products a sample
    // in vector lanes in place of a piece every few samples. It strays from the chords by less than they stray from
    // the sine, a millionth of its amplitude.
    struct Sinusoid {
        Phase zero;  // the phase at which the sine rises through its middle
        float middle;
        float amplitude;
    };
    static std::optional<Sinusoid> SinusoidOf(const std::vector<Piece>& pieces);
    void sampleSine(SampleGrid grid, std::int64_t first, std::int64_t stride, std::span<float> volts,
                    UnitMap map) const;
    // A shape on a grid of table points, which samples pass through every few samples, is sampled from its volts at
    // each point: a sample's place in the table by a fixed-point step a sample, a block at a time, in place of a short
    // pass through each piece.
    struct PointTable {
        Phase points;              // in a period
        std::vector<float> volts;  // at each point, repeated past the period's end for the points of a block
        std::vector<float> rises;  // to the next point, per 2^-24 of a point
    };
    static std::optional<PointTable> PointTableOf(const Shape& shape);
    bool samplesByTable(Phase perSample) const;
    void sampleTable(SampleGrid grid, std::int64_t first, std::int64_t stride, std::span<float> volts,
                     UnitMap map) const;
    void sampleStraight(SampleGrid grid, std::int64_t first, std::int64_t stride, std::span<float> volts,
                        UnitMap map) const;
    Phase lengthOf(std::size_t piece) const;

    std::size_t pieceAt(Phase phase) const;
    double integralTo(Phase phase) const;
    void widenByKnots(VoltRange& range, std::size_t first, std::size_t end) const;

    Shape shape_;
    std::vector<Piece> pieces_;
    std::optional<Sinusoid> sinusoid_;
    std::optional<PointTable> table_;
    VoltRange range_;
    int bucketShift_;
    std::vector<std::uint32_t> buckets_;  // the piece in which each equal part of the period begins
    std::vector<double> integrals_;       // volts x periods, up to each piece and to the period's end
    std::vector<VoltRange> tree_;         // a binary heap of ranges, with the pieces' first voltages as its leaves
};

}  // namespace sim
