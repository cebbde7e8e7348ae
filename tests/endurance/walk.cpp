#include "endurance/walk.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "base/text.h"
#include "platform/board/panel.h"

#ifndef DSO_COMMAND_REFERENCE
#error "the build names the command reference"
#endif

namespace {

constexpr auto CompletionLimit = 60s;  // a command such as autoset may take a while
// However long a command goes on showing work; a calibration under the sanitizers on a loaded machine takes minutes.
constexpr auto LongestWork = 30min;
constexpr std::size_t RecentEvents = 40;

bool Chance(std::mt19937& random, double probability) { return std::bernoulli_distribution(probability)(random); }

int Between(std::mt19937& random, int low, int high) { return std::uniform_int_distribution(low, high)(random); }

template <typename T>
const T& PickOf(const std::vector<T>& items, std::mt19937& random) {
    return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random)];
}

// Commands that would cut the walk off from the instrument it drives.
const std::vector<std::string> CutOffCommands{"SOCKETServer"};

std::vector<CommandForm> LoadCommands() {
    std::ostringstream text;
    text << std::ifstream(DSO_COMMAND_REFERENCE).rdbuf();
    std::vector<CommandForm> forms = ReadCommandReference(text.str(), CutOffCommands);
    if (forms.size() < 100) throw std::runtime_error("the command reference lists too few commands");
    return forms;
}

std::vector<std::string> PanelNames(bool knobs) {
    std::vector<std::string> names;
    for (const platform::KeyName& key : platform::KeyNames()) {
        if (IsKnob(key.key) == knobs) names.emplace_back(key.name);
    }
    return names;
}

const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = PanelNames(false);
    return keys;
}

const std::vector<std::string>& Knobs() {
    static const std::vector<std::string> knobs = PanelNames(true);
    return knobs;
}

// A bench command may be refused (a channel that the model lacks, a value out of range); the walk goes on.
void Bench(Walk& walk, const std::string& command) {
    walk.note("bench " + command);
    walk.scope.trySim(command);
}

void PressKey(Walk& walk) { Bench(walk, "press " + PickOf(Keys(), walk.random)); }

void TurnKnob(Walk& walk) {
    // Mostly single detents, as a hand turns; now and then a spin as fast as the panel counts.
    const int size = Chance(walk.random, 0.9) ? Between(walk.random, 1, 4) : Between(walk.random, 5, 127);
    const int steps = Chance(walk.random, 0.5) ? size : -size;
    Bench(walk, Format("turn %s %d", PickOf(Knobs(), walk.random).c_str(), steps));
}

void Remote(Walk& walk, const std::string& line) {
    walk.note("scpi " + line.substr(0, 120));
    if (walk.link.carryOut(line)) return;
    // A calibration that the walk started may hold the instrument at its prompt until the Continue key, the fifth
    // side key, is pressed.
    walk.note("pressing Continue for a prompt that may be waiting");
    walk.scope.press("rmenu5");
    if (walk.link.carryOut(line)) return;
    if (!walk.findRemote() || !walk.link.carryOut(line))
        throw std::runtime_error("no answer to the remote command " + line.substr(0, 120));
}

void SendCommand(Walk& walk) { Remote(walk, RandomCommandLine(PickOf(walk.commands, walk.random), walk.random, true)); }

void SendMalformedCommand(Walk& walk) {
    Remote(walk, RandomCommandLine(PickOf(walk.commands, walk.random), walk.random, false));
}

// On a connection of its own, which it may leave in the middle of a message, as a client that crashed.
void SendGarbage(Walk& walk) {
    const std::string line = RandomGarbageLine(walk.random);
    const bool finished = Chance(walk.random, 0.7);
    walk.note(Format("garbage of %zu bytes%s: ", line.size(), finished ? "" : ", unfinished") + line.substr(0, 60));
    auto stream = platform::ConnectTcp("127.0.0.1", walk.link.port());
    if (!stream && walk.findRemote()) stream = platform::ConnectTcp("127.0.0.1", walk.link.port());
    if (!stream) throw std::runtime_error("the LAN socket takes no connection");
    stream->send(finished ? line + "\n" : line, 5s);
}

std::string RandomSignal(Walk& walk) {
    static const std::vector<std::string> Shapes{"off", "dc", "sine", "square", "triangle", "pulse", "runt", "video"};
    std::mt19937& random = walk.random;
    const auto decades = [&](double low, double high) {
        return Format("%.3g", std::pow(10.0, std::uniform_real_distribution(low, high)(random)));
    };
    const std::string input = Chance(random, 0.15) ? "EXT" : Format("CH%d", Between(random, 1, walk.channels));
    if (Chance(random, 0.05)) return "signal " + input + " cal";
    std::string command = "signal " + input + " " + PickOf(Shapes, random);
    command += " freq=" + decades(0, 8.5) + " vpp=" + decades(-3, 1.7);
    if (Chance(random, 0.3)) command += Format(" offset=%.2f", std::uniform_real_distribution(-5.0, 5.0)(random));
    if (Chance(random, 0.3)) command += Format(" duty=%d", Between(random, 0, 100));
    if (Chance(random, 0.2)) command += " rise=" + decades(-9, -4);
    if (Chance(random, 0.2)) command += Format(" overshoot=%d", Between(random, 0, 50));
    if (Chance(random, 0.3)) command += " noise=" + decades(-4, -1);
    if (Chance(random, 0.1)) command += Format(" phase=%d", Between(random, -360, 360));
    if (Chance(random, 0.03)) command += " bogus=1";
    return command;
}

