// The service calibration of the module's deskew: at the twelve fastest timebases, the delays that bring an edge on
// the digital channels onto the sample where the same edge on CH1 triggers, kept in LA_Deskew.dat and
// LA_Deskew_Offset.dat for the edge and pulse-width triggers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "scope/la/la_deskew_file.h"

inline constexpr int NoEdgeIndex = 0xFFFF;

// The first sample i, from 10 on, where the channel's bit is low at i - 1 and i and high at i + 1 and i + 2 (rising),
// or the reverse (falling); NoEdgeIndex when there is none.
int La_FindEdgeIndex(std::span<const std::uint16_t> samples, int bit, bool falling);

// The accepted distance of the edge from its target sample, by timebase index.
int La_DeskewTolerance(int timebase);

// A coarse search: the delay `start` stepped by one towards the target until `edgeAt` puts the edge within the
// tolerance; an edge lost, or more than `limit` tries, fails it.
std::optional<int> La_DeskewCoarseSearch(int start, int target, int tolerance, int limit,
                                         const std::function<std::optional<int>(int delay)>& edgeAt);
// A fine search: from 0, one step more until the edge reaches the target, at most 31; the same failures.
std::optional<int> La_DeskewFineSearch(int target, int limit,
                                       const std::function<std::optional<int>(int delay)>& edgeAt);

// What a calibration measured: the coarse delay of each group and the fine delay of each channel, by timebase.
struct DeskewMeasured {
    std::array<std::int16_t, DeskewGroups * DeskewTimebases> coarse{};
    std::array<std::int8_t, 16 * DeskewTimebases> fine{};
};
// After the coarse pass: every coarse value one step less but at index 0; an eight-channel probe gives the second
// group the first group's value, one step less again.
void La_DeskewFinishCoarse(DeskewMeasured& measured, int channels);
// Puts the measured values into a kind's tables of `tables` and zeroes its offsets in `offsets`.
void La_DeskewStoreResult(const DeskewMeasured& measured, DeskewKind kind,
                          std::span<std::uint8_t, DeskewFileBytes> tables,
                          std::span<std::uint8_t, DeskewFileBytes> offsets);

// The whole procedure, at the service level while the acquisition runs, with one edge on CH1 and the channels.
void La_DeskewCalibration();
