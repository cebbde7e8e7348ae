// The generator's calibration data: its file, its grid, and the corrections that the driver adds to its codes.
#include "scope/awg/awg_calibration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/text.h"
#include "platform/files.h"
#include "scope/awg/awg_model.h"
#include "scope/hw/presence.h"
#include "scope/storage/system_info.h"

namespace {

constexpr const char* FailureText = "[Failure]";
constexpr const char* SuccessText = "[Success]";
constexpr float DcStep = 0.04f;
// The last point of set B is fixed at 2.5 V, since a full step from 2.48 V would give 2.52 V.
constexpr float SetBFirst = 1.0f, SetBLast = 2.5f;
constexpr float SmallOffsetUpTo = 1;

constexpr std::array<float, 8> SmallAmplitudes{0.02f, 0.04f, 0.06f, 0.08f, 0.10f, 0.12f, 0.14f, 0.159f};
constexpr std::array<float, 9> MiddleAmplitudes{0.16f, 0.20f, 0.40f, 0.60f, 0.80f, 1.00f, 1.20f, 1.40f, 1.59f};
constexpr std::array<float, 8> LargeAmplitudes{1.6f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f};
// Applies to the measurement only: the last middle point is driven at 1.599 V, while interpolation
// uses the grid's 1.59 V.
constexpr float MiddleRangeLastMeasured = 1.599f;

// The segment of the amplitude grid that holds an amplitude: the upper bounds of each segment but the last.
constexpr std::array<std::array<float, 7>, AwgRangeTypes> SegmentBounds{{
    {0.04f, 0.06f, 0.08f, 0.10f, 0.12f, 0.14f, 1e30f},
    {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f},
    {2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 1e30f},
}};

// Text beyond 19 characters is cut to leave room for the terminator. Bytes after the terminator
// keep their old content, so readers must stop at the first null.
void CopyText(std::array<char, 20>& field, std::string_view text) {
    const std::size_t length = std::min(text.size(), field.size() - 1);
    std::memcpy(field.data(), text.data(), length);
    field[length] = '\0';
}

std::string_view TextOf(const std::array<char, 20>& field) {
    return {field.data(), static_cast<std::size_t>(std::ranges::find(field, '\0') - field.begin())};
}

// An amplitude equal to a bound stays in the lower segment. In range type 1, 0.5 V passes 0.2 and
// 0.4 and stops at 0.6, giving segment 2, from 0.40 to 0.60 V.
int Awg_AmpSegment(int rangeType, float amplitude) {
    const auto& bounds = SegmentBounds[rangeType];
    int segment = 0;
    while (segment < static_cast<int>(bounds.size()) && amplitude > bounds[segment]) ++segment;
    // A segment needs the point after it as well, so the highest usable one is the point count
    // less two.
    const int last = static_cast<int>(Awg_CalAmplitudePoints(rangeType).size()) - 2;
    return std::min(segment, last);
}

// The line is not clamped, so an x outside x0..x1 is extrapolated. x0 and x1 must differ.
float Interpolate(float x, float x0, float x1, float y0, float y1) { return (y1 - y0) / (x1 - x0) * (x - x0) + y0; }

double Awg_AmpCorrection(const AwgCalBlock& block, int amplitudeCase, float amplitude) {
    const int rangeType = amplitudeCase % AwgRangeTypes;
    const auto points = Awg_CalAmplitudePoints(rangeType);
    const int segment = Awg_AmpSegment(rangeType, amplitude);
    const auto& corrections = block.amplitudeCorrection[amplitudeCase];
    // Corrections are whole codes, cut towards zero: 10 at 0.40 V and 13 at 0.60 V give 11.5 at
    // 0.5 V, which becomes 11; with both signs reversed it becomes -11.
    return std::trunc(Interpolate(amplitude, points[segment], points[segment + 1],
                                  static_cast<float>(corrections[segment]),
                                  static_cast<float>(corrections[segment + 1])));
}

// The grid point at or below the offset's size, stepped down from the last full segment.
int OffsetPoint(bool setB, float offset) {
    const float size = std::abs(offset);
    int point = setB ? AwgSetBPoints - 2 : AwgSetAPoints - 2;
    // These are the grid voltages of the starting points, 24 steps above 0 V and 37 steps above 1
    // V. They must change together with the point counts and the step.
    float value = setB ? 2.48f : 0.96f;
    // A size beyond the grid stays in the last segment, and the test for point 0 keeps the index
    // from going negative. In set A, 0.5 V steps down to 0.48 V, which is 12 steps.
    while (size < value && point != 0) {
        value -= DcStep;
        // Without rounding, the error of repeated subtraction would build up and could put an
        // offset that lies on a grid point into the wrong segment.
        Awg_RoundToDigits(value, 2);
        --point;
    }
    return point;
}

double Awg_OffsetCorrection(const AwgCalBlock& block, bool setB, int rangeType, float offset) {
    const bool negative = offset < 0;
    const int point = OffsetPoint(setB, offset);
    const float sign = negative ? -1.0f : 1.0f;
    // Both ends take the offset's sign, so a negative offset is interpolated between negative
    // voltages. For -0.5 V the ends are -0.48 and -0.52 V; corrections of 4 and 7 there give 5.5,
    // cut to 5.
    const float x0 = sign * Awg_CalDcPoint(setB, point), x1 = sign * Awg_CalDcPoint(setB, point + 1);
    const auto& row = setB ? std::span<const std::int32_t>(block.correctionB[negative].values[rangeType])
                           : std::span<const std::int32_t>(block.correctionA[negative].values[rangeType]);
    return std::trunc(Interpolate(offset, x0, x1, static_cast<float>(row[point]), static_cast<float>(row[point + 1])));
}

}  // namespace

