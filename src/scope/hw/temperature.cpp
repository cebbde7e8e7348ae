/*
 * Reads the temperature sensor, keeps a smoothed or summed temperature in TemperatureNow, and
 * derives from it the offset correction for a channel. Every reading passes through Hw_ReadSensor,
 * which counts failures under a lock and raises the flags for a failing sensor. Hw_InitTemperature
 * gives TemperatureNow its first value, on which Hw_AverageTemperature builds;
 * Hw_AccumulateTemperature uses the same variable for a plain sum instead. Hw_TempDriftOffset
 * compares the table's offsets at the present and the calibration temperature and fades the result
 * out with Hw_WarmupWeight.
 */
#include "scope/hw/temperature.h"

#include <algorithm>
#include <mutex>
#include <span>

#include "base/casts.h"
#include "platform/board/devices.h"
#include "platform/clock.h"
#include "scope/acq/applied.h"
#include "scope/acq/status.h"
#include "scope/calibration/cal_tables.h"

namespace {

// TemperatureNow has this many fraction bits.
constexpr int AverageShift = 4;

// ---- The sensor

constexpr std::uint16_t NoAnswer = 0xFFFF;
// Readings are in 1/32 degree: 150 * 32 = 4800 and -40 * 32 = -1280.
constexpr int HighestReading = 4800, LowestReading = -1280;  // 150 and -40 degrees
// From zero, the fortieth miss in a row gives TooManyFailures. The count is capped at 40, so a
// single answer brings it to 35 and ends that state at once.
constexpr int MostMissedAnswers = 39;
constexpr int WorstHealth = 50;

std::mutex SensorLock;
// Both rise by one with each failure and fall faster with each success.
int MissedAnswers = 0;
// Guarded by SensorLock, like the count of missed answers.
int HealthScore = 0;

SensorResult Sample(std::int16_t& reading, Flags<SensorFault>& faults, platform::Device& sensor) {
    std::uint16_t raw = 0;
    if (sensor.requestWith(platform::SensorReadRequest, raw) < 0) return SensorResult::Refused;
    faults.set(SensorFault::BadStatus, (raw & platform::SensorStatusBits) != platform::SensorStatusBits);
    MissedAnswers = std::clamp(MissedAnswers + (raw == NoAnswer ? 1 : -5), 0, MostMissedAnswers + 1);
    if (MissedAnswers > MostMissedAnswers) return SensorResult::TooManyFailures;

    // The division is signed and drops the two lowest bits: raw 3203 gives 800, which is 25
    // degrees.
    reading = static_cast<std::int16_t>(static_cast<std::int16_t>(raw) / 4);
    faults.set(SensorFault::OutOfRange, reading > HighestReading || reading < LowestReading);
    return SensorResult::Ok;
}

// Reading 800 becomes (800 + 8192) * 16 = 143,872. The floor of 0 keeps a negative sum from
// turning into a huge unsigned code.
std::uint32_t ScaledCode(int reading) { return std::max(reading + TemperatureCodeZero, 0) << AverageShift; }

// ---- The drift

constexpr float MostDrift = 75;  // codes
constexpr float OffsetsPerCode = 256;
constexpr double FadeSeconds = 100;

// The tables are measured at the finest scale; these bring their values to the others.
constexpr std::array<float, ScaleIndexCount> DriftDivisor50Ohm{1, 1, 1, 2.5, 5, 10, 25, 50, 10, 25, 50, 100, 100, 100};
constexpr std::array<float, ScaleIndexCount> DriftDivisor{1, 1, 1, 2.5, 5, 10, 2.5, 5, 10, 2.5, 5, 10, 25, 5};

// Between two rows by interpolation; beyond the table along a longer stretch of it.
float OffsetAt(std::span<const TempCompRecord> rows, int channel, int temperature) {
    // The rows must be in rising order of temperature, and there must be at least one.
    const auto above = std::ranges::find_if(rows, [&](const auto& row) { return row.temperature > temperature; });
    const TempCompRecord *from = &rows.front(), *to = &rows.back();
    if (above == rows.begin()) {
        // Below the table the line runs from the first row towards the third, and above it from
        // the first row to the last, so that neighbouring rows do not set the slope alone.
        to = &ClampedAt(rows, 2);
    } else if (above != rows.end()) {
        from = &above[-1];
        to = &*above;
    }
    const float first = from->offset[channel], last = to->offset[channel];
    // Two rows of equal temperature would otherwise cause a division by zero.
    if (to->temperature == from->temperature) return first;
    return first + (last - first) * static_cast<float>(temperature - from->temperature) /
                       static_cast<float>(to->temperature - from->temperature);
}

}  // namespace

