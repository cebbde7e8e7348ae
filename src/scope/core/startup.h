// The life of the instrument: the start-up order and the housekeeping loop.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/threads.h"

// Starts the instrument and becomes its 10 ms main loop; never returns. `onReady` is called once, on the UI thread,
// when keys and commands are taken.
void Sys_Run(void (*onReady)());

// The large buffers of the acquisition, the sample records, math and the logic analyzer, taken once at start-up.
void Sys_AllocStartupBuffers();
// Gives them all back and closes the physical memory, for a program that is about to replace itself: only once the
// acquisition and measurement threads have stopped. The records are then without samples.
void Sys_FreeStartupBuffers();

// A thread of the instrument, or of an option, which starts its own where the option is fitted.
struct ThreadStart {
    const char* name;
    std::function<void()> body;
    platform::Scheduling scheduling;
    bool (*startOption)() = nullptr;
};

// Starts the threads in their order. When the system would refuse a thread's scheduling, the console names the thread,
// no thread after it is started, and the result is -1; the threads before it go on running. 0 when all run.
int Sys_StartThreadTable(std::span<const ThreadStart> threads);

// Kernel release and build, for the system information window.
inline std::string KernelVersionText;
// Where the running kernel keeps its driver modules, under the release.
inline std::string KernelModuleFolder;

// Reads them, once at start-up. When the system cannot be asked the console says so and the text stays as it was.
void Sys_ReadKernelRelease();

// The main loop's count of the acquisition's delay word: the turns counted, and how many make the delay.
struct AcqDelayCount {
    std::uint16_t step = 0;
    std::uint16_t limit = 2;
};

// One turn's count of the acquisition's delay word, restart request and timeout counter. It goes on while a
// calibration runs, when the loop's other countdowns stand still.
void Sys_CountAcquisitionWords(AcqDelayCount& delay);

// The main loop's polls once a second: the USB disk, the pass/fail heartbeat, the input devices, the companion poll
// and the state of the USB device port, which is read also while a switch of the port is held off.
void PollOncePerSecond();
