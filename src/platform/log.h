// Diagnostics. Each call is one line; the line end is added.
#pragma once

namespace platform {

// The instrument's system log, /var/log/messages.
[[gnu::format(printf, 1, 2)]] void Log(const char* format, ...);

// The console (standard error): for faults that a developer should see.
[[gnu::format(printf, 1, 2)]] void Trace(const char* format, ...);

// Standard output: lines that a bench reading the console waits for, one a call.
[[gnu::format(printf, 1, 2)]] void Print(const char* format, ...);

// Says why the instrument cannot go on and ends the process with exit code 1.
[[noreturn, gnu::format(printf, 1, 2)]] void Fatal(const char* format, ...);

// The same, the line as it stands, without the program's name in front: for messages whose wording is fixed.
[[noreturn, gnu::format(printf, 1, 2)]] void FatalVerbatim(const char* format, ...);

// The same with the exit status given; -1 reads 255 to the parent.
[[noreturn, gnu::format(printf, 2, 3)]] void FatalExit(int status, const char* format, ...);

}  // namespace platform
