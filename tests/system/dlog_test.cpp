// Timed saving by the DATALOG commands, and the data-log application, on the running instrument.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "system/instrument.h"
#include "system/listed_scripts.h"
#include "system/plot_cursors.h"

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

// A settings key takes the knob, which steps its value one way whether the key's list is shown or not.
// A digital source is its channel's box on the settings' source key. While pictures are saved the key is grey and
// the box white, but its number keeps the channel's colour (D3: orange), so the source stays readable.
TEST(TimedSaving, AGreyedDigitalSourceKeepsItsColourInAWhiteBox) {
    Instrument scope({.script = {"probe insert 16"}});
    scope.scpi().set("DATALOG:SOURce D3");  // pictures are saved from the start
    scope.press("bmenu2");
    const auto sourceValue = [&] { return scope.screenshot().crop(700, 60, 70, 30); };
    const auto count = [](const Picture& area, bool (*is)(Rgb)) { return std::ranges::count_if(area.pixels, is); };
    const auto isWhite = [](Rgb p) { return p.red > 240 && p.green > 240 && p.blue > 240; };
    const auto isOrange = [](Rgb p) { return p.red > 180 && p.blue < 100 && p.red - p.green > 60; };
    ASSERT_TRUE(Eventually([&] { return count(sourceValue(), isWhite) > 100; })) << "the white box";
    EXPECT_GT(count(sourceValue(), isOrange), 5) << "the number in the channel's colour";
}

TEST(TimedSaving, TheKnobStepsASettingTheWayItsListMoves) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("DATALOG:SAVe WAVEform");  // the source key is grey for pictures
    scope.press("bmenu2 rmenu1");       // the settings, and the source's list
    scope.turn("variable", -1);
    ASSERT_TRUE(Eventually([&] { return scpi.query("DATALOG:SOURce?") == "CH2"; }));
    scope.press("rmenu1");  // the list closes; the knob stays on the source
    scope.turn("variable", -1);
    EXPECT_TRUE(Eventually([&] { return scpi.query("DATALOG:SOURce?") == "CH3"; }));
    scope.turn("variable", 1);
    EXPECT_TRUE(Eventually([&] { return scpi.query("DATALOG:SOURce?") == "CH2"; }));

    scope.press("rmenu2 rmenu2");  // the save kind's list, shown and hidden again
    scope.turn("variable", 1);
    EXPECT_TRUE(Eventually([&] { return scpi.query("DATALOG:SAVe?") == "IMAGE"; }));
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

// The saves of a run show neither their progress nor where each file went, so that the pictures it keeps are of the
// screen alone; once the run is over a save says so again.
TEST(TimedSaving, ARunSavesQuietly) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    const fs::path disk = scope.path("/home/dso/Disk");
    scpi.set("DATALOG:SAVe IMAGe");
    scpi.set("DATALOG:INTerval 2");
    scpi.set("DATALOG:DURation 6");
    scope.texts();
    scpi.set("DATALOG:STATe ON");
    std::vector<std::string> drawn;
    ASSERT_TRUE(Eventually([&] {
        for (std::string& text : scope.texts()) drawn.push_back(std::move(text));
        return scpi.query("DATALOG:STATe?") == "OFF";
    }));
    EXPECT_GE(FilesIn(disk / "LOG0001", ".PNG"), 2);
    for (const std::string& text : drawn) EXPECT_EQ(text.find("saved to"), std::string::npos) << text;

    scope.press("saverecall bmenu1 rmenu4 rmenu4");  // Save, and OK on the keypad
    EXPECT_TRUE(scope.shows("Image saved to"));
}

// The interval's editor of the menu keeps half seconds: a second press of its key gives the knob the milliseconds.
TEST(TimedSaving, TheIntervalEditorStepsHalfSeconds) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("DATALOG:SAVe IMAGe");  // opens the timed-saving menu
    scope.press("bmenu2");
    scope.press("rmenu3");
    scope.press("rmenu2");
    scope.press("rmenu2");
    scope.texts();
    scope.turn("variable", 1);
    ASSERT_TRUE(scope.shows("[500]"));
    EXPECT_EQ(scpi.query("DATALOG:INTerval?"), "2.5");
    scope.press("rmenu4");  // the default again
    EXPECT_TRUE(Eventually([&] { return scpi.query("DATALOG:INTerval?") == "2.0"; }));

    scope.texts();
    scope.press("bmenu7");  // back to the application list
    EXPECT_TRUE(scope.shows("- 1/1 -"));
}

