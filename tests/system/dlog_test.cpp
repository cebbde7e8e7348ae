// Timed saving by the DATALOG commands, and the data-log application, on the running instrument.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/text.h"
#include "system/instrument.h"

namespace {

namespace fs = std::filesystem;

int FilesIn(const fs::path& folder, std::string_view extension) {
    if (!fs::is_directory(folder)) return 0;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().extension() == extension;
    return count;
}

bool ShowsText(Instrument& scope, std::string_view part) {
    return Eventually([&] {
        for (const std::string& text : scope.texts())
            if (text.find(part) != std::string::npos) return true;
        return false;
    });
}

TEST(TimedSaving, TimesAreKeptToHalfSecondsAndNegativeOnesRefused) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("DATALOG:INTerval 7.26");
    EXPECT_EQ(scpi.query("DATALOG:INTerval?"), "7.0");
    scpi.set("DATALOG:INTerval 7.46");
    EXPECT_EQ(scpi.query("DATALOG:INTerval?"), "7.5");
    scpi.set("DATALOG:INTerval 1");  // accepted, then raised to the shortest interval
    EXPECT_EQ(scpi.query("DATALOG:INTerval?"), "2.0");
    EXPECT_EQ(scpi.errorOf("DATALOG:DURation -1"), -224);
    EXPECT_EQ(scpi.query("DATALOG:DURation?"), "300.0");
    scpi.set("DATALOG:DURation 10000000");
    EXPECT_EQ(scpi.query("DATALOG:DURation?"), "3599999.5");
}

TEST(TimedSaving, AllWaveformsNeedFiveSeconds) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("DATALOG:INTerval 3");
    scpi.set("DATALOG:SAVe WAVEform");
    scpi.set("DATALOG:SOURce ALL");
    EXPECT_EQ(scpi.query("DATALOG:SOURce?"), "ALL");
    EXPECT_EQ(scpi.errorOf("DATALOG:STATe ON"), -221);
    EXPECT_EQ(scpi.query("DATALOG:STATe?"), "OFF");
    // A command shows no message box of its own; the start key of the menu that the commands opened does.
    scope.texts();
    scope.press("bmenu1");
    EXPECT_TRUE(ShowsText(scope, "5sec"));
    EXPECT_EQ(scpi.query("DATALOG:STATe?"), "OFF");

    scpi.set("DATALOG:INTerval 20");
    scpi.set("DATALOG:DURation 10");
    EXPECT_EQ(scpi.errorOf("DATALOG:STATe ON"), -221);  // the interval exceeds the duration
}

TEST(TimedSaving, SavesPicturesIntoANewFolderAndStopsByItself) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    const fs::path disk = scope.path("/home/dso/Disk");
    scpi.set("DATALOG:SAVe IMAGe");
    scpi.set("DATALOG:INTerval 2");
    scpi.set("DATALOG:DURation 10");
    scpi.set("DATALOG:STATe ON");
    EXPECT_EQ(scpi.query("DATALOG:STATe?"), "ON");
    EXPECT_EQ(scpi.errorOf("DATALOG:SOURce CH2"), 0);  // skipped while the run goes on
    EXPECT_EQ(scpi.query("DATALOG:SOURce?"), "CH1");
    ASSERT_TRUE(Eventually([&] { return scpi.query("DATALOG:STATe?") == "OFF"; }));
    const int pictures = FilesIn(disk / "LOG0001", ".PNG");
    EXPECT_GE(pictures, 3);
    EXPECT_LE(pictures, 6);

    // The old folder is current again: the next run's folder lies beside the first.
    scpi.set("DATALOG:DURation 4");
    scpi.set("DATALOG:STATe ON");
    ASSERT_TRUE(Eventually([&] { return scpi.query("DATALOG:STATe?") == "OFF"; }));
    EXPECT_TRUE(fs::is_directory(disk / "LOG0002"));
    EXPECT_GE(FilesIn(disk / "LOG0002", ".PNG"), 1);

    // A stop is always carried out, even when the times were changed below the interval meanwhile.
    scpi.set("DATALOG:DURation 60");
    scpi.set("DATALOG:STATe ON");
    EXPECT_EQ(scpi.errorOf("DATALOG:STATe OFF"), 0);
    EXPECT_EQ(scpi.query("DATALOG:STATe?"), "OFF");
}

