#include "scope/trigger/search_level.h"

#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/text.h"
#include "scope/display/overlay/refresh.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/volts_per_div.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_format.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_settings.h"
#include "scope/trigger/level_limits.h"
#include "scope/vertical/scale.h"

namespace {

// What the whole pixels of the settings leave out: the fraction after a change of scale, and the value itself while
// a scale is too fine to show it.
struct ExactLevel {
    std::int32_t whole = 0;
    float pixels = 0;
    float value = 0;
};

std::array<std::array<ExactLevel, 2>, SearchLevelSources> ExactLevels;

bool HasLevel(SearchSource source) { return IsChannel(source) || source == SearchSource::Math; }

std::int32_t& WholeLevel(SearchSource source, LevelKind kind) {
    return (kind == LevelKind::Low ? SearchSettings.lowLevel : SearchSettings.level)[Index(source)];
}

float ValuePerDiv(SearchSource source) { return Trig_SearchValuePerDiv(source); }

// A recalled setup or a remote command may have replaced the stored level.
ExactLevel& Exact(SearchSource source, LevelKind kind, float valuePerDiv) {
    ExactLevel& level = ExactLevels[Index(source)][kind == LevelKind::Low];
    if (const std::int32_t whole = WholeLevel(source, kind); whole != level.whole) {
        level = {whole, static_cast<float>(whole), whole * valuePerDiv / PixelsPerDivision};
    }
    return level;
}

void Store(SearchSource source, LevelKind kind, ExactLevel& level, float pixels) {
    level.pixels = pixels;
    level.whole = WholeLevel(source, kind) = SaturateCast<std::int32_t>(pixels);
}

// The screen, as seen from wherever the math waveform lies. The reach is taken from the position's size: a waveform
// placed more than 125 pixels below the centre would otherwise give a band whose top lies under its bottom.
LevelBand MathBand() {
    const bool fft = MathSettings.type == MathType::Fft;
    const int position = DisplayModeState == DisplayMode::Spectrum ? SpectrumSettings.position
                         : fft                                     ? MathSettings.fftPosition
                                                                   : MathSettings.position;
    const int reach = std::abs(position) + (fft ? 4 : 5) * PixelsPerDivision;
    return {-reach, reach};
}

LevelBand StepBand(SearchSource source) {
    if (!IsChannel(source)) return MathBand();
    const int reach = ThresholdPresetLimit[Channels[Index(source)].scaleIndex];
    return {-reach, reach};
}

void Rescale(SearchSource source, float ratio, LevelBand band) {
    for (const LevelKind kind : {LevelKind::Main, LevelKind::Low}) {
        ExactLevel& level = Exact(source, kind, ValuePerDiv(source) * ratio);
        Store(source, kind, level, band.limit(level.pixels * ratio));
    }
    OverlayRefreshBits.raise(OverlayRefresh::SearchLevels);
}

// A channel's levels move by the ratio of the scales and stay on the screen. On the screen, a level whose value
// lies further out than the ratio takes it goes back to that value: a scale too coarse to show it rounded it in.
void RescaleChannel(SearchSource source, float oldVoltsPerDiv) {
    const float newVoltsPerDiv = ValuePerDiv(source);
    const LevelBand band = ScreenBand(Channels[Index(source)]);
    for (const LevelKind kind : {LevelKind::Main, LevelKind::Low}) {
        ExactLevel& level = Exact(source, kind, oldVoltsPerDiv);
        float pixels = level.pixels * oldVoltsPerDiv / newVoltsPerDiv;
        const float asked = PixelsOf(level.value, newVoltsPerDiv);
        if (band.contains(std::trunc(pixels)) && std::abs(asked) > std::abs(std::trunc(pixels))) pixels = asked;
        Store(source, kind, level, band.limit(pixels));
    }
    OverlayRefreshBits.raise(OverlayRefresh::SearchLevels);
}

// The unit families of math levels. Each takes the prefixes from its first to its last index of MathPrefixes.
struct MathUnitFamily {
    std::string_view unit;
    int firstPrefix = 0;
    int lastPrefix = 8;
};

enum class MathUnitId : std::uint8_t {
    Volt,
    VoltVolt,
    VoltPerVolt,
    Amp,
    AmpAmp,
    AmpPerAmp,
    Watt,
    WattVolt,
    WattAmp,
    WattPerVolt,
    WattPerAmp,
    Percent,
    Hertz,
    Second,
    Degree,
    Unknown,
    Decibel,
};

constexpr std::array<MathUnitFamily, 17> MathUnitText{{
    {"V"},
    {"VV"},
    {"V/V"},
    {"A"},
    {"AA"},
    {"A/A"},
    {"W"},
    {"WV"},
    {"WA"},
    {"W/V"},
    {"W/A"},
    {"%"},
    {"Hz"},
    {"s"},
    {"°"},
    {"?"},
    {"dB", 2, 5},  // udB to kdB
}};

MathUnitId FormulaUnit() {
    struct Unit {
        int code;
        MathUnitId id;
    };
    using enum MathUnitId;
    static constexpr Unit Units[]{{16, Volt},     {26, VoltVolt},     {31, VoltPerVolt}, {36, Amp},
                                  {49, AmpAmp},   {58, AmpPerAmp},    {129, Watt},       {136, WattVolt},
                                  {143, WattAmp}, {150, WattPerVolt}, {157, WattPerAmp}, {123, Percent},
                                  {10, Hertz},    {4, Second},        {33, Degree}};
    const auto unit = std::ranges::find(Units, Expr_ResultUnitCode(), &Unit::code);
    return unit == std::end(Units) ? Unknown : unit->id;
}

MathUnitId LinearOrDecibel(bool linear) { return linear ? MathUnitId::Volt : MathUnitId::Decibel; }

// The spectrum's dBm is the decibel family with an "m" after it.
bool InDecibelMilliwatts() {
    return MathSettings.type == MathType::Fft && DisplayModeState == DisplayMode::Spectrum &&
           SpectrumSettings.unit == SpectrumUnit::DbM;
}

MathUnitId MathUnit() {
    const bool linearFft = MathSettings.fftUnit != FftUnit::Decibel;
    if (MathSettings.type == MathType::Fft) {
        if (DisplayModeState != DisplayMode::Spectrum) return LinearOrDecibel(linearFft);
        return LinearOrDecibel(SpectrumSettings.unit == SpectrumUnit::VoltsRms);
    }
    // The FFT-peak search reads the FFT, whatever math shows.
    if (SearchSettings.type == SearchType::FftPeak) return LinearOrDecibel(linearFft);
    if (MathSettings.type == MathType::Advanced) return FormulaUnit();
    if (MathSettings.dualOperator == MathOperation::Multiply) return MathUnitId::VoltVolt;
    return MathSettings.dualOperator == MathOperation::Divide ? MathUnitId::VoltPerVolt : MathUnitId::Volt;
}

constexpr std::array MathPrefixes{"p", "n", "u", "m", "", "k", "M", "G", "T"};
constexpr int NoPrefix = 4;

// The prefix that the values of the math scale in force are written from: the long series have nine scales to a
// prefix, from 2 p on, and the short one (2 m to 1000) starts from u.
int MathDigitsClass() {
    constexpr int ScalesPerPrefix = 9, FirstOfNextPrefix = 1;  // index 8 is 1 n
    constexpr int LongSeriesEnd = 80, BeyondClass = 3, ShortSeriesClass = 2;
    if (Chan_IsShortMathSeries()) return ShortSeriesClass;
    const int index = Chan_GetMathScaleIndex();
    return index >= 0 && index < LongSeriesEnd ? (index + FirstOfNextPrefix) / ScalesPerPrefix : BeyondClass;
}

// The spectrum view writes a level as its own readouts are written: decibels on the short row of prefixes, which
// starts at micro, everything else on the long one, which starts at pico.
std::string SpectrumLevelText(float value, const MathUnitFamily& family) {
    constexpr int ShortRowStart = 2, ShortRowLast = 3, LongRowLast = 8;
    const int rowStart = Math_HasLogarithmicUnit() ? ShortRowStart : 0;
    const int rowLast = Math_HasLogarithmicUnit() ? ShortRowLast : LongRowLast;
    const int start =
        std::clamp(std::clamp(MathDigitsClass(), family.firstPrefix, family.lastPrefix) - rowStart, 0, rowLast);
    value /= static_cast<float>(std::pow(1000.0, start + rowStart - NoPrefix));
    const SiMantissa mantissa = Fmt_SiMantissaMath(value, start);
    return Search_WriteLevelText(Fmt_StripTrailingZeros(mantissa.text), mantissa.prefix + rowStart);
}

// Three decimals under the largest prefix of the family that leaves a whole part, as far as the family reaches,
// moving from the digits class of the math scale.
std::string MathLevelText(float value) {
    const MathUnitFamily& family = MathUnitText[Index(MathUnit())];
    if (DisplayModeState == DisplayMode::Spectrum) return SpectrumLevelText(value, family);
    if (value == 0) return Search_WriteLevelText("0", NoPrefix);
    int prefix = std::clamp(MathDigitsClass(), family.firstPrefix, family.lastPrefix);
    value /= static_cast<float>(std::pow(1000.0, prefix - NoPrefix));
    for (; std::abs(value) >= 1000.0f && prefix < family.lastPrefix; ++prefix) value /= 1000.0f;
    for (; std::abs(value) < 1.0f && prefix > family.firstPrefix; --prefix) value *= 1000.0f;
    return Search_WriteLevelText(Fmt_StripTrailingZeros(Format("%.3f", value)), prefix);
}

}  // namespace

