// The limits of the simple module's settings: frequency by waveform, amplitude by range and offset headroom, offset by
// amplitude, duty by frequency, and the level code that comes closest to an amplitude.
#include <algorithm>
#include <cmath>

#include "scope/awg/fgen_module.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/language.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

constexpr double LowestFrequency = 0.1;            // Hz
constexpr double HighestFrequency = 5'000'000;     // Hz, sine and square
constexpr double HighestTriangle = 500'000;        // Hz
constexpr double LowestEntered = double{0.1f};     // Hz: the single-precision tenth that entries are held to
constexpr std::uint8_t HighestTrianglePreset = 7;  // the 1 MHz preset is not offered
constexpr int AllPresets = 9;                      // "User", then 100 mHz to 1 MHz
constexpr std::uint8_t FirstTriangleCursor = 2, LastCursor = 7;
constexpr double VoltsAtFullScale = 3;  // peak to peak, into 50 ohm
constexpr double Headroom = 1.8;        // V of amplitude / 2 plus offset
constexpr double MillivoltsPerVolt = 1000;
constexpr int OffsetRounding = 100;     // mV
constexpr double HighestOffset = 1000;  // mV
constexpr std::int16_t LowestAmplitude = -100;
constexpr std::uint16_t NominalFullScale = 100;
constexpr int LevelSearchSpan = 30, LevelSearchBelow = 15;

// A zero or broken value from the flash would divide by zero: its default stands in.
float Usable(float value, float fallback) { return std::isfinite(value) && value > 0 ? value : fallback; }

const FgenCalRecord DefaultCal{};

// Holds the output number to the tables' range, so a negative number reads the first output and
// one too high the last.
int Current() { return std::clamp<int>(FgenCurrentOutput, 0, FgenOutputCount - 1); }

float OffsetScale() { return Usable(FgenCal[Current()].offsetScale, DefaultCal.offsetScale); }

// Triangle shares the sine figure, as it does in Group. The result is above zero whatever the
// record holds, so callers may divide by it.
double FullScale(bool square) {
    const FgenCalRecord& cal = FgenCal[Current()];
    return Usable(square ? cal.fullScaleSquare : cal.fullScaleSine, NominalFullScale);
}

const FgenGroupLevels& Group(bool square) {
    const FgenDerivedLevels& derived = FgenDerived[Current()];
    return square ? derived.square : derived.sine;
}

// The shift is nine tenths of full scale, rounded up, and turns a low-range code back into a
// normal-range one. A full scale of 100 gives minimum 10, shift 90 and floor -80: low-range codes
// -80 to 10 stand for 10 to 100. For 105 the shift is 94 + 1 = 95 and the floor -85.
FgenGroupLevels LevelsOf(std::uint16_t fullScale) {
    FgenGroupLevels levels;
    levels.minimum = static_cast<float>(fullScale) / 10;
    levels.shift = static_cast<std::int16_t>(static_cast<int>(levels.minimum * 9) + (fullScale % 10 != 0 ? 1 : 0));
    levels.floor = static_cast<std::int16_t>(fullScale - 2 * levels.shift);
    return levels;
}

struct DutyBand {
    double upTo;  // Hz
    std::int16_t lowest, highest;
};
// The bands must stay in rising order, because Awg_FgenClampDuty takes the first whose limit is
// not below the frequency: 500 kHz still gets 10 to 90 %, a little more gets 15 to 85 %. The
// infinite last limit catches whatever lies above 3 MHz.
constexpr DutyBand DutyBands[] = {
    {100e3, 5, 95}, {500e3, 10, 90}, {1e6, 15, 85}, {1.5e6, 20, 80}, {2e6, 25, 75}, {3e6, 30, 70}, {HUGE_VAL, 40, 60},
};

}  // namespace

// The range test comes first, so the shift count is not negative; bit n of the mask stands for
// output n.
bool Awg_FgenIsPresent(int output) {
    return output >= 0 && output < FgenOutputCount && (FgenPresentOutputs >> output & 1);
}

