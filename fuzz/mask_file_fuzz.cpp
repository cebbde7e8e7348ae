// The mask file (.MSK) on any text: the areas it gives are written again and read back the same, and their column
// envelopes are made without leaving the screen's tables.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scope/apps/limits/mask_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MaskAreas empty{};
    const auto areas = Mask_DecodeFile(std::string_view(reinterpret_cast<const char*>(data), size), empty);
    if (!areas) return 0;
    static AreaLimits limits;
    limits = Mask_AreaLimits(*areas);
    const auto text = Mask_EncodeFile(*areas);
    if (!text) return 0;
    const auto again = Mask_DecodeFile(*text, empty);
    if (!again || Mask_EncodeFile(*again) != text) __builtin_trap();
    return 0;
}
