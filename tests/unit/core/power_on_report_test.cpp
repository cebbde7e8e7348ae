#include "scope/core/power_on_report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The report is composed once a process: this one composition shows the module lines in front, the pass line, the
// two lines of the previous run's failure records, and a failure that keeps the report on the screen.
TEST(PowerOnReport, ModuleLinesComeFirstAndFailureRecordsAddTheirTwoLines) {
    Sys_AppendModuleInstalled("DMM");
    StartupFailureRecordFlag = true;
    Sys_ComposePowerOnReport();
    StartupFailureRecordFlag = false;
    const std::string text(Sys_StatusText());
    EXPECT_EQ(text,
              "<L>DMM module installed."
              "<L>Power on test all passed."
              "<L><C9><S1><C0><L><C9><S2><C0><E>");
}

}  // namespace
