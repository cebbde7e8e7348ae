#include "scope/calibration/cal_steps.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "base/casts.h"
#include "base/text.h"
#include "platform/board/devices.h"
#include "platform/clock.h"
#include "scope/acq/cal_capture.h"
#include "scope/acq/display_mode.h"
#include "scope/acq/requests.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/calibration.h"
#include "scope/core/key_state.h"
#include "scope/core/model.h"
#include "scope/core/reapply.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/scale.h"
#include "scope/hw/fpga_setup.h"
#include "scope/hw/front_end.h"
#include "scope/trigger/trigger.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/language.h"
#include "scope/ui/message_box.h"
#include "scope/vertical/channel.h"
#include "scope/vertical/position.h"
#include "scope/vertical/scale.h"

namespace {

constexpr float CentreCode = 128;
constexpr float TopCode = 255;
constexpr int SteadySpan = 26;         // codes: a wider capture is measured again
constexpr int SteadyAttempts = 12;     // captures before an unsteady input fails the step
constexpr int BisectionRounds = 100;   // halvings of a DAC range
constexpr int FineSteps = 400;         // single steps after a bisection
constexpr int GainRounds = 40;         // corrections of a gain code
constexpr int DacEnd = 30000;          // the position DAC is searched within +-DacEnd
constexpr int FactorEnd = 500000;      // position factors are searched within +-FactorEnd
constexpr int PositionForFactor = 75;  // pixels above or below the centre
constexpr int MaxAdcGain = 511;
constexpr int GainBase = 1022;  // a gain code g amplifies by about 1278 / (g + GainBase)
constexpr int MaxAdcOffset = 255;
constexpr int CalTimebaseIndex = 12;
constexpr int SignalCheckScale = 8;  // 200 mV/div
constexpr std::array<int, 4> SignalCheckCodes{3500, 1700, -100, -1900};

constexpr std::array<const char*, ScaleIndexCount> ScaleNames{"500uV", "1mV",   "2mV",   "5mV", "10mV", "20mV", "50mV",
                                                              "100mV", "200mV", "500mV", "1V",  "2V",   "5V",   "10V"};

void Wait(platform::Duration time) { platform::Sleep(time); }

ZeroCal& ZeroEntry(int channel) { return Cal_GetZeroTable(channel)[Channels[channel].scaleIndex]; }
CoreCal& CoreEntry(int channel) { return Cal_GetCoreTable(channel)[Channels[channel].scaleIndex]; }

void WritePositionDac(int channel, int code) {
    Hw_SetStateControl(platform::io::PositionControl[channel], std::clamp(code, -32768, 32767));
}

// Sign and magnitude, as the converter takes it.
std::uint16_t EncodeOffset(int offset) {
    return static_cast<std::uint16_t>(2 * std::abs(offset) + (offset < 0 ? 1 : 0));
}

// How a bisection halves its range: exactly, or to the whole code at or below the middle, as a register's two ends
// halved by a shift.
enum class Halving : std::uint8_t { Exact, WholeCodes };

// Halves the range [low, high] of a code that moves the mean up, until the mean is within `tolerance` of `target`.
// The code that was tried last, or nothing when the search does not close in.
template <class Write>
std::optional<float> Bisect(int channel, float low, float high, float target, float tolerance, Write write,
                            Halving halving = Halving::Exact) {
    for (int round = 0; round < BisectionRounds; ++round) {
        const float middle = halving == Halving::WholeCodes ? std::floor((low + high) / 2) : (low + high) / 2;
        write(middle);
        const auto mean = Cal_Measure(channel);
        if (!mean) return std::nullopt;
        const float error = *mean - target;
        if (error > tolerance || *mean >= TopCode) {
            high = middle;
        } else if (error < -tolerance || *mean <= 0) {
            low = middle;
        } else {
            return middle;
        }
    }
    return std::nullopt;
}

// Steps a code by `step` until the mean is within `tolerance` of `target`. False when the steps run out.
template <class Write>
bool StepToward(int channel, int& code, int step, float target, float tolerance, Write write) {
    for (int round = 0; round < FineSteps; ++round) {
        write(code);
        const auto mean = Cal_Measure(channel);
        if (!mean) return false;
        if (*mean > target + tolerance) {
            code -= step;
        } else if (*mean < target - tolerance) {
            code += step;
        } else {
            return true;
        }
    }
    return false;
}

}  // namespace

