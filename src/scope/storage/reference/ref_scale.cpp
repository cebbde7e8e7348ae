/*
 * Works out the value and text of a stored waveform's vertical scale, and computes its codes anew
 * when scale or position changes. A scale step is held as a whole mantissa and a power of ten; the
 * waveform kind in the header picks the list, and an index check guards the lookups. Channel kinds
 * add a fine number and a probe factor to the listed step. Rescaling reads the captured samples
 * and not the codes stored earlier, so rounding and clamping do not add up over repeated changes.
 * Nothing is kept between calls.
 */
#include "scope/storage/reference/ref_scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "base/casts.h"
#include "base/number_format.h"
#include "scope/acq/code.h"
#include "scope/hw/volts_per_div.h"
#include "scope/math/fft_levels.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/scale.h"

namespace {

// A 1-2-5 step as mantissa times a power of ten, so that texts come out exact.
struct Decimal {
    int mantissa = 1;  // 1, 2, 4, 5, 10 or 25
    int exponent = 0;

    double value() const { return mantissa * std::pow(10.0, exponent); }
};

constexpr std::array<int, 3> Mantissas{1, 2, 5};

// Step `index` of the 1-2-5 series that starts at mantissa position `first` of decade `exponent`.
Decimal SeriesStep(int first, int exponent, int index) {
    // Counts on from the first mantissa; every third position enters the next decade. With first
    // 2, exponent -4 and index 1, position 3 gives mantissa 1 and exponent -3, so 1 mV. A negative
    // index must not get here.
    const int position = first + index;
    return {Mantissas[static_cast<std::size_t>(position % 3)], exponent + position / 3};
}

// "500n", "2.5u", "10k".
std::string DecimalText(Decimal number) {
    constexpr std::array Prefixes{"a", "f", "p", "n", "u", "m", "", "k", "M", "G", "T", "P"};
    constexpr int Units = 6;
    const std::string mantissa = std::to_string(number.mantissa);
    // The power of ten of the first digit. Rounding its third down, also below zero, leaves one to
    // three digits before the point: 5 and -7 lead at -7, so thousands is -3, shift is 2 and the
    // text "500n".
    const int leading = number.exponent + static_cast<int>(mantissa.size()) - 1;
    const int thousands = static_cast<int>(std::floor(leading / 3.0));
    const int shift = number.exponent - 3 * thousands;  // of the mantissa's last digit in that prefix
    std::string digits = mantissa;
    if (shift >= 0) {
        digits.append(static_cast<std::size_t>(shift), '0');
    } else {
        // The point lands behind at least one digit, as -shift stays below the digit count: 25 and
        // -7 give shift -1 and "2.5u".
        digits.insert(digits.size() - static_cast<std::size_t>(-shift), ".");
        while (digits.back() == '0') digits.pop_back();
        // A product such as 2 times 5 arrives as mantissa 10 and can leave "1." once its zero is
        // dropped.
        if (digits.back() == '.') digits.pop_back();
    }
    return digits + Prefixes[static_cast<std::size_t>(std::clamp(thousands + Units, 0, int{Prefixes.size()} - 1))];
}

Decimal ProbeDecimal(int probeIndex) { return SeriesStep(0, -3, probeIndex); }
Decimal ChannelDecimal(int scaleIndex) { return SeriesStep(2, -4, scaleIndex); }  // 0.5 mV first

// Leaves the product as it is, so 2 times 5 stays 10 and is not turned into 1 with a higher
// exponent; DecimalText copes with both.
Decimal Times(Decimal a, Decimal b) { return {a.mantissa * b.mantissa, a.exponent + b.exponent}; }

bool UsesWideMathList(const WaveformHeader& header) {
    const auto operation = static_cast<RefMathOperation>(header.mathOperation);
    return operation == RefMathOperation::Multiply || operation == RefMathOperation::Divide;
}

Decimal MathDecimal(const WaveformHeader& header, int scaleIndex) {
    // The operation counts for the plain math kind alone; advanced math takes the list from 2p
    // whatever its operation field holds.
    if (header.kind == WaveformKind::Math && !UsesWideMathList(header)) return SeriesStep(1, -3, scaleIndex);
    return SeriesStep(1, -12, scaleIndex);
}

// A spectrum keeps the scale list of the FFT that it was taken from: dB a division, or the linear list of volts rms
// (2m .. 1k, that of FftVoltsPerDivision).
Decimal SpectrumDecimal(const WaveformHeader& header, int scaleIndex) {
    if (header.kind == WaveformKind::Fft)
        return {static_cast<int>(FftDbPerDivision[static_cast<std::size_t>(scaleIndex)]), 0};
    return SeriesStep(1, -3, scaleIndex);
}

// The value of a step in the list of the header's kind.
Decimal ScaleDecimal(const WaveformHeader& header, int scaleIndex) {
    if (IsMathKind(header.kind)) return MathDecimal(header, scaleIndex);
    if (IsSpectrum(header.kind)) return SpectrumDecimal(header, scaleIndex);
    return ChannelDecimal(scaleIndex);
}

bool KeepsZero(const WaveformHeader& header) {
    const auto operation = static_cast<RefMathOperation>(header.mathOperation);
    return operation == RefMathOperation::Absolute || operation == RefMathOperation::Gate;
}

// Takes 64 bits so that a strongly magnified sample is limited before it is narrowed, and cannot
// wrap round to the other edge of the screen.
std::uint16_t ClampCode(std::int64_t code) {
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(code, 0, MaxCode));
}

}  // namespace

