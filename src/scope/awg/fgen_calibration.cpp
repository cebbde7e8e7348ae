// The simple module's calibration with the oscilloscope itself: the output looped into channel 1 through 50 ohm,
// set to known levels, and measured by channel 1's automatic measurements. Both procedures block the UI thread for
// minutes while the acquisition and measurement threads keep running.
#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

#include "platform/board/function_module.h"
#include "platform/clock.h"
#include "scope/acq/code.h"
#include "scope/acq/raisers.h"
#include "scope/awg/fgen_menu_keys.h"
#include "scope/awg/fgen_module.h"
#include "scope/core/model.h"
#include "scope/core/reapply.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/run_control.h"
#include "scope/horizontal/scale.h"
#include "scope/measure/measure.h"
#include "scope/seams/awg_hooks.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/channel_settings.h"
#include "scope/vertical/position.h"
#include "scope/vertical/scale.h"

namespace {

using namespace std::chrono_literals;

constexpr int Channel1 = 0;
constexpr int Missing = 30000;        // a value that the measurement could not give
constexpr int OverRange = 1000;       // an extreme at or beyond this is missing
constexpr int ClipCodes = 120;        // an extreme this far from 0 V lies at the converter's edge
constexpr int CalTimebaseIndex = 16;  // 200 us/div: two periods of 1 kHz
constexpr int TriggerAtHalf = 105;    // the level argument that asks for the 50 % level
constexpr std::array<double, 14> VoltsPerDivision{0.5e-3, 1e-3, 2e-3, 5e-3, 10e-3, 20e-3, 50e-3,
                                                  0.1,    0.2,  0.5,  1,    2,     5,     10};
constexpr double CentreOffsetLimit = 500;  // mV

// The set-ups of the level calibration: 50 mV/div with the trigger at 50 %, then 0.5 V/div for the full scale.
constexpr int LevelScale = 6, FullScaleIndex = 9;
constexpr int SampleMode = 0, AverageMode = 3, AverageCountIndex = 3;
constexpr int LeastSwing = 120, MostSwing = 200;             // codes of the first check
constexpr int HighestTrialCode = 116, LowestTrialCode = 77;  // level codes tried for full scale
constexpr int SineLow = 145, SineHigh = 150;                 // codes of 3 Vpp at 0.5 V/div
constexpr int SquareLow = 143, SquareHigh = 148;
constexpr double CalFrequency = 1000;  // Hz
constexpr std::int16_t FullLevel = 127, NominalAmplitude = 100;

// The full calibration's first check and offsets.
constexpr int AutoScale = 9;
constexpr double AutoFrequency = 700;
constexpr int AutoLeastSwing = 100, AutoMostSwing = 1000;
constexpr std::uint32_t ReferenceCheckLevel = 180;
constexpr double ReferenceSlope = 3.333;  // codes per mV of the level references
constexpr std::int16_t LowestCorrectedCode = 2;
constexpr const char* ConnectGenerator =
    "Please check GEN connect with CH1 and 50ohm.<L>Then check waveform about <C9>3V<C0>.";

// What the procedures read of channel 1, in codes of 25 a division.
struct Readings {
    int p = Missing;  // peak to peak
    int h = Missing;  // top minus base
    int u = Missing;  // top and base, as a pair
    int w = Missing;
    int x = Missing;  // maximum and minimum from the screen centre
    int n = Missing;
};

int ScaleIndex() { return Channels[Channel1].scaleIndex; }
double Volts(int index) { return VoltsPerDivision[std::clamp<int>(index, 0, VoltsPerDivision.size() - 1)]; }

int Codes(MeasValue volts) {
    if (!volts) return Missing;
    return static_cast<int>(*volts / Volts(ScaleIndex()) * CodesPerDivision);
}

int Extreme(std::optional<int> codes) {
    if (!codes || std::abs(*codes) >= ClipCodes) return Missing;
    return *codes;
}

// A fresh pass after the wait, so that the values belong to the settings just made.
Readings Read(platform::Duration wait) {
    platform::Sleep(wait);
    constexpr double Patience = 5;  // s
    Meas_WaitForFreshPass(Patience);
    Readings r;
    r.x = Extreme(Meas_ChannelMaxPixels(Channel1));
    r.n = Extreme(Meas_ChannelMinPixels(Channel1));
    if (r.x != Missing && r.n != Missing) r.p = r.x - r.n;
    r.h = Codes(Meas_ScaledValue(MeasSource::Ch1, MeasItemId::Amplitude));
    r.u = Codes(Meas_ScaledValue(MeasSource::Ch1, MeasItemId::High));
    r.w = Codes(Meas_ScaledValue(MeasSource::Ch1, MeasItemId::Low));
    return r;
}

bool ExtremeMissing(int codes) { return codes >= OverRange || codes <= -OverRange; }

// The offset that centres the wave, in millivolts.
double CentreOffset(const Readings& r) {
    const double z = (r.x + r.n) / 2.0 / CodesPerDivision * Volts(ScaleIndex()) * 1000;
    return std::clamp(z, -CentreOffsetLimit, CentreOffsetLimit);
}

void StepScale(int steps, platform::Duration settle) {
    Chan_StepScale(Channel1, steps);
    Hor_StartAndWait();
    platform::Sleep(settle);
}

void StepScaleTo(int index) {
    const int steps = index - ScaleIndex();
    for (int i = 0; i < std::abs(steps); ++i) Chan_StepScale(Channel1, steps > 0 ? -1 : 1);
    Hor_StartAndWait();
}

// After a new level code: more sensitive when the wave is small, less when it runs off the screen.
Readings AutoRange(Readings r) {
    if (ScaleIndex() > 0 && r.p != Missing && r.p < Volts(ScaleIndex() - 1) * 230 / Volts(ScaleIndex())) {
        StepScale(1, 2s);
        return Read(0s);
    }
    if (r.p == Missing || r.x >= OverRange || r.n >= OverRange) {
        StepScale(-1, 2s);
        return Read(0s);
    }
    return r;
}

void SendLevel(std::uint32_t code) {
    Awg_FgenSelectDevice(static_cast<int>(platform::fgen::SerialDevice::Level));
    Awg_FgenSendWord(code, 1);
}

float OffsetScale() {
    const float scale = FgenCal[FgenCurrentOutput].offsetScale;
    return scale > 0 ? scale : FgenCalRecord{}.offsetScale;
}

FgenWaveSettings& CalWave(FgenWaveform waveform, double frequency, std::int16_t amplitude) {
    FgenOutputSettings& output = Awg_FgenCurrent();
    output.waveform = static_cast<std::int16_t>(waveform);
    FgenWaveSettings& wave = Menu_GetAwgFreqRecord();
    wave.offset = 0;
    wave.frequency = frequency;
    wave.amplitude = amplitude;
    output.lowRange = 0;
    Awg_FgenApplyWaveform();
    return wave;
}

// The level code whose swing lands in the band at the target scale; none when no code does.
std::optional<std::int16_t> FullScalePass(bool square, int target) {
    CalWave(square ? FgenWaveform::Square : FgenWaveform::Sine, CalFrequency, FullLevel);
    StepScaleTo(target);
    platform::Sleep(4s);
    for (int h = HighestTrialCode; h >= LowestTrialCode; --h) {
        SendLevel(static_cast<std::uint32_t>(h));
        Readings r = AutoRange(Read(1s));
        if (square) {
            constexpr int MostWaits = 10;  // the measurement settles; never wait without a bound
            for (int wait = 0; wait < MostWaits && r.p <= OverRange && r.h >= OverRange; ++wait) r = Read(1s);
            if (r.h >= SquareLow && r.h <= SquareHigh && ScaleIndex() == target) return static_cast<std::int16_t>(h);
        } else if (r.p >= SineLow && r.p <= SineHigh && ScaleIndex() == target) {
            return static_cast<std::int16_t>(h);
        }
    }
    return std::nullopt;
}

void NoSignal() { Msg_Show(Message::CheckGeneratorCable, MessageTime::UntilClosed); }

}  // namespace

