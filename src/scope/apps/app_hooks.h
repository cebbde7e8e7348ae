// The places where the base calls every analysis application: start-up, the default setup, a restored backup and the
// turn of the UI thread. Each application adds its line to each.
#pragma once

void App_Start();
void App_ResetState();
void App_NormaliseRestoredSettings();
void App_ServiceRuns();

// The applications that the instrument has built in, by their number in the application list.
enum class BuiltInApp : int { TimedSaving = 2, DataLog = 3, FrequencyResponse = 4, Impedance = 9 };
void App_StartBuiltIn(BuiltInApp app);
