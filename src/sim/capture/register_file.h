// Registers that keep what was written to them. They are addressed by byte, since the same ones are reached at several
// widths.
#pragma once

#include <cstring>
#include <vector>

#include "platform/board/board.h"

namespace sim {

class RegisterFile {
public:
    explicit RegisterFile(std::size_t size) : bytes_(size) {}

    std::uint32_t load(std::uint32_t offset, int width) const {
        std::uint32_t value = 0;
        std::memcpy(&value, &bytes_[offset], width);
        return value;
    }
    void store(std::uint32_t offset, int width, std::uint32_t value) { std::memcpy(&bytes_[offset], &value, width); }

    template <class T>
    T operator[](platform::Register<T> reg) const {
        return static_cast<T>(load(reg.offset, sizeof(T)));
    }
    template <class T>
    void set(platform::Register<T> reg, std::uint32_t value) {
        store(reg.offset, sizeof(T), value);
    }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace sim
