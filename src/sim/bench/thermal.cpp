/*
 * Works out a simulated temperature from the clock whenever the sensor is read or the bench
 * command runs; nothing moves in the background. Both paths go through follow(), which also passes
 * the resulting offset drift to the front end. The drift therefore changes only when somebody asks
 * for the temperature.
 */
#include "sim/bench/thermal.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "base/text.h"
#include "platform/board/devices.h"

namespace sim {
namespace {

constexpr double StartDegrees = 38;      // the instrument has long been warm
constexpr double ReferenceDegrees = 38;  // where the offsets have no drift
constexpr int StepsPerDegree = 128;
constexpr double DriftSettle = 0.01;  // degrees: a smaller change leaves the front end alone
// Volts at the input per degree, by channel; CH4 does not drift.
constexpr std::array<double, ChannelCount> DriftPerDegree{0.2e-3, -0.15e-3, 0.1e-3, 0};

class ThermalModel : public platform::Device {
public:
    ThermalModel(Board& board, CaptureFpga& fpga, CaptureFpga::Clock clock) : fpga_(fpga), clock_(std::move(clock)) {
        board.attach(platform::SensorDevice, *this);
        board.addCommand("temperature", [this](Arguments words) { return command(words); });
    }

    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        std::uint16_t reading = 0;
        if (code != platform::SensorReadRequest || argument.size() != sizeof reading) return -1;
        const double degrees = follow();
        // In 1/128 degree: 38 degrees is 4864, and -1 degree is -128, which becomes 0xFF80 in 16
        // bits before the status bits are set. The command's limits keep the value within 16 bits.
        reading = static_cast<std::uint16_t>(std::lround(degrees * StepsPerDegree)) | platform::SensorStatusBits;
        std::memcpy(argument.data(), &reading, sizeof reading);
        return 0;
    }

private:
    double degreesAt(double now) const {
        if (rate_ <= 0) return target_;
        // The rate is per minute and the clock in seconds. From 38 towards 50 at 6 a minute, 30 s
        // give 41; min and max stop the ramp at its target. A rate of 0 jumps there at once.
        const double moved = rate_ * (now - since_) / 60;
        return target_ > from_ ? std::min(from_ + moved, target_) : std::max(from_ - moved, target_);
    }

    // The temperature now, with the drift that it brings.
    double follow() {
        const std::scoped_lock lock(lock_);
        const double degrees = degreesAt(clock_());
        if (std::abs(degrees - applied_) >= DriftSettle) {
            // Moved only when the drift is applied, so small steps add up: after 38, a reading of
            // 38.008 changes nothing and 38.012 does.
            applied_ = degrees;
            fpga_.changeFrontEnd([&](FrontEnd& frontEnd) {
                for (int channel = 0; channel < ChannelCount; ++channel) {
                    // At 48 degrees CH1 drifts by 0.2 mV * 10 = 2 mV.
                    frontEnd.setDrift(channel, DriftPerDegree[channel] * (degrees - ReferenceDegrees));
                }
            });
        }
        return degrees;
    }

    Reply command(Arguments words) {
        if (words.empty()) return Ok(Format("%.3f", follow()));
        const auto degrees = ParseReal(words[0]);
        std::optional<double> rate = 0;
        if (words.size() == 2 && words[1].starts_with("rate=")) rate = ParseReal(words[1].substr(5));
        if (!degrees || !rate || words.size() > 2 || *degrees < -40 || *degrees > 125 || *rate < 0) {
            return Error("temperature DEGREES [rate=DEGREES_PER_MINUTE], within -40..125");
        }
        {
            const std::scoped_lock lock(lock_);
            const double now = clock_();
            // The new ramp starts where the old one is now, so this must be worked out before the
            // target and rate are replaced.
            from_ = degreesAt(now);
            since_ = now;
            target_ = *degrees;
            rate_ = *rate;
        }
        // Outside the block above, because follow() takes the same mutex.
        follow();
        return Ok();
    }

    CaptureFpga& fpga_;
    CaptureFpga::Clock clock_;
    std::mutex lock_;  // for what follows
    double from_ = StartDegrees, target_ = StartDegrees, rate_ = 0, since_ = 0;
    // Equal to the starting temperature and free of drift, so the front end needs no change at
    // first.
    double applied_ = ReferenceDegrees;
};

}  // namespace

void AttachThermalModel(Board& board, CaptureFpga& fpga, CaptureFpga::Clock clock) {
    board.add<ThermalModel>(board, fpga, std::move(clock));
}

}  // namespace sim