int Cal_GetMeasureSlot(int channel) {
    return channel >= 0 && channel < MaxChannels ? platform::adc::CoreOfChannel[channel] : 1;
}

unsigned Cal_GetCoreMask(int channel) { return 1u << Cal_GetMeasureSlot(channel); }

CoreCalTable& Cal_GetCoreTable(int channel) { return CoreCalTables[static_cast<std::size_t>(channel)]; }
ZeroCalTable& Cal_GetZeroTable(int channel) { return ZeroCalTables[static_cast<std::size_t>(channel)]; }
SpcTable& Cal_GetSpcTable(int channel) { return SpcTables[static_cast<std::size_t>(channel)]; }

bool Cal_ReadWriteSpc(CalFileAccess access) { return Cal_ReadWriteFile(CalFileId::Spc, access); }

// ---- Presets

void Cal_PresetTimebase(bool keepScale) {
    Hw_SetDisplayMode(ViewKind::Normal);
    MainTimebase.displayMode = DisplayMode::Normal;
    MainTimebase.roll = 0;
    MainTimebase.zoomFocus = 0;
    MainTimebase.position = 0;
    if (!keepScale) Hor_SetScale(DisplayMode::Normal, MainTimebase, MainHorizontal, CalTimebaseIndex);
    Hw_ResetDisplayMode();
    Sys_ReapplyHorizontal();
    // Re-applying may have kept a position for the timebase: the trigger goes back to the centre of the record.
    MainTimebase.position = 0;
    LastKeyCode = Key::HorizontalPositionKnob;
    Hor_StepPosition(0);
}

void Cal_PresetAcquisition() {
    Acquire.mode = AcquireMode::Sample;
    Acquire.averageIndex = 0;
    Acquire.interpolation = Interpolation::Sinc;
    Sys_ReapplyDisplayMode();
}

void Cal_PresetTrigger() {
    Trigger.type = TriggerType::Edge;
    Trigger.source = TriggerSource::Ch1;
    Trigger.sweep = Sweep::Auto;
    Trigger.levelPreset = LevelPreset::None;
    Trigger.slope = Slope::Rising;
    Trigger.coupling = TriggerCoupling::Dc;
    Trigger.reject = TriggerReject::Off;
    Trigger.noiseReject = 0;
    Trigger.videoPolarity = Polarity::Negative;
    Trigger.videoField = VideoField::Odd;
    Trigger.alternate = 0;
    Trigger.level[0] = 0;
    // No holdoff: rebuilding the derived values in the apply raises it to the shortest that the trigger takes.
    Trigger.holdoff = 0;
    TriggerLevelTable[0] = 0;
    Trig_ApplyAll();
}

void Cal_SetChannelDefaults(int channel, int scaleIndex) {
    ChannelSettings& settings = Channels[channel];
    settings.display = 1;
    settings.coupling = Coupling::Dc;
    settings.scaleMode = ScaleMode::Coarse;
    settings.impedance = Impedance::OneMegohm;
    settings.invert = 0;
    settings.bandwidthLimit = 1;
    settings.probeIndex = ProbeIndex1X;
    settings.fineCount = 0;
    settings.finePercent = 0;
    settings.expandCenter = 0;
    settings.position = 0;
    settings.scaleIndex = static_cast<std::int8_t>(scaleIndex);
    Chan_ApplyToHardware(channel);
}

// ---- Measurement

bool Cal_AcquirePass(int channel) {
    constexpr int LevelRate = 2;
    // With no channel in the acquisition there is nothing to measure: the pass only ends the capture mode, and says
    // that it measured nothing.
    const bool measure = channel != NoCalChannel && ActiveChannelCount > 0;
    if (measure) {
        Hw_RequestCalPathA(LevelRate, channel);
    } else {
        Acq_RequestCalMeasure({});
    }
    Acq_RestartAndWait();
    // The acquisition answers the pass that ends the capture mode too; its answer carries no measurement.
    return Acq_WaitCalMeasure() && measure;
}

