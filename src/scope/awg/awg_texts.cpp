#include "scope/awg/awg_texts.h"

#include <cmath>

#include "base/number_format.h"
#include "base/text.h"

namespace {

constexpr int FrequencyDigits = 10;  // significant, to show microhertz of a kilohertz
constexpr int LevelDigits = 4;
constexpr int GroupSize = 3;

// A frequency with every digit that the generator keeps, to ten significant ones: "1.2345679MHz".
std::string FrequencyText(double hertz) {
    struct Prefix {
        double scale;
        const char* unit;
    };
    constexpr Prefix Prefixes[]{{1e6, "MHz"}, {1e3, "kHz"}, {1, "Hz"}, {1e-3, "mHz"}};
    for (const Prefix& prefix : Prefixes) {
        if (std::abs(hertz) >= prefix.scale || prefix.scale == 1e-3) {
            return Format("%.*g%s", FrequencyDigits, hertz / prefix.scale, prefix.unit);
        }
    }
    return {};
}

}  // namespace

std::string Awg_ParamText(int output, AwgParam param) {
    const double value = Awg_ParamValue(output, param);
    switch (param) {
    case AwgParam::Amplitude: return Fmt_SiValue(value, "Vpp", LevelDigits);
    case AwgParam::Offset: return Fmt_SiValue(value, "V", LevelDigits);
    case AwgParam::PulseWidth:
    case AwgParam::SweepTime:
    case AwgParam::BurstPeriod:
    case AwgParam::BurstDelay: return Fmt_SiValue(value, "s", LevelDigits);
    case AwgParam::CouplingRatio:
    case AwgParam::BurstCycles: return Format("%.3f", value);
    default: return FrequencyText(value);
    }
}

std::string Awg_GroupedDigits(double value, int whole, int decimals, std::string_view unit) {
    const std::string digits = Format("%0*.*f", whole + (decimals > 0 ? decimals + 1 : 0), decimals, std::abs(value));
    const std::size_t point = digits.find('.');
    const std::string integer = digits.substr(0, point);
    std::string grouped;
    for (std::size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % GroupSize == 0) grouped += ',';
        grouped += integer[i];
    }
    if (point != std::string::npos) grouped += digits.substr(point);
    return (value < 0 ? "-" : "") + grouped + " " + std::string(unit);
}
