// Saving and recalling setups, waveforms and screen images on the running instrument, and what a bad file, a full disk
// or a lost stick leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/text.h"
#include "system/instrument.h"

namespace {

std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void Write(const std::string& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The sample codes of an LSF file: every other byte of its block.
std::string LsfSamples(const std::string& file) {
    const std::size_t data = file.find("Waveform Data;\n#");
    if (data == std::string::npos) return {};
    const std::size_t digits = static_cast<std::size_t>(file[data + 16] - '0');
    std::string codes;
    for (std::size_t at = data + 17 + digits; at < file.size(); at += 2) codes += file[at];
    return codes;
}

// The data lines of a CSV file.
std::vector<std::string> CsvLines(const std::string& file) {
    std::vector<std::string> lines;
    std::size_t at = file.find("\nWaveform Data,");
    if (at == std::string::npos) return lines;
    for (at = file.find("\r\n", at) + 2; at < file.size();) {
        const std::size_t end = file.find("\r\n", at);
        lines.push_back(file.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The settings backup has taken in what changed since `before`.
void WaitForBackup(Instrument& scope, const std::string& before) {
    ASSERT_TRUE(Eventually([&] { return Contents(scope.path("/fram.bin")) != before; }));
}

constexpr const char* Disk = "/home/dso/Disk";

TEST(SaveRecall, SetupsInSlotsAndFilesComeBackAfterARestart) {
    Instrument scope;
    const std::string fram = Contents(scope.path("/fram.bin"));
    scope.press("saverecall bmenu3 rmenu4");
    EXPECT_TRUE(scope.shows("Setup saved to"));
    scope.scpi().set("*SAV 3");
    EXPECT_EQ(std::filesystem::file_size(scope.path("/home/dso/setup/Set3.SET")), 13'268u);
    EXPECT_EQ(std::filesystem::file_size(scope.path("/home/dso/setup/Set1.SET")), 13'268u);
    scope.scpi().set("SAVe:SETUp \"Disk:/mine.SET\"");
    EXPECT_EQ(std::filesystem::file_size(scope.path(Disk) + "/mine.SET"), 13'268u);
    WaitForBackup(scope, fram);

    scope.stop();
    scope.start();
    scope.turn("horzscale", 3);
    ASSERT_TRUE(scope.shows("us"));
    scope.texts();
    scope.press("saverecall bmenu5 rmenu4");
    EXPECT_TRUE(scope.shows("Setup recalled from"));
    EXPECT_TRUE(scope.shows("10us"));

    scope.turn("horzscale", 3);
    scope.texts();
    scope.scpi().set("*RCL 3");
    EXPECT_TRUE(scope.shows("10us"));

    scope.turn("horzscale", 3);
    scope.texts();
    scope.scpi().set("RECAll:SETUp \"Disk:/mine.SET\"");
    EXPECT_TRUE(scope.shows("10us"));
}

// A setup file keeps a channel record for each of four channels; the two-channel model switches off the channels that
// it lacks, so that a setup it saves afterwards has them off.
TEST(SaveRecall, AFourChannelSetupLeavesTheMissingChannelsOffOnTheTwoChannelModel) {
    constexpr std::size_t HeaderBytes = 12, ChannelRecordBytes = 36;  // the display flag leads each channel record
    std::string saved;
    {
        Instrument four;
        four.scpi().set(":CHANnel3:DISPlay ON");
        four.scpi().set(":CHANnel4:DISPlay ON");
        four.scpi().set("SAVe:SETUp \"Disk:/four.SET\"");
        saved = Contents(four.path(Disk) + "/four.SET");
    }
    ASSERT_EQ(saved.size(), 13'268u);
    ASSERT_EQ(saved[HeaderBytes + 2 * ChannelRecordBytes], 1);

    Instrument two({.channels = 2});
    std::filesystem::create_directories(two.path(Disk));
    std::ofstream(two.path(Disk) + "/four.SET", std::ios::binary) << saved;
    two.scpi().set("RECAll:SETUp \"Disk:/four.SET\"");
    EXPECT_EQ(two.scpi().query(":CHANnel1:DISPlay?"), "ON");
    two.scpi().set("SAVe:SETUp \"Disk:/two.SET\"");
    const std::string resaved = Contents(two.path(Disk) + "/two.SET");
    ASSERT_EQ(resaved.size(), 13'268u);
    for (const int channel : {2, 3}) EXPECT_EQ(resaved[HeaderBytes + channel * ChannelRecordBytes], 0) << channel;
}

TEST(SaveRecall, RefusedSetupFilesChangeNothing) {
    Instrument scope;
    scope.scpi().set("SAVe:SETUp \"Disk:/good.SET\"");
    const std::string good = Contents(scope.path(Disk) + "/good.SET");
    std::string badSum = good;
    badSum[100] ^= 0x01;
    std::string otherInstrument = good;
    otherInstrument[4] = 'X';
    Write(scope.path(Disk) + "/sum.SET", badSum);
    Write(scope.path(Disk) + "/other.SET", otherInstrument);
    Write(scope.path(Disk) + "/short.SET", good.substr(0, 5000));
    Write(scope.path(Disk) + "/empty.SET", "");

    scope.turn("horzscale", 3);
    for (const char* name : {"sum", "other", "short", "empty", "missing"}) {
        scope.texts();
        EXPECT_EQ(scope.scpi().errorOf(std::string("RECAll:SETUp \"Disk:/") + name + ".SET\""), -221) << name;
    }
    EXPECT_FALSE(scope.shows("10us", 2s));
    EXPECT_EQ(scope.scpi().errorOf("RECAll:SETUp S7"), -221);  // never saved
    EXPECT_EQ(Contents(scope.path(Disk) + "/good.SET"), good);
}

TEST(SaveRecall, WaveformFilesHoldTheSignal) {
    Instrument scope({.script = {"signal CH1 dc offset=0.2"}});
    scope.scpi().set("SAVe:WAVEform:FILEFormat FCSV");
    scope.scpi().set("SAVe:WAVEform CH1,\"Disk:/fast.CSV\"");
    scope.scpi().set("SAVe:WAVEform:FILEFormat DCSV");
    scope.scpi().set("SAVe:WAVEform CH1,\"Disk:/detail.CSV\"");
    scope.scpi().set("SAVe:WAVEform CH1,\"Disk:/dc.LSF\"");

    // 0.2 V at 100 mV a division is two divisions, 50 codes, above the zero line; the front end adds a little noise.
    const auto fast = CsvLines(Contents(scope.path(Disk) + "/fast.CSV"));
    ASSERT_EQ(fast.size(), 10'000u);
    double sum = 0;
    for (const std::string& line : fast) {
        const int code = std::stoi(line);
        EXPECT_NEAR(code, 50, 3) << line;
        sum += code;
    }
    EXPECT_NEAR(sum / 10'000, 50, 0.5);
    const auto detail = CsvLines(Contents(scope.path(Disk) + "/detail.CSV"));
    ASSERT_EQ(detail.size(), 10'000u);
    EXPECT_TRUE(detail.front().starts_with("-5.000000e-05,")) << detail.front();
    EXPECT_TRUE(detail[1].starts_with("-4.999000e-05,")) << detail[1];
    EXPECT_NEAR(std::stod(detail.front().substr(14)), 0.2, 0.012);
    const std::string codes = LsfSamples(Contents(scope.path(Disk) + "/dc.LSF"));
    ASSERT_EQ(codes.size(), 10'000u);
    for (const char code : codes) ASSERT_NEAR(static_cast<unsigned char>(code), 128 + 50, 3);
}

// A channel's file carries its label; the math waveform's carries a blank, whatever its label on the screen.
TEST(SaveRecall, OnlyAChannelOrAReferenceWritesItsLabel) {
    Instrument scope({.script = {"signal CH1 dc offset=0.2"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set(
        "CHANnel1:LABel \"CLK\";:CHAN2:DISP ON;:MATH:LABel \"SUM\";:MATH:DISP ON;:MATH:TYP DUAL;:MATH:DUAL:OPER PLUS");
    scpi.set("SAVe:WAVEform CH1,\"Disk:/ch1.LSF\"");
    ASSERT_TRUE(Eventually([&] { return scpi.errorOf("SAVe:WAVEform MATH,\"Disk:/math.LSF\"") == 0; }));
    scpi.set("SAVe:WAVEform:FILEFormat FCSV");
    scpi.set("SAVe:WAVEform MATH,\"Disk:/math.CSV\"");
    EXPECT_NE(Contents(scope.path(Disk) + "/ch1.LSF").find(";Label,CLK;"), std::string::npos);
    EXPECT_NE(Contents(scope.path(Disk) + "/math.LSF").find(";Label, ;"), std::string::npos);
    EXPECT_NE(Contents(scope.path(Disk) + "/math.CSV").find("\r\nLabel, ,\r\n"), std::string::npos);
}

// The math of a roll that has not yet filled the screen is saved where its sources' samples are: its newest points
// last, the part not yet acquired empty.
TEST(SaveRecall, TheMathOfARollNotYetFullEndsWithItsNewestPoints) {
    Instrument scope({.script = {"signal CH1 dc offset=0.2", "signal CH2 dc offset=0.1"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHAN2:DISP ON;:MATH:DISP ON;:MATH:TYP DUAL;:MATH:DUAL:OPER PLUS;:TIMebase:SCALe 100");
    ASSERT_TRUE(Eventually([&] { return scope.shows("Roll"); }));
    scpi.set("SAVe:WAVEform:FILEFormat FCSV");
    std::vector<std::string> lines;
    int save = 0;
    ASSERT_TRUE(Eventually([&] {
        const std::string name = "roll" + std::to_string(++save) + ".CSV";
        // Until the roll has given math its first points there is nothing to save.
        if (scpi.errorOf("SAVe:WAVEform MATH,\"Disk:/" + name + "\"") != 0) return false;
        lines = CsvLines(Contents(scope.path(Disk) + "/" + name));
        return !lines.empty() && lines.back() != "Null,";
    }));
    const auto empty = [](const std::string& line) { return line == "Null,"; };
    const auto firstValue = std::ranges::find_if_not(lines, empty);
    EXPECT_GT(firstValue - lines.begin(), std::ssize(lines) / 2);
    EXPECT_TRUE(std::none_of(firstValue, lines.end(), empty));
}

TEST(SaveRecall, WaveformsInReferencesSlotsAndFilesComeBackAfterARestart) {
    Instrument scope({.script = {"signal CH1 sine freq=10e3 vpp=0.6"}});
    const std::string fram =
        Contents(scope.path("/fram.bin"));  // before the changes, which a backup may follow at once
    scope.scpi().set("SAVe:WAVEform CH1,\"Disk:/w.LSF\"");
    scope.scpi().set("SAVe:WAVEform:FILEFormat FCSV");
    scope.scpi().set("SAVe:WAVEform CH1,\"Disk:/w.CSV\"");
    scope.scpi().set("SAVe:WAVEform CH1,W5");
    WaitForBackup(scope, fram);
    const std::string saved = LsfSamples(Contents(scope.path(Disk) + "/w.LSF"));
    ASSERT_EQ(saved.size(), 10'000u);

    scope.stop();
    scope.start();
    const std::string beforeRecalls = Contents(scope.path("/fram.bin"));
    scope.scpi().set("RECAll:WAVEform \"Disk:/w.LSF\",REF1");
    scope.scpi().set("RECAll:WAVEform \"Disk:/w.CSV\",REF2");
    scope.scpi().set("RECAll:WAVEform W5,REF3");
    const std::string wave = scope.path("/home/dso/wave");
    EXPECT_EQ(LsfSamples(Contents(wave + "/Ref1.LSF")), saved);
    EXPECT_EQ(LsfSamples(Contents(wave + "/Ref3.LSF")), LsfSamples(Contents(wave + "/Wave5.LSF")));
    // The fast form holds the codes from the zero line; its own capture was a moment later.
    EXPECT_EQ(LsfSamples(Contents(scope.path("/home/dso/wave/Ref2.LSF"))).size(), 10'000u);
    EXPECT_EQ(scope.scpi().errorOf("RECAll:WAVEform W6,REF3"), -221);

    // The references themselves come back from their own files.
    WaitForBackup(scope, beforeRecalls);
    scope.stop();
    scope.start();
    scope.scpi().set("SAVe:WAVEform REF1,\"Disk:/again.LSF\"");
    EXPECT_EQ(LsfSamples(Contents(scope.path(Disk) + "/again.LSF")), saved);
}

// A save into a reference on show redraws its box with the scale of the record saved.
TEST(SaveRecall, ASaveIntoAShownReferenceRedrawsItsBox) {
    Instrument scope({.script = {"signal CH1 square freq=1000 vpp=2"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel1:SCALe 0.2");
    scpi.set("SAVe:WAVEform CH1,REF3");
    scpi.set("REF3:DISPlay ON");
    scpi.set("CHANnel1:SCALe 5");
    // Records at the new scale: the square is too small there for the counter.
    ASSERT_TRUE(scope.shows("<2Hz"));
    scope.texts();
    scpi.set("SAVe:WAVEform CH1,REF3");
    EXPECT_TRUE(scope.shows("5V", 1s)) << "the box of REF3, which gives its scale without decimals";
}

TEST(SaveRecall, RefusedWaveformFilesLeaveTheReferenceAsItWas) {
    Instrument scope;
    scope.scpi().set("SAVe:WAVEform CH1,\"Disk:/w.LSF\"");
    scope.scpi().set("RECAll:WAVEform \"Disk:/w.LSF\",REF1");
    const std::string reference = Contents(scope.path("/home/dso/wave/Ref1.LSF"));
    const std::string good = Contents(scope.path(Disk) + "/w.LSF");
    std::string hostile = good;
    hostile.replace(hostile.find("Memory Length,10000;"), 20, "Memory Length,99999999999;");
    Write(scope.path(Disk) + "/cut.LSF", good.substr(0, good.size() / 2));
    Write(scope.path(Disk) + "/hostile.LSF", hostile);
    Write(scope.path(Disk) + "/text.CSV", "Format,5.0K,\r\nMemory Length,5,\r\n");

    for (const char* name : {"cut.LSF", "hostile.LSF", "text.CSV", "none.LSF"}) {
        EXPECT_EQ(scope.scpi().errorOf(std::string("RECAll:WAVEform \"Disk:/") + name + "\",REF1"), -221) << name;
    }
    EXPECT_EQ(Contents(scope.path("/home/dso/wave/Ref1.LSF")), reference);
}

// A recalled setup brings each shown reference back from its own file. One whose file is gone is hidden, rather than
// shown with whatever the slot held before; one that is still there comes back as it was.
TEST(SaveRecall, AReferenceWhoseFileIsGoneIsHiddenByARecall) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("SAVe:WAVEform CH1,REF1;:SAVe:WAVEform CH1,REF2");
    scpi.set("REF1:DISPlay ON;:REF2:DISPlay ON");
    scpi.set("SAVe:SETUp \"Disk:/refs.SET\"");
    ASSERT_TRUE(std::filesystem::remove(scope.path("/home/dso/wave/Ref1.LSF")));
    scpi.set("RECAll:SETUp \"Disk:/refs.SET\"");
    EXPECT_EQ(scpi.query("REF1:DISPlay?"), "OFF");
    EXPECT_EQ(scpi.query("REF2:DISPlay?"), "ON");
}

TEST(SaveRecall, RemoteNamesStayOnTheirDrive) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    EXPECT_EQ(scpi.errorOf("SAVe:SETUp \"Disk:/../../x.SET\""), -257);
    EXPECT_EQ(scpi.errorOf("SAVe:SETUp \"Disk:/a/../../x.SET\""), -257);
    EXPECT_EQ(scpi.errorOf("SAVe:SETUp \"disk:/x.SET\""), -257);
    EXPECT_EQ(scpi.errorOf("SAVe:SETUp \"Disk:/x.Set\""), -221);
    EXPECT_EQ(scpi.errorOf("SAVe:IMAGe \"Web:/s.PNG\""), -257);
    EXPECT_EQ(scpi.errorOf("SAVe:WAVEform CH1,\"USB:/w.CSV\""), -241);
    EXPECT_EQ(scpi.errorOf("SAVe:WAVEform D3,REF1"), -221);
    EXPECT_FALSE(std::filesystem::exists(scope.path("/home/x.SET")));

    // The web server's exchange: a failed recall through it is reported too, and the drive stays as it was.
    EXPECT_EQ(scpi.errorOf("SAVe:SETUp \"Disk:/kept.SET\""), 0);
    EXPECT_EQ(scpi.query("SAVe:SETUp?"), "OK");
    EXPECT_EQ(std::filesystem::file_size(scope.path("/home/dso/httpd/exchange/export.SET")), 13'268u);
    EXPECT_EQ(scpi.errorOf("RECAll:SETUp \"Web:/export.SET\""), 0);
    EXPECT_EQ(scpi.errorOf("RECAll:SETUp \"Web:/none.SET\""), -221);
    EXPECT_EQ(scpi.query("SAVe:WAVEform? CH1"), "OK");
    EXPECT_TRUE(std::filesystem::exists(scope.path("/home/dso/httpd/exchange/export.LSF")));
    EXPECT_EQ(scpi.errorOf("RECAll:WAVEform \"Web:/export.LSF\",REF2"), 0);
    EXPECT_EQ(scpi.errorOf("RECAll:SETUp \"Disk:/kept.SET\""), 0);  // the folder is still the disk's
}

TEST(SaveRecall, RecallingTheFactorySetupIsTheDefaultSetupKey) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("TIMebase:SCALe 1e-3");
    EXPECT_EQ(scpi.errorOf("RECAll:SETUp FACTory"), 0);
    EXPECT_EQ(scpi.errorOf("SAVe:SETUp FACTory"), -221);  // a file name without its extension
    EXPECT_NE(scpi.query("TIMebase:SCALe?"), "1.000E-03");
    EXPECT_EQ(scpi.query("*OPC?"), "1");
}

TEST(SaveRecall, AFullDiskOrAPulledStickLeavesTheOldFile) {
    Instrument scope;
    scope.scpi().set("SAVe:SETUp \"Disk:/kept.SET\"");
    const std::string kept = Contents(scope.path(Disk) + "/kept.SET");
    scope.sim("disk internal 1000");
    EXPECT_EQ(scope.scpi().errorOf("SAVe:IMAGe \"Disk:/s.PNG\""), -221);
    scope.turn("horzscale", 3);
    EXPECT_EQ(scope.scpi().errorOf("SAVe:SETUp \"Disk:/kept.SET\""), -221);
    EXPECT_EQ(Contents(scope.path(Disk) + "/kept.SET"), kept);
    scope.press("saverecall bmenu3 rmenu3 rmenu4 rmenu4");  // To File, Save, and OK on the keypad
    EXPECT_TRUE(scope.shows("Not enough disk space"));
    scope.sim("disk internal unlimited");

    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    scope.scpi().set("SAVe:WAVEform:FILEFormat FCSV");
    scope.scpi().set("SAVe:WAVEform CH1,\"USB:/w.CSV\"");
    const std::string onStick = Contents(scope.path("/mnt/usb/w.CSV"));
    EXPECT_EQ(CsvLines(onStick).size(), 10'000u);
    scope.sim("disk usb 20000");
    EXPECT_EQ(scope.scpi().errorOf("SAVe:WAVEform CH1,\"USB:/w.CSV\""), -221);
    scope.sim("disk usb unlimited");
    EXPECT_EQ(Contents(scope.path("/mnt/usb/w.CSV")), onStick);
    scope.sim("usb remove");
    ASSERT_TRUE(scope.shows("USB device removed"));
    EXPECT_EQ(scope.scpi().errorOf("SAVe:WAVEform CH1,\"USB:/w.CSV\""), -241);
}

// Whether a save is being written into the folder of the PC: its file lies aside under a hidden name until complete.
bool SaveUnderWay(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".")) return true;
    }
    return false;
}

// Every failure of a save or a recall is an error of its own kind; the file commands keep their code and say why.
TEST(SaveRecall, RemoteSavesAndRecallsSayWhatWentWrong) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    for (const char* outOfRange : {"*SAV 0", "*SAV 21", "*RCL 0", "*RCL 21"}) EXPECT_EQ(scpi.errorOf(outOfRange), -222);
    EXPECT_EQ(scpi.errorOf("*RCL 5"), -256);  // never saved

    scpi.set(":TIMebase:SCALe 1e-3");
    scpi.set("*SAV 3");
    scpi.set("*RST");
    EXPECT_EQ(scpi.errorOf("*RCL 3"), 0);
    EXPECT_EQ(scpi.query(":TIMebase:SCALe?"), "1.000E-03");

    const std::string slot = scope.path("/home/dso/setup/Set3.SET");
    std::string damaged = Contents(slot);
    damaged[100] ^= 0x55;
    std::ofstream(slot, std::ios::binary) << damaged;
    EXPECT_EQ(scpi.errorOf("*RCL 3"), -250);
    std::filesystem::remove(slot);
    EXPECT_EQ(scpi.errorOf("*RCL 3"), -256);

    scope.sim("disk internal 1000");
    EXPECT_EQ(scpi.errorOf("*SAV 4"), -250);
    EXPECT_EQ(scpi.errorOf("*RCL 4"), -256);  // a slot whose save failed still holds nothing
    scpi.write("*CLS;:SAVe:SETUp \"Disk:/full.SET\"");
    EXPECT_EQ(scpi.query(":SYSTem:ERRor?"), "-221, \"Settings conflict;Not enough disk space.\"");
    scope.sim("disk internal unlimited");
    EXPECT_EQ(scpi.errorOf("SAVe:SETUp \"Disk:/a.TXT\""), -221);
    std::ofstream(scope.path("/home/dso/Disk/bad.SET"), std::ios::binary) << damaged;
    scpi.write("*CLS;:RECAll:SETUp \"Disk:/bad.SET\"");
    EXPECT_EQ(scpi.query(":SYSTem:ERRor?"), "-221, \"Settings conflict;bad.SET can't be opened.\"");

    // Of the CSV forms only Fast holds the codes that a reference is made of; a time mode that no record has is
    // refused as well, with the same cause.
    for (const char* format : {"DCSV", "FCSV"}) {
        scpi.set(std::string(":SAVe:WAVEform:FILEFormat ") + format);
        scpi.set(std::string(":SAVe:WAVEform CH1,\"Disk:/") + format + ".CSV\"");
    }
    std::string fast = Contents(scope.path("/home/dso/Disk/FCSV.CSV"));
    fast.replace(fast.find("Horizontal Mode,Main,"), 21, "Horizontal Mode,Scan Mode,");
    std::ofstream(scope.path("/home/dso/Disk/SCAN.CSV"), std::ios::binary) << fast;
    for (const char* refused : {"DCSV", "SCAN"}) {
        scpi.write(std::string("*CLS;:RECAll:WAVEform \"Disk:/") + refused + ".CSV\",REF1");
        EXPECT_EQ(scpi.query(":SYSTem:ERRor?"), "-221, \"Settings conflict;Not supported under this mode!\"")
            << refused;
    }
    EXPECT_EQ(scpi.errorOf("RECAll:WAVEform \"Disk:/FCSV.CSV\",REF1"), 0);
}

// What a save that was killed leaves: its file under the hidden name, which the browser does not show.
TEST(SaveRecall, SavesCutShortLeaveNoHiddenFileOnceTheirDriveIsBack) {
    Instrument scope;
    ASSERT_EQ(scope.stop(), 0);
    const std::vector<std::string> internal{"/home/dso/Disk/.saving-3", "/home/dso/Disk/a/b/.saving-12"};
    const std::vector<std::string> stick{"/mnt/usb/.saving-0", "/mnt/usb/DIR/.saving-41"};
    for (const auto& file : {internal[0], internal[1], stick[0], stick[1], std::string("/mnt/usb/.kept")}) {
        std::filesystem::create_directories(std::filesystem::path(scope.path(file)).parent_path());
        std::ofstream(scope.path(file)) << "cut short";
    }
    scope.start();
    for (const auto& file : internal) EXPECT_FALSE(std::filesystem::exists(scope.path(file))) << file;
    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    for (const auto& file : stick) EXPECT_FALSE(std::filesystem::exists(scope.path(file))) << file;
    EXPECT_TRUE(std::filesystem::exists(scope.path("/mnt/usb/.kept")));
    EXPECT_TRUE(std::filesystem::exists(scope.path("/home/dso/Disk/a/b")));
}

// The board unmounts a pulled stick at once, and a quick return is too short for the instrument to see it go.
TEST(SaveRecall, AStickPluggedAgainAtOnceTakesSaves) {
    Instrument scope;
    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    for (int pull = 0; pull < 2; ++pull) {
        scope.sim("usb remove");
        scope.sim("usb insert");
        EXPECT_TRUE(Eventually([&] { return scope.scpi().errorOf("SAVe:SETUp \"USB:/a.SET\"") == 0; }, 10s));
    }
    EXPECT_TRUE(std::filesystem::exists(scope.path("/mnt/usb/a.SET")));
}

TEST(SaveRecall, LongRecordsGoToTheStickWithEveryPointAndNothingIsLostOnTheWay) {
    Instrument scope({.script = {"signal CH1 sine freq=25e3 vpp=0.5"}});
    scope.press("acquire bmenu5 rmenu5");  // 10M points
    ASSERT_TRUE(scope.shows("10M"));
    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    scope.scpi().set("SAVe:WAVEform:FILEFormat FCSV");
    EXPECT_EQ(scope.scpi().errorOf("SAVe:WAVEform CH1,\"Disk:/long.CSV\""), -221);  // too large for the disk
    scope.scpi().set("SAVe:WAVEform CH1,\"USB:/long.CSV\"");
    const std::string stick = scope.path("/mnt/usb");
    const std::string old = Contents(stick + "/long.CSV");
    const auto lines = CsvLines(old);
    ASSERT_EQ(lines.size(), 10'000'000u);
    // 25 kHz at 1 GSa/s: a period is 40,000 points, and the trigger is at the middle.
    EXPECT_NEAR(std::stoi(lines[5'000'000]), 0, 3);
    EXPECT_NEAR(std::stoi(lines[5'010'000]), 62, 3);
    EXPECT_NEAR(std::stoi(lines[5'030'000]), -62, 3);

    // The stick is pulled during a save: an error, and the older file as it was.
    scope.scpi().write("SAVe:WAVEform:FILEFormat DCSV;:SAVe:WAVEform CH1,\"USB:/long.CSV\"");
    ASSERT_TRUE(Eventually([&] { return SaveUnderWay(stick); }, 10s));
    scope.sim("usb remove");
    EXPECT_EQ(std::stoi(scope.scpi().query("SYSTem:ERRor?")), -221);
    ASSERT_TRUE(scope.shows("USB device removed"));
    scope.texts();
    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    EXPECT_FALSE(SaveUnderWay(stick));
    EXPECT_EQ(Contents(stick + "/long.CSV"), old);

    // The power is cut during a save: the older file, or the whole new one.
    scope.scpi().write("SAVe:WAVEform CH1,\"USB:/long.CSV\"");
    ASSERT_TRUE(Eventually([&] { return SaveUnderWay(stick); }, 10s));
    scope.stop(true);
    const std::string after = Contents(stick + "/long.CSV");
    EXPECT_TRUE(after == old || CsvLines(after).size() == 10'000'000u);
}

int DifferingPixels(const Picture& one, const Picture& other) {
    int differing = 0;
    for (std::size_t pixel = 0; pixel < one.pixels.size(); ++pixel) {
        const Rgb a = one.pixels[pixel];
        const Rgb b = other.pixels[pixel];
        const auto near = [](int x, int y) { return std::abs(x - y) <= 8; };
        if (!near(a.red, b.red) || !near(a.green, b.green) || !near(a.blue, b.blue)) ++differing;
    }
    return differing;
}

TEST(SaveRecall, APictureOfTheScreenIsTheScreen) {
    Instrument scope;
    scope.scpi().set("STOP");
    ASSERT_TRUE(Eventually([&] { return FirstLeds(scope).ends_with(" 7"); }));
    scope.scpi().set("SAVe:IMAGe \"Disk:/s.PNG\"");
    const Picture saved = Picture::load(scope.path(Disk) + "/s.PNG");
    ASSERT_EQ(saved.width, 800);
    ASSERT_EQ(saved.height, 480);
    // Only the clock may have moved in between.
    EXPECT_LT(DifferingPixels(saved, scope.screenshot()), 800 * 480 / 200);

    // From the keys: the menus are in the picture, and the message of the save comes after it.
    scope.press("saverecall bmenu1 rmenu4 rmenu4");  // Save, and OK on the keypad
    ASSERT_TRUE(scope.shows("Image saved to"));
    const Picture menus = Picture::load(scope.path(Disk) + "/DS0001.PNG");
    EXPECT_EQ(menus.crop(0, 420, 800, 60), scope.screenshot().crop(0, 420, 800, 60));

    scope.scpi().set("SAVe:IMAGe \"Disk:/s.BMP\"");
    const std::string bmp = Contents(scope.path(Disk) + "/s.BMP");
    ASSERT_EQ(bmp.size(), 54u + 800 * 480 * 3);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
}

TEST(SaveRecall, AllShownWaveformsGoIntoOneFileOrOneFolder) {
    Instrument scope({.script = {"signal CH1 dc offset=0.2", "signal CH2 dc offset=-0.1"}});
    scope.press("ch2");
    ASSERT_TRUE(Eventually([&] { return scope.sim("leds").starts_with("0 1 "); })) << scope.sim("leds");
    scope.scpi().set("SAVe:WAVEform CH1,REF1");
    scope.scpi().set("REF1:DISP ON");
    scope.scpi().set("SAVe:WAVEform ALL,\"Disk:/run1\"");
    for (const char* file : {"/run1/CH1.LSF", "/run1/CH2.LSF", "/run1/Ref1.LSF"}) {
        EXPECT_EQ(LsfSamples(Contents(scope.path(Disk) + file)).size(), 10'000u) << file;
    }
    // The folder is its owner's to list and to add to, like any other folder of the drive.
    const auto mode = std::filesystem::status(scope.path(Disk) + "/run1").permissions();
    EXPECT_EQ(mode & std::filesystem::perms::owner_all, std::filesystem::perms::owner_all);
    EXPECT_EQ(scope.scpi().errorOf("SAVe:WAVEform ALL,\"Disk:/run1\""), -221);  // the folder exists
    EXPECT_EQ(scope.scpi().errorOf("SAVe:WAVEform ALL,\"Disk:/run1.LSF\""), -256);

    scope.scpi().set("SAVe:WAVEform ALL,\"Disk:/run1.CSV\"");
    const std::string csv = Contents(scope.path(Disk) + "/run1.CSV");
    EXPECT_NE(csv.find("\r\nSource,CH1,Source,CH2,Source,REF1,\r\n"), std::string::npos);
    const auto rows = CsvLines(csv);
    ASSERT_EQ(rows.size(), 10'000u);
    const auto fields = Split(rows[0], ',');
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_NEAR(std::stod(std::string(fields[1])), 0.2, 0.012);
    EXPECT_NEAR(std::stod(std::string(fields[3])), -0.1, 0.012);
    EXPECT_NEAR(std::stod(std::string(fields[5])), 0.2, 0.012);
}

// From the panel, the save of all shown waveforms offers the name it saves under: a folder for LSF files, else one
// CSV file; the name taken on the keypad is the one written.
TEST(SaveRecall, TheKeypadOfAllShownWaveformsNamesTheFolderOrFileWritten) {
    Instrument scope;
    scope.press("saverecall bmenu2 rmenu1");
    ASSERT_TRUE(scope.shows("Ref1"));                                  // the list is open before the knob turns in it
    for (int step = 0; step < 30; ++step) scope.turn("variable", -1);  // the last source, All
    scope.press("select");
    ASSERT_TRUE(scope.shows("ALL0001"));
    scope.press("rmenu4 rmenu4");  // Save, and OK on the keypad
    EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(scope.path(Disk) + "/ALL0001/CH1.LSF"); }));

    scope.press("rmenu3");
    for (int step = 0; step < 2; ++step) scope.turn("variable", -1);  // Fast CSV
    scope.press("select");
    ASSERT_TRUE(scope.shows("ALL0001.CSV"));
    scope.press("rmenu4 rmenu4");
    EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(scope.path(Disk) + "/ALL0001.CSV"); }));
}

// The knob stays with the key that was given it: once its list is closed, it still steps the From key's source.
TEST(SaveRecall, TheKnobStepsTheListKeyAfterItsListCloses) {
    Instrument scope;
    scope.press("saverecall bmenu2 rmenu1");
    ASSERT_TRUE(scope.shows("Ref1"));
    scope.press("rmenu1");
    scope.texts();
    scope.turn("variable", -1);
    EXPECT_TRUE(scope.shows("CH2"));
}

// The middle row of the math trace in a column of the graticule, or -1 when it is not drawn there.
int MathRow(const Picture& screen, int x = 200) {
    int sum = 0, count = 0;
    for (int y = 20; y < 380; ++y) {
        const Rgb p = screen.at(x, y);
        if (p.red > 150 && p.green < 90 && p.blue < 90) sum += y, ++count;
    }
    return count ? sum / count : -1;
}

// Math on references alone is not computed again by new acquisitions: it follows a new waveform in its reference.
TEST(SaveRecall, MathOnAReferenceFollowsWhatIsSavedIntoIt) {
    Instrument scope({.script = {"signal CH1 dc offset=0.2"}});
    auto& scpi = scope.scpi();
    const auto ch1Is = [&](double volts) {
        scpi.set("CURS:MOD H;:CURS:H1P 0;:CURS:SOUR CH1");
        return Eventually([&] {
            const std::string reply = scpi.query("CURS:V1P?");  // "--- V" until the trace is there
            return reply.find("---") == std::string::npos && std::abs(std::stod(reply) - volts) < 0.02;
        });
    };
    ASSERT_TRUE(ch1Is(0.2));
    scpi.set("CURS:MOD OFF");
    scpi.set("SAVe:WAVEform CH1,REF1");
    scpi.set("REF1:DISP ON");
    scpi.set("SAVe:WAVEform CH1,REF2");
    scpi.set("REF2:DISP ON");
    scpi.set("MATH:DISP ON;:MATH:TYP DUAL;:MATH:DUAL:OPER PLUS;:MATH:DUAL:SCAL 0.2");
    scpi.set("MATH:DUAL:SOUR1 REF1;:MATH:DUAL:SOUR2 REF2");
    // 50 pixels a division, and the math position at the middle row.
    const auto mathAt = [&](double volts) {
        const int row = 217 - static_cast<int>(volts / 0.2 * 50);
        return Eventually([&] { return std::abs(MathRow(scope.screenshot()) - row) <= 3; });
    };
    ASSERT_TRUE(mathAt(0.4)) << MathRow(scope.screenshot());

    scope.sim("signal CH1 dc offset=-0.1");
    ASSERT_TRUE(ch1Is(-0.1));
    scpi.set("CURS:MOD OFF");
    scpi.set("SAVe:WAVEform CH1,REF3");  // math does not use this one
    EXPECT_TRUE(mathAt(0.4)) << MathRow(scope.screenshot());
    scpi.set("SAVe:WAVEform CH1,REF2");
    EXPECT_TRUE(mathAt(0.1)) << MathRow(scope.screenshot());

    // The math waveform as a file: its own values, at every point of its sources.
    scpi.set("SAVe:WAVEform:FILEFormat DCSV");
    scpi.set("SAVe:WAVEform MATH,\"Disk:/m.CSV\"");
    const auto rows = CsvLines(Contents(scope.path(Disk) + "/m.CSV"));
    ASSERT_EQ(rows.size(), 10'000u);
    for (const std::size_t row : {0u, 5'000u, 9'999u}) {
        const auto fields = Split(rows[row], ',');
        EXPECT_NEAR(std::stod(std::string(fields.back().empty() ? fields[fields.size() - 2] : fields.back())), 0.1,
                    0.02)
            << rows[row];
    }
    scpi.set("SAVe:WAVEform:FILEFormat LSF");
    scpi.set("SAVe:WAVEform MATH,\"Disk:/m.LSF\"");
    EXPECT_EQ(LsfSamples(Contents(scope.path(Disk) + "/m.LSF")).size(), 10'000u);
    // Recalled, the math waveform keeps its own scale step, and the knob steps from there.
    scpi.set("RECAll:WAVEform \"Disk:/m.LSF\",REF4");
    EXPECT_DOUBLE_EQ(std::stod(scpi.query("REF4:SCALe?")), 0.2);
    scope.press("ref bmenu4");
    scope.sim("turn variable 1");
    EXPECT_TRUE(Eventually([&] {
        const double scale = std::stod(scpi.query("REF4:SCALe?"));
        return scale == 0.1 || scale == 0.5;
    })) << scpi.query("REF4:SCALe?");
    // The FFT of the references is saved as a spectrum, once it has been worked out.
    scpi.set("MATH:TYP FFT");
    EXPECT_TRUE(Eventually([&] { return scpi.errorOf("SAVe:WAVEform MATH,\"Disk:/f.LSF\"") == 0; }));
    EXPECT_NE(Contents(scope.path(Disk) + "/f.LSF").find("Source,FFT;"), std::string::npos);

    // With math off there is nothing to save: the message asks for it to be opened.
    scpi.set("MATH:DISP OFF");
    EXPECT_NE(scpi.errorOf("SAVe:WAVEform MATH,REF3"), 0);
    scope.press("saverecall bmenu2 rmenu4");  // the same save from the panel, which shows its message
    EXPECT_TRUE(scope.shows("and save again!"));
}

// How often a trace crosses a row of the graticule: a white one (a reference), or any white or yellow one.
int CrossingsAt(const Picture& screen, int row, bool whiteOnly) {
    int crossings = 0;
    bool white = false;
    for (int x = 30; x < 770; ++x) {
        const Rgb p = screen.at(x, row);
        const bool now = p.red > 150 && p.green > 150 && (!whiteOnly || p.blue > 150);
        if (now && !white) ++crossings;
        white = now;
    }
    return crossings;
}

// A record longer than the screen comes back at its own timebase: ten periods, as the channel showed them, and not
// the whole record squeezed into one screen.
TEST(SaveRecall, ALongRecordInAReferenceIsDrawnAtItsOwnTimebase) {
    Instrument scope({.script = {"signal CH1 sine freq=100e3 vpp=0.5"}});
    scope.press("acquire bmenu5 rmenu4");  // 1M points
    ASSERT_TRUE(scope.shows("1M"));
    // Ten periods cross a row between the middle and the crests twenty times.
    int crossings = 0;
    const auto tenPeriods = [&](bool reference) {
        return Eventually([&] {
            crossings = CrossingsAt(scope.screenshot(), 160, reference);
            return crossings >= 18 && crossings <= 24;
        });
    };
    ASSERT_TRUE(tenPeriods(false)) << crossings;  // the channel at 1M points
    scope.scpi().set("SAVe:WAVEform CH1,REF1");
    scope.scpi().set("REF1:DISP ON");
    scope.scpi().set("CHAN1:DISP OFF");
    EXPECT_TRUE(tenPeriods(true)) << crossings;
}

// A quick save made while the file browser is open shows up in its list at once.
// The hardcopy key's two lights say what it does, whether the mode was chosen in its menu or by a command.
TEST(SaveRecall, TheRemoteHardcopyModeLightsTheKey) {
    constexpr std::string_view PrintLed = "9", SaveLed = "10";
    Instrument scope;
    const auto lit = [&](std::string_view led) {
        const std::string leds = scope.sim("leds");
        return std::ranges::count(SplitWords(leds), led) == 1;
    };
    scope.scpi().set("HARDcopy:MODe PRINt");
    EXPECT_TRUE(Eventually([&] { return lit(PrintLed) && !lit(SaveLed); }));
    scope.scpi().set("HARDcopy:MODe SAVe");
    EXPECT_TRUE(Eventually([&] { return lit(SaveLed) && !lit(PrintLed); }));
}

TEST(SaveRecall, TheOpenFileBrowserListsWhatTheHardcopyKeySaved) {
    Instrument scope;
    scope.scpi().set("HARDcopy:MODe SAVe;:HARDcopy:ASSIGN SETUp");
    scope.press("utility bmenu5");
    ASSERT_TRUE(scope.shows("Free:"));
    scope.texts();
    scope.press("hardcopy");
    EXPECT_TRUE(scope.shows("[ALL0001]"));
    EXPECT_TRUE(std::filesystem::exists(scope.path(Disk) + "/ALL0001/A0001.SET"));
}

TEST(SaveRecall, TheHardcopyKeySavesWhatItIsAssignedIntoANewFolder) {
    Instrument scope;
    scope.scpi().set("HARDcopy:MODe SAVe");
    scope.scpi().set("HARDcopy:ASSIGN ALL");
    scope.press("hardcopy");
    EXPECT_TRUE(scope.shows("All files saved to"));
    const std::string folder = scope.path(Disk) + "/ALL0001";
    EXPECT_EQ(std::filesystem::file_size(folder + "/A0001.SET"), 13'268u);
    EXPECT_EQ(Picture::load(folder + "/A0001.PNG").width, 800);
    EXPECT_EQ(LsfSamples(Contents(folder + "/A0000CH1.LSF")).size(), 10'000u);

    scope.scpi().set("HARDcopy:ASSIGN SETUp");
    scope.press("hardcopy");
    EXPECT_TRUE(scope.shows("ALL0002/A0001.SET"));
    EXPECT_TRUE(std::filesystem::exists(scope.path(Disk) + "/ALL0002/A0001.SET"));

    // The waveforms of a 1M record are no CSV file for the internal disk; the picture and the setup are kept.
    scope.scpi().set("HARDcopy:ASSIGN ALL");
    scope.scpi().set("SAVe:WAVEform:FILEFormat FCSV");
    scope.scpi().set("ACQuire:POINts 1000000");
    scope.press("hardcopy");
    EXPECT_TRUE(scope.shows("Please use USB or another device to save!"));
    EXPECT_TRUE(std::filesystem::exists(scope.path(Disk) + "/ALL0003/A0001.PNG"));
    EXPECT_TRUE(std::filesystem::exists(scope.path(Disk) + "/ALL0003/A0001.SET"));
    EXPECT_FALSE(std::filesystem::exists(scope.path(Disk) + "/ALL0003/A0001.CSV"));

    // The Utility menu's hardcopy page: its save form names the assignment, and its Function key turns it to printing.
    scope.scpi().set("HARDcopy:ASSIGN SETUp");
    scope.press("utility bmenu4");
    ASSERT_TRUE(scope.shows("Assign"));
    scope.press("rmenu1");
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("HARDcopy:MODe?").starts_with("PRIN"); }));
    scope.press("rmenu1");
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("HARDcopy:MODe?").starts_with("SAV"); }));
    EXPECT_TRUE(scope.shows("Assign"));

    // A setup alone takes no picture: the image keys refuse, until the assignment includes the screen again.
    scope.press("rmenu2");
    EXPECT_EQ(scope.scpi().query("HARDcopy:SAVEINKSaver?"), "OFF");
    scope.scpi().set("HARDcopy:ASSIGN IMAGe");  // a remote setting closes the menus
    scope.press("utility bmenu4 rmenu2");
    EXPECT_TRUE(Eventually([&] { return scope.scpi().query("HARDcopy:SAVEINKSaver?") == "ON"; }));
}

// The Save Other menu: every shown waveform, math included, into a folder of HEX files or side by side into one CSV
// file of codes. A folder that cannot be filled goes again with what was written into it.
TEST(SaveRecall, SaveOtherWritesEveryShownWaveformAsCodes) {
    Instrument scope({.script = {"signal CH1 dc offset=0.2"}});
    scope.scpi().set("SAVe:WAVEform CH1,REF1");
    scope.scpi().set("REF1:DISP ON");
    scope.scpi().set("MATH:DISP ON;:MATH:TYP DUAL;:MATH:DUAL:SOUR1 CH1;:MATH:DUAL:SOUR2 REF1");
    // The source list: CH1 to CH4, Math, REF1 to REF4 and All, the last.
    scope.press("saverecall bmenu7 rmenu1");
    for (int step = 0; step < 9; ++step) scope.turn("variable", -1);
    scope.press("select");
    ASSERT_TRUE(scope.shows("ALL0001"));        // the folder of HEX files it suggests
    scope.press("rmenu4 rmenu4");               // Save, and OK on the keypad
    ASSERT_TRUE(scope.shows("Disk:/ALL0001"));  // in the message that all shown waveforms are saved
    const std::string folder = scope.path(Disk) + "/ALL0001";
    for (const char* file : {"/CH1.HEX", "/Math.HEX", "/Ref1.HEX"}) {
        const std::string hex = Contents(folder + file);
        const std::size_t data = hex.find("Waveform Data;");
        ASSERT_NE(data, std::string::npos) << file;
        EXPECT_EQ(hex.size() - data - 14, 20'000u) << file;  // two bytes a point
    }
    EXPECT_EQ(Contents(folder + "/CH1.HEX").substr(0, 45), "Format,5.0K;Source,CH1;Memory Length,10000;Ze");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);

    // Room for one file and not the next: nothing of this save stays, and the suggestion stays where it was.
    scope.sim("disk internal 2030000");
    scope.press("rmenu4 rmenu4");
    EXPECT_TRUE(scope.shows("Not enough disk space"));
    scope.sim("disk internal unlimited");
    EXPECT_FALSE(std::filesystem::exists(scope.path(Disk) + "/ALL0002"));

    scope.press("rmenu2");  // To File: Signed Plain Text
    scope.turn("variable", -1);
    scope.turn("variable", -1);
    scope.press("select");
    ASSERT_TRUE(scope.shows("ALL0001.CSV"));
    scope.press("rmenu4 rmenu4");
    // It takes its name once it is complete.
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(scope.path(Disk) + "/ALL0001.CSV"); }));
    const std::string csv = Contents(scope.path(Disk) + "/ALL0001.CSV");
    EXPECT_TRUE(csv.starts_with("Format,5.0K,\r\nSource,CH1,Source,Math,Source,REF1,\r\n")) << csv.substr(0, 200);
    const auto rows = CsvLines(csv);
    ASSERT_EQ(rows.size(), 10'000u);
    // 0.2 V at 100 mV a division is two divisions, 50 codes, above each column's own zero line.
    const auto fields = Split(rows[5'000], ',');
    ASSERT_EQ(fields.size(), 7u) << rows[5'000];
    EXPECT_NEAR(std::stoi(std::string(fields[0])), 50, 3);
    EXPECT_EQ(fields[1], " ");
    EXPECT_NEAR(std::stoi(std::string(fields[4])), 50, 3);
}

// The FFT is saved as what it shows: its bins in dB, along a frequency axis.
TEST(SaveRecall, TheFftIsSavedWithItsFrequencyAxis) {
    Instrument scope({.script = {"signal CH1 sine freq=25000 vpp=0.4"}});
    auto& scpi = scope.scpi();
    scpi.set("MATH:DISP ON;:MATH:TYP FFT;:SAVe:WAVEform:FILEFormat DCSV");
    ASSERT_TRUE(Eventually([&] { return scpi.errorOf("SAVe:WAVEform MATH,\"Disk:/f.CSV\"") == 0; }));
    const std::string csv = Contents(scope.path(Disk) + "/f.CSV");
    EXPECT_NE(csv.find("\r\nSource,FFT,\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\r\nHorizontal Units,Hz,\r\n"), std::string::npos);
    const auto rows = CsvLines(csv);
    ASSERT_GT(rows.size(), 100u);
    // The loudest bin lies at the signal's frequency.
    double loudest = -1e9, at = 0;
    for (const std::string& row : rows) {
        const auto fields = Split(row, ',');
        const double level = std::stod(std::string(fields[1]));
        if (level > loudest) loudest = level, at = std::stod(std::string(fields[0]));
    }
    EXPECT_NEAR(at, 25'000, 10'000);
    // Saving into a hidden reference fills it and leaves it hidden until it is shown.
    scpi.set("SAVe:WAVEform MATH,REF2");
    EXPECT_EQ(scpi.query("REF2:DISP?"), "OFF");
    scpi.set("REF2:DISP ON");
    EXPECT_EQ(scpi.query("REF2:DISP?"), "ON");
}

// A record of ten million points as codes goes straight from capture memory, to the stick and never to the disk, and
// the acquisition runs on afterwards.
TEST(SaveRecall, ALongRecordGoesToTheStickAsCodes) {
    Instrument scope({.script = {"signal CH1 sine freq=25e3 vpp=0.5"}});
    scope.press("acquire bmenu5 rmenu5");  // 10M points
    ASSERT_TRUE(scope.shows("10M"));
    scope.press("saverecall bmenu7 rmenu4 rmenu4");  // Save Other: CH1 as HEX, Save, OK
    EXPECT_TRUE(scope.shows("Please use USB or another device to save!"));
    EXPECT_FALSE(std::filesystem::exists(scope.path(Disk) + "/DS0001.HEX"));

    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    scope.scpi().set("SAVe:SETUp \"USB:/a.SET\"");  // the stick becomes the current folder
    scope.press("saverecall bmenu7 rmenu4 rmenu4");
    const std::string file = scope.path("/mnt/usb/DS0001.HEX");
    // Twenty million bytes take a while on a busy machine.
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(file); }, 120s));
    const std::string hex = Contents(file);
    const std::string head = "Format,5.0K;Source,CH1;Memory Length,10000000;Zero Reference,128;Waveform Data;";
    ASSERT_TRUE(hex.starts_with(head));
    ASSERT_EQ(hex.size(), head.size() + 20'000'000u);
    // 25 kHz at 1 GSa/s: the trigger point at the middle, a quarter period later the crest, 62 codes up.
    EXPECT_NEAR(static_cast<std::uint8_t>(hex[head.size() + 2 * 5'000'000]), 128, 3);
    EXPECT_NEAR(static_cast<std::uint8_t>(hex[head.size() + 2 * 5'010'000]), 190, 3);
    EXPECT_EQ(hex[head.size() + 2 * 5'010'000 + 1], 0);
    EXPECT_TRUE(Eventually([&] {
        const std::string leds = scope.sim("leds");
        const auto lit = Split(leds, ' ');
        return std::ranges::find(lit, std::string_view("6")) != lit.end();  // RUN
    }));
}

// A long record as CSV is read with the acquisition stopped; it runs again afterwards in the auto sweep only.
TEST(SaveRecall, ALongCsvSaveRunsTheAcquisitionAgainOnlyInTheAutoSweep) {
    Instrument scope({.script = {"signal CH1 sine freq=25e3 vpp=0.5"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("ACQuire:POINts 10000000;:SAVe:WAVEform:FILEFormat FCSV");
    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    ASSERT_EQ(scpi.errorOf("SAVe:WAVEform CH1,\"USB:/auto.CSV\""), 0);
    EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") != "STOP"; }));

    scpi.set("TRIGger:MODe NORMal");
    ASSERT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") == "TRIGGER"; }));
    ASSERT_EQ(scpi.errorOf("SAVe:WAVEform CH1,\"USB:/normal.CSV\""), 0);
    EXPECT_EQ(CsvLines(Contents(scope.path("/mnt/usb/normal.CSV"))).size(), 10'000'000u);
    EXPECT_EQ(scpi.query("TRIGger:STATe?"), "STOP");
}

// A long record is read from capture memory centred on its trigger, wherever the screen shows it: its times count
// from the trigger, and its header gives no position.
TEST(SaveRecall, ALongRecordCountsItsTimesFromItsTriggerWhereverTheScreenIs) {
    Instrument scope({.script = {"signal CH1 sine freq=25e3 vpp=0.5"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("ACQuire:POINts 10000000");
    scpi.set("TIMebase:POSition 2e-5");
    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    scpi.set("SAVe:WAVEform:FILEFormat DCSV");
    scpi.set("SAVe:WAVEform CH1,\"USB:/moved.CSV\"");
    const std::string csv = Contents(scope.path("/mnt/usb/moved.CSV"));
    EXPECT_NE(csv.find("Horizontal Position,0.000E+00,"), std::string::npos);
    const auto lines = CsvLines(csv);
    ASSERT_EQ(lines.size(), 10'000'000u);
    EXPECT_TRUE(lines.front().starts_with("-5.000000e-03,")) << lines.front();
    EXPECT_NEAR(std::stod(lines[5'000'000]), 0, 1e-8);
}

// A file states how the points between samples were made, as the record was acquired; the remote channel memory's
// header says the same.
TEST(SaveRecall, AWaveformFileStatesTheInterpolationOfItsRecord) {
    Instrument scope({.script = {"signal CH1 sine freq=25e6 vpp=0.5"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("SAVe:WAVEform:FILEFormat DCSV");
    const struct {
        const char* scale;
        const char* interpolation;
        const char* stated;
    } cases[] = {
        {"1e-3", "SIN", "SincET Mode,Real Time,"},
        {"2e-9", "SIN", "SincET Mode,Sinc"},
        {"2e-9", "ET", "SincET Mode,ET,"},
    };
    for (const auto& c : cases) {
        scpi.set(std::string("TIMebase:SCALe ") + c.scale);
        scpi.set(std::string("ACQuire:INTERpolation ") + c.interpolation);
        std::string csv;
        EXPECT_TRUE(Eventually([&] {
            if (scpi.errorOf("SAVe:WAVEform CH1,\"Disk:/mode.CSV\"") != 0) return false;
            csv = Contents(scope.path(Disk) + "/mode.CSV");
            return csv.find(c.stated) != std::string::npos;
        })) << c.scale
            << " " << c.interpolation << ": " << csv.substr(0, csv.find("Time,"));
        const std::size_t at = csv.find("SincET Mode,");
        const std::string stated = csv.substr(at, csv.find(',', at + 12) - at);
        std::string header;
        scpi.write("ACQuire1:MEMory?");
        scpi.readBlock(&header);
        EXPECT_NE(header.find(";" + stated + ";"), std::string::npos) << stated << " / " << header;
    }
}

// Math on a roll record that has not yet filled the screen is saved as its sources are: its newest points at the end.
TEST(SaveRecall, MathOfARollRecordStillFillingKeepsItsNewestPointsLast) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("TIMebase:SCALe 100");  // 1000 s to fill the screen
    scpi.set("CHANnel2:DISPlay ON");
    scpi.set("MATH:DISPlay ON");
    scpi.set("SAVe:WAVEform:FILEFormat FCSV");
    std::vector<std::string> lines;
    std::string csv;
    // Until math has a result of a roll record that the acquisition has begun to fill.
    ASSERT_TRUE(Eventually([&] {
        if (scpi.errorOf("SAVe:WAVEform MATH,\"Disk:/math.CSV\"") != 0) return false;
        csv = Contents(scope.path(Disk) + "/math.CSV");
        lines = CsvLines(csv);
        return csv.find("Horizontal Mode,Roll Mode,") != std::string::npos && !lines.empty() &&
               lines.front() == "Null," && lines.back() != "Null,";
    }));
    ASSERT_EQ(lines.size(), 10'000u);
    const auto held = static_cast<std::size_t>(
        lines.end() - std::ranges::find_if(lines, [](const std::string& line) { return line != "Null,"; }));
    ASSERT_GT(held, 0u);
    ASSERT_LT(held, lines.size());
    EXPECT_NE(csv.find("Display Last Dot Address," + std::to_string(held) + ","), std::string::npos);
    EXPECT_NE(csv.find("Waveform Last Dot Address,0,"), std::string::npos);
}

// In roll mode a long record fills for minutes: until it is full, a file of it starts with the points not acquired
// yet, "Null," lines in a CSV file and zero bytes in a HEX file, and ends with the points that are.
TEST(SaveRecall, ALongRollRecordStillFillingStartsWithItsMissingPoints) {
    Instrument scope({.script = {"signal CH1 sine freq=1 vpp=0.5"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("ACQuire:POINts 10000000");
    scpi.set("TIMebase:SCALe 100");  // 1000 s to fill the screen
    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    scpi.set("SAVe:SETUp \"USB:/a.SET\"");  // the stick becomes the current folder

    // The HEX file is read without stopping the roll, which goes on filling the same record.
    scope.press("saverecall bmenu7 rmenu4 rmenu4");  // Save Other: CH1 as HEX, Save, OK
    const std::string file = scope.path("/mnt/usb/DS0001.HEX");
    // Twenty million bytes take a while on a busy machine.
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(file); }, 120s));
    const std::string hex = Contents(file);
    const std::string head = "Format,5.0K;Source,CH1;Memory Length,10000000;Zero Reference,128;Waveform Data;";
    ASSERT_TRUE(hex.starts_with(head));
    ASSERT_EQ(hex.size(), head.size() + 20'000'000u);
    const std::size_t zeros = hex.find_first_not_of('\0', head.size()) - head.size();
    EXPECT_GT(zeros, 0u);
    EXPECT_LT(zeros, hex.size() - head.size());

    scpi.set("SAVe:WAVEform:FILEFormat FCSV");
    scpi.set("SAVe:WAVEform CH1,\"USB:/roll.CSV\"");
    const std::string csv = Contents(scope.path("/mnt/usb/roll.CSV"));
    const auto lines = CsvLines(csv);
    ASSERT_EQ(lines.size(), 10'000'000u);
    const auto firstHeld = static_cast<std::size_t>(
        std::ranges::find_if(lines, [](const std::string& line) { return line != "Null,"; }) - lines.begin());
    ASSERT_GT(firstHeld, 0u);
    ASSERT_LT(firstHeld, lines.size());
    EXPECT_TRUE(std::all_of(lines.begin() + static_cast<std::ptrdiff_t>(firstHeld), lines.end(),
                            [](const std::string& line) { return line != "Null,"; }));
    EXPECT_NE(csv.find("Display Last Dot Address," + std::to_string(lines.size() - firstHeld) + ","),
              std::string::npos);
    // Later than the HEX file, of the same roll: no more is missing than there.
    EXPECT_LE(firstHeld, zeros / 2);
}

// A CSV file that outgrows the room left on the stick stops there and is reported as a full stick, not as a write
// error; nothing of it is left behind.
TEST(SaveRecall, ACsvFileThatOutgrowsTheStickReportsItFull) {
    Instrument scope({.script = {"signal CH1 sine freq=25e3 vpp=0.5"}});
    ScpiClient& scpi = scope.scpi();
    scpi.set("ACQuire:POINts 1000000;:SAVe:WAVEform:FILEFormat DCSV");
    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    scope.sim("disk usb 3000000");  // the reserve of a save, but not the tens of megabytes of the file
    std::string error;
    ASSERT_TRUE(Eventually([&] {  // once the record of a million points is there
        scpi.write("*CLS;:SAVe:WAVEform CH1,\"USB:/big.CSV\"");
        error = scpi.query(":SYSTem:ERRor?");
        return !error.starts_with("-241");
    }));
    EXPECT_EQ(error, "-221, \"Settings conflict;Not enough USB disk space.\"");
    EXPECT_FALSE(std::filesystem::exists(scope.path("/mnt/usb/big.CSV")));
}

// A user preset chosen for the math label in the label editor of the save and recall menu becomes the label and is
// shown beside the math trace at once.
TEST(SaveRecall, AUserPresetForMathFromTheSaveMenuShowsItsLabel) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("MATH:DISPlay ON");
    scope.press("saverecall bmenu6 rmenu1");  // Edit Label, its Label For list
    ASSERT_TRUE(scope.shows("Label For"));
    for (int step = 0; step < 32; ++step) scope.turn("variable", -1);  // down to Math, the last entry
    scope.press("rmenu2");                                             // User Preset
    scope.turn("variable", -1);                                        // ACK to AD0
    ASSERT_TRUE(Eventually([&] { return scpi.query("MATH:LABel?") == "AD0"; }));

    // Drawn again with the trace, the label is there.
    scope.press("clearmenu");
    scope.texts();
    scpi.set("MATH:DISPlay OFF;:MATH:DISPlay ON");
    EXPECT_TRUE(scope.shows("AD0"));
}

// A label stands under its name off the value's field: a trace's on the key's body, a setup slot's on the soft key's
// own grey.
TEST(SaveRecall, ALabelStandsOffTheFieldOfItsName) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("SETup1:LABel \"PWR\";:CHANnel1:LABel \"CLK\"");
    // The share of the label's line that is the key's body, beside the field-coloured rest.
    const auto bodyShareUnderLabel = [&] {
        const Picture picture = scope.screenshot();
        const Rgb body = picture.at(675, 100);
        int share = 0;
        for (int y = 88; y < 102; ++y)
            for (int x = 705; x < 760; ++x) share += picture.at(x, y) == body ? 1 : 0;
        return share * 100 / (14 * 55);
    };
    scope.press("saverecall bmenu6 rmenu1");  // Edit Label, its Label For list
    ASSERT_TRUE(scope.shows("Label For"));
    for (int step = 0; step < 8; ++step) scope.turn("variable", -1);  // down to Set1
    scope.press("select");
    ASSERT_TRUE(scope.shows("(PWR)"));
    EXPECT_GT(bodyShareUnderLabel(), 50);

    scope.press("rmenu1");
    for (int step = 0; step < 8; ++step) scope.turn("variable", 1);  // back to CH1
    scope.press("select");
    ASSERT_TRUE(scope.shows("(CLK)"));
    EXPECT_GT(bodyShareUnderLabel(), 50);
}

// The reference chosen as the target of a recall becomes the reference that Save Waveform's To key saves into.
TEST(SaveRecall, TheRecallTargetIsTheSaveTargetToo) {
    Instrument scope;
    const auto toShows = [&](const std::string& value) {
        return Eventually([&] {
            const auto texts = scope.texts();
            for (std::size_t at = 0; at + 1 < texts.size(); ++at)
                if (texts[at] == "To" && texts[at + 1] == value) return true;
            return false;
        });
    };
    scope.press("saverecall bmenu2 rmenu3 rmenu3");  // Save Waveform into a file, its list closed again
    scope.press("bmenu4 rmenu3");                    // Recall Waveform's To list
    ASSERT_TRUE(scope.shows("Ref3"));
    for (int step = 0; step < 2; ++step) scope.turn("variable", -1);  // Ref3
    scope.press("select");
    ASSERT_TRUE(toShows("Ref3"));
    scope.press("bmenu2");
    ASSERT_TRUE(toShows("Ref3"));
    scope.press("rmenu2 select");  // back to a reference: the one the recall chose
    EXPECT_TRUE(toShows("Ref3"));
}

// The record of a thousand points takes the save source chosen far down its list back to the top.
TEST(SaveRecall, TheShortestRecordTakesTheSaveSourceBackToTheTop) {
    Instrument scope;
    // Whether the From key of the Save Waveform menu is drawn with this value.
    const auto fromShows = [&](const std::string& value) {
        return Eventually([&] {
            const auto texts = scope.texts();
            for (std::size_t at = 0; at + 1 < texts.size(); ++at)
                if (texts[at] == "From" && texts[at + 1] == value) return true;
            return false;
        });
    };
    scope.texts();
    scope.press("saverecall bmenu2 rmenu1");
    ASSERT_TRUE(scope.shows("Ref1"));                                 // the list is open before the knob turns in it
    for (int step = 0; step < 5; ++step) scope.turn("variable", -1);  // REF1
    scope.press("select");
    ASSERT_TRUE(fromShows("Ref1"));
    scope.press("acquire bmenu5 rmenu1");  // 1000 points
    ASSERT_TRUE(scope.shows("1k pts"));
    scope.press("saverecall bmenu2");
    EXPECT_TRUE(fromShows("CH1"));
}

}  // namespace

// A reference that a recalled setup shows but cannot read back from its own file is switched off, and the message
// that names the file is the one left on the screen.
TEST(SaveRecall, ARecalledSetupSaysWhichReferenceCouldNotBeReadBack) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("SAVe:WAVEform CH1,REF1");
    scpi.set("REF1:DISPlay ON");
    scope.press("saverecall bmenu3 rmenu4");
    ASSERT_TRUE(scope.shows("Setup saved to"));
    std::ofstream(scope.path("/home/dso/wave/Ref1.LSF"), std::ios::trunc) << "Format,5.0K;Memory Length,;";
    scope.texts();
    scope.press("bmenu5 rmenu4");  // Recall Setup from Set1, the menu still up
    EXPECT_TRUE(scope.shows("Ref1.LSF can't be opened"));
    EXPECT_EQ(scpi.query("REF1:DISPlay?"), "OFF");
    scpi.query("*OPC?");
    const std::vector<std::string> drawn = scope.texts();
    EXPECT_TRUE(std::ranges::none_of(
        drawn, [](const std::string& text) { return text.find("Setup recalled") != std::string::npos; }));
}

// The Recall Setup menu keeps the source that the last recall read, whichever source the recalled settings had chosen:
// the file for a setup saved while the menu read a slot, and the slot for one saved while it read the file.
TEST(SaveRecall, TheRecallSetupMenuKeepsTheSourceJustRecalledFrom) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("SAVe:SETUp \"Disk:/mine.SET\"");
    scpi.set("RECAll:SETUp \"Disk:/mine.SET\"");
    scope.texts();
    scope.press("saverecall bmenu5 rmenu4");  // Recall Now
    EXPECT_TRUE(scope.shows("Setup recalled from Disk:/mine.SET"));

    scpi.set("*SAV 2");
    scpi.set("*RCL 2");
    scope.texts();
    scope.press("saverecall bmenu5 rmenu4");
    EXPECT_TRUE(scope.shows("Setup recalled from Set2"));
}

// A setup file picked in File Utilities, opened from Recall Setup, is recalled at once.
TEST(SaveRecall, ASetupPickedInFileUtilitiesIsRecalled) {
    Instrument scope;
    scope.scpi().set("SAVe:SETUp \"Disk:/mine.SET\"");
    scope.turn("horzscale", 3);
    ASSERT_TRUE(scope.shows("us"));
    scope.texts();
    scope.press("saverecall bmenu5 rmenu5");  // Recall Setup, File Utilities
    ASSERT_TRUE(scope.shows("mine.SET"));
    scope.press("select");
    EXPECT_TRUE(scope.shows("Setup recalled from"));
    EXPECT_TRUE(scope.shows("10us"));
}

// A user preset becomes the label at once, in the label file and beside the trace; Label Display hides it again.
TEST(SaveRecall, AUserPresetIsTheLabelAtOnce) {
    Instrument scope;
    scope.press("saverecall bmenu6 rmenu2");                              // Edit Label for CH1, its preset list open
    for (int entry = 0; entry < 20; ++entry) scope.turn("variable", -1);  // down to the last preset, NMI
    for (int entry = 0; entry < 3; ++entry) scope.turn("variable", 1);    // up over LOAD and LATCH to IRQ
    const std::string label("IRQ\0", 4);
    EXPECT_TRUE(Eventually([&] { return Contents(scope.path("/home/dso/wave/LabelName.txt")).substr(0, 4) == label; }));
    EXPECT_EQ(Contents(scope.path("/home/dso/wave/LabelName.txt")).size(), 29u * 24u);
    EXPECT_EQ(scope.scpi().query("CHANnel1:LABel?"), "IRQ");
    EXPECT_EQ(scope.scpi().query("CHANnel1:LABel:DISPlay?"), "ON");
    scope.press("rmenu4");
    EXPECT_EQ(scope.scpi().query("CHANnel1:LABel:DISPlay?"), "OFF");
}

// A setup keeps the channel count of the logic probe it was saved with; with another probe and a digital channel on,
// the recall gives way to the default setup.
TEST(SaveRecall, ASetupOfAnotherLogicProbeGivesWayToTheDefaults) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scope.sim("probe insert 16");
    ASSERT_TRUE(scope.shows("(16ch)"));
    scpi.set("D0:DISPlay ON");
    scpi.set(":TIMebase:SCALe 1e-3");
    scpi.set("*SAV 1");
    scope.sim("probe remove");
    ASSERT_TRUE(scope.shows("LA probe removed."));
    scope.sim("probe insert 8");
    ASSERT_TRUE(scope.shows("(8ch)"));
    scpi.set("D0:DISPlay ON");
    EXPECT_EQ(scpi.errorOf("*RCL 1"), -221);
    EXPECT_TRUE(scope.shows("Recall setup failed. Set the default value now!"));
    EXPECT_EQ(scpi.query(":TIMebase:SCALe?"), "1.000E-05");
}

// A setup of the XY view recalled in the main view lays the screen out as the XY view does.
TEST(SaveRecall, ASetupOfTheXyViewBringsItsLayout) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("CHANnel2:DISPlay ON;:TIMebase:MODe XY");
    // Right of the plot, below the overview, the XY layout leaves the screen empty.
    const auto beside = [&] { return scope.screenshot().crop(400, 110, 360, 290); };
    ASSERT_TRUE(Eventually([&] { return beside() == beside(); }));
    const Picture shown = beside();
    scpi.set("*SAV 1");
    scpi.set("*RST");
    ASSERT_TRUE(Eventually([&] { return beside() != shown; }));
    scpi.set("*RCL 1");
    EXPECT_TRUE(Eventually([&] { return beside() == shown; }));
}

// What the XY view shows goes by pairs: a waveform recalled there is kept in its reference, to be chosen, and a recall
// in the other views shows it.
TEST(SaveRecall, ARecallInTheXyViewKeepsTheReferenceHidden) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("SAVe:WAVEform:FILEFormat LSF");
    scpi.set("SAVe:WAVEform CH1,\"Disk:/c1.LSF\"");
    scpi.set("TIMebase:MODe XY");
    scpi.set("RECAll:WAVEform \"Disk:/c1.LSF\",REF3");
    EXPECT_EQ(scpi.query("REF3:DISPlay?"), "OFF");
    scpi.set("TIMebase:MODe MAIN");
    scpi.set("RECAll:WAVEform \"Disk:/c1.LSF\",REF3");
    EXPECT_EQ(scpi.query("REF3:DISPlay?"), "ON");
}
