// The converter phase calibration of the four-channel model, from the phase page of the factory menus.
#pragma once

#include <functional>

#include "scope/acq/cal_capture.h"

// Prompts for the inputs to be removed, waits for the Test key and runs the calibration.
void Cal_AdcPhaseMenu();
// The modes that failed: bit 0 the 1 GS/s mode, bit 1 the 2.5 GS/s mode. Each mode that passed is stored.
unsigned Cal_AdcPhaseRun();

// The lowest and highest sample of the channel's last calibration frame, relative to the screen centre, in codes:
// -120..120 on the screen, and -127 or 127 for a sample beyond it.
struct PhasePair {
    int lowest, highest;
};
PhasePair Cal_ReadPhasePair(int channel);

// What the calibration of one sampling mode came to.
namespace PhaseResult {
inline constexpr int Pass = 0;
inline constexpr int NoUpperBoundary = -1;
inline constexpr int NoLowerBoundary = -2;
inline constexpr int NoCleanPhase = -3;  // up to the last phase
inline constexpr int WindowAtEnd = -4;   // the clean phases run into the end of the range
inline constexpr int DcBalanceFailed = -5;
}  // namespace PhaseResult

// Calibrates the phase of one sampling mode and stores it when it passed; a PhaseResult.
int Cal_CalibrateAdcPhase(SamplingMode mode);
// 0 when every channel of `mask` gave a fresh frame for the last frame asked for, else -1.
int Cal_PhaseStatusOk(unsigned mask);

// The search over the phases 0 to 200 for the window in which `passes` holds (a sweep of the trace through the code
// range at that phase; `fine` for the steps around the first clean phase): a coarse scan in steps of five, a fine
// search around its first clean phase, and the middle of the first window that is wide enough.
struct PhaseSearch {
    int result = PhaseResult::Pass;
    int phase = 0;  // when it passed
};
PhaseSearch Cal_SearchPhaseWindow(const std::function<bool(int phase, bool fine)>& passes);
