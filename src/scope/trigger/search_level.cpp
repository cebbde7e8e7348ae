#include "scope/trigger/search_level.h"

#include "base/casts.h"
#include "base/number_format.h"
#include "scope/display/overlay/refresh.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/volts_per_div.h"
#include "scope/math/formula/formula.h"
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

// The screen, as seen from wherever the math waveform lies.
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

void Rescale(SearchSource source, float oldValuePerDiv, LevelBand band) {
    for (const LevelKind kind : {LevelKind::Main, LevelKind::Low}) {
        ExactLevel& level = Exact(source, kind, oldValuePerDiv);
        Store(source, kind, level, band.limit(PixelsOf(level.value, ValuePerDiv(source))));
    }
    OverlayRefreshBits.raise(OverlayRefresh::SearchLevels);
}

const char* FormulaUnit() {
    struct Unit {
        int code;
        const char* text;
    };
    static constexpr Unit Units[]{{16, "V"},    {26, "VV"}, {31, "V/V"}, {36, "A"},   {49, "AA"},
                                  {58, "A/A"},  {129, "W"}, {136, "WV"}, {143, "WA"}, {150, "W/V"},
                                  {157, "W/A"}, {123, "%"}, {10, "Hz"},  {4, "s"},    {33, "°"}};
    const auto unit = std::ranges::find(Units, Expr_ResultUnitCode(), &Unit::code);
    return unit == std::end(Units) ? "?" : unit->text;
}

const char* MathUnit() {
    if (MathSettings.type == MathType::Fft) {
        if (!Chan_IsMathInDecibels()) return "V";
        return DisplayModeState == DisplayMode::Spectrum && SpectrumSettings.unit == SpectrumUnit::DbM ? "dBm" : "dB";
    }
    if (SearchSettings.type == SearchType::FftPeak) return MathSettings.fftUnit == FftUnit::Decibel ? "dB" : "V";
    if (MathSettings.type == MathType::Advanced) return FormulaUnit();
    if (MathSettings.dualOperator == MathOperation::Multiply) return "VV";
    return MathSettings.dualOperator == MathOperation::Divide ? "V/V" : "V";
}

constexpr std::array MathPrefixes{"p", "n", "u", "m", "", "k", "M", "G", "T"};

std::string MathLevelText(float value) {
    constexpr int NoPrefix = 4;
    const SiMantissa number = Fmt_SiMantissa(value, NoPrefix, MathPrefixes.size() - 1, NoPrefix);
    return Search_WriteLevelText(Fmt_StripTrailingZeros(number.text), number.prefix);
}

}  // namespace

std::string Search_WriteLevelText(const std::string& mantissa, int prefix) {
    return mantissa + ClampedAt(MathPrefixes, prefix) + MathUnit();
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

void Search_StepLevelCore(int step, SearchSource source, LevelKind kind) {
    ExactLevel& level = Exact(source, kind, ValuePerDiv(source));
    Store(source, kind, level, StepBand(source).limit(level.pixels + static_cast<float>(step)));
    level.value = level.whole * ValuePerDiv(source) / PixelsPerDivision;
}

std::string Search_FormatLevelText(SearchSource source, LevelKind kind) {
    if (!HasLevel(source)) return "";
    const float pixels = Exact(source, kind, ValuePerDiv(source)).pixels;
    if (IsChannel(source)) return Chan_FormatPixels(Channels[Index(source)], pixels, true);
    return MathLevelText(pixels * ValuePerDiv(source) / PixelsPerDivision);
}

void Search_FixSourceForType() {
    if (!HasTwoLevels(SearchSettings.type) || SearchSettings.source <= SearchSource::Ref2) return;
    SearchSettings.source = SearchSource::Ref2;
    SearchSettings.sourceListPosition = Index(SearchSource::Ref2);
}

// The counted fine steps do not take part, as in the ratio that the position follows.
void Search_RescaleChannelLevels(int channel, int oldIndex, int /*oldFineCount*/) {
    const float oldVoltsPerDiv = Hw_VoltsPerDivFine(oldIndex, PreviousFinePercent);
    Rescale(Nth(SearchSource::Ch1, channel), oldVoltsPerDiv, ScreenBand(Channels[channel]));
}

void Search_RescaleMathLevels(int oldScaleIndex) {
    Rescale(SearchSource::Math, Chan_GetAltScaleValue(oldScaleIndex), MathBand());
}
