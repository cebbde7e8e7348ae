// The running program, worked from outside as a user would: bench commands, keys, the screen, SCPI and its files.
// Whatever goes wrong throws std::runtime_error, which fails the test with the program's console output.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sockets.h"

using namespace std::chrono_literals;

// Polls until the condition holds. False after the deadline, which only a failing test should ever reach.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 30s);

struct Rgb {
    std::uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    static Picture load(const std::string& pngPath);
    Rgb at(int x, int y) const { return pixels[y * width + x]; }
    Picture crop(int x, int y, int width, int height) const;
    bool operator==(const Picture&) const = default;
};

// A client of the LAN socket.
class ScpiClient {
public:
    explicit ScpiClient(int port);

    // Sends a line; adds the line feed.
    void write(std::string_view line);
    void writeRaw(std::string_view bytes);
    // The next line, without its line feed.
    std::string readLine();
    std::string readBytes(std::size_t count);
    // Reads up to and through a definite-length block and its line feed. What came before "#" goes to `header`.
    std::string readBlock(std::string* header = nullptr);

    std::string query(std::string_view line);
    double number(std::string_view line);
    // Sends commands, waits until they have taken effect, and throws if they queued an error.
    void set(std::string_view line);
    // Sends commands and returns the code of the first error that they queued, 0 for none.
    int errorOf(std::string_view line);

private:
    void fill();
    platform::Stream stream_;
    std::string received_;
};

class Instrument {
public:
    struct Options {
        int channels = 4;
        double speed = 4;
        std::vector<std::string> script;   // bench commands, carried out before power-on
        bool window = false;               // needs a display
        std::vector<std::string> wrapper;  // a program, with its words, that runs the instrument, such as a tracer
        std::vector<std::string> extra;    // more options of the instrument
    };

    // Starts on a fresh root and waits until the instrument is ready.
    Instrument() : Instrument(Options{}) {}
    explicit Instrument(Options options);
    ~Instrument();

    // Switches off (or cuts the power, with SIGKILL) and returns the exit code.
    int stop(bool cutPower = false);
    // Switches on again, with the same root.
    void start();

    // A bench command. sim() returns the result and throws on an error; trySim() returns the whole answer.
    std::string sim(std::string_view command);
    std::string trySim(std::string_view command);
    // Keys by name, separated by blanks: press("ch1 bmenu2 rmenu1").
    void press(std::string_view keys);
    // The count as the panel delivers it, in one event.
    void turn(std::string_view knob, int steps);

    Picture screenshot();
    // The strings drawn since the last call of texts().
    std::vector<std::string> texts();
    // Waits until a string that contains `text` is drawn. Strings drawn before the last texts() do not count.
    bool shows(std::string_view text, std::chrono::milliseconds deadline = 30s);

    int scpiPort() const { return port_; }
    // The test's usual client, connected on first use.
    ScpiClient& scpi();

    // The PC's path of one of the instrument's paths.
    std::string path(std::string_view instrumentPath = {}) const { return root_ + std::string(instrumentPath); }
    std::string console() const;
    // The instrument's process; with a wrapper, the wrapper's child.
    pid_t pid() const;

private:
    [[noreturn]] void fail(const std::string& what) const;
    void spawn();
    bool waitUntilReady();

    Options options_;
    std::string folder_;
    std::string root_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::optional<platform::Stream> bench_;
    std::unique_ptr<ScpiClient> scpi_;
    std::vector<std::string> drawn_;
};

// Whether a picture of the waveform area holds the trigger-level line, which the instrument shows for a few seconds
// after power-on and after each change of the level.
bool ShowsTriggerLevelLine(const Picture& area);

// The lit LEDs among the first eight (channel keys, the knob's, SINGLE, RUN and STOP), as `leds` lists them.
std::string FirstLeds(Instrument& scope);

// The path of a program that was built beside the tests, such as "dso-sim".
std::string BuiltProgram(std::string_view name);
