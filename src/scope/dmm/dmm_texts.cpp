/*
 * Turns the last reading and its extremes into the display texts and into the text of the data
 * log. Each refresh copies the reading under DmmLock, updates the extremes, formats them with
 * decimals chosen by function, range or size, and then lets the limit rules replace digits with
 * "OL", "-OL" or "---". The formatting itself works only on the DmmTextInput it is given and on
 * the previous texts, so a text that no rule rewrites stays as it was. The functions at the end
 * are the ones that touch DmmState.
 */
#include "scope/dmm/dmm_texts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "base/text.h"

namespace {

using F = DmmFunction;

constexpr platform::Duration RefreshPeriod = 200ms;
constexpr std::size_t LongestOhmText = 6;
const std::string Over = "OL", UnderNegative = "-OL", Nothing = "---";

struct RangeFormat {
    // Negative means that there is no format; the caller then leaves the text alone.
    int decimals;
    double scale;  // the value is divided by it
};

// Decimals of the reading text by function and range; 0 where the range has no entry.
RangeFormat ReadingFormat(F function, int range, double value) {
    // Gives -1 outside the list, which tells a missing entry apart from a format of 0 decimals
    // such as range 4 of DC volts.
    const auto byRange = [&](std::initializer_list<int> decimals) {
        return range >= 1 && range <= static_cast<int>(decimals.size()) ? *(decimals.begin() + range - 1) : -1;
    };
    switch (function) {
    case F::AcV: return {byRange({3, 2, 1}), 1};
    case F::DcV: return {byRange({3, 2, 1, 0}), 1};
    case F::AcMv:
    case F::DcMv:
    case F::AcMa:
    case F::DcMa: return {byRange({2, 1}), 1};
    // Chosen by size, as amperes are not formatted by range: 9.876 keeps three decimals, 10.12
    // two.
    case F::AcA: return {value >= 10 ? 2 : 3, 1};
    case F::DcA: return {std::abs(value) >= 10 ? 2 : 3, 1};
    case F::Ohm: {
        constexpr double Scales[] = {1, 1, 1, 1e3, 1e3, 1e3, 1e6, 1e6};
        // Ohm readings arrive in plain ohms, so the kilohm and megohm ranges divide here: 12,340
        // in range 4 becomes "12.34".
        return {byRange({2, 1, 3, 2, 1, 3, 2}), range >= 1 && range <= 7 ? Scales[range] : 1};
    }
    case F::Diode: return {2, 1};
    case F::Continuity: return {1, 1};
    case F::Temperature: return {2, 1};
    }
    return {-1, 1};
}

std::string Fixed(double value, int decimals) { return Format("%.*f", decimals, value); }

// The smallest step of a format, as a text.
std::string StepText(int decimals) { return Fixed(std::pow(10.0, -decimals), decimals); }

// The limits of the overload rules by range, and the function's top.
double RangeLimit(F function, int range) {
    // Outside the list the limit is 0, which the check of the extremes takes as "no limit".
    auto at = [&](std::initializer_list<double> limits) {
        return range >= 1 && range <= static_cast<int>(limits.size()) ? *(limits.begin() + range - 1) : 0.0;
    };
    switch (function) {
    case F::AcV: return at({5.2, 52, 750});
    case F::DcV: return at({5.2, 52, 520, 1070});
    case F::AcMv:
    case F::DcMv: return at({52, 520});
    case F::AcMa:
    case F::DcMa: return at({52, 620});
    // In ohms, not in the range's unit, to match the published reading.
    case F::Ohm: return at({52, 520, 5200, 52'000, 520'000, 5'800'000, 52'000'000});
    default: return 0;
    }
}

bool IsTopRange(F function, int range) {
    switch (function) {
    case F::AcV: return range >= 3;
    case F::DcV: return range >= 4;
    case F::AcMv:
    case F::DcMv:
    case F::AcMa:
    case F::DcMa: return range >= 2;
    // Functions without an entry count as being in their top range, so that the ampere limit also
    // applies while ranging is automatic.
    default: return true;
    }
}

// The extremes' top for the MIN/MAX texts.
double Top(F function) {
    switch (function) {
    case F::AcV: return 750;
    case F::DcV: return 1070;
    case F::AcMv:
    case F::DcMv: return 520;
    case F::AcMa:
    case F::DcMa: return 620;
    case F::AcA:
    case F::DcA: return 12;
    case F::Ohm: return 52'000'000;
    default: return 0;
    }
}

std::string ExtremeText(const DmmTextInput& in, double v) {
    // An extreme may date from another range than the present one, so the decimals follow its own
    // size: 60 V is written "60.0" even if the meter has since moved back to range 1.
    switch (in.function) {
    case F::AcV:
        if (v < 0) return "0.000";
        if (v > 750) return Over;
        return Fixed(v, v > 52 ? 1 : v > 5.2 ? 2 : 3);
    case F::DcV: {
        const double m = std::abs(v);
        return Fixed(v, m > 520 ? 0 : m > 52 ? 1 : m > 5.2 ? 2 : 3);
    }
    case F::AcMv:
    case F::AcMa:
        if (v < 0) return "0.00";
        if (v > 520) return Over;
        return Fixed(v, v > 52 ? 1 : 2);
    case F::DcMv:
    case F::DcMa: {
        const double m = std::abs(v);
        return Fixed(v, m > 520 ? 0 : m > 52 ? 1 : 2);
    }
    case F::AcA: return v < 0 ? "0.000" : Fixed(v, v <= 10 ? 3 : 2);
    case F::DcA: return Fixed(v, std::abs(v) > 10 ? 2 : 3);
    case F::Ohm:
        // The unit prefix is part of the text, since an extreme need not share the unit of the
        // reading: 4700 becomes "4.700k".
        if (v <= 52) return Fixed(v, 2);
        if (v <= 520) return Fixed(v, 1);
        if (v <= 5200) return Fixed(v / 1e3, 3) + "k";
        if (v <= 52'000) return Fixed(v / 1e3, 2) + "k";
        if (v <= 520'000) return Fixed(v / 1e3, 1) + "k";
        if (v <= 5'800'000) return Fixed(v / 1e6, 3) + "M";
        return Fixed(v / 1e6, 2) + "M";
    case F::Diode:
    case F::Continuity: return Nothing;
    // Extremes are kept in Celsius and converted only for the text.
    case F::Temperature: return Fixed(in.fahrenheit ? v * FahrenheitPerCelsius + FahrenheitAtZero : v, 2);
    }
    return Nothing;
}

// The data log's formats: as the readout's, with whole ohms of continuity, amperes to a hundredth, and degrees in
// the value's own unit.
RangeFormat LogFormat(F function, int range, double value) {
    if (function == F::AcA || function == F::DcA) return {2, 1};
    if (function == F::Continuity) return {0, 1};
    return ReadingFormat(function, range, value);
}

}  // namespace

void Dmm_FormatMinMax(const DmmTextInput& in, DmmTexts& out) {
    const F f = in.function;
    // A fixed range over its limit shows "OL" for the side that is over.
    const bool rangeChecked = in.manual && (Dmm_IsRangedFunction(f));
    // The extremes of the milliampere ranges are held to the millivolt limits, tighter than the reading's.
    const bool milliamps = f == F::AcMa || f == F::DcMa;
    // For example, a fixed range 2 of DC milliamperes checks its extremes against 520, while the
    // reading itself is allowed 620.
    const double limit = milliamps ? RangeLimit(F::DcMv, in.range) : RangeLimit(f, in.range);
    // AC and ohm values are not over when they are negative, so only the DC functions compare the
    // magnitude.
    const auto over = [&](double x) { return Dmm_IsAc(f) || f == F::Ohm ? x > limit : std::abs(x) > limit; };
    // When one side is over, only that text is written and the other keeps what it showed. The
    // maximum is looked at first.
    if (rangeChecked && limit > 0 && over(in.maxValue)) {
        out.max = Over;
    } else if (rangeChecked && limit > 0 && over(in.minValue)) {
        out.min = Over;
    } else {
        out.max = ExtremeText(in, in.maxValue);
        out.min = ExtremeText(in, in.minValue);
    }
}

namespace {

constexpr double MostAmperes = 12;  // the ampere functions' reading limit, whatever the range
constexpr double MostDiodeVolts = 2.5;
constexpr double MostContinuityOhms = 30;
constexpr int FirstCheckedOhmRange = 1, LastCheckedOhmRange = 7;

// The limit of a reading of an AC or DC function in range r: the function's top in its top range.
double ReadingLimit(F f, int r, double top) {
    if (f == F::AcA || f == F::DcA) return MostAmperes;
    // In the top range the function's own top counts, which for milliamperes is 620.
    return IsTopRange(f, r) ? top : RangeLimit(f, r);
}

void AcLimitTexts(const DmmTextInput& in, DmmTexts& out) {
    const F f = in.function;
    const int r = in.range;
    const double v = in.value;
    const double top = Top(f);
    // With automatic ranging, a reading over the limit of a lower range keeps its digits, because
    // the meter can still move up. A negative value, which an AC quantity cannot have, is shown as
    // the smallest step, "0.001" for volts in range 1.
    if (v > ReadingLimit(f, r, top) && (in.manual || IsTopRange(f, r)))
        out.reading = Over;
    else if (v < 0 && (r == 1 || in.manual || f == F::AcA))
        out.reading = StepText(std::max(ReadingFormat(f, r, v).decimals, 0));
    // The milliampere maximum falls to "---" only far below zero; the others as soon as it is negative.
    if (in.maxValue > top)
        out.max = Over;
    else if (in.maxValue < (f == F::AcMa ? -top : 0))
        out.max = Nothing;
    if (in.minValue < 0) {
        const int decimals = f == F::AcV || f == F::AcA ? 3 : 2;
        out.min = StepText(decimals);
        // The number is raised along with the text, so that the stored minimum agrees with what is
        // shown.
        out.minValue = std::pow(10.0, -decimals);
    } else if (in.minValue > top) {
        out.min = Nothing;
    }
}

void DcLimitTexts(const DmmTextInput& in, DmmTexts& out) {
    const F f = in.function;
    const double v = in.value;
    const double top = Top(f);
    // As for AC, lower automatic ranges are not checked; here both polarities have a limit.
    if (in.manual || IsTopRange(f, in.range)) {
        const double limit = ReadingLimit(f, in.range, top);
        if (v > limit)
            out.reading = Over;
        else if (v < -limit)
            out.reading = UnderNegative;
    }
    // A maximum below the negative top means that no usable value was seen, hence "---" and not
    // "-OL". The minimum mirrors this at the positive top.
    if (in.maxValue > top)
        out.max = Over;
    else if (in.maxValue < -top)
        out.max = Nothing;
    if (in.minValue < -top)
        out.min = UnderNegative;
    else if (in.minValue > top)
        out.min = Nothing;
}

void OhmLimitTexts(const DmmTextInput& in, DmmTexts& out) {
    constexpr double LeastShownOhms = 0.01;
    const int r = in.range;
    const double v = in.value;
    const double top = Top(F::Ohm);
    // Unlike volts and amperes, ohms are checked in automatic ranging too: 60 ohms in range 1
    // shows "OL" until the range has changed.
    if (r >= FirstCheckedOhmRange && r <= LastCheckedOhmRange) {
        if (v > RangeLimit(F::Ohm, r))
            out.reading = Over;
        else if (v < 0)
            out.reading = StepText(ReadingFormat(F::Ohm, r, v).decimals);
    }
    // Catches what the range limits let through by the length of the text: "100.00" just fits,
    // "1000.00" becomes "OL".
    if (out.reading.size() > LongestOhmText) out.reading = Over;
    if (in.maxValue > top)
        out.max = Over;
    else if (in.maxValue < 0)
        out.max = Nothing;
    if (in.minValue < 0) {
        out.min = "0.01";
        out.minValue = LeastShownOhms;
    } else if (in.minValue > top) {
        out.min = Nothing;
    }
}

void TemperatureLimitTexts(const DmmTextInput& in, DmmTexts& out) {
    const double v = in.value;
    // The limits and the value are in Celsius, whichever unit is shown. Type B has a low limit of
    // 0, so any reading below zero shows "-OL".
    if (v > 0 && v > in.tempHighLimit)
        out.reading = Over;
    else if (v < 0 && -v > in.tempLowLimit)
        out.reading = UnderNegative;
    if (in.maxValue > in.tempHighLimit)
        out.max = Over;
    else if (in.maxValue < -in.tempLowLimit)
        out.max = Nothing;
    if (in.minValue < -in.tempLowLimit)
        out.min = UnderNegative;
    else if (in.minValue > in.tempHighLimit)
        out.min = Nothing;
}

}  // namespace

void Dmm_ApplyLimitTexts(const DmmTextInput& in, DmmTexts& out) {
    switch (in.function) {
    case F::AcV:
    case F::AcMv:
    case F::AcMa:
    case F::AcA: AcLimitTexts(in, out); break;
    case F::DcV:
    case F::DcMv:
    case F::DcMa:
    case F::DcA: DcLimitTexts(in, out); break;
    case F::Ohm: OhmLimitTexts(in, out); break;
    case F::Diode:
        // Diode and continuity have a limit on the reading alone; their extremes already show
        // "---".
        if (in.value > MostDiodeVolts) out.reading = Over;
        break;
    case F::Continuity:
        if (in.value > MostContinuityOhms) out.reading = Over;
        break;
    case F::Temperature: TemperatureLimitTexts(in, out); break;
    }
}

DmmTexts Dmm_FormatTexts(const DmmTextInput& in, const DmmTexts& before) {
    // Starting from the previous texts keeps the old reading where the range has no format, and
    // the old extreme where only the other side is over.
    DmmTexts out = before;
    out.minValue = in.minValue;
    const RangeFormat format = ReadingFormat(in.function, in.range, in.value);
    const bool inFahrenheit = in.function == F::Temperature && in.fahrenheit;
    // Converted for the digits only; in.value stays in Celsius for the limit rules.
    const double shown = inFahrenheit ? in.value * FahrenheitPerCelsius + FahrenheitAtZero : in.value;
    if (format.decimals >= 0) out.reading = Fixed(shown / format.scale, format.decimals);
    Dmm_FormatMinMax(in, out);
    // Has to follow the formatting, since it overwrites digits that are already in place.
    Dmm_ApplyLimitTexts(in, out);
    return out;
}

std::string Dmm_FormatLogReading(const DmmTextInput& in) {
    // Begins with empty texts, so without a format or a limit text the log gets an empty string
    // instead of an old reading. The extremes are filled in by the limit rules but not used.
    DmmTexts out{.reading = "", .max = "", .min = "", .minValue = in.minValue};
    const RangeFormat format = LogFormat(in.function, in.range, in.value);
    if (format.decimals >= 0) out.reading = Fixed(in.value / format.scale, format.decimals);
    Dmm_ApplyLimitTexts(in, out);
    return out.reading;
}

namespace {

void Store(std::array<char, 50>& field, const std::string& text) {
    // Clearing the field and copying at most 49 characters leaves a terminating zero in every
    // case.
    field.fill(0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), field.size() - 1));
}

}  // namespace

