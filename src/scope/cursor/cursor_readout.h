// The values under the cursors as texts: the computation, apart from where the samples and scales come from.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "scope/acq/code.h"
#include "scope/acq/display_record.h"
#include "scope/acq/sample_record.h"
#include "scope/cursor/cursor_settings.h"

inline constexpr const char* NoReading = " ---";
inline constexpr const char* Infinity = "∞";

// The code that display point `point` (1..1000) shows of `data`, which `view` places on the screen; none where the
// record shows nothing.
std::optional<Code> Cursor_SampleAt(std::span<const Code> data, const RecordView& view, int point);

// What one look-up under the time cursors reads: `count` codes of `data` (or display points), `perPoint` codes to a
// display point. The mapping of a record redrawn from the store says how its data and the window overlap, and which
// points of the window display points of it cover.
struct SampleMapping {
    Overlap overlap = Overlap::None;
    int first = 0;
    int last = 0;
};
struct SampleLookup {
    std::span<const Code> data;
    int count = 0;
    float perPoint = 1;
    bool displayResolution = false;  // one code a display point
    bool mapped = false;
    bool zeroMeansMissing = false;
    SampleMapping mapping;
};

// The code in a display point that a cursor reads: `sub` codes after its middle one, never past its last. Both terms
// are 16-bit counts, so a sum below zero reads as a large one and stops at the last code.
int Cursor_CodeInPoint(float perPoint, int sub);

// The codes under the cursors at display points `points` (1..1000), the data moved by `offset` points: data narrower
// than the screen stand in its middle, or for display points of a redrawn record where its mapping puts them; wider
// data are centred on it. None where a cursor's point shows no data.
std::array<std::optional<Code>, 2> Cursor_ReadAtCursors(const SampleLookup& lookup, std::array<int, 2> points,
                                                        int offset, int sub);
// A record that rolls: its `count` newest codes end `data`, and the newest stands at the screen's right edge.
std::array<std::optional<Code>, 2> Cursor_ReadRollingAtCursors(const SampleLookup& lookup, std::array<int, 2> points,
                                                               int sub);
// The kinds of overlap under which a stopped roll record has data to read.
bool Cursor_ReadsRollData(Overlap overlap);

// Time 0 lies on display point `origin`, and each point is `step` seconds (or hertz of a spectrum) on.
struct HorizontalScale {
    double step = 0;
    int origin = 500;
    // A spectrum: point P stands for atZero + P x step, and a frequency lies on the point at or below it.
    bool spectrum = false;
    double atZero = 0;
};

struct HorizontalTexts {
    std::string a, b, delta;
    double deltaValue = 0;  // B minus A in the unit, the reciprocal of the time in hertz; 0 when none is usable
    HorizontalScale scale;  // as the unit counts
};

// The readout of the time cursors in the set's unit: seconds, hertz, or percent or degrees between its references.
HorizontalTexts Cursor_FormatHorizontal(const CursorSet& set, HorizontalScale time, const char* unit = "s");

// The unit texts of the slope's denominator, by CursorTimeUnit.
const char* Cursor_HorizontalUnitText(CursorTimeUnit unit);

// How the values of a source lie on its codes, and on the rows of its window.
struct LevelScale {
    double valuePerDiv = 0;
    int position = 0;  // codes of the zero level above the centre
    std::string unit = "V";
    // The time that a derivative divides the values by ("/s"), or an integral multiplies them by ("s"): written
    // after every formatted value, percent ones too, but never after a " ---".
    std::string timeSuffix;
    // The readouts of math, of a saved math waveform and of a spectrum call every linear slope dV/dt, whatever the
    // unit; a channel's in amperes is dI/dt.
    bool mathReadout = false;
};

struct LevelGeometry {
    int centreRow = 200;
    int pixelsPerDiv = 50;
};

// Value = (centre - row) x valuePerPixel + offset.
struct LevelConversion {
    int centre = 200;
    float valuePerPixel = 0;
    float offset = 0;
};

struct VerticalTexts {
    std::string a, b, delta, slope, slopeLabel;
    std::optional<LevelConversion> conversion;  // of the level cursors
    double valueA = 0, valueB = 0;
};

// The amplitude readout: the trace at the time cursors (codes, none where a cursor has no sample), or the values of
// the level lines. `horizontalDelta` is the time readout's delta, the slope's denominator.
VerticalTexts Cursor_FormatVertical(const CursorSet& set, std::array<std::optional<Code>, 2> codes, LevelScale scale,
                                    LevelGeometry geometry, double horizontalDelta);

// The cursors of one axis of the XY figure that found no sample.
enum class XySampleMissing : std::uint8_t { AtA = 0x1, AtB = 0x2 };
inline constexpr std::uint8_t XyNoSamples = 0x3;  // a source that is not available

// The XY figure at the cursors: each axis at A, at B and B minus A, in the unit of its source.
struct XyValues {
    std::array<float, 3> x{}, y{};
    std::uint8_t xMissing = 0, yMissing = 0;  // XySampleMissing bits
    std::string xUnit = "V", yUnit = "V";
};

// One XY number: scaled by thousands into 1..1000 from the prefix `first`, between the prefixes 0 and 3, and printed
// with three decimals; a value of 0 keeps `zeroPrefix`. The caller cuts the text and adds the unit of the prefix.
struct ScaledNumber {
    std::string text;
    int prefix = 0;
};
ScaledNumber Cursor_FormatScaled3(float value, int first, int zeroPrefix);

// The six rectangular texts: X at A, at B and of the delta, then Y likewise. A cursor without a sample reads "---".
std::array<std::string, 6> Cursor_FormatXyRectangular(const XyValues& values);
// The twelve texts of the radius, the angle, the product and the ratio, each at A, at B and of the deltas.
std::array<std::string, 12> Cursor_FormatXyPolar(const XyValues& values);

// Its angle function: radians, in the quadrant of (x, y).
float Cursor_Atan2(float x, float y);
