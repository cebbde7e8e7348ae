// The frequencies of a sweep: the point list of the frequency response, with its per-point amplitudes, the decade
// steps of both applications and the limits of their numeric settings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr int SweepCapacity = 1000;  // points of every list and result array
inline constexpr std::array<int, 5> PointsPerDecade{10, 15, 30, 45, 90};
inline constexpr int ProfileBins = 8;
// The lower bound of each amplitude bin, Hz; the last bin is 25 MHz alone.
inline constexpr std::array<float, ProfileBins> ProfileBinBounds{20, 100, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 2.5e7f};

#pragma pack(push, 4)
struct FraPoint {
    float amplitude = 0;  // V
    std::uint32_t reserved = 0;
    double frequency = 0;  // Hz
};

// Each bin's own generator amplitude, for a device whose response spans more than the converter can take at one.
struct FraAmplitudeProfileRecord {
    std::uint16_t selectedBin = 0;        // 0..8, 8 = all
    std::uint16_t interpolationMask = 0;  // bit b: a straight line inside bin b to the next bin's amplitude
    std::array<float, ProfileBins> amplitude{0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
    float allBins = 0.2f;
    std::array<std::uint8_t, 8> reserved{};
};
#pragma pack(pop)
static_assert(sizeof(FraPoint) == 16 && sizeof(FraAmplitudeProfileRecord) == 48);

inline FraAmplitudeProfileRecord FraAmplitudeProfile;

struct FraPointList {
    std::uint8_t kind = 0;  // always generated from the settings
    std::uint16_t count = 0;
    std::uint16_t capacity = SweepCapacity;
    std::vector<FraPoint> points;  // capacity points
};

// What a list is generated from.
struct FraPointSource {
    double start = 0;  // Hz
    double stop = 0;
    float amplitude = 0;  // V, when the profile is off
    int pointsPerDecadeIndex = 0;
};

// The amplitude limits, V, which the generator's load sets.
struct AmplitudeLimits {
    float lower = 0;
    float upper = 0;
};

// The list of the process, created on first use.
FraPointList& Fra_CreatePointList();
// Point i when it exists: any point below count, and the first slot even of an empty list.
FraPoint* Fra_GetPoint(FraPointList& list, int index);
void Fra_SetPoint(FraPointList& list, const FraPoint& point, int index);
// Kind 0 only; -1 for another kind.
int Fra_BuildPointList(FraPointList& list, int kind, const FraPointSource& source);
// Returns the number of points.
int Fra_GeneratePointList(FraPointList& list, const FraPointSource& source);

// The next frequency: P equal linear steps of each decade, up or down; 0 outside 0.1 Hz .. 100 MHz.
double Fra_DecadeStep(double frequency, int pointsPerDecade, bool downward);
// The signed step of the impedance sweep from a frequency, by the same rule.
double Imp_DecadeStep(double frequency, int pointsPerDecade, bool falling);

// Mode bit 0: the profile is on; bits 1..8: the interpolation mask. Writes only when the profile decides.
void Fra_ProfileAmplitude(float& out, float frequency, std::span<const float, ProfileBins> amplitudes, unsigned mode,
                          AmplitudeLimits limits);

double Fra_StartFreqMax();
double Fra_StopFreqMax();
double Fra_StartFreqMin();
double Fra_StopFreqMin();
double Imp_StartFreqMax();
double Imp_StopFreqMax();
double Imp_StartFreqMin();
double Imp_StopFreqMin();
double Imp_RefResistanceMax();
double Imp_RefResistanceMin();
// By the frequency response's load setting, which the impedance application shares.
float Fra_MaxAmplitude();
float Fra_MinAmplitude();
AmplitudeLimits Fra_AmplitudeLimits();
