// The selected measurements and the measurement options, live and as stored in a setup.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/flags.h"
#include "scope/acq/source.h"
#include "scope/measure/measure_items.h"

inline constexpr int MeasSlotCount = 8;

// The part of the record that is measured.
enum class MeasGatingMode : std::uint8_t { Off, Screen, Cursor, TrimmedRecord };

enum class MeasTopBaseMethod : std::uint8_t { Auto, Histogram, MinMax };

#pragma pack(push, 4)
// One selected measurement with its latest value and statistics.
struct MeasListEntry {
    MeasSource source = MeasSource::Ch1;
    MeasSource secondSource = MeasSource::Ch2;
    MeasItemGroup group = MeasItemGroup::Amplitude;
    std::uint8_t itemIndex = 0;  // within the group, as the menus list it
    float value = 0;
    std::int32_t slot = 0;  // 0..7
    MeasItemId item = MeasItemId::PeakToPeak;
    std::uint8_t slotKey = 0;  // the slot's low byte, by which a list is sorted
    std::uint16_t reserved1 = 0;
    std::uint16_t statisticsFlags = 0;
    std::uint16_t reserved2 = 0;
    float mean = 0;
    float min = 0;
    float max = 0;
    float deviation = 0;
    float variance = 0;
};

// Measurements in ascending order of their slots.
struct MeasList {
    std::array<MeasListEntry, MeasSlotCount> entries{};
    std::uint16_t count = 0;
    std::uint16_t capacity = 2;

    std::span<const MeasListEntry> used() const {
        return {entries.data(), std::min<std::size_t>(count, MeasSlotCount)};
    }
};

struct MeasOptionsRecord {
    MeasGatingMode gating = MeasGatingMode::Screen;
    MeasSource summarySource = MeasSource::None;  // None: the summary panel is off
    MeasTopBaseMethod topBaseMethod = MeasTopBaseMethod::Auto;
    std::uint8_t summaryListSelection = 25;
    std::uint8_t statisticsOn = 0;
    std::uint8_t largeReadout = 0;
    std::int16_t statisticsWeighting = 2;  // 2..1000
    std::uint8_t statisticsOnSingle = 0;   // statisticsOn as kept for the single window
    std::uint8_t statisticsOnSplit = 0;    // and for the split layouts
    std::uint16_t reserved = 0;
};

// A list as a setup stores it. Only the options of the main list's record are applied.
struct MeasSetupRecord {
    MeasList list;
    MeasOptionsRecord options;
};

// Thresholds of the timing items, in tenths of a percent of the amplitude.
struct MeasRefLevelsRecord {
    std::uint8_t mode = 0;  // 0: the levels are percentages of the amplitude; another unit leaves out the defaults
    std::array<std::uint8_t, 3> reserved1{};
    std::int16_t high = 900;
    std::int16_t mid = 500;
    std::int16_t mid2 = 500;  // of the second source
    std::int16_t low = 100;
    std::array<std::uint8_t, 12> reserved2{};
};

// The sources that the Add Measurement menu offers next.
struct MeasSourceChoiceRecord {
    std::array<std::uint8_t, 24> reserved1{};
    MeasSource secondSource = MeasSource::Ch2;
    MeasSource source = MeasSource::Ch1;
    std::uint16_t reserved2 = 0;
    std::uint8_t sourceListPosition = 0;
    std::uint8_t secondSourceListPosition = 1;
    std::array<std::uint8_t, 10> reserved3{};
};

// The highlighted entries of the measurement menus' item lists.
struct MeasItemChoiceRecord {
    std::uint8_t amplitudeItem = 0;
    std::uint8_t timeItem = 0;
    std::uint8_t twoSourceItem = 0;
    std::uint8_t digitalTimeItem = 0;  // of a digital first source, whose time list is its own
    std::array<std::uint8_t, 16> reserved{};
};

