#include "scope/remote/session.h"

#include <array>
#include <utility>

#include "platform/clock.h"
#include "scope/remote/command_queue.h"
#include "scope/remote/commands/command_table.h"
#include "scope/remote/scpi/message_reader.h"

namespace {

constexpr platform::PeerTime PollInterval = 100ms;
constexpr platform::PeerTime UnfinishedBlockLimit = 5s;
constexpr platform::PeerTime StallLimit = 60s;
constexpr std::size_t LongestHeldReply = 64 * 1024;

class Session {
public:
    Session(platform::Stream& stream, InterfaceId id, const std::function<bool()>& keepServing,
            const std::function<void()>& hungUp)
        : stream_(stream), remote_{id}, keepServing_(keepServing), hungUp_(hungUp) {
        remote_.present = [this] { return clientStays(); };
    }

    void run();

private:
    enum class Sent { All, Cleared, ClientLost };

    std::optional<ScpiMessage> nextMessage();
    bool serve(const ScpiMessage& message);
    void runCommand(Sent* early, std::size_t& sent, bool endsLine);
    Sent send(std::string_view bytes);
    bool receive(platform::PeerTime limit);
    bool Rmt_CheckDeviceClear();
    // False once the client is to be served no more: what it sent is dropped with it.
    bool clientStays();

    platform::Stream& stream_;
    RemoteInterface remote_;
    const std::function<bool()>& keepServing_;
    const std::function<void()>& hungUp_;
    bool toldHangUp_ = false;
    ScpiMessageReader reader_;
    std::string received_;
    bool lineEnded_ = false;  // the line end of the message's replies has left with them
};

void Session::run() {
    while (const auto message = nextMessage()) {
        if (!serve(*message)) return;
    }
}

bool Session::clientStays() {
    if (!keepServing_()) return false;
    const platform::Stream::Peer peer = stream_.peer();
    if (peer == platform::Stream::Peer::HungUp && hungUp_ && !std::exchange(toldHangUp_, true)) hungUp_();
    return peer != platform::Stream::Peer::Gone;
}

bool Session::receive(platform::PeerTime limit) {
    std::array<char, 4096> chunk;
    const auto count = stream_.receive(chunk, limit);
    received_.append(chunk.data(), count.value_or(0));
    return count.has_value();
}

std::optional<ScpiMessage> Session::nextMessage() {
    for (platform::PeerTime silence{}; clientStays();) {
        std::string_view bytes = received_;
        auto message = silence < UnfinishedBlockLimit ? reader_.read(bytes) : reader_.abandonBlock();
        received_.erase(0, received_.size() - bytes.size());
        if (message) return message;
        if (!receive(PollInterval)) break;
        silence = received_.empty() ? silence + PollInterval : 0ms;
    }
    return std::nullopt;
}

// The replies of one message form one line. Short ones leave together, since some clients read only once; a long one
// that starts the line leaves while its handler makes it.
bool Session::serve(const ScpiMessage& message) {
    remote_.errors.push(message.error);
    ScpiParser parser(Scpi_CommandTree(), message.text);
    std::string line;
    std::size_t lineSent = 0;  // of `line`, which left early
    bool answered = false;
    lineEnded_ = false;
    while (!parser.atEnd()) {
        if (!clientStays()) return false;
        if (const ScpiError error = parser.next(Rmt_PreferredFamily(), remote_.command); error != ScpiError::None) {
            remote_.errors.push(error);
            break;
        }
        Sent early = Sent::All;
        runCommand(answered ? nullptr : &early, lineSent, parser.atEnd());
        if (!remote_.reply) continue;
        if (std::exchange(answered, true)) line += ';';
        // A long reply, such as a record's block, is taken over rather than copied.
        std::string reply = std::move(*std::exchange(remote_.reply, std::nullopt));
        if (line.empty()) {
            line = std::move(reply);
        } else {
            line += reply;
        }
        if (early != Sent::All) {
            remote_.replyRoom = std::move(line);
            return early == Sent::Cleared;
        }
        if (line.size() < LongestHeldReply) continue;
        if (const Sent sent = send(std::string_view(line).substr(lineSent)); sent != Sent::All)
            return sent == Sent::Cleared;
        line.clear();  // keeps its room for the replies that follow
        lineSent = 0;
    }
    if (!answered) return true;
    line += '\n';
    const bool stays = lineEnded_ || send(std::string_view(line).substr(lineSent)) != Sent::ClientLost;
    remote_.replyRoom = std::move(line);
    return stays;
}

// With `early`, what the handler releases of its reply is sent while it runs, and `sent` counts it. The reply is
// still the handler's then, and only the bytes that it has released are read. When the reply `endsLine`, the line
// end follows it as soon as it is whole, and the client need not wait for what the handler does after.
void Session::runCommand(Sent* early, std::size_t& sent, bool endsLine) {
    remote_.early.made.store(0);
    remote_.early.whole.store(false);
    remote_.early.sent.store(0);
    remote_.early.failed.store(false);
    remote_.early.allowed = early != nullptr;
    const auto sendReleased = [&] {
        // Whole first: a reply seen whole is seen with all of its bytes.
        const bool whole = endsLine && remote_.early.whole.load(std::memory_order_acquire);
        const std::size_t made = remote_.early.made.load(std::memory_order_acquire);
        if (*early != Sent::All || lineEnded_) return;
        if (made > sent) {
            const char* bytes = remote_.early.bytes.load(std::memory_order_relaxed);
            *early = send(std::string_view(bytes + sent, made - sent));
            sent = made;
            remote_.early.sent.store(made, std::memory_order_release);
            remote_.early.failed.store(*early != Sent::All, std::memory_order_release);
        }
        if (whole && *early == Sent::All) {
            *early = send("\n");
            lineEnded_ = *early == Sent::All;
        }
    };
    Rmt_RunCommand(remote_, early ? std::function<void()>(sendReleased) : nullptr);
    remote_.early.allowed = false;
}

Session::Sent Session::send(std::string_view bytes) {
    if (bytes.empty()) return Sent::All;
    for (platform::PeerTime stalled{}; stalled < StallLimit;) {
        if (SerialOutputDelay && remote_.id == InterfaceId::UsbSerial) platform::Sleep(2ms);
        const auto count = stream_.sendSome(bytes, PollInterval);
        if (!count) break;
        bytes.remove_prefix(*count);
        if (bytes.empty()) return Sent::All;
        if (Rmt_CheckDeviceClear()) return Sent::Cleared;
        if (!keepServing_()) break;
        stalled = *count == 0 ? stalled + PollInterval : 0ms;
    }
    return Sent::ClientLost;
}

// While a long reply goes out, a device clear counts only as the next byte: further on it could be part of a block.
bool Session::Rmt_CheckDeviceClear() {
    if (received_.empty()) receive(0ms);
    return received_.starts_with(DeviceClearByte);
}

}  // namespace

void Rmt_ServeStream(platform::Stream& stream, InterfaceId id, const std::function<bool()>& keepServing,
                     const std::function<void()>& hungUp) {
    Session(stream, id, keepServing, hungUp).run();
}
