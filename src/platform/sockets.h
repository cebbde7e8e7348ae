// Byte streams to the outside: TCP and UNIX sockets, and serial ports.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/descriptor.h"

namespace platform {

// Time limits here are the PC's: a peer does not speed up with the instrument's clock.
using PeerTime = std::chrono::milliseconds;
inline constexpr PeerTime NoLimit{-1};

class Stream {
public:
    explicit Stream(Descriptor descriptor);

    // The count received: 0 when `limit` passed first. Nothing when the peer is gone.
    std::optional<std::size_t> receive(std::span<char> bytes, PeerTime limit);
    // The count that the peer took: 0 when `limit` passed first. Nothing when the peer is gone.
    std::optional<std::size_t> sendSome(std::string_view bytes, PeerTime limit);
    // False when the peer is gone, or takes nothing for `stallLimit`.
    bool send(std::string_view bytes, PeerTime stallLimit);
    // The next line, without its line feed, for a peer that sends one and then waits for the answer. Nothing when the
    // peer is gone, is silent for `limit` or sends more than `longest` bytes.
    std::optional<std::string> receiveLine(PeerTime limit, std::size_t longest);
    // Whether the peer has hung up (it sends no more, but may still read) or is gone (it reset the connection, or the
    // connection failed), so that what it sent before need not be served.
    enum class Peer { Present, HungUp, Gone };
    Peer peer() const;
    // Has the system probe a TCP peer that stays silent for `idle`, so that a vanished one is noticed.
    void keepAlive(PeerTime idle, PeerTime interval, int probes);

private:
    Descriptor descriptor_;
    std::string unread_;
};

// On failure errno says why.
class Listener {
public:
    static std::optional<Listener> onTcp(const std::string& address, int port);
    // At a path of the PC, for its owner only. Replaces a socket that was left there.
    static std::optional<Listener> onPath(const std::string& path);

    // Nothing when no peer came within `limit`. When the process or the system is out of descriptors or memory, it
    // waits a while before it returns, since the waiting peer keeps the socket ready.
    std::optional<Stream> accept(PeerTime limit);
    int port() const;

private:
    explicit Listener(Descriptor socket) : socket_(std::move(socket)) {}
    Descriptor socket_;
};

std::optional<Stream> ConnectTcp(const std::string& address, int port);
std::optional<Stream> ConnectPath(const std::string& path);

}  // namespace platform