// A single measurement asked for outside the lists.
struct MeasPipelineRecord {
    MeasSource source = MeasSource::Ch1;
    MeasSource secondSource = MeasSource::Ch2;
    MeasItemGroup group = MeasItemGroup::Amplitude;
    std::uint8_t itemIndex = 0;
    std::array<std::uint8_t, 12> reserved{};
};
#pragma pack(pop)
static_assert(sizeof(MeasListEntry) == 40 && offsetof(MeasListEntry, item) == 12 &&
              offsetof(MeasListEntry, mean) == 20);
static_assert(sizeof(MeasSetupRecord) == 336 && offsetof(MeasSetupRecord, options) == 324);
static_assert(sizeof(MeasRefLevelsRecord) == 24 && sizeof(MeasSourceChoiceRecord) == 40);
static_assert(sizeof(MeasItemChoiceRecord) == 20 && offsetof(MeasItemChoiceRecord, digitalTimeItem) == 3 &&
              sizeof(MeasPipelineRecord) == 16);

// What a stored record holds in a default setup: every entry CH1 Pk-Pk with CH2 as its second source, no entries in
// use, a capacity of 2, gating over the screen, the summary off and the statistics off with a weighting of 2.
inline constexpr MeasSetupRecord MeasSetupDefault{};

// Stored with a setup.
inline MeasSetupRecord MeasMainSetup;
inline std::array<MeasSetupRecord, MaxChannels> MeasChannelSetups;  // of the split layouts
inline MeasSetupRecord MeasSlotSettings;                            // what each slot measures once it is switched on
inline MeasListEntry MeasImmSettings;                               // the immediate measurement of the remote commands
inline MeasRefLevelsRecord MeasRefLevels;
inline MeasSourceChoiceRecord MeasSourceChoice;
inline MeasItemChoiceRecord MeasItemChoice;
inline MeasPipelineRecord MeasPipelineSettings;

// Until a setup is applied the statistics follow about the last 32 values.
inline constexpr std::int16_t FirstStatisticsWeighting = 32;

// The lists in force, the summary panel's source and the statistics weighting; the menus copy them into the stored
// records after every change.
struct MeasSelectionLists {
    MeasList main{.capacity = MeasSlotCount};
    std::array<MeasList, MaxChannels> channels{};
    MeasList segments{.capacity = MeasSlotCount};
    MeasSource summarySource = MeasSource::None;  // None: the summary panel is off
    std::uint8_t summaryListSelection = 25;       // the entry highlighted in the menu's list of summary sources
    std::int16_t statisticsWeighting = FirstStatisticsWeighting;  // 2..1000
};
inline MeasSelectionLists MeasSelection;

// The other options in force, as a stored record's option bytes give them.
struct MeasLiveOptions {
    MeasGatingMode gating = MeasGatingMode::Screen;
    MeasTopBaseMethod topBaseMethod = MeasTopBaseMethod::Auto;
    std::uint8_t statisticsOn = 0;
    std::uint8_t largeReadout = 0;        // kept for the setup and given back unchanged
    std::uint8_t statisticsOnSingle = 0;  // statisticsOn as kept for the single window
    std::uint8_t statisticsOnSplit = 0;   // and for the split layouts
};
inline MeasLiveOptions MeasOptions;

// The measurement bars that are shown. The single window's bar shows the main list. The two windows' bars are the
// upper and the lower readout row. In four windows, window n shows channel n's list, so its bit tells that list has
// entries, whatever the layout.
enum class MeasBar : std::uint16_t {
    Main = 0x01,
    FirstWindow = 0x02,
    SecondWindow = 0x04,
    QuadWindow1 = 0x08,
    QuadWindow2 = 0x10,
    QuadWindow3 = 0x20,
    QuadWindow4 = 0x40,
};
constexpr std::array<MeasBar, 4> QuadWindowBars{MeasBar::QuadWindow1, MeasBar::QuadWindow2, MeasBar::QuadWindow3,
                                                MeasBar::QuadWindow4};
inline FlagWord<MeasBar> MeasListFlags;