// An acquisition that gives no capture in calibration leaves nothing to go on: the box asks for the power to be
// switched off and the calibration ends. It does not hold the UI thread until then: a capture that a loaded board
// missed would leave the instrument frozen, remote control and all.
bool Cal_AcquireFailStop(bool passed) {
    if (passed) return false;
    Msg_SetParam(1, "Acquire Fail???");
    Msg_SetParam(2, "Please Turn OFF power");
    Msg_SetBoxText(Message::TwoErrorLines, BoxMode::Plain);
    Msg_EndProgress();
    Msg_DrawBox();
    return true;
}

std::optional<float> Cal_Measure(int channel) {
    const int slot = Cal_GetMeasureSlot(channel);
    for (int attempt = 0; attempt < SteadyAttempts; ++attempt) {
        Wait(30ms);
        // The first capture after a change may still hold the old level: it is taken and left.
        Cal_AcquirePass(channel);
        if (Cal_AcquireFailStop(Cal_AcquirePass(channel))) return std::nullopt;
        if (CalChannelSpan[slot] <= SteadySpan) return CalChannelMean[slot];
    }
    return std::nullopt;
}

void Cal_SetCalLevel(int level) {
    Chan_SetIoCtrlBit5(level);
    Hw_SetStateControl(StateControl::CalOutput, CalLevelTable[level]);
}

void Cal_FormatFailure(int channel, CalFailure code) {
    static constexpr std::array<const char*, 8> Reasons{
        "NoError",        "Bias cal error", "Position cal error",   "divergence cal error",
        "GAIN cal error", "GAIN cal error", "Pos Factor cal error", "Pos Factor(dvga) cal error"};
    if (code == CalFailure::None) return;
    const ChannelSettings& settings = Channels[channel];
    std::string suffix;
    if (code == CalFailure::Position) suffix = Format(",%s", settings.coupling == Coupling::Dc ? "DC" : "AC");
    if (code == CalFailure::PosFactor || code == CalFailure::PosFactorDvga) {
        suffix = Format(",%s", settings.position < 1 ? "N" : "P");
    }
    if (CalServiceLevel == FactoryLevel) {
        const bool single = std::popcount(ShownChannelMask()) == 1;
        CalTextBuffer = Format("%s<Ch%d,%s,%s,%s%s>!", Reasons[Index(code)], channel + 1, single ? "2G" : "1G",
                               ClampedAt(ScaleNames, settings.scaleIndex), "1M", suffix.c_str());
    } else {
        CalTextBuffer = Format("%s(%d)!", Translate(N_("Calibration failed.")).c_str(), Index(code));
    }
}

// ---- Searches

bool calib_sigchk(int channel) {
    Cal_SetChannelDefaults(channel, SignalCheckScale);
    for (int other = 0; other < Sys_AnalogChannelCount; ++other) {
        if (other == channel) continue;
        if (Channels[other].display) Chan_SetDisplay(other, false);
        if (Channels[other].impedance != Impedance::OneMegohm) {
            Channels[other].impedance = Impedance::OneMegohm;
            Chan_ApplyImpedance(other);
        }
    }
    Trigger.sweep = Sweep::Auto;
    Trig_SetSweepMode(Sweep::Auto);
    Cal_ShowStatus("Check Signal Connection ?");
    Acq_RequestCalPassWait();
    for (int slot = 0; slot < Sys_AnalogChannelCount; ++slot) {
        Hw_WriteAdcGainTrim(slot, NominalAdcGain);
        Hw_WriteAdcOffsetTrim(slot, 0);
    }
    // A trace that does not settle at the centre keeps the last code tried: the CAL steps still show on it.
    Bisect(
        channel, -DacEnd, DacEnd, CentreCode, 10,
        [channel](float code) { WritePositionDac(channel, static_cast<int>(code)); }, Halving::WholeCodes);
    bool falls = true;
    Chan_SetIoCtrlBit5(0);
    float lowest = TopCode;
    for (const int code : SignalCheckCodes) {
        if (!falls) break;
        Hw_SetStateControl(StateControl::CalOutput, code);
        Wait(100ms);
        const auto mean = Cal_Measure(channel);
        falls = mean && std::trunc(*mean) < lowest;
        if (mean) lowest = std::trunc(*mean);
    }
    Cal_SetCalLevel(CalIdleLevel);
    return falls;
}

