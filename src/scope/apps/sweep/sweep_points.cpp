/*
 * Turns a start, a stop and a points-per-decade setting into the list of frequencies a sweep
 * visits, with a generator amplitude for each. Fra_BuildPointList passes to Fra_GeneratePointList,
 * which walks with Fra_DecadeStep, asks Fra_ProfileAmplitude for the amplitude and stores through
 * Fra_SetPoint. The load setting and the amplitude profile are read from shared settings when a
 * list is generated, so a list already built does not follow later changes.
 */
#include "scope/apps/sweep/sweep_points.h"

#include <algorithm>
#include <cmath>

#include "scope/storage/setup/sweep_settings.h"

namespace {

constexpr double LowestDecade = 0.1;  // Hz
constexpr double DecadeSpan = 9;      // a decade from D to 10 D is 9 D wide
constexpr int Decades = 9;            // 0.1 Hz .. 100 MHz
constexpr double HighestFrequency = 25e6;
constexpr double FraLowestFrequency = 20;
constexpr double ImpLowestFrequency = 10;
constexpr double LargestReference = 1e7;  // ohm
constexpr double SmallestReference = 1;
constexpr float HighZMaxAmplitude = 5, FiftyOhmMaxAmplitude = 2.5f;        // V
constexpr float HighZMinAmplitude = 0.01f, FiftyOhmMinAmplitude = 0.005f;  // V
constexpr int LastBin = ProfileBins - 1;

// The base D of the decade that holds f: upward D <= f < 10 D, downward D < f <= 10 D. None outside the range.
std::optional<double> DecadeBase(double frequency, bool downward) {
    // The two directions close the interval at opposite ends, so a walk takes the same step size
    // both ways. With 10 points per decade, 1000 Hz goes up by 900 to 1900, but down by 90 to 910.
    double base = LowestDecade;
    for (int decade = 0; decade < Decades; ++decade, base *= 10) {
        const bool inside =
            downward ? frequency > base && frequency <= base * 10 : frequency >= base && frequency < base * 10;
        if (inside) return base;
    }
    return std::nullopt;
}

// Searches from the top, so the highest bound not above the frequency wins: 150 Hz gives bin 1.
// Below 20 Hz the answer is bin 0.
int BinOf(float frequency) {
    if (frequency <= ProfileBinBounds[0]) return 0;
    for (int bin = LastBin; bin > 0; --bin) {
        if (frequency >= ProfileBinBounds[static_cast<std::size_t>(bin)]) return bin;
    }
    return 0;
}

float Clamp(float value, AmplitudeLimits limits) {
    if (value > limits.upper) return limits.upper;
    if (value < limits.lower) return limits.lower;
    return value;
}

unsigned ProfileMode() {
    // Interpolation mask 5 with the profile on becomes 5 * 2 + 1 = 11.
    return (FraSettings.amplitudeProfileOn ? 1u : 0u) | static_cast<unsigned>(FraAmplitudeProfile.interpolationMask)
                                                            << 1;
}

}  // namespace

FraPointList& Fra_CreatePointList() {
    static FraPointList list{.points = std::vector<FraPoint>(SweepCapacity)};
    return list;
}

FraPoint* Fra_GetPoint(FraPointList& list, int index) {
    const int last = std::max(list.count - 1, 0);
    if (index < 0 || index > last || static_cast<std::size_t>(index) >= list.points.size()) return nullptr;
    return &list.points[static_cast<std::size_t>(index)];
}

void Fra_SetPoint(FraPointList& list, const FraPoint& point, int index) {
    if (FraPoint* slot = Fra_GetPoint(list, index)) *slot = point;
}

int Fra_BuildPointList(FraPointList& list, int kind, const FraPointSource& source) {
    if (kind != 0) return -1;
    return Fra_GeneratePointList(list, source);
}

