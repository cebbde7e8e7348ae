// Programming the simple module: its register bank, and the synthesiser, level device and level converter behind
// /dev/fg. The acquisition thread runs the raised requests in Awg_FgenService.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/board/function_module.h"
#include "scope/awg/fgen_module.h"
#include "scope/hw/windows.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"

namespace fgen = platform::fgen;

namespace {

// Turns the current output's wave settings and calibration record into register writes and serial
// words for the function generator. Callers raise FgenRequests, and Awg_FgenService later runs the
// matching apply method. Each apply method reads the menu's wave record, works out a code and
// sends it through Awg_FgenSendWord or Awg_FgenWriteReg. Both address the bank of
// FgenCurrentOutput, so that global must be right before a call. The serial devices share one
// select register, so a method selects its device before it sends.
constexpr double TuningScale = 1u << fgen::TuningBits;
constexpr std::array<double, 3> RangeFloors{100'000, 10'000, 1000};  // Hz: the lowest frequency of ranges 0..2
constexpr int LowestRange = 3;
constexpr int LevelMask = 0x7F, HighestLevel = 127;
constexpr double Megahertz = 1e6;
// Above 1 MHz the sine loses level; the code is raised by these pieces.
constexpr double FirstSlopeEnd = 3.8e6, FlatEnd = 4.5e6;
constexpr double FirstSlopeStart = 0.5, FirstSlopeDivisor = 36, FlatFactor = 3.3, LastSlopeTop = 6,
                 LastSlopeDivisor = 16;
constexpr float MillivoltsPerVolt = 1000;
constexpr double PercentOfDuty = 100;

// Clamped, because FgenCurrentOutput indexes the calibration, shadow and derived-level arrays.
int Current() { return std::clamp<int>(FgenCurrentOutput, 0, FgenOutputCount - 1); }

const FgenCalRecord& Cal() { return FgenCal[Current()]; }

// A record whose clock is zero, negative or not finite falls back to the default clock, since the
// tuning word divides by it.
float Clock() {
    const float clock = Cal().clock;
    return std::isfinite(clock) && clock > 0 ? clock : FgenCalRecord{}.clock;
}

std::uint16_t SynthModeWord() {
    const bool sine = Awg_FgenCurrent().waveform == static_cast<std::int16_t>(FgenWaveform::Sine);
    return fgen::SynthControl + static_cast<std::uint16_t>(sine ? fgen::SynthMode::Sine : fgen::SynthMode::Triangle);
}

// The low half goes out first, then the high half, each as a two-byte word carrying the same
// register prefix.
void SendFrequencyWords(std::uint32_t tuning) {
    constexpr std::uint32_t HalfMask = (1u << fgen::TuningHalfBits) - 1;
    Awg_FgenSendWord(fgen::SynthFrequency + (tuning & HalfMask), 2);
    Awg_FgenSendWord(fgen::SynthFrequency + (tuning >> fgen::TuningHalfBits & HalfMask), 2);
}

// The shadow holds the last control word per output, so changing one bit keeps the others. A
// direct write to the control register would be undone by the next call here.
void SetControlBit(std::uint16_t bit, int on) {
    std::uint16_t& shadow = FgenControlShadow[Current()];
    shadow = on ? shadow | bit : shadow & ~bit;
    Awg_FgenWriteReg(fgen::Control.offset, shadow);
}

int GroupShift() {
    const FgenDerivedLevels& derived = FgenDerived[Current()];
    return Awg_FgenIsSquare() ? derived.square.shift : derived.sine.shift;
}

// The sine's level falls above 1 MHz; this is what the code gains there.
int SineLevelBoost(int code, double frequency) {
    if (frequency < Megahertz) return 0;
    // With code 100 at 2 MHz this is (2 - 0.5) * 100 / 36 = 4.17, cut to 4.
    if (frequency < FirstSlopeEnd)
        return static_cast<int>((frequency / Megahertz - FirstSlopeStart) * code / FirstSlopeDivisor);
    if (frequency < FlatEnd) return static_cast<int>(code * FlatFactor / FirstSlopeDivisor);
    // At 5 MHz code 100 gives (6 - 5) * 100 / 16 = 6.25, cut to 6; beyond 6 MHz the result is no
    // longer positive.
    return static_cast<int>((LastSlopeTop - frequency / Megahertz) * code / LastSlopeDivisor);
}

}  // namespace

std::uint16_t Awg_FgenReadReg(std::uint32_t offset) {
    return fgen::BankOf(Current()).read(platform::Register<std::uint16_t>{offset});
}

void Awg_FgenWriteReg(std::uint32_t offset, std::uint16_t value) {
    fgen::BankOf(Current()).write(platform::Register<std::uint16_t>{offset}, value);
}

void Awg_FgenSelectDevice(int device) {
    Awg_FgenWriteReg(fgen::DeviceSelect.offset, static_cast<std::uint16_t>(device));
}

