// The generator's output calibration against a bench multimeter, and its report.
#pragma once

#include <string>

// Calibrates output 1 (0), output 2 (1) or both (2). 0 after a run that got past the meter's set-up, -1 before.
int Awg_CalRunWithMeter(int selection);

// The report of the calibration image, comma separated; and its file.
std::string Awg_CalReportText();
void Awg_CalWriteReport();
