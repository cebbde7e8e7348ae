// The arithmetic of the limit tests: the limits per display column that a mask or template stands for, and the walk
// of a channel's samples against them. Spans in, values out; nothing here reads a setting.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "scope/acq/code.h"
#include "scope/storage/setup/limit_test_settings.h"

// The test grid: 10 divisions of 100 columns, 8 divisions of 25 codes, the centre at column 500 and code 128.
inline constexpr int LimitColumns = 1001;  // the tables; the walk judges columns 0..999
inline constexpr int TestedColumns = 1000;
inline constexpr int CentreColumn = 500;
inline constexpr int MaskAreaCount = 8;
inline constexpr int MaskPointsPerArea = 10;
inline constexpr int MinPolygonPoints = 3;

// An upper and a lower code per column.
struct ColumnLimits {
    std::array<std::int16_t, LimitColumns> upper{};
    std::array<std::int16_t, LimitColumns> lower{};
};

// The user mask, per area and column: the codes from lower to upper are inside; an upper of 0 leaves the column free.
struct AreaLimits {
    std::array<std::array<std::uint16_t, LimitColumns>, MaskAreaCount> upper{};
    std::array<std::array<std::uint16_t, LimitColumns>, MaskAreaCount> lower{};
    std::array<bool, MaskAreaCount> valid{};
};

// What a channel shows across the screen: its samples from the first shown one, and how many make a column. Samples
// that stand one to a column (display points, or an interpolated record) have a ratio of 1.
struct ScreenSamples {
    std::span<const Code> samples;
    float ratio = 1;
    bool points = false;  // the display points of the window, one per column, not the record's own samples
    int recordLength = 0;
};

// Widens the channel's envelope by `columns` each way and by `codes` up and down, then leaves the `columns` at either
// end open (they cannot fail).
ColumnLimits Mask_ToleranceLimits(const ScreenSamples& screen, int columns, int codes);

// The Go/No-Go auto template: the envelope widened by as many columns as codes, up and down, with no open ends.
ColumnLimits Gng_AutoTemplate(const ScreenSamples& screen, int codes);
// A tolerance in percent as codes, truncated, kept to a byte.
inline constexpr float GngCodesPerPercent = 2.5f;
int Gng_ToleranceCodes(float percent);
// Reduces a reference's samples to one limit per column, 0..999: the lowest of each column's samples for an upper
// limit, the highest for a lower one. Column 1000 keeps what it had.
void Limits_ReduceToColumns(float ratio, std::span<const std::uint16_t> samples, bool keepLowest,
                            std::span<std::int16_t, LimitColumns> table);

// The column envelope of an area's polygon, from its used points; areas with fewer than three are not valid.
AreaLimits Mask_AreaLimits(std::span<const MaskArea, MaskAreaCount> areas);

// Whether any sample lies outside the band. In the plain walk a sample above 255 is never above the band.
bool Mask_LeavesBand(const ScreenSamples& screen, const ColumnLimits& limits);

// Whether any sample lies inside a valid area. With `vectors` the display joins the samples, and a line that crosses
// an area from above it to below it, or the other way, is inside too.
bool Mask_EntersArea(const ScreenSamples& screen, const AreaLimits& limits, bool vectors);

// The drawing of the band: every fourth column left out, so that 1000 columns make 750 pixels.
inline constexpr int MaskPixelColumns = 750;
std::array<std::uint8_t, MaskPixelColumns> Mask_PixelLimits(std::span<const std::int16_t, LimitColumns> limits);

// A count that stops at 99,999,999. A failure still counts once the total has stopped.
inline constexpr std::uint32_t MostCounted = 99'999'999;
enum class TestResult : std::uint8_t { Passed = 0, Failed = 1, None = 255 };
void Limits_Count(TestResult result, std::uint32_t& fails, std::uint32_t& total);
