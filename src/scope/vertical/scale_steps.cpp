// How the scale of one channel record steps, and how scales and heights are written.
#include <algorithm>

#include "base/number_format.h"
#include "scope/vertical/scale.h"

int Chan_GetMaxScaleIndex(int channel) { return Chan_HighestScaleIndex(Channels[channel]); }

// A finely adjusted scale lies between two 1-2-5 values, and the first step goes to one of those. At the highest
// index a larger scale is refused whatever the fine percentage; the fine knob still reaches the nominal value there.
bool Chan_StepScaleCoarse(ChannelSettings& channel, int steps) {
    if (steps < 0) {
        channel.fineCount = 0;
        if (channel.scaleIndex >= Chan_HighestScaleIndex(channel)) return false;
        if (channel.finePercent == 0) ++channel.scaleIndex;
        channel.finePercent = 0;
    } else if (steps > 0 && channel.fineCount != 0) {
        channel.fineCount = 0;
    } else if (steps > 0) {
        if (channel.scaleIndex <= 0) return false;
        if (channel.finePercent <= 0) --channel.scaleIndex;
        channel.finePercent = 0;
    }
    return true;
}

// A step of none only applies the stored scale (a probe change, a remote setting): it moves no counted step.
bool Chan_StepScaleFine(ChannelSettings& channel, int steps) {
    int count = channel.fineCount;
    if (steps < 0 && ++count >= FineStepCount[channel.scaleIndex]) {
        count = channel.scaleIndex == ScaleIndexCount - 1 ? FineStepCount[channel.scaleIndex] : 0;
        if (count == 0) ++channel.scaleIndex;
    } else if (steps > 0 && --count < 0) {
        count = channel.scaleIndex == 0 ? 0 : FineStepCount[--channel.scaleIndex] - 1;
    }
    channel.fineCount = static_cast<std::int8_t>(count);
    return true;
}

// A value between two 1-2-5 steps is held as the upper one with a negative percentage.
void Chan_StepFinePercent(int channel, int percent) {
    ChannelSettings& settings = Channels[channel];
    int fine = settings.finePercent + percent;
    if (percent < 0 && settings.scaleIndex == 0) {
        if (settings.finePercent == 0) return;
        fine = std::max(fine, -MaxFinePercent);
    } else if (percent < 0 && fine < -MaxFinePercent) {
        fine = 0;
        --settings.scaleIndex;
    } else if (percent >= 0 && fine > 0) {
        fine = settings.scaleIndex >= Chan_GetMaxScaleIndex(channel) ? 0 : -MaxFinePercent;
        if (fine != 0) ++settings.scaleIndex;
    }
    settings.finePercent = static_cast<std::int8_t>(fine);
}

float Chan_CountedScaleValue(const ChannelSettings& channel) {
    const float value = ScaleSeries[channel.scaleIndex] + FineStepSize[channel.scaleIndex] * channel.fineCount;
    return channel.scaleIndex >= FirstVoltScaleIndex ? value * 1000 : value;
}

int Chan_GetScaleFormatClass(int scaleIndex) { return scaleIndex >= FirstVoltScaleIndex ? UnitPrefix : MilliPrefix; }

std::string Chan_TrimNumberText(std::string text) {
    text.resize(std::min<std::size_t>(text.size(), text.starts_with('-') ? 5 : 4));
    if (text.ends_with('.')) text.pop_back();
    return text;
}

std::size_t Chan_TrimTrailingZeros(std::string& text) {
    const std::size_t length = text.size();
    while (text.size() > 1 && text.ends_with('0')) text.pop_back();
    if (text.size() > 1 && text.ends_with('.')) text.pop_back();
    return length;
}

// Only an exact zero takes the base unit. A value below the smallest prefix keeps that prefix, so that 0.020 uV does
// not read as 0.020 V.
std::string Chan_FormatProbeValue(float value, int prefix, ProbeType probe, bool trimZeros) {
    SiMantissa number = Fmt_SiMantissa(value, prefix);
    const std::string_view unit = ScaleUnitText[probe != ProbeType::Voltage][number.prefix];
    if (trimZeros) Chan_TrimTrailingZeros(number.text);
    return number.text + std::string(unit);
}
