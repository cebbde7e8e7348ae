// Register words of the generator. The precision of each step is part of the result: the carrier and deviation
// increments are double, the modulation increment, the phases and the AM words single precision.
#include "scope/awg/awg_words.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Scales to the 32 fraction bits of the carrier and deviation increments; the constant below does
// the same for the 27 bits of the modulation increment.
constexpr double TwoTo32 = 4294967296.0;
constexpr float TwoTo27 = 134217728.0f;
constexpr float PhaseScale = 65536;  // the phase words have 16 fraction bits
constexpr float FullTurn = 360;
constexpr std::uint32_t FewestPoints = 10;
constexpr float AmUnit = 65536;
constexpr std::uint32_t AmMask = 0x3FFFF;
constexpr double SmoothModulationAbove = 5000;  // Hz

// Points of a square wave under FM or sweep, by frequency from the top (each bound inclusive).
struct PointBand {
    double from;
    std::uint32_t points;
};
// Must stay sorted from the highest frequency down, because the search takes the first band whose
// bound is reached: 2 MHz gets 20 points.
constexpr std::array SweptSquarePoints{PointBand{5e6, 10},    PointBand{1e6, 20},    PointBand{500e3, 100},
                                       PointBand{100e3, 200}, PointBand{10e3, 1000}, PointBand{5e3, 10000}};
constexpr std::uint32_t SlowSweptSquarePoints = 16000;

constexpr std::array<double, AwgNoiseRateCount> NoiseRates{10e6, 5e6, 1e6, 500e3, 100e3, 50e3, 10e3, 5e3, 1e3};

// Source levels: the settings into 50 ohms are half of what the source makes.
constexpr float FiftyOhmFactor = 2;
constexpr int LevelDecimals = 3;
// Kept in single precision like the amplitudes compared with them. 0.16f lies slightly below the
// double 0.16, so a double bound would put a setting of exactly 0.16 V into the small range.
constexpr float SmallAmplitudeBelow = 0.16f, MiddleAmplitudeBelow = 1.6f;
constexpr float SmallOffsetUpTo = 1;  // V, within which the offset is small
// Cases 0 to 2 are the range types with a small offset, and 3 to 5 the same types with a large
// one.
constexpr int LargeOffsetCases = 3;
constexpr std::uint32_t LargestCode = 65535;

// code = (Va - from) / span x codes + base, for each amplitude case.
struct AmplitudeMap {
    double from, span, codes, base;
};
// The index is the amplitude case. In case 1, 0.16 V gives 34406 and 1.59 V gives 34406 + 14746 =
// 49152.
constexpr std::array<AmplitudeMap, 6> AmplitudeMaps{{
    {0.02, 0.139, 17000, 35000},
    {0.16, 1.43, 14746, 34406},
    {1.6, 3.4, 5750, 35500},
    {0.02, 0.139, 2415, 33520},
    {0.16, 4.84, 8185, 33065},
    {0.16, 4.84, 8185, 33065},
}};
constexpr std::array<AmplitudeMap, 6> NoiseAmplitudeMaps{{
    {0.02, 0.139, 14900, 34900},
    {0.16, 1.43, 13410, 34240},
    {1.6, 3.4, 5380, 35300},
    {0.02, 0.139, 2160, 32990},
    {0.16, 4.84, 7659, 33021},
    {0.16, 4.84, 7659, 33021},
}};
// code = Vo / divisor x codes + base, by amplitude case.
struct OffsetMap {
    double divisor, codes, base;
};
// The base is the code for zero offset. In case 0, 1 V gives 30082 + 32768 = 62850; the
// large-offset cases divide by 3 to cover more volts.
constexpr std::array<OffsetMap, 6> OffsetMaps{{
    {1, 30082, 32768},
    {1, 30481, 32100},
    {3, 15174, 32150},
    {3, 15227, 32768},
    {3, 15174, 32150},
    {3, 15174, 32150},
}};

}  // namespace

// Divides by ten until one digit is left, then scales it back: 60 kHz gives 3333 samples and so
// 3000 points. At 30 MHz there are 6 samples, a single digit, which becomes the minimum of 10.
std::uint32_t Awg_PointsFromFrequency(double frequency) {
    double samples = std::abs(AwgClock / frequency);
    // Written as a negated comparison so that NaN is capped too, along with the infinity from a
    // frequency of 0. 16384 then rounds down to 10,000.
    if (!(samples < AwgLargestTable)) samples = AwgLargestTable;
    auto n = static_cast<std::uint32_t>(samples);
    std::uint32_t scale = 1;
    while (n > 9) {
        n /= 10;
        scale *= 10;
    }
    return scale == 1 ? FewestPoints : n * scale;
}

