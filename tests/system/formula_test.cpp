// The formula of advanced math on the running instrument.
#include <gtest/gtest.h>

#include <cmath>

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

namespace {

// The formula editor worked with the keys and the knob alone; a turn of one step clockwise selects the next
// keyword that may follow.
TEST(Formula, TheEditorBuildsAFormulaFromKeysAlone) {
    Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=2", "signal CH2 triangle freq=2e3 vpp=1"}});
    ScpiClient& scpi = scope.scpi();
    scope.press("ch2 math bmenu3 rmenu1");
    ASSERT_TRUE(scope.shows("Press 'Select' when mathematics picked up by 'VARIABLE'."));
    scope.press("rmenu3");  // clear: "+" stays selected, as the empty formula allows a sign
    scope.press("select");  // +
    scope.press("select");  // CH1, the first keyword after a sign
    scope.turn("variable", 1);
    scope.turn("variable", 1);
    scope.press("select");  // *
    scope.turn("variable", 1);
    scope.press("select");  // CH2
    ASSERT_TRUE(scope.shows("+CH1*CH2"));
    scope.press("rmenu1");  // apply
    ASSERT_TRUE(Eventually([&] { return scpi.query("MATH:ADV:EXPR?") == "+CH1*CH2"; }));

    // The math trace under the cursors agrees with the product of the channels there.
    scpi.set("CURS:MOD H;:CURS:H1P -3E-5;:CURS:H2P 2E-5");
    for (const char* position : {"CURS:V1P?", "CURS:V2P?"}) {
        const auto read = [&](const char* source) {
            scpi.set(std::string("CURS:SOUR ") + source);
            return scpi.number(position);
        };
        double product = 0, math = 0;
        EXPECT_TRUE(Eventually([&] {
            product = read("CH1") * read("CH2");
            math = read("MATH");
            // A code of the math trace at its scale, and a code of noise on each channel.
            return std::abs(math - product) < 0.02;
        })) << position
            << ": math " << math << ", product " << product;
    }
}

}  // namespace
