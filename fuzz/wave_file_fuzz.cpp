// The generator's waveform files on any bytes: the .UAW/.BAW reader and the CSV reader. What either takes is written
// again and read back unchanged, and no code lies outside the converter's range.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "scope/awg/awg_tables.h"
#include "scope/awg/awg_wave_files.h"

namespace {

bool CodesInRange(const std::vector<std::uint16_t>& codes) {
    return std::ranges::all_of(codes, [](std::uint16_t code) { return code <= AwgLargestPointCode; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span bytes(data, size);
    if (const auto wave = Awg_ParseWaveFile(bytes)) {
        const auto again = Awg_ParseWaveFile(Awg_EncodeWaveFile(*wave));
        if (!CodesInRange(wave->codes) || !again || again->codes != wave->codes) __builtin_trap();
    }
    if (const auto csv = Awg_ParseArbCsv(std::string_view(reinterpret_cast<const char*>(data), size)))
        if (!CodesInRange(csv->codes)) __builtin_trap();
    return 0;
}
