// The front-panel window on a virtual X server, worked with the mouse and the keyboard.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/byte_order.h"
#include "base/casts.h"
#include "base/text.h"
#include "system/instrument.h"
#include "system/process.h"

namespace {

// These tests run the instrument's window on a private Xvfb server and compare what the server
// shows with what the instrument reports. Xdotool sends mouse and key events to that server, and
// the fixture then checks the LEDs, the shown texts and the pixels. Since the window reacts in its
// own time, pixel and LED checks are polled with Eventually. Contents gives an empty string for a
// file that does not exist yet, so it can be polled too.
std::string Contents(const std::filesystem::path& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

// An X server as large as the panel, so that the window's coordinates are the screen's. DISPLAY names it meanwhile.
class VirtualDisplay {
public:
    VirtualDisplay() {
        std::filesystem::create_directories(folder_);
        const std::string numberFile = folder_ / "number";
        server_ = ::fork();
        // The child's descriptor 1 becomes the number file, to match -displayfd 1. _exit is
        // reached only when exec fails, and skips the exit handlers inherited from the test.
        if (server_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(::open(numberFile.c_str(), O_WRONLY | O_CREAT, 0600), STDOUT_FILENO);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "1", "-screen", "0", "1360x670x24", "-fbdir", folder_.c_str(),
                     "-nolisten", "tcp", "-noreset", nullptr);
            ::_exit(127);
        }
        // The newline ends the number; without waiting for it, display 12 could be read as 1.
        if (!Eventually([&] { return Contents(numberFile).ends_with('\n'); }))
            throw std::runtime_error("Xvfb did not start");
        ::setenv("DISPLAY", (":" + std::string(Trim(Contents(numberFile)))).c_str(), 1);
    }
    ~VirtualDisplay() {
        ::unsetenv("DISPLAY");
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
        std::filesystem::remove_all(folder_);
    }

    // The server keeps its screen in a file: a header, a colour table, and four bytes a pixel, blue first.
    Picture picture() const {
        const std::string file = Contents(folder_ / "Xvfb_screen0");
        const auto word = [&](int n) { return LoadBigEndian<std::uint32_t>(AsBytes(file).subspan(4 * n)); };
        Picture picture{static_cast<int>(word(4)), static_cast<int>(word(5))};
        // A colour entry takes 12 bytes: after a 100-byte header with 256 colours, pixels would
        // start at 100 + 3072 = 3172.
        const auto pixels = AsBytes(file).subspan(word(0) + 12 * word(19));
        for (std::size_t at = 0; at + 4 <= pixels.size(); at += 4)
            picture.pixels.push_back({pixels[at + 2], pixels[at + 1], pixels[at]});
        return picture;
    }

private:
    std::filesystem::path folder_ = std::filesystem::temp_directory_path() / Format("dso-display-%d", ::getpid());
    pid_t server_;
};

void Xdotool(std::string_view commands) {
    std::vector<std::string> words{"xdotool"};
    for (const std::string_view word : SplitWords(commands)) words.emplace_back(word);
    const Outcome outcome = RunProgram(words);
    // A failed ASSERT leaves only this function, not the calling test.
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
}

class FrontPanel : public testing::TestWithParam<int> {
protected:
    bool isLit(std::string_view led) {
        const std::string lit = scope.sim("leds");
        // Whole words are compared, so "7" does not match "17".
        return std::ranges::count(SplitWords(lit), led) != 0;
    }
    bool lcdShowsThePicture() { return display.picture().crop(36, 58, 800, 480) == scope.screenshot(); }

    // Declared before the instrument, so DISPLAY is set when it starts and the server outlives it.
    VirtualDisplay display;
    Instrument scope{{.channels = GetParam(), .window = true}};
};

TEST_P(FrontPanel, ShowsThePictureAndTakesClicksTurnsAndKeys) {
    ASSERT_TRUE(Eventually([&] { return display.picture().at(1300, 78).green > 200; })) << "no lit Run/Stop key";

    Xdotool("mousemove 1308 88 click 1");
    ASSERT_TRUE(Eventually([&] { return isLit("7"); }));
    EXPECT_TRUE(Eventually([&] { return display.picture().at(1300, 78).green < 200; })) << "Run/Stop did not turn red";
    EXPECT_TRUE(Eventually([&] { return lcdShowsThePicture(); }));

    // Clockwise magnifies. The two-channel panel wires its timebase knob to another code.
    scope.texts();
    // X reports the wheel as buttons: click 4 is one notch up.
    Xdotool(GetParam() == 4 ? "mousemove 966 528 click 4" : "mousemove 1016 528 click 4");
    EXPECT_TRUE(scope.shows("50.0mV"));
    Xdotool("mousemove 1028 236 click 4");
    EXPECT_TRUE(scope.shows("5us"));

    // Keys go to the focused window, so --sync waits for the focus before ctrl+d is sent.
    Xdotool("search --name ^dso$ windowfocus --sync key ctrl+d");
    EXPECT_TRUE(scope.shows("Persistence"));
}

INSTANTIATE_TEST_SUITE_P(Models, FrontPanel, testing::Values(4, 2));

TEST(NoDisplay, TheInstrumentSaysSoAndRunsHeadless) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    Instrument scope({.window = true});
    EXPECT_THAT(scope.console(), testing::HasSubstr("running headless"));
    // A missing display is no failure: the exit code stays 0.
    EXPECT_EQ(scope.stop(), 0);
}

}  // namespace
