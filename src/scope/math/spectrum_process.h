// The spectrum view on the acquisition path: each record of the source channel becomes new levels of the grid's
// points, by the band zoom; the traces combine them, and each shown trace becomes screen codes in its unit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "scope/acq/code.h"
#include "scope/math/spectrum_settings.h"
#include "scope/math/spectrum_state.h"
#include "scope/math/spectrum_traces.h"

struct FftObject;

// The state the acquisition thread processes, and the image of its grid that the settings code and the sampling plan
// edit; the acquisition thread's settings pass takes the edited grid over into the live state.
inline std::unique_ptr<SpectrumState> SpecLiveState;
inline std::unique_ptr<SpectrumState> SpecEditState;

// The trace that the view selects, as edited: the cursors read it and it is drawn on top.
inline SpectrumTraceKind Spec_GetEditSelectedTrace() {
    return static_cast<SpectrumTraceKind>(
        std::min<int>(Spec_GetSelectedTrace(SpecEditState.get()), SpectrumTraceCount - 1));
}
// The live state's grid as the last restart of the traces began it: the grid of the held traces of a stop.
inline std::unique_ptr<SpectrumState> SpecStoppedState;

// Band-zoom input lengths: the record is cut to this about its centre.
inline constexpr std::uint32_t SpecMaxInput = 100'000;

// The level corrections of a window and lengths: bels at 0 Hz and at the other points.
struct SpectrumCorrection {
    float dc = 0, bin = 0;              // dB units
    float dcFactor = 0, binFactor = 0;  // Vrms
};
// By the window and the zoom lengths (M points of convolution, L of input).
SpectrumCorrection Spec_Correction(int window, std::uint32_t convolution, std::uint32_t input);
// The size class of a band-zoom input length on its object: when the length is that of the object's length mode, 1
// for the 10000-point mode, 2 for the 100000-point mode and 0 for the others; SizeClassOther for any other length.
std::uint16_t Spec_SizeClass(const FftObject& object, std::uint32_t inputLength);
// The corrections of classes 0 and 1 are tabled; the others follow Spec_Correction.
SpectrumCorrection Spec_CorrectionOf(int window, std::uint16_t sizeClass, std::uint32_t convolution,
                                     std::uint32_t input);

// The converters of a trace's levels into screen codes, by unit kind: 25 codes a division, 128 at the trace's
// position moved by `positionDelta` (a held trace is drawn at the position of the trace it stands for); the first value
// is the 0 Hz one when the state's band starts there. Each takes the volts a division of the state's source channel
// and the corrections of its window and band zoom; the stopped image's levels keep those they were measured with.
// Only the first state, with its band zoom and object made, is converted; otherwise nothing is written.
using SpecTraceConverter = void (*)(const SpectrumState* state, SpectrumTrace* trace, int scaleIndex,
                                    int positionDelta);
void Spec_ConvertTraceDbv(const SpectrumState* state, SpectrumTrace* trace, int scaleIndex, int positionDelta);
void Spec_ConvertTraceVrms(const SpectrumState* state, SpectrumTrace* trace, int scaleIndex, int positionDelta);
void Spec_ConvertTraceDbm(const SpectrumState* state, SpectrumTrace* trace, int scaleIndex, int positionDelta);
inline constexpr std::array<SpecTraceConverter, 3> SpecTraceHandlers{Spec_ConvertTraceDbv, Spec_ConvertTraceVrms,
                                                                     Spec_ConvertTraceDbm};

// The level that a screen code of the view stands for, in its unit: dB for dBV and dBm, V rms for the linear unit.
float Spec_LevelOfCode(float code);

// One pass of the live state over a fresh record of its source channel, whose display record gives the samples' 0 V
// code, volts a division and sample rate. A pass that ran marks the state SpecPassComplete; one that the state cannot
// take (a source that is no analog channel, no band zoom, no window for its length, no samples) leaves the state alone.
void Spec_ProcessAcquisition(std::span<const Code> samples);
// Whether the last pass, with SpecPassComplete cleared before it, drew new levels: it ran and produced points.
bool Spec_PassDrew(const SpectrumState& state);

// Creates the live state and its edit and stopped images, before the settings are restored.
void Spec_InitLiveState();
// Puts the spectrum settings in force at start-up, the restored ones, on the edit image and the live state.
void Spec_TakeStartupSettings();

// The mode bits of Spec_SetProcessFlags, which the acquisition engine sets on the live state.
void Spec_SetProcessFlags(SpectrumState& state, std::uint32_t kind, std::uint32_t value);

// The screen codes of the selected trace, or of the first shown one that holds any; empty when none does.
std::span<const std::uint16_t> Spec_SelectedScreen();
// At the stop: the held copies keep the last traces for the stopped display, and the next run starts them afresh.
void Spec_RestartAveraging();
// Forgets what the band zoom was planned for, so that its next pass plans it again.
void Spec_ForgetBandZoomPlan();

// How a held trace of the stopped grid lies on the current grid: SpecMapMode bits, 0 when they do not overlap.
std::uint32_t Acq_MapStoppedSpectrum(const SpecGrid& stopped, const SpectrumState& current, const SpectrumTrace& held);
// Maps every held trace of a stopped spectrum onto the current grid, after settings changed while stopped.
void Acq_MapSpectrumPass(SpectrumState& state);
// Puts the settings' rate and frequency grid (span, RBW and centre, each limited by the state's rate) on the state,
// copies what the grid took back into the settings and plans the pass again; the take-over calls it after a new rate.
void Spec_ApplySampling(SpectrumState& state, SpectrumSettingsRecord& settings);
// Samples of the transform for each unit of the plan's length in thousands.
inline constexpr std::uint32_t SpecPointsPerLengthK = 1000;
// Sets the band zoom's object to the length mode of the acquisition's record (10000, 100000 and 1000000 points have
// their own modes, any other record the 1000-point mode) and to the samples a pass takes.
void Spec_SetTransformLength(int recordPoints, std::uint32_t transformPoints);
// Takes the spectrum settings over into the live state, and the transform length for a record of recordPoints; the
// acquisition thread's settings pass calls it. True when it drew the held traces of a stop again on the new grid,
// which then stand for a new transform of the stopped record.
bool Spec_TakeSettings(int recordPoints, bool running);
// The stage of the acquisition thread in the spectrum view.
void Math_FftStage();