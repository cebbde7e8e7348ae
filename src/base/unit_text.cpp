#include "base/unit_text.h"

#include <array>

namespace {

constexpr std::array Prefixes{"p", "n", "u", "m", "", "k", "M", "G"};
constexpr int Pico = 0;
constexpr int Micro = 2;
constexpr int NoPrefix = 4;

struct Row {
    UnitRow first;
    const char* unit;
    int firstPrefix;
    int count;
};

constexpr Row Rows[] = {
    {UnitRow::Picoseconds, "s", Pico, 8},
    {UnitRow::Microhertz, "Hz", Micro, 6},
    {UnitRow::Microvolts, "V", Micro, 4},
    {UnitRow::Microdecibels, "dB", Micro, 4},
    {UnitRow::PicovoltVolts, "VV", Pico, 7},
    {UnitRow::MicrovoltsPerVolt, "V/V", Micro, 4},
    {UnitRow::Degrees, "°", NoPrefix, 1},
    {UnitRow::Microamps, "A", Micro, 4},
    {UnitRow::PicovoltAmps, "VA", Pico, 7},
    {UnitRow::PicoampAmps, "AA", Pico, 7},
    {UnitRow::MicrovoltsPerAmp, "V/A", Micro, 4},
    {UnitRow::MicroampsPerAmp, "A/A", Micro, 4},
    {UnitRow::MicroampsPerVolt, "A/V", Micro, 4},
    {UnitRow::MicroUnknown, "?", Micro, 4},
    {UnitRow::PicovoltUnknown, "V?", Pico, 7},
    {UnitRow::PicoampUnknown, "A?", Pico, 7},
    {UnitRow::PicoUnknownVolts, "?V", Pico, 7},
    {UnitRow::PicoUnknownAmps, "?A", Pico, 7},
    {UnitRow::PicoUnknownUnknown, "??", Pico, 7},
    {UnitRow::MicrovoltsPerUnknown, "V/?", Micro, 4},
    {UnitRow::MicroampsPerUnknown, "A/?", Micro, 4},
    {UnitRow::MicroUnknownPerVolt, "?/V", Micro, 4},
    {UnitRow::MicroUnknownPerAmp, "?/A", Micro, 4},
    {UnitRow::MicroUnknownPerUnknown, "?/?", Micro, 4},
    {UnitRow::Percent, "%", NoPrefix, 1},
    {UnitRow::MicroDbm, "dBm", Micro, 4},
    {UnitRow::MicroDbv, "dBV", Micro, 4},
};

}  // namespace

std::string UnitText(int index) {
    for (const Row& row : Rows) {
        const int place = index - static_cast<int>(row.first);
        if (place < 0 || place >= row.count) continue;
        return std::string(Prefixes[static_cast<std::size_t>(row.firstPrefix + place)]) + row.unit;
    }
    return {};
}
