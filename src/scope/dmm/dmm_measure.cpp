/*
 * Turns the chip's raw codes into published readings. Dmm_TakeReading picks a measuring function
 * for the active function; that reads a code, lets the settle count discard it after a change,
 * applies the zero and gain from the calibration slots and the range's multiplier, and publishes
 * under DmmLock. With automatic ranging the same reading also chooses the next range, for which
 * the chip is set up at once. The thermocouple search keeps its type and segment under a lock of
 * its own, because the set-up may replace them while a reading is converted.
 */
#include "scope/dmm/dmm_measure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

#include "platform/board/meter.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/dmm/dmm_calibration.h"
#include "scope/dmm/dmm_chip.h"
#include "scope/dmm/thermocouple.h"

namespace {

namespace slot = dmmslot;
using platform::meter::CodeSpan;
using platform::meter::LargestCode;

// Below these the zero offset still applies; above, the gain alone.
constexpr std::int64_t LargestDcZeroed = 2'999'999;
constexpr std::int64_t LargestAcZeroed = 999;
// Slept after a DC or AC range change, before the reading is published; ohms rely on the settle
// count instead.
constexpr platform::Duration RangeChangePause = 10ms;
// The reading at which the continuity count is taken, in ohms.
constexpr double ContinuityReferenceOhms = 16;

// Slots of one kind lie two apart from range to range: range 3 gives first + 4. Ranges count from
// 1, so callers clamp before they ask.
int Pair(int first, int range) { return first + 2 * (range - 1); }

// The ACmV reading's DC part: pairs of its own for each range.
DcConstants AcMvDcConstants(int range) {
    const int step = 2 * (std::clamp(range, 1, 2) - 1);
    return {slot::AcMvDcZeroPositive + step, slot::AcMvDcZeroNegative + step, slot::AcMvDcGainPositive + step,
            slot::AcMvDcGainNegative + step};
}

// Up and down thresholds of the ranging functions, by range.
struct Step {
    // A target of 0 switches that direction off, and its threshold is then not looked at. Each
    // range's down threshold lies below the up threshold of the range beneath it: 5.1 V stays in
    // range 1 (up above 5.2) and equally in range 2 (down below 5), so a steady reading does not
    // flip.
    double up;
    int upTo;
    double down;
    int downTo;
};
constexpr double Never = 0;

// clang-format off
constexpr std::array<Step, 5> VoltSteps{{
    {}, {5.2, 2, Never, 0}, {52, 3, 5, 1}, {520, 4, 50, 2}, {Never, 0, 500, 3},
}};
// Entry 0 is a filler, so that the range itself is the index.
constexpr std::array<Step, 3> MilliSteps{{{}, {52, 2, Never, 0}, {Never, 0, 50, 1}}};
// clang-format on

int StepRange(const Step& step, double reading, bool negative, int range) {
    // The sign comes from the code. Negating the reading lets one set of thresholds serve both
    // polarities: a negative code read as -6 V in range 1 is compared as 6, exceeds 5.2 and asks
    // for range 2.
    const double value = negative ? -reading : reading;
    if (step.upTo && value > step.up) return step.upTo;
    if (step.downTo && value < step.down) return step.downTo;
    return range;
}

// Outside a data-log recording the ohms jump over ranges and settle from there.
int StepOhmRange(int range, double value, bool recording) {
    // Each case compares in its range's own unit: ohms in 1 and 2, kilohms in 3 to 5, megohms in 6
    // and 7. With 3 kohm applied in range 1, the value exceeds 52 and jumps to 6; there 0.003
    // leads to 5, 3 leads to 4, 3 again to 2, and 3000 to 3, where 3 lies between 0.5 and 5.2 and
    // stays. While recording, ranges 1 and 4 move to their neighbours only.
    switch (range) {
    case 1: return value > 52 ? (recording ? 2 : 6) : 1;
    case 2: return value > 520 ? 3 : value < 50 ? 1 : 2;
    case 3: return value > 5.2 ? 4 : value < 0.5 ? 2 : 3;
    case 4: return value > 52 ? 5 : value < 5 ? (recording ? 3 : 2) : 4;
    case 5: return value > 520 ? 6 : value < 50 ? 4 : 5;
    case 6: return value > 5.8 ? 7 : value < 0.5 ? 5 : 6;
    // Below 5.6 Mohm, not 6: between the two ranges' thresholds a reading would flip between them for ever.
    case 7: return value < 5.6 ? 6 : 7;
    case 8: return value < 50 ? 7 : 8;
    default: return range;
    }
}

// The ohm ranges' multipliers before and after the thresholds.
constexpr std::array<double, 9> OhmMultiplier{1, 10, 100, 1, 10, 100, 1, 10, 100};
// Applied after OhmMultiplier: a range 4 reading is scaled by 10 to kilohms, compared with the
// thresholds, and only then multiplied by 1000 for publishing.
constexpr std::array<double, 9> OhmToOhms{1, 1, 1, 1000, 1000, 1000, 1'000'000, 1'000'000, 1};

// The readings still to discard after this one; 0 uses it. The calibration screen uses every reading.
int Dmm_SettleTick() {
    // A count of 3 discards two readings (2, then 1 left) and uses the third, which brings it to
    // 0. At 0 it stays there and every reading is used.
    if (DmmState.calScreen) DmmState.settleCount = 0;
    int count = DmmState.settleCount;
    if (count > 0) DmmState.settleCount = --count;
    return count;
}

int RangeInEffect() { return DmmState.manualRange ? DmmState.selectedRange : DmmState.autoRange.load(); }

// On the calibration screen the range belongs to the calibration point, so it must not follow the
// reading even when the user has fixed none.
bool AutoRanging() { return !DmmState.manualRange && !DmmState.calScreen; }

// Without a secondary value the previous one stays in the state; the milliampere and ampere
// functions leave it untouched this way.
void Publish(double reading, std::optional<double> secondary = std::nullopt) {
    const std::scoped_lock lock(DmmLock);
    DmmState.reading = reading;
    if (secondary) DmmState.secondary = *secondary;
}

// Moves to the range that the reading asks for, and sets the chip up for it.
bool ChangeRange(DmmFunction function, int range, double reading, bool negative) {
    if (!AutoRanging()) return false;
    const int next = Dmm_NextRange(function, range, reading, negative, false);
    if (next == range) return false;
    // Stored as well as sent to the chip, because the next reading picks its constants by this
    // value; the two must agree or the code is scaled for the wrong range.
    DmmState.autoRange = next;
    Dmm_ConfigFunction(function, next);
    return true;
}

void MeasureDc(DmmFunction function) {
    const int range = RangeInEffect();
    const std::int64_t code = Dmm_ReadMain();
    // Stored before the settle check, so the raw count also follows readings that are discarded.
    DmmState.rawCount = code;
    if (Dmm_SettleTick() != 0) return;
    if (function == DmmFunction::DcA && range != 1 && DmmState.manualRange) return Publish(0);
    const double reading = Dmm_ScaleDc(Dmm_DcConstants(function, range), code) * Dmm_RangeMultiplier(function, range);
    // The reading was taken and scaled in the old range, so it is still valid and is published
    // after the change.
    if (ChangeRange(function, range, reading, Dmm_IsNegativeCode(code))) platform::Sleep(RangeChangePause);
    Publish(reading);
}

void MeasureAc(DmmFunction function) {
    const int range = RangeInEffect();
    const std::int64_t rms = Dmm_ReadRms();
    const bool withDcPart = function == DmmFunction::AcV || function == DmmFunction::AcMv;
    // The DC part is read from the chip only for the two voltage functions, which are the ones
    // that publish it.
    const std::uint32_t filtered = withDcPart ? Dmm_ReadFiltered() : 0;
    DmmState.rawCount = rms;
    if (Dmm_SettleTick() != 0) return;
    if (function == DmmFunction::AcA && range != 1 && DmmState.manualRange) return Publish(0);
    // Amperes have one pair of slots; the other functions replace it with their own pair, counted
    // on by range - 1.
    int zero = slot::AcAZero, gain = slot::AcAGain;
    if (function == DmmFunction::AcV) zero = slot::AcVZero + range - 1, gain = slot::AcVGain + range - 1;
    if (function == DmmFunction::AcMv) zero = slot::AcMvZero + range - 1, gain = slot::AcMvGain + range - 1;
    if (function == DmmFunction::AcMa) zero = slot::AcMaZero + range - 1, gain = slot::AcMaGain + range - 1;
    const double multiplier = Dmm_RangeMultiplier(function, range);
    const double reading = Dmm_ScaleAc(zero, gain, rms) * multiplier;
    const bool changed = ChangeRange(function, range, reading, false);
    if (changed) platform::Sleep(RangeChangePause);
    std::optional<double> dcPart;
    if (function == DmmFunction::AcV) dcPart = Dmm_ScaleDc(Dmm_DcConstants(DmmFunction::DcV, range), filtered);
    // A negative DC part is scaled by its magnitude, as every DC code is: taken as it stands, a code just below zero
    // would read as nearly 2^24 counts.
    if (function == DmmFunction::AcMv)
        dcPart = changed ? 0 : Dmm_ScaleDc(AcMvDcConstants(range), filtered) * multiplier;
    Publish(reading, dcPart);
}

void MeasureOhm() {
    // Keeps the slot offsets and the multiplier index within the tables, also for range 0.
    const int range = std::clamp(RangeInEffect(), 1, 8);
    std::int64_t code = Dmm_ReadMain();
    DmmState.rawCount = code;
    if (Dmm_SettleTick() != 0) return;
    // A resistance has no sign, so a negative code counts as 0. The zero offset is still added
    // afterwards, so the result may yet fall slightly below zero; the texts deal with that.
    if (Dmm_IsNegativeCode(code)) code = 0;
    const double value =
        (code + Dmm_CalZero(slot::OhmZero + range - 1)) * Dmm_CalGain(slot::OhmGain + range - 1) * OhmMultiplier[range];
    if (AutoRanging()) {
        const int next = Dmm_NextRange(DmmFunction::Ohm, range, value, false, Dlog_IsRunning());
        if (next != range) {
            DmmState.autoRange = next;
            Dmm_ConfigFunction(DmmFunction::Ohm, next);
        }
    }
    // The check above left the count at 0. If it has been set again since, as a range change may
    // do, this reading is dropped and the last published one stays.
    if (DmmState.settleCount != 0) return;
    Publish(value * OhmToOhms[range]);
}

void MeasureDiode() {
    const std::int64_t code = Dmm_ReadMain();
    DmmState.rawCount = code;
    if (Dmm_SettleTick() != 0) return;
    if (Dmm_IsNegativeCode(code)) return Publish(0);
    // Diode voltage uses the positive constants of DC volts range 1. The sum is held at zero: code
    // 5 with an offset of -8 gives -3 and publishes 0.
    const std::int64_t sum = code + Dmm_CalZero(slot::DcVZeroPositive);
    Publish(sum < 0 ? 0 : sum * Dmm_CalGain(slot::DcVGainPositive));
}

void MeasureContinuity() {
    std::int64_t code = Dmm_ReadMain();
    DmmState.rawCount = code;
    if (Dmm_SettleTick() != 0) return;
    if (Dmm_IsNegativeCode(code)) code = 0;
    // This gain slot holds a count, not a factor. It is cut to a whole number, so anything below 1
    // ends up as no reference.
    const auto reference = static_cast<std::int64_t>(Dmm_CalGain(slot::ContinuityCount));
    // Without a reference count there is no scale: the reading is open.
    if (reference <= 0) return Publish(std::numeric_limits<float>::max());
    // With a reference of 160,000 counts at 16 ohms, a code of 320,000 reads 32 ohms.
    Publish(static_cast<float>(ContinuityReferenceOhms / reference) * static_cast<float>(code));
}

void MeasureTemperature() {
    const std::int64_t code = Dmm_ReadMain();
    if (Dmm_SettleTick() != 0) return;
    // The thermocouple voltage is measured like DC millivolts in range 1. It only shows the
    // difference to the meter's junction, so the EMF of that junction at the reference temperature
    // is added before the table, which counts from 0 degrees, is searched.
    const float emf =
        Dmm_ScaleDc(Dmm_DcConstants(DmmFunction::DcMv, 1), code) * Dmm_RangeMultiplier(DmmFunction::DcMv, 1) +
        DmmState.referenceEmf;
    // Converted before DmmLock is taken, so the thermocouple lock and the reading lock are never
    // held together here. Both units are then stored under one lock, so a reader sees a matching
    // pair.
    const float celsius = Dmm_ThermocoupleCelsius(emf);
    const std::scoped_lock lock(DmmLock);
    DmmState.reading = celsius;
    DmmState.readingFahrenheit = static_cast<float>(celsius * FahrenheitPerCelsius + FahrenheitAtZero);
}

// The type in force for the search, and its last segment, which belongs to that type alone.
std::mutex ThermocoupleLock;
Thermocouple SearchType = Thermocouple::B;
int SearchSegment = -1;

}  // namespace