// Tests the output number as it is, not clamped by Current(), so a number out of range counts as
// not fitted.
bool Awg_FgenIsFitted() { return Awg_FgenIsPresent(FgenCurrentOutput); }

FgenOutputSettings& Awg_FgenCurrent() { return FgenOutputs[Current()]; }

// Recalled setups may hold any code: an unknown waveform counts as sine.
FgenWaveSettings& Menu_GetAwgFreqRecord() {
    // The stored waveform code is left as it is; just the choice of the settings record falls
    // back.
    FgenOutputSettings& output = Awg_FgenCurrent();
    const int waveform = output.waveform >= 0 && output.waveform < FgenWaveformCount ? output.waveform : 0;
    return output.waves[waveform];
}

bool Awg_FgenIsSquare() { return Awg_FgenCurrent().waveform == static_cast<std::int16_t>(FgenWaveform::Square); }

int Awg_FgenPresetCount() {
    const bool triangle = Awg_FgenCurrent().waveform == static_cast<std::int16_t>(FgenWaveform::Triangle);
    return triangle ? HighestTrianglePreset + 1 : AllPresets;
}

// Returns true if the frequency had to be corrected, which also shows the message. A nonzero
// `skip` leaves everything untouched, the saved user frequency included.
bool Awg_FgenCheckFrequency(int save, int skip) {
    if (skip != 0) return false;
    FgenWaveSettings& wave = Menu_GetAwgFreqRecord();
    const bool triangle = Awg_FgenCurrent().waveform == static_cast<std::int16_t>(FgenWaveform::Triangle);
    const double highest = triangle ? HighestTriangle : HighestFrequency;
    // Infinity and NaN become 1 kHz. NaN differs from every number, so the comparison below
    // reports it as changed too.
    const double held = std::isfinite(wave.frequency) ? std::clamp(wave.frequency, LowestEntered, highest) : 1000;
    const bool changed = held != wave.frequency;
    if (changed) {
        wave.frequency = held;
        Msg_Show(Message::DataOutOfRange, Translate("Frequency"));
    }
    // Saved after the correction, so the remembered entry lies within the waveform's limits.
    if (save != 0) FgenEntry[Current()].userFrequency = wave.frequency;
    return changed;
}

// Fits the frequency, list preset, cursor and duty to a waveform that has just been set, without a
// message. The waveform must be stored before the call, since it selects both the record and the
// limits.
void Awg_FgenSelectWaveform() {
    FgenWaveSettings& wave = Menu_GetAwgFreqRecord();
    const bool triangle = Awg_FgenCurrent().waveform == static_cast<std::int16_t>(FgenWaveform::Triangle);
    const double highest = triangle ? HighestTriangle : HighestFrequency;
    // Written as a negation so that NaN, which fails every comparison, also ends up at the highest
    // frequency.
    if (!(wave.frequency <= highest)) {
        wave.frequency = highest;
    } else if (wave.frequency < LowestFrequency) {
        wave.frequency = LowestFrequency;
    }
    if (triangle) {
        FgenEntryState& entry = FgenEntry[Current()];
        entry.preset = std::min(entry.preset, HighestTrianglePreset);
        entry.cursor = std::clamp(entry.cursor, FirstTriangleCursor, LastCursor);
    }
    // Follows the frequency limit because the duty band depends on the frequency; for sine and
    // triangle it does nothing.
    Awg_FgenClampDuty();
}

