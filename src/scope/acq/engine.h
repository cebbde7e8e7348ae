// The life of the acquisition engine.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Puts the capture hardware into its idle state and creates the streams. Once, after the FPGA windows are mapped.
void Acq_InitAcquisitionMemory();

// A step of the default setup: the record length becomes Save_DefaultRecordLength.
void Acq_SetDefaultRecordLength();

// The body of the acquisition thread. It serves settings passes from the start, and acquires once the UI is ready.
void AcqThread();

// Wipes the channels' traces off the screen.
void Acq_ClearChannelDisplays();

// The four words in which the calibration code hands a range over: its start, an empty word, the start again and its
// end.
constexpr std::array<std::uint32_t, 4> Acq_MakeRangeWords(std::uint32_t start, std::uint32_t end) {
    return {start, 0, start, end};
}

// Drives the rear-panel output, at the polarity that the user chose. Any thread may call it.
void Acq_SetPassFailOutput(bool active);

// The engine's timed waits, which the main loop counts in its 10 ms turns. The engine writes Short or Long into the
// delay word and waits for Passed; Counting means the main loop is counting. A restart request sets the timeout
// counter to TimeoutTurns, which then runs down one a turn and rests at -1.
enum class AcqDelay : std::uint16_t { Counting = 0, Passed = 1, Short = 2, Long = 3 };
inline std::atomic<AcqDelay> AcqDelayWord{AcqDelay::Counting};
inline std::atomic<std::uint16_t> AcqRestartRequest{0};
inline std::atomic<std::int16_t> AcqTimeoutCounter{0};
inline constexpr std::int16_t AcqTimeoutTurns = 2500;
