// Which entries the measurement source lists offer. The codes are 0..3 CH1..CH4, 8 math and 9..24 D0..D15.
#pragma once

bool Chan_IsAnalogOrMathSource(int code);
bool Chan_IsAnySource(int code);