// Limits the amplitude code first by the range, then by the headroom the present offset leaves,
// and last fits the offset to the result. It reads FgenDerived, so Awg_FgenDeriveLevels must have
// run for this output.
void Awg_FgenClampAmplitude() {
    const bool square = Awg_FgenIsSquare();
    const bool low = Awg_FgenCurrent().lowRange != 0;
    const FgenGroupLevels& group = Group(square);
    const double fullScale = FullScale(square);
    FgenWaveSettings& wave = Menu_GetAwgFreqRecord();
    const auto minimum = static_cast<std::int16_t>(group.minimum);
    if (!low) {
        if (wave.amplitude > fullScale) {
            wave.amplitude = static_cast<std::int16_t>(fullScale);
        } else if (wave.amplitude < group.minimum) {
            wave.amplitude = minimum;
        }
    } else if (wave.amplitude > group.minimum) {
        // The normal range's lowest code is the low range's highest: with a full scale of 100,
        // codes run from 10 to 100 normally and from -80 to 10 in the low range.
        wave.amplitude = minimum;
    } else if (wave.amplitude < group.floor) {
        wave.amplitude = group.floor;
    }

    // The offset rounded up to the next 100 mV leaves this much room for half the amplitude.
    int offsetMillivolts = static_cast<std::int16_t>(std::abs(wave.offset * OffsetScale()));
    // Adding 100 before the whole division rounds up: 250 becomes 350 and then 300, while an exact
    // 200 is left alone.
    if (offsetMillivolts % OffsetRounding != 0) offsetMillivolts += OffsetRounding;
    offsetMillivolts = offsetMillivolts / OffsetRounding * OffsetRounding;
    const double room = Headroom - offsetMillivolts / MillivoltsPerVolt;
    // Twice the room is the peak-to-peak voltage allowed, turned into a code. At full scale 100
    // and 1000 mV of offset, 0.8 V of room gives 53; in the low range the shift of 90 makes that
    // -37.
    const int highest = static_cast<int>(fullScale * 2 * room / VoltsAtFullScale) - (low ? group.shift : 0);
    if (wave.amplitude > highest) {
        wave.amplitude = static_cast<std::int16_t>(highest);
    } else if (wave.amplitude < LowestAmplitude) {
        wave.amplitude = LowestAmplitude;
    }
    Awg_FgenClampOffset();
}

// Works out the offset room from the amplitude, which therefore has to be settled first. Both
// signs get the same bound.
void Awg_FgenClampOffset() {
    const bool square = Awg_FgenIsSquare();
    const bool low = Awg_FgenCurrent().lowRange != 0;
    FgenWaveSettings& wave = Menu_GetAwgFreqRecord();
    // Headroom is reckoned in normal-range terms, so the low range's shift is added back before
    // the code becomes volts.
    const int amplitude = wave.amplitude + (low ? Group(square).shift : 0);
    const double volts = amplitude * VoltsAtFullScale / FullScale(square);
    // Rounds the room down to whole tenths of a volt: an amplitude of 90 out of 100 is 2.7 V,
    // leaving 0.45 V, which counts as 0.4 V. The small addition keeps a result just under a whole
    // tenth, such as 0.2999…, from losing that tenth to the truncation.
    const int tenths = static_cast<int>((Headroom - volts / 2 + 0.000001) * 10);
    const double room =
        std::clamp<double>(static_cast<int>(tenths / 10.0 * MillivoltsPerVolt), -HighestOffset, HighestOffset);
    const double scale = OffsetScale();
    // Bounds are in offset codes, one past the quotient to make up for the truncation: 300 mV at 7
    // mV a code gives 43.86, stored as 43, where 42 would stop at 294 mV.
    for (const double bound : {room / scale + 1, HighestOffset / scale + 1}) {
        if (wave.offset > bound) {
            wave.offset = static_cast<std::int16_t>(bound);
        } else if (wave.offset < -bound) {
            wave.offset = static_cast<std::int16_t>(-bound);
        }
    }
}

void Awg_FgenClampDuty() {
    if (!Awg_FgenIsSquare()) return;
    FgenWaveSettings& wave = Menu_GetAwgFreqRecord();
    const DutyBand& band = *std::find_if(std::begin(DutyBands), std::end(DutyBands),
                                         [&](const DutyBand& b) { return wave.frequency <= b.upTo; });
    wave.duty = std::clamp(wave.duty, band.lowest, band.highest);
    // Raised even if the duty did not change, since the frequency may have; asking the hardware
    // for the update is left to the caller.
    FgenRequests.raise(FgenRequest::Duty);
}

