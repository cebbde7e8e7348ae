// The calibration of the EXT trigger level with a function generator on the serial adapter.
#pragma once

// The entry of a TrigLevelCalTable row that the trigger coupling and noise reject choose.
int Cal_TrigLevelEntry();

// The handler of its key: 0, or -1 when refused (four channels, a stopped acquisition, no generator) or when a step
// failed, which leaves the stored table as it was. At the factory level the instrument programs the generator.
int TriggerCal();
