// Sound sweep records for the tests and the fuzzer of the sweep files: a header and three points of a Bode result.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>

#include "scope/apps/sweep/sweep_files.h"

inline SweepFileHeader SweepSampleHeader(std::string_view application) {
    SweepFileHeader header;
    std::memcpy(header.application.data(), application.data(), application.size());
    std::memcpy(header.format.data(), "5.0K", 4);
    std::memcpy(header.firmware.data(), "V1", 2);
    header.outputChannel = 1;
    header.startFrequency = 100;
    header.stopFrequency = 300;
    header.amplitude = 0.2f;
    return header;
}

// Three points, one with a gain that is not valid.
inline std::unique_ptr<FraResultStore> SweepSampleFraPoints() {
    auto results = std::make_unique<FraResultStore>();
    results->invalid.fill(1);
    results->block.count = 3;
    for (int k = 0; k < 3; ++k) {
        results->at(0, k) = 100.0f * static_cast<float>(k + 1);
        results->at(1, k) = -0.5f * static_cast<float>(k + 1);
        results->at(2, k) = -10.0f * static_cast<float>(k + 1);
        results->at(3, k) = 0.2f;
        for (int array = 0; array < FraArrayCount; ++array) results->invalid[array * SweepCapacity + k] = 0;
    }
    results->invalid[1 * SweepCapacity + 1] = 1;
    return results;
}
