/*
 * Turns a stop frequency and a resolution bandwidth into a sample rate, timebase row, record
 * length and transform length. Spec_PlanFor computes these and keeps the last loaded rate column
 * in the plan record, so calls on the same column share it. Spec_PlanSampling puts the result on
 * the state and settings, has Spec_ApplySampling rebuild the grid, then sets the timebase row and
 * length mode through the record's pointers. Without a rate column it returns before it touches
 * the state or settings.
 */
#include "scope/math/spectrum_plan.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/casts.h"
#include "scope/acq/rate_tables.h"
#include "scope/display/redraw.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_process.h"

namespace {

constexpr float RatePerStopFrequency = 5;
constexpr int RowsPerDecade = 3;
constexpr int MaxDecades = 2;
constexpr float MaxFftLengthK = 100;
constexpr double MaxMissingShare = 0.8;

// The RBW notice is shown once a run.
bool SpecRbwNoticeShown = false;

}  // namespace

void Spec_InitSamplingPlan() {
    SpecSamplingPlan = {.count = TimebaseCount,
                        .column = SpecNoColumn,
                        .bandwidthCount = static_cast<std::uint8_t>(SpecBandwidthTable.size()),
                        .recordLength = RecordPoints(RecordLength::Points1k),
                        .bandwidthClass = &BandwidthClass,
                        .rates = RateTable,
                        .bandwidths = SpecBandwidthTable,
                        .rowOut = &MainTimebase.index,
                        .lengthModeOut = &Acquire.recordLength};
}

void Spec_LoadRateColumn(SpecSamplingPlanRecord& plan, int column) {
    // Fills only the first count entries, so count must be set before a column is loaded.
    Acq_CopyRateIndexes(std::span(plan.list).first(plan.count), column);
}

std::optional<SpecSampling> Spec_PlanFor(SpecSamplingPlanRecord& plan, int samplingIndex, float stop, float rbw) {
    const std::optional<SegmentStream> rateColumn = Acq_SpectrumRateColumn(samplingIndex);
    if (!rateColumn) return std::nullopt;
    if (plan.column != rateColumn->column) {
        Spec_LoadRateColumn(plan, rateColumn->column);
        plan.column = static_cast<std::uint8_t>(rateColumn->column);
    }
    const std::span<const std::uint8_t> rows = std::span(plan.list).first(plan.count);

    SpecSampling result;
    // The nominal rate is the column's fastest, that of its first row. The ceiling's code is no rate index: as one,
    // the 500 MSa/s column's code 6 would name 50 MSa/s.
    const float fastest = plan.rates[rows[0]];
    result.rate = std::min(RatePerStopFrequency * stop, fastest);
    result.row = Acq_SnapToTableValue(result.rate, rows, plan.rates);

    // Thousands of samples that the RBW needs; each decade of record moves the timebase three rows slower at one rate.
    const double needed = std::ceil(result.rate / (double{rbw} * 1000));
    // Whole decades that still fit below the chosen row: with 30 rows and row 25, (30 - 25 - 1) /
    // 3 allows one, ending at row 28.
    const int decadesLeft = std::min((plan.count - result.row - 1) / RowsPerDecade, MaxDecades);
    double lengthK = 1;
    int decades = 0;
    if (needed > 0 && decadesLeft > 0) {
        // At 500 MSa/s and an RBW of 10 kHz, needed is 50: two passes give lengthK 100 and a row
        // six further on, and the transform is then cut to 50.
        do {
            lengthK *= 10;
            result.row += RowsPerDecade;
            ++decades;
        } while (needed > lengthK && decades < decadesLeft);
    }
    result.length = static_cast<RecordLength>(decades);
    plan.recordLength = static_cast<std::uint32_t>(lengthK) * RecordPoints(RecordLength::Points1k);
    if (lengthK > 1) lengthK = std::min(lengthK, std::min(needed, double{MaxFftLengthK}));
    result.fftLengthK = static_cast<std::uint32_t>(lengthK);
    // The first test also keeps a needed of 0 out of the division. With lengthK 100, a need of
    // 1000 misses 0.9 and counts as out of reach; 400 misses 0.75 and does not.
    result.rbwOutOfReach = lengthK < needed && 1 - lengthK / needed >= MaxMissingShare;
    return result;
}

// A class the table does not know is read as the first one.
float Spec_BandwidthLimit() {
    const auto bandwidthClass = static_cast<std::size_t>(Index(BandwidthClass));
    return bandwidthClass < SpecBandwidthTable.size() ? SpecBandwidthTable[bandwidthClass] : SpecBandwidthTable[0];
}

void Spec_PlanSampling(SpectrumState& state, SpecSamplingPlanRecord& plan, SpectrumSettingsRecord& settings,
                       int samplingIndex) {
    // Spec_InitSamplingPlan fills the shared SpecSamplingPlan, so a plan with count 0 has to be
    // that record.
    if (plan.count == 0) Spec_InitSamplingPlan();
    const std::optional<SpecSampling> planned = Spec_PlanFor(plan, samplingIndex, settings.stop, settings.rbw);
    if (!planned) return;
    state.fftLengthK = planned->fftLengthK;
    if (planned->rbwOutOfReach) {
        // Another pending limit code is not overwritten, and the notice stays due for a later
        // call.
        if (SpecLimitCode == SpecLimit::None && !SpecRbwNoticeShown) {
            SpecLimitCode = SpecLimit::RbwNotice;
            SpecRbwNoticeShown = true;
        }
        if (!(state.flags & SpecRbwOutOfReach)) AppPanelPaintFlags.raise(AppPanel::SpectrumInfo);
        state.flags |= SpecRbwOutOfReach;
    } else if (state.flags & SpecRbwOutOfReach) {
        AppPanelPaintFlags.raise(AppPanel::SpectrumInfo);
        state.flags &= static_cast<std::uint8_t>(~SpecRbwOutOfReach);
    }
    // Must precede Spec_ApplySampling, which takes maxFrequency as the span when the full-span
    // preset is on.
    if (!(state.config & SpecMaxFollowsRate)) state.maxFrequency = Spec_BandwidthLimit();
    state.sampleRate = plan.rates[plan.list[0]];
    settings.sampleRate = planned->rate;
    Spec_ApplySampling(state, settings);
    *plan.rowOut = static_cast<std::int8_t>(planned->row);
    *plan.lengthModeOut = planned->length;
}
