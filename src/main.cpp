// Reads the options, builds the simulated board and powers the instrument on.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "options.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/programs.h"
#include "platform/threads.h"
#include "scope/core/startup.h"
#include "scope/core/ui_thread.h"
#include "scope/remote/lan_server.h"
#include "sim/assembly.h"
#include "sim/bench.h"
#include "sim/window/front_panel.h"

namespace {

// Written last when a root is filled, so that an interrupted filling is done again.
constexpr std::string_view RootMark = "/.dso-root";

void PrepareRoot(const std::string& folder) {
    if (!platform::SetRoot(folder))
        platform::Fatal("cannot use the folder %s: %s", folder.c_str(), std::strerror(errno));
    if (!platform::LockRoot()) platform::Fatal("the folder %s is in use by another instrument", folder.c_str());
    if (platform::IsFile(RootMark)) return;

    for (const char* data : {DSO_SHIPPED_DATA, DSO_BUILT_DATA}) {
        if (std::filesystem::exists(data) && !platform::FillRoot(data)) {
            platform::Fatal("cannot fill %s from %s: %s", folder.c_str(), data, std::strerror(errno));
        }
    }
    if (!platform::WriteFile(RootMark, {}))
        platform::Fatal("cannot write in %s: %s", folder.c_str(), std::strerror(errno));
}

// Apart from the last change of a setting there is no shut-down: the threads stop where they are, and what the
// instrument stores is safe against that.
[[noreturn]] void SwitchOff() {
    Sys_SaveBeforePowerOff();
    platform::EndAllPrograms();  // a script's interpreter goes with the instrument
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

// No signal interrupts any thread's wait: all are blocked, and one thread takes those that switch off.
void SwitchOffOnSignals() {
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    const bool started = platform::StartThread("power switch", [signals] {
        int received = 0;
        ::sigwait(&signals, &received);
        SwitchOff();
    });
    if (!started) platform::Fatal("cannot start a thread");
}

void AnnounceReady() {
    std::printf("dso: ready, storage in %s\n", platform::RootFolder().c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(std::vector<std::string_view>(argv + 1, argv + argc));
    if (options.help) {
        std::fputs(OptionsHelp().c_str(), stdout);
        return EXIT_SUCCESS;
    }
    platform::ReturnLargeBlocksToTheSystem();
    SwitchOffOnSignals();
    platform::SetClockSpeed(options.speed);
    if (!options.python.empty()) platform::SetPythonInterpreter(options.python);
    if (!options.mp3Player.empty()) platform::SetSoundPlayer(options.mp3Player);
    PrepareRoot(options.root);

    sim::Board board(options.channels);
    const sim::Parts parts = sim::Assemble(board);
    platform::InstallBoard(board);
    if (!options.simScript.empty()) {
        if (const auto problem = sim::RunBenchScript(board, options.simScript)) platform::Fatal("%s", problem->c_str());
    }
    if (!Lan_ReserveSocket(options.listenAddress, options.scpiPort)) {
        platform::Fatal("cannot listen at %s:%d: %s", options.listenAddress.c_str(), *options.scpiPort,
                        std::strerror(errno));
    }
    if (!sim::StartBenchSocket(board)) platform::Fatal("cannot open the simulator socket: %s", std::strerror(errno));

    if (!platform::StartThread("main loop", [] { Sys_Run(AnnounceReady); })) platform::Fatal("cannot start a thread");
    if (!options.headless) {
        const auto problem = sim::RunFrontPanel(parts, options.channels);
        if (!problem) SwitchOff();
        platform::Trace("dso: running headless: %s", problem->c_str());
    }
    for (;;) platform::Sleep(1h);
}
