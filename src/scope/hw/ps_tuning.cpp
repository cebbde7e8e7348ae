/*
 * Shares the memory between the processor and the FPGA, and re-programs the processor's PLL.
 * Hw_InitPsTuning sets the fixed port priorities and installs the hooks. Hw_SetAcqModeCode turns
 * the planned acquisition into the mask and mode code kept in PsHooks; Hw_RunPsHooks takes such a
 * pair as arguments, picks the record by board variant, hook and load, and hands it to
 * Hw_SetPortQos, which programs the regulator. Hw_ProgramPsClock stands apart from this path.
 */
#include "scope/hw/ps_tuning.h"

#include <array>

#include "base/casts.h"
#include "platform/clock.h"
#include "scope/acq/applied.h"
#include "scope/core/model.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/acq_images.h"
#include "scope/math/math_settings.h"

namespace {

using platform::BitField;
using Word = platform::Register<std::uint32_t>;

// ---- System-level control
constexpr Word ControlLock{0x4}, ControlUnlock{0x8};
constexpr std::uint32_t LockKey = 0x767B, UnlockKey = 0xDF0D;
constexpr Word UrgentSelect{0x61C};
constexpr std::uint32_t UrgentFromFabric = 0x5050;

constexpr Word PllControl{0x100}, PllConfig{0x110};
constexpr BitField PllReset{0, 1}, PllForceBypass{2, 1}, PllQualifiedBypass{3, 1}, PllDivider{12, 7};
constexpr BitField PllResistor{4, 4}, PllChargePump{8, 4}, PllLockCount{12, 10};

// ---- Memory controller: the write ports, then the read ports. A lower number is served first.
constexpr std::array<Word, 4> ProcessorPorts{{{0x6208}, {0x620C}, {0x6218}, {0x621C}}};
constexpr std::array<Word, 4> FabricPorts{{{0x6210}, {0x6214}, {0x6220}, {0x6224}}};
constexpr BitField PortPriority{0, 10}, PortNoUrgent{17, 1}, PortReserved{28, 4};
// The processor's ports get the largest value that ten bits hold, 1023, and so wait behind the
// FPGA's at 8.
constexpr int LowestPriority = 0x3FF, FabricPriority = 8;
constexpr Word PageMask{0x6204};
constexpr std::uint32_t EightKilobytePages = 0xFFFFE000;

// ---- The four ports from the FPGA
constexpr std::array<std::uint32_t, 4> AxiPorts{0x8000, 0x9000, 0xA000, 0xB000};
constexpr std::uint32_t AxiWriteControl = 0x14;
constexpr std::uint32_t QosFromFabric = 0x2, WriteThreshold = 0xF00;

// ---- The interconnect's regulator
constexpr Word RegulatorControl{0x94610C}, MaxOutstanding{0x946110}, MaxCombinedOutstanding{0x946114};
// Each is followed by the burst and the rate.
constexpr Word WritePriority{0x946118}, ReadPriority{0x946124};

// By board variant, hook and load (mode & 3). Hook 0's records differ by variant; the records of the hooks without
// effect are never applied.
constexpr PortQosRecord Record(std::uint32_t priority, std::uint32_t burst, std::uint32_t rate) {
    return {priority, burst, rate, priority, burst, rate};
}
using HookRecords = std::array<PortQosRecord, 4>;
constexpr HookRecords UnusedRecords{Record(16, 10, 64), Record(16, 10, 64), Record(16, 10, 64), Record(16, 10, 64)};
// The last index follows BusLoad: Plain, LongRecord, Math, Zoom. A change to that order must be
// made here too, and PsLoadBits has room for four loads.
constexpr std::array<std::array<HookRecords, PsHookCount>, 2> PortQosRecords{{
    {{{Record(10, 10, 26), Record(16, 10, 26), Record(10, 10, 42), Record(10, 10, 42)}, UnusedRecords, UnusedRecords}},
    {{{Record(32, 26, 74), Record(16, 26, 42), Record(10, 10, 42), Record(10, 10, 42)}, UnusedRecords, UnusedRecords}},
}};

void NoPsHook(std::uint8_t, const PortQosRecord&) {}

struct PllSettings {
    int divider, chargePump, resistor, lockCount;
    const char* name;
};

// A step of the divider is worth 20 MHz: 33 gives 660, 44 gives 880 and 50 gives 1000. The other
// three values belong to the divider and change with it.
constexpr std::array<PllSettings, 3> PllSettingsByClock{
    {{33, 2, 2, 300, "660MHz"}, {44, 12, 3, 250, "880MHz"}, {50, 4, 2, 250, "1000MHz"}}};

void Modify(Word reg, auto change) {
    std::uint32_t word = PsRegs.read(reg);
    change(word);
    PsRegs.write(reg, word);
}

// False for neverUrgent leaves that bit as it stands; it does not clear it.
void SetPortPriority(Word port, int priority, bool neverUrgent) {
    Modify(port, [&](std::uint32_t& word) {
        PortReserved.set(word, 0);
        PortPriority.set(word, priority);
        if (neverUrgent) PortNoUrgent.set(word, true);
    });
}

// Whether the capture writes so much that the processor must be held back.
bool Hw_CheckAcqModeEligible(int enabledChannels) {
    constexpr int RateIndex1G = 1, RateIndex500M = 2;
    const int rateIndex = AcqCtrlImages.plannedRateIndex;
    // A lower index is a faster rate. With one or three channels neither case holds.
    const bool fourFast = enabledChannels == 4 && rateIndex <= RateIndex500M;
    const bool twoFast = enabledChannels == 2 && rateIndex <= RateIndex1G && AcqCtrlImages.plannedPoints >= 100'000;
    const bool eligible = Hor_IsRunning() && (fourFast || twoFast);
    // The flag latches: four fast channels set it, and it survives a change to two fast channels,
    // until a call finds the capture not eligible.
    Hw_LowRateFlag = eligible && (fourFast || Hw_LowRateFlag);
    return eligible;
}

}  // namespace

