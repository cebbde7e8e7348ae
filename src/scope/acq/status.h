// What the acquisition thread tells the other threads about itself, and the few switches through which they steer it.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/flags.h"
#include "scope/acq/requests.h"
#include "scope/horizontal/run_state.h"

// The capture's trigger state, copied from the hardware in every turn.
enum class TriggerState : std::uint16_t { Auto = 0x1, Waiting = 0x2, Triggered = 0x4 };
inline FlagWord<TriggerState> AcqTriggerState;

// Set by the fetch stages when the run of a waveform window has ended by itself (0x10 << window), for its run-state
// badge to show the stop; the badge painter clears what it has shown.
enum class StopMark : std::uint16_t { Window1 = 0x10, Window2 = 0x20, Window3 = 0x40, Window4 = 0x80 };
inline constexpr Flags<StopMark> AllStopMarks =
    StopMark::Window1 | StopMark::Window2 | StopMark::Window3 | StopMark::Window4;
// The bit of waveform window 0..3.
constexpr StopMark StopMarkOf(int window) { return NthFlag(StopMark::Window1, window); }
inline FlagWord<StopMark> AcqStopBadgeRequest;

// The instrument shows the stopped state: a single shot or a segment capture has ended, or the run was stopped. The
// run state is the horizontal settings'; the fetch stages end a capture by stopping it.
inline bool AcqRunStopped() { return Hor_IsStopped(); }

// The layout in force.
inline std::atomic<AcqLayout> AcqLayoutCode{AcqLayout::Normal};

// Set while a normal sweep waits in vain: the instrument runs, but its record stands still as if it were stopped.
inline std::atomic<bool> AcqStopFlags{false};

// The traces come from a redrawn record, and not straight from an acquisition.
inline std::atomic<bool> AcqReplayFlag{false};

// Bit n is set while source n's display records hold what the last acquisition delivered, CH1 lowest. The channels'
// bits follow each record taken and clear when a stored record is drawn again; the references' bits stay set.
inline constexpr std::uint32_t AllSourcesReady = 0xff;
inline std::atomic<std::uint32_t> AcqRecordReadyWord{AllSourcesReady};
inline bool Acq_IsRecordReady(int source) { return (AcqRecordReadyWord.load() >> source & 1u) != 0; }

// The samples must pass through the processor on their way to the screen. When clear, the display hardware draws
// straight from acquisition memory.
inline std::atomic<bool> AcqNeedsProcessing{true};
// Set by the acquisition thread on each look at the board while the samples pass through the processor; the fetch
// that re-arms the capture takes it. Set after a fetch, the capture under way has not been armed again.
inline std::atomic<bool> AcqRearmWord{false};

// Self-calibration keeps the traces off the screen.
inline std::atomic<bool> AcqDisplaySuspended{false};

// Has the references drawn again in the next turn. Showing, hiding or changing the record of one says which, with
// its number in AcqRefRedisplayIndex; every other change only asks.
enum class RefRedisplay : std::uint8_t { Requested = 0x1, Shown = 0x2, Hidden = 0x4 };
inline FlagWord<RefRedisplay> AcqRefRedisplay;
inline std::atomic<int> AcqRefRedisplayIndex{0};

// platform::NowSeconds() of the last change of the front end, for the warm-up weight.
inline std::atomic<double> AcqFrontEndChangeTime{0};
// The channels whose gain the front-end step has changed since the acquisition loop last took a record.
inline std::atomic<unsigned> AcqGainChangeMask{0};

// Whether the channels' samples are to be sent to the waveform devices by the window update under way.
bool Acq_TransfersSamples();