DcConstants Dmm_DcConstants(DmmFunction function, int range) {
    switch (function) {
    case DmmFunction::DcV:
    case DmmFunction::AcV: {
        // AC volts share these slots for their DC part. The clamp keeps a stray range from
        // reaching another function's constants.
        const int r = std::clamp(range, 1, 4);
        return {Pair(slot::DcVZeroPositive, r), Pair(slot::DcVZeroNegative, r), Pair(slot::DcVGainPositive, r),
                Pair(slot::DcVGainNegative, r)};
    }
    case DmmFunction::DcMv:
    case DmmFunction::Temperature: {
        const int r = std::clamp(range, 1, 2);
        return {Pair(slot::DcMvZeroPositive, r), Pair(slot::DcMvZeroNegative, r), Pair(slot::DcMvGainPositive, r),
                Pair(slot::DcMvGainNegative, r)};
    }
    case DmmFunction::DcMa: {
        const int r = std::clamp(range, 1, 2);
        return {Pair(slot::DcMaZeroPositive, r), Pair(slot::DcMaZeroNegative, r), Pair(slot::DcMaGainPositive, r),
                Pair(slot::DcMaGainNegative, r)};
    }
    default: return {slot::DcAZeroPositive, slot::DcAZeroNegative, slot::DcAGainPositive, slot::DcAGainNegative};
    }
}

