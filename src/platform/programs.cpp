// Starting and ending programs with posix_spawn: the words go to the program as they are, and only the ids that
// StartProgram gave are ever signalled.
#include "platform/programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "platform/files.h"

extern char** environ;

namespace platform {
namespace {

std::mutex Lock;
// An id stays here until its program is collected; after that the system may give the number to
// another process.
std::set<int> Started;  // the programs that run, by id

bool IsStarted(int id) {
    const std::scoped_lock lock(Lock);
    return Started.contains(id);
}

// Collects the program when it has ended. True when it has.
bool Collect(int id) {
    int status = 0;
    const pid_t result = ::waitpid(id, &status, WNOHANG);
    // Zero means still running. An error, such as no child of that id, counts as ended, so the id
    // is dropped as well.
    if (result == 0) return false;
    const std::scoped_lock lock(Lock);
    Started.erase(id);
    return true;
}

std::string ChosenPython;

bool IsCPython(std::string_view program) {
    // Without a slash rfind gives npos, and adding 1 makes it 0: the whole name is taken.
    // "/usr/bin/python3" gives "python3", while "micropython" does not start with "python" and so
    // gets no -I.
    const std::string_view name = program.substr(program.rfind('/') + 1);
    return name.starts_with("python");
}

}  // namespace

void SetPythonInterpreter(std::string program) { ChosenPython = std::move(program); }

namespace {
std::string ChosenSoundPlayer;
}  // namespace

void SetSoundPlayer(std::string program) { ChosenSoundPlayer = std::move(program); }

std::string SoundPlayer() { return ChosenSoundPlayer.empty() ? FindProgram("mp3play") : ChosenSoundPlayer; }

std::vector<std::string> PythonInterpreter() {
    std::string program = ChosenPython;
    if (program.empty()) program = FindProgram("micropython");
    if (program.empty()) program = FindProgram("python3");
    if (program.empty()) return {};
    if (IsCPython(program)) return {program, "-I"};
    return {program};
}

std::string FindProgram(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        const std::size_t end = folders.find(':');
        const std::string candidate = std::string(folders.substr(0, end)) + "/" + std::string(name);
        struct stat status {};
        // Folders can pass the X_OK test too, so only regular files count.
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string_view::npos) break;
        folders.remove_prefix(end + 1);
    }
    return {};
}

std::optional<std::string> PcPathOf(std::string_view instrumentPath) {
    if (!instrumentPath.starts_with('/') || !IsFile(instrumentPath)) return std::nullopt;
    return RootFolder() + std::string(instrumentPath);
}

std::optional<int> StartProgram(const std::vector<std::string>& words) {
    if (words.empty()) return std::nullopt;
    std::vector<char*> arguments;
    // The pointers lead into the caller's words, which must stay unchanged until the program is
    // spawned.
    for (const std::string& word : words) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program reads end of file at once instead of taking input from the console. The change
    // of folder below applies to the child only.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, RootFolder().c_str());
    pid_t id = 0;
    const int error = ::posix_spawnp(&id, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        // posix_spawnp returns its error instead of setting errno; it is stored after the clean-up
        // so that callers find it there.
        errno = error;
        return std::nullopt;
    }
    const std::scoped_lock lock(Lock);
    Started.insert(id);
    return id;
}

// Also collects a program that has ended, so its id is forgotten with the first false. Ids that
// StartProgram did not give never reach waitpid.
bool ProgramRunning(int id) { return IsStarted(id) && !Collect(id); }

void WaitForProgramEnd(int id) {
    while (ProgramRunning(id)) {
        // The end is waited for without collecting it: until ProgramRunning collects it, the id stays this program's.
        siginfo_t info{};
        // A wait interrupted by a signal is tried again; any other failure gives up.
        if (::waitid(P_PID, static_cast<id_t>(id), &info, WEXITED | WNOWAIT) != 0 && errno != EINTR) return;
    }
}

void EndProgram(int id, int graceMs) {
    if (!ProgramRunning(id)) return;
    ::kill(id, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    // Looks every 10 ms, so a program that ends early does not use up the whole grace time.
    while (!Collect(id)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(id, SIGKILL);
            // SIGKILL cannot be ignored, so this wait may block. Until it returns, the uncollected
            // child keeps its id.
            int status = 0;
            ::waitpid(id, &status, 0);
            const std::scoped_lock lock(Lock);
            Started.erase(id);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void EndAllPrograms(int graceMs) {
    std::set<int> running;
    {
        const std::scoped_lock lock(Lock);
        // Works on a copy, because EndProgram takes the same lock and removes ids from the set.
        // The programs are ended one after the other: three that ignore SIGTERM take about 1.5 s
        // with a grace of 500 ms.
        running = Started;
    }
    for (const int id : running) EndProgram(id, graceMs);
}

}  // namespace platform