// A client that locked the panel and then started a run gets the panel back for the user while the run goes on:
// the run holds other settings off, but not the unlock, and the default key then ends the run.
TEST(TimedSaving, ARunLetsTheClientUnlockThePanel) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("TIMebase:SCALe 5E-4");
    scpi.set("SYSTem:LOCK ON");
    scpi.set("DATALOG:DURation 300");
    scpi.set("DATALOG:STATe ON");
    ASSERT_EQ(scpi.query("DATALOG:STATe?"), "ON");
    EXPECT_EQ(scpi.errorOf("SYSTem:LOCK ON"), 0);  // skipped: a lock is still held off
    EXPECT_EQ(scpi.errorOf("SYSTem:LOCK OFF"), 0);
    EXPECT_EQ(scpi.query("SYSTem:LOCK?"), "OFF");
    EXPECT_EQ(scpi.query("TIMebase:SCALe?"), "5.000E-04");
    scope.press("default");
    EXPECT_TRUE(Eventually([&] { return scpi.query("DATALOG:STATe?") == "OFF"; }, 10s));
    EXPECT_EQ(scpi.query("TIMebase:SCALe?"), "1.000E-05");
}

// APP, the application list, and the data log in it.
void OpenDataLog(Instrument& scope) {
    scope.press("app");
    scope.press("bmenu1");
    scope.press("rmenu2");
}

void TurnVariable(Instrument& scope, int steps) {
    for (int step = 0; step < std::abs(steps); ++step) scope.turn("variable", steps > 0 ? 1 : -1);
}

TEST(DataLog, RefusesALongRecord) {
    Instrument scope;
    scope.scpi().set("ACQuire:POINts 100000");
    OpenDataLog(scope);
    scope.texts();
    scope.press("bmenu1");
    EXPECT_TRUE(scope.shows("Only supports 1k/10k memory length!"));
}

TEST(DataLog, RefusesAShortIntervalAndAFifthTrendItem) {
    Instrument scope;
    OpenDataLog(scope);
    scope.press("bmenu4");  // timing
    scope.press("rmenu1");
    TurnVariable(scope, -2);  // 200 ms less two steps of 50 ms
    EXPECT_TRUE(scope.shows("00:00:00.100"));
    scope.texts();
    scope.press("bmenu1");
    EXPECT_TRUE(scope.shows("cannot be less than"));
    EXPECT_TRUE(scope.shows("50ms"));  // the text of the message, although the limit is 0.2 s

    scope.press("bmenu3");  // items: a fifth in the trend is refused
    TurnVariable(scope, -4);
    EXPECT_TRUE(scope.shows("5: CH1"));
    scope.texts();
    scope.press("rmenu2");
    EXPECT_TRUE(scope.shows("(4)"));
}

TEST(DataLog, RecordsUntilItsDurationAndHoldsThePanelMeanwhile) {
    Instrument scope;
    scope.sim("signal CH1 dc offset=0.2");
    OpenDataLog(scope);
    scope.press("bmenu4");
    scope.press("rmenu2");
    for (int turn = 0; turn < 120; ++turn) scope.turn("variable", -15);  // 1800 s down to the least
    for (int turn = 0; turn < 120 && !scope.shows("00:00:04.000", 0ms); ++turn) scope.turn("variable", 1);
    ASSERT_TRUE(scope.shows("00:00:04.000"));
    scope.press("rmenu5");  // the end-of-recording pulse, 0.5 ms
    scope.press("bmenu4");
    scope.press("bmenu1");
    scope.texts();
    scope.press("acquire");
    EXPECT_TRUE(scope.shows("Please turn off Data Logging first."));
    // It ends by itself: the timing key is no longer greyed.
    EXPECT_TRUE(Eventually([&] {
        scope.press("bmenu4");
        return scope.shows("Duration", 500ms);
    }));

    // The pass/fail output was driven for the pulse, then let go.
    const std::string outputs = scope.sim("outputs");
    const std::size_t driven = outputs.rfind(":1,");
    ASSERT_NE(driven, std::string::npos) << outputs;
    const double start = std::stod(outputs.substr(outputs.find_last_of("=,", driven) + 1));
    const double end = std::stod(outputs.substr(driven + 3));
    EXPECT_TRUE(outputs.ends_with(":0")) << outputs;
    EXPECT_GE(end - start, 0.0004) << outputs;
    EXPECT_LT(end - start, 0.05) << outputs;
}

}  // namespace
