#include "scope/measure/item_texts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/code.h"
#include "scope/cursor/cursor_readout.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/sampling_plan.h"
#include "scope/measure/unit_texts.h"
#include "scope/seams/la_hooks.h"
#include "scope/vertical/scale.h"

namespace {

constexpr float NanosecondsPerSecond = 1e9f;
constexpr std::array<std::string_view, 4> TimeUnits{"ns", "us", "ms", "s"};
constexpr std::array<std::string_view, 5> FrequencyUnits{"mHz", "Hz", "kHz", "MHz", "GHz"};
constexpr std::array<std::string_view, 4> PrefixLetters{"u", "m", "", "k"};  // the steps of the amplitude texts
constexpr int SpectrumDigits = 4;  // of the times and the frequency of a spectrum
constexpr int FrequencyDigits = 4;
constexpr int HighestFrequencyPrefix = 5;

// The 1-2-5 value of a timebase in the unit of its group (ns, us, ms or s).
float TimeMantissa(int timebase) {
    constexpr std::array<float, 9> Mantissas{1, 2, 5, 10, 20, 50, 100, 200, 500};
    return Mantissas[static_cast<std::size_t>(timebase % 9)];
}

bool IsTimeItem(MeasItemId item) { return item >= MeasItemId::Period && item <= MeasItemId::NegativeWidth; }
bool IsPercentItem(MeasItemId item) { return IsShootItem(item) || item == MeasItemId::DutyCycle; }
bool IsSpectrum(const SourceScale& scale) { return scale.hertzPerSample > 0; }

// The text that stands in place of a value: that of a source that is off, or "?" for no value or a record over
// range. None when the value is to be formatted.
std::optional<std::string> StandInText(MeasValue value, const SourceScale& scale) {
    if (!scale.shown) return Meas_NoSourceText();
    if (!value || !std::isfinite(*value) || scale.overRange) return std::string(InvalidText);
    return std::nullopt;
}

// A value of the spectrum's axis with four digits, or "?" where it has none; compact without the unit.
std::string SpectrumText(double value, std::string_view unit, TextForm form) {
    std::string text = Fmt_SiValue(value, unit, SpectrumDigits);
    if (text.empty()) return std::string(InvalidText);
    if (form == TextForm::Compact) text.resize(text.size() - unit.size());
    return text;
}

// A time counted in samples (a time item or a delay); "?" without a time scale.
std::string TimeText(MeasItemId item, float samples, const SourceScale& scale, TextForm form) {
    if (scale.samplesPerDiv <= 0) return std::string(InvalidText);
    const float inGroup = samples * TimeMantissa(scale.timebaseIndex) / scale.samplesPerDiv;
    auto [text, prefix] = Fmt_SiMantissa(inGroup, Hor_GetIndexGroup(scale.timebaseIndex));
    text = Meas_CutToFiveChars(text);
    Meas_AppendItemUnit(text, prefix, item);
    if (form == TextForm::Compact) text.pop_back();
    return text;
}

std::string FrequencyText(float perSample, const SourceScale& scale, TextForm form) {
    const float inGroup = perSample * scale.samplesPerDiv / TimeMantissa(scale.timebaseIndex);
    auto [text, prefix] = Meas_FormatFourDigits(inGroup, FrequencyDigits, Meas_FrequencyUnitStep(scale.timebaseIndex));
    Meas_AppendItemUnit(text, prefix, MeasItemId::Frequency);
    if (form == TextForm::Compact) text.resize(text.size() - 2);
    return text;
}

// The unit of a value in codes: the record's own, or that of the probe.
std::string BaseUnit(const SourceScale& scale) {
    if (!scale.mathUnit.empty()) return std::string(scale.mathUnit);
    return std::string(UnitTexts[static_cast<std::size_t>(Meas_UnitPairOf(scale.unit).base)]);
}

std::string AreaText(float codeSamples, const SourceScale& scale, TextForm form) {
    const float amplitude = codeSamples * scale.voltsPerDiv / CodesPerDivision;
    // A spectrum's samples are hertz apart, so its area is in the unit times hertz.
    if (IsSpectrum(scale)) {
        return Fmt_SiValue(amplitude * scale.hertzPerSample, form == TextForm::Compact ? "" : BaseUnit(scale) + "Hz",
                           3);
    }
    if (scale.samplesPerDiv <= 0) return std::string(InvalidText);
    const auto seconds =
        static_cast<float>(NanosecondsPerDivision(scale.timebaseIndex)) / scale.samplesPerDiv / NanosecondsPerSecond;
    return Fmt_SiValue(seconds * amplitude, form == TextForm::Compact ? "" : BaseUnit(scale) + "s", 3);
}

}  // namespace

