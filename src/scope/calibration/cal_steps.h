// The building blocks of the calibration procedures: the calibration preset, one measured capture, and the searches
// that each find one correction. They run on the UI thread and hold it. Every search has a bound and reports failure.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/flags.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_tables.h"
#include "scope/vertical/channel_settings.h"

// Why a step failed; the reason texts are those of Cal_FormatFailure.
enum class CalFailure {
    None,
    Bias,
    Position,    // the DC zero code
    Divergence,  // the zero code of the other couplings
    Gain,
    GainDerived,
    PosFactor,
    PosFactorDvga,
};

// The converter slot of a channel: CH1 1, CH2 0, CH3 3, CH4 2.
int Cal_GetMeasureSlot(int channel);
unsigned Cal_GetCoreMask(int channel);

// The correction tables of a channel 0..3, as the calibration files store them.
CoreCalTable& Cal_GetCoreTable(int channel);
ZeroCalTable& Cal_GetZeroTable(int channel);
SpcTable& Cal_GetSpcTable(int channel);

// Reads or writes the signal path compensation file. False when the file could not be read or written.
bool Cal_ReadWriteSpc(CalFileAccess access);

// ---- Presets

void Cal_PresetTimebase(bool keepScale = false);
void Cal_PresetAcquisition();
void Cal_PresetTrigger();
// The defaults that every procedure puts on a channel it calibrates, at this scale.
void Cal_SetChannelDefaults(int channel, int scaleIndex);

// ---- Measurement

// One capture of the channel. False when no record came. With NoCalChannel it leaves the capture mode and returns
// false: no channel is measured.
inline constexpr int NoCalChannel = -1;
bool Cal_AcquirePass(int channel);
// The mean level of the channel in converter codes (128 the centre), once a capture shows no more than a small
// span. Nothing when the input stays unsteady, or the acquisition fails.
std::optional<float> Cal_Measure(int channel);
// A pass that gave no record holds the calibration, with a box that asks for the power to be switched off, until it
// is. False when the pass gave one.
bool Cal_AcquireFailStop(bool passed);

// By converter slot.
using CalSlotValues = std::array<float, MaxChannels>;
// The amplitude that each slot measures between the two CAL levels of a pair, `levelPair` and the next, in codes.
std::optional<CalSlotValues> Cal_MeasureLevelStep(int channel, int levelPair);

// Puts a level of CalLevelTable on the CAL output, with its range.
void Cal_SetCalLevel(int level);

// "2mV", by scale index.
const char* Cal_ScaleName(int scaleIndex);

// Writes the failure text into CalTextBuffer.
void Cal_FormatFailure(int channel, CalFailure code);

// ---- Searches

// Whether the CAL output reaches the channel: four falling CAL levels must give four falling means.
bool calib_sigchk(int channel);

enum class ZeroKind { Dc, Other };
// The zero code of the channel's scale, stored in ZeroCalTables. False when it is not found.
bool Cal_NullOffset(int channel, ZeroKind kind, bool fine);

// The converter offset of the channel's slot that matches the mean of its slots. The slots that did not converge.
unsigned Cal_MatchCoreOffsets(int channel);

// The gain code of the channel's scale, against a pair of CAL levels or derived from the lower scales.
bool Cal_CalibrateGain(int channel);
// The gains of the two coarsest scales, from those of the scales below. `impedance` is the input the gains are for;
// both inputs share the channel's one gain table, so it selects nothing.
bool Cal_DeriveHighScaleGains(int channel, Impedance impedance, int scaleIndex);

// The position factor of the channel's scale for positive or negative positions.
bool Cal_CalibratePosFactor(int channel, bool negative);

// ---- Keywords of the external calibration generator, by its model

struct CalGenCommandSet {
    std::string_view function, square, ramp, amplitude, frequency, output, outputOn, outputReply;
};
void Cal_GenModelReset();
void Cal_GenModelFromIdn(std::string_view reply);
void Cal_GenCommandSet();
int Cal_GenModel();
inline CalGenCommandSet CalGenCommands;