bool Cal_NullOffset(int channel, ZeroKind kind, bool fine) {
    const auto write = [channel](float code) { WritePositionDac(channel, static_cast<int>(code)); };
    const auto coarse = Bisect(channel, -DacEnd, DacEnd, CentreCode, 2, write);
    if (!coarse) return false;
    int code = static_cast<int>(*coarse);
    if (!StepToward(channel, code, 1, CentreCode, fine ? 0.5f : 0.9f, write)) return false;

    ZeroCodes& zero = ZeroEntry(channel).zero;
    (kind == ZeroKind::Dc ? zero.dc : zero.other) = SaturateCast<std::int16_t>(code);
    Channels[channel].coupling = Coupling::Dc;
    Chan_ApplyCoupling(channel);
    return true;
}

unsigned Cal_MatchCoreOffsets(int channel) {
    constexpr int Unset = 1001, Settled = 1000;
    const int slot = Cal_GetMeasureSlot(channel);
    unsigned pending = Cal_GetCoreMask(channel);
    int offset = 0, marker = Unset;
    const auto first = Cal_Measure(channel);
    if (!first) {
        Cal_AcquirePass(NoCalChannel);
        return pending;
    }
    const int target = static_cast<int>(*first);
    for (int round = 0; round < BisectionRounds && pending; ++round) {
        Hw_WriteAdcOffsetTrim(slot, EncodeOffset(offset));
        const auto mean = Cal_Measure(channel);
        if (!mean) break;
        const float error = static_cast<float>(target) - *mean;
        if (std::abs(error) >= 1) {
            offset += static_cast<int>(error * 10);
            marker = Unset;
        } else if (error == 0) {
            pending = 0;
        } else if (error < 0) {
            if (marker >= Settled) {
                marker = Settled;
                --offset;
            } else {
                offset = marker;
                pending = 0;
            }
        } else if (marker == Settled) {
            pending = 0;
        } else {
            marker = offset;
            ++offset;
        }
        offset = std::clamp(offset, -MaxAdcOffset, MaxAdcOffset);
    }
    if (!pending) {
        CoreEntry(channel).offset[slot] = EncodeOffset(offset);
        Chan_ApplyScale(channel);
    }
    Cal_AcquirePass(NoCalChannel);
    return pending;
}

std::optional<CalSlotValues> Cal_MeasureLevelStep(int channel, int levelPair) {
    Hw_SetStateControl(StateControl::CalOutput, CalLevelTable[levelPair]);
    if (!Cal_Measure(channel)) return std::nullopt;
    const CalSlotValues first = CalChannelMean;
    Hw_SetStateControl(StateControl::CalOutput, CalLevelTable[levelPair + 1]);
    if (!Cal_Measure(channel)) return std::nullopt;
    CalSlotValues amplitude{};
    for (std::size_t slot = 0; slot < amplitude.size(); ++slot)
        amplitude[slot] = std::abs(first[slot] - CalChannelMean[slot]);
    return amplitude;
}

bool Cal_DeriveHighScaleGains(int channel, Impedance /*impedance*/, int scaleIndex) {
    const int slot = Cal_GetMeasureSlot(channel);
    const auto g = [&](int scale) { return std::int64_t{Cal_GetCoreTable(channel)[scale].gain[slot]} + GainBase; };
    float derived = 0;
    if (scaleIndex == 12)
        derived = static_cast<float>(g(7) * g(9)) / static_cast<float>(g(4));
    else if (scaleIndex == 13)
        derived = static_cast<float>(g(7) * g(9) * g(5)) / static_cast<float>(g(4) * g(4));
    else
        return true;
    const float code = derived - GainBase;
    if (code < 0 || code > MaxAdcGain) return false;
    Cal_GetCoreTable(channel)[scaleIndex].gain[slot] = static_cast<std::uint16_t>(code);
    return true;
}

