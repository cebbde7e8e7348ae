// The hostile bench: abusive remote clients that hang up, power cuts during saves, a stick pulled and plugged again at
// once, and start-ups on damaged files. Each run is seeded and repeatable; the suite runs them short, and
// scripts/hostile-bench at full length. The lengths come from the environment:
//
//   DSO_HOSTILE_SECONDS  of remote abuse (10)         DSO_HOSTILE_KILLS    power cuts during saves (2)
//   DSO_HOSTILE_REPLUGS  quick re-plugs (3)           DSO_HOSTILE_STARTS   start-ups on mutated files (6)
//   DSO_HOSTILE_SEED     the seed of all of them (1)
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "base/text.h"
#include "endurance/command_vocabulary.h"
#include "system/instrument.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int FromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    const auto number = value ? ParseInteger(value) : std::nullopt;
    return number ? static_cast<int>(*number) : fallback;
}

std::uint32_t Seed() { return static_cast<std::uint32_t>(FromEnvironment("DSO_HOSTILE_SEED", 1)); }

int Between(std::mt19937& random, int low, int high) { return std::uniform_int_distribution(low, high)(random); }

bool Chance(std::mt19937& random, double probability) { return std::bernoulli_distribution(probability)(random); }

std::string Contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void Replace(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The files that saves cut short left under a folder of the PC.
std::vector<std::string> HiddenSaves(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(folder, error); entry != fs::recursive_directory_iterator();
         entry.increment(error)) {
        if (entry->path().filename().string().starts_with(".saving-")) found.push_back(entry->path().string());
    }
    return found;
}

// Whether a newcomer is served: the first answer of a client of its own.
bool NewcomerAnswers(int port, std::chrono::milliseconds limit) {
    auto stream = platform::ConnectTcp("127.0.0.1", port);
    if (!stream || !stream->send("*IDN?\n", 1s)) return false;
    const auto identity = stream->receiveLine(limit, 1024);
    return identity && identity->find(',') != std::string::npos;
}

// Whether the commands run: *OPC? waits for its turn among the front panel's keys.
bool CommandsRun(int port, std::chrono::milliseconds limit) {
    auto stream = platform::ConnectTcp("127.0.0.1", port);
    return stream && stream->send("*OPC?\n", 1s) && stream->receiveLine(limit, 1024) == "1";
}

// ---- Remote abuse

// Commands that would cut the clients off, or leave the instrument in a state that no client may leave.
const std::vector<std::string> CutOffCommands{"SOCKETServer", "SYSTem:LOCK"};

std::vector<CommandForm> Vocabulary() {
    std::ostringstream text;
    text << std::ifstream(DSO_COMMAND_REFERENCE).rdbuf();
    return ReadCommandReference(text.str(), CutOffCommands);
}

struct AbuseCounts {
    std::atomic<int> lines = 0;
    std::atomic<int> resets = 0;
    std::atomic<int> closes = 0;
    std::atomic<int> refused = 0;  // connections that found the five places taken
};

// One careless client: sends without waiting, reads now and then, and hangs up in the middle of things, with a reset
// or a close, and comes back.
void AbuseClient(int port, std::uint32_t seed, Clock::time_point end, const std::vector<CommandForm>& commands,
                 AbuseCounts& counts) {
    std::mt19937 random(seed);
    while (Clock::now() < end) {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{.sin_family = AF_INET,
                            .sin_port = htons(static_cast<std::uint16_t>(port)),
                            .sin_addr = {htonl(INADDR_LOOPBACK)}};
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(socket);
            ++counts.refused;
            std::this_thread::sleep_for(50ms);
            continue;
        }
        const timeval patience{.tv_sec = 0, .tv_usec = 200'000};
        ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        for (int lines = Between(random, 1, 60); lines > 0 && Clock::now() < end; --lines) {
            const int kind = Between(random, 0, 9);
            std::string line = kind < 7   ? RandomCommandLine(commands[random() % commands.size()], random, true)
                               : kind < 9 ? RandomCommandLine(commands[random() % commands.size()], random, false)
                                          : RandomGarbageLine(random);
            if (lines > 1 || Chance(random, 0.5)) line += '\n';  // the last may stay unfinished
            if (::send(socket, line.data(), line.size(), MSG_NOSIGNAL) < 0) break;
            ++counts.lines;
            std::array<char, 1 << 16> replies;
            while (::recv(socket, replies.data(), replies.size(), MSG_DONTWAIT) > 0) {
            }
        }
        if (Chance(random, 0.5)) {
            const linger reset{.l_onoff = 1, .l_linger = 0};
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ++counts.resets;
        } else {
            ++counts.closes;
        }
        ::close(socket);
    }
}

