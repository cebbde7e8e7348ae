#include "scope/remote/command_queue.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "base/text.h"
#include "platform/board/panel.h"
#include "platform/threads.h"
#include "scope/core/ui_thread.h"
#include "scope/display/redraw.h"
#include "scope/hw/backup.h"
#include "scope/remote/commands/command_table.h"
#include "scope/seams/sweep_hooks.h"
#include "scope/seams/timed_save_hooks.h"
#include "scope/ui/menu_state.h"

namespace {

// Posted once the command is done, and, while it runs, at each release of a part of its reply.
struct RemoteQueueMessage {
    RemoteInterface& remote;
    platform::Semaphore news;
};

constexpr platform::Duration PresenceCheckInterval = 100ms;
// How often the interface's thread looks for what a long reply has made so far, beside being told at each release.
constexpr platform::Duration EarlyReplyInterval = 1ms;

// The interfaces' contexts waiting for the UI thread, which every interface's thread and the UI thread reach.
std::mutex ShareMemoryLock;
std::deque<RemoteQueueMessage*> Queue;

// Posted by the UI thread when a command of the internal interface (a script's, an application's) is done. One such
// command is queued at a time, so the post is always its caller's.
platform::Semaphore InternalReplySem;
std::mutex InternalCommandLock;

// The UI thread's setting, published for the parsers.
std::atomic<CommandFamily> PreferredFamily = CommandFamily::Native;

// A client that is gone leaves: its command is taken from the queue unless it has begun. False when it had.
bool Withdraw(RemoteQueueMessage* message) {
    const std::scoped_lock lock(ShareMemoryLock);
    const auto queued = std::ranges::find(Queue, message);
    if (queued == Queue.end()) return false;
    Queue.erase(queued);
    return true;
}

RemoteQueueMessage* Rmt_TakeRequest() {
    const std::scoped_lock lock(ShareMemoryLock);
    if (Queue.empty()) return nullptr;
    RemoteQueueMessage* message = Queue.front();
    Queue.pop_front();
    return message;
}

// Tells the interface's thread that its command is done; the message is its own again, and may be gone at once.
void Rmt_PostCompletion(RemoteQueueMessage& message) {
    (message.remote.id == InterfaceId::Internal ? InternalReplySem : message.news).post();
}

// A command of the internal interface: its caller waits on InternalReplySem until the UI thread has run it. The
// internal interface has no client that could leave, and no early parts of a reply.
void RunInternalQueued(RemoteInterface& remote) {
    const std::scoped_lock serial(InternalCommandLock);
    RemoteQueueMessage message{remote};
    remote.early.wake = nullptr;
    {
        const std::scoped_lock lock(ShareMemoryLock);
        Queue.push_back(&message);
    }
    Sys_WakeUiThread();
    InternalReplySem.wait();
}

// The client that locked the panel may always give it back: a run that held the unlock off would leave the panel
// locked, its stop key too, for as long as the run lasts.
bool ReleasesPanel(const RemoteInterface& remote) {
    return remote.command.def->id == SystemLockCommand && !Scpi_GetSwitchParam(remote);
}

// While the data-log menu is current and its run goes on, or while a sweep runs, only queries, the command that stops
// the run and the panel's release are carried out.
bool PassesApplicationGate(const RemoteInterface& remote) {
    const ScpiCommand& command = remote.command;
    if (command.isQuery || ReleasesPanel(remote)) return true;
    if (MenuState.bottom == BottomMenu::DataLogging && Dlog_HoldsRemoteControl()) {
        return command.def->id == DatalogStateCommand;
    }
    return !Fra_IsSweepBusy() || command.def->id == FraStopCommand;
}

void RunHandler(RemoteInterface& remote) {
    const ScpiCommandDef& def = *remote.command.def;
    if (def.guard) remote.error = def.guard(remote);
    if (remote.error != ScpiError::None) return;
    (remote.command.isQuery ? def.query : def.set)(remote);
    // A query that has nothing to say in the present state says so in the error queue: without a reply or an error
    // its client would wait for a line that never comes. Scripts take an empty reply as it is.
    if (remote.command.isQuery && !remote.reply && remote.error == ScpiError::None && !def.silentQuery &&
        remote.id != InterfaceId::Internal)
        remote.error = ScpiError::SettingsConflict;
    if (remote.reply && Scpi_WantsReplyHeader(def.header)) {
        const std::string header = def.headerText ? ToUpper(def.headerText(remote)) : Scpi_BuildReplyHeader(remote);
        remote.reply = header + " " + ToUpper(*remote.reply);
    }
}

void Rmt_ExecuteQueuedCommand(RemoteInterface& remote) {
    // A message that was waiting for its box before the command came, a script's for one, is still shown.
    const bool messageWaiting = PanelPaintFlags.test(Panel::MessageBox);
    RemoteBusy = true;
    // A filtered command is completed without an error, and changed nothing.
    if (PassesApplicationGate(remote)) {
        RunHandler(remote);
        if (!remote.command.isQuery) SettingsChanged = true;
    }
    RemoteBusy = false;
    // A command shows no message box of its own, but a key that it pressed for the user does, and so does the
    // generator's load, which tells why a source could not be taken.
    const int id = remote.command.def->id;
    if (id != KeyboardCodeCommand && id != AwgLoadWaveCommand && !messageWaiting) {
        PanelPaintFlags.clear(Panel::MessageBox);
    }
}

}  // namespace

