// The reference waveforms on the running instrument, as far as an empty slot goes.
#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

#include "system/instrument.h"

namespace {

TEST(References, AnEmptySlotRefusesItsCommandsAndItsKey) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    for (const char* command : {"REF2:OFFSet 0.1", "REF1:DISPlay ON", "REF3:SCALe 0.2", "REF4:TIMebase:SCALe 2e-6"})
        EXPECT_EQ(scpi.errorOf(command), -221) << command;
    scpi.write("REF2:OFFSet?");  // refused without a reply: the next reply is the error's
    EXPECT_EQ(scpi.query("SYSTem:ERRor?"), "-221, \"Settings conflict\"");

    scope.texts();
    scope.press("ref");
    ASSERT_TRUE(scope.shows("----"));
    scope.press("bmenu1 90");  // 90: a code that no key sends
    scpi.query("*OPC?");
    EXPECT_THAT(scope.texts(), testing::Not(testing::Contains("Vertical")));  // no side menu opened
    EXPECT_EQ(scpi.errorOf("REF1:DISPlay?"), -221);
}

// A channel switched on while stopped has no record: nothing is saved, rather than a reference of settings no
// acquisition had. Running, its first record is waited for.
TEST(References, AChannelWithoutARecordIsNotSaved) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("STOP");
    scpi.set("CHANnel2:DISPlay ON");
    EXPECT_EQ(scpi.errorOf("SAVe:WAVEform CH2,REF2"), -221);
    EXPECT_EQ(scpi.errorOf("REF2:DISPlay ON"), -221) << "the slot stays empty";
    scpi.set("RUN");
    scpi.set("CHANnel3:DISPlay ON");
    EXPECT_EQ(scpi.errorOf("SAVe:WAVEform CH3,REF3"), 0);
    EXPECT_EQ(scpi.query("REF3:SCALe?"), scpi.query("CHANnel3:SCALe?"));
}

TEST(References, LabelsAreKeptWithoutAWaveform) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("REF3:LABel 'ABCDEFGHIJ'");
    EXPECT_EQ(scpi.query("REF3:LABel?"), "ABCDEFGH");
    scpi.set("REF3:LABel:DISPlay ON");
    EXPECT_EQ(scpi.query("REF3:LABel:DISPlay?"), "ON");
}

TEST(References, TheirKeysAreGreyedInTheXyViewOfTheWholeScreen) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("SAVe:WAVEform CH1,REF1");
    scpi.set("TIMebase:MODe XY");
    scope.texts();
    scope.press("ref bmenu1 90");  // 90: a code that no key sends
    scpi.query("*OPC?");
    const auto texts = scope.texts();
    EXPECT_THAT(texts, testing::Not(testing::Contains("Vertical")));
    EXPECT_THAT(texts, testing::Not(testing::Contains(testing::HasSubstr("Not supported"))));  // refused silently
    scpi.set("TIMebase:MODe MAIN");
    scope.press("ref bmenu1");
    EXPECT_TRUE(scope.shows("Vertical"));
}

// The key of the selected reference hides it and, with no other reference shown, closes its menu as a second press
// of any bottom key does.
TEST(References, TheSelectedReferencesKeyHidesItAndClosesItsMenu) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("SAVe:WAVEform CH1,REF1");
    scope.press("ref bmenu1");
    ASSERT_TRUE(scope.shows("Vertical"));
    EXPECT_EQ(scpi.query("REF1:DISPlay?"), "ON");
    scope.press("bmenu1");
    EXPECT_TRUE(Eventually([&] { return scpi.query("REF1:DISPlay?") == "OFF"; }));
    scope.texts();
    scope.press("90");  // a code that no key sends: read once the key before it has been taken
    scpi.query("*OPC?");
    EXPECT_THAT(scope.texts(), testing::Not(testing::Contains("Vertical")));
    EXPECT_NE(scope.screenshot().at(666, 200), (Rgb{206, 101, 0})) << "the frame of a side menu";
}

// Hiding the selected reference by command hands the selection on to the next shown one, as its key does: that
// reference's key then hides it.
TEST(References, HidingByCommandHandsTheSelectionOn) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel2:DISPlay ON");
    scpi.set("SAVe:WAVEform CH1,REF1;:SAVe:WAVEform CH2,REF2");
    scpi.set("REF1:DISPlay ON;:REF2:DISPlay ON");
    scpi.set("REF2:DISPlay OFF");
    scope.press("ref bmenu1");
    EXPECT_EQ(scpi.query("REF1:DISPlay?"), "OFF");
    EXPECT_EQ(scpi.query("REF2:DISPlay?"), "OFF");
}

