// One CAL level brought onto its target against a meter on the serial adapter, whose readings the test gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "platform/clock.h"
#include "scope/acq/handshake.h"
#include "scope/calibration/cal_output.h"
#include "scope/calibration/cal_tables.h"
#include "scope/calibration/serial_port.h"
#include "unit/sim/capture_rig.h"
#include "unit/temporary_root.h"

namespace {

// Answers each reading query with the next of its readings, and nothing else.
class ScriptedMeter : public platform::Device {
public:
    explicit ScriptedMeter(std::vector<float> readings) : readings_(std::move(readings)) {}

    long write(std::span<const std::uint8_t> bytes, std::uint32_t /*position*/) override {
        if (std::string(bytes.begin(), bytes.end()) == ":VAL?\n" && answered_ < readings_.size())
            reply_ = Format("%+.6f\n", readings_[answered_++]);
        return std::ssize(bytes);
    }
    long read(std::span<std::uint8_t> bytes, std::uint32_t /*position*/) override {
        if (reply_.empty()) return 0;
        bytes[0] = static_cast<std::uint8_t>(reply_.front());
        reply_.erase(0, 1);
        return 1;
    }
    int command(std::uint32_t /*code*/, std::uint32_t /*value*/) override { return 0; }

    std::size_t answered() const { return answered_; }

private:
    std::vector<float> readings_;
    std::size_t answered_ = 0;
    std::string reply_;
};

class CalLevel : public testing::Test, public CaptureRig {
protected:
    void SetUp() override {
        platform::InstallBoard(board);
        Acq_BecomeServer();
        // Each reading waits for the output to settle; the test does not.
        platform::SetClockSpeed(1000);
    }
    void TearDown() override {
        platform::SetClockSpeed(1);
        CalLevelTable = DefaultCalLevelTable;
    }

private:
    TemporaryRoot root_;
};

constexpr int ZeroVoltLevel = 18;  // within 9 uV of 0 V
constexpr int ReadingsPerLevel = 80;

// Readings that never settle, alternately above and below, then `last`.
std::vector<float> Wandering(float last) {
    std::vector<float> readings;
    for (int reading = 1; reading < ReadingsPerLevel; ++reading) readings.push_back(reading % 2 ? 0.001f : -0.001f);
    readings.push_back(last);
    return readings;
}

TEST_F(CalLevel, ALevelThatSettlesOnItsLastReadingIsCalibrated) {
    const struct {
        float last;
        int result;
    } cases[] = {{0.000002f, 0}, {0.002f, -2}};
    for (const auto& c : cases) {
        ScriptedMeter meter(Wandering(c.last));
        SerialPort port{.device = &meter};
        EXPECT_EQ(Cal_DmmCalibrateLevel(port, ZeroVoltLevel), c.result) << c.last;
        EXPECT_EQ(meter.answered(), std::size_t{ReadingsPerLevel}) << c.last;
    }
}

}  // namespace