// A square wave under sweep or FM takes its points from the fixed bands, chosen by the set
// frequency; everything else follows the samples per period. In rate mode 1 an arbitrary wave uses
// its own frequency.
std::uint32_t Awg_CarrierPoints(const AwgChannelSettings& s) {
    const auto w = AwgWaveform{s.waveform};
    const bool fm = s.modulation.on && AwgModType{s.modulation.type} == AwgModType::Fm;
    if (w == AwgWaveform::Square && (s.sweep.on || fm)) {
        for (const PointBand& band : SweptSquarePoints) {
            if (s.frequency >= band.from) return band.points;
        }
        return SlowSweptSquarePoints;
    }
    return Awg_PointsFromFrequency(w == AwgWaveform::Arbitrary && s.rateMode == 1 ? s.arbFrequency : s.frequency);
}

AwgCarrierWords Awg_ComputeCarrierWords(const AwgChannelSettings& s) {
    double f = s.sweep.on ? s.sweep.centre : s.frequency;
    if (AwgWaveform{s.waveform} == AwgWaveform::Arbitrary && s.rateMode == 1) f = s.arbFrequency;
    AwgCarrierWords words;
    words.points = Awg_CarrierPoints(s);
    // The frequency at which the table advances one point per clock, so f / unit is points per
    // clock and unit / f is clocks per point.
    const double unit = AwgClock / 1 / words.points;
    // At 30 MHz there are 10 points and the unit is 20 MHz, so the step is 1.5: high word 1, low
    // word 0x80000000.
    const auto increment = static_cast<std::uint64_t>(f / unit * TwoTo32);
    words.incrementHigh = static_cast<std::uint32_t>(increment >> 32);
    words.incrementLow = static_cast<std::uint32_t>(increment);
    // Eight fraction bits: 1 kHz with 10,000 points lasts 20 ticks a point, 5120 here, split into
    // 20 whole and 0 fraction.
    const auto duration = static_cast<std::uint32_t>(static_cast<float>(unit / f * 256));
    words.durationWhole = duration >> 8;
    words.durationFraction = duration & 0xFF;
    return words;
}

// Turns an angle into a table position. With 10 points, 90 degrees is point 2.5 and the word
// 163840. A negative angle gets one full turn added, so -90 becomes 270 degrees and point 7.5.
std::uint32_t Awg_PhaseWord(float degrees, std::uint32_t points) {
    if (degrees < 0) degrees += FullTurn;
    const float turn = degrees / (FullTurn / static_cast<float>(points));
    return static_cast<std::uint32_t>(static_cast<double>(turn) * PhaseScale);
}

// Sweep is tested first and wins over the modulation type. FSK falls to the default, since it
// switches between two frequencies like a square wave.
AwgModShape Awg_ModShape(const AwgChannelSettings& s) {
    if (s.sweep.on) return s.sweep.logarithmic ? AwgModShape::LogSweep : AwgModShape::Ramp;
    switch (AwgModType{s.modulation.type}) {
    case AwgModType::Am: return AwgModShape{s.modulation.amShape};
    case AwgModType::Fm: return AwgModShape{s.modulation.fmShape};
    default: return AwgModShape::Square;
    }
}

// A sweep repeats once per sweep time, so its rate is the reciprocal: 0.5 s gives 2 Hz.
double Awg_ModRate(const AwgChannelSettings& s) {
    if (s.sweep.on) return 1 / s.sweep.time;
    switch (AwgModType{s.modulation.type}) {
    case AwgModType::Am: return s.modulation.amFrequency;
    case AwgModType::Fm: return s.modulation.fmFrequency;
    default: return s.modulation.fskRate;
    }
}

AwgModWords Awg_ComputeModWords(const AwgChannelSettings& s) {
    AwgModWords words;
    float rate = 0;
    if (s.sweep.on)
        rate = 1 / static_cast<float>(s.sweep.time);
    else if (AwgModType{s.modulation.type} == AwgModType::Am)
        rate = static_cast<float>(s.modulation.amFrequency);
    else if (AwgModType{s.modulation.type} == AwgModType::Fm)
        rate = static_cast<float>(s.modulation.fmFrequency);
    else if (AwgModType{s.modulation.type} == AwgModType::Fsk)
        rate = static_cast<float>(s.modulation.fskRate);
    // With 1000 points the unit is 200 kHz, so a rate of 1 kHz advances 0.005 points a clock,
    // giving the word 671088. Computing this in double could change the last bits.
    const float unit = static_cast<float>(AwgClock) / 1 / static_cast<float>(words.points);
    words.increment = static_cast<std::uint32_t>(rate / unit * TwoTo27);
    return words;
}

