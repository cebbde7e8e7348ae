// From the rate tables into the register images.
#include <bit>

#include "base/casts.h"
#include "scope/acq/display_record.h"
#include "scope/acq/rate_tables.h"
#include "scope/core/system_settings.h"
#include "scope/horizontal/run_state.h"

namespace {

constexpr int InterleavedRateIndex = 0;
constexpr int LastUndividedRateIndex = 3;

// The slowest converter clock that the rate divides.
int ClockSelectFor(std::int64_t interval) {
    int select = static_cast<int>(std::size(fpga::ClockRates)) - 1;
    while (select > 0 && interval % static_cast<std::int64_t>(1e11 / fpga::ClockRates[select]) != 0) --select;
    return select;
}

}  // namespace

void Acq_ApplyRateIndex(int rateIndex) {
    const bool interleave = rateIndex == InterleavedRateIndex;
    const std::int64_t interval = Acq_SampleInterval(rateIndex) * (interleave ? 2 : 1);
    // 25 and 2.5 MSa/s come from the 250 MHz clock, although the 200 MHz one would do.
    const bool quarterStep = RateTable[rateIndex] == 25e6f || RateTable[rateIndex] == 2.5e6f;
    const int select = quarterStep ? 2 : ClockSelectFor(interval);
    Hw_SetClockModeImage(select, interleave);
    Hw_SetClockDividerImage(
        static_cast<std::uint32_t>(interval / static_cast<std::int64_t>(1e11 / fpga::ClockRates[select])));
    Hw_SetAcqCtrlImageBit(AcqControl::FullRate, rateIndex <= LastUndividedRateIndex);
}

void Acq_ApplyRateFor(int column, int timebase) {
    AcqCtrlImages.plannedRateIndex = Acq_RateIndex(column, timebase);
    Acq_ApplyRateIndex(AcqCtrlImages.plannedRateIndex);
}

void Acq_LookupMainRatio(int column, int timebase) {
    AcqCtrlImages.plannedDecimation = Acq_PreDecimation(column, timebase, timebase);
}

void Acq_LookupZoomRatio(int column, int timebase, int zoomTimebase) {
    AcqCtrlImages.plannedZoomDecimation = Acq_PreDecimation(column, timebase, zoomTimebase);
}

int Acq_SetDecimation(int index) {
    // The step is the product of a mode's own factor (1, 2, 4 or 5) and a free one.
    struct Setting {
        int mode;
        int factor;
    };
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
    return setting.factor;
}

std::string Acq_FormatSampleRate() {
    float rate = Acq_LookupSampleRate(AcqCtrlImages.plannedColumn, MainTimebase.index);
    if (Hor_IsStopped()) {
        for (const DisplayRecord& record : std::span(AcqDisplayRecords).first(MaxChannels)) {
            if (record.hasData()) rate = record.sampleRate;
        }
    }
    return Acq_FormatRate(rate, UiLanguage == Language::Russian ? RateUnit::Hertz : RateUnit::SamplesPerSecond);
}