std::string Meas_NoSourceText() { return std::string(NoSourceText); }

int Meas_FrequencyUnitStep(int timebase) {
    constexpr int GroupSize = 9;
    if (timebase < GroupSize) return 4;
    if (timebase < 2 * GroupSize) return 3;
    if (timebase < 3 * GroupSize) return 2;
    return 1;
}

SiMantissa Meas_FormatFourDigits(float value, int width, int base) {
    const std::string printed = Format("%e", value);
    const std::size_t exponentAt = printed.find('e');
    double mantissa = std::strtod(printed.substr(0, exponentAt).c_str(), nullptr);
    int exponent = std::atoi(printed.c_str() + exponentAt + 1);
    if (mantissa > 9.999) {
        mantissa = 1;
        ++exponent;
    }

    // The digits before the point pick the step of a thousand and the decade within it. The steps end at two below
    // and four above the base: smaller values keep three decimals, larger ones print in hundreds of the last step.
    const int integerDigits = exponent + 1;
    int thousands = static_cast<int>(std::floor((integerDigits - 1) / 3.0));
    int decade = integerDigits - 1 - 3 * thousands;
    if (integerDigits < -4) {
        thousands = -2;
        decade = 0;
    } else if (integerDigits >= 15) {
        thousands = 4;
        decade = 2;
    }
    constexpr std::array<double, 3> Decades{1.0, 10.0, 100.0};
    constexpr int MostDecimals = 3;
    std::string text =
        Format("%*.*f", width, MostDecimals - decade, mantissa * Decades[static_cast<std::size_t>(decade)]);
    const auto kept = static_cast<std::size_t>(width + (text.starts_with('-') ? 2 : 1));
    if (text.size() > kept) text.resize(kept);
    const int prefix = value == 0 ? 1 : std::clamp(base + thousands, 0, HighestFrequencyPrefix);
    return {std::move(text), prefix};
}

std::string Meas_CutToFiveChars(std::string text) {
    const std::size_t keep = text.starts_with('-') ? 6 : 5;
    if (text.size() > keep) text.resize(keep);
    if (text.ends_with('.')) text.pop_back();
    return text;
}

void Meas_AppendItemUnit(std::string& text, int prefix, MeasItemId item) {
    if (IsTimeItem(item) || IsDelayItem(item)) {
        // A zero has no prefix of its own: it reads in seconds.
        if (text == "0") prefix = static_cast<int>(TimeUnits.size()) - 1;
        text += TimeUnits[static_cast<std::size_t>(std::clamp(prefix, 0, static_cast<int>(TimeUnits.size()) - 1))];
    } else if (IsPercentItem(item)) {
        text += '%';
    } else if (item == MeasItemId::Frequency) {
        // The prefix steps go one beyond the table, up to THz; the text stops at GHz.
        text += FrequencyUnits[static_cast<std::size_t>(
            std::clamp(prefix, 0, static_cast<int>(FrequencyUnits.size()) - 1))];
    }
}

