// The analog side of the board: what the relays, amplifiers, DACs and converters make of the signals at the inputs.
// It knows only the words that were sent to their devices.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/board/devices.h"
#include "sim/capture/sources.h"
#include "sim/capture/waveform.h"

namespace sim {

inline constexpr int ChannelCount = 4;
inline constexpr int ExtInput = ChannelCount;  // the inputs are the channels and this

// A channel as its converter sees it: code = zeroCode + codesPerVolt x waveform + noise.
struct ChannelPath {
    std::shared_ptr<const Waveform> waveform;
    double codesPerVolt = 0;
    double zeroCode = 0;
    double noise = 0;  // codes rms
};

// The external trigger input and its comparator, in volts.
struct ExtPath {
    Shape shape;
    double level = 0;
    double hysteresis = 0;
};

// The errors of one front end, for the calibration to find.
struct Fault {
    double gain = 1;
    double offset = 0;            // volts at the input
    double converterNoise = 0.4;  // codes rms; enough to dither the mean of many samples
};

class FrontEnd {
public:
    FrontEnd();

    void connect(int input, Source source) { inputs_[input].source = std::move(source); }
    const Source& source(int input) const { return inputs_[input].source; }
    Fault& fault(int input) { return inputs_[input].fault; }
    // What the board's temperature does to a channel's offset, in volts at the input.
    void setDrift(int channel, double volts) { inputs_[channel].drift = volts; }

    void writeControl(std::uint32_t word);
    bool writeStateControl(std::uint32_t word);
    void writeAmplifier(int channel, std::uint32_t word) { amplifiers_[channel] = word; }
    void writeConverter(int converter, std::uint32_t word);

    double calOutputVolts() const;
    // The probe-compensation terminal runs at a 20 MHz clock divided by the divider plus one, high for `percent` of
    // each period; a duty outside 1..99 gives the even square wave.
    void writeProbeCompDivider(std::uint32_t divider);
    void writeProbeCompDuty(std::uint32_t percent);
    ChannelPath channel(int channel);
    ExtPath ext() const;

private:
    struct Input {
        Source source;
        Fault fault;
        double drift = 0;
    };
    // A channel's filtered signal, kept for as long as what it was made from stays the same.
    struct Filtered {
        std::shared_ptr<const Shape> source;
        bool acCoupled = false;
        double bandwidth = 0;
        std::shared_ptr<const Waveform> waveform;
    };
    struct Core {
        std::uint32_t offsetTrim = 0;
        std::uint32_t gainTrim = 0;
    };

    int dac(platform::io::StateControl control) const { return dacs_[static_cast<std::size_t>(control)]; }
    std::shared_ptr<const Shape> signalAt(int input) const;
    std::shared_ptr<const Waveform> filtered(int channel, double bandwidth);

    std::array<Input, ChannelCount + 1> inputs_;
    std::array<Filtered, ChannelCount> filtered_;
    std::uint32_t control_ = 0;
    std::array<std::int16_t, platform::io::StateControlCount> dacs_{};
    std::array<std::uint32_t, ChannelCount> amplifiers_{};
    std::array<Core, ChannelCount> cores_;
    void shapeProbeComp();
    void shapeCalOutput();
    // The calibration output's level, made again only when it changes: a new shape is a new signal to all that
    // follows.
    std::shared_ptr<const Shape> calOutput_;
    std::uint32_t probeCompDivider_ = 0;
    std::uint32_t probeCompDuty_ = 0;
    std::shared_ptr<const Shape> probeComp_;
};

}  // namespace sim
