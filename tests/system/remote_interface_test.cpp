// The transports of remote control, with well and badly behaved clients.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "system/instrument.h"
#include "system/process.h"

namespace {

using testing::StartsWith;

TEST(RemoteInterface, BadInputGetsItsErrorAndTheNextCommandWorks) {
    Instrument scope;
    ScpiClient& client = scope.scpi();
    const std::pair<std::string, int> cases[] = {
        {"NOSUCH:COMMand", -113},
        {"SYST:LOCK sideways", -224},
        {"KEYB:COD one", -104},
        {"SYST:LOCK", -109},
        {"*RST 1", -108},
        {"QRcode \"open", -151},
        {"QRcode " + std::string(100, 'x'), -222},
        {std::string(1 << 20, 'A'), -363},
        {"QRcode #9999999999", -223},
    };
    for (const auto& [line, error] : cases) EXPECT_EQ(client.errorOf(line), error) << line.substr(0, 40);

    std::mt19937 random(1);
    std::string noise(100'000, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    client.write(noise);
    EXPECT_EQ(client.query("*CLS;*OPC?;:SYST:VERS?;ERR?"), "1;1992.0;+0, \"No error.\"");
}

// Kilobytes of memory that the program holds.
[[maybe_unused]] long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

// The resident memory once the instrument has taken what its first acquisitions and screens need: two readings half
// a second apart within a megabyte of each other, or the last reading after ten seconds.
[[maybe_unused]] long SettledResidentKilobytes(pid_t pid) {
    long last = ResidentKilobytes(pid);
    for (int reading = 0; reading < 20; ++reading) {
        std::this_thread::sleep_for(500ms);
        const long now = ResidentKilobytes(pid);
        if (std::abs(now - last) < 1024) return now;
        last = now;
    }
    return last;
}

TEST(RemoteInterface, AFloodOfBytesTakesNoMoreMemoryThanAMessage) {
    Instrument scope;
    ScpiClient& client = scope.scpi();
    client.query("*IDN?");
#ifndef __SANITIZE_ADDRESS__
    // Under the address sanitizer freed memory waits in quarantine, and resident memory says nothing.
    const long before = SettledResidentKilobytes(scope.pid());
#endif
    // 64 MB: a block that announces a gigabyte and brings its bytes, then as many without any line end.
    const std::string chunk(1 << 20, 'x');
    client.writeRaw("QRcode #9999999999");
    for (int i = 0; i < 32; ++i) client.writeRaw(chunk);
    client.writeRaw("\n");
    for (int i = 0; i < 32; ++i) client.writeRaw(chunk);
    client.writeRaw("\n");
    EXPECT_THAT(client.query("SYSTem:ERRor?"), StartsWith("-223"));
    EXPECT_THAT(client.query("SYSTem:ERRor?"), StartsWith("-363"));
    EXPECT_EQ(client.query("SYSTem:VERSion?"), "1992.0");
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(ResidentKilobytes(scope.pid()) - before, 16 * 1024);
#endif
}

TEST(RemoteInterface, FiveClientsKeepTheirOwnErrorsAndASixthIsRefused) {
    Instrument scope;
    std::vector<ScpiClient> clients;
    for (int i = 0; i < 5; ++i) {
        clients.emplace_back(scope.scpiPort());
        ASSERT_THAT(clients.back().query("*IDN?"), StartsWith("Ostrivel,"));
    }
    EXPECT_THROW(ScpiClient(scope.scpiPort()).query("*IDN?"), std::runtime_error);

    clients[0].write("NOSUCH");
    EXPECT_EQ(clients[0].query("*OPC?"), "1");
    EXPECT_THAT(clients[1].query("SYST:ERR?"), StartsWith("+0"));
    EXPECT_THAT(clients[0].query("SYST:ERR?"), StartsWith("-113"));

    clients.pop_back();
    const std::vector<std::string> lxi{"lxi",  "scpi", "-r", "-a", "127.0.0.1", "-p", std::to_string(scope.scpiPort()),
                                       "*IDN?"};
    EXPECT_TRUE(Eventually([&] { return RunProgram(lxi).output.starts_with("Ostrivel,"); }));
}

// A client that sends its bytes and, once the instrument has them, resets the connection, as a killed script does.
class ResettingClient {
public:
    ResettingClient(int port, std::string_view bytes) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<std::uint16_t>(port))};
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::send(socket_, bytes.data(), bytes.size(), 0) != std::ssize(bytes))
            throw std::runtime_error("the instrument took no client");
    }
    // The first line of reply: once it is there, the instrument has read what came with the query.
    void awaitReply() {
        for (char byte = 0; byte != '\n';)
            if (::recv(socket_, &byte, 1, 0) != 1) throw std::runtime_error("the instrument hung up");
    }
    // With a reset, or a plain close.
    void hangUp(bool reset) {
        const linger right{.l_onoff = 1, .l_linger = 0};
        if (reset) ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &right, sizeof right);
        ::close(std::exchange(socket_, -1));
    }
    ~ResettingClient() {
        if (socket_ >= 0) ::close(socket_);
    }