// Selection 0 or 1 means that output alone; any other value means both.
bool Awg_CalSelects(int selection, int output) { return selection == output || (selection != 0 && selection != 1); }

// Gives the size only; callers apply the sign for the negative half.
float Awg_CalDcPoint(bool setB, int point) {
    if (!setB) return static_cast<float>(point) * DcStep;
    if (point == AwgSetBPoints - 1) return SetBLast;
    return SetBFirst + static_cast<float>(point) * DcStep;
}

std::span<const float> Awg_CalAmplitudePoints(int rangeType) {
    if (rangeType == 0) return SmallAmplitudes;
    return rangeType == 1 ? std::span<const float>(MiddleAmplitudes) : std::span<const float>(LargeAmplitudes);
}

float Awg_CalMeasuredAmplitude(int rangeType, int point) {
    const auto points = Awg_CalAmplitudePoints(rangeType);
    if (rangeType == 1 && point == static_cast<int>(points.size()) - 1) return MiddleRangeLastMeasured;
    return points[point];
}

// In each pair of tables, index 0 holds the aim codes and index 1 the real codes. The correction
// tables are indexed by the sign itself, 0 for positive and 1 for negative.
AwgCalDcEntry Awg_CalDcEntryOf(const AwgCalBlock& b, bool setB, bool negative, int rangeType, int point) {
    if (setB) {
        const auto& tables = negative ? b.aimRealNegativeB : b.aimRealPositiveB;
        return {tables[0].values[rangeType][point], tables[1].values[rangeType][point],
                b.correctionB[negative].values[rangeType][point]};
    }
    const auto& tables = negative ? b.aimRealNegativeA : b.aimRealPositiveA;
    return {tables[0].values[rangeType][point], tables[1].values[rangeType][point],
            b.correctionA[negative].values[rangeType][point]};
}

void Awg_CalStoreDc(AwgCalBlock& b, bool setB, bool negative, int rangeType, int point, std::int32_t aim,
                    std::int32_t real) {
    if (setB) {
        auto& tables = negative ? b.aimRealNegativeB : b.aimRealPositiveB;
        tables[0].values[rangeType][point] = aim;
        tables[1].values[rangeType][point] = real;
        // Derived here so that the three tables agree: aim 8000 and real 8012 store 12.
        b.correctionB[negative].values[rangeType][point] = real - aim;
    } else {
        auto& tables = negative ? b.aimRealNegativeA : b.aimRealPositiveA;
        tables[0].values[rangeType][point] = aim;
        tables[1].values[rangeType][point] = real;
        b.correctionA[negative].values[rangeType][point] = real - aim;
    }
}

void Awg_CalLoad() {
    // Zeroed first, so a missing file, or the part that a short file does not reach, leaves
    // corrections of zero.
    AwgCalData = {};
    if (const auto bytes = platform::ReadFile(AwgCalFile, sizeof AwgCalData)) {
        std::memcpy(&AwgCalData, bytes->data(), std::min(bytes->size(), sizeof AwgCalData));
    }
    Awg_CalDiscardFailed();
}

