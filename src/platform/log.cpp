/*
 * Formats printf-style messages into single lines and sends each to the system log, standard error
 * or standard output. Every public function collects its own arguments and leaves trimming, the
 * length limit and the line end to one shared helper. The fatal ones pass the finished line to a
 * common exit that does not return.
 */
#include "platform/log.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/casts.h"
#include "base/text.h"
#include "platform/files.h"

namespace platform {
namespace {

constexpr std::string_view LogPath = "/var/log/messages";
constexpr std::string_view OlderLogPath = "/var/log/messages.0";
constexpr std::uint64_t LargestLog = 200'000;

std::string Line(const char* format, std::va_list arguments) {
    // Keeps at most 511 characters of a message; the rest is cut off.
    std::array<char, 512> text{};
    std::vsnprintf(text.data(), text.size(), format, arguments);
    return std::string(Trim(text.data())) + '\n';
}

[[noreturn]] void Stop(int status, const std::string& line, bool named = true) {
    std::fprintf(stderr, "%s%s", named ? "dso: " : "", line.c_str());
    // _Exit neither flushes streams nor runs exit handlers or static destructors, so buffered
    // output is written out here.
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

void Log(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const std::string line = Line(format, arguments);
    va_end(arguments);
    // The size is checked before the line is added, so the file can pass the limit by one line.
    if (const auto log = Stat(LogPath); log && log->size > LargestLog) Rename(LogPath, OlderLogPath);
    AppendFile(LogPath, AsBytes(line));
}

void Trace(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs(Line(format, arguments).c_str(), stderr);
    va_end(arguments);
}

void Print(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs(Line(format, arguments).c_str(), stdout);
    va_end(arguments);
    std::fflush(stdout);
}

void Fatal(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const std::string line = Line(format, arguments);
    va_end(arguments);
    Stop(EXIT_FAILURE, line);
}

void FatalVerbatim(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const std::string line = Line(format, arguments);
    va_end(arguments);
    Stop(EXIT_FAILURE, line, false);
}

void FatalExit(int status, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const std::string line = Line(format, arguments);
    va_end(arguments);
    Stop(status, line);
}

}  // namespace platform