// The source knob walks the channels, the logic module's channels and "All", and stops at the end. A digital channel
// has no "Lsf" file, so passing one turns the format into a detailed CSV; "All" needs the longer interval.
TEST(TimedSaving, TheSourceListStopsAtAllAndLeavesNoLsfForADigitalChannel) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scope.sim("probe insert 8");
    ASSERT_TRUE(Eventually([&] { return scope.sim("probe").starts_with("8 on"); }));
    scpi.set("SAVe:WAVEform:FILEFormat LSF");
    scpi.set("DATALOG:SAVe WAVEform");
    scope.press("bmenu2");
    ASSERT_TRUE(scope.shows("Lsf"));
    scope.press("rmenu1");  // the list of sources; a turn to the left moves down it
    ASSERT_TRUE(Eventually([&] {
        scope.turn("variable", -1);
        return scpi.query("DATALOG:SOURce?") == "D0";
    }));
    EXPECT_EQ(scpi.query("SAVe:WAVEform:FILEFormat?"), "DCSV");
    constexpr int PastTheEnd = 8 + 2;
    for (int turn = 0; turn < PastTheEnd; ++turn) scope.turn("variable", -1);
    EXPECT_TRUE(Eventually([&] { return scpi.query("DATALOG:SOURce?") == "ALL"; }));
    EXPECT_EQ(scpi.query("DATALOG:INTerval?"), "5.0");
    scope.turn("variable", -1);  // no further: the list does not wrap round to CH1
    EXPECT_EQ(scpi.query("DATALOG:SOURce?"), "ALL");
    // All the channels together may be saved as Lsf again, from the list of formats.
    scope.press("rmenu5");
    EXPECT_TRUE(scope.shows("Fast Csv"));
    scope.turn("variable", 1);
    EXPECT_TRUE(Eventually([&] { return scpi.query("SAVe:WAVEform:FILEFormat?") == "LSF"; }));
}

// While a run goes on with its menu shown, a client's settings are held off, but not its unlock: a client that locked
// the panel and then started a run gives the panel back to the user while the run goes on. The run's stop passes.
TEST(TimedSaving, ARunHoldsOffSettingsButNotTheUnlock) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("TIMebase:SCALe 5E-4");
    scpi.set("SYSTem:LOCK ON");
    scpi.set("DATALOG:DURation 300");
    scpi.set("DATALOG:STATe ON");
    ASSERT_EQ(scpi.query("DATALOG:STATe?"), "ON");
    EXPECT_EQ(scpi.errorOf("TIMebase:SCALe 1E-3"), 0);  // skipped, and no error for it
    EXPECT_EQ(scpi.query("TIMebase:SCALe?"), "5.000E-04");
    EXPECT_EQ(scpi.errorOf("SYSTem:LOCK OFF"), 0);
    EXPECT_EQ(scpi.query("SYSTem:LOCK?"), "OFF");
    scpi.set("DATALOG:STATe OFF");
    EXPECT_EQ(scpi.query("DATALOG:STATe?"), "OFF");
    // With the run over, the menu no longer holds anything off.
    scpi.set("TIMebase:SCALe 1E-3");
    EXPECT_EQ(scpi.query("TIMebase:SCALe?"), "1.000E-03");
}

// APP, the launcher, and the data log in it: the fourth application, started by two presses of Select.
void OpenDataLog(Instrument& scope) {
    scope.press("app");
    scope.press("bmenu1");
    ASSERT_TRUE(scope.shows("- 1/1 -"));
    bool shown = false;
    for (int turn = 0; turn < 10 && !shown; ++turn) {
        scope.turn("variable", -1);
        shown = scope.shows("Data Log II Application:", 500ms);
    }
    ASSERT_TRUE(shown);
    scope.press("select select");
}

void TurnVariable(Instrument& scope, int steps) {
    for (int step = 0; step < std::abs(steps); ++step) scope.turn("variable", steps > 0 ? 1 : -1);
}

// An Off/On key with its pull-up list: the key opens the list, the knob picks, the key closes it.
void SwitchByList(Instrument& scope, const char* key, bool on) {
    scope.press(key);
    scope.turn("variable", on ? -1 : 1);
    scope.press(key);
}

// From the main menu to the record settings of the setup menu, and back.
void OpenRecordSetup(Instrument& scope) {
    scope.press("bmenu3");
    scope.press("bmenu1");
    ASSERT_TRUE(scope.shows("Sample Mode"));
}

void BackToMainMenu(Instrument& scope) {
    scope.press("bmenu7");
    ASSERT_TRUE(scope.shows("Full Screen"));
}

// The marked field of an editor, "[12]", last drawn among `texts`.
std::optional<int> LastMarkedValue(const std::vector<std::string>& texts) {
    static const std::regex marked(R"(\[(\d+)\])");
    std::optional<int> value;
    for (const std::string& text : texts)
        for (std::sregex_iterator at(text.begin(), text.end(), marked), end; at != end; ++at)
            value = std::stoi((*at)[1].str());
    return value;
}

// The marked value drawn after the last texts() once it differs from `before`; nothing if none does within the
// deadline. A late redraw of the old value does not count, so a slow screen cannot make one turn look like none.
std::optional<int> NextMarkedValue(Instrument& scope, std::optional<int> before) {
    std::optional<int> now;
    Eventually(
        [&] {
            if (const auto drawn = LastMarkedValue(scope.texts())) now = drawn;
            return now && now != before;
        },
        5s);
    return now != before ? now : std::nullopt;
}

// In an editor of the record settings: presses `key`, which marks a field, and turns that field until it reads
// `value`. One detent at a time, each turn waiting for the field to be drawn with its new value, so that a slow
// screen cannot let two turns pass the value unseen.
void TurnFieldTo(Instrument& scope, const char* key, int value, int direction) {
    scope.texts();
    scope.press(key);
    scope.shows("]", 5s);
    std::optional<int> shown = LastMarkedValue(scope.texts());
    for (int turn = 0; turn < 60 && shown != value; ++turn) {
        scope.turn("variable", direction);
        const auto now = NextMarkedValue(scope, shown);
        if (!now) break;  // the field did not change: it is at the end of its range
        shown = now;
    }
    ASSERT_EQ(shown, value);
}

