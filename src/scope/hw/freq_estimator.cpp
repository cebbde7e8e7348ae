#include "scope/hw/freq_estimator.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <vector>

#include "scope/acq/display_record.h"
#include "scope/acq/rate_tables.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/volts_per_div.h"

namespace {

constexpr int FftLength = 10'000;
// The bins below half the sample rate are left out: what shows there is mostly aliased.
constexpr int SearchedBins = FftLength / 2 - 500;
constexpr float SilenceDecibels = -150;

struct ChannelEstimate {
    bool running = false;
    int spectra = 0;
    std::vector<float> power;  // the mean of the spectra, in codes rms squared
    FreqEstimate result;
};

std::mutex EstimatorLock;  // for all that follows
std::optional<FreqRequest> WaitingRequest;
FreqRequest Request;
float SampleRate = 0;
std::array<ChannelEstimate, MaxChannels> Estimates;

std::vector<float> PowerSpectrum(std::span<const Code> samples, int groundCode) {
    static const std::unique_ptr<kiss_fftr_state, decltype(&std::free)> plan(
        kiss_fftr_alloc(FftLength, 0, nullptr, nullptr), std::free);
    // A Hann window, scaled so that a bin reads the rms value of a sine at its frequency.
    std::vector<float> input(FftLength);
    for (int i = 0; i < FftLength; ++i) {
        const double weight = (1 - std::cos(2 * std::numbers::pi * i / FftLength)) * std::numbers::sqrt2 / FftLength;
        input[i] = static_cast<float>((samples[i] - groundCode) * weight);
    }
    std::vector<kiss_fft_cpx> bins(FftLength / 2 + 1);
    kiss_fftr(plan.get(), input.data(), bins.data());

    std::vector<float> power(SearchedBins);
    for (int bin = 0; bin < SearchedBins; ++bin) power[bin] = bins[bin].r * bins[bin].r + bins[bin].i * bins[bin].i;
    return power;
}

FreqEstimate PeakOf(std::span<const float> power, const DisplayRecord& record) {
    const auto peak = std::ranges::max_element(power);
    const float voltsPerDiv =
        Hw_ApplyProbeFactor(Hw_VoltsPerDivFine(record.scaleIndex, record.finePercent), record.probeIndex);
    const float volts = std::sqrt(*peak) * voltsPerDiv / CodesPerDivision;
    const float amplitude = !Request.decibels ? volts : volts > 0 ? 20 * std::log10(volts) : SilenceDecibels;
    if (peak == power.begin()) return {EstimateState::Failed, -1, amplitude};
    return {EstimateState::Ready, static_cast<float>(peak - power.begin()) * SampleRate / FftLength, amplitude};
}

void Hw_RunFreqEstimateChannel(ChannelEstimate& estimate, const DisplayRecord& record) {
    const int wanted = 1 << Request.averaging;
    const std::vector<float> power = PowerSpectrum(Acq_SamplesOf(record), GroundCode(record.position));
    estimate.spectra = std::min(estimate.spectra + 1, wanted);
    estimate.power.resize(power.size());
    for (std::size_t bin = 0; bin < power.size(); ++bin) {
        estimate.power[bin] += (power[bin] - estimate.power[bin]) / static_cast<float>(estimate.spectra);
    }
    if (!Request.continuous && estimate.spectra < wanted) return;
    estimate.result = PeakOf(estimate.power, record);
    estimate.running = Request.continuous;
}

}  // namespace

void Hw_RequestFreqEstimate(const FreqRequest& request) {
    const std::scoped_lock lock(EstimatorLock);
    WaitingRequest = request;
    for (int channel = 0; channel < MaxChannels; ++channel) {
        Estimates[channel] = {};
        if (HasChannel(request.channels, channel)) Estimates[channel].result.state = EstimateState::Pending;
    }
}

FreqEstimate Hw_GetFreqEstimate(int channel) {
    const std::scoped_lock lock(EstimatorLock);
    return Estimates[channel].result;
}

void Hw_StartFreqEstimate() {
    const std::scoped_lock lock(EstimatorLock);
    if (!WaitingRequest) return;
    Request = *std::exchange(WaitingRequest, std::nullopt);
    SampleRate = Acq_LookupSampleRate(AcqCtrlImages.plannedColumn, MainTimebase.index);
    for (ChannelEstimate& estimate : Estimates) {
        if (estimate.result.state != EstimateState::Pending) continue;
        estimate.running = AcqCtrlImages.plannedPoints == FftLength;
        if (!estimate.running) estimate.result.state = EstimateState::Failed;
    }
}

void Hw_RunFreqEstimator() {
    const std::scoped_lock lock(EstimatorLock);
    for (int channel = 0; channel < MaxChannels; ++channel) {
        if (Estimates[channel].running) Hw_RunFreqEstimateChannel(Estimates[channel], AcqDisplayRecords[channel]);
    }
}