std::string Meas_FormatAmplitudeText(MeasItemId item, MeasValue value, const SourceScale& scale, TextForm form) {
    if (auto text = StandInText(value, scale)) return *text;
    const float codes = *value;
    if (item == MeasItemId::Area || item == MeasItemId::CycleArea) return AreaText(codes, scale, form);
    const float physical = codes * scale.voltsPerDiv / CodesPerDivision;
    if (form == TextForm::Compact) return Fmt_SiValue(physical, "", 3);
    // A scale of the record's own, as of math, is not one of the series: the value is written as it stands.
    if (scale.ownScale) return Fmt_SiValue(physical, BaseUnit(scale), 3);
    // Counted in the prefix of the scale: millivolts up to 500 mV/div, volts above. A zero has no prefix of its own:
    // it reads in the unit itself.
    const int start = Chan_GetScaleFormatClass(scale.scaleIndex);
    const UnitPair pair = Meas_UnitPairOf(scale.unit);
    const float inStart =
        codes * ScaleSeries[static_cast<std::size_t>(scale.scaleIndex)] / CodesPerDivision * scale.probeFactor;
    const auto [text, prefix] = Cursor_FormatScaled3(inStart, start, pair.base - pair.first);
    const auto step = static_cast<std::size_t>(std::clamp(prefix, 0, 3));
    if (!scale.mathUnit.empty())
        return Chan_TrimNumberText(text) + std::string(PrefixLetters[step]) + std::string(scale.mathUnit);
    const int unit = pair.first + static_cast<int>(step);
    return Chan_TrimNumberText(text) + std::string(UnitTexts[static_cast<std::size_t>(unit)]);
}

std::string Meas_FormatTimeOrPercentText(MeasItemId item, MeasValue value, const SourceScale& scale, TextForm form) {
    if (!IsPercentItem(item) && !IsTimeItem(item) && item != MeasItemId::Frequency) return {};
    if (auto text = StandInText(value, scale)) return *text;
    const float v = *value;
    if (IsPercentItem(item)) {
        std::string text = Format("%.2f", v);
        if (form == TextForm::Full) Meas_AppendItemUnit(text, 0, item);
        return text;
    }
    if (item == MeasItemId::Frequency) {
        // Cycles a sample over hertz a sample: cycles a hertz.
        if (IsSpectrum(scale)) return SpectrumText(v / scale.hertzPerSample, "/Hz", form);
        return FrequencyText(v, scale, form);
    }
    if (IsSpectrum(scale)) return SpectrumText(v * scale.hertzPerSample, "Hz", form);
    return TimeText(item, v, scale, form);
}

std::string Meas_FormatFlickerText(MeasValue value, const SourceScale& scale) {
    if (auto text = StandInText(value, scale)) return *text;
    return Fmt_SiValue(*value, "", 3) + " ";
}

void Meas_FormatCountText(std::string& destination, MeasItemId item, MeasValue count, const SourceScale& scale) {
    constexpr float NotMeasurable = -1;
    if (auto text = StandInText(count == NotMeasurable ? std::nullopt : count, scale)) {
        destination = std::move(*text);
        return;
    }
    destination = IsCountItem(item) ? Format("%d", static_cast<int>(*count)) : std::string(InvalidText);
}

void Meas_FormatDelayText(std::string& destination, int index, MeasValue samples, const SourceScale& scale,
                          TextForm form) {
    if (auto text = StandInText(samples, scale)) {
        destination = std::move(*text);
        return;
    }
    const auto item = static_cast<MeasItemId>(Index(MeasItemId::DelayFrr) + index);
    destination = IsDelayItem(item) ? TimeText(item, *samples, scale, form) : std::string(InvalidText);
}

void Meas_FormatPhaseText(std::string& destination, int index, MeasValue degrees, const SourceScale& scale,
                          TextForm form) {
    if (auto text = StandInText(degrees, scale)) {
        destination = std::move(*text);
        return;
    }
    if (index == 0) destination = Format(form == TextForm::Compact ? "%.1f" : "%.1f°", *degrees);
}

