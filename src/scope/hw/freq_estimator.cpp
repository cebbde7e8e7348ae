#include "scope/hw/freq_estimator.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>

#include "base/casts.h"
#include "scope/acq/display_record.h"
#include "scope/acq/rate_tables.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/volts_per_div.h"
#include "scope/math/fft_engine.h"

namespace {

constexpr int FftLength = 10'000;
// The bins below half the sample rate are left out: what shows there is mostly aliased.
constexpr int SearchedBins = FftLength / 2 - 500;
constexpr float SilenceDecibels = -150;
constexpr std::uint32_t DecibelForm = 2;

std::mutex EstimatorLock;  // for the estimator's state, which the acquisition thread writes and any thread reads

// The window's coefficients, each scaled so that a bin reads the rms value of a sine at its frequency. A window
// that has no generator is taken as the first.
const std::vector<float>& WindowWeights(int window) {
    static std::array<std::vector<float>, FftWindowKinds> weights;
    // Made once by the engine, which keeps its window tables for the whole run.
    static FftWindowTable* const table = Fft_CreateWindowTable(FftLength, true);
    if (window < 0 || window >= FftWindowKinds) window = WindowHanning;
    std::vector<float>& w = weights[static_cast<std::size_t>(window)];
    if (!w.empty()) return w;
    const bool refused = Fft_FillWindowTable(table, static_cast<std::uint32_t>(window), FftLength) != 0;
    if (refused && window != WindowHanning && window != WindowRectangular) return WindowWeights(WindowHanning);
    const bool rectangular = refused;  // as the rectangular window, which needs no table
    w.resize(FftLength);
    const auto used = static_cast<std::uint32_t>(rectangular ? int{WindowRectangular} : window);
    const float scale = std::numbers::sqrt2_v<float> / (FftLength * Fft_GetWindowGain(used) * WindowFull);
    for (std::uint32_t k = 0; k < FftLength; ++k) {
        const std::int16_t coefficient = rectangular ? WindowFull : Fft_WindowCoefficient(table->values, FftLength, k);
        w[k] = static_cast<float>(coefficient) * scale;
    }
    return w;
}

std::vector<float> PowerSpectrum(std::span<const Code> samples, int groundCode, int window) {
    static const std::unique_ptr<kiss_fftr_state, decltype(&std::free)> plan(
        kiss_fftr_alloc(FftLength, 0, nullptr, nullptr), std::free);
    const std::vector<float>& weights = WindowWeights(window);
    std::vector<float> input(FftLength);
    for (int i = 0; i < FftLength; ++i) input[i] = static_cast<float>(samples[i] - groundCode) * weights[i];
    std::vector<kiss_fft_cpx> bins(FftLength / 2 + 1);
    kiss_fftr(plan.get(), input.data(), bins.data());

    std::vector<float> power(SearchedBins);
    for (int bin = 0; bin < SearchedBins; ++bin) power[bin] = bins[bin].r * bins[bin].r + bins[bin].i * bins[bin].i;
    return power;
}

// Ties keep the lower bin; a peak at 0 Hz is none.
void TakePeak(ChannelEstimate& estimate, const FreqEstimator& estimator, const DisplayRecord& record) {
    const auto peak = std::ranges::max_element(estimate.power);
    const float voltsPerDiv =
        Hw_ApplyProbeFactor(Hw_VoltsPerDivFine(record.scaleIndex, record.finePercent), record.probeIndex);
    const float volts = std::sqrt(*peak) * voltsPerDiv / CodesPerDivision;
    const bool decibels = (estimator.own.options & AmplitudeFormMask) >> 1 == DecibelForm;
    estimate.amplitude = !decibels ? volts : volts > 0 ? 20 * std::log10(volts) : SilenceDecibels;
    const auto bin = peak - estimate.power.begin();
    estimate.frequency = bin == 0 ? -1 : static_cast<float>(bin) * estimator.sampleRate / FftLength;
}

void Hw_RunFreqEstimateChannel(const FreqEstimator& estimator, ChannelEstimate& estimate) {
    if (estimate.state.test(EstimateBit::StartPending)) {
        if (estimator.recordLength != FftLength) {
            // A refusal is no result: it reads as failed, not as the values of an earlier estimate.
            estimate.state.raise(EstimateBit::Ready | EstimateBit::Refused | EstimateBit::Failed);
            return;
        }
        estimate.spectra = 0;
        estimate.power.clear();
        estimate.state.clear(EstimateBit::StartPending);
        estimate.state.raise(EstimateBit::Running);
    }
    if (!estimate.state.test(EstimateBit::Running)) return;

    const DisplayRecord& record = AcqDisplayRecords[static_cast<std::size_t>(estimate.channel)];
    const std::vector<float> power =
        PowerSpectrum(Acq_SamplesOf(record), GroundCode(record.position), estimator.own.window);
    estimate.spectra = estimate.spectra == std::numeric_limits<std::int32_t>::max() ? 1 : estimate.spectra + 1;
    const std::int32_t wanted = std::int32_t{1} << std::min<int>(estimator.own.averaging, 30);
    const auto folded = static_cast<float>(std::min(estimate.spectra, wanted));
    estimate.power.resize(power.size());
    for (std::size_t bin = 0; bin < power.size(); ++bin)
        estimate.power[bin] += (power[bin] - estimate.power[bin]) / folded;

    const bool everyAcquisition = estimator.own.options & Index(FreqOption::EveryAcquisition);
    if (!everyAcquisition && estimate.spectra != wanted) return;
    TakePeak(estimate, estimator, record);
    estimate.state.set(EstimateBit::Failed, !(estimate.frequency > 0));
    if (!everyAcquisition) estimate.state.clear(EstimateBit::Running);
    estimate.state.raise(EstimateBit::Ready);
}

}  // namespace

