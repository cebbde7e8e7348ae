/*
 * Gives the scope code its routes to the hardware: register windows, capture memory and device
 * drivers. Capture memory can be read by the processor or by the copy engine, and both treat a
 * segment as a ring. Two locks guard shared state: one keeps the count of nested memory holds in
 * step with the hold register, the other lets one clock or converter request through at a time.
 * Failures come back as false, 0 or -1.
 */
#include "scope/hw/windows.h"

#include <algorithm>
#include <mutex>

#include "platform/clock.h"
#include "platform/log.h"
#include "scope/hw/presence.h"

namespace {

namespace readout = platform::readout;

// Shared by the clock device and both converters, so a request to one waits for a request to
// another.
std::mutex ConverterDeviceLock;

// Covers the count and the register write together; otherwise one thread's release could land
// after another's new hold and lower it.
std::mutex HoldLock;
int HoldCount = 0;

template <class T>
void WriteWithTwin(platform::Register<T> reg, std::uint32_t value) {
    if (HwPresence.laModule) PeriphRegs.write(reg, value);
    FpgaRegs.write(reg, value);
}

}  // namespace

bool Hw_MapPhysWindow(const platform::RegisterWindow& window) {
    return platform::TheBoard().decodes(window.base, window.size);
}

bool Hw_MapWindows() {
    for (const platform::RegisterWindow& window : {FpgaRegs, AcqMemory, PsRegs, PeriphRegs}) {
        if (!Hw_MapPhysWindow(window)) {
            platform::Log("cannot map the %u bytes at address 0x%08x", window.size, window.base);
            return false;
        }
    }
    // A pulse: the first write asserts the reset and the second releases it.
    FpgaRegs.write(fpga::Reset, 1);
    FpgaRegs.write(fpga::Reset, 0);
    return true;
}

void Hw_WriteWithTwin(platform::Register<std::uint8_t> reg, std::uint32_t value) { WriteWithTwin(reg, value); }
void Hw_WriteWithTwin(platform::Register<std::uint16_t> reg, std::uint32_t value) { WriteWithTwin(reg, value); }
void Hw_WriteWithTwin(platform::Register<std::uint32_t> reg, std::uint32_t value) { WriteWithTwin(reg, value); }

Flags<fpga::StatusBit> Hw_ReadAcqStatus() { return Flags<fpga::StatusBit>::fromBits(FpgaRegs.read(fpga::Status)); }

bool Hw_WaitAcqStatusBit15() {
    return platform::WaitFor("a record", 1s, [] { return Hw_ReadAcqStatus().test(fpga::StatusBit::RecordReady); });
}

AcqMemoryHold::AcqMemoryHold() {
    const std::scoped_lock lock(HoldLock);
    // Only the outermost hold writes the register; a nested one changes just the count, so its
    // destructor cannot end the outer hold.
    if (HoldCount++ == 0) Hw_WriteWithTwin(fpga::MemoryHold, 1);
}

AcqMemoryHold::~AcqMemoryHold() {
    const std::scoped_lock lock(HoldLock);
    if (--HoldCount == 0) Hw_WriteWithTwin(fpga::MemoryHold, 0);
}

int Hw_ReadAcqRing(std::span<std::uint8_t> destination, const RingRead& ring) {
    // An empty destination passes these tests, skips the loop and gives 0.
    if (std::ssize(destination) > ring.segmentSize || ring.start < 0 || ring.start >= ring.segmentSize) return 0;
    if (ring.step < 1) return 0;

    const platform::PhysicalAddress base =
        AcqMemory.base + ring.bank * platform::acq_memory::BankSize + ring.segment * ring.segmentSize;
    int address = ring.start;
    for (auto rest = destination; !rest.empty();) {
        // Rounded up, the number of samples still to be met before the segment's end. With a
        // segment of 1000, address 990 and step 4 it is 3 (990, 994, 998), and the next address is
        // 1002 % 1000 = 2, so the stride carries on across the wrap. It is at least 1, so each
        // turn of the loop advances.
        const int beforeEnd = (ring.segmentSize - address + ring.step - 1) / ring.step;
        const auto part = rest.first(std::min<std::size_t>(rest.size(), beforeEnd));
        platform::TheBoard().loadBlock(base + address, part, ring.step);
        address = (address + beforeEnd * ring.step) % ring.segmentSize;
        rest = rest.subspan(part.size());
    }
    return static_cast<int>(destination.size());
}

int Hw_CopyAcqRingDma(platform::PhysicalAddress destination, int length, const RingRead& ring) {
    if (destination <= 1 || length <= 0) return 0;
    const std::uint32_t count = readout::CopyLengthField.get(length);
    // The engine takes segment positions in blocks: when a segment has 4 blocks, segment 3 begins
    // at block 12, and the ring register gets 3, one less than the size.
    const std::uint32_t blocks = ring.segmentSize / fpga::BlockSize;
    DispCtrlRegs.write(readout::CopyDestination, destination);
    DispCtrlRegs.write(readout::CopyLength, count);
    DispCtrlRegs.write(readout::CopyBank, ring.bank);
    DispCtrlRegs.write(readout::CopySegmentBase, blocks * ring.segment);
    DispCtrlRegs.write(readout::CopyRingBlocks, blocks - 1);
    DispCtrlRegs.write(readout::CopyFirst, fpga::RingAddress.get(ring.start));
    DispCtrlRegs.write(readout::CopyStep, ring.step);
    // The start comes last, once the registers above describe the whole copy.
    DispCtrlRegs.write(readout::CopyStart, 1);
    const bool done =
        platform::WaitFor("the copy engine", 1s, [] { return (DispCtrlRegs.read(readout::CopyBusy) & 1) == 0; });
    // A copy that does not finish in time counts as nothing read.
    return done ? static_cast<int>(count) : 0;
}

namespace {

// The driver's answer to one request with a 32-bit word, or -1 when there is no such device.
int RequestWithWord(std::string_view device, std::uint32_t request, std::uint32_t word) {
    platform::Device* driver = platform::OpenDevice(device);
    return driver ? driver->requestWith(request, word) : -1;
}

int SendConverterWord(std::string_view device, std::uint32_t request, std::uint32_t word) {
    const std::scoped_lock lock(ConverterDeviceLock);
    return RequestWithWord(device, request, word);
}

}  // namespace

bool Hw_SendDeviceWord(std::string_view device, std::uint32_t request, std::uint32_t word) {
    return RequestWithWord(device, request, word) >= 0;
}

int Hw_WriteVco(std::uint32_t word) { return SendConverterWord(platform::VcoDevice, platform::VcoWriteRequest, word); }

int Hw_WriteAdcReg(int index, std::uint32_t word) {
    constexpr int WordsPerConverter = 8;
    // The index only picks the device: 11 >= 8 is true, which is element 1.
    return SendConverterWord(platform::AdcDevices[index >= WordsPerConverter], platform::AdcWriteRequest, word);
}

long Hw_WriteGenDevice(std::span<const std::uint8_t> data, std::uint32_t address) {
    platform::Device* driver = platform::OpenDevice(platform::GeneratorDevice);
    if (!driver) return -1;
    // The address goes ahead as a command, and the write that follows carries only data.
    driver->command(platform::GeneratorAddressCommand, address);
    // The driver counts in one byte.
    return driver->write(data.first(static_cast<std::uint8_t>(data.size())));
}