TEST(Hostile, FiveAbusiveClientsThatHangUpLeaveRoomForASixth) {
    const int seconds = FromEnvironment("DSO_HOSTILE_SECONDS", 10);
    Instrument scope({.script = {"signal CH1 square freq=1e3 vpp=2"}});
    const std::vector<CommandForm> commands = Vocabulary();
    ASSERT_GT(commands.size(), 100u);
    AbuseCounts counts;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> clients;
    for (std::uint32_t client = 0; client < 5; ++client)
        clients.emplace_back(AbuseClient, scope.scpiPort(), Seed() * 10 + client, end, std::cref(commands),
                             std::ref(counts));
    for (std::thread& client : clients) client.join();

    // All five have hung up: a sixth gets its place at once, though its answer may wait for a command of theirs that
    // is still running. A refused newcomer is disconnected at once, with no answer.
    const auto asked = Clock::now();
    // "At once" is as soon as the instrument has seen the five hang up, which takes a busy machine a while.
    EXPECT_TRUE(Eventually([&] { return NewcomerAnswers(scope.scpiPort(), 60s); }, 30s));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
    // The commands that the five left behind run out, or go with them.
    EXPECT_TRUE(CommandsRun(scope.scpiPort(), 120s));
    const auto settled = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
    std::printf(
        "%d s of abuse: %d lines, %d resets, %d closes, %d refused connections; the sixth waited %lld ms, "
        "commands ran again after %lld ms\n",
        seconds, counts.lines.load(), counts.resets.load(), counts.closes.load(), counts.refused.load(),
        static_cast<long long>(waited.count()), static_cast<long long>(settled.count()));
    // And five at once, once what the five left has run.
    std::vector<platform::Stream> five;
    EXPECT_TRUE(Eventually([&] {
        five.clear();
        for (int client = 0; client < 5; ++client) {
            auto stream = platform::ConnectTcp("127.0.0.1", scope.scpiPort());
            if (!stream || !stream->send("*OPC?\n", 1s) || stream->receiveLine(60s, 100) != "1") return false;
            five.push_back(std::move(*stream));
        }
        return true;
    }));
    five.clear();
    EXPECT_EQ(scope.stop(), 0) << scope.console();
}

// ---- Power cuts during saves

TEST(Hostile, PowerCutsDuringSavesLeaveNoHiddenFileAfterTheNextStart) {
    const int kills = FromEnvironment("DSO_HOSTILE_KILLS", 2);
    std::mt19937 random(Seed());
    Instrument scope({.script = {"signal CH1 sine freq=25e3 vpp=0.5"}});
    const fs::path stick = scope.path("/mnt/usb");
    const fs::path internal = scope.path("/home/dso");
    int cutDuringSave = 0;
    for (int kill = 0; kill < kills; ++kill) {
        scope.sim("usb insert");
        ASSERT_TRUE(scope.shows("USB device detected"));
        EXPECT_EQ(HiddenSaves(stick), std::vector<std::string>{}) << "after start " << kill;
        EXPECT_EQ(HiddenSaves(internal), std::vector<std::string>{}) << "after start " << kill;
        const bool toStick = Chance(random, 0.85);
        scope.texts();
        scope.scpi().set(":ACQuire:POINts 10000000");  // so that a save to the stick takes a while
        ASSERT_TRUE(scope.shows("10M"));
        scope.scpi().write(toStick ? ":SAVe:WAVEform:FILEFormat DCSV;:SAVe:WAVEform CH1,\"USB:/cut.CSV\""
                                   : ":SAVe:IMAGe \"Disk:/cut.PNG\";:SAVe:SETUp \"Disk:/cut.SET\"");
        const fs::path& folder = toStick ? stick : internal;
        if (Eventually([&] { return !HiddenSaves(folder).empty(); }, 10s)) ++cutDuringSave;
        std::this_thread::sleep_for(std::chrono::milliseconds(Between(random, 0, 300)));  // somewhere in the save
        scope.stop(true);
        scope.start();
    }
    EXPECT_EQ(HiddenSaves(internal), std::vector<std::string>{});
    std::printf("%d power cuts, %d of them while a save was being written\n", kills, cutDuringSave);
}