int Fra_GeneratePointList(FraPointList& list, const FraPointSource& source) {
    // Fra_SetPoint drops writes at or beyond count, so count is opened to the full capacity while
    // storing and set to the true number at the end.
    list.count = list.capacity;
    const int perDecade = PointsPerDecade[static_cast<std::size_t>(std::clamp(source.pointsPerDecadeIndex, 0, 4))];
    const unsigned mode = ProfileMode();
    const AmplitudeLimits limits = Fra_AmplitudeLimits();
    int stored = 0;
    const auto store = [&](double frequency) {
        FraPoint point{.amplitude = source.amplitude, .frequency = frequency};
        Fra_ProfileAmplitude(point.amplitude, static_cast<float>(frequency), FraAmplitudeProfile.amplitude, mode,
                             limits);
        Fra_SetPoint(list, point, stored);
        if (stored < list.capacity) ++stored;
    };
    store(source.start);
    if (source.start != source.stop) {
        const bool downward = source.start > source.stop;
        // Reaching the stop ends the walk as passing it does, so the stop is stored once, by the
        // call after the loop.
        const auto beyond = [&](double next) { return downward ? next <= source.stop : next >= source.stop; };
        // Every frequency between the ends has passed through single precision.
        double next = static_cast<float>(Fra_DecadeStep(source.start, perDecade, downward));
        // Zero means the step left the known decades; going up, it would otherwise be stored again
        // and again. The last slot stays reserved for the stop frequency. From 20 Hz up with 10
        // points per decade the walk gives 20, 29, 38 and so on to 92, 101, then 191.
        while (!beyond(next) && next != 0 && stored < list.capacity - 1) {
            store(next);
            next = static_cast<float>(Fra_DecadeStep(next, perDecade, downward));
        }
        store(source.stop);
    }
    list.count = static_cast<std::uint16_t>(stored);
    return stored;
}

double Fra_DecadeStep(double frequency, int pointsPerDecade, bool downward) {
    const auto base = DecadeBase(frequency, downward);
    if (!base || pointsPerDecade <= 0) return 0;
    const double step = DecadeSpan * *base / pointsPerDecade;
    return downward ? frequency - step : frequency + step;
}

// Unlike Fra_DecadeStep this returns the change and not the new frequency, so 0 here means no
// movement.
double Imp_DecadeStep(double frequency, int pointsPerDecade, bool falling) {
    const auto base = DecadeBase(frequency, falling);
    if (!base || pointsPerDecade <= 0) return 0;
    const double step = DecadeSpan * *base / pointsPerDecade;
    return falling ? -step : step;
}

void Fra_ProfileAmplitude(float& out, float frequency, std::span<const float, ProfileBins> amplitudes, unsigned mode,
                          AmplitudeLimits limits) {
    // With the profile off the caller's amplitude stays, so it must be set beforehand; it is not
    // clamped here.
    if (!(mode & 1)) return;
    const int bin = BinOf(frequency);
    const auto b = static_cast<std::size_t>(bin);
    float value = amplitudes[b];
    const unsigned mask = mode >> 1;
    if (frequency < ProfileBinBounds[LastBin] && bin < LastBin && (mask & (1u << bin))) {
        // Both ends are clamped first, so the line joins amplitudes the load allows. In bin 1,
        // from 0.2 V to 0.4 V, 550 Hz gives 0.2 + 450 * 0.2 / 900 = 0.3 V.
        value = Clamp(value, limits);
        const float next = Clamp(amplitudes[b + 1], limits);
        value = value +
                (frequency - ProfileBinBounds[b]) * (next - value) / (ProfileBinBounds[b + 1] - ProfileBinBounds[b]);
    }
    out = Clamp(value, limits);
}

double Fra_StartFreqMax() { return HighestFrequency; }
double Fra_StopFreqMax() { return HighestFrequency; }
double Fra_StartFreqMin() { return FraLowestFrequency; }
double Fra_StopFreqMin() { return FraLowestFrequency; }
double Imp_StartFreqMax() { return HighestFrequency; }
double Imp_StopFreqMax() { return HighestFrequency; }
double Imp_StartFreqMin() { return ImpLowestFrequency; }
double Imp_StopFreqMin() { return ImpLowestFrequency; }
double Imp_RefResistanceMax() { return LargestReference; }
double Imp_RefResistanceMin() { return SmallestReference; }
float Fra_MaxAmplitude() { return FraSettings.highImpedance ? HighZMaxAmplitude : FiftyOhmMaxAmplitude; }
float Fra_MinAmplitude() { return FraSettings.highImpedance ? HighZMinAmplitude : FiftyOhmMinAmplitude; }
AmplitudeLimits Fra_AmplitudeLimits() { return {Fra_MinAmplitude(), Fra_MaxAmplitude()}; }