// The duration's editor: 30 minutes down to none, then `seconds`; back in the main menu.
void SetShortDuration(Instrument& scope, int seconds) {
    OpenRecordSetup(scope);
    scope.press("rmenu4");
    ASSERT_TRUE(scope.shows("Reset"));
    TurnFieldTo(scope, "rmenu1", 0, -1);  // the key has the knob already: a second press gives it the minutes
    TurnFieldTo(scope, "rmenu2", seconds, 1);
    scope.press("rmenu5");
    ASSERT_TRUE(scope.shows("00:00:0" + std::to_string(seconds) + ".000s"));
    BackToMainMenu(scope);
}

// A slow sine logged for `seconds`, then the Save/Recall menu of the record.
bool RecordASineAndOpenItsFiles(Instrument& scope, int seconds) {
    scope.sim("signal CH1 sine freq=0.37 vpp=0.6");
    OpenDataLog(scope);
    SetShortDuration(scope, seconds);
    scope.texts();
    scope.press("bmenu1");
    if (!scope.shows("Datalog saved to", 60s)) return false;
    scope.press("bmenu2");
    return scope.shows("Save/Recall");
}

// The view takes the screen from what cannot be shown beside it: the bus trigger falls back to the edge trigger.
TEST(DataLog, EnteringTheViewLeavesTheBusTrigger) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("TRIGger:TYPe BUS");
    ASSERT_EQ(scpi.query("TRIGger:TYPe?"), "BUS");
    OpenDataLog(scope);
    EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:TYPe?") == "EDGE"; }));
}

// Other instruments' commands take the log's view for the instrument's own application, not a script: the math
// position keeps its usual digits, a bus is decoded unless the view stands beside the traces, and the XY display, as
// its key would, first brings the scope's view back.
TEST(DataLog, TheAlternativeCommandsTakeTheViewForTheInstrumentsOwn) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("SYSTem:MODe ALT1");
    OpenDataLog(scope);
    ASSERT_TRUE(scope.shows("total: "));
    EXPECT_EQ(scpi.query("MATH:HORizontal:POSition?"), "0.000E+00");
    EXPECT_EQ(scpi.errorOf("SELect:BUS1 OFF"), -221);
    scope.press("bmenu2");  // full screen
    EXPECT_TRUE(Eventually([&] { return scpi.errorOf("SELect:BUS1 OFF") == 0; }));
    scope.texts();
    scpi.set("DISPlay:FORMat XY");
    EXPECT_EQ(scpi.query("DISPlay:FORMat?"), "XY");
    EXPECT_TRUE(scope.shows("10k pts"));
}

// A long record running in the zoom layout cannot be laid out beside the view: entering the log stops it.
TEST(DataLog, EnteringFromALongZoomedRecordStopsTheAcquisition) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("ACQuire:POINts 1000000;:ZOOm:STATE ON");
    ASSERT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") != "STOP"; }));
    OpenDataLog(scope);
    EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") == "STOP"; }));
}

// The APP key opens the data log's menu last shown again, also after the scope took the screen; Return leaves for
// the application list, which the APP key then opens, and the point count of the log gives way to the record length.
TEST(DataLog, TheAppKeyReturnsToTheLogUntilItIsLeft) {
    Instrument scope;
    OpenDataLog(scope);
    ASSERT_TRUE(scope.shows("total: "));
    scope.press("bmenu2");
    ASSERT_TRUE(scope.shows("Save/Recall"));
    scope.press("acquire");
    ASSERT_TRUE(scope.shows("10k pts"));
    scope.texts();
    scope.press("app");
    ASSERT_TRUE(scope.shows("Save/Recall"));
    EXPECT_TRUE(scope.shows("total: "));
    scope.press("bmenu7");  // back to the main view's menu, then Return
    ASSERT_TRUE(scope.shows("Full Screen"));
    scope.texts();
    scope.press("bmenu7");
    ASSERT_TRUE(scope.shows("Data Log II Application:"));
    scope.press("acquire");
    scope.texts();
    scope.press("app");
    EXPECT_TRUE(scope.shows("- 1/1 -"));
    EXPECT_TRUE(scope.shows("10k pts"));
}

// The recall key opens the file utilities as their own key does: their Go Back closes the side menu and does not lead
// back to the recall page.
TEST(DataLog, TheRecallKeysFileBrowserLeadsNowhereBack) {
    Instrument scope;
    OpenDataLog(scope);
    ASSERT_TRUE(scope.shows("total: "));
    scope.press("bmenu2 bmenu6");  // the view's menu, its Save/Recall key
    ASSERT_TRUE(scope.shows("Recall Data Log"));
    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("File Utilities"));
    scope.press("rmenu5");
    ASSERT_TRUE(scope.shows("2 of 2"));
    scope.texts();
    scope.press("rmenu4");  // Go Back
    EXPECT_FALSE(scope.shows("Recall Data Log", 2s));
}