private:
    int socket_;
};

bool NewClientAnswers(int port) {
    try {
        return ScpiClient(port).query("*IDN?").starts_with("Ostrivel,");
    } catch (const std::runtime_error&) {
        return false;
    }
}

// Thirty autosets take half a minute. A client that resets its connection takes them with it, but for the one that
// has begun; one that closes it may still read replies, so they run, but its place goes to the next at once.
TEST(RemoteInterface, AClientThatHangsUpLeavesItsPlaceAtOnce) {
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        Instrument scope({.speed = 1});
        std::vector<ScpiClient> others;
        for (int i = 0; i < 4; ++i) {
            others.emplace_back(scope.scpiPort());
            ASSERT_THAT(others.back().query("*IDN?"), StartsWith("Ostrivel,"));
        }
        std::string autosets = "*IDN?\n";
        for (int i = 0; i < 30; ++i) autosets += "AUTOSet\n";
        ResettingClient hasty(scope.scpiPort(), autosets);
        hasty.awaitReply();
        hasty.hangUp(reset);
        EXPECT_TRUE(Eventually([&] { return NewClientAnswers(scope.scpiPort()); }, 8s));
        EXPECT_THAT(others[0].query("*IDN?"), StartsWith("Ostrivel,"));
    }
}

TEST(RemoteInterface, TheUsbSerialPortAnswers) {
    Instrument scope;
    platform::Stream port(platform::Descriptor(::open(scope.path("/ports/usb-serial").c_str(), O_RDWR | O_NOCTTY)));
    ASSERT_TRUE(port.send("half a line\x03SYST:VERS?\n", 30s));
    EXPECT_EQ(port.receiveLine(30s, 100), "1992.0");
}

constexpr std::string_view UsbTmcStarted = "usb otg change to USBTMC";

// The port's class is chosen on the user pages; the function then loaded answers on its own port.
TEST(RemoteInterface, TheUsbTmcPortAnswersOnceChosen) {
    Instrument scope;
    scope.press("ch1 clearmenu ch1 rmenu1 rmenu1 rmenu5 rmenu5 rmenu1 rmenu1 rmenu5");  // opens the user pages
    scope.texts();
    scope.press("rmenu1");
    ASSERT_TRUE(scope.shows("USB Class"));
    scope.press("rmenu3");  // CDC to TMC
    const auto answers = [&] {
        platform::Stream port(platform::Descriptor(::open(scope.path("/ports/usb-tmc").c_str(), O_RDWR | O_NOCTTY)));
        return port.send("*IDN?\n", 2s) && port.receiveLine(2s, 200).value_or("").starts_with("Ostrivel,");
    };
    EXPECT_TRUE(Eventually(answers));

    // A host that takes the port again enumerates the function anew, and gets a fresh one.
    const auto starts = [&] {
        const std::string console = scope.console();
        int count = 0;
        for (auto at = console.find(UsbTmcStarted); at != console.npos; at = console.find(UsbTmcStarted, at + 1))
            ++count;
        return count;
    };
    ASSERT_EQ(starts(), 1);
    scope.sim("usb detach");
    scope.sim("usb attach");
    EXPECT_TRUE(Eventually([&] { return starts() == 2; }));
    EXPECT_TRUE(Eventually(answers));
}

TEST(RemoteInterface, TheGpibAdapterAnswersOnceTheUsbPortIsItsHost) {
    Instrument scope;
    scope.press("utility bmenu6 rmenu1");
    ASSERT_TRUE(scope.shows("GPIB Adapter"));
    scope.press("rmenu4");
    EXPECT_TRUE(Eventually([&] {
        platform::Stream port(platform::Descriptor(::open(scope.path("/ports/gpib").c_str(), O_RDWR | O_NOCTTY)));
        return port.send("*IDN?\n", 2s) && port.receiveLine(2s, 200).value_or("").starts_with("Ostrivel,");
    }));
    // The adapter answers at the stored address (9 on the bus) from its start, and follows the knob.
    EXPECT_EQ(scope.sim("usb gpib"), "address=8");
    scope.turn("variable", -1);
    EXPECT_TRUE(Eventually([&] { return scope.sim("usb gpib") == "address=7"; }));
}

TEST(RemoteInterface, TheLockHoldsBackKeysButNotCommands) {
    Instrument scope;
    const auto isStopped = [&] { return scope.sim("leds").find('7') != std::string::npos; };
    scope.scpi().set("SYST:LOCK ON;:STOP;STOP");
    EXPECT_TRUE(isStopped());
    scope.press("runstop clearmenu");
    scope.scpi().set("SYST:LOCK OFF");
    EXPECT_TRUE(isStopped());
    scope.press("runstop");
    EXPECT_TRUE(Eventually([&] { return !isStopped(); }));
}

}  // namespace
