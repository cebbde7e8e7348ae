/*
 * Turns register reads and writes into single steps of the bus master. WriteRegisters and
 * ReadRegisters choose the regulator through BusSelect, then send a start, the register number and
 * the data, with a step of its own for the last byte. The steps go through Transmit and Receive,
 * which wait for an idle bus before and after. BusSelect keeps the last choice, so a step called
 * on its own reaches the regulator that was chosen last. Psu_Init sets Configured once, and its
 * later calls then return at once.
 */
#include "scope/psu/psu_link.h"

#include <array>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/board/registers.h"
#include "platform/board/supply.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "scope/hw/presence.h"

namespace {

using namespace platform::supply;
using platform::PeriphRegs;

constexpr platform::Duration StepPause = 200us;
constexpr platform::Duration BusyLimit = 50ms;
constexpr int SettlingReads = 1000;
constexpr platform::Duration EnableSettle = 100ms;
constexpr platform::Duration InitPause = 10ms;
constexpr std::uint8_t VoutGoLatch = 1;  // written to VoutGo, it makes the new code take effect
// From VoutLow on: the code 0, latched, then the current limit, Control1 (the output off) and Control2.
constexpr std::array<std::uint8_t, 6> InitRegisters{0, 0, VoutGoLatch, 30, 0x30, 0x30};
// Indexes the table by register number, which fits only while the table starts at register 0 and
// keeps the registers' order.
constexpr std::uint8_t Control1Off = InitRegisters[Control1];

std::uint16_t BusSelect = SelectFixed;
bool Configured = false;

void Select(int output) { BusSelect = output == 0 ? SelectFixed : SelectFixed | SelectSecond; }

// False when the bus is still busy after 50 ms.
bool WaitIdle() {
    return platform::WaitFor("the supply's bus master", BusyLimit,
                             [] { return (PeriphRegs.read(BusStatus) & StatusBusy) == 0; });
}

void Transmit(Step step, std::uint8_t byte) {
    // A bus that stays busy drops this step without a word to the caller; the steps after it are
    // still tried, each with its own wait.
    if (!WaitIdle()) return;
    PeriphRegs.write(BusControl, BusSelect | static_cast<std::uint16_t>(step));
    PeriphRegs.write(BusTransmit, byte);
    PeriphRegs.write(BusGo, BusGoValue);
    if (!WaitIdle()) return;
    // Bounded by a count of reads: after 1000 of them the step goes on even if the bit is still
    // set.
    for (int n = 0; n < SettlingReads && (PeriphRegs.read(BusStatus) & StatusSettling); ++n) {
    }
    platform::Sleep(StepPause);
}

// Returns 0 when the bus does not become idle, which a caller cannot tell from a register that
// holds 0.
std::uint8_t Receive(Step step) {
    if (!WaitIdle()) return 0;
    PeriphRegs.write(BusControl, BusSelect | static_cast<std::uint16_t>(step));
    PeriphRegs.write(BusGo, BusGoValue);
    if (!WaitIdle()) return 0;
    return static_cast<std::uint8_t>(PeriphRegs.read(BusReceive));
}

}  // namespace

void Psu_BusStart() { Transmit(Step::StartTransmit, WriteAddress); }
void Psu_BusWriteByte(std::uint8_t byte) { Transmit(Step::Transmit, byte); }
void Psu_BusWriteByteStop(std::uint8_t byte) { Transmit(Step::TransmitStop, byte); }
void Psu_BusRestartRead() { Transmit(Step::RestartTransmit, ReadAddress); }
std::uint8_t Psu_BusReadByte() { return Receive(Step::Receive); }
std::uint8_t Psu_BusReadLastByte() { return Receive(Step::ReceiveLast); }

namespace {

// `bytes` must hold at least one byte, as the last one is always sent, together with the stop.
void WriteRegisters(int output, std::uint8_t first, std::span<const std::uint8_t> bytes) {
    Select(output);
    Psu_BusStart();
    Psu_BusWriteByte(first);
    for (std::size_t n = 0; n + 1 < bytes.size(); ++n) Psu_BusWriteByte(bytes[n]);
    Psu_BusWriteByteStop(bytes.back());
}

// Register `first` and the `count` - 1 after it, in one read.
std::vector<std::uint8_t> ReadRegisters(int output, std::uint8_t first, int count) {
    Select(output);
    Psu_BusStart();
    Psu_BusWriteByte(first);
    Psu_BusRestartRead();
    std::vector<std::uint8_t> bytes;
    // `count` must be at least 1. For a single register the loop does nothing and the last-byte
    // step fetches it.
    for (int n = 0; n + 1 < count; ++n) bytes.push_back(Psu_BusReadByte());
    bytes.push_back(Psu_BusReadLastByte());
    return bytes;
}

}  // namespace

// The regulators' enable inputs follow the select word alone.
void Psu_EnableChip(int output) {
    platform::Log("supply: output %d enabled", output);
    Select(output);
    PeriphRegs.write(BusControl, BusSelect);
}

void Psu_SetVoltageCode(int output, int code) {
    // The three registers go out in one write with the latch at the end, so both halves of the
    // code are in place when it acts.
    const std::array<std::uint8_t, 3> bytes{static_cast<std::uint8_t>(code & VoutLowMask),
                                            static_cast<std::uint8_t>((code >> VoutLowBits) & 0xFF), VoutGoLatch};
    WriteRegisters(output, VoutLow, bytes);
}

void Psu_SetOutputEnable(int output, bool on) {
    // The whole register is written from its start-up value, without reading it first, so no other
    // bit set in Control1 since then would survive.
    const std::uint8_t control = on ? Control1Off | OutputOnBit : Control1Off;
    WriteRegisters(output, Control1, std::span(&control, 1));
}

// A read that times out gives 0 and so counts as no over-current.
bool Psu_ReadOverCurrent(int output) { return ReadRegisters(output, Interrupt, 1).front() & OvercurrentBit; }

void Psu_ClearInterrupts(int output) {
    const std::uint8_t clear = ClearInterrupts;
    WriteRegisters(output, Interrupt, std::span(&clear, 1));
}

void Psu_Init() {
    if (!HwPresence.powerSupply || Configured) return;
    Psu_EnableChip(0);
    Psu_EnableChip(1);
    // Both chips are enabled first and share this one wait before their registers are written.
    platform::Sleep(EnableSettle);
    for (const int output : {0, 1}) {
        Psu_WriteInitRegisters(output);
        platform::Sleep(InitPause);
    }
    Configured = true;
    for (const int output : {0, 1}) {
        Psu_DumpRegisters(output, VoutLow);
        platform::Sleep(InitPause);
    }
}

bool Psu_IsConfigured() { return Configured; }

void Psu_WriteInitRegisters(int output) { WriteRegisters(output, VoutLow, InitRegisters); }

void Psu_DumpRegisters(int output, std::uint8_t first) {
    // Reads the six registers that the two lines below index. Their labels fit only when `first`
    // is VoutLow.
    const std::vector<std::uint8_t> r = ReadRegisters(output, first, static_cast<int>(InitRegisters.size()));
    platform::Log("ch=%d, vout_l=0x%x, vout_h=0x%x, vout_go=0x%x", output, r[0], r[1], r[2]);
    platform::Log("ch=%d, iout_lim=0x%x, ctl1=0x%x, ctl2=0x%x", output, r[3], r[4], r[5]);
}