// A default setup from the log's view with its statistics table up leaves the scope's view without the table.
TEST(DataLog, ADefaultSetupTakesTheStatisticsTableDown) {
    Instrument scope;
    OpenDataLog(scope);
    ASSERT_TRUE(scope.shows("total: "));
    scope.press("bmenu4 rmenu5");  // the view's menu, its statistics on
    ASSERT_TRUE(scope.shows("Std Dev"));
    // A row below the table's last item: its fill, where nothing is written.
    constexpr int Row = 412, Left = 40, Right = 640;
    const auto fillInRow = [&](Rgb fill) {
        const Picture picture = scope.screenshot();
        int count = 0;
        for (int x = Left; x < Right; ++x) count += picture.at(x, Row) == fill ? 1 : 0;
        return count;
    };
    const Rgb fill = scope.screenshot().at(Right - 10, Row);
    ASSERT_GT(fillInRow(fill), (Right - Left) * 9 / 10);
    scope.texts();
    scope.press("default");
    ASSERT_TRUE(scope.shows("10k pts"));
    EXPECT_TRUE(Eventually([&] { return fillInRow(fill) < (Right - Left) / 10; }, 5s));
}

// With every menu closed the log keeps the screen; a menu of the scope takes it back.
TEST(DataLog, ClosingTheMenusKeepsTheLogAndAnotherMenuEndsIt) {
    Instrument scope;
    OpenDataLog(scope);
    ASSERT_TRUE(scope.shows("total: "));
    scope.press("clearmenu");
    scope.texts();
    EXPECT_FALSE(scope.shows("10k pts", 2s));
    scope.press("acquire");
    EXPECT_TRUE(scope.shows("10k pts"));
}

// A script application started over the log takes the screen in the scope view, while it runs.
TEST(DataLog, AScriptStartedOverTheLogRunsInTheScopeView) {
    Instrument scope;
    fs::create_directories(scope.path("/home/dso/busy"));
    std::ofstream(scope.path("/home/dso/busy/busy.lua")) << "local t = os.time()\nwhile os.time() - t < 6 do end\n";
    ListScripts(scope, {{"busy", "busy"}});
    OpenDataLog(scope);
    ASSERT_TRUE(scope.shows("total: "));
    scope.texts();
    scope.scpi().set("SCRipt:NAME busy");
    EXPECT_TRUE(scope.shows("10k pts", 4s));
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
    OpenRecordSetup(scope);
    scope.press("rmenu3");  // the interval's editor: its milliseconds
    ASSERT_TRUE(scope.shows("Reset"));
    scope.texts();
    scope.press("rmenu2");  // the first press marks the seconds; the field pair is drawn again
    ASSERT_TRUE(scope.shows("200"));
    TurnFieldTo(scope, "rmenu2", 100, -1);  // 200 ms less two steps of 50 ms
    scope.press("rmenu5");
    EXPECT_TRUE(scope.shows("00:00:00.100s"));
    BackToMainMenu(scope);
    scope.texts();
    scope.press("bmenu1");
    EXPECT_TRUE(scope.shows("cannot be less than"));
    EXPECT_TRUE(scope.shows("50ms"));  // the text of the message, although the limit is 0.2 s

    scope.press("bmenu3");  // trend setup: a fifth item in the trend is refused
    scope.press("bmenu2");
    scope.press("rmenu1");
    TurnVariable(scope, -4);
    scope.texts();
    scope.press("select");
    EXPECT_TRUE(scope.shows("(4)"));
}

// "User Select" samples down to 50 ms and starts; an interval above the duration does not.
TEST(DataLog, UserSelectStartsAt50msButNoIntervalPassesTheDuration) {
    Instrument scope;
    OpenDataLog(scope);
    OpenRecordSetup(scope);
    scope.press("rmenu4");  // the duration: no minutes, no seconds
    ASSERT_TRUE(scope.shows("Reset"));
    TurnFieldTo(scope, "rmenu1", 0, -1);
    scope.press("rmenu5");
    ASSERT_TRUE(scope.shows("00:00:00.000s"));
    BackToMainMenu(scope);
    scope.texts();
    scope.press("bmenu1");
    EXPECT_TRUE(scope.shows("cannot be greater than"));

    SetShortDuration(scope, 9);  // long enough to be still recording under load
    OpenRecordSetup(scope);
    scope.press("rmenu2");  // the sample mode's list
    scope.turn("variable", -1);
    scope.turn("variable", -1);
    scope.press("rmenu2");
    ASSERT_TRUE(scope.shows("00:00:00.050s"));
    BackToMainMenu(scope);
    scope.texts();
    scope.press("bmenu1");
    scope.press("acquire");
    EXPECT_FALSE(scope.shows("Settings conflict", 0ms));
    EXPECT_TRUE(scope.shows("Please turn off Data Logging first."));  // it records
    // The run key is still the user's.
    scope.press("runstop");
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("TRIGger:STATe?") == "STOP"; }));
}

