// The generator's senders against a companion link that records its lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_companion_link.h"
#include "scope/awg/awg_model.h"
#include "scope/awg/awg_steps.h"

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

TEST_F(CompanionSenders, ModulationOffNamesTheTypeThatWasOn) {
    Awg_Output(0).waveform = static_cast<std::uint8_t>(AwgWaveform::Sine);
    Awg_SetModulationType(0, AwgModType::Am);
    Awg_SetModulationOn(0, true);
    Awg_SetModulationOn(0, false);
    lines.clear();
    // A change of type while off switches off what was on, not the new type.
    Awg_SetModulationType(0, AwgModType::Fm);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "SOURce1:AM:STATe OFF\r\n");
    lines.clear();
    Awg_SetModulationOn(0, true);
    EXPECT_EQ(lines.front(), "SOURce1:FM:STATe ON\r\n");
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

namespace {

TEST(CompanionIdentity, TheNamesAreTakenFromTheReplyAlone) {
    AwgCompanionIdentity identity;
    Awg_ParseCompanionIdentity("Tolva-M2,SN:GEN000123,V1.02,MODE:P\r\n", identity);
    EXPECT_EQ(identity.model, "Tolva-M2");  // the comma behind it is cut
    EXPECT_TRUE(Awg_IsSupportedCompanionModel(identity.model));
    EXPECT_EQ(identity.serial, "GEN000123");
    EXPECT_EQ(identity.version, "V1.02");
    EXPECT_EQ(identity.mode, 1);

    // Names at the very end of a reply are read only as far as the reply goes.
    Awg_ParseCompanionIdentity("xx SN:12 Tolva-L1", identity);
    EXPECT_EQ(identity.model, "Tolva-L1");
    EXPECT_EQ(identity.serial, "12 Tolva");  // eight, since the ninth is no letter or digit
    EXPECT_EQ(identity.mode, -1);

    // A silent link keeps what was known.
    Awg_ParseCompanionIdentity("", identity);
    EXPECT_EQ(identity.model, "Tolva-L1");
}

}  // namespace