void Awg_FgenSetupScopeChannel(int scale, int level, int mode, int channel) {
    for (int i = 0; i < Sys_AnalogChannelCount; ++i) Chan_SetDisplay(i, i == channel);
    ChannelSettings& settings = Channels[channel];
    settings = DefaultChannels[channel];
    settings.display = 1;
    settings.scaleIndex = static_cast<std::int8_t>(scale);
    settings.position = 0;
    Chan_ApplyToHardware(channel);
    Hor_StepScale(CalTimebaseIndex - MainTimebase.index);
    Trigger = TriggerSettings{};
    Trigger.source = static_cast<TriggerSource>(channel);
    Trig_ApplyAll();
    if (level == TriggerAtHalf) {
        Trig_SetLevel50Percent(MenuState.side, NoSideKey);
    } else {
        Trigger.level[channel] = level;
        Trig_ApplyAll();
    }
    Trig_SetSweepMode(TriggerSettings{}.sweep);
    Acquire.mode = static_cast<AcquireMode>(mode);
    Acquire.averageIndex = AverageCountIndex;
    Sys_ReapplyDisplayMode();
    Hor_StartAndWait();
    platform::Sleep(2s);
}

void Awg_FgenCalibrateLevels() {
    const FgenGroupLevels& sine = FgenDerived[FgenCurrentOutput].sine;
    CalWave(FgenWaveform::Sine, CalFrequency, static_cast<std::int16_t>(sine.minimum + 1));
    Awg_FgenSetupScopeChannel(LevelScale, TriggerAtHalf, SampleMode, Channel1);
    double offsetScale = OffsetScale();
    int target = FullScaleIndex;

    Readings r = Read(0s);
    if (r.p < LeastSwing) return NoSignal();
    if (ExtremeMissing(r.x) || ExtremeMissing(r.n)) {
        StepScale(-1, 1s);
        offsetScale *= 2;
        target = FullScaleIndex + 1;
        r = Read(0s);
    }
    const bool highMissing = r.x == Missing, lowMissing = r.n == Missing;
    if (highMissing && lowMissing) return NoSignal();
    if (lowMissing) Chan_StepPosition(Channel1, 100 - r.x);
    if (highMissing) Chan_StepPosition(Channel1, -100 - r.n);
    if (highMissing || lowMissing) {
        Hor_StartAndWait();
        r = Read(1s);
    }
    if (r.p < LeastSwing || r.p > MostSwing) return NoSignal();
    FgenOutputs[0].offsetTrim = static_cast<std::int16_t>(FgenOutputs[0].offsetTrim + CentreOffset(r) / offsetScale);

    FgenCalRecord& cal = FgenCal[FgenCurrentOutput];
    if (const auto code = FullScalePass(false, target)) cal.fullScaleSine = static_cast<std::uint16_t>(*code);
    if (const auto code = FullScalePass(true, target)) cal.fullScaleSquare = static_cast<std::uint16_t>(*code);

    Menu_GetAwgFreqRecord().amplitude = NominalAmplitude;
    FgenRequests.raise(FgenRequest::Amplitude | FgenRequest::Offset);
    Hw_RequestGenUpdate();
    if (Awg_FgenStoreCalRecord(1) == 1) Msg_Show(Message::Complete, MessageTime::UntilClosed);
    Awg_FgenNominalLevels(FgenCurrentOutput);
}

