// The life of the instrument: the start-up order and the housekeeping loop.
#pragma once

#include <string>

// Starts the instrument and becomes its 10 ms main loop; never returns. `onReady` is called once, on the UI thread,
// when keys and commands are taken.
void Sys_Run(void (*onReady)());

// Kernel release and build, for the system information window.
inline std::string KernelVersionText;

// Reads them, once at start-up. When the system cannot be asked the console says so and the text stays as it was.
void Sys_ReadKernelRelease();
