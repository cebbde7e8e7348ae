/*
 * Runs a program to its end while gathering what it prints, and finds running processes by
 * scanning /proc. The two functions share no state. A run joins both output streams of the child
 * in one pipe, drains that pipe, and only then collects the exit status.
 */
#include "system/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

Outcome RunProgram(std::vector<std::string> words) {
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);

    std::array<int, 2> ends;
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::execvp(arguments[0], arguments.data());
        ::_exit(127);
    }
    ::close(ends[1]);

    Outcome outcome;
    std::array<char, 4096> chunk;
    // Reading comes before waitpid: a child that fills the pipe would otherwise block for ever.
    // The loop ends once no write end is open, hence the parent's own close above.
    for (ssize_t count; (count = ::read(ends[0], chunk.data(), chunk.size())) > 0;)
        outcome.output.append(chunk.data(), count);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal gives -1; one whose exec failed gives 127.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::vector<int> ProcessesWith(const std::string& text) {
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream file(entry.path() / "cmdline");
        std::string line;
        try {
            line.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure&) {
            continue;  // a process that ended while it was read
        }
        // The kernel separates arguments with NUL bytes, so a text with a space between two words
        // does not match.
        if (line.find(text) != std::string::npos) found.push_back(std::stoi(name));
    }
    return found;
}
