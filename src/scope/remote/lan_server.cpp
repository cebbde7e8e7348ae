#include "scope/remote/lan_server.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/log.h"
#include "platform/threads.h"
#include "scope/core/system_settings.h"
#include "scope/remote/session.h"
#include "scope/seams/script_hooks.h"

namespace {

constexpr int MostClients = 5;
constexpr platform::PeerTime PollInterval = 100ms;
// A client whose computer vanished without a word is noticed after about a minute and a half of silence.
constexpr platform::PeerTime KeepAliveIdle = 60s;
constexpr platform::PeerTime KeepAliveInterval = 10s;
constexpr int KeepAliveProbes = 3;

std::string ListenAddress = "127.0.0.1";
std::optional<platform::Listener> Reserved;

std::atomic<bool> Listening = false;
platform::Semaphore ListenerEnded;
std::atomic<int> ClientCount = 0;
// Clients are served while this has the value that it had when they came.
std::atomic<unsigned> ClientGeneration = 0;

// A client that hung up gives its place to the next, while what it had sent is still being served.
void Lan_ClientThread(platform::Stream& client, unsigned generation) {
    bool placeHeld = true;
    const auto leave = [&placeHeld] {
        if (std::exchange(placeHeld, false)) --ClientCount;
    };
    Rmt_ServeStream(
        client, InterfaceId::Socket, [generation] { return generation == ClientGeneration; }, leave);
    leave();
    App_PyStopOnClientEnd();
}

// A client that has just hung up may not have been noticed yet, so a newcomer gets a moment for a place to come free.
bool WaitForPlace() {
    constexpr int Tries = 20;
    for (int tries = 0; ClientCount >= MostClients && tries < Tries; ++tries) platform::Sleep(10ms);
    return ClientCount < MostClients;
}

void AcceptClients(platform::Listener& listener) {
    while (Listening) {
        auto accepted = listener.accept(PollInterval);
        if (!accepted || !WaitForPlace()) continue;
        accepted->keepAlive(KeepAliveIdle, KeepAliveInterval, KeepAliveProbes);
        const auto client = std::make_shared<platform::Stream>(std::move(*accepted));
        const unsigned generation = ClientGeneration;
        ++ClientCount;
        if (!platform::StartThread("LAN client", [client, generation] { Lan_ClientThread(*client, generation); }))
            --ClientCount;
    }
}

bool OpenSocket() {
    auto opened = Reserved ? std::exchange(Reserved, std::nullopt)
                           : platform::Listener::onTcp(ListenAddress, SystemSettings.socketPort);
    if (!opened) {
        platform::Trace("[Lan_SetSocketServer] port %d: %s", SystemSettings.socketPort, std::strerror(errno));
        return false;
    }
    Listening = true;
    const bool started = platform::StartThread(
        "LAN listener", [listener = std::make_shared<platform::Listener>(std::move(*opened))]() mutable {
            AcceptClients(*listener);
            listener.reset();
            ListenerEnded.post();
        });
    return Listening = started;
}

void CloseSocket() {
    if (Listening.exchange(false)) ListenerEnded.wait();
    Lan_EndSocketClients();
}

}  // namespace

bool Lan_ReserveSocket(const std::string& address, std::optional<int> port) {
    ListenAddress = address;
    if (port) Reserved = platform::Listener::onTcp(address, *port);
    return !port || Reserved;
}

void Lan_StartSocketServer() {
    if (Reserved) SystemSettings.socketPort = SystemSettings.socketPortEdit = Reserved->port();
    Lan_SetSocketServer(Reserved || SystemSettings.socketServerOn);
}

bool Lan_SetSocketServer(bool on) {
    CloseSocket();
    SystemSettings.socketServerOn = on && OpenSocket();
    return SystemSettings.socketServerOn == on;
}

void Lan_EndSocketClients() { ++ClientGeneration; }
