// The LSF waveform reader on any file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "scope/storage/waveform_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto record = std::make_unique<WaveformRecord>();
    Recall_DecodeLsf(std::span(data, size), *record);
    return 0;
}
