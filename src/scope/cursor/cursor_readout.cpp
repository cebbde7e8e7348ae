// The cursor readouts as texts.
#include "scope/cursor/cursor_readout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/time_format.h"
#include "base/unit_text.h"
#include "scope/vertical/scale.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr int Digits = 3;

std::string WithUnit(const char* text, std::string_view unit) { return std::string(text) + " " + std::string(unit); }

// Beyond a reference span of 0 a cursor reads infinity, on it nothing.
std::string InfiniteForm(int p, std::string_view unit) {
    if (p == 0) return WithUnit(NoReading, unit);
    return (p < 0 ? std::string("-") : std::string()) + WithUnit(Infinity, unit);
}

// The frequency of a time: five characters of mantissa and the prefixed unit, "1.000kHz", "333.3Hz".
std::string Hertz(double seconds) {
    constexpr int MantissaWidth = 5;
    constexpr int HertzPrefix = 2;  // of the unit row that starts at microhertz
    if (seconds == 0) return WithUnit(Infinity, "Hz");
    // The sign is dropped: a time of -0.001 s, left of the origin, reads as 1000 Hz just as 0.001
    // s does.
    const auto [mantissa, prefix] =
        Hor_FormatMantissa(static_cast<float>(std::abs(1 / seconds)), MantissaWidth, HertzPrefix);
    return mantissa + UnitText(UnitRow::Microhertz, prefix);
}

}  // namespace

// Reads the one code that stands for a display point, the middle one of the samples sharing it.
// Points count from 1 and firstPoint from 0, hence the extra 1. With start 100, firstPoint 0 and 4
// samples per point, point 3 gives i = 2, within = 2 and index 100 + 8 + 2 = 110.
std::optional<Code> Cursor_SampleAt(std::span<const Code> data, const RecordView& view, int point) {
    const int i = point - 1 - view.firstPoint;
    if (view.points <= 0 || i < 0 || i >= view.points) return std::nullopt;
    const double perPoint = std::max(view.samplesPerPoint, 1.0f);
    // The ratio was raised to at least 1 above, so the upper bound is never below 0, as std::clamp
    // requires.
    const int within = std::clamp(static_cast<int>(perPoint / 2), 0, static_cast<int>(perPoint) - 1);
    // The ratio is multiplied before it is cut to a whole number, so fractions don't add up along
    // the window: at 2.5 samples per point the points start at 0, 2, 5 and 7.
    const long index = view.start + static_cast<long>(i * perPoint) + within;
    // The end is the nearer of the data's end and the view's. A view without a span gives an end
    // of 0, and then no point has a sample.
    const long end = std::min<long>(static_cast<long>(data.size()), view.span > 0 ? view.start + view.span : 0);
    if (index < 0 || index >= end) return std::nullopt;
    return data[static_cast<std::size_t>(index)];
}

// Which of the codes sharing a point is read: the middle one moved by `sub`, but no further than
// the last. With 10 codes to a point the middle is 5, so sub 1 gives 6 and sub 7 is held at 9. A
// sum below 0 wraps to a large 16-bit number and so also ends at the last code.
int Cursor_CodeInPoint(float perPoint, int sub) {
    const auto middle = static_cast<std::uint16_t>(static_cast<int>(perPoint / 2) + sub);
    const auto last = static_cast<std::uint16_t>(static_cast<int>(perPoint) - 1);
    return std::min(middle, last);
}

namespace {

// A wide redrawn record is read again around its window, so it lies as read wherever the window leaves it; the kinds
// of narrow records and of rolling ones have no wide data to read.
bool ReadsWideData(Overlap overlap) {
    const Overlap group = OverlapGroup(overlap);
    return group == Overlap::WindowInside || group == Overlap::WindowOverStart || group == Overlap::WindowOverEnd;
}

// The code at data point `i` of `lookup`, from code `start`; none beyond the data, and a 0 where 0 marks a gap.
std::optional<Code> CodeAt(const SampleLookup& lookup, std::size_t start, int i, float perPoint, int within) {
    // Callers pass an `i` of 0 or more, as the sum is converted to unsigned. The fraction is cut
    // only after adding `within`: i 3 at 2.5 codes per point with within 1 is 8.5, so code 8 after
    // the start.
    const std::size_t index =
        start + static_cast<unsigned>(static_cast<float>(i) * perPoint + static_cast<float>(within));
    if (index >= lookup.data.size()) return std::nullopt;
    const Code code = lookup.data[index];
    if (lookup.zeroMeansMissing && code == 0) return std::nullopt;
    return code;
}

}  // namespace

