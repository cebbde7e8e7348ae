// From the rate tables into the register images.
#include "base/casts.h"
#include "scope/acq/display_record.h"
#include "scope/acq/rate_tables.h"
#include "scope/acq/status.h"
#include "scope/core/system_settings.h"
#include "scope/horizontal/run_state.h"
#include "scope/seams/la_hooks.h"

namespace {

// Indexes 0 to 3 are 2 GSa/s, 1 GSa/s, 500 MSa/s and 250 MSa/s, the entries of UndividedClocks in
// rate_tables.cpp; the two must change together.
constexpr int LastUndividedRateIndex = 3;

}  // namespace

// Changes images only and leaves plannedRateIndex as it was, so Acq_ApplyClockPreset can force a
// clock without replacing the plan. For example, index 8 (25 MSa/s) selects the 250 MHz clock with
// divider 10, and clears FullRate.
void Acq_ApplyRateIndex(int rateIndex) {
    const RateClock& clock = ClampedAt(RateClockTable, rateIndex);
    Hw_SetClockModeImage(clock.clockSelect, clock.interleave);
    Hw_SetClockDividerImage(clock.divider);
    Hw_SetAcqCtrlImageBit(AcqControl::FullRate, rateIndex <= LastUndividedRateIndex);
}

// Records the index as well as applying it, so the plan and the clock images agree.
void Acq_ApplyRateFor(int column, int timebase) {
    AcqCtrlImages.plannedRateIndex = Acq_RateIndex(column, timebase);
    Acq_ApplyRateIndex(AcqCtrlImages.plannedRateIndex);
}

// The main window shows the record at the timebase it was taken at, hence the same index twice.
void Acq_LookupMainRatio(int column, int timebase) {
    AcqCtrlImages.plannedDecimation = Acq_PreDecimation(column, timebase, timebase);
}

// `timebase` fixes the rate of the stored samples, `zoomTimebase` how many of them the window
// spans; a faster zoom never needs more thinning.
void Acq_LookupZoomRatio(int column, int timebase, int zoomTimebase) {
    AcqCtrlImages.plannedZoomDecimation = Acq_PreDecimation(column, timebase, zoomTimebase);
}

int Acq_SetDecimation(int index) {
    // The step is the product of a mode's own factor (1, 2, 4 or 5) and a free one.
    struct Setting {
        int mode;
        int factor;
    };
    // Ordered by rising product, as the index comes from Acq_PreDecimation: place 5 is mode 3 with
    // factor 2, so 5 x 2 = 10.
    static constexpr std::array<Setting, 19> DecimationTable{{{0, 1},
                                                              {1, 1},
                                                              {2, 1},
                                                              {3, 1},
                                                              {2, 2},
                                                              {3, 2},
                                                              {2, 4},
                                                              {3, 4},
                                                              {3, 5},
                                                              {3, 8},
                                                              {3, 10},
                                                              {3, 16},
                                                              {3, 20},
                                                              {3, 25},
                                                              {3, 32},
                                                              {3, 40},
                                                              {3, 50},
                                                              {3, 80},
                                                              {3, 100}}};
    const Setting setting = ClampedAt(DecimationTable, index);
    Hw_SetDecimationModeImage(setting.mode);
    Hw_SetDecimationFactorImage(setting.factor);
    // Not the whole step: for index 2 the mode alone thins by 4, and this returns 1.
    return setting.factor;
}

std::string Acq_FormatSampleRate() {
    // While running, the planned column counts, even before a pass has written the images.
    float rate = Acq_LookupSampleRate(AcqCtrlImages.plannedColumn, MainTimebase.index);
    // Stopped, the rate is that of the digital channels' last capture.
    if (AcqRunStopped()) {
        // Column and timebase must both come from the capture, since either may have been changed
        // since the stop.
        const DigitalTakenSettings taken = La_TakenSettings();
        rate = Acq_LookupSampleRate(taken.column, taken.timebaseIndex);
    }
    return Acq_FormatRate(rate, UiLanguage == Language::Russian ? RateUnit::Hertz : RateUnit::SamplesPerSecond);
}