void Awg_FgenSetSquareBit(int on) { SetControlBit(fgen::SquareBit, on); }

void Awg_FgenSetLowRangeBit(int on) { SetControlBit(fgen::LowRangeBit, on); }

// Sends the low byteCount bytes, highest first: 0x1234 with a count of 2 goes out as 0x12, 0x34.
// The count is held to 1..3, the size of the buffer.
long Awg_FgenSendWord(std::uint32_t value, int byteCount) {
    std::array<std::uint8_t, 3> bytes{};
    const int count = std::clamp(byteCount, 1, 3);
    for (int n = 0; n < count; ++n) bytes[n] = static_cast<std::uint8_t>(value >> (8 * (count - 1 - n)));
    return Hw_WriteGenDevice(std::span(bytes).first(count), static_cast<std::uint32_t>(Current()));
}

// Leaves the converter selected, so a caller that goes on to another device has to select it
// again.
void Awg_FgenSetLevelVoltage(std::uint32_t channel, float volts) {
    Awg_FgenSelectDevice(static_cast<int>(fgen::SerialDevice::Converter));
    const float held = std::clamp(volts, 0.0f, static_cast<float>(fgen::ConverterReference));
    const auto code =
        static_cast<std::uint32_t>(held * static_cast<float>(fgen::ConverterCodes) / fgen::ConverterReference);
    // A voltage equal to the reference scales to ConverterCodes, one past the last code, so the
    // code is capped before it is shifted above the channel bits.
    Awg_FgenSendWord(fgen::ConverterWrite + channel +
                         (std::min<std::uint32_t>(code, fgen::ConverterCodes - 1) << fgen::ConverterCodeShift),
                     3);
}

// Rounded up when the first decimal is not 0.
std::uint32_t Awg_FgenTuningWord(double frequency, int multiplier) {
    const double x = static_cast<float>(TuningScale / Clock()) * frequency * multiplier;
    const auto tuning = static_cast<std::uint32_t>(x);
    // An x of 100.25 has first decimal 2 and gives 101, while 100.05 has first decimal 0 and stays
    // 100.
    return tuning + (static_cast<std::uint64_t>(x * 10) % 10 != 0 ? 1 : 0);
}

void Awg_FgenApplyFrequency() {
    Awg_FgenSelectDevice(static_cast<int>(fgen::SerialDevice::Synthesiser));
    const double frequency = Menu_GetAwgFreqRecord().frequency;
    // Walks down the floors until the frequency reaches one: 25 kHz is below 100 kHz but not below
    // 10 kHz, so it takes range 1, and 500 Hz falls through to range 3. The same index picks the
    // multiplier, so register and tuning word must change together.
    int range = 0;
    while (range < LowestRange && frequency < RangeFloors[range]) ++range;
    Awg_FgenWriteReg(fgen::FrequencyRange.offset, static_cast<std::uint16_t>(range));
    Awg_FgenSendWord(SynthModeWord(), 2);
    SendFrequencyWords(Awg_FgenTuningWord(frequency, fgen::RangeMultipliers[range]));
}

// The reset word goes first and the mode word last, with frequency and phase loaded in between.
// The multiplier is 1 and the range register is left alone; Awg_FgenApplyFrequency sets that pair.
void Awg_FgenInitSynth() {
    Awg_FgenSelectDevice(static_cast<int>(fgen::SerialDevice::Synthesiser));
    Awg_FgenSendWord(fgen::SynthControlReset, 2);
    SendFrequencyWords(Awg_FgenTuningWord(Menu_GetAwgFreqRecord().frequency, 1));
    Awg_FgenSendWord(fgen::SynthPhase, 2);
    Awg_FgenSendWord(SynthModeWord(), 2);
}

void Awg_FgenApplyAmplitude() {
    Awg_FgenSelectDevice(static_cast<int>(fgen::SerialDevice::Level));
    const FgenWaveSettings& wave = Menu_GetAwgFreqRecord();
    int code;
    // In the calibration menus the amplitude setting is the raw level code, and the low range is
    // switched off in both the state and the register.
    if (MenuState.side == SideMenu::ModuleGeneratorCal || MenuState.side == SideMenu::SelfCal) {
        Awg_FgenCurrent().lowRange = 0;
        Awg_FgenSetLowRangeBit(0);
        code = wave.amplitude & 0xFF;
    } else {
        code = Awg_FgenBestLevel();
        if (Awg_FgenCurrent().waveform == static_cast<std::int16_t>(FgenWaveform::Sine)) {
            code = std::min(code - SineLevelBoost(code, wave.frequency), HighestLevel);
        }
    }
    Awg_FgenSendWord(static_cast<std::uint32_t>(code) & 0xFF & LevelMask, 1);
    // The offset correction is looked up by amplitude, so a new level needs a new offset. This
    // also moves the device select to the converter.
    Awg_FgenApplyOffset();
}