// Finds the codes under both cursors by working out which points, lo to hi, the record covers,
// then turning each cursor's place among them into a data index. A record shorter than the window
// is centred or placed by its mapping; a longer one is cut evenly at both ends. A cursor off the
// record gets no code, without affecting the other.
std::array<std::optional<Code>, 2> Cursor_ReadAtCursors(const SampleLookup& lookup, std::array<int, 2> points,
                                                        int offset, int sub) {
    const float perPoint = std::max(lookup.perPoint, 1.0f);
    const int within = Cursor_CodeInPoint(perPoint, sub);
    const int covered = static_cast<int>(static_cast<float>(lookup.count) / perPoint);
    int lo = 0, hi = covered - 1, shift = offset;
    std::size_t start = 0;
    bool fromLow = true;  // the data's first code lies on point lo
    if (covered < WindowPoints) {
        if (lookup.displayResolution && lookup.mapped) {
            lo = lookup.mapping.first;
            hi = lookup.mapping.last;
            // Codes are taken from the one numbered like the first mapped point: with first 200
            // and one code per point, c = 250 reads 200 + 50 = 250.
            start = static_cast<std::size_t>(std::max(lo, 0));
        } else if (covered <= 1) {
            // The centring below would leave a record of less than one point an empty range: in a
            // window of 1000 points, covered 0 gives lo 500 and hi 499. Here it keeps the middle
            // point.
            lo = hi = WindowPoints / 2 - 1;
        } else {
            // In a window of 1000 points a record covering 400 lies on 300 to 699, so cursor point
            // 301, with no offset, reads its first code.
            lo = (WindowPoints - covered) / 2;
            hi = lo + covered - 1;
        }
    } else {
        // Neither cursor gets a code if the mapping's kind has no wide data. A lookup without a
        // mapping is not tested.
        if (lookup.mapped && !ReadsWideData(lookup.mapping.overlap)) return {};
        // Half of the excess lies left of the window: with 2000 points covered and 1000 shown,
        // cursor point 1 becomes c = 500.
        shift += (covered - WindowPoints) / 2;
        fromLow = false;
    }
    std::array<std::optional<Code>, 2> codes;
    for (std::size_t k = 0; k < 2; ++k) {
        const int c = points[k] - 1 + shift;
        if (c >= lo && c <= hi) codes[k] = CodeAt(lookup, start, fromLow ? c - lo : c, perPoint, within);
    }
    return codes;
}

// Unlike Cursor_ReadAtCursors this takes no offset, since the newest code is tied to the window's
// right edge. With 300 points covered in a window of 1000, lo is 700 and cursor point 701 reads
// the oldest code shown; points left of it have none.
std::array<std::optional<Code>, 2> Cursor_ReadRollingAtCursors(const SampleLookup& lookup, std::array<int, 2> points,
                                                               int sub) {
    const auto total = static_cast<int>(lookup.data.size());
    const float perPoint = std::max(lookup.perPoint, 1.0f);
    const int covered = static_cast<int>(static_cast<float>(lookup.count) / perPoint);
    // A screen's worth of the newest codes, or all there are, right-aligned.
    const bool fills = covered > WindowPoints - 1;
    const int lo = fills ? 0 : WindowPoints - covered;
    // When the record fills the window, only the newest codes count: of 5000 at 2 per point, a
    // window of 1000 points skips the first 3000.
    const int skipped = fills ? total - static_cast<int>(perPoint * WindowPoints) : total - lookup.count;
    // The lookup may ask for more codes than the data holds, which makes `skipped` negative;
    // reading then starts at the first code.
    const auto start = static_cast<std::size_t>(std::clamp(skipped, 0, total));
    const int within = Cursor_CodeInPoint(perPoint, sub);
    std::array<std::optional<Code>, 2> codes;
    for (std::size_t k = 0; k < 2; ++k) {
        const int c = points[k] - 1;
        if (c >= lo && c <= WindowPoints - 1) codes[k] = CodeAt(lookup, start, c - lo, perPoint, within);
    }
    return codes;
}

