// The file manager on the running instrument: browsing, the keypad, the USB stick and the system information.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "system/instrument.h"

namespace {

namespace fs = std::filesystem;

constexpr int Down = -1;  // a negative count moves down a list

std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Waits until the keys pressed so far have been carried out, and forgets what they drew.
void CatchUp(Instrument& scope) {
    scope.press("90");  // a code that no key sends
    scope.scpi().query("*OPC?");
    scope.texts();
}

void OpenFileUtilities(Instrument& scope) {
    scope.texts();
    scope.press("utility bmenu5");
    ASSERT_TRUE(scope.shows("Free:"));
}

TEST(FileManager, FoldersAreMadeRenamedAndDeletedThroughTheKeypad) {
    Instrument scope;
    const std::string disk = scope.path("/home/dso/Disk");
    OpenFileUtilities(scope);

    scope.press("rmenu3");  // New Folder
    ASSERT_TRUE(scope.shows("VARIABLE chooses a character"));
    scope.turn("variable", Down);
    scope.turn("variable", Down);
    scope.press("select rmenu1");  // the chosen character, by either key
    CatchUp(scope);
    scope.press("rmenu4");  // Create
    ASSERT_TRUE(Eventually([&] { return fs::is_directory(disk + "/CC"); }));

    scope.press("rmenu4");  // Rename the folder under the cursor, starting from its name
    ASSERT_TRUE(scope.shows("CC_"));
    scope.press("rmenu2");  // back space
    scope.turn("variable", Down);
    scope.press("rmenu1 rmenu4");  // B, and Rename
    ASSERT_TRUE(Eventually([&] { return fs::is_directory(disk + "/CB"); }));
    EXPECT_FALSE(fs::exists(disk + "/CC"));
    CatchUp(scope);

    scope.press("rmenu5 rmenu1");  // More, Delete: asks first
    ASSERT_TRUE(scope.shows("again to confirm"));
    EXPECT_TRUE(fs::is_directory(disk + "/CB"));
    scope.press("rmenu1");
    EXPECT_TRUE(Eventually([&] { return !fs::exists(disk + "/CB"); }));
}

// Go Back returns to the save menu that opened File Utilities; opened by its own bottom key it has nowhere to go.
TEST(FileManager, GoBackReturnsOnlyWhereItCameFrom) {
    Instrument scope;
    OpenFileUtilities(scope);
    scope.press("rmenu5 rmenu4");  // More, Go Back
    CatchUp(scope);
    scope.press("rmenu5");  // still File Utilities: More turns back to its first page
    EXPECT_TRUE(scope.shows("1 of 2"));

    scope.press("saverecall bmenu1 rmenu5");  // Save Image, File Utilities
    ASSERT_TRUE(scope.shows("Free:"));
    scope.press("rmenu5 rmenu4");
    EXPECT_TRUE(scope.shows("Ink Saver"));
}

TEST(FileManager, TheKeypadTakesAUsbKeyboard) {
    Instrument scope;
    scope.sim("keyboard plug");
    OpenFileUtilities(scope);
    scope.press("rmenu3");  // New Folder
    ASSERT_TRUE(scope.shows("VARIABLE chooses a character"));
    // The key waits in the keyboard until the instrument's once-a-second look for one finds it.
    scope.sim("keyboard type Q");
    ASSERT_TRUE(scope.shows("Q_"));
    scope.sim("keyboard press backspace");
    scope.sim("keyboard type Notes/../1");  // the slash is no character of a name
    scope.sim("keyboard press enter");
    EXPECT_TRUE(Eventually([&] { return fs::is_directory(scope.path("/home/dso/Disk/Notes..1")); }));
}

TEST(FileManager, ALongNameScrollsInTheKeypadsField) {
    Instrument scope;
    scope.sim("keyboard plug");
    scope.texts();
    scope.press("saverecall bmenu3 rmenu3 rmenu4");  // Save Setup, To File, and the name of the file
    ASSERT_TRUE(scope.shows("VARIABLE chooses a character"));
    ASSERT_TRUE(Eventually([&] {
        scope.sim("keyboard type Q");
        return scope.shows("Q_", 500ms);
    }));
    const std::string tail = "ZYXWVUTSRQ";
    for (int i = 0; i < 9; ++i) scope.sim("keyboard type abcdefghij");
    scope.sim("keyboard type " + tail);
    // The field shows the end of the name, where the cursor is, behind the mark that more lies before it.
    EXPECT_TRUE(Eventually([&] {
        for (const std::string& text : scope.texts()) {
            if (text.starts_with("<") && text.ends_with(tail + "_.SET")) return true;
        }
        return false;
    }));
}

TEST(FileManager, TheNetworkShareIsMountedWithoutStoringItsPassword) {
    Instrument scope;
    scope.sim("keyboard plug");
    OpenFileUtilities(scope);
    scope.press("rmenu5 rmenu3");  // More, Network Drive
    ASSERT_TRUE(scope.shows("Mount"));
    const auto enter = [&](std::string_view key, std::string_view text, bool secret = false) {
        scope.texts();
        scope.press(key);
        ASSERT_TRUE(scope.shows("VARIABLE chooses a character"));
        ASSERT_TRUE(Eventually([&] {
            scope.sim("keyboard press backspace");
            scope.sim("keyboard type " + std::string(text.substr(0, 1)));
            return scope.shows((secret ? std::string("*") : std::string(text.substr(0, 1))) + "_", 500ms);
        }));
        scope.sim("keyboard type " + std::string(text.substr(1)));
        // The side menu is drawn again once the keypad has closed; a key before that would be the keypad's.
        scope.texts();
        scope.sim("keyboard press enter");
        ASSERT_TRUE(scope.shows("Mount"));
    };
    enter("rmenu1", "192.168.0.9");
    enter("rmenu2", "sc[o]pe");  // the settings file keeps each text between brackets: they cannot be typed
    enter("rmenu4", "Secret99", true);
    EXPECT_THAT(scope.texts(), testing::Not(testing::Contains(testing::HasSubstr("Secret"))));
    scope.press("rmenu5");  // Mount
    ASSERT_TRUE(scope.shows("Unmount"));
    const std::string stored = ReadAll(scope.path("/home/dso/VDUserInfo.net"));
    EXPECT_THAT(stored, testing::HasSubstr("[192.168.0.9]\n[scope]\n"));
    EXPECT_THAT(stored, testing::Not(testing::HasSubstr("Secret99")));
    EXPECT_EQ(fs::status(scope.path("/home/dso/VDUserInfo.net")).permissions() & fs::perms::others_read,
              fs::perms::none);
}

TEST(FileManager, AFileIsCopiedToTheStickAndAPulledStickLosesNothing) {
    Instrument scope;
    const std::string original = scope.path("/home/dso/Disk/W0001.CSV");
    Write(original, "1,2,3\n");
    fs::remove(scope.path("/home/dso/Disk/HELLO.gz"));  // the sample package, so that the file is the first
    scope.texts();
    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    OpenFileUtilities(scope);
    ASSERT_TRUE(scope.shows("W0001.CSV"));

    scope.press("rmenu5 rmenu2");  // More, Copy to USB
    const std::string copy = scope.path("/mnt/usb/W0001.CSV");
    ASSERT_TRUE(Eventually([&] { return ReadAll(copy) == "1,2,3\n"; }));

    scope.press("rmenu5 rmenu1");  // the drive list
    scope.turn("variable", Down);  // to the stick
    ASSERT_TRUE(scope.shows("USB:/"));
    scope.sim("usb remove");
    ASSERT_TRUE(scope.shows("USB device removed"));
    EXPECT_TRUE(scope.shows("Disk:/"));  // back on the internal disk
    EXPECT_EQ(ReadAll(original), "1,2,3\n");
}

TEST(FileManager, AFilterListsOnlyItsKindAndALinkLeadsNowhere) {
    Instrument scope;
    const std::string disk = scope.path("/home/dso/Disk");
    Write(disk + "/A0001.SET", "x");
    Write(disk + "/B0001.CSV", "x");
    const std::string outside = scope.path("/../outside-of-root");
    fs::create_directories(outside);
    Write(outside + "/SECRET.TXT", "x");
    fs::create_directory_symlink(outside, disk + "/LINK");

    OpenFileUtilities(scope);
    ASSERT_TRUE(scope.shows("B0001.CSV"));
    scope.press("rmenu2");  // the filter list
    scope.turn("variable", Down);
    scope.turn("variable", Down);  // CSV
    ASSERT_TRUE(scope.shows("Filter: CSV"));
    CatchUp(scope);
    scope.press("rmenu4 rmenu4");  // repaint: rename opens the keypad, cancel returns
    scope.press("rmenu5");
    ASSERT_TRUE(scope.shows("Free:"));
    const std::vector<std::string> drawn = scope.texts();
    EXPECT_THAT(drawn, testing::Contains("B0001.CSV"));
    EXPECT_THAT(drawn, testing::Not(testing::Contains("A0001.SET")));
    EXPECT_THAT(drawn, testing::Not(testing::Contains(testing::HasSubstr("SECRET"))));

    // Whatever the link is made of, selecting it shows nothing from beyond the root.
    for (int row = 0; row < 3; ++row) {
        scope.press("select");
        scope.turn("variable", Down);
    }
    CatchUp(scope);
    EXPECT_THAT(scope.texts(), testing::Not(testing::Contains(testing::HasSubstr("SECRET"))));
}

TEST(FileManager, ThePicturePreviewFollowsTheCursorAndTheWholePictureClosesOnTheNextKey) {
    Instrument scope;
    // One red pixel.
    const std::uint8_t bmp[58]{'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0,  54, 0, 0, 0, 40, 0, 0, 0, 1,
                               0,   0,   0,  1, 0, 0, 0, 1, 0, 24, 0,  0, 0, 0, 0,  0, 0, 0, 0,
                               0,   0,   0,  0, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0, 0,  0, 0, 0, 255};
    std::ofstream(scope.path("/home/dso/Disk/A0001.BMP"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    Write(scope.path("/home/dso/Disk/B0001.CSV"), "1,2\n");
    constexpr Rgb Red{255, 0, 0}, White{255, 255, 255};
    const auto previewShown = [&] { return scope.screenshot().at(495, 350) == Red; };
    const auto screenWhite = [&] { return scope.screenshot().at(400, 240) == White; };

    OpenFileUtilities(scope);
    scope.turn("variable", Down);
    scope.turn("variable", -Down);  // back onto the picture
    ASSERT_TRUE(Eventually(previewShown));
    scope.turn("variable", Down);  // onto the CSV file: the picture's preview goes
    EXPECT_TRUE(Eventually([&] { return !previewShown(); }));

    scope.turn("variable", -Down);
    ASSERT_TRUE(Eventually(previewShown));
    scope.press("select");
    ASSERT_TRUE(Eventually(screenWhite));
    scope.turn("variable", Down);  // the knob does nothing under the picture
    scope.scpi().query("*OPC?");
    EXPECT_TRUE(screenWhite());
    // The next key only takes the picture down: the drive list of the key under it stays shut.
    scope.press("rmenu1");
    EXPECT_TRUE(scope.shows("A0001.BMP"));
    EXPECT_TRUE(Eventually(previewShown));
    CatchUp(scope);
    EXPECT_THAT(scope.texts(), testing::Not(testing::Contains("USB:")));

    scope.press("clearmenu");  // leaving the file manager takes the preview with it
    EXPECT_TRUE(Eventually([&] { return !previewShown(); }));
}

TEST(FileManager, TheSystemInformationWindowClosesOnAnyKey) {
    Instrument scope;
    scope.texts();
    scope.press("utility bmenu2 rmenu1");
    ASSERT_TRUE(scope.shows("Serial Number"));
    EXPECT_TRUE(scope.shows("Firmware: V"));
    const Picture open = scope.screenshot();
    scope.press("rmenu3");
    EXPECT_TRUE(
        Eventually([&] { return scope.screenshot().crop(130, 110, 420, 200) != open.crop(130, 110, 420, 200); }));
}

TEST(FileManager, ErasingMemoryTakesTheStoredWaveformsAndSetupsOnly) {
    Instrument scope;
    for (const char* folder : {"/home/dso/wave", "/home/dso/setup"}) fs::create_directories(scope.path(folder));
    Write(scope.path("/home/dso/wave/Wave1.LSF"), "x");
    Write(scope.path("/home/dso/setup/Set1.SET"), "x");
    Write(scope.path("/home/dso/Disk/Mine.CSV"), "x");
    scope.texts();
    scope.press("utility bmenu2 rmenu3");
    ASSERT_TRUE(scope.shows("Select"));
    EXPECT_TRUE(fs::exists(scope.path("/home/dso/wave/Wave1.LSF")));  // only asked so far
    scope.press("select");
    ASSERT_TRUE(scope.shows("Memory erased"));
    EXPECT_FALSE(fs::exists(scope.path("/home/dso/wave/Wave1.LSF")));
    EXPECT_FALSE(fs::exists(scope.path("/home/dso/setup/Set1.SET")));
    EXPECT_TRUE(fs::is_directory(scope.path("/home/dso/wave")));
    EXPECT_TRUE(fs::exists(scope.path("/home/dso/Disk/Mine.CSV")));
}

TEST(FileManager, TheUpdateRequestIsTakenAtTheFirstStartAfterIt) {
    Instrument scope;
    scope.stop();
    Write(scope.path("/home/dso/checkupdateconf"), "1");
    scope.start();
    EXPECT_FALSE(fs::exists(scope.path("/home/dso/checkupdateconf")));
}

}  // namespace