// Their SELect:REF shows and hides as REF:DISPlay does, but leaves no reference selected: the key of a shown
// reference then keeps it shown.
TEST(References, SelectingByTheirCommandLeavesNoneSelected) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel2:DISPlay ON");
    scpi.set("SAVe:WAVEform CH1,REF1;:SAVe:WAVEform CH2,REF2");
    scpi.set("SYSTem:MODe ALT1");
    scpi.set("SELect:REF1 ON;:SELect:REF2 ON;:SELect:REF2 OFF");
    EXPECT_EQ(scpi.query("SELect:REF2?"), "0");
    scope.press("ref bmenu1");
    EXPECT_EQ(scpi.query("SELect:REF1?"), "1");
}

TEST(References, ASavedReferenceTakesItsStepsAndOffsetsExactly) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("SAVe:WAVEform CH1,REF1");
    scpi.set("REF1:DISPlay ON");
    EXPECT_EQ(scpi.errorOf("REF1:TIMebase:SCALe 3e-6"), -221);  // not a step
    EXPECT_EQ(scpi.errorOf("REF1:TIMebase:SCALe 2e-6"), 0);
    EXPECT_EQ(scpi.query("REF1:TIMebase:SCALe?"), "2.000E-06");
    EXPECT_EQ(scpi.errorOf("REF1:SCALe 0.2"), 0);
    EXPECT_EQ(scpi.query("REF1:SCALe?"), "2.000E-01");
    for (const char* offset : {"0.4", "-0.4", "0.24"}) {
        EXPECT_EQ(scpi.errorOf(std::string("REF1:OFFSet ") + offset), 0);
        EXPECT_DOUBLE_EQ(std::stod(scpi.query("REF1:OFFSet?")), std::stod(offset)) << offset;
    }
}

// A spectrum keeps the scales and positions it was taken with, by command as by its greyed keys.
TEST(References, ASpectrumRefusesItsScaleAndPositionCommands) {
    Instrument scope({.script = {"signal CH1 sine freq=5e6 vpp=0.5"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("MATH:TYPe FFT;:MATH:DISPlay ON");
    ASSERT_TRUE(Eventually([&] { return scpi.errorOf("SAVe:WAVEform MATH,REF1") == 0; }));
    scpi.set("REF1:DISPlay ON");
    const std::string scale = scpi.query("REF1:SCALe?"), span = scpi.query("REF1:TIMebase:SCALe?");
    for (const char* command :
         {"REF1:SCALe 0.5", "REF1:OFFSet 0.5", "REF1:TIMebase:SCALe 2e-6", "REF1:TIMebase:POSition 1e-3"})
        EXPECT_EQ(scpi.errorOf(command), -221) << command;
    EXPECT_EQ(scpi.query("REF1:SCALe?"), scale);
    EXPECT_EQ(scpi.query("REF1:TIMebase:SCALe?"), span);
    EXPECT_EQ(scpi.errorOf("REF1:DISPlay OFF"), 0);
}

// A reference read from a file gives its sample rate with the rate unit of the interface language.
TEST(References, TheirInformationGivesTheRateInTheInterfaceLanguage) {
    constexpr int GermanRowsBelowEnglish = 9;
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("SAVe:WAVEform CH1,W1");
    const auto information = [&](const char* key) {
        scpi.set(std::string("RECAll:WAVEform W1,REF") + key);
        scpi.query("*OPC?");
        scope.texts();
        scope.press(std::string("ref bmenu") + key + " rmenu4");
    };
    information("1");
    EXPECT_TRUE(scope.shows("Sample Rate: 100MSPS"));

    scope.press("utility bmenu1 rmenu1");
    for (int row = 0; row < GermanRowsBelowEnglish; ++row) scope.turn("variable", -1);
    scope.press("select");
    ASSERT_TRUE(scope.shows("Sprache"));
    information("2");
    EXPECT_TRUE(scope.shows("Abtastrate: 100MSa/s"));
}

// A reference states when it was taken as its record holds it, with the month in English, in every language: on its
// bottom key and in its information window.
TEST(References, TheirDateIsShownAsTheRecordHoldsIt) {
    constexpr int JapaneseRowsBelowEnglish = 4;
    Instrument scope;
    scope.scpi().set("SAVe:WAVEform CH1,REF1");
    scope.press("utility bmenu1 rmenu1");
    for (int row = 0; row < JapaneseRowsBelowEnglish; ++row) scope.turn("variable", -1);
    scope.press("select");
    ASSERT_TRUE(scope.shows("言語"));
    scope.texts();
    scope.press("ref bmenu1 rmenu4");
    const std::string date = "[0-9]{2}-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-[0-9]{2}";
    const testing::Matcher<const std::vector<std::string>&> shown =
        testing::AllOf(testing::Contains(testing::MatchesRegex(date)),
                       testing::Contains(testing::MatchesRegex(".*: " + date + " [0-9]{2}:[0-9]{2}:[0-9]{2}")));
    std::vector<std::string> texts;
    EXPECT_TRUE(Eventually([&] {
        for (std::string& text : scope.texts()) texts.push_back(std::move(text));
        return shown.Matches(texts);
    })) << testing::PrintToString(texts);
}

}  // namespace
