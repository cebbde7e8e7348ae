// The generator's output calibration data.
#include "scope/awg/awg_calibration.h"

AwgLevelCorrections Awg_LevelCorrections(int) { return {}; }