// Finds the code whose voltage, by the measured full scale, is nearest the one wanted. It tries 30
// codes upwards from 15 below the amplitude and stops once the error grows. With full scale 100,
// measured 110 and amplitude 50, the target is 1.5 V and code 55 meets it; 56 is worse, so 55 is
// returned.
std::int16_t Awg_FgenBestLevel() {
    const bool square = Awg_FgenIsSquare();
    const FgenWaveSettings& wave = Menu_GetAwgFreqRecord();
    const int amplitude = wave.amplitude + (Awg_FgenCurrent().lowRange ? Group(square).shift : 0);
    const FgenCalibratedLevels& calibrated = FgenCalLevels[Current()];
    const float fullScale = static_cast<float>(FullScale(square));
    const float measured = Usable(square ? calibrated.square : calibrated.sine, NominalFullScale);
    const float target = static_cast<float>(amplitude) * 3 / fullScale;
    float previous = 10;
    for (int code = amplitude - LevelSearchBelow; code < amplitude - LevelSearchBelow + LevelSearchSpan; ++code) {
        const float error = std::abs(target - static_cast<float>(code) * 3 / measured);
        // Equal errors do not stop the search, so of two codes equally near the higher one wins.
        if (error > previous) return static_cast<std::int16_t>(code - 1);
        previous = error;
    }
    // The error was still not growing at the end of the span: the last code tried, 14 above the
    // amplitude, is the nearest within reach.
    return static_cast<std::int16_t>(amplitude + LevelSearchSpan - LevelSearchBelow - 1);
}

// Recomputes the levels the clamps read, so it has to run again whenever the output's full-scale
// codes change.
void Awg_FgenDeriveLevels() {
    const int output = Current();
    const FgenCalRecord& cal = FgenCal[output];
    FgenOutputSettings& settings = FgenOutputs[output];
    // The first waveform's amplitude decides for all three: above the mark, each takes its
    // calibrated full scale, triangle using the sine's.
    if (settings.waves[0].amplitude > FgenFullScaleMark) {
        settings.waves[static_cast<int>(FgenWaveform::Sine)].amplitude = static_cast<std::int16_t>(cal.fullScaleSine);
        settings.waves[static_cast<int>(FgenWaveform::Triangle)].amplitude =
            static_cast<std::int16_t>(cal.fullScaleSine);
        settings.waves[static_cast<int>(FgenWaveform::Square)].amplitude =
            static_cast<std::int16_t>(cal.fullScaleSquare);
    }
    FgenDerived[output] = {LevelsOf(cal.fullScaleSine), LevelsOf(cal.fullScaleSquare)};
}

// Gives every waveform the settings of the current one, so a change of waveform keeps them. It
// must be called before the waveform code changes, as ChooseWaveform does, or the new waveform's
// old settings would be spread instead.
void Menu_CopyGenWaveParams() {
    FgenOutputSettings& output = Awg_FgenCurrent();
    const FgenWaveSettings wave = Menu_GetAwgFreqRecord();
    output.waves.fill(wave);
}

void Awg_LimitBuiltInAmplitudes() {
    // The limit functions act on the current output, so each fitted output is made current in turn
    // and the user's choice is put back at the end.
    const std::int16_t previous = FgenCurrentOutput;
    for (int output = 0; output < FgenOutputCount; ++output) {
        if (!Awg_FgenIsPresent(output)) continue;
        FgenCurrentOutput = static_cast<std::int16_t>(output);
        Awg_FgenSelectWaveform();
        Awg_FgenClampAmplitude();
        Awg_FgenClampOffset();
    }
    FgenCurrentOutput = previous;
}