void ChangeSignal(Walk& walk) { Bench(walk, RandomSignal(walk)); }

void PlugUsb(Walk& walk) {
    walk.usbInserted = !walk.usbInserted;
    Bench(walk, walk.usbInserted ? "usb insert" : "usb remove");
}

// The options' and applications' side of the bench: a logic probe plugged and pulled, the generator wired to the
// inputs, a network under test, the meter's leads, the supply's outputs, companions on the USB ports and glitches.
std::string RandomOptionEvent(Walk& walk) {
    std::mt19937& random = walk.random;
    const std::string input = Format("CH%d", Between(random, 1, walk.channels));
    const std::vector<std::string> events{
        "probe insert 8",
        "probe insert 16",
        "probe remove",
        Format("signal D0-D7 counter freq=%d", Between(random, 1, 10'000'000)),
        "wire GEN1 " + input,
        "wire GEN2 " + input + " load=50",
        "wire GEN1 off",
        "wire GEN2 off",
        Format("dut lowpass r=%d c=1e-7", Between(random, 10, 100'000)),
        "dut rlc r=50 l=1e-3 c=1e-8",
        "dut impedance rref=1000 part=c value=1e-7",
        "dut off",
        "serial meter",
        "serial generator",
        "serial none",
        "companion plug generator",
        "companion plug demo",
        "companion unplug",
        Format("glitch %s width=1e-6 height=%.2f", input.c_str(), std::uniform_real_distribution(-2.0, 2.0)(random)),
        Format("signal DMM dcv value=%.3f", std::uniform_real_distribution(-30.0, 30.0)(random)),
        "wire PWR1 " + input,
        "wire PWR1 off",
        "fault PWR1 overcurrent",
        "fault PWR1 ok",
    };
    return PickOf(events, random);
}

void ChangeOptionBench(Walk& walk) { Bench(walk, RandomOptionEvent(walk)); }

void ReadTexts(Walk& walk) {
    walk.note("bench texts");
    walk.scope.texts();
}

void TakeScreenshot(Walk& walk) { Bench(walk, "screenshot " + walk.scope.path("/walk-screen.png")); }

struct EventKind {
    const char* name;
    int weight;
    void (*run)(Walk&);
};

const EventKind EventKinds[] = {
    {"key", 40, PressKey},
    {"knob", 24, TurnKnob},
    {"command", 20, SendCommand},
    {"malformed command", 5, SendMalformedCommand},
    {"garbage", 2, SendGarbage},
    {"signal", 5, ChangeSignal},
    {"option bench", 3, ChangeOptionBench},
    {"usb", 1, PlugUsb},
    {"texts", 2, ReadTexts},
    {"screenshot", 1, TakeScreenshot},
};

const EventKind& PickKind(std::mt19937& random) {
    static std::discrete_distribution<std::size_t> byWeight = [] {
        std::vector<int> weights;
        for (const EventKind& kind : EventKinds) weights.push_back(kind.weight);
        return std::discrete_distribution<std::size_t>(weights.begin(), weights.end());
    }();
    return EventKinds[byWeight(random)];
}

}  // namespace

bool RemoteLink::carryOut(const std::string& line) {
    for (int tries = 2; tries > 0; --tries) {
        if (!stream_) stream_ = platform::ConnectTcp("127.0.0.1", port_);
        if (!stream_) return false;
        unread_.clear();
        const Outcome outcome =
            stream_->send(line + "\n*OPC?\n", CompletionLimit) ? waitForCompletion() : Outcome::Dropped;
        if (outcome == Outcome::Done) return true;
        stream_.reset();  // it may have been dropped for a message too long; the next try reconnects
        if (outcome == Outcome::Silent) return false;
    }
    return false;
}

RemoteLink::Outcome RemoteLink::waitForCompletion() {
    // The replies of the command come first, and *OPC? ends with "1". A reply that is itself "1" ends the wait one
    // line early, which the next command's wait makes good.
    const auto longest = std::chrono::steady_clock::now() + LongestWork;
    auto quietUntil = std::chrono::steady_clock::now() + quietLimit_;
    std::array<char, 1 << 16> chunk;
    for (auto now = std::chrono::steady_clock::now(); now < quietUntil && now < longest;
         now = std::chrono::steady_clock::now()) {
        const auto count = stream_->receive(chunk, std::min<std::chrono::milliseconds>(quietLimit_, 1s));
        if (!count) return Outcome::Dropped;
        if (*count == 0) {
            if (working_ && working_()) quietUntil = std::chrono::steady_clock::now() + quietLimit_;
            continue;
        }
        // unread_ holds at most a line without its end, which the new bytes continue.
        std::size_t start = 0;
        std::size_t feed = unread_.size();
        unread_.append(chunk.data(), *count);
        for (; (feed = unread_.find('\n', feed)) != unread_.npos; start = ++feed) {
            if (std::string_view(unread_).substr(start, feed - start) == "1") {
                unread_.erase(0, feed + 1);
                return Outcome::Done;
            }
        }
        unread_.erase(0, start);
    }
    return Outcome::Silent;
}

long ResidentKiB(pid_t pid) {
    std::ifstream status(Format("/proc/%d/status", pid));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

void RemoteLink::moveTo(int port) {
    port_ = port;
    stream_.reset();
}

std::vector<int> ListeningPorts(pid_t pid) {
    // The inodes of its sockets, then the listeners of the kernel's tables with those inodes.
    std::set<std::string> sockets;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Format("/proc/%d/fd", pid), error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.starts_with("socket:[")) sockets.insert(target.substr(8, target.size() - 9));
    }
    constexpr std::string_view Listening = "0A";
    std::vector<int> ports;
    for (const char* table : {"tcp", "tcp6"}) {
        std::ifstream file(Format("/proc/%d/net/%s", pid, table));
        std::string line;
        std::getline(file, line);  // the column names
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string number, local, remote, state, queues, timer, retransmits, user, timeout, inode;
            fields >> number >> local >> remote >> state >> queues >> timer >> retransmits >> user >> timeout >> inode;
            if (state == Listening && sockets.contains(inode))
                ports.push_back(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
        }
    }
    return ports;
}