// Not the opposite of ReadsWideData: WindowInside passes both tests.
bool Cursor_ReadsRollData(Overlap overlap) {
    const Overlap group = OverlapGroup(overlap);
    return group != Overlap::None && group != Overlap::WindowOverStart && group != Overlap::WindowOverEnd;
}

// The horizontal units, from the shared table of unit texts: seconds, hertz, percent and degrees.
const char* Cursor_HorizontalUnitText(CursorTimeUnit unit) {
    constexpr int UnitsPrefix = 4;  // "s" in the row that starts at picoseconds
    constexpr int PlainPrefix = 2;  // "Hz" in the row that starts at microhertz
    // Built once and kept for the life of the program, so the pointer returned below stays valid
    // for callers that hold on to it.
    static const std::array<std::string, 4> Units{UnitText(UnitRow::Picoseconds, UnitsPrefix),
                                                  UnitText(UnitRow::Microhertz, PlainPrefix),
                                                  UnitText(UnitRow::Percent), UnitText(UnitRow::Degrees)};
    const auto index = static_cast<std::size_t>(unit);
    // A unit outside the table reads as the first entry, seconds.
    return (index < Units.size() ? Units[index] : Units.front()).c_str();
}

// Turns the cursor points into texts with a scale of origin and step: the timebase's own for
// seconds and hertz, one derived from the reference lines for percent and degrees. The
// difference's text uses the distance between the lines, while deltaValue is taken as B minus A
// and so carries the order of the lines.
HorizontalTexts Cursor_FormatHorizontal(const CursorSet& set, HorizontalScale time, const char* unit) {
    HorizontalTexts texts;
    const int x1 = set.timePosA, x2 = set.timePosB;
    const int d = std::abs(x1 - x2);
    switch (set.horizontalUnit) {
    case CursorTimeUnit::Seconds:
    case CursorTimeUnit::Hertz: {
        texts.scale = time;
        const int p1 = x1 - time.origin, p2 = x2 - time.origin;
        texts.deltaValue = (x2 - x1) * time.step;
        if (set.horizontalUnit == CursorTimeUnit::Seconds) {
            texts.a = Fmt_SiValueUnchecked(p1 * time.step, unit, Digits);
            texts.b = Fmt_SiValueUnchecked(p2 * time.step, unit, Digits);
            texts.delta = Fmt_SiValueUnchecked(d * time.step, unit, Digits);
        } else {
            // The rate counts only with B right of A; otherwise it is 0, which
            // Cursor_FormatVertical takes as having no slope. With a step of 0.001 s, lines at 100
            // and 350 give 1 / 0.25 = 4, and swapped they give 0, though the text reads 4 Hz both
            // times.
            texts.deltaValue = texts.deltaValue != 0 && x2 > x1 ? 1 / texts.deltaValue : 0;
            texts.a = Hertz(p1 * time.step);
            texts.b = Hertz(p2 * time.step);
            texts.delta = Hertz(d * time.step);
        }
        break;
    }
    case CursorTimeUnit::Ratio:
    case CursorTimeUnit::Phase: {
        const bool ratio = set.horizontalUnit == CursorTimeUnit::Ratio;
        const int first = ratio ? set.ratioRef0 : set.phaseRef0;
        const int span = (ratio ? set.ratioRef100 : set.phaseRef360) - first;
        const char* sign = Cursor_HorizontalUnitText(set.horizontalUnit);
        // With the 0% line at 200 and the 100% line at 600 a point is worth 0.25%, so a cursor at
        // 300 reads 25%. Coinciding lines give a step of 0 instead of a division by zero, and the
        // texts are then chosen without it.
        texts.scale = {span == 0 ? 0.0 : (ratio ? 100.0 : 360.0) / span, first};
        const int p1 = x1 - first, p2 = x2 - first;
        texts.deltaValue = (x2 - x1) * texts.scale.step;
        if (span == 0) {
            texts.a = InfiniteForm(p1, sign);
            texts.b = InfiniteForm(p2, sign);
            texts.delta = WithUnit(NoReading, sign);
        } else {
            texts.a = Fmt_SiValueUnchecked(p1 * texts.scale.step, sign, Digits);
            texts.b = Fmt_SiValueUnchecked(p2 * texts.scale.step, sign, Digits);
            texts.delta = Fmt_SiValueUnchecked(d * texts.scale.step, sign, Digits);
        }
        break;
    }
    }
    return texts;
}

