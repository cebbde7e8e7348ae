/*
 * Works out what each converter and the external trigger comparator see, from the words sent to
 * the relays, amplifiers, DACs and converters. The write methods mostly just store a word;
 * channel() and ext() combine the stored state with the connected source when asked. The
 * calibration and probe-compensation outputs are signals too, reshaped as soon as a word bears on
 * them. Shapes are shared and not altered once made, and filtered() knows a new signal by its new
 * pointer. The class has no lock of its own, so its user must keep calls apart.
 */
#include "sim/capture/front_end.h"

#include <algorithm>
#include <cmath>

#include "base/casts.h"

namespace sim {
namespace {

namespace adc = platform::adc;
namespace dvga = platform::dvga;
namespace io = platform::io;
using io::StateControl;

constexpr double CentreCode = 128;
constexpr double CodesPerDivision = 25;
constexpr double AcCorner = 10;        // Hz
constexpr double RejectCorner = 70e3;  // of the external input's filters

// Seconds by which each channel's signal arrives late.
constexpr std::array<double, ChannelCount> Skew{0, -50e-12, -30e-12, 160e-12};

constexpr std::array<double, 4> Attenuation{1, 10, 50, 500};

// The position DAC centres the trace at DacZero. It moves it by 5000 codes in `stepsUp` or `stepsDown` of its own.
constexpr int DacZero = 5800;
constexpr double DacSpanCodes = 5000;

struct AmplifierRange {
    dvga::Gain gain;
    double voltsPerDivision;
    double stepsUp;
    std::array<double, 4> stepsDown;  // by attenuator, which loads the DAC a little
};

// The last entry must stay the one with the least gain, since RangeOfAmplifier() falls back on it.
constexpr std::array<AmplifierRange, 5> AmplifierRanges{{
    {dvga::Gain::Mv2, 2e-3, 8544, {8544, 8544, 8544, 8544}},
    {dvga::Gain::Mv5, 5e-3, 20996, {21476, 21484, 21484, 21484}},
    {dvga::Gain::Mv10, 10e-3, 41015, {41992, 41992, 41992, 41992}},
    {dvga::Gain::Mv20, 20e-3, 82031, {83984, 83984, 83984, 83930}},
    {dvga::Gain::Mv40, 40e-3, 164062, {164062, 164062, 164062, 164062}},
}};

// A code that is not listed gives the least gain.
const AmplifierRange& RangeOfAmplifier(std::uint32_t word) {
    const auto range = std::ranges::find(AmplifierRanges, dvga::Gain{dvga::GainField.get(word)}, &AmplifierRange::gain);
    return range == AmplifierRanges.end() ? AmplifierRanges.back() : *range;
}

double BandwidthOfAmplifier(std::uint32_t word) {
    switch (dvga::Bandwidth{dvga::BandwidthField.get(word)}) {
    case dvga::Bandwidth::MHz20: return 20e6;
    case dvga::Bandwidth::MHz100: return 100e6;
    case dvga::Bandwidth::MHz200: return 200e6;
    default: return 300e6;
    }
}

// A source's noise is white, and stated for this bandwidth.
constexpr double NoiseBandwidth = 100e6;

// 1 at the nominal trim of 256.
double TrimmedGain(std::uint32_t trim) { return 1278.0 / (trim + 1022); }
// Codes.
double TrimmedOffset(std::uint32_t trim) { return (trim % 2 ? -0.1 : 0.1) * (trim / 2); }

// The external comparator's level: what its DAC reads at 0 V on each path, and the steps per volt of its two DACs.
constexpr int ExtZeroDc = 289, ExtZeroAc = 2, ExtZeroHfReject = 64;
constexpr double ExtLevelSteps = 4920, ExtPositionSteps = 1500;
constexpr double ExtHysteresis = 0.04, ExtNoiseRejectHysteresis = 0.1;

}  // namespace

// calOutput_ and probeComp_ must exist before signalAt() is first asked, as it hands them out. The
// duty is still 0, out of range, so the terminal starts as an even 20 MHz square wave.
FrontEnd::FrontEnd() {
    shapeCalOutput();
    for (int channel = 0; channel < ChannelCount; ++channel) connect(channel, DefaultSource(channel));
    connect(ExtInput, DefaultSource(0));
    writeProbeCompDivider(0);
}

void FrontEnd::writeControl(std::uint32_t word) {
    control_ = word;
    shapeCalOutput();
}

bool FrontEnd::writeStateControl(std::uint32_t word) {
    const std::uint32_t number = io::StateNumber.get(word);
    if (number >= dacs_.size()) return false;
    dacs_[number] = static_cast<std::int16_t>(io::StateValue.getSigned(word));
    shapeCalOutput();
    return true;
}

void FrontEnd::shapeCalOutput() {
    const double volts = calOutputVolts();
    // The old shape is kept while the level is the same, because a new pointer would make
    // filtered() work everything out again.
    if (!calOutput_ || calOutput_->knots.front().volts != volts)
        calOutput_ = std::make_shared<const Shape>(ConstantShape(volts));
}

void FrontEnd::writeConverter(int converter, std::uint32_t word) {
    for (int half = 0; half < 2; ++half) {
        Core& core = cores_[2 * converter + half];
        if (adc::Address.get(word) == adc::OffsetAddress[half]) core.offsetTrim = adc::Trim.get(word);
        if (adc::Address.get(word) == adc::GainAddress[half]) core.gainTrim = adc::Trim.get(word);
    }
}

double FrontEnd::calOutputVolts() const {
    const int code = dac(StateControl::CalOutput);
    return io::CalLowRange.get(control_) ? (code - 140) / 109000.0 : (code - 115) / 10700.0;
}

void FrontEnd::writeProbeCompDivider(std::uint32_t divider) {
    probeCompDivider_ = divider;
    shapeProbeComp();
}

void FrontEnd::writeProbeCompDuty(std::uint32_t percent) {
    probeCompDuty_ = percent;
    shapeProbeComp();
}

void FrontEnd::shapeProbeComp() {
    constexpr double DividerClock = 20e6;  // Hz
    constexpr std::uint32_t EvenDuty = 50, LeastDuty = 1, MostDuty = 99;
    const std::uint32_t duty = probeCompDuty_ >= LeastDuty && probeCompDuty_ <= MostDuty ? probeCompDuty_ : EvenDuty;
    // Adding one as a double keeps the largest divider from wrapping to zero. A divider of 19999
    // gives 1 kHz.
    probeComp_ = ProbeCompShape(DividerClock / (static_cast<double>(probeCompDivider_) + 1), duty);
}

std::shared_ptr<const Shape> FrontEnd::signalAt(int input) const {
    const Source& source = inputs_[input].source;
    if (source.probeComp) return probeComp_;
    return source.shape ? source.shape : calOutput_;
}

std::shared_ptr<const Waveform> FrontEnd::filtered(int channel, double bandwidth) {
    const auto source = signalAt(channel);
    const bool acCoupled = io::AcCoupled(channel).get(control_);
    Filtered& kept = filtered_[channel];
    // The kept pointer also holds the old shape alive, so a new one cannot turn up at the same
    // address and pass for it.
    if (kept.source != source || kept.acCoupled != acCoupled || kept.bandwidth != bandwidth) {
        Shape shape = acCoupled ? LowPass(HighPass(*source, AcCorner), bandwidth) : LowPass(*source, bandwidth);
        shape.origin += Skew[channel];
        kept = {source, acCoupled, bandwidth, std::make_shared<const Waveform>(std::move(shape))};
    }
    return kept.waveform;
}

ChannelPath FrontEnd::channel(int channel) {
    const Input& input = inputs_[channel];
    const Core& core = cores_[adc::CoreOfChannel[channel]];
    const AmplifierRange& range = RangeOfAmplifier(amplifiers_[channel]);
    const std::uint32_t attenuator = io::AttenuatorField(channel).get(control_);
    const double bandwidth = BandwidthOfAmplifier(amplifiers_[channel]);

    const double gain = input.fault.gain * TrimmedGain(core.gainTrim);
    // At 10 mV per division behind the attenuation of 10 this is 250 codes per volt, with a gain
    // of 1.
    const double codesPerVolt = gain * CodesPerDivision / (range.voltsPerDivision * Attenuation[attenuator]);
    const int steps = dac(io::PositionControl[channel]) - DacZero;
    // At Mv10, a DAC of 6620 is 820 steps up and moves the trace by about 100 codes; 4980, as many
    // steps down, moves it by about 98.
    const double position = gain * steps * DacSpanCodes / (steps >= 0 ? range.stepsUp : range.stepsDown[attenuator]);
    const double sourceNoise = input.source.noise * codesPerVolt * std::sqrt(bandwidth / NoiseBandwidth);
    // Offset and drift are volts at the input and so are scaled; position and trim are codes
    // already. The two noises are independent, hence the root of the sum of squares.
    return {.waveform = filtered(channel, bandwidth),
            .codesPerVolt = codesPerVolt,
            .zeroCode = CentreCode + position + (input.fault.offset + input.drift) * codesPerVolt +
                        TrimmedOffset(core.offsetTrim),
            .noise = std::hypot(input.fault.converterNoise, sourceNoise)};
}

ExtPath FrontEnd::ext() const {
    const auto signal = signalAt(ExtInput);
    const io::ExtFilter filter{io::ExtFilterField.get(control_)};
    ExtPath path;
    // Holds for the two high-pass paths. A filter setting outranks the coupling bit, which counts
    // only when neither reject filter is chosen.
    int zero = ExtZeroAc;
    if (filter == io::ExtFilter::LfReject) {
        path.shape = HighPass(*signal, RejectCorner);
    } else if (filter == io::ExtFilter::HfReject) {
        path.shape = LowPass(*signal, RejectCorner);
        zero = ExtZeroHfReject;
    } else if (io::ExtDcCoupled.get(control_)) {
        path.shape = *signal;
        zero = ExtZeroDc;
    } else {
        path.shape = HighPass(*signal, AcCorner);
    }
    // On the DC path a level DAC of 2749 with the position DAC at 0 gives 0.5 V.
    const double level =
        (dac(StateControl::ExtLevel) - zero) / ExtLevelSteps + dac(StateControl::ExtPosition) / ExtPositionSteps;
    const Fault& fault = inputs_[ExtInput].fault;
    // The signal is left as it stands at the input, so the errors are undone on the level instead:
    // with a gain of 1.25 and an offset of 0.1 V, 0.5 V becomes 0.3 V, and (0.3 + 0.1) x 1.25 is
    // 0.5.
    path.level = level / fault.gain - fault.offset;
    path.hysteresis = io::ExtSensitive.get(control_) ? ExtHysteresis : ExtNoiseRejectHysteresis;
    return path;
}

}  // namespace sim