// ---- A stick pulled and plugged again at once

TEST(Hostile, QuickRepluggingLeavesUsbSavesWorking) {
    const int replugs = FromEnvironment("DSO_HOSTILE_REPLUGS", 3);
    std::mt19937 random(Seed());
    Instrument scope;
    scope.sim("usb insert");
    ASSERT_TRUE(scope.shows("USB device detected"));
    long longestMs = 0;
    for (int replug = 0; replug < replugs; ++replug) {
        scope.sim("usb remove");
        std::this_thread::sleep_for(std::chrono::milliseconds(Between(random, 0, 600)));  // back within 3 s
        scope.sim("usb insert");
        const std::string name = Format("USB:/replug%d.SET", replug);
        const auto start = Clock::now();
        EXPECT_TRUE(Eventually([&] { return scope.scpi().errorOf(":SAVe:SETUp \"" + name + "\"") == 0; }, 15s))
            << "replug " << replug;
        longestMs = std::max<long>(longestMs,
                                   std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        EXPECT_TRUE(fs::exists(scope.path(Format("/mnt/usb/replug%d.SET", replug))));
    }
    std::printf("%d quick re-plugs; saves worked again within %ld ms at most\n", replugs, longestMs);
}

// ---- Start-ups on damaged files

// The settings backup: a length, a tag and the zlib stream of a setup image, which starts with the big-endian sum of
// its bytes from 8 on but its last 8.
struct Backup {
    static constexpr std::size_t StreamOffset = 4;
    static constexpr std::size_t SumFrom = 8;
    static constexpr std::size_t UnsummedTail = 8;

    static std::optional<std::string> image(const std::string& stored) {
        if (stored.size() < StreamOffset) return std::nullopt;
        const std::size_t length = static_cast<unsigned char>(stored[0]) | static_cast<unsigned char>(stored[1]) << 8;
        std::string image(64 * 1024, '\0');
        uLongf size = image.size();
        if (StreamOffset + length > stored.size() ||
            ::uncompress(reinterpret_cast<Bytef*>(image.data()), &size,
                         reinterpret_cast<const Bytef*>(stored.data() + StreamOffset), length) != Z_OK)
            return std::nullopt;
        image.resize(size);
        return image;
    }

    static std::string stored(const std::string& tag, std::string image) {
        std::uint32_t sum = 0;
        for (std::size_t byte = SumFrom; byte + UnsummedTail < image.size(); ++byte)
            sum += static_cast<unsigned char>(image[byte]);
        for (int byte = 0; byte < 4; ++byte) image[byte] = static_cast<char>(sum >> (24 - 8 * byte));
        std::string stream(compressBound(image.size()), '\0');
        uLongf length = stream.size();
        ::compress(reinterpret_cast<Bytef*>(stream.data()), &length, reinterpret_cast<const Bytef*>(image.data()),
                   image.size());
        stream.resize(length);
        return std::string{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)} + tag + stream;
    }
};

