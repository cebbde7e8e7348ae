// The stored settings of the channels' digital filters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scope/vertical/channel_settings.h"

enum class FilterType : std::uint8_t { LowPass, HighPass, BandPass, BandReject };
enum class CutOff { Upper, Lower };

#pragma pack(push, 4)
struct ChannelFilter {
    std::uint8_t enabled = 0;
    FilterType type = FilterType::LowPass;
    std::array<std::uint8_t, 2> padding{};
    double upperFreq = 49.5e6;  // Hz; unused by the high pass
    double lowerFreq = 12.5e6;  // Hz; unused by the low pass
};

using ChannelFilters = std::array<ChannelFilter, MaxChannels>;

// One block of the setup image.
struct FilterSettings {
    ChannelFilters channels{};
    std::uint8_t filterChannel = 0;   // the channel that the menus and remote commands work on
    std::uint8_t filterTracking = 0;  // all channels follow the selected one
    std::array<std::uint8_t, 6> padding{};
};
#pragma pack(pop)

static_assert(sizeof(ChannelFilter) == 20 && offsetof(ChannelFilter, lowerFreq) == 12);
static_assert(sizeof(FilterSettings) == 88 && offsetof(FilterSettings, filterChannel) == 80);

inline FilterSettings Filters;
// The two bytes by their own names, as every user reads them.
inline std::uint8_t& FilterChannel = Filters.filterChannel;
inline std::uint8_t& FilterTracking = Filters.filterTracking;