// Works in one of three ways. In time mode the levels come from the codes under the cursors;
// otherwise they come from the rows of the level lines, in percent of the reference lines or in
// the source's unit. The difference's text has no sign in the first and last of these, but the
// slope keeps that of B minus A. A horizontalDelta of 0 means that no slope can be given.
VerticalTexts Cursor_FormatVertical(const CursorSet& set, std::array<std::optional<Code>, 2> codes, LevelScale scale,
                                    LevelGeometry geometry, double horizontalDelta) {
    VerticalTexts texts;
    const std::string timeUnit = Cursor_HorizontalUnitText(set.horizontalUnit);
    // A level in decibels (dB, dBV, dBm): the difference of two and its slope are in plain decibels.
    const bool decibels = scale.unit.starts_with("dB");
    texts.slopeLabel = decibels ? "d/dt" : scale.unit == "A" && !scale.mathReadout ? "dI/dt" : "dV/dt";
    const std::string deltaUnit = decibels ? "dB" : scale.unit;
    // The suffix follows the unit, so in a slope it stands ahead of the slash and the time unit.
    const auto format = [&](double value, const std::string& unit) {
        return Fmt_SiValue(value, unit, Digits) + scale.timeSuffix;
    };
    const auto noSlope = [&](const std::string& unit) { return WithUnit(NoReading, unit) + "/" + timeUnit; };

    if (set.mode == CursorMode::Time) {
        const double perCode = scale.valuePerDiv / CodesPerDivision;
        const int zero = GroundCode(scale.position);
        // Codes count from the ground code, so one lying a division above ground reads
        // valuePerDiv. A missing code leaves the value at 0, and only the text tells it from a
        // real 0.
        const auto value = [&](std::optional<Code> code) { return code ? (*code - zero) * perCode : 0.0; };
        texts.valueA = value(codes[0]);
        texts.valueB = value(codes[1]);
        texts.a = codes[0] ? format(texts.valueA, scale.unit) : WithUnit(NoReading, scale.unit);
        texts.b = codes[1] ? format(texts.valueB, scale.unit) : WithUnit(NoReading, scale.unit);
        const bool both = codes[0] && codes[1];
        texts.delta = both ? format(std::abs(texts.valueB - texts.valueA), deltaUnit) : WithUnit(NoReading, deltaUnit);
        texts.slope = both && horizontalDelta != 0
                          ? format((texts.valueB - texts.valueA) / horizontalDelta, deltaUnit) + "/" + timeUnit
                          : noSlope(deltaUnit);
        return texts;
    }

    const int rowA = set.levelPosA, rowB = set.levelPosB;
    if (set.verticalUnit == CursorLevelUnit::Percent) {
        const int zeroRow = set.percentRef0;
        // Rows grow downwards, so the span is positive when the 100% line is the upper one. With
        // 0% at row 300 and 100% at row 100 a pixel is 0.5%, and a line at row 250 reads 25%.
        const int span = set.percentRef0 - set.percentRef100;
        const double perPixel = span != 0 ? 100.0 / span : 0.0;
        // The conversion restates the formula used here: (row of origin - row) times the value per
        // pixel, plus an offset, which percent doesn't need.
        texts.conversion = LevelConversion{zeroRow, static_cast<float>(perPixel), 0};
        texts.valueA = (zeroRow - rowA) * perPixel;
        texts.valueB = (zeroRow - rowB) * perPixel;
        const auto text = [&](int row, double value) {
            return span != 0 ? format(value, "%") : InfiniteForm(zeroRow - row, "%");
        };
        texts.a = text(rowA, texts.valueA);
        texts.b = text(rowB, texts.valueB);
        if (span != 0) {
            texts.delta = format(std::abs(texts.valueB - texts.valueA), "%");
        } else {
            // With both references on one row, only lines on opposite sides of it are infinitely
            // far apart; lines on the same side, or one on the row itself, give no reading.
            const bool across = (rowA < zeroRow && rowB > zeroRow) || (rowA > zeroRow && rowB < zeroRow);
            texts.delta = WithUnit(across ? Infinity : NoReading, "%");
        }
        const double slope = horizontalDelta != 0 ? (texts.valueB - texts.valueA) / horizontalDelta : 0;
        // Level lines at equal heights have a slope of 0, which falls through to no reading here;
        // the other two ways print it as a number.
        if (span != 0 && slope != 0) {
            texts.slope = format(slope, "%") + "/" + timeUnit;
        } else if (span == 0 && horizontalDelta != 0 && rowA != zeroRow && rowB != zeroRow && rowA != rowB) {
            // A smaller row is higher on the screen, so the text is positive when B is above A.
            texts.slope = (rowB < rowA ? "" : "-") + WithUnit(Infinity, "%") + "/" + timeUnit;
        } else {
            texts.slope = noSlope("%");
        }
        return texts;
    }

    const double perPixel = scale.valuePerDiv / geometry.pixelsPerDiv;
    const double offset = -scale.position * scale.valuePerDiv / CodesPerDivision;
    texts.conversion = LevelConversion{geometry.centreRow, static_cast<float>(perPixel), static_cast<float>(offset)};
    texts.valueA = (geometry.centreRow - rowA) * perPixel + offset;
    texts.valueB = (geometry.centreRow - rowB) * perPixel + offset;
    texts.a = format(texts.valueA, scale.unit);
    texts.b = format(texts.valueB, scale.unit);
    // The offset cancels out in a difference, so the rows alone are enough.
    texts.delta = format(std::abs(rowA - rowB) * perPixel, deltaUnit);
    texts.slope = horizontalDelta != 0
                      ? format((texts.valueB - texts.valueA) / horizontalDelta, deltaUnit) + "/" + timeUnit
                      : noSlope(deltaUnit);
    return texts;
}

