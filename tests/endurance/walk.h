// A seeded random walk over what a person and a remote client do to the instrument: keys, knobs, remote commands
// good and bad, the bench's signals and the USB stick. The same seed makes the same events.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "endurance/command_vocabulary.h"
#include "system/instrument.h"

// A remote client that waits after each line until the instrument has carried it out, and reads every reply.
class RemoteLink {
public:
    // `working` tells whether the instrument shows that it is still at work, as a calibration draws its steps; the
    // wait for an answer goes on while it does. `quietLimit` is how long it waits when nothing shows that.
    explicit RemoteLink(int port, std::function<bool()> working = {}, std::chrono::milliseconds quietLimit = 60s)
        : port_(port), working_(std::move(working)), quietLimit_(quietLimit) {}

    // False when no answer came while the instrument showed no work, or it cannot be reached. A line that it took
    // is sent once: sent again it would only wait behind itself.
    bool carryOut(const std::string& line);

    int port() const { return port_; }
    void moveTo(int port);

private:
    enum class Outcome { Done, Silent, Dropped };
    Outcome waitForCompletion();

    int port_;
    std::function<bool()> working_;
    std::chrono::milliseconds quietLimit_;
    std::optional<platform::Stream> stream_;
    std::string unread_;
};

struct WalkSettings {
    std::uint32_t seed = 1;
    int events = 2000;
    int checkEvery = 250;  // events between two checks that it answers, and samples of its memory
    std::string logPath;   // where every event is written as it is taken, when not empty
};

struct WalkResult {
    std::vector<long> residentKiB;      // at each check
    std::map<std::string, int> counts;  // events of each kind
};

class Walk {
public:
    Walk(Instrument& scope, int channels, std::uint32_t seed);

    // Runs the events; throws, with the seed and the last events, when the instrument stops answering.
    WalkResult run(const WalkSettings& settings);

    // The lines that a failure report gives: the seed and the events before it.
    std::string history() const;

    Instrument& scope;
    const int channels;
    const std::uint32_t seed;
    std::mt19937 random;
    RemoteLink link;
    const std::vector<CommandForm> commands;
    bool usbInserted = false;

    // Notes an event for the history.
    void note(std::string_view event);

    // The walk may have switched the LAN socket off, or moved it to another port, from the I/O menu. As a user
    // would, it looks for the socket, and switches it on again if need be. False when there is none even so.
    bool findRemote();

private:
    void check(int event, WalkResult& result);

    std::deque<std::string> recent_;
    std::ofstream log_;
    int count_ = 0;
};

// The instrument's resident memory, from /proc.
long ResidentKiB(pid_t pid);

// Whether one who asks now is answered: *IDN? and *OPC? on a connection of its own to `port`, and the bench.
bool Answers(Instrument& scope, int port);

// Whether the instrument drew anything since the last call of texts(). A command at work draws its steps, as a
// calibration does; while it holds the UI thread nothing else is drawn, not even the clock.
bool ShowsWork(Instrument& scope);

// The TCP ports that a process listens on, from /proc.
std::vector<int> ListeningPorts(pid_t pid);
