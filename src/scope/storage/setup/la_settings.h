// The settings of the digital channels D0 to D15: switches, thresholds, labels, and their layout in rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int MaxDigitalChannels = 16;
inline constexpr int DigitalPodCount = 4;  // of four channels each
inline constexpr int AnalogViewCount = 2;  // A1 and A2, which show the digital channels as a waveform

enum class DigitalRowMode : std::uint8_t { Small, Medium, Large };  // 20, 16 and 8 rows
enum class LaDisplayMode : std::uint8_t { Select = 1, Move = 2 };

// The channel in each row of the waveform area, from the top.
using DigitalRows = std::array<std::uint8_t, 32>;
inline constexpr std::uint8_t FreeDigitalRow = 120;

// D15 down to D0, from `firstRow` on.
constexpr DigitalRows DescendingDigitalRows(std::size_t firstRow) {
    DigitalRows rows{};
    rows.fill(FreeDigitalRow);
    for (std::uint8_t channel = MaxDigitalChannels; channel-- > 0;) rows[firstRow++] = channel;
    return rows;
}

// What the selection knob walks through: channels, and groups of channels in adjacent rows.
using DigitalItems = std::array<std::int16_t, 32>;
inline constexpr std::int16_t NoDigitalItem = 50;

constexpr std::int16_t DigitalGroupCode(int first, int last) {
    return static_cast<std::int16_t>((first + 1) * 100 + last + 1);
}
constexpr bool IsDigitalGroup(int item) { return item > 100; }

constexpr DigitalItems DefaultDigitalItems() {
    DigitalItems items{};
    items.fill(NoDigitalItem);
    std::size_t next = 0;
    items[next++] = DigitalGroupCode(MaxDigitalChannels - 1, 0);
    for (std::int16_t channel = MaxDigitalChannels; channel-- > 0;) items[next++] = channel;
    return items;
}

#pragma pack(push, 4)
struct DigitalChannelSettings {
    std::uint8_t on = 0;
    std::uint8_t selected = 0;
    std::uint16_t position = 0;  // y of the top of its row
    std::uint32_t reserved = 0;
    float threshold = 1.4f;  // volts; the same throughout a pod
};

struct DigitalChannelGroup {
    std::uint8_t first = 0;
    std::uint8_t last = 0;
    std::uint8_t count = 0;
    std::uint8_t reserved1 = 0;
    std::uint16_t code = 0;  // 0: no group
    std::uint16_t reserved2 = 0;
};

struct LaSettingsRecord {
    std::array<DigitalChannelSettings, MaxDigitalChannels> channels{};
    std::array<DigitalChannelGroup, 8> groups{};

    std::uint8_t labelChannel = 0;
    std::array<std::uint8_t, 2> labelPreset{};  // the label menu's row of the preset list, and a spare byte
    std::uint8_t labelShownKey = 0;             // what the label menu shows for its target
    std::array<std::uint8_t, MaxDigitalChannels> labelShown{};
    std::uint8_t busLabelShown = 0;
    std::array<std::uint8_t, 3> reserved1{};

    std::uint8_t selectedView = 0;
    std::uint8_t viewOnKey = 0;
    std::array<std::uint8_t, AnalogViewCount> viewOn{};
    std::array<std::int16_t, AnalogViewCount> viewPosition{100, 100};
    std::array<float, AnalogViewCount> viewScale{2.0f, 2.0f};
    std::uint8_t labelView = 0;
    std::array<std::uint8_t, 2> viewLabelPreset{};  // the same for the analog views
    std::uint8_t viewLabelShownKey = 0;
    std::array<std::uint8_t, AnalogViewCount> viewLabelShown{};
    std::array<std::uint8_t, 10> reserved2{};

    std::array<std::uint8_t, DigitalPodCount> thresholdPreset{1, 1, 1, 1};  // 0: the user's value
    float userThreshold = 1.3f;
    std::uint8_t selectedPod = 0;
    std::array<std::uint8_t, 7> reserved3{};

    DigitalRowMode rowMode = DigitalRowMode::Small;
    std::array<std::uint8_t, 3> reserved4{};
    std::uint16_t selectedItem = 0;  // a channel or a group code
    std::uint8_t selectedOn = 0;
    std::uint8_t lowPodsOn = 0;   // D0 to D7 are all on
    std::uint8_t highPodsOn = 0;  // D8 to D15 are all on
    std::uint8_t listIndex = 0;
    std::uint8_t tagMarkOff = 0;
    LaDisplayMode displayMode = LaDisplayMode::Select;
    std::uint8_t reserved5 = 0;
    std::uint8_t moveMode = 0;
    std::uint8_t reserved6 = 0;
    std::uint8_t groupCount = 0;
    std::uint8_t selectedSpan = 0;
    std::array<std::uint8_t, 7> moveState{};
    std::uint8_t rowModeLimits = 0;
    std::uint8_t rowStepPending = 0;
    std::uint8_t selectHintPending = 1;
    std::uint8_t savedProbeChannels = 0;  // of the probe that was attached when the setup was saved
    std::array<std::uint8_t, 4> reserved7{};
    DigitalRows workRows = DescendingDigitalRows(0);
    DigitalRows rows = DescendingDigitalRows(2);
    DigitalRows editRows = DescendingDigitalRows(2);
    DigitalItems items = DefaultDigitalItems();
};
#pragma pack(pop)
static_assert(sizeof(LaSettingsRecord) == 520 && offsetof(LaSettingsRecord, selectedView) == 280);
static_assert(offsetof(LaSettingsRecord, rowMode) == 328 && offsetof(LaSettingsRecord, savedProbeChannels) == 355);

inline LaSettingsRecord LaSettingsBlock;

// The bounds of a logic threshold.
inline constexpr float LeastThreshold = -5.0f, MostThreshold = 5.0f;  // volts
