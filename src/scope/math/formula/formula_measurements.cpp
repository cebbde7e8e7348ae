// The single-channel measurements that formulas read: each channel's latest result of a measurement item.
#include <cmath>
#include <cstddef>
#include <utility>

#include "scope/acq/source.h"
#include "scope/math/formula/formula_eval.h"
#include "scope/math/formula/formula_keywords.h"
#include "scope/measure/measure.h"
#include "scope/vertical/channel_settings.h"

namespace {

bool IsOn(int channel) { return channel >= 0 && channel < MaxChannels && Channels[channel].display != 0; }

// A channel that is off has no result. MEAN( is the mean that advanced math works out of the whole record itself.
template <TokenCode Code>
std::optional<double> LatestResult(int channel) {
    if (!IsOn(channel)) return std::nullopt;
    if constexpr (Code == Token::Mean) {
        const float mean = MathChannelMean[static_cast<std::size_t>(channel)];
        return std::isnan(mean) ? std::nullopt : std::optional<double>(mean);
    } else {
        return Meas_ScaledValue(static_cast<MeasSource>(channel), Expr_MeasurementItem(Code));
    }
}

template <std::size_t... Entry>
constexpr ExprMeasurementReaders ReadersOf(std::index_sequence<Entry...> /*entries*/) {
    return {&LatestResult<static_cast<TokenCode>(Token::PeakToPeak + Entry)>...};
}

}  // namespace

const ExprMeasurementReaders ExprMeasurementTable = ReadersOf(std::make_index_sequence<ExprMeasurementCount>());
static_assert(ExprMeasurementCount == Token::DutyCycle - Token::PeakToPeak + 1);
