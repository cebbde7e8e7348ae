// What the two sweeps measured: per point the frequency and the measured values, with a not-valid flag each, and the
// extremes and plot ranges of the run. The stored blocks are written verbatim into the record files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scope/apps/sweep/sweep_points.h"

// The value arrays of the frequency response, by index array x SweepCapacity + point.
enum class FraArray : int {
    Frequency = 0,  // Hz
    Gain = 1,       // dB
    Phase = 2,      // degrees
    Amplitude = 3,  // V of the generator at the point; the complex-plane view derives the real part from gain and phase
    Imaginary = 4,  // of the measured ratio
};
inline constexpr int FraArrayCount = 5;

// The quantities of the impedance sweep, as result arrays 1..5 and as the plot's axis choices 0..4.
enum class ImpQuantity : int { Primary = 0, Esr = 1, QualityFactor = 2, Magnitude = 3, Angle = 4 };
inline constexpr int ImpQuantityCount = 5;
inline constexpr int ImpArrayCount = ImpQuantityCount + 1;  // array 0 is the frequency

#pragma pack(push, 4)
struct SweepValueRange {
    float high = 0;
    float low = 0;
};
struct AxisScale {
    float lowest = 0;
    float step = 0;  // per division
};

struct FraResultsBlock {
    float highestGain = 0, highestPhase = 0, lowestGain = 0, lowestPhase = 0;
    std::uint8_t gainStarted = 0, phaseStarted = 0;
    std::uint16_t reserved1 = 0;
    std::int32_t count = 0;            // points measured, 0..1000
    std::array<AxisScale, 2> trace{};  // gain, phase: centre and step per division
    AxisScale complexHorizontal, complexVertical;
    std::uint32_t reserved2 = 0;
    AxisScale gainPhaseHorizontal, gainPhaseVertical;
    std::uint32_t reserved3 = 0;
    std::array<SweepValueRange, 2> traceRange{};  // gain, phase
    std::array<float, 4> rangeWork{};
    SweepValueRange gainPhaseHorizontalRange, gainPhaseVerticalRange;
};

struct ImpResultsBlock {
    std::array<float, ImpQuantityCount> highest{}, lowest{};
    std::array<std::uint8_t, ImpQuantityCount> started{};
    std::array<std::uint8_t, 3> reserved1{};
    std::int32_t count = 0;
    struct Axis {
        AxisScale scale;
        float work = 0;
    };
    std::array<Axis, ImpQuantityCount> axis{};
    std::array<SweepValueRange, ImpQuantityCount> range{};
    std::array<float, 2> work{};
};
#pragma pack(pop)
static_assert(sizeof(FraResultsBlock) == 128 && offsetof(FraResultsBlock, count) == 20);
static_assert(offsetof(FraResultsBlock, traceRange) == 80 && offsetof(FraResultsBlock, gainPhaseVerticalRange) == 120);
static_assert(sizeof(ImpResultsBlock) == 160 && offsetof(ImpResultsBlock, count) == 48);
static_assert(offsetof(ImpResultsBlock, range) == 112);

template <class Block, int Arrays>
struct ResultStore {
    static constexpr int ArrayCount = Arrays;
    Block block;
    std::array<float, Arrays * SweepCapacity> values{};
    std::array<std::uint8_t, Arrays * SweepCapacity> invalid{};  // 1: the value in that slot is not valid

    float& at(int array, int point) { return values[static_cast<std::size_t>(array * SweepCapacity + point)]; }
    float at(int array, int point) const { return values[static_cast<std::size_t>(array * SweepCapacity + point)]; }
    bool valid(int array, int point) const {
        return invalid[static_cast<std::size_t>(array * SweepCapacity + point)] == 0;
    }
};
using FraResultStore = ResultStore<FraResultsBlock, FraArrayCount>;
using ImpResultStore = ResultStore<ImpResultsBlock, ImpArrayCount>;

inline FraResultStore FraResults;
inline ImpResultStore ImpResults;
