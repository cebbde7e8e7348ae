// The calibration of the CAL output's levels against a bench multimeter on the serial adapter.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "scope/ui/menu_ids.h"

struct CalLevelDef {
    const char* name;
    float target;     // volts
    float tolerance;  // volts
    float overRange;  // what the meter's over-range reply stands for
};
extern const std::array<CalLevelDef, 19> CalLevelDefs;

// The level that the service page puts on the CAL output.
inline int CalLevelIndex = 18;

// The handler of its key. 0 when every level was brought within its tolerance; -1 when the meter is missing or
// does not answer, -2 when a level does not converge. The stored levels stay unless it succeeds.
int AutoCAL(SideMenu menu, int key);

struct SerialPort;
// Brings one level within its tolerance on the meter, reading after reading. 0, -1 when the meter does not answer,
// -2 when the level does not converge.
int Cal_DmmCalibrateLevel(SerialPort& port, int level);

// The row of the meter's identity: the first of the known models named in the reply.
std::optional<int> Cal_MeterModel(std::string_view identity);

// What a meter's reading reply means at a level: a number, or the over-range value with the sign of the reply.
std::optional<float> Cal_ParseMeterReading(std::string_view reply, float overRange);

// The next DAC code of a level from its readings: a secant through the first two, then steps of the slope.
struct LevelSearch {
    int code;
    int high, low;
    int readings = 0;
    int firstCode = 0;
    float firstReading = 0;
};
// Returns false when the reading is within the tolerance.
bool Cal_NextLevelCode(LevelSearch& search, int level, float reading);
