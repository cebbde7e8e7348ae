/*
 * Turns knob steps and preset choices into the threshold of a pod of four channels. A knob step is
 * looked up as volts and added to the threshold in force; a preset key stores its choice first and
 * then goes through the same function with the Preset action. Both ways end in La_SetPodThreshold.
 */
#include "scope/la/la_threshold.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "scope/la/la_layout.h"
#include "scope/seams/la_hooks.h"

namespace {

// The magnitude of knob steps 1 to 16, in volts.
constexpr std::array<float, 16> LineSteps{0.01f, 0.03f, 0.05f, 0.10f, 0.20f, 0.30f, 0.40f, 0.50f,
                                          0.60f, 0.60f, 0.70f, 0.70f, 0.80f, 0.80f, 1.00f, 1.00f};
constexpr std::array<float, 16> PodSteps{0.01f, 0.03f, 0.10f, 0.50f, 2.00f, 3.00f, 4.00f, 5.00f,
                                         6.00f, 7.00f, 8.00f, 9.00f, 9.00f, 9.00f, 9.00f, 9.00f};
constexpr float Hundredth = 0.01f;

// Steps beyond 16 count as 16, and the sign is put back after the lookup: a LineKnob step of 3
// gives 0.05 V, a PodKnob step of -20 gives -9 V.
float StepVolts(int step, ThresholdAction action) {
    if (step == 0) return 0;
    const auto& table = action == ThresholdAction::LineKnob ? LineSteps : PodSteps;
    const float magnitude = table[static_cast<std::size_t>(std::min(std::abs(step), 16) - 1)];
    return step > 0 ? magnitude : -magnitude;
}

}  // namespace

float La_PodPresetThreshold(int pod) {
    const int preset = LaSettingsBlock.thresholdPreset[static_cast<std::size_t>(std::clamp(pod, 0, 3))];
    if (preset == 0) return LaSettingsBlock.userThreshold;
    return preset > 0 && preset < static_cast<int>(ThresholdPresets.size()) ? ThresholdPresets[preset] : 0.0f;
}

bool La_SourceThresholdStep(int step, int channel, ThresholdAction action) {
    if (channel < 0 || channel >= MaxDigitalChannels) return false;
    const int pod = channel / 4;
    if (action == ThresholdAction::Preset) {
        La_SetPodThreshold(pod, LaSettingsBlock.thresholdPreset[pod], LaSettingsBlock.userThreshold);
        return true;
    }
    const float now = La_ThresholdVolts(channel);
    float next = std::clamp(now + StepVolts(step, action), LeastThreshold, MostThreshold);
    // Just below 0 is 0.
    if (next > -Hundredth && next <= 0) next = 0;
    // At a limit the clamp gives the old value back, so the pod keeps its preset.
    if (next == now) return false;
    La_SetPodThreshold(pod, 0, next);
    return true;
}

void La_ThresholdPresetKey(int pod, int preset) {
    if (pod < 0 || pod >= DigitalPodCount || preset < 0 || preset >= static_cast<int>(ThresholdPresets.size())) return;
    LaSettingsBlock.thresholdPreset[pod] = static_cast<std::uint8_t>(preset);
    // The callee divides the channel by 4 again: pod 2 gives channel 8, and that pod 2.
    La_SourceThresholdStep(0, 4 * pod, ThresholdAction::Preset);
}
