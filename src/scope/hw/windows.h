// The register windows, and the routines that read capture memory and talk to the clock and converter devices.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/flags.h"
#include "platform/board/devices.h"
#include "platform/board/registers.h"

using platform::AcqMemory;
using platform::DispCtrlRegs;
using platform::FpgaRegs;
using platform::PeriphRegs;
using platform::PsRegs;
namespace fpga = platform::fpga;

// The board reaches its registers through the platform layer, which maps them; this asks whether it answers in all of
// a window.
bool Hw_MapPhysWindow(const platform::RegisterWindow& window);
// Checks, window by window, that the board answers in each, and then resets the FPGA. False at the first window that
// does not answer, which is traced, and the FPGA is then left as it is.
[[nodiscard]] bool Hw_MapWindows();

// Writes a capture register, and first its twin in the logic-analyzer module when there is one.
void Hw_WriteWithTwin(platform::Register<std::uint8_t> reg, std::uint32_t value);
void Hw_WriteWithTwin(platform::Register<std::uint16_t> reg, std::uint32_t value);
void Hw_WriteWithTwin(platform::Register<std::uint32_t> reg, std::uint32_t value);

Flags<fpga::StatusBit> Hw_ReadAcqStatus();
// Waits for StatusBit::RecordReady; false after a second without it.
bool Hw_WaitAcqStatusBit15();

// No record is stored while one of these exists, so that what is read belongs together. They may nest.
class AcqMemoryHold {
public:
    AcqMemoryHold();
    AcqMemoryHold(const AcqMemoryHold&) = delete;
    ~AcqMemoryHold();
};

// Samples of one segment of one channel's memory. Reading wraps at the segment's end.
struct RingRead {
    int bank = 0;
    int segment = 0;
    int segmentSize = 0;  // samples; a multiple of fpga::BlockSize
    int start = 0;
    int step = 1;
};

// Both return the number of samples read, 0 for a read that makes no sense. The first reads with the processor, the
// second with the copy engine.
int Hw_ReadAcqRing(std::span<std::uint8_t> destination, const RingRead& ring);
int Hw_CopyAcqRingDma(platform::PhysicalAddress destination, int length, const RingRead& ring);

// One request with a 32-bit word. False when there is no such device or it refuses.
bool Hw_SendDeviceWord(std::string_view device, std::uint32_t request, std::uint32_t word);

// Both return the driver's answer to the request, or -1 when the device cannot be opened.
int Hw_WriteVco(std::uint32_t word);
// Indexes 0..7 go to the first converter and 8..15 to the second; the word carries its own register address.
int Hw_WriteAdcReg(int index, std::uint32_t word);
// Returns the number of bytes written, or -1.
long Hw_WriteGenDevice(std::span<const std::uint8_t> data, std::uint32_t address);