// Zeroes the tables of a block marked as failed, so its corrections come out as 0. The texts are
// carried over, so the status still says that the calibration failed.
void Awg_CalDiscardFailed() {
    for (AwgCalBlock& block : AwgCalData) {
        if (TextOf(block.status) != FailureText) continue;
        AwgCalBlock cleared{};
        cleared.firmware = block.firmware;
        cleared.version = block.version;
        cleared.status = block.status;
        block = cleared;
    }
}

// The file is the memory image of all blocks, so a change to the block's layout changes the
// meaning of files already saved.
bool Awg_CalSave() {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&AwgCalData);
    return platform::WriteFile(AwgCalFile, std::span(bytes, sizeof AwgCalData));
}

// Runs before measuring: the failure mark is on file first, so if the run breaks off, the next
// load discards that output's data. Success is marked only after every point is done.
void Awg_CalResetAndSave(int selection) {
    for (int output = 0; output < AwgOutputCount; ++output) {
        if (!Awg_CalSelects(selection, output)) continue;
        AwgCalBlock& block = AwgCalData[output];
        CopyText(block.status, FailureText);
        CopyText(block.firmware, FirmwareVersionText);
        CopyText(block.version, Format("V1.%d", static_cast<int>(HwPresence.laVersion.load())));
    }
    Awg_CalSave();
}

// Changes memory only. It follows the reset, whose new texts it keeps, and gives the searches
// empty tables to fill.
void Awg_CalClearTables(int selection) {
    for (int output = 0; output < AwgOutputCount; ++output) {
        if (!Awg_CalSelects(selection, output)) continue;
        AwgCalBlock& block = AwgCalData[output];
        AwgCalBlock cleared{};
        cleared.firmware = block.firmware;
        cleared.version = block.version;
        cleared.status = block.status;
        block = cleared;
    }
}

// The mark reaches the file only with the next Awg_CalSave.
void Awg_CalMarkSuccess(int selection) {
    for (int output = 0; output < AwgOutputCount; ++output) {
        if (Awg_CalSelects(selection, output)) CopyText(AwgCalData[output].status, SuccessText);
    }
}

std::string Awg_CalStatusText(int output) { return std::string(TextOf(AwgCalData[output].status)); }

std::int32_t Awg_CalNominalDcCode(bool setB, int rangeType, float volts) {
    // Set B follows set A in the numbering of the cases: range type 1 becomes case 4.
    return static_cast<std::int32_t>(Awg_NominalOffsetCode(rangeType + (setB ? AwgRangeTypes : 0), volts));
}

std::int32_t Awg_CalNominalAmplitudeCode(int amplitudeCase, float volts) {
    return static_cast<std::int32_t>(Awg_NominalAmplitudeCode(amplitudeCase, volts, false));
}

// The aim is the nominal code of the grid voltage; the real code is that of the offset now set on
// the output, plus the correction found. Call it while the output still has the offset of the
// search.
AwgCalDcCodes Awg_CalDcCodes(int output, bool setB, int rangeType, int point, int correction, bool negative) {
    const float target = (negative ? -1.0f : 1.0f) * Awg_CalDcPoint(setB, point);
    return {.aim = Awg_CalNominalDcCode(setB, rangeType, target),
            .real = Awg_CalNominalDcCode(setB, rangeType, Awg_Output(output).offset) + correction};
}

// The amplitude picks the range type and the offset's size picks the set, and both corrections
// depend on both choices. Range type 1 with an offset of -1.5 V uses amplitude case 4 and the
// negative table of set B.
AwgLevelCorrections Awg_LevelCorrections(int output) {
    const AwgChannelSettings& s = Awg_Output(output);
    const AwgCalBlock& block = AwgCalData[output];
    const float amplitude = Awg_SourceAmplitude(s), offset = Awg_SourceOffset(s);
    const int rangeType = Awg_RangeType(amplitude);
    // Exactly 1 V, of either sign, still belongs to set A.
    const bool setB = std::abs(offset) > SmallOffsetUpTo;
    const int amplitudeCase = rangeType + (setB ? AwgRangeTypes : 0);
    return {.amplitude = Awg_AmpCorrection(block, amplitudeCase, amplitude),
            .offset = Awg_OffsetCorrection(block, setB, rangeType, offset)};
}