TEST(DataLog, RecordsUntilItsDurationAndHoldsThePanelMeanwhile) {
    Instrument scope;
    scope.sim("signal CH1 dc offset=0.2");
    OpenDataLog(scope);
    SetShortDuration(scope, 4);
    OpenRecordSetup(scope);
    scope.press("rmenu5");  // the end-of-recording pulse, 0.5 ms
    SwitchByList(scope, "rmenu1", true);
    BackToMainMenu(scope);
    scope.press("bmenu1");
    scope.texts();
    scope.press("acquire");
    EXPECT_TRUE(scope.shows("Please turn off Data Logging first."));
    // It ends by itself: the setup key is no longer greyed.
    EXPECT_TRUE(Eventually([&] {
        scope.press("bmenu3");
        return scope.shows("Built-in", 500ms);
    }));

    // The pass/fail output is held low for the pulse and high afterwards. It rests low from power-on, so the first
    // end only raises it; the end of the next recording gives the low pulse.
    EXPECT_TRUE(scope.sim("outputs").ends_with(":1")) << scope.sim("outputs");
    BackToMainMenu(scope);
    scope.press("bmenu1");
    scope.texts();
    scope.press("acquire");
    ASSERT_TRUE(scope.shows("Please turn off Data Logging first."));
    EXPECT_TRUE(Eventually([&] {
        scope.press("bmenu3");
        return scope.shows("Built-in", 500ms);
    }));
    const std::string outputs = scope.sim("outputs");
    ASSERT_TRUE(outputs.ends_with(":1")) << outputs;
    const std::size_t low = outputs.rfind(":0,");
    ASSERT_NE(low, std::string::npos) << outputs;
    const double start = std::stod(outputs.substr(outputs.find_last_of("=,", low) + 1));
    const double end = std::stod(outputs.substr(low + 3));
    EXPECT_GE(end - start, 0.0004) << outputs;
    EXPECT_LT(end - start, 0.05) << outputs;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(DataLog, KeepsTheRecordAsAFileExportsItAndRecallsOnlyASoundFile) {
    Instrument scope;
    scope.sim("signal CH1 dc offset=0.2");
    OpenDataLog(scope);
    OpenRecordSetup(scope);  // items: the second logs CH2, which is off
    scope.press("rmenu1");
    scope.press("rmenu1");
    scope.turn("variable", -1);
    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("Item_1"));
    scope.press("rmenu2");
    scope.turn("variable", 1);
    ASSERT_TRUE(scope.shows("CH2"));
    scope.press("bmenu7");
    SetShortDuration(scope, 2);
    scope.texts();
    scope.press("bmenu1");
    ASSERT_TRUE(scope.shows("Datalog saved to", 60s));
    EXPECT_TRUE(scope.shows("CHAR0001.ACP"));
    // The trend tells each item's highest and lowest value, also with the statistics table off.
    EXPECT_TRUE(scope.shows("Max:"));
    EXPECT_TRUE(scope.shows("Min:"));
    const fs::path disk = scope.path("/home/dso/Disk");
    ASSERT_TRUE(fs::exists(disk / "CHAR0001.ACP"));
    EXPECT_EQ(fs::file_size(disk / "CHAR0001.ACP"), 442'122u);

    // The histogram's panel tells the item's statistics: every point of CH1 is valid, every one of CH2 is not.
    scope.press("bmenu4");
    scope.texts();
    scope.press("rmenu3");
    ASSERT_TRUE(scope.shows("Overall Statistics:"));
    EXPECT_TRUE(Eventually([&] {
        for (const std::string& text : scope.texts())
            if (text.ends_with("mV") && std::abs(std::atof(text.c_str()) - 200) < 5) return true;
        return false;
    }));
    scope.press("bmenu4");

    // The export, from the full-screen view's menu.
    scope.press("bmenu2");
    scope.press("bmenu6");
    scope.texts();
    scope.press("rmenu4");
    // The progress box names the file before it is written; the file is in place once the export is done.
    ASSERT_TRUE(scope.shows("Record data have been saved to"));
    ASSERT_TRUE(Eventually([&] { return fs::exists(disk / "CHAR0001.CSV"); }));
    const std::string csv = ReadAll(disk / "CHAR0001.CSV");
    EXPECT_NE(csv.find("Format,5.0K,\r\n"), std::string::npos) << csv.substr(0, 400);
    EXPECT_NE(csv.find("APP Name,CHAR Analysis APP,\r\n"), std::string::npos);
    EXPECT_NE(csv.find("Interval,00:00:00.200s,\r\n"), std::string::npos);
    EXPECT_NE(csv.find("Time,CH1,CH2,CH1,"), std::string::npos);
    // Every point: the stamp, CH1 near 0.2 V and "?" for the channel that was off.
    const std::size_t first = csv.find("\r\n", csv.find("\r\nTime,") + 2) + 2;
    const std::string row = csv.substr(first, csv.find("\r\n", first) - first);
    const std::vector<std::string_view> fields = Split(row, ',');
    ASSERT_EQ(fields.size(), 10u) << row;
    EXPECT_NEAR(std::stod(std::string(fields[1])), 0.2, 0.01) << row;
    EXPECT_EQ(fields[2], "?") << row;
    const auto points = [&csv] {
        const std::size_t at = csv.find("Total Points,") + 13;
        return std::stoi(csv.substr(at));
    }();
    const std::size_t duration = csv.find("Duration,00:00:0") + 16;
    const int expected = (csv[duration] - '0') * 5;  // a point every 0.2 s
    EXPECT_GE(points, expected - 1);
    EXPECT_LE(points, expected + 1);

    // A cut copy is refused and the record in memory stays; the whole file recalls.
    fs::copy_file(disk / "CHAR0001.ACP", disk / "CHAR0002.ACP");
    fs::resize_file(disk / "CHAR0002.ACP", 100'000);
    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("CHAR0002.ACP"));
    scope.turn("variable", -1);
    scope.texts();
    scope.press("select");
    ASSERT_TRUE(scope.shows("Recall datalog fail."));
    fs::remove(disk / "CHAR0001.CSV");
    scope.press("rmenu5");  // back from the file list
    scope.press("rmenu4");
    ASSERT_TRUE(Eventually([&] { return fs::exists(disk / "CHAR0001.CSV"); }));
    EXPECT_EQ(ReadAll(disk / "CHAR0001.CSV"), csv);

    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("CHAR0001.ACP"));
    scope.texts();
    scope.press("select");
    EXPECT_TRUE(scope.shows("Recall datalog success."));

    // With the cursors on, a change of view kind sorts the recalled record for the new view's cursors behind a box.
    scope.press("bmenu1");
    SwitchByList(scope, "rmenu1", true);
    scope.press("bmenu4");
    scope.texts();
    scope.press("rmenu2");
    EXPECT_TRUE(scope.shows("Please wait"));

    // So does a change in the split layout: recalled again, the cursors on in the full-screen XY view and back to
    // the split layout, the histogram is sorted behind a box when it is chosen.
    scope.press("bmenu6");
    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("CHAR0001.ACP"));
    scope.texts();
    scope.press("select");
    ASSERT_TRUE(scope.shows("Recall datalog success."));
    scope.press("bmenu1");
    scope.texts();
    SwitchByList(scope, "rmenu1", true);
    ASSERT_TRUE(scope.shows("Please wait"));
    BackToMainMenu(scope);
    scope.press("bmenu4");
    ASSERT_TRUE(scope.shows("Histogram"));
    scope.texts();
    scope.press("rmenu3");
    EXPECT_TRUE(scope.shows("Please wait"));
}

