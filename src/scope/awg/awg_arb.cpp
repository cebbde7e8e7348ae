/*
 * Holds the editing of each output's arbitrary waveform, a table of 14-bit codes that is changed
 * in place. Points are named from 1, while the tables and the undo copy are indexed from 0, so
 * each access subtracts one. Most operations first copy the table into the undo buffer and then
 * limit their range to the waveform; copying, scaling, inserting and deleting also read their
 * source points from that buffer. Volts become codes through the output's amplitude and offset.
 * Nothing here sends the table to the output: the caller does that after an edit.
 */
#include "scope/awg/awg_arb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "base/text.h"
#include "platform/clock.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_tables.h"
#include "scope/core/model.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

constexpr double TwoPi = 6.2831854820251465;  // the single-precision value
constexpr std::int32_t TopCode = AwgLargestPointCode;
constexpr std::int32_t Middle = AwgMiddleCode;
constexpr std::uint32_t FewestPoints = 2;
constexpr float PulseShare = 0.2f;
constexpr int UnitScale = 10;  // tenths
constexpr int LargestScale = 100;

// One level of undo per output, also used as the unchanged source while points are moved. It holds
// codes only, not the point count.
std::array<std::array<std::uint16_t, AwgLargestTable>, AwgOutputCount> Undo{};

AwgEditorSettings& Editor(int output) { return Awg_Output(output).editor; }
// Limited to 2 at least, so that ranges built on it are never empty and the ramp can divide by the
// count less one.
int PointCount(int output) {
    return static_cast<int>(std::clamp<std::uint32_t>(Editor(output).pointCount, FewestPoints, AwgLargestTable));
}
// Does no range check: `point` must already lie within 1 and the table size, usually by way of
// Within.
std::uint16_t& Point(int output, int point) { return AwgArbPoints[output][point - 1]; }

// A 1-based position inside the waveform.
int Within(int output, int point) { return std::clamp(point, 1, PointCount(output)); }

// Limits before narrowing; otherwise a code below 0 would wrap to a large one.
std::uint16_t Code(std::int32_t code) { return static_cast<std::uint16_t>(std::clamp(code, 0, TopCode)); }

void KeepUndo(int output) { Undo[output] = AwgArbPoints[output]; }

// The offset cancels out, which leaves the size of the amplitude without its sign.
float LevelSpan(int output) {
    const AwgChannelSettings& s = Awg_Output(output);
    const float high = (s.amplitude + 2 * s.offset) / 2, low = (2 * s.offset - s.amplitude) / 2;
    return static_cast<float>(std::abs(static_cast<double>(high) - low));
}

}  // namespace

// Code 0 is the offset less half the span and 16383 the offset plus half. With 2 V of amplitude
// and 1 V of offset they are 0 V and 2 V.
float Awg_PointToVolts(int output, int point) {
    const double span = LevelSpan(output);
    const double code = Point(output, Within(output, point));
    return static_cast<float>(code * (span / TopCode) - span / 2 + Awg_Output(output).offset);
}

std::int32_t Awg_VoltsToCode(int output, float volts) {
    const double span = LevelSpan(output);
    // With no amplitude all codes mean the same voltage, and the division below would be by zero.
    if (span == 0) return Middle;
    return static_cast<std::int32_t>(((volts - Awg_Output(output).offset) + span / 2) / (span / TopCode));
}

void Awg_ResetEditParams(int output) {
    AwgEditorSettings& e = Editor(output);
    e.linePoint = e.lineLength = 1;
    e.diagonalPoints = {1, 1};
    e.scaleTenths = UnitScale;
    e.copyStart = e.copyLength = e.pasteTo = 1;
    e.editPoint = 1;
}

namespace {

using Points = std::array<std::uint16_t, AwgLargestTable>;

void Awg_ShapeSine(Points& points, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        // Divides by n, not n - 1, so that the last point stops one step short of the first and a
        // repeated waveform has no doubled point.
        points[i] = static_cast<std::uint16_t>((std::sin(i / static_cast<double>(n) * TwoPi) + 1) * TopCode / 2);
    }
}

// High over the first `high` points, low over the rest.
void HighThenLow(Points& points, std::uint32_t n, std::uint32_t high) {
    for (std::uint32_t i = 0; i < n; ++i) points[i] = i < high ? TopCode : 0;
}