// Takes x first, the reverse of std::atan2. The arctangent of y / x covers only the right half
// plane, so a negative x is moved by half a turn: (-1, 1) gives -Pi/4 + Pi = 3Pi/4. The axes are
// settled beforehand, which avoids dividing by zero and makes the origin 0.
float Cursor_Atan2(float x, float y) {
    if (x == 0) return y > 0 ? Pi / 2 : y < 0 ? -Pi / 2 : 0.0f;
    if (y == 0) return x < 0 ? Pi : 0.0f;
    float a = std::atan(y / x);
    if (x < 0) a += y > 0 ? Pi : -Pi;
    return a;
}

// Scales by thousands until the number lies from 1 up to 1000 or the prefixes run out at 0 or 3,
// with `first` as the prefix it comes in. From prefix 2, 0.005 becomes "5.000" with prefix 1, and
// 2000000 stays at "2000.000" with prefix 3. Rounding comes after the scaling, so 999.9996 prints
// as "1000.000" and keeps its prefix. Zero can't be scaled and takes zeroPrefix.
ScaledNumber Cursor_FormatScaled3(float value, int first, int zeroPrefix) {
    constexpr float Step = 1000;
    constexpr int HighestPrefix = 3;
    int prefix = value == 0 ? zeroPrefix : first;
    if (value != 0) {
        for (; std::abs(value) >= Step && prefix < HighestPrefix; ++prefix) value /= Step;
        for (; std::abs(value) < 1 && prefix > 0; --prefix) value *= Step;
    }
    // Room for the longest float: a sign, 39 digits, the point, three decimals and the terminator
    // make 45.
    std::array<char, 48> number{};
    std::snprintf(number.data(), number.size(), "%.3f", static_cast<double>(value));
    return {number.data(), prefix};
}