void Meas_FormatItemText(std::string& destination, MeasItemId item, MeasValue value, const SourceScale& scale,
                         TextForm form) {
    if (IsAmplitudeItem(item)) {
        destination = Meas_FormatAmplitudeText(item, value, scale, form);
    } else if (IsShootItem(item) || (item >= MeasItemId::Frequency && item <= MeasItemId::DutyCycle)) {
        destination = Meas_FormatTimeOrPercentText(item, value, scale, form);
    } else if (IsCountItem(item)) {
        Meas_FormatCountText(destination, item, value, scale);
    } else if (IsFlickerItem(item)) {
        destination = Meas_FormatFlickerText(value, scale);
    } else if (IsDigitalItem(item)) {
        if (!scale.shown) {
            destination = Meas_NoSourceText();
            return;
        }
        const auto kind = static_cast<DigitalTimingKind>(Index(item) - Index(MeasItemId::DigitalFrequency));
        destination = La_FormatTimingValue(kind, value.value_or(NoTimingResult), form == TextForm::Compact);
    } else if (IsDelayItem(item)) {
        Meas_FormatDelayText(destination, Index(item) - Index(MeasItemId::DelayFrr), value, scale, form);
    } else if (item == MeasItemId::Phase) {
        Meas_FormatPhaseText(destination, 0, value, scale, form);
    }
}

std::string Meas_FormatVoltmeterText(MeasItemId item, MeasValue value, const SourceScale& scale, TextForm form) {
    constexpr int FrequencyDigits = 5;
    if (!scale.shown) return Meas_NoSourceText();
    if (!value || !std::isfinite(*value) || scale.overRange) return std::string(InvalidText);
    const bool compact = form == TextForm::Compact;
    if (item == MeasItemId::DutyCycle) return Format(compact ? "%.1f" : "%.1f%%", *value);
    if (item != MeasItemId::Frequency) return {};
    std::string text = Fmt_SiValue(*value, "Hz", FrequencyDigits);
    if (text.empty()) return std::string(InvalidText);
    if (compact) text.resize(text.size() - 2);
    return text;
}

MeasValue Meas_ScaleResultItem(MeasItemId item, MeasValue value, const SourceScale& scale) {
    using enum MeasItemId;
    if (!value) return std::nullopt;
    const double v = *value;
    const double secondsPerSample =
        scale.samplesPerDiv > 0
            ? static_cast<double>(NanosecondsPerDivision(scale.timebaseIndex)) / scale.samplesPerDiv / 1e9
            : 0;
    const double unitsPerCode = static_cast<double>(scale.voltsPerDiv) / CodesPerDivision;
    // A spectrum's own interval, in hertz, stands in for the time of a sample; its delays keep the time base.
    const double interval = scale.hertzPerSample;
    const bool own = IsSpectrum(scale);
    if (item == Area || item == CycleArea)
        return static_cast<float>(v * unitsPerCode * (own ? interval : secondsPerSample));
    if (IsAmplitudeItem(item)) return static_cast<float>(v * unitsPerCode);
    if (own && item == Frequency) return static_cast<float>(v / interval);
    if (own && IsTimeItem(item)) return static_cast<float>(v * interval);
    if (item == Frequency) {
        if (secondsPerSample == 0) return std::nullopt;
        return static_cast<float>(v / secondsPerSample);
    }
    if ((item >= Period && item <= NegativeWidth) || IsDelayItem(item)) {
        if (secondsPerSample == 0) return std::nullopt;
        return static_cast<float>(v * secondsPerSample);
    }
    if (IsShootItem(item) || item == DutyCycle || IsCountItem(item) || item == Phase) return value;
    // The flicker items are ratios of their own, and a digital channel's timing is in seconds already.
    return std::nullopt;
}
