// What the benchmarks of the running instrument read of it: the traces the board has drawn, and the processor time
// and memory of its process.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "system/instrument.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// The traces that the board has drawn of CH1 so far.
inline std::uint64_t TracesDrawn(Instrument& scope) {
    std::istringstream counts(scope.sim("traces"));
    std::uint64_t ch1 = 0;
    counts >> ch1;
    return ch1;
}

// Traces drawn a second, counted over `length`.
inline double UpdatesPerSecond(Instrument& scope, std::chrono::seconds length = std::chrono::seconds(5)) {
    const std::uint64_t before = TracesDrawn(scope);
    const auto start = Clock::now();
    std::this_thread::sleep_for(length);
    const std::chrono::duration<double> taken = Clock::now() - start;
    return static_cast<double>(TracesDrawn(scope) - before) / taken.count();
}

// Seconds of processor time that the process has used.
inline double ProcessorSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    constexpr int UserField = 14, SystemField = 15;  // of /proc/PID/stat, counting from 1
    for (int index = 3; index <= SystemField && fields >> field; ++index) {
        if (index == UserField) user = std::stol(field);
        if (index == SystemField) system = std::stol(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// VmRSS is what is resident now, VmHWM the most that ever was.
inline double ResidentMegabytes(pid_t pid, std::string_view field = "VmRSS:") {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) return std::stod(line.substr(field.size())) / 1024;
    }
    return 0;
}

}  // namespace bench