namespace {

// The prefixes of the units of values, radii and ratios, by prefix index.
constexpr std::array<std::string_view, 4> XyPrefixes{"u", "m", "", "k"};
// The place of the empty entry in XyPrefixes. Cursor_FormatScaled3 stays within 0 and 3, the ends
// of that table, so a change to one needs a change to the other.
constexpr int BarePrefix = 2;
constexpr int AnglePrefix = 0;  // an angle has the degree sign alone

// A number cut to four digits, after a blank unless it is negative.
std::string Signed(std::string number) {
    number = Chan_TrimNumberText(std::move(number));
    return number.starts_with('-') ? number : " " + number;
}

// A value, radius or ratio, whose units come with the prefixes micro to kilo only: " 5.00V", "-1.33V/V",
// " 0.10uV", " 2000kV".
std::string ValueText(float value, std::string_view unit) {
    // A ratio can overflow when x is tiny but not 0; it ends here as dashes.
    if (!std::isfinite(value)) return "---";
    const ScaledNumber number = Cursor_FormatScaled3(value, BarePrefix, BarePrefix);
    return Signed(number.text) + std::string(XyPrefixes[static_cast<std::size_t>(number.prefix)]) + std::string(unit);
}

// " 53.1°", " 180°", "-90.0°", " 0.00°".
std::string AngleText(float degrees) {
    if (!std::isfinite(degrees)) return "---";
    // Starting at prefix 0 rules out scaling down, and an angle of at most 180 never reaches 1000,
    // so the prefix can be ignored.
    return Signed(Cursor_FormatScaled3(degrees, AnglePrefix, AnglePrefix).text) + "°";
}

// A product scales down from its bare unit, and from 10000 up goes on to kilo, so that it keeps its leading digits:
// " 12.0VV", "-40.0mVV", " 25.0kVA".
std::string ProductText(float value, std::string_view unit) {
    if (!std::isfinite(value)) return "---";
    const std::string text = Fmt_SiValue(value, unit, Digits);
    return text.empty() || text[0] == '-' ? text : " " + text;
}

std::string Product(std::string_view x, std::string_view y) {
    // Volts before amperes, as the products are named.
    return x == "A" && y == "V" ? "VA" : std::string(x) + std::string(y);
}

// Whether text k (0 at A, 1 at B, 2 of the deltas) can be computed from an axis with these missing samples.
bool Readable(std::uint8_t missing, int k) {
    constexpr std::array<std::uint8_t, 3> Needs{Index(XySampleMissing::AtA), Index(XySampleMissing::AtB), XyNoSamples};
    return (missing & Needs[static_cast<std::size_t>(k)]) == 0;
}

// Right angles are returned directly, so they are exactly 90 and free of the rounding that the way
// through Pi may bring.
float Degrees(float x, float y) {
    constexpr float RightAngle = 90;
    if (x == 0) return y > 0 ? RightAngle : y < 0 ? -RightAngle : 0.0f;
    return Cursor_Atan2(x, y) * 180 / Pi;
}

}  // namespace

// Texts 0 to 2 are x at A, at B and the delta, 3 to 5 the same for y. Each axis is tested alone,
// so a sample missing in y leaves the x texts readable.
std::array<std::string, 6> Cursor_FormatXyRectangular(const XyValues& v) {
    std::array<std::string, 6> texts;
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(k);
        texts[i] = Readable(v.xMissing, k) ? ValueText(v.x[i], v.xUnit) : "---";
        texts[3 + i] = Readable(v.yMissing, k) ? ValueText(v.y[i], v.yUnit) : "---";
    }
    return texts;
}

// Four rows of three texts, at A, at B and for the delta: radius, angle, product and ratio. With x
// = 3 V and y = 4 V they are 5 V, 53.1°, 12 VV and 1.33 V/V. The third column is worked out from
// the x and y deltas, not by subtracting the first two.
std::array<std::string, 12> Cursor_FormatXyPolar(const XyValues& v) {
    std::array<std::string, 12> texts;
    // A radius mixes both axes, so it has a unit only when they share one.
    const std::string radiusUnit = v.xUnit == v.yUnit ? v.xUnit : "?";
    const std::string productUnit = Product(v.xUnit, v.yUnit);
    const std::string ratioUnit = v.yUnit + "/" + v.xUnit;
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // All four rows need both axes, so a sample missing in either blanks the whole column.
        if (!Readable(v.xMissing | v.yMissing, k)) {
            for (std::size_t row = 0; row < 4; ++row) texts[3 * row + i] = "---";
            continue;
        }
        const float x = v.x[i], y = v.y[i];
        texts[i] = ValueText(std::hypot(x, y), radiusUnit);
        texts[3 + i] = AngleText(Degrees(x, y));
        texts[6 + i] = ProductText(x * y, productUnit);
        if (x == 0) {
            // At the origin the ratio is shown as 1; elsewhere on the y axis it is infinite, shown
            // without sign or unit.
            texts[9 + i] = y == 0 ? ValueText(1, ratioUnit) : Infinity;
        } else {
            texts[9 + i] = ValueText(y / x, ratioUnit);
        }
    }
    return texts;
}
