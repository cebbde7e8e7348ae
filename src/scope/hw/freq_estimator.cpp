/*
 * Finds the strongest spectral line of each selected channel and reports it as frequency and
 * amplitude. Callers fill a shared request; `Hw_StartFreqEstimate` copies it into the estimator
 * and marks the channels as pending, and `Hw_RunFreqEstimator` then transforms each new record,
 * averages the power spectra and picks the peak. `Hw_GetFreqEstimate` reads the last result. One
 * lock covers the request's setters, the start, the run and the read, while
 * `Hw_CreateFreqEstimator` takes none and must come before them.
 */
#include "scope/hw/freq_estimator.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "base/casts.h"
#include "platform/log.h"
#include "scope/acq/display_record.h"
#include "scope/acq/rate_tables.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/volts_per_div.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_levels.h"

namespace {

constexpr int FftLength = 10'000;
// 5000 - 500 = 4500 bins, so the search ends just below 0.45 of the sample rate.
constexpr int SearchedBins = FftLength / 2 - 500;
constexpr std::uint32_t DecibelForm = 2;

std::mutex EstimatorLock;  // for the estimator's state, which the acquisition thread writes and any thread reads

// A window that the engine has no table for is taken as the first.
std::uint16_t UsableWindow(int window) {
    const bool tabled = window >= 0 && window < FftWindowKinds && FftWindowMatrix[window][FftMode10k];
    return static_cast<std::uint16_t>(tabled ? window : WindowHanning);
}

// Folds the newest spectrum into the running mean of up to `wanted`; the first of a run replaces the mean.
void Fft_AverageSpectra(std::span<float> mean, std::span<const float> newest, std::int32_t spectra,
                        std::int32_t wanted) {
    // The divisor grows 1, 2, 3 up to `wanted` and then stays there. Spectra of 2 and 4 give 2,
    // then 2 + (4 - 2) / 2 = 3. Beyond `wanted`, older spectra fade out gradually instead of being
    // dropped. `spectra` must be at least 1, or this divides by zero.
    const auto folded = static_cast<float>(std::min(spectra, wanted));
    for (std::size_t bin = 0; bin < mean.size(); ++bin) mean[bin] += (newest[bin] - mean[bin]) / folded;
}

// The peak is found in the spectrum (or its mean); its amplitude is that of the newest transform's bin, with the
// level corrections of the engine's window, as the spectrum's own readouts give it. Ties keep the lower bin; a peak at
// 0 Hz is none. The top bins are left out: what shows there is mostly aliased.
void TakePeak(ChannelEstimate& estimate, const FreqEstimator& estimator, std::span<const float> spectrum) {
    const auto searched = spectrum.first(SearchedBins);
    const auto bin = static_cast<std::uint32_t>(std::ranges::max_element(searched) - searched.begin());
    const DisplayRecord& record = *estimate.record;
    const float voltsPerDiv =
        Hw_ApplyProbeFactor(Hw_VoltsPerDivFine(record.scaleIndex, record.finePercent), record.probeIndex);
    const int window = UsableWindow(estimator.own.window);
    // The form is bits 1-2 of the options: 0x4 & 0x6 = 4, shifted to 2, is decibels, while 0x6
    // gives 3 and stays linear.
    const bool decibels = (estimator.own.options & AmplitudeFormMask) >> 1 == DecibelForm;
    if (decibels) {
        Fft_AmplitudeDbAtBin(*estimator.fft, voltsPerDiv, window, bin, estimate.amplitude);
    } else {
        Fft_AmplitudeAtBin(*estimator.fft, voltsPerDiv, window, bin, estimate.amplitude);
    }
    // A bin is a 10,000th of the sample rate wide: bin 100 at 1,000,000 samples a second is 10
    // kHz.
    estimate.frequency = bin == 0 ? -1 : static_cast<float>(bin) * estimator.sampleRate / FftLength;
}

// One step of a channel's estimate, called with `EstimatorLock` held. A pending start is prepared
// first and then goes on to the current record in the same call.
void Hw_RunFreqEstimateChannel(FreqEstimator& estimator, ChannelEstimate& estimate) {
    const bool starting = estimate.state.test(EstimateBit::StartPending);
    if (starting) {
        // `StartPending` stays set after a refusal, so the channel is refused again at each run
        // until a new request brings the right length. `Ready` is raised as well because the
        // reader tests it before `Failed`.
        if (estimator.recordLength != FftLength) {
            // A refusal is no result: it reads as failed, not as the values of an earlier estimate.
            estimate.state.raise(EstimateBit::Ready | EstimateBit::Refused | EstimateBit::Failed);
            return;
        }
        const DisplayRecord& record = AcqDisplayRecords[static_cast<std::size_t>(estimate.channel)];
        estimate.record = &record;
        estimate.offset = GroundCode(record.position) - CentreCode;
        // Counting from 0 makes the divisor of the first fold 1, which overwrites whatever mean an
        // earlier run left.
        estimate.spectra = 0;
        estimate.state.clear(EstimateBit::StartPending);
        estimate.state.raise(EstimateBit::Running);
        // The object was created for another length, so it has to be set before the first
        // transform.
        Fft_SetLength(*estimator.fft, FftMode10k, FftMode10k);
    }
    // A one-shot estimate that is done stops here; its result stays readable.
    if (!estimate.state.test(EstimateBit::Running)) return;
    // A record with too few samples is skipped without being counted, and the estimate goes on
    // with the next one.
    if (Acq_SamplesOf(*estimate.record).size() < FftLength) return;

    Fft_Run(*estimator.fft, UsableWindow(estimator.own.window), Acq_SamplesOf(*estimate.record).data(),
            estimate.offset);
    constexpr std::size_t Half = FftLength / 2;
    // `spectrum` holds 10,000 values: the newest spectrum in the first 5000, the running mean in
    // the last 5000.
    const std::span<float> newest = std::span(estimate.spectrum).first(Half);
    const std::span<float> mean = std::span(estimate.spectrum).subspan(Half);
    // The transform gives 5001 bins; the last, at half the sample rate, is left out.
    Fft_PowerSpectrum(newest, std::span(estimator.output).first(Half));
    // Starting over at 1 avoids signed overflow, and the next fold then restarts the mean.
    estimate.spectra = estimate.spectra == std::numeric_limits<std::int32_t>::max() ? 1 : estimate.spectra + 1;
    // 0 gives 1 spectrum, 3 gives 8. The limit of 30 keeps the shift within a signed 32-bit value.
    const std::int32_t wanted = std::int32_t{1} << std::min<int>(estimator.own.averaging, 30);
    Fft_AverageSpectra(mean, newest, estimate.spectra, wanted);

    const bool everyAcquisition = estimator.own.options & Index(FreqOption::EveryAcquisition);
    if (!everyAcquisition && estimate.spectra != wanted) return;
    TakePeak(estimate, estimator, wanted > 1 ? mean : newest);
    // Written as a negation so that NaN counts as failed too, along with -1 and 0.
    estimate.state.set(EstimateBit::Failed, !(estimate.frequency > 0));
    if (!everyAcquisition) estimate.state.clear(EstimateBit::Running);
    estimate.state.raise(EstimateBit::Ready);
}

}  // namespace

