// The formula of advanced math on the running instrument.
#include <gtest/gtest.h>

#include "system/instrument.h"

namespace {

TEST(Formula, TheRemoteFormulaIsCheckedAndABadOneKeepsTheOldOne) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    EXPECT_EQ(scpi.query("MATH:ADV:EXPR?"), "CH1+CH1");
    scpi.set("MATH:ADVanced:EXPRession \"ch1*-ch2+sin(ch3)\"");
    EXPECT_EQ(scpi.query("MATH:ADV:EXPR?"), "CH1*-CH2+sin(CH3)");

    for (const char* bad : {"CH1)", "(CH1", "CH1+", "FFT(CH1)", "CH1 + CH2", "Max(Ref1)"}) {
        EXPECT_EQ(scpi.errorOf(std::string("MATH:ADV:EXPR \"") + bad + "\""), -221) << bad;
    }
    std::string nested;
    while (nested.size() < 120) nested += "CH1+(";
    EXPECT_EQ(scpi.errorOf("MATH:ADV:EXPR \"" + nested + "\""), -221) << "too deep";
    EXPECT_EQ(scpi.errorOf("MATH:ADV:EXPR \"" + std::string(127, '1') + "\""), -222);
    EXPECT_EQ(scpi.query("MATH:ADV:EXPR?"), "CH1*-CH2+sin(CH3)");

    scpi.set("MATH:ADV:EXPR \"" + std::string(126, '1') + "\"");
    EXPECT_EQ(scpi.query("MATH:ADV:EXPR?"), std::string(126, '1'));
}

}  // namespace