CommandFamily Rmt_PreferredFamily() { return PreferredFamily; }

void Rmt_RunCommand(RemoteInterface& remote, const std::function<void()>& whileRunning) {
    remote.error = ScpiError::None;
    remote.errorDetail.clear();
    remote.reply.reset();
    if (remote.command.def->immediate) {
        RunHandler(remote);
    } else if (remote.id == InterfaceId::Internal) {
        RunInternalQueued(remote);
    } else {
        RemoteQueueMessage message{remote};
        remote.early.releases.store(0);
        remote.early.wake = whileRunning ? &message.news : nullptr;
        {
            const std::scoped_lock lock(ShareMemoryLock);
            Queue.push_back(&message);
        }
        Sys_WakeUiThread();
        const platform::Duration interval = whileRunning ? EarlyReplyInterval : PresenceCheckInterval;
        // Each release is counted before it is posted, so one post more than the releases is the command's end.
        unsigned posts = 0;
        for (platform::Duration waited{};;) {
            const bool told = message.news.waitFor(interval);
            if (told && ++posts > remote.early.releases.load(std::memory_order_acquire)) break;
            if (whileRunning) whileRunning();
            if (told || (waited += interval) < PresenceCheckInterval) continue;
            waited = {};
            if (!remote.present || remote.present() || !Withdraw(&message)) continue;
            remote.early.wake = nullptr;
            remote.error = ScpiError::None;
            return;
        }
        remote.early.wake = nullptr;
    }
    remote.errors.push(remote.error, remote.errorDetail);
}

void Scpi_ServeQueue() {
    RemoteQueueMessage* message = RemoteOff ? nullptr : Rmt_TakeRequest();
    if (message) Rmt_ExecuteQueuedCommand(message->remote);
    PreferredFamily = Scpi_IsAlternativeSet() ? CommandFamily::Alternative : CommandFamily::Native;
    if (!message) return;
    const bool internal = message->remote.id == InterfaceId::Internal;
    Rmt_PostCompletion(*message);
    // A script's command is kept in the backup at once.
    if (internal) BackupStatus();
}

namespace {

std::atomic<InternalCommandRunner> InternalRunner{nullptr};

InternalResult RunInternal(RemoteInterface& remote, ScpiError error, std::span<const ScpiToken> params) {
    if (error == ScpiError::None) error = Scpi_BindParams(params, remote.command);
    if (error != ScpiError::None) return {.error = error};
    if (const InternalCommandRunner runner = InternalRunner) {
        runner(remote);
    } else {
        Rmt_RunCommand(remote);
    }
    return {remote.reply.value_or(""), remote.error};
}

}  // namespace

void Scpi_SetInternalRunner(InternalCommandRunner runner) { InternalRunner = runner; }

InternalResult Scpi_ExecInternal(int id, bool isQuery, int suffix, std::span<const ScpiToken> params) {
    RemoteInterface remote{InterfaceId::Internal, {.isQuery = isQuery}};
    return RunInternal(remote, Scpi_CommandTree().findById(id, suffix, remote.command), params);
}

InternalResult Scpi_ExecInternalPath(std::span<const std::string> words, bool isQuery,
                                     std::span<const ScpiToken> params) {
    RemoteInterface remote{InterfaceId::Internal, {.isQuery = isQuery}};
    return RunInternal(remote, Scpi_CommandTree().find(words, CommandFamily::Native, remote.command), params);
}