double Dmm_OhmScale(int range) {
    const auto r = static_cast<std::size_t>(std::clamp(range, 1, 8));
    return OhmMultiplier[r] * OhmToOhms[r];
}

bool Dmm_IsNegativeCode(std::int64_t code) { return code > LargestCode; }

// Codes wrap at the span: one that lies 5 below CodeSpan has magnitude 5.
std::int64_t Dmm_CodeMagnitude(std::int64_t code) { return Dmm_IsNegativeCode(code) ? CodeSpan - code : code; }

float Dmm_ScaleDc(DcConstants constants, std::int64_t code) {
    // The sign of the code picks the constants, but the counts are always the magnitude. The
    // result therefore carries a minus only if the negative side's gain is itself negative.
    const bool negative = Dmm_IsNegativeCode(code);
    const std::int64_t magnitude = Dmm_CodeMagnitude(code);
    const int zero = negative ? constants.zeroNegative : constants.zeroPositive;
    const double gain = Dmm_CalGain(negative ? constants.gainNegative : constants.gainPositive);
    const std::int64_t counts = magnitude <= LargestDcZeroed ? magnitude + Dmm_CalZero(zero) : magnitude;
    return static_cast<float>(static_cast<double>(counts) * gain);
}

float Dmm_ScaleAc(int zeroSlot, int gainSlot, std::int64_t rms) {
    const std::int64_t counts = rms <= LargestAcZeroed ? rms + Dmm_CalZero(zeroSlot) : rms;
    return static_cast<float>(static_cast<double>(counts) * Dmm_CalGain(gainSlot));
}

