/*
 * Turns the generator's numbers into display texts. Awg_ParamText fetches a parameter's value,
 * picks a formatter and appends the unit, so the number formatters end in the scale prefix at
 * most. Frequency-style values split at 1 MHz: from there on MegahertzText writes seven decimals,
 * which Awg_FormatFreqDigits may cut, and below it Fmt_SiValue gets a digit count.
 * Awg_FormatEngValue is separate and chooses its prefix from its own table.
 */
#include "scope/awg/awg_texts.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/number_format.h"
#include "base/text.h"

namespace {

constexpr int FrequencyDigits = 4;  // of a frequency on its key
constexpr int LevelDigits = 3;      // of an amplitude or offset on its key
constexpr int SecondDigits = 4;     // of a time

}  // namespace

std::string Awg_ParamText(int output, AwgParam param) {
    const double value = Awg_ParamValue(output, param);
    switch (param) {
    case AwgParam::Amplitude: return Awg_FormatFreqDigits(value, LevelDigits) + "Vpp";
    case AwgParam::Offset: return Awg_FormatFreqDigits(value, LevelDigits) + "Vdc";
    case AwgParam::PulseWidth: return Awg_FormatEngValue(value, 1) + "Sec";
    case AwgParam::SweepTime: return Awg_FormatFreqDigits(value, SecondDigits) + "Sec";
    case AwgParam::BurstPeriod:
    case AwgParam::BurstDelay: return Awg_FormatFreqDigits(value, SecondDigits) + "SEC";
    case AwgParam::CouplingRatio: return Format("%.3f", value);
    case AwgParam::BurstCycles: return Format("%.0f", value);
    default: return Awg_FormatFreqDigits(value, FrequencyDigits) + "Hz";
    }
}

int Awg_FrequencyDigits(double hertz) {
    int digits = 2;
    // For 123456 Hz the loop passes 10, 100, 1000, 10000 and 100000 and gives 7 digits. The bound
    // on the decade stops the count at 10 digits.
    for (double decade = 1; decade <= 1e7 && hertz >= decade * 10; decade *= 10) ++digits;
    return hertz < 1 ? 3 : digits;
}

namespace {

constexpr double Megahertz = 1e6, TenMegahertz = 1e7;

// From 1 MHz on: seven decimals of megahertz, "1.2345678M".
std::string MegahertzText(double value) {
    // Seven decimals already fill at least nine characters, so neither width adds a blank.
    return Format(std::abs(value) >= TenMegahertz ? "%9.7fM" : "%8.7fM", value / Megahertz);
}

}  // namespace

std::string Awg_FormatFrequency(double hertz) {
    if (hertz >= Megahertz) return MegahertzText(hertz) + "Hz";
    return Fmt_SiValue(hertz, "Hz", Awg_FrequencyDigits(hertz));
}

std::string Awg_FormatFreqValue(double value) {
    // The magnitude decides, so -2000000 also takes this path and reads "-2.0000000M".
    if (std::abs(value) >= Megahertz) return MegahertzText(value);
    return Fmt_SiValue(value, "", Awg_FrequencyDigits(value));
}

std::string Awg_FormatFreqDigits(double value, int digits) {
    if (std::abs(value) < Megahertz) return Fmt_SiValue(value, "", digits);
    const std::string text = MegahertzText(value);
    constexpr std::size_t Scanned = 10;
    int counted = 0;
    for (std::size_t i = 0; i < std::min(Scanned, text.size()); ++i) {
        // Sign and point are not counted, and the text is cut, not rounded: 12345678 with 4 digits
        // gives "12.34M". `digits` must cover the whole part, or the cut would drop digits before
        // the point.
        if (std::isdigit(static_cast<unsigned char>(text[i])) && ++counted == digits)
            return text.substr(0, i + 1) + "M";
    }
    return text;
}

std::size_t Awg_PadText(std::string& text, std::size_t width) {
    const std::size_t length = text.size();
    if (!text.empty() && text.size() < width) text.resize(width, ' ');
    return length;
}

int Awg_TextPixelWidth(std::string_view text) {
    constexpr int CellWidth = 8;  // of the fixed interface font
    return static_cast<int>(text.size()) * CellWidth;
}

std::string Awg_FormatEngValue(double value, int precision, AwgWholeRange whole) {
    struct Range {
        double from, scale;
        const char* suffix;
        AwgWholeRange range;
    };
    // Ordered from the largest down, because the first range reached is taken. The
    // single-precision 1e-6 lies just below the double one, so a microsecond that was stored as a
    // float still counts as micro.
    constexpr Range Ranges[]{{1e6, 1e-6, "M", AwgWholeRange::Mega},
                             {1e3, 1e-3, "k", AwgWholeRange::Kilo},
                             {1, 1, "", AwgWholeRange::Units},
                             {1e-3, 1e3, "m", AwgWholeRange::Milli},
                             {double{1e-6f}, 1e6, "u", AwgWholeRange::Micro}};
    const double magnitude = std::abs(value);
    // Zero reaches no range and would otherwise end as "0n".
    if (magnitude == 0) return "0.0";
    const std::string sign = value < 0 ? "-" : "";
    const int decimals = std::clamp(precision, 1, 3);
    for (const Range& range : Ranges) {
        if (magnitude < range.from) continue;
        // The range is chosen before rounding, so 999.96 with one decimal reads "1000.0", not
        // "1.0k".
        const int shown = range.range == whole ? 0 : decimals;
        return sign + Format("%.*f%s", shown, magnitude * range.scale, range.suffix);
    }
    // Anything below a microunit is shown in whole nanounits: 2.5e-8 gives "25n".
    return sign + Format("%.0fn", magnitude * 1e9);
}