// A selected measurement is logged in the unit that the log names for it: a mean in volts, not in the codes that it
// was measured in.
TEST(DataLog, LogsAMeasurementInItsUnit) {
    Instrument scope;
    scope.sim("signal CH1 dc offset=0.2");
    scope.press("measurement bmenu1 rmenu1");  // the list of amplitude items
    TurnVariable(scope, -6);                   // Mean
    scope.press("select");
    ASSERT_TRUE(scope.shows("Mean"));
    scope.press("clearmenu");
    OpenDataLog(scope);
    OpenRecordSetup(scope);
    scope.press("rmenu1 rmenu2");  // the first item's source, after the channels, math, the expressions and meters
    scope.texts();
    bool picked = false;
    for (int turn = 0; turn < 20 && !picked; ++turn) {
        scope.turn("variable", 1);
        picked = scope.shows("Mean", 500ms);
    }
    ASSERT_TRUE(picked);
    scope.press("bmenu7");
    SetShortDuration(scope, 2);
    scope.texts();
    scope.press("bmenu1");
    ASSERT_TRUE(scope.shows("Datalog saved to", 60s));
    scope.press("bmenu2");
    scope.press("bmenu6");
    scope.texts();
    scope.press("rmenu4");
    ASSERT_TRUE(scope.shows("Record data have been saved to"));
    const fs::path exported = fs::path(scope.path("/home/dso/Disk")) / "CHAR0001.CSV";
    ASSERT_TRUE(Eventually([&] { return fs::exists(exported); }));
    const std::string csv = ReadAll(exported);
    const std::size_t first = csv.find("\r\n", csv.find("\r\nTime,") + 2) + 2;
    const std::string row = csv.substr(first, csv.find("\r\n", first) - first);
    const std::vector<std::string_view> fields = Split(row, ',');
    ASSERT_GE(fields.size(), 2u) << row;
    EXPECT_NEAR(std::stod(std::string(fields[1])), 0.2, 0.01) << csv.substr(0, 600);
}

// The value-axis label that carries the unit: the top one. The trend's highest and lowest values, drawn after
// "Max:" and "Min:" (two for each of up to four items), are values with a unit too and are passed over.
std::string TopAxisLabel(Instrument& scope) {
    constexpr int MostExtremeTexts = 2 * 4;
    std::string label;
    Eventually([&] {
        int extremes = 0;
        for (const std::string& text : scope.texts()) {
            if (text == "Min:") {
                extremes = MostExtremeTexts;
            } else if (extremes > 0 && text.ends_with("V")) {
                --extremes;
            } else if (text.ends_with("mV") && text.find(':') == std::string::npos && text != "100mV") {
                label = text;
            }
        }
        return !label.empty();
    });
    return label;
}