void Dmm_UpdateMinMax(float value, bool recording) {
    DmmStateRecord& s = DmmState;
    // Called with DmmLock held. While not recording, both extremes follow the reading, so a
    // recording starts from the latest value and not from old extremes.
    if (!recording) {
        s.maxValue = s.minValue = value;
        return;
    }
    s.maxValue = std::max<double>(s.maxValue, value);
    s.minValue = std::min<double>(s.minValue, value);
}

void Dmm_UpdateReadingTexts() {
    DmmStateRecord& s = DmmState;
    // During hold or settling nothing is touched, neither the texts nor the extremes.
    if (s.hold || s.settleCount != 0) return;
    const platform::Duration now = platform::Now();
    if (now < s.refreshAt) return;
    s.refreshAt = now + RefreshPeriod;
    {
        const std::scoped_lock lock(DmmLock);
        s.readingF = static_cast<float>(s.reading);
        s.readingFahrenheitF = static_cast<float>(s.readingFahrenheit);
        Dmm_UpdateMinMax(s.readingF, s.minMax);
    }
    // Must stay outside the block above: Dmm_CurrentTexts takes DmmLock itself, and a std::mutex
    // locked twice by one thread would hang. The formatting also runs without the lock, so the
    // meter's thread is not held up by it.
    const DmmTexts before = Dmm_CurrentTexts();
    const DmmTexts texts = Dmm_FormatTexts({.function = s.selectedFunction,
                                            .range = s.rangeInForce,
                                            .manual = s.manualRange,
                                            .value = s.readingF,
                                            .maxValue = s.maxValue,
                                            .minValue = s.minValue,
                                            .fahrenheit = s.fahrenheit,
                                            .tempLowLimit = s.tempLowLimit,
                                            .tempHighLimit = s.tempHighLimit},
                                           before);
    const std::scoped_lock lock(DmmLock);
    // Written back because the AC and ohm rules may have raised a negative minimum to the smallest
    // step shown.
    s.minValue = texts.minValue;
    Store(s.readingText, texts.reading);
    Store(s.maxText, texts.max);
    Store(s.minText, texts.min);
}

DmmTexts Dmm_CurrentTexts() {
    // The texts are copied out under the lock, so the caller never holds pointers into fields that
    // the next refresh rewrites.
    const std::scoped_lock lock(DmmLock);
    return {DmmState.readingText.data(), DmmState.maxText.data(), DmmState.minText.data(), DmmState.minValue};
}
