#include "scope/psu/psu_calibration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/files.h"
#include "scope/hw/presence.h"

namespace {

constexpr const char* PsuCalPath = "/home/dso/PWRCAL.dat";
constexpr std::string_view Uncalibrated = "[Uncalibrated]";

}  // namespace

PsuCalibrationRecord Psu_DefaultCalibration() {
    PsuCalibrationRecord record;
    for (PsuChannelCalibration& channel : record.channel) {
        std::ranges::copy(Uncalibrated, channel.status.begin());
        channel.factors.fill(1.0f);
    }
    return record;
}

float Psu_Factor(int output, int setting) {
    const int index = std::clamp(setting, LowestSetting, HighestSetting) - LowestSetting;
    const float factor = PsuCalibration.channel[output == 0 ? 0 : 1].factors[index];
    return std::isfinite(factor) && factor > 0 ? factor : 1.0f;
}

void Psu_LoadCalibration() {
    PsuCalibration = Psu_DefaultCalibration();
    if (!HwPresence.powerSupply) return;
    const auto bytes = platform::ReadFile(PsuCalPath);
    if (!bytes) return;
    std::memcpy(&PsuCalibration, bytes->data(), std::min(bytes->size(), sizeof PsuCalibration));
    for (PsuChannelCalibration& channel : PsuCalibration.channel) channel.status.back() = '\0';
}

bool Psu_SaveCalibration() {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&PsuCalibration);
    return platform::WriteFile(PsuCalPath, std::span(bytes, sizeof PsuCalibration));
}