bool Walk::findRemote() {
    // The Server key of the Socket Server page of the I/O menu of Utility switches the socket on or off, so it may
    // take two presses. The help viewer, if the walk left it open, takes keys for topics until the help key closes
    // it.
    const auto listening = [&] { return !ListeningPorts(scope.pid()).empty(); };
    const std::string serverKey = "clearmenu utility bmenu6 rmenu5 rmenu1";
    for (const std::string& keys : {std::string(), serverKey, serverKey, "help " + serverKey, serverKey}) {
        note("looking for the LAN socket after: " + keys);
        scope.press(keys);
        if (Eventually(listening, 5s)) {
            link.moveTo(ListeningPorts(scope.pid()).front());
            return true;
        }
    }
    const std::string screen = std::filesystem::temp_directory_path() / Format("dso-walk-%u-no-lan.png", seed);
    scope.trySim("screenshot " + screen);
    note("no LAN socket; the screen is in " + screen);
    return false;
}

bool Answers(Instrument& scope, int port) {
    auto stream = platform::ConnectTcp("127.0.0.1", port);
    if (!stream || !stream->send("*IDN?\n*OPC?\n", 10s)) return false;
    const auto identity = stream->receiveLine(30s, 1024);
    const auto done = stream->receiveLine(CompletionLimit, 1024);
    return identity && identity->find(',') != std::string::npos && done == "1" &&
           scope.trySim("leds").starts_with("ok");
}

bool ShowsWork(Instrument& scope) { return !scope.texts().empty(); }

Walk::Walk(Instrument& scope, int channels, std::uint32_t seed)
    : scope(scope),
      channels(channels),
      seed(seed),
      random(seed),
      link(scope.scpiPort(), [&scope] { return ShowsWork(scope); }),
      commands(LoadCommands()) {}

void Walk::note(std::string_view event) {
    // Garbage is shown byte for byte, so that the history stays readable and can be replayed.
    std::string shown = Format("%d: ", count_);
    for (const char c : event) {
        const auto byte = static_cast<unsigned char>(c);
        shown += byte >= ' ' && byte < 0x7f && c != '\\' ? std::string(1, c) : Format("\\x%02x", byte);
    }
    if (log_.is_open()) log_ << shown << std::endl;
    recent_.push_back(std::move(shown));
    if (recent_.size() > RecentEvents) recent_.pop_front();
}

std::string Walk::history() const {
    std::string text = Format("The walk of seed %u (DSO_WALK_SEED=%u repeats it), at event %d; the last events:\n",
                              seed, seed, count_);
    for (const std::string& event : recent_) text += "  " + event + "\n";
    return text;
}

void Walk::check(int event, WalkResult& result) {
    if (!Answers(scope, link.port()) && !(findRemote() && Answers(scope, link.port())))
        throw std::runtime_error(Format("it stopped answering by event %d\n", event) + history());
    result.residentKiB.push_back(ResidentKiB(scope.pid()));
}

WalkResult Walk::run(const WalkSettings& settings) {
    WalkResult result;
    log_.close();
    if (!settings.logPath.empty()) log_.open(settings.logPath, std::ios::app);
    for (count_ = 0; count_ < settings.events; ++count_) {
        const EventKind& kind = PickKind(random);
        try {
            kind.run(*this);
        } catch (const std::exception& error) {
            throw std::runtime_error(std::string(error.what()) + "\n" + history());
        }
        ++result.counts[kind.name];
        if ((count_ + 1) % settings.checkEvery == 0) check(count_ + 1, result);
    }
    return result;
}