// An odd count gives its extra point to the high part: 5 points are 3 high and 2 low.
void Awg_ShapeSquare(Points& points, std::uint32_t n) { HighThenLow(points, n, n - n / 2); }

void Awg_ShapePulse(Points& points, std::uint32_t n) {
    // At least one point stays high: a fifth of 4 points would round down to none.
    HighThenLow(points, n, std::max<std::uint32_t>(static_cast<std::uint32_t>(static_cast<float>(n) * PulseShare), 1));
}

void Awg_ShapeRamp(Points& points, std::uint32_t n) {
    // Divides by n - 1 so that the climb covers the whole range: 4 points get 0, 5461, 10922 and
    // 16383.
    for (std::uint32_t i = 0; i < n; ++i) points[i] = static_cast<std::uint16_t>(i * (TopCode / (n - 1.0)));
}

// Codes 1 to 16383, never the low level itself.
void Awg_ShapeNoise(Points& points, std::uint32_t n) {
    // Seeded in whole seconds, so two fills within the same second give the same noise.
    std::mt19937 random(static_cast<std::uint32_t>(platform::NowSeconds()));
    for (std::uint32_t i = 0; i < n; ++i) points[i] = static_cast<std::uint16_t>(random() % TopCode + 1);
}

}  // namespace

// Takes no undo copy; the one from before stays in place.
void Awg_GenerateShape(int output) {
    AwgEditorSettings& e = Editor(output);
    const auto n = std::clamp<std::uint32_t>(e.newPointCount, FewestPoints, AwgLargestTable);
    e.pointCount = n;
    Awg_ResetEditParams(output);
    using Shape = void (*)(Points&, std::uint32_t);
    constexpr std::array<Shape, AwgModShapeCount> Shapes{Awg_ShapeSine, Awg_ShapeSquare, Awg_ShapePulse, Awg_ShapeRamp,
                                                         Awg_ShapeNoise};
    // Another shape code leaves the points as they are.
    if (e.newShape < Shapes.size()) Shapes[e.newShape](AwgArbPoints[output], n);
}

bool Awg_IsArbSourceAvailable(int source) {
    constexpr int FirstChannel = 4, FirstReference = 8;
    // Slots (0 to 3) and references (8 to 11) count as there whatever they hold; only channels
    // depend on the model. With two channels, source 5 is there and source 6 is not.
    if (source < FirstChannel || source >= FirstReference) return source >= 0 && source < FirstReference + 4;
    return source - FirstChannel < Sys_AnalogChannelCount;
}

void Awg_ArbEditSaveUndo(int output) { KeepUndo(output); }

void Awg_ArbEditUndo(int output) {
    std::copy_n(Undo[output].begin(), PointCount(output), AwgArbPoints[output].begin());
}

void Awg_FillPoints(int output, int start, int length, float volts) {
    KeepUndo(output);
    // The end is first + length, one point more than in Awg_ClearPoints: start 3 and length 4 fill
    // points 3 to 7, where clearing covers 3 to 6.
    const int first = Within(output, start), last = Within(output, first + std::max(length, 0));
    std::fill(&Point(output, first), &Point(output, last) + 1, Code(Awg_VoltsToCode(output, volts)));
}

void Awg_ClearPoints(int output, int start, int length) {
    KeepUndo(output);
    const int first = Within(output, start), last = Within(output, first + std::max(length, 1) - 1);
    for (int p = first; p <= last; ++p) Point(output, p) = Middle;
}

void Awg_ClearAllPoints(int output) {
    KeepUndo(output);
    std::fill_n(AwgArbPoints[output].begin(), PointCount(output), Middle);
}

