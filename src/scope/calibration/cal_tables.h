// The calibration data in memory. The calibration files are the bytes of these records, and the defaults stand in for
// a file that is missing.
#pragma once

#include <array>
#include <cstdint>

#include "scope/vertical/channel_settings.h"

// Tables 0..3 serve CH1..CH4; 4..7 are a second set that is only carried along.
inline constexpr int CalTableCount = 2 * MaxChannels;

template <typename T, std::size_t N>
constexpr std::array<T, N> FilledArray(const T& value) {
    std::array<T, N> all{};
    all.fill(value);
    return all;
}

// ---- Front end

inline constexpr std::int16_t DefaultAuxScaleWord = 22580;
inline constexpr std::int16_t DefaultZeroCode = 5800;
inline constexpr std::uint16_t NominalAdcGain = 256;

// The converter trims at one scale, by converter slot.
struct CoreCal {
    std::array<std::uint16_t, 4> offset{};  // twice the magnitude, plus 1 when negative
    std::array<std::uint16_t, 4> gain{NominalAdcGain, NominalAdcGain, NominalAdcGain, NominalAdcGain};
};
using CoreCalTable = std::array<CoreCal, ScaleIndexCount>;

// The position DAC codes that centre the trace.
struct ZeroCodes {
    std::int16_t dc = 0;
    std::int16_t other = 0;  // for AC and ground coupling
};

// At one scale, DAC code = position x step / 5000 + zero code.
struct ZeroCal {
    std::int32_t step = 0;
    std::int32_t stepN = 0;  // for negative positions; stored negative
    ZeroCodes zero{DefaultZeroCode, DefaultZeroCode};
};
using ZeroCalTable = std::array<ZeroCal, ScaleIndexCount>;

inline constexpr ZeroCalTable DefaultZeroCalTable{{
    {8544, -8544},
    {8544, -8544},
    {8544, -8544},
    {20996, -21476},
    {41015, -41992},
    {82031, -83984},
    {20996, -21484},
    {41015, -41992},
    {82031, -83984},
    {41015, -41992},
    {82031, -83984},
    {164062, -164062},
    {41015, -41992},
    {82031, -83930},
}};

inline std::array<std::uint8_t, 8> CalFileStamp{0x11, 0x20, 0x2F, 0x26, 0x15, 0x22, 0x00, 0x01};
inline std::array<std::int16_t, 8> StateControlPresets{};  // what the I/O FPGA's state controls start with
inline auto AuxScaleWords = FilledArray<std::array<std::int16_t, ScaleIndexCount>, MaxChannels>(
    FilledArray<std::int16_t, ScaleIndexCount>(DefaultAuxScaleWord));
inline std::array<CoreCalTable, CalTableCount> CoreCalTables{};
inline auto ZeroCalTables = FilledArray<ZeroCalTable, CalTableCount>(DefaultZeroCalTable);

// ---- Signal path compensation: zero codes that replace those of ZeroCalTables

using SpcTable = std::array<ZeroCodes, ScaleIndexCount>;

struct SpcHeader {
    std::uint8_t mask = 0;  // bit n: channel n has been compensated
    std::array<std::uint8_t, 7> spare{};
};

inline SpcHeader SpcFileHeader;
inline std::uint8_t& SpcMask = SpcFileHeader.mask;
inline std::array<SpcTable, CalTableCount> SpcTables{};
inline bool SpcActive = false;  // the switch; a channel also needs its bit of SpcMask

// ---- Trigger

// By trigger source (CH1..CH4, EXT, line), then by coupling, noise reject and filter.
using TrigLevelCalRow = std::array<std::int16_t, 12>;
using TrigLevelCalTable = std::array<TrigLevelCalRow, 6>;

inline constexpr TrigLevelCalRow DefaultChannelLevelCal{7611, -65,  7611, -102, 7542, -161,
                                                        7542, -161, 7611, 375,  7611, 375};
inline constexpr TrigLevelCalRow DefaultExtLevelCal{289, 2, 289, 2, 64, 964, 64, 964, 200, -97, 200, -97};
inline constexpr TrigLevelCalTable DefaultTrigLevelCalTable{DefaultChannelLevelCal, DefaultChannelLevelCal,
                                                            DefaultChannelLevelCal, DefaultChannelLevelCal,
                                                            DefaultExtLevelCal,     TrigLevelCalRow{}};

inline auto ExtTrigCalTable = FilledArray<TrigLevelCalTable, 2>(DefaultTrigLevelCalTable);  // rising slope, others
inline auto TrigScaleReferences = FilledArray<float, MaxChannels>(18.5f);

// ---- CAL output: DAC codes in pairs of a positive and a negative level, then the idle level

inline constexpr int CalIdleLevel = 18;
inline constexpr std::array<std::int16_t, CalIdleLevel + 1> DefaultCalLevelTable{
    21509, -21278, 16169, -15935, 6542, -6329, 3318, -3108, 1724, -1508,
    6709,  -6448,  3432,  -3117,  1790, -1499, 793,  -517,  147};
inline auto CalLevelTable = DefaultCalLevelTable;

// ---- Bandwidth of the model, a factory setting

enum class Bandwidth : std::uint8_t { MHz70, MHz100, MHz200, MHz300 };
inline Bandwidth BandwidthClass = Bandwidth::MHz70;

// ---- Converter phase

#pragma pack(push, 1)
struct AdcPhaseRecord {
    std::array<char, 5> version{"v001"};
    std::uint32_t fpgaIdentity = 0;  // at the last phase calibration
    std::int32_t phase5G = 4;
    std::int32_t phase2G = 4;
    std::int32_t phase1G = 4;
    std::int32_t spare = 0;
};
#pragma pack(pop)

inline AdcPhaseRecord AdcPhase;

// ---- Temperature

struct VerticalCalTemp {
    std::array<std::uint16_t, 3> spare{};
    std::uint16_t temperature = 0;  // sensor code when the channel's vertical calibration finished
};

inline std::array<VerticalCalTemp, MaxChannels> VerticalCalTemps{};

inline constexpr std::int16_t MaxTempCompOffset = 19200;  // 1/256 converter code, either way

struct TempCompRecord {
    std::uint16_t temperature = 0;                   // sensor code
    std::array<std::int16_t, MaxChannels> offset{};  // 1/256 converter code
};
using TempCompTable = std::array<TempCompRecord, 40>;

struct TempCompSwitches {
    std::uint8_t spare = 1;
    std::uint8_t enabled = 0;
    std::int8_t collectedA = -1;  // records that a running calibration has taken; -1 when none runs
    std::int8_t collectedB = -1;
};

struct TempCompCounts {
    std::array<std::uint8_t, 2> spare{2, 0};
    std::int8_t validA = -1;  // -1 when the table was never measured
    std::int8_t validB = -1;
};

inline TempCompSwitches TempCompState;
inline TempCompTable TempCompTableA{};  // 50 ohm inputs; only carried
inline TempCompTable TempCompTableB{};  // 1 Mohm inputs
inline TempCompCounts TempCompValid;

// ---- Logic analyzer: the bytes of its three files, which only that module interprets

inline std::array<std::uint8_t, 2914> LaDeskewData{};
inline std::array<std::uint8_t, 2914> LaDeskewOffsetData{};
inline std::array<std::uint8_t, 68> LaThresholdData{};

static_assert(sizeof(CoreCalTable) == 224 && sizeof(ZeroCalTable) == 168 && sizeof(SpcTable) == 56);
static_assert(sizeof(TrigLevelCalTable) == 144 && sizeof(AdcPhaseRecord) == 25 && sizeof(TempCompTable) == 400);