void Awg_FgenApplyOffset() {
    const FgenWaveSettings& wave = Menu_GetAwgFreqRecord();
    const int amplitude = wave.amplitude + (Awg_FgenCurrent().lowRange ? GroupShift() : 0);
    // The correction tables are indexed by amplitude, with the group shift added in the low range;
    // a sum outside 0..127 uses entry 0.
    const int index = amplitude >= 0 && amplitude <= HighestLevel ? amplitude : 0;
    const FgenCalRecord& cal = Cal();
    const int correction = Awg_FgenIsSquare() ? cal.squareCorrection[index] : cal.sineCorrection[index];
    const int millivolts = wave.offset - correction + cal.offsetZero - FgenOutputs[0].offsetTrim;
    Awg_FgenSetLevelVoltage(fgen::Offset, static_cast<float>(millivolts) / MillivoltsPerVolt);
}

void Awg_FgenApplyDuty() {
    // The threshold is sent for a square wave only, which lets Awg_FgenApplyWaveform call this for
    // any waveform.
    if (!Awg_FgenIsSquare()) return;
    const FgenCalRecord& cal = Cal();
    // With a slope of 2, a base of 0.5 and a duty of 30 this is 2 * 70 / 100 + 0.5 = 1.9 V.
    const double volts = cal.dutySlope * (PercentOfDuty - Menu_GetAwgFreqRecord().duty) / PercentOfDuty + cal.dutyBase;
    Awg_FgenSetLevelVoltage(fgen::DutyThreshold, static_cast<float>(volts));
}

// The record keeps the references in millivolts, while the converter call takes volts.
void Awg_FgenApplySquareRef() {
    Awg_FgenSetLevelVoltage(fgen::SquareReference, static_cast<float>(Cal().squareReference) / MillivoltsPerVolt);
}

void Awg_FgenApplySineRef() {
    Awg_FgenSetLevelVoltage(fgen::SineReference, static_cast<float>(Cal().sineReference) / MillivoltsPerVolt);
}

void Awg_FgenApplyReferences() {
    Awg_FgenApplySquareRef();
    Awg_FgenApplySineRef();
}

// Reprograms everything that depends on the waveform; the offset follows through
// Awg_FgenApplyAmplitude.
void Awg_FgenApplyWaveform() {
    const bool square = Awg_FgenIsSquare();
    Awg_FgenSetSquareBit(square ? 1 : 0);
    FgenSquareActive = square ? 1 : 0;
    Awg_FgenApplyFrequency();
    Awg_FgenApplyAmplitude();
    Awg_FgenApplyDuty();
}

// Requests run in table order, whatever order they were raised in. Waveform comes first and
// already covers frequency, amplitude and duty, so those run again if they are pending too.
void Awg_FgenService() {
    using R = FgenRequest;
    constexpr struct {
        FgenRequest request;
        void (*run)();
    } Services[] = {
        {R::Waveform, Awg_FgenApplyWaveform},
        {R::Frequency, Awg_FgenApplyFrequency},
        {R::Amplitude, Awg_FgenApplyAmplitude},
        {R::Offset, Awg_FgenApplyOffset},
        {R::Duty, Awg_FgenApplyDuty},
        {R::SquareReference, Awg_FgenApplySquareRef},
        {R::SineReference, Awg_FgenApplySineRef},
        {R::StoreCal, [] { Awg_FgenStoreCalRecord(1); }},
        {R::LowRange, [] { Awg_FgenSetLowRangeBit(Awg_FgenCurrent().lowRange); }},
    };
    // With the output absent the pending requests are dropped, not kept for later.
    if (!Awg_FgenIsPresent(FgenCurrentOutput)) {
        FgenRequests.clear();
        return;
    }
    for (const auto& service : Services) {
        if (FgenRequests.take(service.request)) service.run();
    }
}

void Awg_FgenApplyAll() {
    for (int output = 0; output < FgenOutputCount; ++output) {
        // Awg_FgenDeriveLevels works on the current output, so the global is borrowed for the call
        // and put back.
        const std::int16_t previous = FgenCurrentOutput;
        FgenCurrentOutput = static_cast<std::int16_t>(output);
        if (FgenOutputs[output].waves[0].amplitude > FgenFullScaleMark) Awg_FgenDeriveLevels();
        FgenCurrentOutput = previous;
    }
    // Runs downwards and does not restore the global: with both outputs present it ends on output
    // 0, with only output 1 present on 1.
    for (int output = FgenOutputCount - 1; output >= 0; --output) {
        if (!Awg_FgenIsPresent(output)) continue;
        FgenCurrentOutput = static_cast<std::int16_t>(output);
        Awg_FgenApplyWaveform();
        Awg_FgenSetLowRangeBit(Awg_FgenCurrent().lowRange);
    }
}
