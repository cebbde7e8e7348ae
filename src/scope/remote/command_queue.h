// Carries parsed commands from the interfaces' threads to the UI thread, which runs one a turn.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "scope/remote/interface.h"
#include "scope/remote/scpi/parser.h"

// The family whose command wins a path that both claim. Any thread.
CommandFamily Rmt_PreferredFamily();

// On the interface's thread: has its parsed command run, waits for that, and queues the error, if any. While it
// waits, `whileRunning` is called every few milliseconds, when there is one.
void Rmt_RunCommand(RemoteInterface& remote, const std::function<void()>& whileRunning = {});

// On the UI thread, once a turn.
void Scpi_ServeQueue();

// Runs a command by its id, for a script and on the script's thread, and returns the reply: empty when there is none.
// `suffix` goes to every keyword that takes one.
struct InternalResult {
    std::string reply;
    ScpiError error = ScpiError::None;
};
// Where an internal command runs: by default the UI thread's queue (Rmt_RunCommand). A harness without a UI thread,
// such as the script module's fuzzer, puts its own runner in; nullptr puts the queue back.
using InternalCommandRunner = void (*)(RemoteInterface& remote);
void Scpi_SetInternalRunner(InternalCommandRunner runner);
InternalResult Scpi_ExecInternal(int id, bool isQuery, int suffix, std::span<const ScpiToken> params = {});
// The same for the command that a header names, word by word in capitals with their suffixes ("CHANNEL1", "SCALE").
InternalResult Scpi_ExecInternalPath(std::span<const std::string> words, bool isQuery,
                                     std::span<const ScpiToken> params = {});