TEST(DataLog, ZoomsToTheLimitLinesAndReadsTheSampleUnderACursor) {
    Instrument scope;
    ASSERT_TRUE(RecordASineAndOpenItsFiles(scope, 2));
    scope.press("bmenu2");  // the plot limits as the trend's range
    scope.press("rmenu3");
    scope.turn("variable", -1);
    scope.press("rmenu3");
    ASSERT_TRUE(scope.shows("Limits"));
    scope.texts();
    scope.press("bmenu3");
    ASSERT_TRUE(scope.shows("Apply"));
    const std::string recorded = TopAxisLabel(scope);
    ASSERT_FALSE(recorded.empty());
    scope.press("bmenu6");
    EXPECT_TRUE(Eventually([&] {
        const std::string zoomed = TopAxisLabel(scope);
        return !zoomed.empty() && zoomed != recorded;
    }));
    scope.press("bmenu5");  // undo
    EXPECT_TRUE(Eventually([&] { return TopAxisLabel(scope) == recorded; }));
    scope.press("bmenu7");

    // Cursor 1 three samples on reads what the record holds there.
    scope.press("bmenu6");
    scope.press("rmenu4");
    const fs::path csvPath = scope.path("/home/dso/Disk/CHAR0001.CSV");
    ASSERT_TRUE(Eventually([&] { return fs::exists(csvPath); }));
    const std::string csv = ReadAll(csvPath);
    std::size_t row = csv.find("\r\n", csv.find("\r\nTime,") + 2) + 2;
    for (int skip = 0; skip < 3; ++skip) row = csv.find("\r\n", row) + 2;
    const std::string line = csv.substr(row, csv.find("\r\n", row) - row);
    const std::vector<std::string_view> fields = Split(line, ',');
    ASSERT_GT(fields.size(), 2u) << csv.substr(0, 600);
    const double value = std::atof(std::string(fields[1]).c_str());
    ASSERT_NE(fields[1], "?") << line;
    scope.press("bmenu1");
    SwitchByList(scope, "rmenu1", true);
    ASSERT_TRUE(scope.shows("1: "));
    for (int step = 0; step < 3; ++step) scope.turn("variable", 1);
    // "1: 00:00:00.797  -296.0mV": the stamp and the value of that point.
    const auto stamp = static_cast<int>(std::atof(std::string(fields[0]).c_str()));
    std::array<char, 32> clock{};
    std::snprintf(clock.data(), clock.size(), "1: 00:00:%02d.%03d", stamp / 1000, stamp % 1000);
    EXPECT_TRUE(Eventually([&] {
        for (const std::string& text : scope.texts()) {
            if (!text.starts_with(clock.data())) continue;
            const double shown = std::atof(text.c_str() + text.rfind(' ') + 1) / 1000;  // mV
            if (std::abs(shown - value) < 0.001) return true;
        }
        return false;
    })) << clock.data()
        << " " << value;

    // The value strip tags both cursors, the one the knob moves in bright green, and a grey box under the plot tells
    // how far apart their times are.
    const auto shownAround = [&](Rgb colour, int left, int right, int top, int bottom) {
        const Picture picture = scope.screenshot();
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (picture.at(x, y) == colour) return true;
        return false;
    };
    EXPECT_TRUE(Eventually([&] { return shownAround(Rgb{0, 255, 0}, 5, 18, 20, 340); }));
    EXPECT_TRUE(Eventually([&] {
        return shownAround(Rgb{90, 89, 90}, 25, 775, 316, 326);
    }));  // 88, 88, 88 on the screen
}

// A cursor that moves is taken away where it was drawn and drawn where it is now, over the plot: the picture is the
// one that a whole re-plot gives.
TEST(DataLog, AMovedCursorLeavesThePictureOfAWholeReplot) {
    Instrument scope;
    ASSERT_TRUE(RecordASineAndOpenItsFiles(scope, 3));
    scope.press("bmenu1");
    SwitchByList(scope, "rmenu1", true);
    ASSERT_TRUE(scope.shows("1: "));
    const auto plot = [&] { return scope.screenshot().crop(24, 16, 751, 321); };
    const auto settled = [&] { return SettledPicture(plot); };
    const Picture before = settled();
    for (int step = 0; step < 8; ++step) scope.turn("variable", 1);
    ASSERT_TRUE(Eventually([&] { return plot() != before; }));
    const Picture moved = settled();
    scope.texts();
    scope.press("horzpospush");  // the trend's time offset is 0 already: the plot is drawn anew as it stands
    ASSERT_TRUE(scope.shows("1: "));
    EXPECT_TRUE(settled() == moved);

    // The same in the XY view.
    scope.press("bmenu4 rmenu2");
    ASSERT_TRUE(Eventually([&] { return plot() != moved; }));
    scope.press("bmenu1");
    ASSERT_TRUE(scope.shows("Select"));
    ExpectAMovedCursorToLeaveAReplotsPicture(scope, plot, 3, "rmenu2");
}

// Closing the menus over the limit window, and a menu of the scope after it, leave the log; the APP key brings back
// its full-screen view, whose cursors are not hidden by that window.
TEST(DataLog, ALimitWindowLeftByClosingTheMenusIsGoneWhenTheLogReturns) {
    Instrument scope;
    ASSERT_TRUE(RecordASineAndOpenItsFiles(scope, 2));
    scope.press("bmenu2");  // the plot limits as the trend's range, which the limit window needs
    scope.press("rmenu3");
    scope.turn("variable", -1);
    scope.press("rmenu3");
    ASSERT_TRUE(scope.shows("Limits"));
    scope.press("bmenu3");
    ASSERT_TRUE(scope.shows("Apply"));
    scope.press("clearmenu clearmenu");
    scope.press("acquire");
    ASSERT_TRUE(scope.shows("10k pts"));
    scope.texts();
    scope.press("app");
    ASSERT_TRUE(scope.shows("Save/Recall"));
    scope.press("bmenu1");
    SwitchByList(scope, "rmenu1", true);
    EXPECT_TRUE(scope.shows("1: "));
}