// These counts bound the index for ScaleDecimal, so they must change together with the lists
// there; for the dB list the count also guards an array access.
int Ref_ScaleStepCount(const WaveformHeader& header) {
    if (header.kind == WaveformKind::AdvancedMath) return AdvancedScaleSteps;
    if (header.kind == WaveformKind::Math) return UsesWideMathList(header) ? WideMathScaleSteps : MathScaleSteps;
    if (header.kind == WaveformKind::Fft) return static_cast<int>(FftDbPerDivision.size());
    if (header.kind == WaveformKind::FftRms) return static_cast<int>(FftVoltsPerDivision.size());
    return ChannelScaleSteps;
}

bool Ref_IsScaleIndexValid(const WaveformHeader& header, int scaleIndex) {
    return scaleIndex >= 0 && scaleIndex < Ref_ScaleStepCount(header);
}

double Ref_GetScaleValue(const WaveformHeader& header, int scaleIndex) {
    if (!Ref_IsScaleIndexValid(header, scaleIndex)) return 0;
    return ScaleDecimal(header, scaleIndex).value();
}

std::string Ref_GetScaleText(const WaveformHeader& header, int scaleIndex) {
    if (!Ref_IsScaleIndexValid(header, scaleIndex)) return {};
    if (IsMathKind(header.kind) || IsSpectrum(header.kind)) return DecimalText(ScaleDecimal(header, scaleIndex));
    // Exact digits are multiplied instead of floats: scale index 8 is 200 mV, probe index 12 is a
    // factor of 10, and the text is "2". An out-of-range probe index is pulled to the nearest end
    // of its list.
    const int probe = std::clamp<int>(header.probeRatioIndex, 0, ProbeIndexCount - 1);
    return DecimalText(Times(ChannelDecimal(scaleIndex), ProbeDecimal(probe)));
}

float Ref_FineScale(int scaleIndex, int fine) { return Hw_VoltsPerDivFine(scaleIndex, fine); }

float Ref_GetVoltsPerDiv(const WaveformHeader& header) {
    if (header.probeRatioIndex < 0 || header.probeRatioIndex >= ProbeIndexCount || header.verticalScaleIndex < 0 ||
        header.verticalScaleIndex >= ChannelScaleSteps)
        return 0;
    return Hw_ApplyProbeFactor(Ref_FineScale(header.verticalScaleIndex, header.verticalFineNumber),
                               header.probeRatioIndex);
}

std::string Ref_FormatScale(const WaveformHeader& header) {
    constexpr std::array Prefixes{"a", "f", "p", "n", "u", "m", "", "k", "M", "G", "T", "P"};
    constexpr int Units = 6;
    const int start = Chan_GetScaleFormatClass(header.verticalScaleIndex);
    const float value = Ref_GetVoltsPerDiv(header);
    // Zero is also what Ref_GetVoltsPerDiv returns for an index out of range, so such a header
    // reads "0".
    if (value == 0) return "0";
    const SiMantissa number = Fmt_SiMantissa(value, start);
    const int prefix = std::clamp(number.prefix - start + Units, 0, int{Prefixes.size()} - 1);
    return Fmt_StripTrailingZeros(number.text) + Prefixes[static_cast<std::size_t>(prefix)];
}

