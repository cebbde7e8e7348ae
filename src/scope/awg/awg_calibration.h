// The output calibration of the generator: for each output, offset corrections at fixed DC points for three amplitude
// range types, and amplitude corrections at fixed amplitudes for six amplitude cases, with the file CalAwgInfo.dat that
// holds them byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "scope/awg/awg_words.h"

inline constexpr int AwgRangeTypes = 3;
inline constexpr int AwgAmplitudeCases = 6;
inline constexpr int AwgSetAPoints = 26;  // 0.00 to 1.00 V by 0.04 V
inline constexpr int AwgSetBPoints = 39;  // 1.00 to 2.48 V by 0.04 V, then 2.50 V
inline constexpr int AwgAmplitudePoints = 9;
inline constexpr int AwgWideSetBPoints = 21;  // of range type 2, which ends at 1.80 V
inline constexpr const char* AwgCalFile = "/home/dso/CalAwgInfo.dat";
inline constexpr const char* AwgCalReport = "/home/dso/CalAwgInfo.csv";

#pragma pack(push, 4)
template <int Points>
struct AwgDcTables {
    std::array<std::array<std::int32_t, Points>, AwgRangeTypes> values{};
};
using AwgAmplitudeTable = std::array<std::array<std::int32_t, AwgAmplitudePoints>, AwgAmplitudeCases>;

struct AwgCalBlock {
    std::array<char, 20> firmware{};
    std::array<char, 20> version{};
    std::array<char, 20> status{};
    // Corrections, then aim and real codes: [positive, negative] of each set.
    std::array<AwgDcTables<AwgSetAPoints>, 2> correctionA{};
    std::array<AwgDcTables<AwgSetBPoints>, 2> correctionB{};
    std::array<AwgDcTables<AwgSetAPoints>, 2> aimRealPositiveA{};  // aim, then real, of the positive points
    std::array<AwgDcTables<AwgSetAPoints>, 2> aimRealNegativeA{};
    std::array<AwgDcTables<AwgSetBPoints>, 2> aimRealPositiveB{};
    std::array<AwgDcTables<AwgSetBPoints>, 2> aimRealNegativeB{};
    AwgAmplitudeTable amplitudeCorrection{};
    AwgAmplitudeTable amplitudeAim{};
    AwgAmplitudeTable amplitudeReal{};
    std::uint32_t unused = 0;
};
#pragma pack(pop)
static_assert(offsetof(AwgCalBlock, correctionA) == 60 && offsetof(AwgCalBlock, correctionB) == 684);
static_assert(offsetof(AwgCalBlock, aimRealPositiveA) == 1620 && offsetof(AwgCalBlock, aimRealPositiveB) == 2868);
static_assert(offsetof(AwgCalBlock, amplitudeCorrection) == 4740 && offsetof(AwgCalBlock, amplitudeReal) == 5172);
static_assert(sizeof(AwgCalBlock) == 5392);

using AwgCalImage = std::array<AwgCalBlock, AwgOutputCount>;
static_assert(sizeof(AwgCalImage) == 10784);
inline AwgCalImage AwgCalData{};

// The selection of a calibration: output 1, output 2, or any other value for both, output 1 first.
inline constexpr int AwgCalBoth = 2;
bool Awg_CalSelects(int selection, int output);

// The grid: the DC value of a point of set A or B (positive; the negative points are its negation), and the
// amplitudes of a range type, eight or nine of them.
float Awg_CalDcPoint(bool setB, int point);
std::span<const float> Awg_CalAmplitudePoints(int rangeType);
// The amplitude at which a point is measured: the last point of the middle range is measured just below its end.
float Awg_CalMeasuredAmplitude(int rangeType, int point);

// One DC point of a block: its aim code, real code and correction.
struct AwgCalDcEntry {
    std::int32_t aim = 0, real = 0, correction = 0;
};
AwgCalDcEntry Awg_CalDcEntryOf(const AwgCalBlock& block, bool setB, bool negative, int rangeType, int point);
// Stores a point found at `real` for a target of code `aim`; the correction is their difference.
void Awg_CalStoreDc(AwgCalBlock& block, bool setB, bool negative, int rangeType, int point, std::int32_t aim,
                    std::int32_t real);

void Awg_CalLoad();
void Awg_CalDiscardFailed();
bool Awg_CalSave();
void Awg_CalResetAndSave(int selection);
void Awg_CalClearTables(int selection);
void Awg_CalMarkSuccess(int selection);
std::string Awg_CalStatusText(int output);

// Nominal codes of a DC value and an amplitude, by the maps that the driver programs with.
std::int32_t Awg_CalNominalDcCode(bool setB, int rangeType, float volts);
std::int32_t Awg_CalNominalAmplitudeCode(int amplitudeCase, float volts);
// A DC point found at a correction: the aim code of its listed target (negated for the negative list) and the real
// code of the output's offset setting plus the correction, both by the set's and range type's map.
struct AwgCalDcCodes {
    std::int32_t aim = 0, real = 0;
};
AwgCalDcCodes Awg_CalDcCodes(int output, bool setB, int rangeType, int point, int correction, bool negative);

// The corrections at the output's present amplitude and offset, interpolated between the grid's points; 0 without
// calibration data.
AwgLevelCorrections Awg_LevelCorrections(int output);
