// The settings of segmented memory and of its statistics views.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class SegmentView : std::uint8_t { Plot, Table, None = 255 };

#pragma pack(push, 4)
struct SegmentStatSettingsRecord {
    std::uint8_t on = 0;
    std::uint8_t playHintShown = 0;
    std::uint8_t playBackwards = 0;
    std::uint8_t displayAll = 0;   // all segments overlaid
    std::uint8_t tableSource = 0;  // 0..3 CH1..CH4, 4..19 D0..D15
    std::uint8_t plotSource = 0;   // position of the plotted measurement in the segment list
    std::uint16_t reserved1 = 0;
    std::uint16_t current = 1;  // the segment shown, counted from 1
    std::uint16_t total = 10;   // segments to capture
    std::array<std::uint8_t, 4> reserved2{};
    std::uint16_t captured = 0;
    SegmentView statisticsView = SegmentView::Plot;
    std::uint8_t plotRow = 0;
    std::int16_t tableRow = 0;
    std::int16_t plotDivisions = 10;  // 1..20
    SegmentView shownView = SegmentView::None;
    std::uint8_t statisticsOn = 0;
    std::uint8_t capturing = 0;  // the state of the menu's Run/Stop key
    std::uint8_t reserved3 = 0;
    std::uint16_t playing = 0;  // the segments are being replayed
    std::uint16_t playStep = 1;
};
#pragma pack(pop)
static_assert(sizeof(SegmentStatSettingsRecord) == 32 && offsetof(SegmentStatSettingsRecord, current) == 8);
static_assert(offsetof(SegmentStatSettingsRecord, captured) == 16 &&
              offsetof(SegmentStatSettingsRecord, shownView) == 24);

inline SegmentStatSettingsRecord SegmentStatSettings;
