#include "scope/math/spectrum_plan.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "base/casts.h"
#include "scope/acq/rate_tables.h"
#include "scope/calibration/cal_tables.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_process.h"
#include "scope/ui/menu.h"
#include "scope/ui/value_entry.h"

namespace {

constexpr int Column1GSa = 21;

SpecSamplingPlanRecord FreshPlan() {
    Spec_InitSamplingPlan();
    return SpecSamplingPlan;
}

TEST(SpectrumPlan, TheRateColumnFallsWithTheRow) {
    SpecSamplingPlanRecord plan = FreshPlan();
    EXPECT_EQ(plan.column, SpecNoColumn);
    Spec_LoadRateColumn(plan, Column1GSa);
    const SpecRateColumn& rows = plan.list;
    for (int row = 0; row <= 6; ++row) EXPECT_EQ(RateTable[rows[static_cast<std::size_t>(row)]], 1e9f) << row;
    EXPECT_EQ(RateTable[rows[7]], 500e6f);
    EXPECT_EQ(RateTable[rows[8]], 200e6f);
    EXPECT_EQ(RateTable[rows[9]], 100e6f);
}

// The plan keeps the column it loaded until an index of another step of the cycle asks for another one.
TEST(SpectrumPlan, TheColumnIsLoadedWhenTheStepChanges) {
    SpecSamplingPlanRecord plan = FreshPlan();
    ASSERT_TRUE(Spec_PlanFor(plan, Column1GSa, 25e6f, 25e3f));
    EXPECT_EQ(plan.column, 21);
    plan.list[0] = 0;  // a column loaded again would overwrite this
    ASSERT_TRUE(Spec_PlanFor(plan, Column1GSa - 3, 25e6f, 25e3f));
    EXPECT_EQ(plan.list[0], 0) << "the same step of the cycle";
    ASSERT_TRUE(Spec_PlanFor(plan, Column1GSa + 1, 25e6f, 25e3f));
    EXPECT_EQ(plan.column, 22);
    EXPECT_EQ(RateTable[plan.list[0]], 500e6f);
}

// The plan puts the new rate on the edited state and the settings, and the grid that rate takes on both; the timebase
// row and record length go where the acquisition reads them.
TEST(SpectrumPlan, PlanningPutsTheGridOnTheEditedState) {
    SpecSamplingPlanRecord plan = FreshPlan();
    std::int8_t row = -1;
    RecordLength length = RecordLength::Points10M;
    plan.rowOut = &row;
    plan.lengthModeOut = &length;
    auto state = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, 0, 1000, 0);
    SpectrumSettingsRecord settings;
    settings.centre = 5e6f;
    settings.span = 2e6f;
    settings.start = 4e6f;
    settings.stop = 6e6f;
    settings.rbw = 2e3f;
    Spec_PlanSampling(*state, plan, settings, Column1GSa);
    EXPECT_EQ(settings.sampleRate, 50e6f) << "five times the 6 MHz stop, up to a row of the column";
    EXPECT_FLOAT_EQ(state->sampleRateNow, 50e6f);
    EXPECT_FLOAT_EQ(state->maxFrequency, 500e6f) << "half the column's nominal rate";
    EXPECT_FLOAT_EQ(state->span, 2e6f);
    EXPECT_FLOAT_EQ(state->centre, 5e6f);
    EXPECT_FLOAT_EQ(state->rbw, 2e3f);
    EXPECT_EQ(state->fftLengthK, 25u) << "25 thousand samples for 2 kHz";
    EXPECT_EQ(length, RecordLength::Points100k);
    EXPECT_EQ(plan.recordLength, 100'000u);
    EXPECT_TRUE(state->flags & SpecPlanAgain);
    EXPECT_FALSE(state->flags & SpecRbwOutOfReach);

    settings.rbw = 10;  // five million samples: the 100k record holds a fiftieth of them
    Spec_PlanSampling(*state, plan, settings, Column1GSa);
    EXPECT_TRUE(state->flags & SpecRbwOutOfReach);
    settings.rbw = 2e3f;
    Spec_PlanSampling(*state, plan, settings, Column1GSa);
    EXPECT_FALSE(state->flags & SpecRbwOutOfReach);
}

// Each step of the rate cycle samples at its own column's fastest rate: 1 GSa/s, 500 MSa/s, 250 MSa/s.
TEST(SpectrumPlan, TheNominalRateIsTheFastestOfTheStepsColumn) {
    for (const auto& [samplingIndex, nominal] : {std::pair{21, 1e9f}, std::pair{22, 500e6f}, std::pair{20, 250e6f}}) {
        SpecSamplingPlanRecord plan = FreshPlan();
        auto state = Spec_CreateState(SpecAllTraces, 0, 1000, 0);
        SpectrumSettingsRecord settings;
        settings.centre = 5e6f;
        settings.span = 2e6f;
        settings.stop = 6e6f;
        settings.rbw = 2e3f;
        Spec_PlanSampling(*state, plan, settings, samplingIndex);
        EXPECT_EQ(state->sampleRate, nominal) << samplingIndex;
    }
    EXPECT_FALSE(Acq_SpectrumRateColumn(RecordColumnCount));
}

// A span at its full-span preset follows the band of the new rate; a span set by hand stays, within the band.
TEST(SpectrumPlan, AFullSpanFollowsTheNewRate) {
    Spec_RegisterMenus();
    ValueEntryRecord& entry = Spec_SpanEntry();
    const int fullSpan = entry.listEntries - 1;
    for (const auto& [position, span] : {std::pair{fullSpan, 50e6f}, std::pair{fullSpan - 1, 2e6f}}) {
        entry.listPosition = position;
        auto state = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, 100e6f, 1000, 0);  // up to 50 MHz
        SpectrumSettingsRecord settings;
        settings.sampleRate = 80e6f;
        settings.span = 2e6f;
        settings.centre = 20e6f;
        settings.rbw = 100e3f;
        Spec_ApplySampling(*state, settings);
        EXPECT_FLOAT_EQ(state->span, span) << position;
        EXPECT_FLOAT_EQ(settings.span, span) << position;
    }
    entry.listPosition = 0;
}

