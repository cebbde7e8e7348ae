/*
 * Feeds bench commands, one line each, to Board::execute from socket clients and from script
 * files. One thread accepts connections and starts another for each client, which answers every
 * command with one line before it reads the next.
 */
#include "sim/bench.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>

#include "base/text.h"
#include "platform/files.h"
#include "platform/sockets.h"
#include "platform/threads.h"

namespace sim {
namespace {

constexpr std::size_t LongestCommand = 8192;
constexpr platform::PeerTime StallLimit = 10s;
// Each client has a thread of its own, so their number is bounded: a script that opens sockets without end does not
// take the process's descriptors and threads.
constexpr int MostClients = 32;

std::atomic<int> ClientCount = 0;

// A client finds the end of an answer by its newline, so newlines inside the text become spaces.
std::string AnswerLine(Reply reply) {
    std::ranges::replace(reply.text, '\n', ' ');
    return (reply.ok ? "ok" : "error") + (reply.text.empty() ? "" : " " + reply.text) + "\n";
}

void Serve(Board& board, platform::Stream& client) {
    while (const auto line = client.receiveLine(platform::NoLimit, LongestCommand)) {
        if (!client.send(AnswerLine(board.execute(*line)), StallLimit)) return;
    }
    client.send(AnswerLine(Error("a command is one short line")), 0ms);
}

void AcceptClients(Board& board, platform::Listener& listener) {
    for (;;) {
        auto accepted = listener.accept(platform::NoLimit);
        if (!accepted) continue;
        const auto client = std::make_shared<platform::Stream>(std::move(*accepted));
        // The thread's copy of the shared pointer keeps the stream alive after the accept loop
        // moves on.
        const auto serve = [&board, client] {
            Serve(board, *client);
            --ClientCount;
        };
        // The client is counted before the test: with 32 being served, the next makes 33 and is
        // refused. The count is taken back here or by the serving thread, never by both.
        if (++ClientCount > MostClients || !platform::StartThread("bench client", serve)) {
            --ClientCount;
            client->send(AnswerLine(Error("too many clients")), 0ms);
        }
    }
}

}  // namespace

bool StartBenchSocket(Board& board) {
    auto opened = platform::Listener::onPath(platform::RootFolder() + "/sim.sock");
    if (!opened) return false;
    const auto listener = std::make_shared<platform::Listener>(std::move(*opened));
    return platform::StartThread("bench", [&board, listener] { AcceptClients(board, *listener); });
}

std::optional<std::string> RunBenchScript(Board& board, const std::string& path) {
    std::ifstream script(path);
    if (!script) return Format("cannot read %s: %s", path.c_str(), std::strerror(errno));
    std::string line;
    // Skipped lines are counted too, so the reported number is the line in the file.
    for (int number = 1; std::getline(script, line); ++number) {
        if (Trim(line).empty() || Trim(line).starts_with('#')) continue;
        const Reply reply = board.execute(line);
        if (!reply.ok) return Format("%s:%d: %s", path.c_str(), number, reply.text.c_str());
    }
    return std::nullopt;
}

}  // namespace sim