void Hw_InitPsTuning() {
    PsHooks.hooks = {Hw_SetPortQos, NoPsHook, NoPsHook};
    // The key comes first, because the system-level registers ignore writes while they are locked.
    PsRegs.write(ControlUnlock, UnlockKey);
    PsRegs.write(UrgentSelect, UrgentFromFabric);
    for (const Word port : ProcessorPorts) SetPortPriority(port, LowestPriority, true);
    for (const Word port : FabricPorts) SetPortPriority(port, FabricPriority, false);
    PsRegs.write(PageMask, EightKilobytePages);
    for (const std::uint32_t port : AxiPorts) PsRegs.write(Word{port}, QosFromFabric);
    for (const std::uint32_t port : AxiPorts)
        PsRegs.write(Word{port + AxiWriteControl}, WriteThreshold | QosFromFabric);
}

void Hw_SetAcqModeCode(int enabledChannels) {
    // Mode 0 is stored before the tests, so that an early return leaves the code for a regulator
    // that is off, not that of the last acquisition.
    PsHooks.mask = 1;
    PsHooks.mode = 0;
    if (enabledChannels == 0 || !Hw_CheckAcqModeEligible(enabledChannels)) return;
    // With the board variant flag clear, two fast channels are regulated only while the latched
    // flag is still set.
    if (!Hw_LowRateFlag && !Sys_BoardVariantFlag) return;

    const bool longRecord = enabledChannels > 2 && AcqCtrlImages.plannedPoints >= 1'000'000;
    BusLoad load = longRecord ? BusLoad::LongRecord : BusLoad::Plain;
    // Later tests override earlier ones: zoom wins over math, and math over a long record. Zoom
    // gives the code 0x80 | 3 = 0x83.
    if (MathSettings.shown) load = BusLoad::Math;
    if (AcqWindowState() == DisplayMode::Zoom) load = BusLoad::Zoom;
    PsHooks.mode = PsRegulateFlag | Index(load);
}

void Hw_RunPsHooks(std::uint32_t mask, std::uint8_t mode) {
    for (int hook = 0; hook < PsHookCount; ++hook) {
        if ((mask >> hook & 1) == 0 || !PsHooks.hooks[hook]) continue;
        // A stopped capture writes nothing into the memory: from hook 0 on the regulator is left off.
        if (hook == 0 && Hor_IsStopped()) mode = 0;
        // Mode 0 still picks a record, that of Plain, which Hw_SetPortQos writes although the
        // regulator is off.
        PsHooks.hooks[hook](mode, PortQosRecords[Sys_BoardVariantFlag ? 1 : 0][hook][mode & PsLoadBits]);
    }
}

void Hw_SetPortQos(std::uint8_t mode, const PortQosRecord& record) {
    constexpr std::uint32_t AllRegulators = 0xFF, Outstanding = 0x1000;
    constexpr int PriorityShift = 24, RateShift = 19;
    const bool regulate = (mode & PsRegulateFlag) != 0;
    PsRegs.write(RegulatorControl, regulate ? AllRegulators : 0);
    PsRegs.write(UrgentSelect, regulate ? UrgentFromFabric : 0);
    PsRegs.write(MaxOutstanding, Outstanding << 16 | Outstanding);
    PsRegs.write(MaxCombinedOutstanding, Outstanding);
    // The priority goes in the top byte and the rate in the top 13 bits: priority 10 becomes
    // 0x0A000000 and rate 26 becomes 0x00D00000.
    PsRegs.write(WritePriority, record.writePriority << PriorityShift);
    PsRegs.write(WritePriority[1], record.writeBurst);
    PsRegs.write(WritePriority[2], record.writeRate << RateShift);
    PsRegs.write(ReadPriority, record.readPriority << PriorityShift);
    PsRegs.write(ReadPriority[1], record.readBurst);
    PsRegs.write(ReadPriority[2], record.readRate << RateShift);
}

bool Hw_ProgramPsClock(int index) {
    const PllSettings& settings = PllSettingsByClock[index >= 0 && index < std::ssize(PllSettingsByClock) ? index : 0];
    std::uint32_t config = 0;
    PllLockCount.set(config, settings.lockCount);
    PllChargePump.set(config, settings.chargePump);
    PllResistor.set(config, settings.resistor);
    PsRegs.write(ControlUnlock, UnlockKey);
    PsRegs.write(PllConfig, config);

    const auto setControl = [](BitField field, int value) {
        Modify(PllControl, [&](std::uint32_t& word) { field.set(word, value); });
    };
    setControl(PllDivider, settings.divider);
    // From the forced bypass to the one that the lock qualifies in one write, so that the processor never runs from
    // the PLL while it is being reset.
    Modify(PllControl, [](std::uint32_t& word) {
        PllForceBypass.set(word, false);
        PllQualifiedBypass.set(word, true);
    });
    // The pulse makes the PLL start again with the new divider, so the wait for the lock has to
    // come after it.
    setControl(PllReset, true);
    setControl(PllReset, false);
    const bool locked = platform::WaitFor(std::string("the processor's PLL at ") + settings.name, 1s, [] {
        return (PsRegs.read(platform::ps::PllStatus) & platform::ps::PllLocked) != 0;
    });
    // After a timeout the bypass stays on; the registers are locked again either way.
    if (locked) setControl(PllQualifiedBypass, false);
    PsRegs.write(ControlLock, LockKey);
    return locked;
}