// The open menu's keys of the grid's values are drawn again with the grid the new rate took.
TEST(SpectrumPlan, TheOpenMenusGridKeysAreDrawnAgain) {
    const SideMenu kept = MenuState.side;
    for (const auto& [menu, mask] : {std::pair{SideMenu::SpectrumFrequency, 0b1111u},
                                     std::pair{SideMenu::SpectrumBandwidth, 0b0110u}, std::pair{SideMenu::None, 0u}}) {
        MenuState.side = menu;
        SideItemRedrawMask = 0;
        auto state = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, 100e6f, 1000, 0);
        SpectrumSettingsRecord settings;
        settings.span = 2e6f;
        Spec_ApplySampling(*state, settings);
        EXPECT_EQ(SideItemRedrawMask & 0b11111u, mask) << Index(menu);
    }
    MenuState.side = kept;
    SideItemRedrawMask = 0;
}

// A bandwidth class beyond the known four, as a damaged calibration page can hold, is read as the first.
TEST(SpectrumPlan, TheBandwidthLimitFollowsTheModelsClass) {
    const Bandwidth kept = BandwidthClass;
    const std::array<std::pair<int, float>, 5> cases{{{0, 70e6f}, {1, 100e6f}, {2, 200e6f}, {3, 300e6f}, {4, 70e6f}}};
    for (const auto& [bandwidthClass, limit] : cases) {
        BandwidthClass = static_cast<Bandwidth>(bandwidthClass);
        EXPECT_FLOAT_EQ(Spec_BandwidthLimit(), limit) << bandwidthClass;
    }
    BandwidthClass = kept;
}

TEST(SpectrumPlan, TheSettingsGridIsLimitedByTheNewRate) {
    auto state = Spec_CreateState(SpecAllTraces | SpecMaxFollowsRate, 100e6f, 1000, 0);  // up to 50 MHz
    SpectrumSettingsRecord settings;
    settings.span = 80e6f;
    settings.rbw = 100e3f;
    settings.centre = 60e6f;
    Spec_ApplySampling(*state, settings);
    EXPECT_FLOAT_EQ(state->span, 50e6f);
    EXPECT_FLOAT_EQ(state->centre, 50e6f);
    EXPECT_FLOAT_EQ(state->rbw, 50e3f) << "the finest RBW of a 1000-point pass over the whole span";
    EXPECT_FLOAT_EQ(state->stop, 75e6f);
    EXPECT_TRUE(state->flags & SpecPlanAgain);
}

TEST(SpectrumPlan, TheRateIsTheSlowestRowAtFiveTimesTheStop) {
    struct Case {
        float stop, rate;
        int row;
    };
    // With an RBW that a 1000-point record reaches, the record stays short at the row of the rate.
    for (const Case c : {Case{25e6f, 200e6f, 8}, Case{20e6f, 100e6f, 9}, Case{1e9f, 1e9f, 0}}) {
        SpecSamplingPlanRecord record = FreshPlan();
        const auto plan = Spec_PlanFor(record, Column1GSa, c.stop, c.rate / 1000);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->rate, c.rate) << c.stop;
        EXPECT_EQ(plan->row, c.row + 3) << "even one thousand samples take the next decade while there is one";
    }
}

TEST(SpectrumPlan, TheRecordGrowsForTheRbwAndKeepsTheRate) {
    SpecSamplingPlanRecord record = FreshPlan();
    auto plan = Spec_PlanFor(record, Column1GSa, 20e6f, 25e3f);  // 100 MSa/s: 4000 samples
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->length, RecordLength::Points10k);
    EXPECT_EQ(plan->row, 12);
    EXPECT_EQ(plan->fftLengthK, 4u);
    EXPECT_FALSE(plan->rbwOutOfReach);

    plan = Spec_PlanFor(record, Column1GSa, 20e6f, 100);  // a million samples: a tenth of them at most
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->length, RecordLength::Points100k);
    EXPECT_EQ(plan->row, 15);
    EXPECT_EQ(plan->fftLengthK, 100u);
    EXPECT_TRUE(plan->rbwOutOfReach);
}

TEST(SpectrumPlan, TheSlowestRowsLeaveTheRecordShort) {
    SpecSamplingPlanRecord record = FreshPlan();
    const auto plan = Spec_PlanFor(record, Column1GSa, 0.01f, 0.001f);
    ASSERT_TRUE(plan);
    EXPECT_GT(plan->row, TimebaseCount - 4);
    EXPECT_EQ(plan->length, RecordLength::Points1k);
    EXPECT_EQ(plan->fftLengthK, 1u);
}

}  // namespace