void Awg_DrawLine(int output, int firstPoint, float firstVolts, int lastPoint, float lastVolts) {
    KeepUndo(output);
    int p1 = Within(output, firstPoint), p2 = Within(output, lastPoint);
    // The codes stay unlimited until each point is stored, so a line that runs past a level is cut
    // flat there and keeps its slope elsewhere.
    std::int32_t c1 = Awg_VoltsToCode(output, firstVolts), c2 = Awg_VoltsToCode(output, lastVolts);
    if (p2 < p1) {
        std::swap(p1, p2);
        std::swap(c1, c2);
    }
    // Both ends on one point leave no slope to compute, so the point gets the mean of the two
    // levels.
    if (p1 == p2) return void(Point(output, p1) = Code((c1 + c2) / 2));
    // The slope in single precision, as the instrument's tables are made.
    const float slope = static_cast<float>(c2 - c1) / static_cast<float>(p2 - p1);
    for (int k = 0; k <= p2 - p1; ++k) {
        Point(output, p1 + k) = Code(c1 + static_cast<std::int32_t>(static_cast<float>(k) * slope));
    }
}

bool Awg_CopyPoints(int output, int start, int length, int destination) {
    const int n = PointCount(output);
    const int s = Within(output, start), d = Within(output, destination);
    const int count = std::clamp(length, 1, n - s + 1);
    // Source 10 with a count of 5 covers 10 to 14: destinations 6 to 14 are refused, 5 and 15 are
    // taken. The refusal comes before KeepUndo, so the earlier undo copy survives it.
    if (d + count - 1 >= s && d <= s + count - 1) {
        // The menu counts its paste position one lower than the point it names.
        Msg_Show(Message::SettingsConflict, Format("Paste To %d", d - 1));
        return false;
    }
    KeepUndo(output);
    // A destination that runs past the last point is cut off there; the waveform does not grow.
    for (int k = 0; k < count && d + k <= n; ++k) Point(output, d + k) = Undo[output][s + k - 1];
    return true;
}

void Awg_ScalePoints(int output, int tenths) {
    const int scale = std::clamp(tenths, 1, LargestScale);
    Editor(output).scaleTenths = static_cast<std::uint8_t>(scale);
    for (int p = 1; p <= PointCount(output); ++p) {
        // Works from the undo copy, which the caller must have saved, so repeated calls replace
        // each other instead of multiplying. At 15 tenths, a point 1000 codes above the middle
        // moves to 1500 above it.
        const double scaled = scale / static_cast<double>(UnitScale) * (Undo[output][p - 1] - Middle);
        Point(output, p) = static_cast<std::uint16_t>(
            std::clamp<std::int32_t>(static_cast<std::int32_t>(scaled), -Middle, Middle - 1) + Middle);
    }
}

void Awg_SetPoint(int output, int point, float volts) {
    const AwgChannelSettings& s = Awg_Output(output);
    float level = std::clamp(volts, s.offset - s.amplitude / 2, s.offset + s.amplitude / 2);
    Awg_RoundToDigits(level, 3);
    const int p = Within(output, point);
    Editor(output).editPoint = static_cast<std::uint32_t>(p);
    // The editor keeps the rounded volts, not the voltage of the stored code, which can differ
    // slightly.
    Editor(output).editLevel = level;
    Point(output, p) = Code(Awg_VoltsToCode(output, level));
}

void Awg_InsertPoint(int output, int point) {
    KeepUndo(output);
    const int n = std::min(PointCount(output) + 1, static_cast<int>(AwgLargestTable));
    Editor(output).pointCount = static_cast<std::uint32_t>(n);
    // Stops at n - 1 so that the copy has a place behind its point. Inserting at 2 turns A B C
    // into A B B C, with the moved points read from the undo copy.
    const int e = std::clamp(point, 1, n - 1);
    Editor(output).editPoint = static_cast<std::uint32_t>(e);
    // The points behind the copy move up by one; at the largest count the old last point falls off.
    for (int p = e + 1; p <= n; ++p) Point(output, p) = Undo[output][p - 2];
}

void Awg_DeletePoint(int output, int point) {
    KeepUndo(output);
    const int old = PointCount(output);
    // Two points are the least a waveform may have, so the request is then ignored.
    if (old <= static_cast<int>(FewestPoints)) return;
    const int e = Within(output, point);
    // The point named goes, whichever it is, and the rest move down.
    for (int p = e; p < old; ++p) Point(output, p) = Undo[output][p];
    Editor(output).pointCount = static_cast<std::uint32_t>(old - 1);
    // After the last point is deleted, the edit position falls back to the new last one.
    Editor(output).editPoint = static_cast<std::uint32_t>(std::min(e, old - 1));
}