void Awg_FgenAutoCalibrate() {
    FgenOutputs[0].offsetTrim = 0;
    CalWave(FgenWaveform::Sine, AutoFrequency, FullLevel);
    Awg_FgenSetupScopeChannel(AutoScale, 0, AverageMode, Channel1);
    Readings r = Read(0s);
    if (r.p == Missing || r.p >= AutoMostSwing || r.p < AutoLeastSwing) {
        return Msg_ShowText(ConnectGenerator, MessageTime::UntilClosed);
    }
    SendLevel(ReferenceCheckLevel);
    r = Read(1s);
    if (r.u >= Missing) {
        StepScale(-1, 2s);
        r = Read(0s);
    }
    FgenCalRecord& cal = FgenCal[FgenCurrentOutput];
    const auto shift = static_cast<std::int16_t>((r.u - r.w) / 2 / ReferenceSlope);
    cal.sineReference = static_cast<std::int16_t>(cal.sineReference - shift);
    cal.squareReference = static_cast<std::int16_t>(cal.squareReference - shift);
    Awg_FgenApplySineRef();
    Awg_FgenApplySquareRef();
    Menu_GetAwgFreqRecord().frequency = CalFrequency;
    Awg_FgenApplyFrequency();
    platform::Sleep(1s);
    Menu_GetAwgFreqRecord().amplitude = FullLevel;

    for (const bool square : {false, true}) {
        std::array<std::int16_t, 128>& table = square ? cal.squareCorrection : cal.sineCorrection;
        if (square) {
            CalWave(FgenWaveform::Square, CalFrequency, FullLevel);
            StepScaleTo(AutoScale);
            platform::Sleep(4s);
        }
        for (std::int16_t h = FullLevel; h >= LowestCorrectedCode; --h) {
            SendLevel(static_cast<std::uint32_t>(h));
            r = AutoRange(Read(1s));
            if (r.x != Missing && r.n != Missing) {
                table[h] = static_cast<std::int16_t>(table[h] + CentreOffset(r) / OffsetScale());
            }
            table[h - 1] = table[h];
            Menu_GetAwgFreqRecord().amplitude = static_cast<std::int16_t>(h - 1);
            Awg_FgenApplyOffset();
        }
    }
    Menu_RequestSideItemRedraw(FgenCalKey::Offset);
    Menu_RequestSideItemRedraw(FgenCalKey::References);
    Awg_FgenCalibrateLevels();
}