// Just the sine shapes of AM and FM have a start phase; other combinations start at 0.
std::uint32_t Awg_ModPhaseWord(const AwgChannelSettings& s) {
    const AwgModulationSettings& m = s.modulation;
    float phase = 0;
    if (AwgModType{m.type} == AwgModType::Am && AwgModShape{m.amShape} == AwgModShape::Sine) phase = m.amPhase;
    if (AwgModType{m.type} == AwgModType::Fm && AwgModShape{m.fmShape} == AwgModShape::Sine) phase = m.fmPhase;
    return Awg_PhaseWord(phase, AwgModPoints);
}

// Modulation is tested before sweep and before the noise waveform. A sweep runs in FM mode because
// it too is a swing around a frequency.
AwgMode Awg_ModeOf(const AwgChannelSettings& s) {
    if (s.modulation.on) {
        switch (AwgModType{s.modulation.type}) {
        case AwgModType::Am: return AwgMode::Am;
        case AwgModType::Fm: return AwgMode::Fm;
        case AwgModType::Fsk: return AwgMode::Fsk;
        default: return AwgMode::Table;
        }
    }
    if (s.sweep.on) return AwgMode::Fm;
    return AwgWaveform{s.waveform} == AwgWaveform::Noise ? AwgMode::Noise : AwgMode::Table;
}

// An index past the end gives the last rate, 1 kHz.
double Awg_NoiseRate(std::uint8_t index) { return NoiseRates[std::min<std::size_t>(index, NoiseRates.size() - 1)]; }

// 65536 stands for a factor of 1. Depth 100 % gives gain 65536 and bias 0; 50 % gives 32768 and
// 16384. Above 100 % the bias is negative, so it is cast through a signed integer and masked to 18
// bits of two's complement: 120 % gives 255591.
AwgAmWords Awg_AmWordsOf(float depthPercent) {
    const float depth = depthPercent / 100;
    return {static_cast<std::uint32_t>(static_cast<std::int32_t>(depth * AmUnit)) & AmMask,
            static_cast<std::uint32_t>(static_cast<std::int32_t>((1 - depth) * 0.5f * AmUnit)) & AmMask};
}

// Modulation takes precedence over sweep, whose swing is half the span to either side. The point
// count must be the one used for the carrier increment, as both words count table points per
// clock.
std::uint64_t Awg_DeviationWordOf(const AwgChannelSettings& s, std::uint32_t carrierPoints) {
    const auto type = AwgModType{s.modulation.type};
    double swing = 0;
    if (s.sweep.on && !s.modulation.on)
        swing = s.sweep.span / 2;
    else if (s.modulation.on && type == AwgModType::Fm)
        swing = s.modulation.fmDeviation;
    else if (s.modulation.on && type == AwgModType::Fsk)
        swing = s.modulation.fskHopFrequency;
    else
        return 0;
    const double unit = AwgClock / static_cast<double>(static_cast<float>(0 + 1)) / carrierPoints;
    // A sweep from a higher frequency down has a negative swing: the word holds it in two's complement, which the
    // phase adder's wrap-around turns into a falling frequency.
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(swing / unit * TwoTo32));
}

// ---- Levels

float Awg_SourceAmplitude(const AwgChannelSettings& s) {
    float volts = s.highImpedance ? s.amplitude : s.amplitude * FiftyOhmFactor;
    Awg_RoundToDigits(volts, LevelDecimals);
    return volts;
}

float Awg_SourceOffset(const AwgChannelSettings& s) {
    float volts = s.highImpedance ? s.offset : s.offset * FiftyOhmFactor;
    Awg_RoundToDigits(volts, LevelDecimals);
    return volts;
}

// The bounds belong to the upper range: 0.16 V is type 1 and 1.6 V is type 2.
int Awg_RangeType(float sourceAmplitude) {
    if (sourceAmplitude < SmallAmplitudeBelow) return 0;
    return sourceAmplitude < MiddleAmplitudeBelow ? 1 : 2;
}

