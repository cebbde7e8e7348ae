#include "scope/measure/item_texts.h"

#include <array>
#include <cmath>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/code.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/sampling_plan.h"
#include "scope/vertical/scale.h"

namespace {

constexpr float NanosecondsPerSecond = 1e9f;
constexpr std::array<std::string_view, 4> TimeUnits{"ns", "us", "ms", "s"};
constexpr std::array<std::string_view, 5> FrequencyUnits{"mHz", "Hz", "kHz", "MHz", "GHz"};
constexpr std::array<std::string_view, 4> PrefixLetters{"u", "m", "", "k"};  // the steps of the amplitude texts

// The 1-2-5 value of a timebase in the unit of its group (ns, us, ms or s).
float TimeMantissa(int timebase) {
    constexpr std::array<float, 9> Mantissas{1, 2, 5, 10, 20, 50, 100, 200, 500};
    return Mantissas[static_cast<std::size_t>(timebase % 9)];
}

// The prefix from which a frequency text starts: its timebase's group counts in ns, so in GHz.
int Meas_FrequencyUnitStep(int timebase) {
    constexpr int GroupSize = 9;
    if (timebase < GroupSize) return 4;
    if (timebase < 2 * GroupSize) return 3;
    if (timebase < 3 * GroupSize) return 2;
    return 1;
}

std::string TimeText(float samples, const SourceScale& scale, TextForm form) {
    const float inGroup = samples * TimeMantissa(scale.timebaseIndex) / scale.samplesPerDiv;
    auto [text, prefix] = Fmt_SiMantissa(inGroup, Hor_GetIndexGroup(scale.timebaseIndex));
    text = Meas_CutToFiveChars(text);
    if (text == "0") prefix = 3;
    text += TimeUnits[static_cast<std::size_t>(std::clamp(prefix, 0, 3))];
    if (form == TextForm::Compact) text.pop_back();
    return text;
}

std::string FrequencyText(float perSample, const SourceScale& scale, TextForm form) {
    const float inGroup = perSample * scale.samplesPerDiv / TimeMantissa(scale.timebaseIndex);
    auto [text, prefix] = Fmt_SignificantDigits(inGroup, 4, Meas_FrequencyUnitStep(scale.timebaseIndex));
    text += FrequencyUnits[static_cast<std::size_t>(std::clamp(prefix, 0, 4))];
    if (form == TextForm::Compact) text.resize(text.size() - 2);
    return text;
}

std::string AmplitudeText(float codes, const SourceScale& scale, TextForm form) {
    const float physical = codes * scale.voltsPerDiv / CodesPerDivision;
    if (form == TextForm::Compact) return Fmt_SiValue(physical, "", 3);
    // Counted in the prefix of the scale: millivolts up to 500 mV/div, volts above.
    const int start = Chan_GetScaleFormatClass(scale.scaleIndex);
    const float inStart = scale.ownScale ? physical * std::pow(1000.0f, static_cast<float>(UnitPrefix - start))
                                         : codes * ScaleSeries[static_cast<std::size_t>(scale.scaleIndex)] /
                                               CodesPerDivision * scale.probeFactor;
    const auto [text, prefix] = Fmt_SiMantissa(inStart, start, 3, start);
    const auto step = static_cast<std::size_t>(std::clamp(prefix, 0, 3));
    if (!scale.mathUnit.empty())
        return Chan_TrimNumberText(text) + std::string(PrefixLetters[step]) + std::string(scale.mathUnit);
    const auto units = ScaleUnitText[static_cast<std::size_t>(scale.unit)];
    return Chan_TrimNumberText(text) + std::string(units[step]);
}

std::string AreaText(float codeSamples, const SourceScale& scale, TextForm form) {
    if (scale.samplesPerDiv <= 0) return std::string(InvalidText);
    const auto seconds =
        static_cast<float>(NanosecondsPerDivision(scale.timebaseIndex)) / scale.samplesPerDiv / NanosecondsPerSecond;
    const float physical = seconds * codeSamples * scale.voltsPerDiv / CodesPerDivision;
    const std::string unit = scale.unit == ProbeType::Current ? "As" : "Vs";
    return Fmt_SiValue(physical, form == TextForm::Compact ? "" : unit, 3);
}

}  // namespace