TEST(DataLog, GatesTheFullScreenHistogram) {
    Instrument scope;
    scope.sim("signal CH1 dc offset=0.2");
    OpenDataLog(scope);
    SetShortDuration(scope, 2);
    scope.press("bmenu4");  // view: the histogram
    scope.press("rmenu3");
    scope.press("bmenu4");
    scope.press("bmenu1");
    ASSERT_TRUE(scope.shows("Datalog saved to", 60s));
    scope.press("bmenu2");
    scope.press("bmenu1");
    ASSERT_TRUE(scope.shows("Gate Center"));
    scope.texts();
    SwitchByList(scope, "rmenu1", true);  // gating on
    EXPECT_TRUE(scope.shows("Gating :"));
    scope.press("rmenu5");  // the width takes the knob: 5 % around a steady level holds every sample
    scope.turn("variable", 3);
    EXPECT_TRUE(scope.shows("\u00B15.0%"));
    EXPECT_TRUE(scope.shows("100.000%"));
    SwitchByList(scope, "rmenu1", false);  // gating off takes the panel away
    scope.texts();
    EXPECT_FALSE(scope.shows("Gating :", 1s));

    // The end of a recording puts the gate back to its first sample and no width.
    scope.press("bmenu7");
    ASSERT_TRUE(scope.shows("Full Screen"));
    scope.texts();
    scope.press("bmenu1");
    ASSERT_TRUE(scope.shows("Datalog saved to", 60s));
    scope.press("bmenu2");
    scope.press("bmenu1");
    EXPECT_TRUE(scope.shows("\u00B10.0%"));
}

// A built-in setup is picked beside its connection picture and loaded whole; the data log's setup menu stays open.
TEST(DataLog, LoadsABuiltInSetupBesideItsPicture) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    ASSERT_EQ(scpi.query("CHANnel2:DISPlay?"), "OFF");
    OpenDataLog(scope);
    scope.press("bmenu3");
    scope.press("bmenu5");
    scope.texts();
    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("Regulator: output against input"));
    scope.turn("variable", -1);
    ASSERT_TRUE(scope.shows("Transistor: collector against base"));
    scope.press("rmenu4");
    EXPECT_TRUE(Eventually([&] { return scpi.query("CHANnel2:DISPlay?") == "ON"; }));
    EXPECT_TRUE(scope.shows("x1:"));  // the legend of the setup's XY view, under the setup menu
    EXPECT_TRUE(scope.shows("Built-in"));
}

// An expression is edited keyword by keyword and kept when applied.
TEST(DataLog, EditsAnExpressionKeywordByKeyword) {
    Instrument scope;
    OpenDataLog(scope);
    OpenRecordSetup(scope);
    scope.press("rmenu1");  // item setup
    scope.press("rmenu3");  // expression setup
    ASSERT_TRUE(scope.shows("CH1+CH1"));
    scope.texts();
    scope.press("rmenu1");  // Exp1(): CH1+CH1 less two keywords
    // The editor's keys take over once its window is up; a key before that is the expression menu's own.
    ASSERT_TRUE(scope.shows("Press 'Select' when mathematics picked up by 'VARIABLE'."));
    scope.press("rmenu2");
    scope.press("rmenu2");
    scope.texts();
    scope.press("rmenu1");
    // Back in the expression setup, the first key shows the applied formula under its label.
    std::vector<std::string> drawn;
    EXPECT_TRUE(Eventually([&] {
        for (std::string& text : scope.texts()) drawn.push_back(std::move(text));
        const auto label = std::find(drawn.begin(), drawn.end(), "Exp1()");
        return label != drawn.end() && label + 1 != drawn.end() && *(label + 1) == "CH1";
    })) << "drawn last: "
        << testing::PrintToString(
               std::vector(drawn.end() - std::min<std::ptrdiff_t>(std::ssize(drawn), 40), drawn.end()));
}

// The expressions are edited in the formula editor's window, which names the one it shows.
TEST(DataLog, TheFormulaEditorWindowNamesTheExpressionItEdits) {
    Instrument scope;
    OpenDataLog(scope);
    OpenRecordSetup(scope);
    scope.press("rmenu1 rmenu3");  // item setup, expression setup
    ASSERT_TRUE(scope.shows("CH1+CH1"));
    scope.texts();
    scope.press("rmenu2");  // Exp2()
    EXPECT_TRUE(scope.shows("Press 'Select' when mathematics picked up by 'VARIABLE'."));
    EXPECT_TRUE(scope.shows("Expression2"));
    scope.press("rmenu5");  // back to the expression setup
    scope.texts();
    scope.press("rmenu1");  // Exp1()
    EXPECT_TRUE(scope.shows("Expression1"));
    EXPECT_TRUE(scope.shows("Measurement"));
}

}  // namespace

// Every set brings the data-log menu up, a second one in a row as well: it does not close the menu as its key would.
TEST(TimedSaving, EachSetLeavesTheMenuShown) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    // Under the channel bar the bare screen is black; the bottom menu's keys are not.
    const auto menuShown = [&] {
        const Picture strip = scope.screenshot().crop(0, 462, 590, 18);
        return std::ranges::any_of(strip.pixels, [](Rgb p) { return p.red + p.green + p.blue > 90; });
    };
    for (const char* set : {"DATALOG:SOURce CH2", "DATALOG:SOURce CH1", "DATALOG:SAVe IMAGe", "DATALOG:INTerval 9"}) {
        scpi.set(set);
        EXPECT_TRUE(Eventually(menuShown)) << set;
    }
}
