// The settings of the waveform search.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class SearchType : std::int8_t { Edge, PulseWidth, Runt, RiseFall, FftPeak, Logic, Bus };

enum class SearchSource : std::int8_t { Ch1, Ch2, Ch3, Ch4, Ext, Line, Math, Ref1, Ref2, Ref3, Ref4, D0, D15 = 26 };

// The sources up to Math have levels.
inline constexpr int SearchLevelSources = 7;

constexpr bool IsChannel(SearchSource source) { return source >= SearchSource::Ch1 && source <= SearchSource::Ch4; }
constexpr bool HasTwoLevels(SearchType type) { return type == SearchType::Runt || type == SearchType::RiseFall; }

enum class SearchLevelMode : std::uint8_t { Ttl, Ecl, Value };
enum class SearchComparison : std::uint8_t { MoreThan, LessThan, Equal, Unequal };
enum class SearchSlope : std::uint8_t { Rise, Fall, Either };
enum class SearchPolarity : std::uint8_t { Positive, Negative, Either };
enum class PeakInfo : std::uint8_t { Mark, Peak };
enum class PeakMethod : std::uint8_t { MaxPeaks, Level };

#pragma pack(push, 4)
struct SearchSettingsRecord {
    SearchType type = SearchType::Edge;
    SearchLevelMode levelMode = SearchLevelMode::Value;
    SearchComparison comparison = SearchComparison::MoreThan;  // shared by the pulse, runt and rise/fall searches
    SearchSource source = SearchSource::Ch1;
    SearchSlope edgeSlope = SearchSlope::Rise;
    SearchPolarity pulsePolarity = SearchPolarity::Positive;
    SearchPolarity runtPolarity = SearchPolarity::Positive;
    SearchSlope riseFallSlope = SearchSlope::Rise;
    std::array<std::uint8_t, 14> reserved1{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3};
    std::uint8_t sourceListPosition = 0;
    std::uint8_t on = 0;
    std::uint8_t reserved2 = 0;
    PeakInfo peakInfo = PeakInfo::Mark;
    PeakMethod peakMethod = PeakMethod::MaxPeaks;
    std::int8_t peakCount = 1;  // 1..10
    // By source, in codes. The main level is also the high level of the runt and rise/fall searches.
    std::array<std::int32_t, SearchLevelSources> level{};
    std::array<std::int32_t, SearchLevelSources> lowLevel{};
    std::array<std::int32_t, 3> reserved3{1, 1, 0};
    std::int64_t timeLimit = 4;  // ns, 4 ns..10 s; shared like the comparison
    std::array<std::int32_t, 4> reserved4{4, 0, 4, 0};
    double reserved5 = 4.0;
    std::array<std::uint8_t, 84> reserved6{};
};
#pragma pack(pop)
static_assert(sizeof(SearchSettingsRecord) == 212);
static_assert(offsetof(SearchSettingsRecord, level) == 28 && offsetof(SearchSettingsRecord, timeLimit) == 96);

inline SearchSettingsRecord SearchSettings;
