/*
 * Moves bytes over descriptors with a poll before each transfer, so that a wait ends at its limit.
 * TcpSocket and PathSocket take bind or connect as a parameter, so listeners and clients are made
 * by the same steps. An empty Descriptor stands for failure on the way and becomes "nothing" at
 * the end. A Stream keeps what receiveLine read past a line, and receive does not look there, so
 * the two should not be mixed on one stream.
 */
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/text.h"

namespace platform {
namespace {

constexpr int Backlog = 16;
constexpr PeerTime ExhaustedBackOff{100};  // ms, before an accept that found no descriptor is tried again

void SwitchOn(const Descriptor& socket, int level, int option) {
    const int on = 1;
    ::setsockopt(socket.number(), level, option, &on, sizeof on);
}

// bind or connect.
using Join = int (*)(int, const sockaddr*, socklen_t);

template <class Address>
Descriptor Joined(Descriptor socket, Join join, const Address& address) {
    if (socket && join(socket.number(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return socket;
    return {};
}

Descriptor TcpSocket(Join join, const std::string& address, int port) {
    // The cast keeps the low 16 bits, so the port must be within 0 to 65535.
    sockaddr_in target{.sin_family = AF_INET, .sin_port = htons(static_cast<std::uint16_t>(port))};
    // Only a numeric IPv4 address is taken; a host name ends in EINVAL.
    if (::inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1) {
        errno = EINVAL;
        return {};
    }
    Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Lets a listener bind again while connections of an earlier one are still winding down.
    SwitchOn(socket, SOL_SOCKET, SO_REUSEADDR);
    // Small messages leave at once instead of waiting for the answer to earlier ones.
    SwitchOn(socket, IPPROTO_TCP, TCP_NODELAY);
    return Joined(std::move(socket), join, target);
}

// A socket address holds only 107 bytes of path, so the socket's folder is named by its descriptor.
Descriptor PathSocket(Join join, const std::string& path) {
    // "/run/x/s" gives 7, so the folder is "/run/x/." and the name "s". Without a slash, npos + 1
    // wraps to 0 and the folder is ".".
    const auto nameStart = path.rfind('/') + 1;
    // Must stay open until bind or connect is done, since the address goes through its number.
    const Descriptor folder(::open((path.substr(0, nameStart) + ".").c_str(), O_PATH | O_CLOEXEC));
    if (!folder) return {};
    sockaddr_un target{.sun_family = AF_UNIX};
    Format("/proc/self/fd/%d/%s", folder.number(), &path[nameStart]).copy(target.sun_path, sizeof target.sun_path - 1);
    // The mode is set before bind because the file that bind creates takes its permissions from
    // the socket.
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ::fchmod(socket.number(), S_IRUSR | S_IWUSR);
    return Joined(std::move(socket), join, target);
}

std::optional<Stream> StreamOf(Descriptor socket) {
    return socket ? std::optional(Stream(std::move(socket))) : std::nullopt;
}

bool Poll(const Descriptor& descriptor, short event, PeerTime limit) {
    // A negative limit waits without end. An error or a hang-up also counts as ready, and the read
    // or send that follows reports it.
    pollfd watch{descriptor.number(), event, 0};
    return ::poll(&watch, 1, static_cast<int>(limit.count())) > 0;
}

bool ShouldRetry() { return errno == EAGAIN || errno == EINTR; }

}  // namespace

// Non-blocking, so that a transfer after an outdated poll fails with EAGAIN instead of holding the
// thread past its limit.
Stream::Stream(Descriptor descriptor) : descriptor_(std::move(descriptor)) {
    ::fcntl(descriptor_.number(), F_SETFL, ::fcntl(descriptor_.number(), F_GETFL) | O_NONBLOCK);
}

std::optional<std::size_t> Stream::receive(std::span<char> bytes, PeerTime limit) {
    if (!Poll(descriptor_, POLLIN, limit)) return 0;
    const ssize_t count = ::read(descriptor_.number(), bytes.data(), bytes.size());
    // A read of 0 bytes means the end of the stream, so `bytes` must not be empty: that would look
    // the same.
    if (count > 0) return count;
    return count < 0 && ShouldRetry() ? std::optional<std::size_t>(0) : std::nullopt;
}

std::optional<std::size_t> Stream::sendSome(std::string_view bytes, PeerTime limit) {
    if (!Poll(descriptor_, POLLOUT, limit)) return 0;
    // MSG_NOSIGNAL turns the SIGPIPE of a closed connection into an error. A serial port is no
    // socket, so it fails with ENOTSOCK and is written to instead.
    ssize_t count = ::send(descriptor_.number(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == ENOTSOCK) count = ::write(descriptor_.number(), bytes.data(), bytes.size());
    if (count >= 0) return count;
    return ShouldRetry() ? std::optional<std::size_t>(0) : std::nullopt;
}

// The limit starts anew with each piece taken, so the whole may last longer. After false, a part
// may have been sent.
bool Stream::send(std::string_view bytes, PeerTime stallLimit) {
    while (!bytes.empty()) {
        const std::size_t count = sendSome(bytes, stallLimit).value_or(0);
        if (count == 0) return false;
        bytes.remove_prefix(count);
    }
    return true;
}

Stream::Peer Stream::peer() const {
    pollfd watch{descriptor_.number(), POLLIN | POLLRDHUP, 0};
    if (::poll(&watch, 1, 0) <= 0) return Peer::Present;
    // Tested before POLLRDHUP, since a connection that is closed both ways reports both.
    if ((watch.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return Peer::Gone;
    return (watch.revents & POLLRDHUP) != 0 ? Peer::HungUp : Peer::Present;
}

void Stream::keepAlive(PeerTime idle, PeerTime interval, int probes) {
    const auto seconds = [](PeerTime time) {
        // The system counts in whole seconds and refuses 0: 2500 ms becomes 2 and 300 ms becomes
        // 1.
        return static_cast<int>(std::max<PeerTime::rep>(1, time.count() / 1000));
    };
    const int idleSeconds = seconds(idle), intervalSeconds = seconds(interval);
    SwitchOn(descriptor_, SOL_SOCKET, SO_KEEPALIVE);
    ::setsockopt(descriptor_.number(), IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds);
    ::setsockopt(descriptor_.number(), IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds);
    ::setsockopt(descriptor_.number(), IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

std::optional<std::string> Stream::receiveLine(PeerTime limit, std::size_t longest) {
    std::size_t end = 0;
    while ((end = unread_.find('\n')) == unread_.npos) {
        std::array<char, 4096> chunk;
        // With `longest` at 1000, a buffer of 1000 bytes without a line feed is read into once
        // more, and one of 1001 ends the call.
        const std::size_t count = unread_.size() <= longest ? receive(chunk, limit).value_or(0) : 0;
        if (count == 0) return std::nullopt;
        unread_.append(chunk.data(), count);
    }
    std::string line = unread_.substr(0, end);
    // What follows the line feed stays for the next call.
    unread_.erase(0, end + 1);
    return line;
}

std::optional<Listener> Listener::onTcp(const std::string& address, int port) {
    Descriptor socket = TcpSocket(::bind, address, port);
    if (!socket || ::listen(socket.number(), Backlog) != 0) return std::nullopt;
    return Listener(std::move(socket));
}

std::optional<Listener> Listener::onPath(const std::string& path) {
    ::unlink(path.c_str());
    Descriptor socket = PathSocket(::bind, path);
    if (!socket || ::listen(socket.number(), Backlog) != 0) return std::nullopt;
    return Listener(std::move(socket));
}

std::optional<Stream> Listener::accept(PeerTime limit) {
    if (!Poll(socket_, POLLIN, limit)) return std::nullopt;
    // Close-on-exec keeps the connection out of programs that the process starts.
    Descriptor peer(::accept4(socket_.number(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!peer && (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)) {
        ::poll(nullptr, 0, static_cast<int>(ExhaustedBackOff.count()));
    }
    return StreamOf(std::move(peer));
}

// Tells the port that the system chose when onTcp was given 0.
int Listener::port() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(socket_.number(), reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

std::optional<Stream> ConnectTcp(const std::string& address, int port) {
    // The socket still blocks while it connects, so the system's own time limit applies; Stream
    // makes it non-blocking afterwards.
    return StreamOf(TcpSocket(::connect, address, port));
}

std::optional<Stream> ConnectPath(const std::string& path) { return StreamOf(PathSocket(::connect, path)); }

}  // namespace platform
