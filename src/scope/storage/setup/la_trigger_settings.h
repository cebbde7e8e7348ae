// The logic pattern of the trigger and of the search, and the stored state of the logic-analyzer module.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "base/flags.h"
#include "scope/storage/setup/la_settings.h"

enum class DigitalInput : std::uint8_t { ClockRising, ClockFalling, ClockEither, High = 4, Low, DontCare };
enum class LogicCondition : std::uint8_t { GoesTrue, GoesFalse, TrueLonger, TrueShorter, TrueEqual, TrueUnequal };

template <typename T>
constexpr std::array<T, MaxDigitalChannels> OnAllDigitalChannels(T value) {
    std::array<T, MaxDigitalChannels> all{};
    all.fill(value);
    return all;
}

#pragma pack(push, 4)
struct LogicPatternSettings {
    std::uint8_t selectedChannel = 0;
    std::array<std::uint8_t, 2> reserved1{};
    std::int8_t trueFalseKey = 0;                       // -1 while one of the timed conditions is chosen
    std::array<std::uint8_t, 4> timedKeys{1, 1, 1, 1};  // 0 marks the chosen one
    std::int32_t timeLimit = 1;                         // ns
    std::uint8_t inputChoice = 3;                       // clock, high, low, don't care
    DigitalInput clockEdge = DigitalInput::ClockRising;
    std::uint8_t clockChannel = 0;
    LogicCondition condition = LogicCondition::GoesTrue;
    std::array<DigitalInput, MaxDigitalChannels> inputs = OnAllDigitalChannels(DigitalInput::DontCare);
    std::uint8_t logicFunction = 0;  // AND, OR, NAND, NOR
    std::array<std::uint8_t, 3> reserved2{};
};

// Values last written to the module's registers.
struct LaModuleRecord {
    std::uint32_t reserved1 = 0;
    std::array<std::uint32_t, 2> readoutDecimation{1, 200};
    std::uint32_t reserved2 = 249'999;
    std::array<std::uint32_t, 3> window{2499, 249'999, 2499};
    std::uint32_t reserved3 = 7;
    std::uint32_t triggerSlopeCode = 1;
    std::uint32_t triggerModeCode = 13;
    std::array<std::uint32_t, 6> reserved4{0, 0, 7, 7, 0, 0};
    std::array<std::uint32_t, MaxDigitalChannels> patternCodes = OnAllDigitalChannels<std::uint32_t>(3);
    std::array<std::uint32_t, 5> reserved5{7, 0, 0, 7, 7};
    std::uint32_t logicSlopeCode = 1;
    std::uint32_t reserved6 = 0;
    std::array<std::uint32_t, MaxDigitalChannels> parallelBitChannels{0, 1, 2,  3,  4,  5,  6,  7,
                                                                      8, 9, 10, 11, 12, 13, 14, 15};
    std::uint16_t controlImage = 0;
    std::uint16_t reserved7 = 0;
    std::array<std::int16_t, 36> reserved8{1, -1, -1, 0, 0, 0, 1, 4, 4,  5, 5, 1, 0, 0, 0, 0,
                                           0, 0,  4,  4, 0, 0, 0, 0, -1, 0, 0, 5, 5, 0, 0, 7};
};
#pragma pack(pop)
static_assert(sizeof(LogicPatternSettings) == 36 && offsetof(LogicPatternSettings, inputs) == 16);
static_assert(sizeof(LaModuleRecord) == 296 && offsetof(LaModuleRecord, controlImage) == 220);

inline LogicPatternSettings LogicTriggerPattern;
inline LogicPatternSettings LaSearchPattern;
inline LaModuleRecord LaModuleState;
// The module's bit assignment and control image, and the registers that take them: the UI thread and the acquisition
// thread both program the module, and the acquisition and measurement threads read the assignment with every record.
// Held for a copy or a write alone.
inline std::mutex LaModuleLock;

inline std::array<std::uint32_t, MaxDigitalChannels> La_BitAssignment() {
    const std::scoped_lock lock(LaModuleLock);
    return LaModuleState.parallelBitChannels;
}

// The logic analyzer's default word. While KeepBackup is set, start-up does not restore the settings from the
// backup: it writes the backup anew from the settings in force, as after a firmware update.
enum class LaDefault : std::uint16_t { KeepBackup = 0x0008 };
inline Flags<LaDefault> LaDefaultWord;
