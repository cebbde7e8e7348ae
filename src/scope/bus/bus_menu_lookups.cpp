// Which bus a menu serves and whose threshold it edits, answered from the menu state and the bus settings.
#include "scope/bus/bus_menu_lookups.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/casts.h"
#include "scope/bus/bus_trigger.h"
#include "scope/bus/can_fd_settings.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu_state.h"

namespace {

// Answers questions about the open menu for the bus menus, mostly by reading shared state. A
// bottom menu is first resolved to a bus index, and the settings of that bus then give a line, a
// trigger or search menu, or a count of SPI words. Lines leave here as unified source codes, 0 to
// 19, or 255 for a line that is off. The threshold lookups of the serial buses also write: they
// record the edited source, and the CAN and LIN one refreshes the stored threshold source.
constexpr int PatternBits = 128;
// Subtracting this from a digital trigger source gives its unified code, so D0 becomes 4 and D3
// becomes 7.
constexpr int DigitalTriggerOffset = Index(TriggerSource::D0) - FirstDigitalSource;

// The bus set-up menus, B1's first, in the order in which a menu is looked for.
constexpr std::array<std::pair<BottomMenu, BottomMenu>, 7> BusMenuPairs{{
    {BottomMenu::Bus1Uart, BottomMenu::Bus2Uart},
    {BottomMenu::Bus1I2c, BottomMenu::Bus2I2c},
    {BottomMenu::Bus1Spi, BottomMenu::Bus2Spi},
    {BottomMenu::Bus1Parallel, BottomMenu::Bus2Parallel},
    {BottomMenu::Bus1Script, BottomMenu::Bus2Script},
    {BottomMenu::Bus1Can, BottomMenu::Bus2Can},
    {BottomMenu::Bus1Lin, BottomMenu::Bus2Lin},
}};

// The bus of a protocol's menu pair. Outside the pair B1: its threshold menus open from nowhere else.
std::size_t PairBus(BottomMenu first, BottomMenu second) {
    const int bus = Bus_MenuBusIndex(first, second);
    // NoMenuBus is 2, so it has to be replaced before the result indexes a per-bus array.
    return bus == NoMenuBus ? 0 : static_cast<std::size_t>(bus);
}

// Passes the code through unchanged and records it only if it names a real channel. LineOff (255)
// fails the test, so the knob keeps the source it edited before.
std::uint8_t Edited(std::uint8_t code) {
    if (code <= LastSource) BusEditedThreshold = code;
    return code;
}

// A line that may be off stores 0 for off and the unified code + 1.
std::uint8_t OfOptional(OptionalBusLine line) { return static_cast<std::uint8_t>(Index(line) - 1); }
std::uint8_t Of(BusLine line) { return static_cast<std::uint8_t>(Index(line)); }

bool IsCan(BusType type) { return type == BusType::Can || type == BusType::CanFd; }

}  // namespace

int Bus_MenuBusIndex(BottomMenu first, BottomMenu second) {
    if (MenuState.bottom == first) return 0;
    if (MenuState.bottom == second) return 1;
    return NoMenuBus;
}

// The fallback 0 means that callers can index with the result unchecked, but they cannot tell B1's
// menu from an unrelated one.
int Bus_MenuBusIndexAny() {
    for (const auto& [first, second] : BusMenuPairs) {
        if (const int bus = Bus_MenuBusIndex(first, second); bus != NoMenuBus) return bus;
    }
    return 0;
}

std::uint8_t Bus_UartThresholdSource() {
    const std::size_t bus = PairBus(BottomMenu::Bus1Uart, BottomMenu::Bus2Uart);
    const OptionalBusLine line = BusUartParams.thresholdLine[bus] == 0 ? BusUartParams.tx[bus] : BusUartParams.rx[bus];
    // A stored 5 becomes 4, which is D0. A stored 0 wraps to 255, which is LineOff.
    return Edited(OfOptional(line));
}

std::uint8_t Bus_I2cThresholdSource() {
    const std::size_t bus = PairBus(BottomMenu::Bus1I2c, BottomMenu::Bus2I2c);
    return Edited(Of(BusI2cParams.thresholdLine[bus] == 0 ? BusI2cParams.scl[bus] : BusI2cParams.sda[bus]));
}

std::uint8_t Bus_SpiThresholdSource() {
    const std::size_t bus = PairBus(BottomMenu::Bus1Spi, BottomMenu::Bus2Spi);
    // SCLK and SS are always assigned and hold the unified code itself, while MOSI and MISO may be
    // off and hold it plus one. The two kinds need different conversions.
    switch (BusSpiParams.thresholdLine[bus]) {
    case 0: return Edited(Of(BusSpiParams.sclk[bus]));
    case 1: return Edited(Of(BusSpiParams.ss[bus]));
    case 2: return Edited(OfOptional(BusSpiParams.mosi[bus]));
    default: return Edited(OfOptional(BusSpiParams.miso[bus]));
    }
}

// The bus comes from the menu, but the protocol comes from the decode settings. Any type other
// than CAN and CAN FD takes the LIN branch.
std::uint8_t Bus_CanLinThresholdSource() {
    const auto bus = static_cast<std::size_t>(Bus_MenuBusIndexAny());
    const BusType type = BusDecodeSettings.protocol[bus].type;
    if (IsCan(type)) {
        // CAN FD keeps its line in its own settings, yet both types share this one threshold
        // source, so it is copied again on each call.
        BusCanParams.thresholdSource[bus] =
            type == BusType::CanFd ? static_cast<BusLine>(BusCanFdParams.source[bus]) : BusCanParams.source[bus];
        return Edited(Of(BusCanParams.thresholdSource[bus]));
    }
    BusLinParams.thresholdSource[bus] = BusLinParams.source[bus];
    return Edited(Of(BusLinParams.thresholdSource[bus]));
}