SensorResult Hw_ReadSensor(std::int16_t& reading) {
    const std::unique_lock lock(SensorLock, std::try_to_lock);
    // A second caller gets Busy at once instead of waiting, and its `reading` stays untouched.
    if (!lock.owns_lock()) return SensorResult::Busy;
    platform::Device* sensor = platform::OpenDevice(platform::SensorDevice);
    if (!sensor) return SensorResult::NoDevice;

    Flags<SensorFault> faults;
    const SensorResult result = Sample(reading, faults, *sensor);
    SensorFaultBits.raise(faults);
    HealthScore = std::max(HealthScore + (faults ? 1 : -3), 0);
    if (HealthScore > WorstHealth) {
        TempCompOffFlags.raise(TempCompOff::SensorFailing);
        SensorFaultBits.raise(SensorFault::KeepsFailing);
    }
    // `reading` may already hold the rejected value, so callers must look at the result before
    // using it.
    return faults ? SensorResult::BadReading : result;
}

SensorResult Hw_InitTemperature() {
    // Forty misses in a row are needed to report TooManyFailures, so 45 reads are enough to find
    // an absent sensor.
    constexpr int PresenceReads = 45, Attempts = 10;
    std::int16_t reading = 0;
    for (int read = 0; read < PresenceReads; ++read) {
        if (Hw_ReadSensor(reading) == SensorResult::TooManyFailures) {
            SensorFaultBits.raise(SensorFault::Absent);
            TempCompOffFlags.raise(TempCompOff::SensorAbsent);
            return SensorResult::TooManyFailures;
        }
        platform::Sleep(2ms);
    }
    SensorResult result = Hw_ReadSensor(reading);
    for (int attempt = 1; attempt < Attempts && result != SensorResult::Ok; ++attempt) {
        platform::Sleep(2ms);
        result = Hw_ReadSensor(reading);
    }
    // If no attempt succeeds, TemperatureNow keeps its earlier value.
    if (result == SensorResult::Ok) TemperatureNow = ScaledCode(reading);
    return result;
}

SensorResult Hw_AverageTemperature() {
    if (!TemperatureAveraging) return SensorResult::Ok;
    std::int16_t reading = 0;
    const SensorResult result = Hw_ReadSensor(reading);
    if (result != SensorResult::Ok) return result;
    // The new reading counts for 1/weight. A count of 130 gives weight 10; counts up to 38 give
    // the minimum of 2, where 143,872 and a new 144,384 average to 144,128.
    const auto weight = static_cast<float>(std::max(TemperatureSampleCount / 13, 2));
    const float sum = (weight - 1) * static_cast<float>(TemperatureNow) + static_cast<float>(ScaledCode(reading));
    TemperatureNow = SaturateCast<std::uint32_t>(sum / weight);
    return result;
}

SensorResult Hw_AccumulateTemperature() {
    std::int16_t reading = 0;
    const SensorResult result = Hw_ReadSensor(reading);
    if (result != SensorResult::Ok) return result;
    // The 16-bit count reaches 0 here by wrapping from 65,535, and the sum then starts again with
    // this reading.
    if (++TemperatureSampleCount == 0) TemperatureNow = 0;
    // Codes are added without the factor of 16, so a sum of sixteen has the scale that
    // TemperatureNow otherwise has.
    TemperatureNow += reading + TemperatureCodeZero;
    return result;
}

float Hw_WarmupWeight() {
    // With a window of 40 minutes the fade ends at 2500 s: the weight is 1 up to 2400 s, 0.5 at
    // 2450 s and 0 from 2500 s.
    const double fadeEnd = TcWindowMinutes * 60.0 + FadeSeconds;
    const double sinceStart = AcqFrontEndChangeTime - TcStartSeconds;
    return static_cast<float>(std::clamp((fadeEnd - sinceStart) / FadeSeconds, 0.0, 1.0));
}

float Hw_TempDriftOffset(int channel) {
    const ChannelSettings& settings = AcqChannelState[channel];
    const bool lowImpedance = settings.impedance == Impedance::Ohm50;
    const TempCompTable& table = lowImpedance ? TempCompTableA : TempCompTableB;
    const int count = std::min<int>(lowImpedance ? TempCompValid.validA : TempCompValid.validB, table.size());
    // Interpolation needs two rows, and a first offset of 0 means no correction for this channel.
    if (count < 2 || table[0].offset[channel] == 0) return 0;

    const auto rows = std::span(table).first(count);
    // The table's temperatures are plain codes, so the fraction bits are shifted out before the
    // lookup.
    const std::uint16_t now = TemperatureNow >> AverageShift, atCal = TemperatureAtCal >> AverageShift;
    // Without a calibration temperature, the offset of the last row is the reference.
    const float reference = atCal != 0 ? OffsetAt(rows, channel, atCal) : rows.back().offset[channel];
    const float drift = std::clamp((OffsetAt(rows, channel, now) - reference) / OffsetsPerCode, -MostDrift, MostDrift);
    // The limit applies before the scaling. An offset change of 512 is 2 codes; at scale index 4
    // with 50 ohm the divisor 5 makes it 0.4, and halfway through the fade 0.2.
    return drift / ClampedAt(lowImpedance ? DriftDivisor50Ohm : DriftDivisor, settings.scaleIndex) * Hw_WarmupWeight();
}