std::unique_ptr<FreqRequest> Hw_NewFreqRequest() { return std::make_unique<FreqRequest>(); }

void Hw_SetFreqRequestFlags(FreqRequest& request, Flags<FreqRequestFlag> flags) {
    const std::scoped_lock lock(EstimatorLock);
    request.flags.raise(flags);
}

void Hw_SetFreqRequestChannels(FreqRequest& request, unsigned channels) {
    const std::scoped_lock lock(EstimatorLock);
    request.channels = static_cast<std::uint8_t>(channels);
}

void Hw_CreateFreqEstimator() {
    FreqRequestShared = Hw_NewFreqRequest();
    FreqEstimatorShared = std::make_unique<FreqEstimator>();
    for (int channel = 0; channel < MaxChannels; ++channel)
        FreqEstimatorShared->channels[static_cast<std::size_t>(channel)].channel = channel;
    FreqEstimatorShared->own.flags.raise(FreqRequestFlag::Enabled);
}

void Hw_StartFreqEstimate(FreqEstimator& estimator, FreqRequest& request) {
    const std::scoped_lock lock(EstimatorLock);
    FreqRequest& own = estimator.own;
    if (!own.flags.test(FreqRequestFlag::Enabled)) return;
    own.flags.raise(request.flags);
    if (!(request.options & Index(FreqOption::KeepFlags))) request.flags = {};
    if (!own.flags.test(FreqRequestFlag::New)) return;

    own.averaging = request.averaging;
    own.channels = request.channels;
    own.window = request.window;
    own.options = request.options;
    estimator.sampleRate = Acq_LookupSampleRate(AcqCtrlImages.plannedColumn, MainTimebase.index);
    estimator.recordLength = AcqCtrlImages.plannedPoints;
    for (ChannelEstimate& estimate : estimator.channels) {
        estimate.state.set(EstimateBit::Selected, HasChannel(own.channels, estimate.channel));
        estimate.state = estimate.state & (EstimateBit::Selected | EstimateBit::Refused);
        estimate.state.raise(EstimateBit::StartPending);
    }
    own.flags.clear(FreqRequestFlag::New);
}

void Hw_RunFreqEstimator(FreqEstimator& estimator) {
    const std::scoped_lock lock(EstimatorLock);
    if (!estimator.own.flags.test(FreqRequestFlag::Enabled)) return;
    for (ChannelEstimate& estimate : estimator.channels) {
        if (estimate.state.test(EstimateBit::Selected)) Hw_RunFreqEstimateChannel(estimator, estimate);
    }
}

EstimateResult Hw_GetFreqEstimate(const FreqEstimator& estimator, int channel, float& frequency, float& amplitude) {
    const std::scoped_lock lock(EstimatorLock);
    if (!estimator.own.flags.test(FreqRequestFlag::Enabled)) return EstimateResult::NotEnabled;
    if (channel < 0 || channel >= MaxChannels) return EstimateResult::NotSelected;
    const ChannelEstimate& estimate = estimator.channels[static_cast<std::size_t>(channel)];
    if (!estimate.state.test(EstimateBit::Selected)) return EstimateResult::NotSelected;
    if (!estimate.state.test(EstimateBit::Ready)) return EstimateResult::NotReady;
    if (estimate.state.test(EstimateBit::Failed)) return EstimateResult::Failed;
    frequency = estimate.frequency;
    amplitude = estimate.amplitude;
    return EstimateResult::Copied;
}