namespace {

// A time counted in samples; "?" without a time scale.
std::string TimeOfSamplesText(float samples, const SourceScale& scale, TextForm form) {
    if (scale.samplesPerDiv <= 0) return std::string(InvalidText);
    return TimeText(samples, scale, form);
}

}  // namespace

std::string Meas_NoSourceText() { return std::string(NoSourceText); }

std::string Meas_CutToFiveChars(std::string text) {
    const std::size_t keep = text.starts_with('-') ? 6 : 5;
    if (text.size() > keep) text.resize(keep);
    if (text.ends_with('.')) text.pop_back();
    return text;
}

std::string Meas_FormatCountText(MeasItemId item, float count) {
    if (!IsCountItem(item)) return std::string(InvalidText);
    return Format("%u", static_cast<unsigned>(count));
}

std::string Meas_FormatDelayText(float samples, const SourceScale& scale, TextForm form) {
    return TimeOfSamplesText(samples, scale, form);
}

std::string Meas_FormatPhaseText(float degrees, TextForm form) {
    return Format(form == TextForm::Compact ? "%.1f" : "%.1f°", degrees);
}

std::string Meas_FormatItemText(MeasItemId item, MeasValue value, const SourceScale& scale, TextForm form) {
    using enum MeasItemId;
    if (!scale.shown) return Meas_NoSourceText();
    if (!value || !std::isfinite(*value) || scale.overRange) return std::string(InvalidText);
    const float v = *value;
    const bool compact = form == TextForm::Compact;
    if (item == Area || item == CycleArea) return AreaText(v, scale, form);
    if (IsAmplitudeItem(item)) return AmplitudeText(v, scale, form);
    if (IsShootItem(item) || item == DutyCycle) return Format(compact ? "%.2f" : "%.2f%%", v);
    if (item == Frequency) return FrequencyText(v, scale, form);
    if (IsDelayItem(item)) return Meas_FormatDelayText(v, scale, form);
    if (item >= Period && item <= NegativeWidth) return TimeOfSamplesText(v, scale, form);
    if (IsCountItem(item)) return Meas_FormatCountText(item, v);
    if (IsFlickerItem(item)) return Fmt_SiValue(v, "", 3) + " ";
    if (item == Phase) return Meas_FormatPhaseText(v, form);
    return std::string(InvalidText);
}

std::string Meas_FormatVoltmeterText(MeasItemId item, MeasValue value, const SourceScale& scale, TextForm form) {
    constexpr int FrequencyDigits = 5;
    if (!scale.shown) return Meas_NoSourceText();
    if (!value || !std::isfinite(*value) || scale.overRange) return std::string(InvalidText);
    const bool compact = form == TextForm::Compact;
    if (item == MeasItemId::DutyCycle) return Format(compact ? "%.1f" : "%.1f%%", *value);
    if (item != MeasItemId::Frequency) return std::string(InvalidText);
    const MeasValue hertz = Meas_ScaleResultItem(item, value, scale);
    if (!hertz) return std::string(InvalidText);
    std::string text = Fmt_SiValue(*hertz, "Hz", FrequencyDigits);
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
    if (item == Area || item == CycleArea) return static_cast<float>(v * unitsPerCode * secondsPerSample);
    if (IsAmplitudeItem(item)) return static_cast<float>(v * unitsPerCode);
    if (item == Frequency) {
        if (secondsPerSample == 0) return std::nullopt;
        return static_cast<float>(v / secondsPerSample);
    }
    if ((item >= Period && item <= NegativeWidth) || IsDelayItem(item)) {
        if (secondsPerSample == 0) return std::nullopt;
        return static_cast<float>(v * secondsPerSample);
    }
    if (IsShootItem(item) || item == DutyCycle || IsCountItem(item) || IsFlickerItem(item) || item == Phase) {
        return value;
    }
    return std::nullopt;
}
