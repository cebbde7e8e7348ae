// What can be measured, and on what. The numbers are stored in setups.
#pragma once

#include <cstdint>

enum class MeasItemId : std::uint8_t {
    PeakToPeak,
    Max,
    Min,
    Amplitude,
    High,
    Low,
    Mean,
    CycleMean,
    Rms,
    CycleRms,
    Area,
    CycleArea,
    RiseOvershoot,
    FallOvershoot,
    RisePreshoot,
    FallPreshoot,
    Frequency,
    Period,
    RiseTime,
    FallTime,
    PositiveWidth,
    NegativeWidth,
    DutyCycle,
    PositivePulses,
    NegativePulses,
    PositiveEdges,
    NegativeEdges,
    PercentFlicker,
    FlickerIndex,
    DigitalFrequency,
    DigitalPeriod,
    DigitalPositiveWidth,
    DigitalNegativeWidth,
    DigitalDutyCycle,
    // Delays: from the first source's first Rising or Falling edge to the second source's First or Last such edge.
    DelayFrr,
    DelayFrf,
    DelayFfr,
    DelayFff,
    DelayLrr,
    DelayLrf,
    DelayLfr,
    DelayLff,
    Phase,
};
inline constexpr int MeasItemCount = 43;
static_assert(static_cast<int>(MeasItemId::Phase) == MeasItemCount - 1);

// The menu list that an item belongs to.
enum class MeasItemGroup : std::uint8_t { None, Amplitude, Time, TwoSource };

// Up to Math the numbers are those of TraceSource. A digital channel has one code as the first source of an item and
// another as the second.
enum class MeasSource : std::uint8_t {
    Ch1,
    Ch2,
    Ch3,
    Ch4,
    Ref1,
    Ref2,
    Ref3,
    Ref4,
    Math,
    D0 = 9,
    D15 = 24,
    None = 25,
    SecondD0 = 26,
    SecondD15 = 41,
};
