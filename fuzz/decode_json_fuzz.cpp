// The external decoder's results file on any text: what it takes must lie within the record it annotates.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scope/bus/decoder_import.h"

namespace {

constexpr int RecordLength = 12000;

bool SegmentsInRecord(const BusDecodeResult& result) {
    for (const auto& line : result.segments)
        for (const auto& segment : line)
            if (segment.start < 0 || segment.end < segment.start || segment.end > RecordLength ||
                segment.text >= static_cast<std::int32_t>(result.texts.size()))
                return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static BusDecodeResult result;
    result.clear();
    result.length = RecordLength;
    Bus_ParseDecodeJson(std::string_view(reinterpret_cast<const char*>(data), size), RecordLength, result);
    if (!SegmentsInRecord(result)) __builtin_trap();
    return 0;
}
