// The output calibration of the generator: the corrections of each output's level codes.
#pragma once

#include "scope/awg/awg_words.h"

// The corrections at the output's present amplitude and offset; 0 without calibration data.
AwgLevelCorrections Awg_LevelCorrections(int output);