double Dmm_RangeMultiplier(DmmFunction function, int range) {
    switch (function) {
    case DmmFunction::AcV:
    // Ranges 3 and 4 share the factor 100; what tells them apart is the gain in their own slots.
    case DmmFunction::DcV: return range <= 1 ? 1 : range == 2 ? 10 : 100;
    case DmmFunction::AcMv:
    case DmmFunction::DcMv:
    case DmmFunction::AcMa:
    case DmmFunction::DcMa:
    case DmmFunction::Temperature: return range <= 1 ? 10 : 100;
    default: return 1;
    }
}

int Dmm_NextRange(DmmFunction function, int range, double reading, bool negative, bool recording) {
    switch (function) {
    // Only the table index is clamped. The range itself goes in as it came, so "no change" returns
    // exactly the caller's value.
    case DmmFunction::DcV: return StepRange(VoltSteps[std::clamp(range, 1, 4)], reading, negative, range);
    case DmmFunction::AcV: return StepRange(VoltSteps[std::clamp(range, 1, 4)], reading, false, range);
    case DmmFunction::DcMv:
    case DmmFunction::DcMa: return StepRange(MilliSteps[std::clamp(range, 1, 2)], reading, negative, range);
    case DmmFunction::AcMv:
    case DmmFunction::AcMa: return StepRange(MilliSteps[std::clamp(range, 1, 2)], reading, false, range);
    case DmmFunction::Ohm: return StepOhmRange(range, reading, recording);
    default: return range;
    }
}

