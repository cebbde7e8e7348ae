// The sample rate and the pre-decimation that go with a timebase index and a record column.
// A column stands for a record length, a readout length and a ceiling of the sample rate.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scope/hw/acq_images.h"

inline constexpr int RecordColumnCount = 24;
inline constexpr int RateCount = 43;

// Sa/s by rate index.
inline constexpr std::array<float, RateCount> RateTable{
    2e9f, 1e9f, 5e8f,   2.5e8f, 2e8f, 1e8f, 5e7f, 4e7f, 2.5e7f, 2e7f, 1e7f, 5e6f, 4e6f, 2.5e6f, 2e6f,
    1e6f, 5e5f, 4e5f,   2.5e5f, 2e5f, 1e5f, 5e4f, 4e4f, 2.5e4f, 2e4f, 1e4f, 5e3f, 4e3f, 2.5e3f, 2e3f,
    1e3f, 500,  200.0f, 100,    50,   20,   10,   5,    2,      1,    0.5f, 0.2f, 0.1f};

// The converter clock that makes a rate: clock select (0..3, fpga::ClockRates) and its divider; 2 GSa/s interleaves
// two converters on the fastest clock.
struct RateClock {
    bool interleave = false;
    std::uint8_t clockSelect = 0;
    std::uint32_t divider = 1;
};
extern const std::array<RateClock, RateCount> RateClockTable;

// Samples per channel in acquisition memory, and how many of them one readout takes.
int Acq_ColumnMemoryLength(int column);
int Acq_ColumnReadoutLength(int column);

// The column of the same record whose readout leaves room for a zoom window, or does not.
int Acq_ColumnForZoom(int column, bool zoom);

enum class RangeClass {
    Decade,       // 5 for 10M points .. 9 for 1k
    RateCeiling,  // 1, 2, 3 for 1 GSa/s, 500 MSa/s, 250 MSa/s
    RangeGroup,   // 2 for 10M points, 1 for 1M, else 0
    HalfReadout,  // 1 when the readout is halved for zoom
};

// -1 for a column that does not exist.
int Acq_GetRangeClass(int column, RangeClass kind);

int Acq_RateIndex(int column, int timebase);
float Acq_LookupSampleRate(int column, int timebase);

// The time between two samples, in units of 10 ps.
std::int64_t Acq_SampleInterval(int rateIndex);

enum class RateUnit { SamplesPerSecond, Hertz };
std::string_view Acq_RateText(int column, int timebase, RateUnit unit);

// Samples per display point after the pre-decimation; below 1 the display interpolates.
float Acq_SamplesPerPoint(int column, int timebase);

// For a record taken at `timebase` and shown at `windowTimebase`.
Decimation Acq_PreDecimation(int column, int timebase, int windowTimebase);

// The fastest timebase that needs no interpolation; -1 for a column that does not exist or always interpolates.
int Acq_FirstTimebaseFor(int column);

// The rate index of each timebase, as far as `out` has room. Returns their number.
int Acq_CopyRateIndexes(std::span<std::uint8_t> out, int column);

// `list` indexes falling values of `table`. Moves `value` up to the nearest of them and returns its place in the list.
int Acq_SnapToTableValue(float& value, std::span<const std::uint8_t> list, std::span<const float> table);

// The 1k column with the same rate ceiling as `column`, and the code that goes with that ceiling. Nothing for a column
// that does not exist.
struct SegmentStream {
    int code;  // 1, 6 and 3 for the ceilings 1 GSa/s, 500 MSa/s and 250 MSa/s
    int column;
};
std::optional<SegmentStream> Acq_SegmentStreamFor(int column);
// The 1k column whose rows give the spectrum view its rates at a sampling index, by the index's rate ceiling, with the
// code of that ceiling. Nothing for an index that is no column.
std::optional<SegmentStream> Acq_SpectrumRateColumn(int samplingIndex);

// A rate without decimals, such as "500MSa/s".
std::string Acq_FormatRate(float rate, RateUnit unit);

// These put a plan into the register images; a later pass writes them.
void Acq_ApplyRateIndex(int rateIndex);
void Acq_ApplyRateFor(int column, int timebase);
// The samples per display point of the main window, and of the zoom window shown at `zoomTimebase`.
void Acq_LookupMainRatio(int column, int timebase);
void Acq_LookupZoomRatio(int column, int timebase, int zoomTimebase);

// Sets the decimation images for a Decimation::index; returns the free factor, the one besides the mode's own.
int Acq_SetDecimation(int index);

// The rate in force, or while stopped that of the record, in the user's language.
std::string Acq_FormatSampleRate();
