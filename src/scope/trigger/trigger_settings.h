// The stored trigger settings and their copies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scope/vertical/channel_settings.h"

enum class TriggerType : std::int8_t { Edge, Delay, PulseWidth, Video, SetupHold, Runt, RiseFall, Bus, Logic, Timeout };
enum class TriggerSource : std::int8_t { Ch1, Ch2, Ch3, Ch4, Ext, Line, D0 = 11, D15 = 26 };
enum class Sweep : std::int8_t { Auto, Normal };
enum class LevelPreset : std::int8_t { Ttl, Ecl, None };
enum class TimeCondition : std::int8_t { MoreThan, LessThan, Equal, NotEqual };
enum class Slope : std::int8_t { Rising, Falling, Either };
enum class TriggerCoupling : std::int8_t { Dc, Ac, HfReject, LfReject };
enum class TriggerReject : std::int8_t { Off, Hf, Lf };
enum class Polarity : std::int8_t { Positive, Negative, Either };  // only a runt can be of either polarity
enum class VideoField : std::int8_t { Odd, Even, AllFields, AllLines };
enum class VideoStandard : std::int8_t { Ntsc, Pal, Secam, Edtv480p, Edtv576p, Hdtv720p, Hdtv1080i, Hdtv1080p };
enum class DelayBy : std::int8_t { Events, Time };
enum class LogicFunction : std::int8_t { And, Or, Nand, Nor };
enum class LogicInput : std::int8_t { ClockFalling, ClockRising, ClockEither, High, Low, DontCare };
enum class HoldRole : std::int8_t { ClockFalling, ClockRising, Data, NotUsed };
enum class TimeoutWhen : std::int8_t { StaysHigh, StaysLow, Either };

// Which level of a source is meant. FirstStage and External only tell the level writer where to look.
enum class LevelKind : std::int8_t { Main, Low, FirstStage, External };

inline constexpr int LevelSourceCount = MaxChannels + 1;  // the channels and EXT have a level

// The trigger that all channels share. Under alternate triggering and in the split layouts each channel has a slot of
// its own, numbered as the channel; channel 1 then uses this one.
inline constexpr int SharedTriggerSlot = 0;

constexpr bool IsChannel(TriggerSource source) { return source >= TriggerSource::Ch1 && source <= TriggerSource::Ch4; }
constexpr bool HasLevel(TriggerSource source) { return IsChannel(source) || source == TriggerSource::Ext; }
constexpr bool IsDigital(TriggerSource source) { return source >= TriggerSource::D0 && source <= TriggerSource::D15; }
constexpr bool HasTwoLevels(TriggerType type) { return type == TriggerType::Runt || type == TriggerType::RiseFall; }
constexpr TriggerSource TriggerSourceOf(int channel) { return static_cast<TriggerSource>(channel); }
constexpr int ChannelOf(TriggerSource source) { return static_cast<int>(source); }

inline constexpr std::int64_t MinTriggerTime = 4;  // ns
inline constexpr std::int64_t MaxTriggerTime = 10'000'000'000;
inline constexpr int MaxDelayEvents = 65535;

// The comparator hysteresis.
inline constexpr std::uint8_t NormalSensitivity = 10;
inline constexpr std::uint8_t NoiseRejectSensitivity = 25;

// Bits of TriggerSettings::sequenceFlags.
inline constexpr std::uint8_t SingleArmed = 1;
inline constexpr std::uint8_t NormalSweepChosen = 2;  // the sweep to return to after a single shot

