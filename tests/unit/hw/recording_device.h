// A device of the board that keeps each request with its 32-bit word, for the tests of the image words sent to it.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "sim/board.h"

// Refuses every request while `refuses` is set.
struct RecordingDevice : platform::Device {
    struct Request {
        std::uint32_t code, word;
    };
    std::vector<Request> requests;
    bool refuses = false;
    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        std::uint32_t word = 0;
        std::memcpy(&word, argument.data(), sizeof word);
        requests.push_back({code, word});
        return refuses ? -1 : 0;
    }
};
