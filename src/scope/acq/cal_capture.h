// Single raw captures of one channel, measured on the acquisition thread, for calibration and for range searches.
#pragma once

#include <array>
#include <cstdint>

#include "platform/board/registers.h"
#include "platform/clock.h"
#include "scope/acq/source.h"

// The capture asked for, in one word. The requester writes it to the request, the pass copies it to the state, and the
// capture stages mark their progress in the state.
enum class CalCapture : std::uint8_t {
    None = 0,    // leaves the capture mode
    Level = 1,   // mean and span of the whole record
    Window = 2,  // mean of the middle of the record
    Peak = 5,    // maximum and minimum
};
namespace cal_measure {
inline constexpr platform::BitField Channel{0, 2};
inline constexpr platform::BitField Kind{4, 4};  // a CalCapture
// Level and Window: 1..4 for rate index 0..3. At 1 the converters interleave, and Level measures the partner too.
inline constexpr platform::BitField Range{8, 4};
inline constexpr std::uint32_t Show = 0x1000;     // draw the capture
inline constexpr std::uint32_t Pending = 0x2000;  // the fetch stage captures at its next call
inline constexpr std::uint32_t SetUp = 0x4000;
inline constexpr platform::BitField Index{16, 8};   // Window and Peak: the timebase
inline constexpr platform::BitField Column{24, 8};  // Peak: its rate is that of this record column at the timebase
}  // namespace cal_measure

// The sampling modes of the four-channel model's converters, by their rate in GS/s.
enum class SamplingMode { OneGiga = 1, TwoGiga = 2, FiveGiga = 5 };
// Sets the converters' sampling phase of a mode. The converters of this board have no settable phase, so it has no
// effect here; a board that has one applies it in this place.
void Acq_SetSamplingPhase(SamplingMode mode, int phase);

// The fields of a request word, for building one.
struct CalMeasureFields {
    CalCapture kind = CalCapture::None;
    int channel = 0;
    int range = 0;
    int index = 0;
    int column = 0;
    bool show = false;
};
constexpr std::uint32_t CalMeasureWord(const CalMeasureFields& fields) {
    std::uint32_t word = fields.show ? cal_measure::Show : 0;
    cal_measure::Channel.set(word, fields.channel);
    cal_measure::Kind.set(word, fields.kind);
    cal_measure::Range.set(word, fields.range);
    cal_measure::Index.set(word, fields.index);
    cal_measure::Column.set(word, fields.column);
    return word;
}
constexpr CalCapture CalMeasureKind(std::uint32_t word) { return static_cast<CalCapture>(cal_measure::Kind.get(word)); }

// The rate index of a Level or Window capture's range.
constexpr int CalRangeRate(int range) { return range - 1; }

// The results, valid after Acq_WaitCalMeasure. A Level capture of channel n lands at n ^ 1, its converter core.
inline std::array<float, MaxChannels> CalChannelMean{};
inline std::array<std::int16_t, MaxChannels> CalChannelSpan{};
inline std::array<int, MaxChannels> CalChannelLowest{};  // the record's lowest and highest code
inline std::array<int, MaxChannels> CalChannelHighest{};
inline float CalWindowMean = 0;
inline std::int16_t CalPeakMax = 0;
inline std::int16_t CalPeakMin = 0;
inline std::int16_t CalPeakSpan = 0;

// Brings the count of completed measurements to 0, so that a wait sees only the measurement asked for after it.
void Acq_InitCalMeasureSem();

// Has the next pass start the capture, in place of the normal acquisition, which rests until CalCapture::None.
// A request of kind None ends the captures.
void Acq_RequestCalMeasure(std::uint32_t request);

// After that pass, waits for the result. False when the request was bad or no record came in time.
bool Acq_WaitCalMeasure(platform::Duration limit = 30s);
