// The thresholds of the digital channels, one a pod of four: the knob's steps and the logic-family presets.
#pragma once

#include <string>

#include "scope/storage/setup/la_settings.h"

// Which knob steps a threshold takes: those of the serial-bus lines, of up to 1 V a step, or those of the pods'
// own menus, of up to 9 V a step. A preset action sets the pod to its preset.
enum class ThresholdAction : unsigned char { LineKnob, PodKnob, Preset };

// The threshold of the channel's pod: a knob step (the user's value, preset User) or the pod's preset. False when
// nothing changed.
bool La_SourceThresholdStep(int step, int channel, ThresholdAction action);
// The volts of the pod's preset; the user's value for User, and 0 V for a choice that names none.
float La_PodPresetThreshold(int pod);
// Chooses the pod's preset and applies it.
void La_ThresholdPresetKey(int pod, int preset);
// The name of a preset: "User", "TTL", "5.0V CMOS" ...
std::string La_ThresholdPresetName(int preset);
