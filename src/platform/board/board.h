// What the instrument needs of its board: physical addresses, device nodes and system actions. The simulator is one
// implementation; a physical board would be one more.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/board/system.h"

namespace platform {

using PhysicalAddress = std::uint32_t;

// The driver behind a device node. Results are those of the system calls: negative for failure.
class Device {
public:
    virtual ~Device() = default;

    // An ioctl whose argument points at a record, which the driver may read and change.
    virtual int request(std::uint32_t /*code*/, std::span<std::uint8_t> /*argument*/) { return -1; }
    // An ioctl whose argument is a plain number.
    virtual int command(std::uint32_t /*code*/, std::uint32_t /*value*/) { return -1; }
    // `position` counts only on a seekable device. A stream with nothing to give returns 0 at once.
    virtual long read(std::span<std::uint8_t> /*bytes*/, std::uint32_t /*position*/ = 0) { return -1; }
    virtual long write(std::span<const std::uint8_t> /*bytes*/, std::uint32_t /*position*/ = 0) { return -1; }
    // The device's buffer; empty when it has none of that size.
    virtual std::span<std::uint8_t> map(std::size_t /*size*/) { return {}; }

    template <class T>
    int requestWith(std::uint32_t code, T& argument) {
        return request(code, {reinterpret_cast<std::uint8_t*>(&argument), sizeof argument});
    }
};

// Physically contiguous memory, which the FPGA can write: see PhysMemDevice.
struct PhysicalBlock {
    std::span<std::uint8_t> bytes;
    PhysicalAddress address = 0;
};

class Board {
public:
    virtual ~Board() = default;

    // Whether something answers at all of these addresses.
    virtual bool decodes(PhysicalAddress address, std::size_t size) = 0;
    // One load or store of exactly `width` bytes: 1, 2 or 4.
    virtual std::uint32_t load(PhysicalAddress address, int width) = 0;
    virtual void store(PhysicalAddress address, int width, std::uint32_t value) = 0;
    // Fills `bytes` with every `step`-th byte from `address` on. This is how capture memory is read.
    virtual void loadBlock(PhysicalAddress address, std::span<std::uint8_t> bytes, std::uint32_t step = 1) = 0;
    // Plain memory, such as the screen's; empty when there is none at these addresses.
    virtual std::span<std::uint8_t> map(PhysicalAddress address, std::size_t size) = 0;
    // Returns once every store made so far to these addresses has reached the device, as a synchronous flush of a
    // mapping does.
    virtual void flush(PhysicalAddress address, std::size_t size) = 0;

    // The driver of a node such as "/dev/fram", which lives as long as the board; null when there is no such node.
    virtual Device* open(std::string_view path) = 0;

    virtual System& operatingSystem() = 0;
};

// Set once, before the instrument is powered on.
void InstallBoard(Board& board);
Board& TheBoard();

inline Device* OpenDevice(std::string_view path) { return TheBoard().open(path); }
inline System& TheSystem() { return TheBoard().operatingSystem(); }

// A register: its byte offset in a window, with its width in the type.
template <class T>
struct Register {
    std::uint32_t offset;

    // The register `n` places on, in a run of equal ones.
    constexpr Register operator[](int n) const { return {offset + static_cast<std::uint32_t>(n * sizeof(T))}; }
};

// Registers are numbered in units of their own width.
constexpr Register<std::uint8_t> ByteRegister(std::uint32_t number) { return {number}; }
constexpr Register<std::uint16_t> HalfRegister(std::uint32_t number) { return {number * 2}; }
constexpr Register<std::uint32_t> WordRegister(std::uint32_t number) { return {number * 4}; }

// A range of physical addresses that holds registers.
struct RegisterWindow {
    PhysicalAddress base;
    std::uint32_t size;

    template <class T>
    T read(Register<T> reg) const {
        return static_cast<T>(TheBoard().load(base + reg.offset, sizeof(T)));
    }
    template <class T>
    void write(Register<T> reg, std::uint32_t value) const {
        TheBoard().store(base + reg.offset, sizeof(T), static_cast<T>(value));
    }
    // Of the window's first `bytes` bytes.
    void flush(std::uint32_t bytes) const { TheBoard().flush(base, bytes); }
};

}  // namespace platform
