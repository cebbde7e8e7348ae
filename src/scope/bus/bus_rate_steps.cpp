/*
 * Turns knob counts into new bus settings: the SPI word size, the UART, CAN and LIN rates, and the
 * CAN line, probe type and sample point. Numeric settings subtract the step, so a positive count
 * lowers them, while list settings move one entry in the direction of its sign. Results are
 * clamped to their range before they are stored, and changes are passed on with
 * Fpga_ApplyBusTrigger for the trigger's source bus, which need not be the bus being edited. CAN
 * edits go through the menu's record and are then handed to Bus_SaveCanMenuParams.
 */
#include "scope/bus/bus_rate_steps.h"

#include <algorithm>
#include <cstdlib>

#include "base/casts.h"
#include "scope/bus/bus_condition_steps.h"
#include "scope/bus/bus_menu_lookups.h"
#include "scope/bus/bus_menus.h"
#include "scope/bus/bus_trigger.h"
#include "scope/bus/can_fd_settings.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/ui/menu_state.h"

namespace {

// Indexed by the size of the count less one, so a faster turn takes a larger step: count 1 gives
// 1, count 3 gives 50, and 16 or more gives 750.
constexpr std::array<int, 16> RateSteps{1, 20, 50, 100, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750};
constexpr std::array<int, 16> WordSizeSteps{1, 1, 2, 2, 3, 4, 5, 6, 10, 10, 11, 11, 15, 15, 17, 18};
constexpr std::int32_t UartLeast = 50, UartMost = 10'000'000;
constexpr std::int32_t CanLeast = 800, CanMost = 1'000'000, LinLeast = 800, LinMost = 100'000;
constexpr int RateUnit = 10;  // bit/s a step of a CAN or LIN rate
constexpr int LinStandards = 3;
constexpr int CanProbeTypes = 4;
constexpr int LeastSamplePoint = 5, MostSamplePoint = 95;
constexpr int CanSourceKey = 1;  // of the CAN signal menu

// One entry of a list in the direction of the step, kept within it.
int OneEntry(int value, int step, int entries) {
    // Only the sign of the step matters: entry 1 of 4 with step 5 goes to 2, and entry 3 stays at
    // 3.
    return step == 0 ? value : std::clamp(value + (step > 0 ? 1 : -1), 0, entries - 1);
}

int Accelerated(const std::array<int, 16>& table, int count) {
    // Zero has to leave early, since the index below would otherwise be -1.
    if (count == 0) return 0;
    const int step = table[static_cast<std::size_t>(std::min(std::abs(count), 16) - 1)];
    return count < 0 ? -step : step;
}

std::size_t MenuBus() { return static_cast<std::size_t>(Bus_MenuBusIndexAny()); }

// Choice 0 goes with a rate set by the knob, and is stored even if the clamp leaves the rate where
// it was. The subtraction is done in 64 bits, so a large scaled step cannot overflow before the
// clamp brings it back into the 32-bit range.
void CustomRate(std::int32_t& rate, std::uint8_t& choice, std::int64_t step, std::int32_t least, std::int32_t most) {
    choice = 0;
    rate = static_cast<std::int32_t>(std::clamp<std::int64_t>(rate - step, least, most));
    Fpga_ApplyBusTrigger(BusTriggerSettings.sourceBus);
}

}  // namespace

int Bus_RateStepOf(int count) { return Accelerated(RateSteps, count); }
int Bus_WordSizeStepOf(int count) { return Accelerated(WordSizeSteps, count); }

void Bus_SpiWordSizeStep(int bus, int count) {
    constexpr int LeastCode = 3, MostCode = 31;  // 4 and 32 bits a word
    std::uint8_t& code = BusSpiParams.wordSizeCode[static_cast<std::size_t>(bus % BusCount)];
    // The code is bits - 1 and falls with a positive count: code 7 (8 bits) with count 1 becomes 6
    // (7 bits).
    const int stepped = std::clamp(code - Bus_WordSizeStepOf(count), LeastCode, MostCode);
    if (stepped == code) return;
    code = static_cast<std::uint8_t>(stepped);
    const std::size_t source = BusTriggerSettings.sourceBus % BusCount;
    std::uint8_t& size = BusTriggerSettings.spiDataSize[source];  // words - 1
    // Longer words mean fewer of them fit in the pattern. If 4 fit and the stored size is 5,
    // meaning 6 words, it becomes 3. This looks at the trigger's source bus, whose word size is
    // the one its pattern uses.
    const int fits = Bus_SpiWordsInPattern(BusSpiParams.wordSizeCode[source]);
    if (size + 1 > fits) size = static_cast<std::uint8_t>(fits - 1);
    // The trimming follows once word size and word count are both final, and comes before the
    // trigger is applied.
    Bus_TrimPatternValue();
    Bus_TrimPatternMask();
    Fpga_ApplyBusTrigger(BusTriggerSettings.sourceBus);
}