// Picks the case first, since it selects both code maps. At high impedance, 0.5 V with a 2 V
// offset is type 1 plus 3, case 4, with amplitude code 33639 and offset code 42266. An amplitude
// of 0.1 V with that offset sets both range bits.
AwgLevelCodes Awg_LevelCodesOf(const AwgChannelSettings& s, AwgLevelCorrections corrections) {
    const float amplitude = Awg_SourceAmplitude(s), offset = Awg_SourceOffset(s);
    const int range = Awg_RangeType(amplitude);
    const bool largeOffset = std::abs(offset) > SmallOffsetUpTo;
    AwgLevelCodes codes;
    codes.amplitudeCase = range + (largeOffset ? LargeOffsetCases : 0);
    codes.smallRange = range == 0;
    codes.largeRange = largeOffset || range == 2;

    const bool noise = AwgWaveform{s.waveform} == AwgWaveform::Noise;
    const double nominal = Awg_NominalAmplitudeCode(codes.amplitudeCase, amplitude, noise);
    // The sum is kept in the DAC's 16 bits, as the offset's is.
    codes.amplitudeCode = static_cast<std::uint32_t>(
        std::clamp(std::trunc(std::max(nominal, 0.0)) + std::trunc(corrections.amplitude), 0.0, double{LargestCode}));

    // Code and correction are truncated separately before they are added, so a correction smaller
    // than one code has no effect.
    const double offsetCode = std::trunc(Awg_NominalOffsetCode(codes.amplitudeCase, offset));
    codes.offsetCode =
        static_cast<std::uint32_t>(std::clamp(offsetCode + std::trunc(corrections.offset), 0.0, double{LargestCode}));
    return codes;
}

// The case must be 0 to 5, as it indexes the map unchecked. The result may be fractional or
// outside the DAC's range; the caller truncates and clamps.
double Awg_NominalAmplitudeCode(int amplitudeCase, double sourceAmplitude, bool noise) {
    const AmplitudeMap& map = (noise ? NoiseAmplitudeMaps : AmplitudeMaps)[amplitudeCase];
    return (sourceAmplitude - map.from) / map.span * map.codes + map.base;
}

double Awg_NominalOffsetCode(int amplitudeCase, double sourceOffset) {
    const OffsetMap& map = OffsetMaps[amplitudeCase];
    return sourceOffset / map.divisor * map.codes + map.base;
}

// Cases 0 and 3 are the small range, and 2 to 5 the large one. These two must agree with the bits
// set in Awg_LevelCodesOf.
bool Awg_CaseSmallRange(int amplitudeCase) { return amplitudeCase % LargeOffsetCases == 0; }
bool Awg_CaseLargeRange(int amplitudeCase) { return amplitudeCase >= LargeOffsetCases || amplitudeCase == 2; }

// Lists how long a point lasts as the modulating value runs from -1 to just under 1. For FSK,
// entry 0 holds the carrier's duration and the rest the hop frequency's.
std::vector<AwgPeriodEntry> Awg_BuildPeriodTable(const AwgChannelSettings& s, std::uint32_t carrierPoints) {
    constexpr double TicksFraction = 256;
    constexpr std::uint32_t StoppedWhole = 0x3FFFFFF;  // where the frequency would be zero
    const double unit = AwgClock / carrierPoints, f = s.frequency;
    const bool fsk = s.modulation.on && AwgModType{s.modulation.type} == AwgModType::Fsk;
    double swing = s.sweep.on && !s.modulation.on ? s.sweep.span / 2 : s.modulation.fmDeviation;
    if (fsk) swing = s.modulation.fskHopFrequency;
    std::vector<AwgPeriodEntry> entries(AwgPeriodEntries);
    for (int i = 0; i < AwgPeriodEntries; ++i) {
        double ticks = 0;
        if (fsk) {
            ticks = (i == 0 ? unit / f : unit / swing) * TicksFraction;
        } else {
            // Entry 512 is the unmodulated middle. At 1 MHz with 200 points and a 500 kHz swing,
            // entry 0 runs at 500 kHz and lasts 2 ticks, and entry 512 lasts 1.
            const double m = -1 + i / 512.0;
            // At the lowest point a swing equal to the frequency leaves 0 Hz, so the division
            // below would have no finite result.
            if (i == 0 && swing == f) {
                entries[i] = {StoppedWhole, 0};
                continue;
            }
            ticks = 1 / (f / unit * (swing / f * m + 1)) * TicksFraction;
        }
        // A swing larger than the frequency makes the duration negative. That, like a non-finite
        // value, cannot be converted to unsigned, so the entry becomes 0.
        const auto v = std::isfinite(ticks) && ticks > 0 ? static_cast<std::uint64_t>(ticks) : 0;
        entries[i] = {static_cast<std::uint32_t>(v >> 8), static_cast<std::uint32_t>(v & 0xFF)};
    }
    return entries;
}