// Fine runs from -99 to 0 below each step, and only the sign of `step` counts. Going down from
// index 5, fine -99 leads to index 4, fine 0; going up from there leads back.
void Ref_StepFineScale(WaveformHeader& header, int step) {
    auto& index = header.verticalScaleIndex;
    auto& fine = header.verticalFineNumber;
    if (step < 0) {
        if (index == 0 && fine == 0) return;
        if (--fine < LowestFine) {
            fine = 0;
            --index;
        }
    } else if (step > 0) {
        if (index == ChannelScaleSteps - 1 && fine == 0) return;
        if (++fine > 0) {
            fine = LowestFine;
            ++index;
        }
    }
}

void Ref_Rescale(const WaveformHeader& header, const CapturedScale& captured, std::span<const std::int16_t> samples,
                 std::span<std::uint16_t> stored) {
    // The shorter span sets the count, so neither is overrun.
    const int count = static_cast<int>(std::min(samples.size(), stored.size()));
    const int a = header.verticalPosition, b = header.verticalAdjustment;
    if (IsMathKind(header.kind)) {
        // Above 1 when the new scale is more sensitive than the captured one, which makes the
        // trace taller. Both indexes must be valid for the header's kind, since an invalid one
        // yields a scale of 0.
        const double g =
            Ref_GetScaleValue(header, captured.scaleIndex) / Ref_GetScaleValue(header, header.verticalScaleIndex);
        // A factor and a shift, so that one multiplication serves every sample.
        std::int64_t factor = 1;
        int shift = 0;
        if (g > 1) {
            // Doubling keeps the half of a ratio such as 2.5: the factor is 5, and a distance of
            // 10 becomes 50 >> 1 = 25.
            factor = static_cast<std::int64_t>(2 * g);
            shift = 1;
        } else if (g < 1) {
            factor = static_cast<std::int64_t>(g * 32768);
            shift = 15;
        }
        const bool keepsZero = KeepsZero(header);
        for (int i = 0; i < count; ++i) {
            // The distance from the trace's zero line, so that scaling leaves that line in place;
            // the header's position serves as the captured one here.
            const std::int64_t x = samples[i] - CentreCode - a;
            const std::int64_t result = ((factor * x) >> shift) + CentreCode + a + b;
            if (keepsZero && samples[i] == 0) {
                stored[i] = 0;
            } else {
                // Other samples are held at 1 or above, so that a stored 0 still marks only a
                // sample that was 0.
                stored[i] = keepsZero && result <= 0 ? 1 : ClampCode(result);
            }
        }
        return;
    }
    const float g = Ref_FineScale(captured.scaleIndex, captured.fine) /
                    Ref_FineScale(header.verticalScaleIndex, header.verticalFineNumber);
    const int d = captured.position;
    const auto half = static_cast<std::int64_t>(g * 32767);
    const auto twice = static_cast<std::int64_t>(2 * g);
    const bool sameFine = captured.fine == header.verticalFineNumber;
    for (int i = 0; i < count; ++i) {
        const std::int64_t s = samples[i], y = s - CentreCode - d;
        std::int64_t result = 0;
        if (g == 1) {
            // Equal scales only move the trace, so the centre cancels out and no rounding occurs.
            result = s - d + a + b;
        } else if (g < 1) {
            result = ((half * y + 1) >> 15) + CentreCode + a + b;
        } else if (sameFine) {
            // Works in halves, rounding with the 1: a ratio of 2.5 gives twice = 5, and y = 3
            // becomes (15 + 1) / 2 = 8.
            result = (twice * y + 1) / 2 + CentreCode + a + b;
        } else {
            // With different fine numbers the ratio can be one like 1.3, which whole halves would
            // cut to 1, hence the float product.
            result = static_cast<std::int64_t>(static_cast<float>(y) * g) + CentreCode + a + b;
        }
        stored[i] = ClampCode(result);
    }
}

std::string Ref_PositionText(const WaveformHeader& header) {
    const double scale = IsMathKind(header.kind) ? Ref_GetScaleValue(header, header.verticalScaleIndex)
                                                 : Ref_FineScale(header.verticalScaleIndex, header.verticalFineNumber);
    const int probe = std::clamp<int>(header.probeRatioIndex, 0, ProbeIndexCount - 1);
    // Codes to divisions, then to units, then times the probe: one division at 200 mV with a probe
    // factor of 10 gives 2.000E+00.
    const double value =
        (header.verticalPosition + header.verticalAdjustment) * scale / CodesPerDivision * ProbeDecimal(probe).value();
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.3E", value);
    std::string text = buffer.data();
    // The shared form gives zero the lowest prefix; a position at the ground line reads "0.000V", not "0.000pV".
    if (Fmt_TextToSiText(SiTextStyle::FiveCharacters, text) == 0 && text.ends_with('p')) text.pop_back();
    return text + header.verticalUnit.str();
}