std::uint8_t Bus_TriggerSourceThresholdCode() {
    return static_cast<std::uint8_t>(Index(Trigger.source) - DigitalTriggerOffset);
}

std::uint8_t Bus_LogicPodThresholdCode() {
    // Pods hold four channels, the same number as the first digital code, so pods 0 to 3 give 4,
    // 8, 12 and 16: D0, D4, D8 and D12.
    return static_cast<std::uint8_t>(FirstDigitalSource * (LaSettingsBlock.selectedPod + 1));
}

// Not a pure query: the serial bus cases also update BusEditedThreshold, which callers may rely on
// while ignoring the result. The parallel, trigger and logic cases leave it alone.
std::uint8_t Bus_ThresholdSourceOfMenu() {
    switch (MenuState.bottom) {
    case BottomMenu::Bus1Uart:
    case BottomMenu::Bus2Uart: return Bus_UartThresholdSource();
    case BottomMenu::Bus1I2c:
    case BottomMenu::Bus2I2c: return Bus_I2cThresholdSource();
    case BottomMenu::Bus1Spi:
    case BottomMenu::Bus2Spi: return Bus_SpiThresholdSource();
    case BottomMenu::Bus1Can:
    case BottomMenu::Bus2Can:
    case BottomMenu::Bus1Script:
    case BottomMenu::Bus2Script:
    case BottomMenu::Bus1Lin:
    case BottomMenu::Bus2Lin: return Bus_CanLinThresholdSource();
    case BottomMenu::Bus1Parallel:
    case BottomMenu::Bus2Parallel: {
        const std::size_t bus = PairBus(BottomMenu::Bus1Parallel, BottomMenu::Bus2Parallel);
        // The remainder keeps the selected signal inside the array of lines.
        const std::size_t bit = ParallelBusSettings.selectedSignal[bus] % ParallelLines{}.size();
        return ParallelBusSettings.lines[bus][bit];
    }
    case BottomMenu::TriggerEdge:
    case BottomMenu::TriggerPulseWidth:
    case BottomMenu::TriggerTimeout: return Bus_TriggerSourceThresholdCode();
    case BottomMenu::LogicAnalyzer:
    case BottomMenu::TriggerLogic:
    case BottomMenu::SearchLogic: return Bus_LogicPodThresholdCode();
    default: return 0;
    }
}

// A CAN FD bus opens the CAN menus, whose conditions its trigger programming shares.
BottomMenu Bus_TriggerMenuForBusType() {
    const std::size_t bus = BusTriggerSettings.sourceBus % BusCount;
    const BusType type = BusDecodeSettings.protocol[bus].type;
    if (IsCan(type)) {
        // The condition decides here, not the bus type: a plain CAN bus set to FrameType opens the
        // CAN FD menu too.
        return BusCanTriggerSettings.condition[bus] == CanCondition::FrameType ? BottomMenu::TriggerCanFd
                                                                               : BottomMenu::TriggerCan;
    }
    switch (type) {
    case BusType::Uart: return BottomMenu::TriggerUart;
    case BusType::I2c: return BottomMenu::TriggerI2c;
    case BusType::Spi: return BottomMenu::TriggerSpi;
    case BusType::Parallel: return BottomMenu::TriggerParallel;
    default: return BottomMenu::TriggerLin;
    }
}

// Uses the search's own source bus and conditions, so search and trigger can lead to menus of
// different protocols at the same time.
BottomMenu Bus_SearchMenuForBusType() {
    const std::size_t bus = BusSearchSettings.sourceBus % BusCount;
    const BusType type = BusDecodeSettings.protocol[bus].type;
    if (IsCan(type)) {
        return BusCanSearchSettings.condition[bus] == CanCondition::FrameType ? BottomMenu::SearchCanFd
                                                                              : BottomMenu::SearchCan;
    }
    switch (type) {
    case BusType::Uart: return BottomMenu::SearchUart;
    case BusType::I2c: return BottomMenu::SearchI2c;
    case BusType::Spi: return BottomMenu::SearchSpi;
    case BusType::Parallel: return BottomMenu::SearchParallel;
    default: return BottomMenu::SearchLin;
    }
}

// Word-size codes below 3 (words under four bits) are not offered; one is read as four bits so the count stays small.
int Bus_SpiWordsInPattern(int wordSizeCode) {
    constexpr int LeastWordSizeCode = 3;
    // Code 7 is 8 bits and gives 16 words; code 8 is 9 bits and gives 14, with two bits left over.
    // Code 0 is raised to 3 and gives 32 instead of 128.
    return PatternBits / (std::max(wordSizeCode, LeastWordSizeCode) + 1);
}

int Bus_SpiPatternWordCount() {
    std::size_t bus = 1;
    // The side menu is tested first because in the trigger data menu the trigger's source bus
    // decides. Elsewhere B1's SPI menu selects B1, and any other bottom menu selects B2.
    if (MenuState.side == SideMenu::TriggerSpiData) {
        bus = BusTriggerSettings.sourceBus % BusCount;
    } else if (MenuState.bottom == BottomMenu::Bus1Spi) {
        bus = 0;
    }
    return Bus_SpiWordsInPattern(BusSpiParams.wordSizeCode[bus]);
}

int Bus_SearchSpiPatternWordCount() {
    std::size_t bus = 1;
    if (MenuState.side == SideMenu::SearchSpiData) {
        // Follows the bus being searched, which may have another word size than the trigger's bus.
        bus = BusSearchSettings.sourceBus % BusCount;
    } else if (MenuState.bottom == BottomMenu::Bus1Spi) {
        bus = 0;
    }
    return Bus_SpiWordsInPattern(BusSpiParams.wordSizeCode[bus]);
}
