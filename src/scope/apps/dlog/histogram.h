// The histogram of one item: its bins over a value range, the buffer sorted by value, and the share of the valid
// samples in each band of one standard deviation around the mean. Spans in, values out.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr int HistSigmaBands = 6;  // -3..-2, -2..-1, -1..0, 0..1, 1..2, 2..3 standard deviations
using SigmaBandPercent = std::array<float, HistSigmaBands>;

// 30, 60 or 120 bins by the bin-count choice.
int Dlog_BinCount(int choice);

// Counts of each bin of [lower, upper] split in `bins`: a value on the edge of two bins counts in the lower one, a
// value outside the range and an invalid sample count nowhere. A range of no width puts its one value in bin 0.
std::vector<std::uint32_t> Dlog_BinCounts(std::span<const float> values, std::span<const std::int8_t> invalid,
                                          float lower, float upper, int bins);

// Sorts the pairs ascending by value, stably; an invalid value sorts as 0.
void Dlog_SortByValue(std::span<float> values, std::span<std::int8_t> invalid);
// The same order as indices, by which the XY view's buffers are walked from left to right.
std::vector<std::uint32_t> Dlog_SortXyBuffers(std::span<const float> values, std::span<const std::int8_t> invalid);

// The shares, in percent of the valid samples, of the valid samples in each band. Samples that are not valid count
// in no band and not in the total; with none valid every share is 0.
SigmaBandPercent Dlog_ComputeSigmaBands(std::span<const float> values, std::span<const std::int8_t> invalid, float mean,
                                        float deviation);

// Of the gating band: how many valid samples lie within [low, high].
std::uint32_t Dlog_CountWithin(std::span<const float> values, std::span<const std::int8_t> invalid, float low,
                               float high);