std::unique_ptr<FreqRequest> Hw_NewFreqRequest() { return std::make_unique<FreqRequest>(); }

// Adds to the flags already set; it does not clear any.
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
    FreqEstimator& estimator = *FreqEstimatorShared;
    estimator.fft.reset(Fft_CreateObject(0, FftInput::Real, FftMode1000));
    if (!estimator.fft) platform::Fatal("no memory for the frequency estimate");
    estimator.input.resize(FftLength);
    estimator.output.resize(FftLength / 2 + 1);
    // The engine keeps bare pointers into these vectors, so they must not be resized afterwards.
    estimator.fft->input = estimator.input.data();
    estimator.fft->output = estimator.output.data();
    for (int channel = 0; channel < MaxChannels; ++channel) {
        ChannelEstimate& estimate = estimator.channels[static_cast<std::size_t>(channel)];
        estimate.channel = channel;
        estimate.spectrum.resize(FftLength);
    }
    FreqEstimatorShared->own.flags.raise(FreqRequestFlag::Enabled);
}

// Takes over a new request, if there is one, and otherwise leaves a running estimate undisturbed.
void Hw_StartFreqEstimate(FreqEstimator& estimator, FreqRequest& request) {
    const std::scoped_lock lock(EstimatorLock);
    FreqRequest& own = estimator.own;
    if (!own.flags.test(FreqRequestFlag::Enabled)) return;
    own.flags.raise(request.flags);
    // With `KeepFlags` the `New` flag stays in the request, so the estimate starts afresh at each
    // call.
    if (!(request.options & Index(FreqOption::KeepFlags))) request.flags = {};
    if (!own.flags.test(FreqRequestFlag::New)) return;

    own.averaging = request.averaging;
    own.channels = request.channels;
    own.window = request.window;
    own.options = request.options;
    // Rate and length are those planned for the coming acquisition, and they hold for the whole
    // estimate.
    estimator.sampleRate = Acq_LookupSampleRate(AcqCtrlImages.plannedColumn, MainTimebase.index);
    estimator.recordLength = AcqCtrlImages.plannedPoints;
    for (ChannelEstimate& estimate : estimator.channels) {
        estimate.state.set(EstimateBit::Selected, HasChannel(own.channels, estimate.channel));
        // Dropping `Ready` makes readers see `NotReady` instead of the previous request's result.
        estimate.state = estimate.state & (EstimateBit::Selected | EstimateBit::Refused);
        estimate.state.raise(EstimateBit::StartPending);
    }
    own.flags.clear(FreqRequestFlag::New);
}

void Hw_RunFreqEstimator(FreqEstimator& estimator) {
    // Held during the transforms, so a reader may wait for them.
    const std::scoped_lock lock(EstimatorLock);
    if (!estimator.own.flags.test(FreqRequestFlag::Enabled)) return;
    for (ChannelEstimate& estimate : estimator.channels) {
        if (estimate.state.test(EstimateBit::Selected)) Hw_RunFreqEstimateChannel(estimator, estimate);
    }
}

// Writes `frequency` and `amplitude` only when it returns `Copied`; otherwise the caller's values
// stay as they were.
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