// A setup file's checksum is the negated sum of its bytes from 8 on, little-endian.
void MakeSetupChecksumRight(std::string& image) {
    std::uint32_t sum = 0;
    for (std::size_t byte = 8; byte < image.size(); ++byte) sum += static_cast<unsigned char>(image[byte]);
    sum = 0u - sum;
    for (int byte = 0; byte < 4; ++byte) image[byte] = static_cast<char>(sum >> 8 * byte);
}

// A few bytes of the records changed at random, past the header of `protectedBytes`.
void Mutate(std::string& bytes, std::size_t protectedBytes, std::mt19937& random) {
    if (bytes.size() <= protectedBytes) return;
    for (int change = Between(random, 1, 12); change > 0; --change) {
        const auto at = std::uniform_int_distribution<std::size_t>(protectedBytes, bytes.size() - 1)(random);
        bytes[at] =
            Chance(random, 0.5) ? static_cast<char>(random()) : static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
    }
}

TEST(Hostile, StartUpsOnMutatedFilesStartNoServiceProcedureAndSayWhatTheyRefused) {
    const int starts = FromEnvironment("DSO_HOSTILE_STARTS", 6);
    std::mt19937 random(Seed());
    Instrument scope;
    scope.scpi().set("*SAV 1");
    scope.scpi().set(":CALibrate:INTERNal");
    ASSERT_EQ(scope.stop(), 0);
    // Sound copies of every file, from which each start mutates its own.
    const fs::path home = scope.path("/home/dso");
    const std::string slot = Contents(home / "setup/Set1.SET");
    const std::string fram = Contents(scope.path("/fram.bin"));
    const auto backup = Backup::image(fram);
    ASSERT_TRUE(backup && slot.size() > 100);
    // A factory's calibration files, sound, as the fuzz seeds hold them.
    std::map<std::string, std::string> calibration;
    for (const auto& seed : fs::directory_iterator(DSO_CALIBRATION_SEEDS))
        calibration[seed.path().filename().string()] = Contents(seed.path());
    ASSERT_GE(calibration.size(), 7u);

    int refusedFiles = 0, replacedSetups = 0, recallsRefused = 0;
    std::string noise(1000, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    for (int start = 0; start < starts; ++start) {
        std::string setup = slot;
        Mutate(setup, 12, random);
        MakeSetupChecksumRight(setup);
        Replace(home / "setup/Set1.SET", setup);
        std::string image = *backup;
        Mutate(image, 12, random);
        Replace(scope.path("/fram.bin"), Backup::stored(fram.substr(2, 2), image));
        for (const auto& [name, sound] : calibration) {
            std::string bytes = sound;
            if (Chance(random, 0.3)) Mutate(bytes, 0, random);
            Replace(home / name, bytes);
        }
        if (start == 0) Replace(home / "ap.dat", noise);  // one that is surely damaged
        fs::remove(scope.path("/var/log/messages"));

        scope.start();
        // It answers at once: no service procedure holds the commands, neither after the start nor after a recall.
        EXPECT_TRUE(CommandsRun(scope.scpiPort(), 10s)) << "start " << start;
        if (scope.scpi().errorOf("*RCL 1") != 0) ++recallsRefused;
        EXPECT_TRUE(CommandsRun(scope.scpiPort(), 10s)) << "start " << start;
        bool reported = false;
        for (const std::string& text : scope.texts()) {
            for (const char* service : {"TC cal", "senser", "Item too less"})
                EXPECT_EQ(text.find(service), std::string::npos) << "start " << start << ": " << text;
            reported = reported || text.find("is damaged") != std::string::npos;
        }
        if (reported) ++refusedFiles;
        if (start == 0) {
            EXPECT_TRUE(reported) << "a damaged calibration file went unreported";
        }
        if (Contents(scope.path("/var/log/messages")).find("out of range were replaced") != std::string::npos)
            ++replacedSetups;
        ASSERT_EQ(scope.stop(), 0) << "start " << start << "\n" << scope.console();
    }
    std::printf("%d start-ups: %d with a refused calibration file, %d with setup fields replaced, %d refused recalls\n",
                starts, refusedFiles, replacedSetups, recallsRefused);
}

}  // namespace
