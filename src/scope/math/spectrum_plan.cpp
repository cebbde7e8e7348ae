#include "scope/math/spectrum_plan.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/casts.h"
#include "scope/acq/rate_tables.h"
#include "scope/calibration/cal_tables.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_settings.h"

namespace {

// The 1000-point columns whose rows give the spectrum its rates, by the column's rate ceiling.
constexpr std::array<int, 3> SpectrumColumns{21, 22, 23};
// The highest frequency of the instrument by its bandwidth class.
constexpr std::array<float, 4> SpecBandwidthTable{70e6f, 100e6f, 200e6f, 300e6f};
constexpr float RatePerStopFrequency = 5;
constexpr int RowsPerDecade = 3;
constexpr int MaxDecades = 2;
constexpr float MaxFftLengthK = 100;
constexpr double MaxMissingShare = 0.8;

}  // namespace

std::optional<SpecRateColumn> Spec_LoadRateColumn(int column) {
    const int ceiling = Acq_GetRangeClass(column, RangeClass::RateCeiling);
    if (ceiling < 1 || ceiling > std::ssize(SpectrumColumns)) return std::nullopt;
    SpecRateColumn rows{};
    Acq_CopyRateIndexes(rows, SpectrumColumns[static_cast<std::size_t>(ceiling - 1)]);
    return rows;
}

std::optional<SpecSampling> Spec_PlanFor(int column, float stop, float rbw) {
    const std::optional<SpecRateColumn> loaded = Spec_LoadRateColumn(column);
    if (!loaded) return std::nullopt;
    const SpecRateColumn& rows = *loaded;

    SpecSampling plan;
    const float fastest = RateTable[rows[0]];
    plan.rate = std::min(RatePerStopFrequency * stop, fastest);
    plan.row = Acq_SnapToTableValue(plan.rate, rows, RateTable);

    // Thousands of samples that the RBW needs; each decade of record moves the timebase three rows slower at one rate.
    const double needed = std::ceil(plan.rate / (double{rbw} * 1000));
    const int decadesLeft = std::min((TimebaseCount - plan.row - 1) / RowsPerDecade, MaxDecades);
    double lengthK = 1;
    int decades = 0;
    if (needed > 0 && decadesLeft > 0) {
        do {
            lengthK *= 10;
            plan.row += RowsPerDecade;
            ++decades;
        } while (needed > lengthK && decades < decadesLeft);
    }
    plan.length = static_cast<RecordLength>(decades);
    if (lengthK > 1) lengthK = std::min(lengthK, std::min(needed, double{MaxFftLengthK}));
    plan.fftLengthK = static_cast<std::uint32_t>(lengthK);
    plan.rbwOutOfReach = lengthK < needed && 1 - lengthK / needed >= MaxMissingShare;
    return plan;
}

// A class the table does not know is read as the first one.
float Spec_BandwidthLimit() {
    const auto bandwidthClass = static_cast<std::size_t>(Index(BandwidthClass));
    return bandwidthClass < SpecBandwidthTable.size() ? SpecBandwidthTable[bandwidthClass] : SpecBandwidthTable[0];
}

namespace {

// The RBW notice is shown once a run.
bool SpecRbwNoticeShown = false;

}  // namespace

void Spec_PlanSampling(int column) {
    const std::optional<SpecSampling> plan = Spec_PlanFor(column, SpectrumSettings.stop, SpectrumSettings.rbw);
    if (!plan) return;
    MainTimebase.index = static_cast<std::int8_t>(plan->row);
    Acquire.recordLength = plan->length;
    SpectrumSettings.sampleRate = plan->rate;
    SpecPlannedLengthK = plan->fftLengthK;
    if (plan->rbwOutOfReach && SpecLimitCode == SpecLimit::None && !SpecRbwNoticeShown) {
        SpecLimitCode = SpecLimit::RbwNotice;
        SpecRbwNoticeShown = true;
    }
    if (SpecRecordShortOfRbw.exchange(plan->rbwOutOfReach) != plan->rbwOutOfReach)
        AppPanelPaintFlags.raise(AppPanel::SpectrumInfo);
}
