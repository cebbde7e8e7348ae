// The statistics step of the settings pass: what it asks of the measurements, and how the request reaches them.
#include <gtest/gtest.h>

#include "scope/acq/engine_state.h"
#include "scope/acq/pass_steps.h"
#include "scope/acq/sample_record.h"
#include "scope/core/sample_snapshot.h"
#include "scope/horizontal/run_state.h"
#include "scope/measure/measure_settings.h"
#include "scope/measure/statistics.h"

namespace {

// A new weighting, or a reset, restarts the statistics; the same weighting again, or one of 0, which is never taken,
// leaves them running. A stopped record is published again to carry the restart.
TEST(MeasGate, ANewWeightingOrAResetRestartsTheStatistics) {
    const int savedWeighting = MeasSelection.statisticsWeighting;
    const RunMode savedRun = RunState;
    const struct {
        const char* name;
        int weighting;
        bool reset;
        RunMode run;
        bool restarts;
        std::uint32_t handedOn;
    } cases[]{
        {"same weighting", 256, false, RunMode::Stopped, false, 256},
        {"new weighting, running", 64, false, RunMode::Running, true, 64},
        {"new weighting, stopped", 16, false, RunMode::Stopped, true, 16},
        {"reset", 256, true, RunMode::Stopped, true, 256},
        {"weighting 0", 0, false, RunMode::Stopped, false, 256},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Meas_ResultHolder = Meas_NewStatControl();
        AcqRepublishRequest = false;
        MeasSelection.statisticsWeighting = test.weighting;
        RunState = test.run;
        if (test.reset) Meas_RequestStatisticsReset();
        Acq_UpdateMeasGate();
        AcqRequest.clear();
        EXPECT_EQ(Meas_ResultHolder.flags.test(MeasStatFlag::RestartUpdate), test.restarts);
        EXPECT_EQ(Meas_ResultHolder.weighting, test.handedOn);
        EXPECT_EQ(AcqRepublishRequest, test.restarts && test.run == RunMode::Stopped);
    }
    Meas_ResultHolder = Meas_NewStatControl();
    AcqRepublishRequest = false;
    MeasSelection.statisticsWeighting = savedWeighting;
    RunState = savedRun;
}

// The measurement thread takes the weighting with the restart, from the snapshot, and not from the settings, which
// may have moved on since.
TEST(MeasGate, TheSnapshotHandsOnTheWeightingOfTheRestart) {
    Meas_ResultHolder = Meas_NewStatControl();
    Meas_ResultHolder.weighting = 32;
    AcqSnapshotRequest.store(Snapshot::RestartStatistics);
    const SnapshotNews news = Sys_TakeSnapshot();
    Sys_ReleaseSnapshot(news);
    EXPECT_EQ(news.statisticsWeighting, 32u);
    EXPECT_FALSE(AcqSnapshotRequest.load().any());

    AcqSnapshotRequest.store(Snapshot::AllChannels);
    const SnapshotNews plain = Sys_TakeSnapshot();
    Sys_ReleaseSnapshot(plain);
    EXPECT_EQ(plain.statisticsWeighting, 0u) << "no restart, no weighting";
    Meas_ResultHolder = Meas_NewStatControl();
}

}  // namespace