std::string Search_WriteLevelText(const std::string& mantissa, int prefix) {
    const MathUnitFamily& family = MathUnitText[Index(MathUnit())];
    std::string text = mantissa + MathPrefixes[std::clamp(prefix, family.firstPrefix, family.lastPrefix)];
    text += family.unit;
    if (InDecibelMilliwatts()) text += 'm';
    return text;
}

float Trig_SearchValuePerDiv(SearchSource source) {
    if (IsChannel(source)) return Chan_InputVoltsPerDiv(Channels[Index(source)]);
    if (SearchSettings.type == SearchType::FftPeak) return Chan_GetFftScaleValue();
    return Chan_GetAltScaleValue(Chan_GetMathScaleIndex());
}

void Trig_StepSearchLevel(int steps, SearchSource source, LevelKind kind) {
    if (!HasLevel(source)) return;
    Search_StepLevelCore(SquareSteps(steps), source, kind);
    // A step of the knob shows the level by its line for a while; a step of none only keeps it in its limits.
    if (steps != 0) return Ovl_ShowSearchLevels();
    OverlayRefreshBits.raise(OverlayRefresh::SearchLevels);
}

// The step moves the whole pixels and keeps the fraction that a rescale left, also where the band stops the step. The
// band holds in both directions: a step across zero that were limited only on the side it starts from could carry the
// level past the far edge, where the search would compare against a level it cannot reach.
void Search_StepLevelCore(int step, SearchSource source, LevelKind kind) {
    ExactLevel& level = Exact(source, kind, ValuePerDiv(source));
    const float fraction = level.pixels - static_cast<float>(level.whole);
    const LevelBand band = StepBand(source);
    const std::int32_t whole = std::clamp(level.whole + step, band.bottom, band.top);
    level.pixels = fraction + static_cast<float>(whole);
    level.whole = WholeLevel(source, kind) = whole;
    level.value = static_cast<float>(whole) * ValuePerDiv(source) / PixelsPerDivision;
}

std::string Search_FormatLevelText(SearchSource source, LevelKind kind) {
    if (!HasLevel(source)) return "";
    const float pixels = Exact(source, kind, ValuePerDiv(source)).pixels;
    if (IsChannel(source)) return Chan_FormatPixels(Channels[Index(source)], pixels, true);
    return MathLevelText(pixels * ValuePerDiv(source) / PixelsPerDivision);
}

void Search_FixSourceForType(SearchType type, SearchSource source) {
    if (!HasTwoLevels(type) || source <= SearchSource::Ref2) return;
    SearchSettings.source = SearchSource::Ref2;
    SearchSettings.sourceListPosition = Index(SearchSource::Ref2);
}

// The counted fine steps do not take part, as in the ratio that the position follows. For math, `oldIndex` is the
// math scale index of the mode in force.
void Search_RescaleChannelLevels(SearchSource source, int oldIndex, int /*oldFineCount*/) {
    if (IsChannel(source)) return RescaleChannel(source, Hw_VoltsPerDivFine(oldIndex, PreviousFinePercent));
    if (source != SearchSource::Math) return;
    Rescale(source, Chan_GetAltScaleValue(oldIndex) / Chan_GetAltScaleValue(Chan_GetMathScaleIndex()), MathBand());
}