#pragma pack(push, 4)
// One block of the setup image. Times are in ns; channel levels in pixels above the channel's ground line.
struct TriggerSettings {
    TriggerType type = TriggerType::Edge;
    Sweep sweep = Sweep::Auto;
    LevelPreset levelPreset = LevelPreset::None;
    TimeCondition when = TimeCondition::MoreThan;  // of pulse width, runt and rise/fall
    TriggerSource source = TriggerSource::Ch1;
    TriggerSource inputCursor = TriggerSource::Ch1;      // the selected row of the logic and setup/hold inputs
    TriggerSource thresholdSource = TriggerSource::Ch1;  // the row whose threshold is edited
    std::int8_t reservedA = 0;
    Slope slope = Slope::Rising;
    TriggerCoupling coupling = TriggerCoupling::Dc;
    TriggerReject reject = TriggerReject::Off;  // set by calibration only; the menus use coupling
    std::int8_t noiseReject = 0;
    Polarity pulsePolarity = Polarity::Positive;
    Polarity videoPolarity = Polarity::Negative;
    VideoField videoField = VideoField::Odd;
    ProbeType extProbeType = ProbeType::Voltage;
    Polarity runtPolarity = Polarity::Positive;
    Slope riseFallSlope = Slope::Rising;
    std::int8_t reservedFlag = 0;
    VideoStandard videoStandard = VideoStandard::Ntsc;
    DelayBy delayBy = DelayBy::Events;
    std::int8_t reservedB = 0;
    LogicFunction logicFunction = LogicFunction::And;
    std::int8_t logicEdgeChoice = 0;   // of the selected logic row, -1 unless it is the clock
    std::int8_t logicStateChoice = 2;  // H, L or X of that row, -1 for the clock
    std::int8_t reservedC = 1;
    std::array<LogicInput, LevelSourceCount> logicPattern{LogicInput::ClockFalling, LogicInput::DontCare,
                                                          LogicInput::DontCare, LogicInput::DontCare,
                                                          LogicInput::DontCare};
    std::int8_t holdEdgeChoice = 0;  // of the selected setup/hold row, -1 unless it is the clock
    std::int8_t holdRoleChoice = 0;  // the HoldRole of that row, -1 for the clock
    std::array<HoldRole, LevelSourceCount> holdRoles{HoldRole::ClockFalling, HoldRole::NotUsed, HoldRole::NotUsed,
                                                     HoldRole::NotUsed, HoldRole::NotUsed};
    std::uint8_t sequenceFlags = 0;
    std::int8_t alternate = 0;  // each channel triggers on its own level
    std::array<std::int32_t, MaxChannels> level{};
    std::array<std::int32_t, MaxChannels> lowLevel{};  // of runt and rise/fall
    std::int32_t videoLine1 = 1;                       // in the odd field
    std::int32_t videoLine2 = 1;                       // in the even field
    std::int32_t reservedD = 0;
    std::int32_t extLevel = 0;  // 5 mV at the input
    std::int64_t pulseTime = MinTriggerTime;
    std::int64_t delayTime = MinTriggerTime;
    std::int32_t delayEvents = 1;
    std::int32_t setupTime = MinTriggerTime;
    std::int32_t holdTime = MinTriggerTime;
    std::int64_t holdoff = MinTriggerTime;
    std::int8_t extProbeIndex = ProbeIndex1X;
    std::int8_t extProbeIndex2 = ProbeIndex1X;  // the attenuation last set by hand
    std::int8_t sourceListPos = 0;
    std::array<std::int8_t, 2> reservedE{};
    TimeoutWhen timeoutWhen = TimeoutWhen::StaysHigh;
    std::array<std::int8_t, 2> reservedF{};
    std::array<std::uint8_t, MaxChannels> sensitivity{NormalSensitivity, NormalSensitivity, NormalSensitivity,
                                                      NormalSensitivity};
    std::int64_t timeoutTime = MinTriggerTime;
    std::array<std::int32_t, MaxChannels> savedLevel{};  // what to return to while the screen edge pushes the level
    std::array<std::int32_t, MaxChannels> savedLowLevel{};
    std::array<std::uint8_t, 28> reservedG{};
};
#pragma pack(pop)

static_assert(sizeof(TriggerSettings) == 204 && offsetof(TriggerSettings, logicPattern) == 26);
static_assert(offsetof(TriggerSettings, sequenceFlags) == 38 && offsetof(TriggerSettings, pulseTime) == 88);
static_assert(offsetof(TriggerSettings, holdoff) == 116 && offsetof(TriggerSettings, timeoutWhen) == 129);
static_assert(offsetof(TriggerSettings, timeoutTime) == 136 && offsetof(TriggerSettings, savedLowLevel) == 160);

// The clock row of the logic inputs and of the setup/hold inputs: CH1..CH4 0..3, EXT 4, the row count when no row is
// the clock. The rows' entries hold it; it is not stored apart from them.
constexpr int LogicClockSource(const TriggerSettings& settings) {
    int row = 0;
    while (row < LevelSourceCount && settings.logicPattern[static_cast<std::size_t>(row)] > LogicInput::ClockEither)
        ++row;
    return row;
}
constexpr int SetupHoldClockSource(const TriggerSettings& settings) {
    int row = 0;
    while (row < LevelSourceCount && settings.holdRoles[static_cast<std::size_t>(row)] > HoldRole::ClockRising) ++row;
    return row;
}

// In the order of the setup image.
inline std::array<TriggerSettings, MaxChannels> TriggerChannelRecords;  // the windows of the split layouts
inline TriggerSettings TriggerFirstStage;  // the edge set-up, which is stage A while the type is delay
inline TriggerSettings TriggerDelayStage;  // stage B, which is also in Trigger while the type is delay
inline TriggerSettings TriggerMainRecord;  // the working record while the screen is split
inline TriggerSettings Trigger;

// A trigger time as the hardware counts it: in ns, or in units of 4 ns where that would not fit 32 bits.
struct TriggerCount {
    std::int64_t count = MinTriggerTime;
    bool coarse = false;
};

// Derived from Trigger, and read by the register writers.
inline TriggerCount PulseTimeCount;
inline TriggerCount HoldoffCount;
inline TriggerCount DelayTimeCount;
inline TriggerCount TimeoutCount;

// The levels that the knobs step. They keep the fraction that a scale change leaves; Trigger holds the whole pixels.
inline std::array<float, LevelSourceCount> TriggerLevelTable{};
inline std::array<float, MaxChannels> TriggerLowLevelTable{};