void Bus_UartBaudRateStep(int step) {
    const std::size_t bus = MenuBus();
    std::int32_t& rate = BusUartParams.bitRate[bus];
    std::int64_t scaled = step;
    // The step grows with the rate, which is first rounded down to a multiple of it: 115234 with
    // step 1 becomes 115200, then 115100. From 10000 to 99999 the unit is 10, and below that 1.
    if (rate > 99'999) {
        rate -= rate % 100;
        scaled *= 100;
    } else if (rate > 9'999) {
        rate -= rate % 10;
        scaled *= 10;
    }
    CustomRate(rate, BusUartParams.bitRateChoice[bus], scaled, UartLeast, UartMost);
}

void Bus_CanBitRateStep(int step, int kind) {
    const std::size_t bus = MenuBus();
    // Kind 1 is the nominal rate, kind 2 the fast one. Kind 2 on a bus that is not CAN FD returns
    // without saving or applying anything.
    if (kind == 1) {
        CustomRate(BusCanMenuParams.bitRate[bus], BusCanMenuParams.bitRateChoice[bus], std::int64_t{RateUnit} * step,
                   CanLeast, CanMost);
    } else if (kind == 2 && BusDecodeSettings.protocol[bus].type == BusType::CanFd) {
        // The fast rate after the bit-rate switch lives only in the CAN FD record.
        CustomRate(BusCanFdParams.dataRate[bus], BusCanFdParams.dataRateChoice[bus], std::int64_t{RateUnit} * step,
                   CanLeast, CanFdMostDataRate);
    } else {
        return;
    }
    Bus_SaveCanMenuParams(static_cast<int>(bus));
}

void Bus_LinBitRateStep(int step, int kind) {
    const std::size_t bus = MenuBus();
    if (kind == 1) {
        // A positive step lowers the rate, 19200 to 19190 for step 1, but moves the standard below
        // up by one entry.
        CustomRate(BusLinParams.bitRate[bus], BusLinParams.bitRateChoice[bus], std::int64_t{RateUnit} * step, LinLeast,
                   LinMost);
    } else if (kind == 2 && step != 0) {
        std::uint8_t& standard = BusLinParams.standard[bus];
        standard = static_cast<std::uint8_t>(std::clamp(standard + (step > 0 ? 1 : -1), 0, LinStandards - 1));
        Fpga_ApplyBusTrigger(BusTriggerSettings.sourceBus);
    }
}

void Bus_CanSettingStep(int step, int kind) {
    const std::size_t bus = MenuBus();
    BusCanRecord& can = BusCanMenuParams;
    switch (kind) {
    case 1: {
        // One entry of the bus's list of lines, which holds the channels of its source kind.
        BusLine& source = can.source[bus];
        const BusLine before = source;
        const SourceList lines = Bus_LineSourceList(static_cast<int>(bus), false);
        int reached = 0;
        // The stored line is first mapped to its position in the list, because the step moves
        // among the listed entries and not among the codes.
        source = static_cast<BusLine>(
            Menu_StepSourceList(CanSourceKey, step > 0 ? 1 : (step < 0 ? -1 : 0), lines,
                                Menu_MapSourceListIndex(lines, Index(source), SourceListMap::PositionOfCode), reached));
        // The threshold source follows the line, so both name the same source after a step.
        can.thresholdSource[bus] = source;
        if (source == before) return;
        break;
    }
    case 2: {
        const std::uint8_t before = can.probeType[bus];
        can.probeType[bus] = static_cast<std::uint8_t>(OneEntry(before, step, CanProbeTypes));
        if (can.probeType[bus] == before) return;
        break;
    }
    case 4:
        // Steps by the count itself, without acceleration: 50 with step 3 becomes 47. Unlike the
        // two cases above, it goes on to save and apply even when nothing changed.
        can.samplePoint[bus] =
            static_cast<std::uint8_t>(std::clamp(can.samplePoint[bus] - step, LeastSamplePoint, MostSamplePoint));
        break;
    default: return;
    }
    Bus_SaveCanMenuParams(static_cast<int>(bus));
    Fpga_ApplyBusTrigger(BusTriggerSettings.sourceBus);
}

int Bus_SpiLineSource(int line) {
    const std::size_t bus = MenuState.bottom == BottomMenu::Bus2Spi ? 1 : 0;
    switch (line) {
    case 0: return Index(BusSpiParams.sclk[bus]);
    case 1: return Index(BusSpiParams.ss[bus]);
    // The data lines are reported one below their stored index, so index 1 gives 0; the clock and
    // select lines are reported as stored.
    case 2: return Index(BusSpiParams.mosi[bus]) - 1;
    case 3: return Index(BusSpiParams.miso[bus]) - 1;
    default: return 0;
    }
}
