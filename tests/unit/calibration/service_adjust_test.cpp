#include "scope/calibration/service_adjust.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/files.h"
#include "scope/acq/handshake.h"
#include "scope/calibration/calibration.h"
#include "scope/core/model.h"
#include "scope/display/display_settings.h"
#include "scope/display/redraw.h"
#include "scope/trigger/trigger_settings.h"
#include "unit/sim/capture_rig.h"
#include "unit/temporary_root.h"

namespace {

constexpr int MaxPhaseShiftForTest = 16;
constexpr auto DcFile = "/home/dso/TRIGCOMP";
constexpr auto AcFile = "/home/dso/TRIGACCOMP";

// Every factor of the table different: channel x 100 + scale, in thousandths above 1.
TrigCompFactors Numbered() {
    TrigCompFactors table{};
    for (int channel = 0; channel < MaxChannels; ++channel)
        for (int scale = 0; scale < ScaleIndexCount; ++scale)
            table[channel][scale] = 1 + (channel * 100 + scale) / 1000.0f;
    return table;
}

TrigCompFactors Defaults() {
    TrigCompFactors table{};
    for (auto& channel : table) channel.fill(1.0f);
    return table;
}

std::vector<std::uint8_t> BytesOfTable(const TrigCompFactors& table, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::memcpy(bytes.data(), &table, std::min(size, sizeof table));
    return bytes;
}

TrigCompFactors TableInFile(const char* path) {
    const auto bytes = platform::ReadFile(path).value();
    EXPECT_EQ(bytes.size(), sizeof(TrigCompFactors));
    TrigCompFactors table{};
    std::memcpy(&table, bytes.data(), std::min(bytes.size(), sizeof table));
    return table;
}

class ServiceAdjust : public testing::Test, public CaptureRig {
protected:
    void SetUp() override {
        platform::InstallBoard(board);
        Acq_BecomeServer();  // a step re-arms the acquisition, which no thread serves here
        platform::MakeFolders("/home/dso");
        TrigComp = {Defaults(), Defaults()};
    }
    void TearDown() override {
        TrigComp = {Defaults(), Defaults()};
        Channels = DefaultChannels;
        Trigger = {};
        CalServiceLevel = NormalLevel;
        Sys_AnalogChannelCount = MaxChannels;
        DisplaySettings.displayLayout = DisplayLayout::Single;
        PanelPaintFlags.take();
    }

private:
    TemporaryRoot root_;
};

// The defaults with the first `size` bytes of `table` over them, as a file of that size leaves them.
TrigCompFactors LoadedFrom(const TrigCompFactors& table, std::size_t size) {
    TrigCompFactors loaded = Defaults();
    std::memcpy(&loaded, &table, std::min(size, sizeof table));
    return loaded;
}

// A file is read from its start and as far as it goes, a factor that it cuts through included; the AC file is read
// only behind a whole DC file.
TEST_F(ServiceAdjust, CompensationFilesLoadAsFarAsTheyGo) {
    const TrigCompFactors numbered = Numbered();
    struct Case {
        std::size_t dcSize, acSize, dcLoaded, acLoaded;
    };
    for (const auto& [dcSize, acSize, dcLoaded, acLoaded] :
         {Case{224, 224, 224, 224}, Case{230, 100, 224, 100}, Case{223, 224, 223, 0}, Case{0, 224, 0, 0}}) {
        TrigComp = {Defaults(), Defaults()};
        if (dcSize > 0) {
            ASSERT_TRUE(platform::WriteFile(DcFile, BytesOfTable(numbered, dcSize)));
        }
        ASSERT_TRUE(platform::WriteFile(AcFile, BytesOfTable(numbered, acSize)));
        Cal_LoadTrigComp();
        EXPECT_EQ(TrigComp.dc, LoadedFrom(numbered, dcLoaded)) << dcSize << " " << acSize;
        EXPECT_EQ(TrigComp.ac, LoadedFrom(numbered, acLoaded)) << dcSize << " " << acSize;
        platform::RemoveFile(DcFile);
    }
}

// Saving spreads the 100 mV/div factor over the scales up to 2 V/div, for each channel of the model, and keeps the
// factors of 5 and 10 V/div.
TEST_F(ServiceAdjust, SavingSpreadsTheHundredMillivoltFactorOverTheFineScales) {
    Sys_AnalogChannelCount = 2;
    TrigComp.ac = Numbered();
    Channels[0].coupling = Coupling::Ac;
    Cal_SaveTrigComp(SideMenu::TriggerCompensation, 4);

    const TrigCompFactors saved = TableInFile(AcFile);
    for (int channel = 0; channel < MaxChannels; ++channel) {
        for (int scale = 0; scale < ScaleIndexCount; ++scale) {
            const bool spread = channel < 2 && scale < 12;
            EXPECT_EQ(saved[channel][scale], Numbered()[channel][spread ? 7 : scale]) << channel << " " << scale;
        }
    }
    EXPECT_FALSE(platform::Stat(DcFile));
    EXPECT_TRUE(PanelPaintFlags.test(Panel::MessageBox));
}

TEST_F(ServiceAdjust, SavingWithoutAChannelOrAtGroundWritesNothing) {
    Trigger.source = TriggerSource::Ext;
    Cal_SaveTrigComp(SideMenu::TriggerCompensation, 4);
    EXPECT_FALSE(PanelPaintFlags.test(Panel::MessageBox));

    Trigger.source = TriggerSource::Ch1;
    Channels[0].coupling = Coupling::Ground;
    Cal_SaveTrigComp(SideMenu::TriggerCompensation, 4);
    EXPECT_TRUE(PanelPaintFlags.test(Panel::MessageBox));
    EXPECT_FALSE(platform::Stat(DcFile));
    EXPECT_FALSE(platform::Stat(AcFile));
}

// The knob edits the factor of the trigger channel at its scale; a ground-coupled channel edits its DC table.
TEST_F(ServiceAdjust, TheFactorKnobEditsTheTableOfTheCoupling) {
    Channels[1].scaleIndex = 4;
    Trigger.source = TriggerSource::Ch2;
    Cal_StepTrigComp(3);
    EXPECT_EQ(TrigComp.dc, Defaults()) << "below the service level";

    CalServiceLevel = ServiceLevel;
    for (const auto& [coupling, dc, ac] :
         {std::tuple{Coupling::Dc, 1.003f, 1.0f}, {Coupling::Ground, 1.006f, 1.0f}, {Coupling::Ac, 1.006f, 0.997f}}) {
        Channels[1].coupling = coupling;
        Cal_StepTrigComp(coupling == Coupling::Ac ? -3 : 3);
        EXPECT_FLOAT_EQ(TrigComp.dc[1][4], dc);
        EXPECT_FLOAT_EQ(TrigComp.ac[1][4], ac);
    }
    DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
    Cal_StepTrigComp(3);
    EXPECT_FLOAT_EQ(TrigComp.ac[1][4], 0.997f) << "only in the single window";
}

// Each call replays the whole count from the clock's own phase; stepping back to 0 programs nothing, so the clock keeps
// the last shift; a turn of no steps programs the count again. Below the service level the knob neither acts nor claims
// a key.
TEST_F(ServiceAdjust, ThePhaseKnobReplaysTheWholeCountInItsDirection) {
    EXPECT_EQ(Cal_PhaseShiftKnob(1), 1);
    EXPECT_EQ(PhaseShiftCount, 0);

    CalServiceLevel = ServiceLevel;
    struct Case {
        int step, count, clockSteps;
    };
    for (const auto& [step, count, clockSteps] : {Case{-1, -1, -1}, Case{-1, -2, -2}, Case{-1, -3, -3}, Case{1, -2, -2},
                                                  Case{1, -1, -1}, Case{1, 0, -1}, Case{1, 1, 1}, Case{0, 1, 1}}) {
        EXPECT_EQ(Cal_PhaseShiftKnob(step), 1);
        EXPECT_EQ(PhaseShiftCount, count);
        EXPECT_EQ(capture->clockPhaseSteps(), clockSteps) << "count " << count;
    }
    PhaseShiftCount = MaxPhaseShiftForTest;
    EXPECT_EQ(Cal_PhaseShiftKnob(1), 1);
    EXPECT_EQ(PhaseShiftCount, MaxPhaseShiftForTest);
    EXPECT_EQ(capture->clockPhaseSteps(), MaxPhaseShiftForTest);
    PhaseShiftCount = 0;
}

TEST_F(ServiceAdjust, TheInterpolationKnobClaimsItsKeyOnlyAtTheServiceLevel) {
    EXPECT_EQ(Cal_InterpOffsetKnob(5), 5);
    EXPECT_EQ(InterpOffset, 0);
    CalServiceLevel = ServiceLevel;
    EXPECT_EQ(Cal_InterpOffsetKnob(498), 3);
    EXPECT_EQ(Cal_InterpOffsetKnob(5), 3);
    EXPECT_EQ(InterpOffset, 500);
    InterpOffset = 0;
}

}  // namespace