bool Dmm_TakeReading() {
    // Taken before measuring, because the tick changes the count. A count of 1 reaches 0 with this
    // very reading and is reported as used; a range change that sets a new count makes the result
    // false.
    const int before = DmmState.settleCount;
    switch (const DmmFunction function = DmmState.activeFunction) {
    case DmmFunction::DcV:
    case DmmFunction::DcMv:
    case DmmFunction::DcMa:
    case DmmFunction::DcA: MeasureDc(function); break;
    case DmmFunction::AcV:
    case DmmFunction::AcMv:
    case DmmFunction::AcMa:
    case DmmFunction::AcA: MeasureAc(function); break;
    case DmmFunction::Ohm: MeasureOhm(); break;
    case DmmFunction::Diode: MeasureDiode(); break;
    case DmmFunction::Continuity: MeasureContinuity(); break;
    case DmmFunction::Temperature: MeasureTemperature(); break;
    }
    return before <= 1 && DmmState.settleCount == 0;
}

float Dmm_ThermocoupleCelsius(float emf) {
    const std::scoped_lock lock(ThermocoupleLock);
    return Dmm_EmfToCelsius(Dmm_ThermocoupleTableOf(SearchType), emf, SearchSegment);
}

void Dmm_SetupThermocouple() {
    // Whole degrees below and above zero, in the order of the enum and without the sign: type K,
    // at index 3, runs from -271 to 1371.
    constexpr std::array<std::pair<int, int>, ThermocoupleCount> Limits{
        {{0, 1821}, {271, 1001}, {211, 1201}, {271, 1371}, {271, 1301}, {51, 1769}, {51, 1769}, {271, 401}}};
    const Thermocouple type = DmmState.thermocouple;
    const auto [low, high] = Limits[static_cast<int>(type)];
    const ThermocoupleTable table = Dmm_ThermocoupleTableOf(type);
    // Cut to a whole degree to index the table: 23.7 uses entry 23. The clamp keeps the index
    // inside it.
    const int whole = static_cast<int>(std::clamp(DmmState.referenceTemp, LowestReferenceTemp, HighestReferenceTemp));
    const std::scoped_lock lock(ThermocoupleLock);
    SearchType = type;
    // A segment found for the former type means nothing in the new table, so the search starts
    // afresh. Type and segment change under one lock, so no conversion sees a mix.
    SearchSegment = -1;
    DmmState.tempLowLimit = low;
    DmmState.tempHighLimit = high;
    DmmState.referenceEmf = table.positive[whole];
}
