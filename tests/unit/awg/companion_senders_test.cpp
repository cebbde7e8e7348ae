// The generator's senders against a companion link that records its lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_companion_link.h"
#include "scope/awg/awg_model.h"

namespace {

class CompanionSenders : public testing::Test {
protected:
    CompanionSenders() {
        AwgSettingsBlock = AwgDefaultSettings;
        Awg_SelectChannel(0);
        Awg_AttachCompanionLink({.write = [this](std::string_view line) { lines.emplace_back(line); }});
        AwgBackend = AwgBackendKind::Companion;
    }
    ~CompanionSenders() override {
        Awg_DetachCompanionLink();
        AwgBackend = AwgBackendKind::BuiltIn;
    }
    std::vector<std::string> lines;
};

TEST_F(CompanionSenders, EachChangeIsOneLineForTheAddressedOutput) {
    Awg_Output(0).frequency = 1000;
    Awg_SendFrequency();
    Awg_SelectChannel(1);
    Awg_Output(1).amplitude = 1.25f;
    Awg_SendAmplitude();
    Awg_Output(0).setupOutput = 1;
    Awg_Output(1).on = 1;
    Awg_SendOutputState();
    Awg_SendLoad();
    AwgSettingsBlock.coupling.tracking = 2;
    Awg_SendTracking();
    EXPECT_EQ(lines, (std::vector<std::string>{"SOUR1:FREQ 1000.000000\r\n", "SOUR2:AMP 1.250\r\n", "OUTP2 ON\r\n",
                                               "OUTP2:LOAD INF\r\n", "SOURce2:TRACk INV\r\n"}));
}

// The lines that only a companion understands reach it only while it is the back-end.
TEST_F(CompanionSenders, NothingReachesTheCompanionWhileTheBuiltInGeneratorIsSelected) {
    AwgBackend = AwgBackendKind::BuiltIn;
    Awg_SendTracking();
    Awg_SendAmplitudeCoupling();
    EXPECT_TRUE(lines.empty());
}

TEST_F(CompanionSenders, OnlyListedModelsAreSupported) {
    EXPECT_TRUE(Awg_IsSupportedCompanionModel("Tolva-M2X"));
    EXPECT_FALSE(Awg_IsSupportedCompanionModel("Tolva-M2X "));
    EXPECT_FALSE(Awg_IsSupportedCompanionModel("Tolva"));
}

}  // namespace