bool Cal_CalibrateGain(int channel) {
    const int scale = Channels[channel].scaleIndex;
    int level = 0;
    float target = 0;
    if (scale > 13) return true;
    if (scale >= 12) {
        const bool derived = Cal_DeriveHighScaleGains(channel, Channels[channel].impedance, scale);
        if (derived)
            Chan_ApplyScale(channel);
        else
            Cal_FormatFailure(channel, CalFailure::Gain);
        return derived;
    }
    if (scale == 11) {
        target = 50;
    } else {
        level = 20 - 2 * scale;
        target = scale == 10 ? 100 : 150;
    }
    const int slot = Cal_GetMeasureSlot(channel);
    int gain = NominalAdcGain;
    Chan_SetIoCtrlBit5(level);
    Wait(30ms);
    const float tolerance = target * 0.00125f;
    for (int round = 0; round < GainRounds; ++round) {
        Hw_WriteAdcGainTrim(slot, static_cast<unsigned>(gain));
        Wait(30ms);
        const auto amplitudes = Cal_MeasureLevelStep(channel, level);
        if (!amplitudes) break;
        const float amplitude = (*amplitudes)[static_cast<std::size_t>(slot)];
        const float error = amplitude - target;
        if (std::abs(error) < tolerance) {
            CoreEntry(channel).gain[slot] = static_cast<std::uint16_t>(gain);
            return true;
        }
        if (std::abs(error) < 3) {
            gain += error > 0 ? 1 : -1;
        } else {
            gain = static_cast<int>(amplitude * static_cast<float>(gain + GainBase) / target) - GainBase;
        }
        gain = std::clamp(gain, 0, MaxAdcGain);
    }
    Cal_FormatFailure(channel, CalFailure::Gain);
    return false;
}

bool Cal_CalibratePosFactor(int channel, bool negative) {
    ChannelSettings& settings = Channels[channel];
    settings.position = negative ? -PositionForFactor : PositionForFactor;
    const float target = CentreCode + static_cast<float>(settings.position);
    // Both factors move the trace up as they grow: the negative one is stored negative.
    ZeroCal& entry = ZeroEntry(channel);
    std::int32_t& factor = negative ? entry.stepN : entry.step;
    const auto write = [&](float value) {
        factor = static_cast<std::int32_t>(value);
        Chan_RefreshFrontEnd(channel);
    };
    const auto coarse = Bisect(channel, -FactorEnd, FactorEnd, target, 1, write);
    int code = coarse ? static_cast<int>(*coarse) : 0;
    if (coarse && StepToward(channel, code, 2, target, 0.8f, write)) return true;
    Cal_FormatFailure(channel, CalFailure::PosFactor);
    return false;
}

const char* Cal_ScaleName(int scaleIndex) { return ClampedAt(ScaleNames, scaleIndex); }

// ---- The external generator

namespace {

constexpr std::array<std::string_view, 4> GeneratorModels{"Sarnok9", "Tolva-C8", "Tolva-C5", "Tolva-B4"};
int GeneratorModel = 0;

}  // namespace

void Cal_GenModelReset() { GeneratorModel = 0; }

void Cal_GenModelFromIdn(std::string_view reply) {
    for (int model = 0; model < std::ssize(GeneratorModels); ++model) {
        if (reply.find(GeneratorModels[model]) != std::string_view::npos) {
            GeneratorModel = model;
            return;
        }
    }
}

int Cal_GenModel() { return GeneratorModel; }

void Cal_GenCommandSet() {
    static constexpr CalGenCommandSet LowerCase{"func:wav", "3", "2", "ampl:volt", "freq", " ", " ", " "};
    static constexpr CalGenCommandSet Scpi{"SOUR1:FUNC", "SQU", "RAMP", "SOUR1:AMP", "SOUR1:FREQ", "OUTP", "ON", "1"};
    CalGenCommands = GeneratorModel >= 1 && GeneratorModel <= 3 ? Scpi : LowerCase;
}
