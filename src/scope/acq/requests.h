// How other threads get settings into the acquisition hardware. They raise requests here and then ask for a settings
// pass, which the acquisition thread runs between two acquisitions. A raised request waits until a pass has served it.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/flags.h"
#include "scope/acq/source.h"

enum class AcqJob : std::uint32_t {
    // These halt the capture while they are served.
    FrontEnd = 0x1,  // with AcqFrontEndPending
    Timebase = 0x2,  // with AcqTimebaseRequest
    Trigger = 0x4,   // with AcqTriggerRequest
    FullPass = 0x8,  // nothing of its own: halts the capture and chooses the pipeline again
    Rearm = 0x10,
    WindowMode = 0x40,  // with AcqWindowModeRequest
    AcquireMode = 0x80,
    Replan = 0x100,      // record length and sample rate
    CalMeasure = 0x400,  // see cal_capture.h
    State = 0x2000,      // with AcqStateRequest
    ClearDisplays = 0x10000,
    LogicAnalyzer = 0x80000,  // with La_RequestWord
    MaskTest = 0x8000000,     // the mask test was started or stopped
    Exit = 0x80000000,        // ends the acquisition thread

    // These leave the capture running.
    Display = 0x20,       // with AcqDisplayRequest
    CopySamples = 0x200,  // see Acq_ReadOutChannel
    MathRecompute = 0x800,
    MathSettings = 0x1000,
    ForceTrigger = 0x8000,    // with AcqChannelPulseMask
    MeasReference = 0x20000,  // cursors, reference levels or measurement settings moved: measure the records again
    TempCompensation = 0x40000,
    RateDivider = 0x100000,  // of the probe compensation output
    SegmentLoad = 0x200000,
    DigitalSnapshot = 0x400000,  // nothing to serve: see Acq_RequestSnapshotAndWait
    MeasStatistics = 0x800000,   // the statistics' weighting changed, or they are to start over
    DigitalReread = 0x1000000,
    Generator = 0x2000000,
    Filters = 0x4000000,
    Spectrum = 0x10000000,
    AnalysisSource = 0x40000000,
};

// What changed in the front end of CH1; the other channels have the next three bits (see ForChannel).
enum class FrontEndChange : std::uint32_t {
    Touched = 0x1,  // goes with every other change of the channel
    Gain = 0x10,    // gain code or bandwidth limit
    Offset = 0x100,
    Invert = 0x1000,
    Relays = 0x10000,  // coupling or attenuator
    Probe = 0x100000,
    OnOff = 0x1000000,
    Shared = 0x10000000,  // the converter trims of all channels; has no bit per channel
};

constexpr FrontEndChange ForChannel(FrontEndChange change, int channel) { return NthFlag(change, channel); }

// Which horizontal records changed. A channel's window of the split layouts, or its own record under alternate
// triggering, has its bit of each of the first three groups; the main window has channel 0's.
enum class TimebaseChange : std::uint16_t {
    Record = 0x1,      // the record's plan; bits 0-3
    Scale = 0x10,      // its timebase; bits 4-7
    Position = 0x100,  // its position; bits 8-11
    Interpolation = 0x1000,
    ZoomPlan = 0x2000,
    ZoomPosition = 0x4000,
};

constexpr TimebaseChange ForChannel(TimebaseChange change, int channel) { return NthFlag(change, channel); }

// The bit of every channel.
constexpr Flags<TimebaseChange> AnyChannel(TimebaseChange change) {
    return ForChannel(change, 0) | ForChannel(change, 1) | ForChannel(change, 2) | ForChannel(change, 3);
}

enum class DisplayChange : std::uint16_t {
    WaveStyle = 0x1,
    Persistence = 0x4,
    LayerOrder = 0x10,
    Intensity = 0x20,
    LogicAnalyzer = 0x100,
};

enum class TriggerChange : std::uint32_t {
    Ch1 = 0x1,  // the trigger of the whole instrument, unless each channel has its own
    Ch2 = 0x2,
    Ch3 = 0x4,
    Ch4 = 0x8,
    ExternalInput = 0x400,  // the switches of EXT, which are in the I/O control word
};

enum class StateChange : std::uint16_t { RunState = 0x2, SingleShot = 0x4, Segments = 0x2000 };

// How the acquisition is laid out: asked for in AcqWindowModeRequest, and in force in AcqLayoutCode. A waveform file
// notes the layout as its own time mode.
enum class AcqLayout : std::uint16_t {
    None = 0,
    Normal = 0x1,
    Xy = 0x2,
    Zoom = 0x4,
    SplitWindows = 0x8,
    Roll = 0x10,       // never requested: Normal becomes Roll by the timebase. Only the end of the record may be valid.
    Alternate = 0x20,  // the channels trigger and capture in turn
    Spectrum = 0x40,   // these two are only requested; they acquire as Normal or Roll
    Fft = 0x80,
};

// The acquisition thread looks at this word at the top of each turn and between the stages of an acquisition, and
// stores 0 in it as a pass begins.
enum class PassRequest : std::uint16_t { Pass = 0x1 };
inline FlagWord<PassRequest> AcqPassRequest;

inline FlagWord<AcqJob> AcqRequest;
inline FlagWord<FrontEndChange> AcqFrontEndPending;
inline FlagWord<TimebaseChange> AcqTimebaseRequest;
inline FlagWord<DisplayChange> AcqDisplayRequest;
inline FlagWord<TriggerChange> AcqTriggerRequest;
inline FlagWord<StateChange> AcqStateRequest;

// What the logic-analyzer module asks of a pass, with AcqJob::LogicAnalyzer.
enum class LaRequest : std::uint32_t {
    AcqMode = 0x40000,  // the channel-enable image of the analog and digital captures is to be written
};
inline FlagWord<LaRequest> La_RequestWord;

inline std::atomic<AcqLayout> AcqWindowModeRequest{AcqLayout::None};
inline std::atomic<unsigned> AcqChannelPulseMask{0};  // the channels whose trigger is to be forced

// Milliseconds that a pass gives the front end to settle before it re-arms.
inline std::atomic<int> AcqSettleDelay{0};

// While set, the acquisition thread serves passes but acquires nothing, so the display records hold still.
inline std::atomic<bool> AcqPauseFlag{false};

// The UI thread's temperature compensation and a script's run control each wait for a pass of their own: the first
// stays away while the second waits, and the second waits until the first is through.
inline std::atomic<bool> AcqTempCompBusy{false};
inline std::atomic<bool> AcqRunControlWaiting{false};

// Set for good once the UI thread has brought all settings to the hardware at start-up. Until then the acquisition
// thread serves only settings passes.
inline std::atomic<bool> AcqStartGate{false};

// Each of these raises a job together with its details, and returns at once.
void Acq_RequestFrontEnd(int channel, Flags<FrontEndChange> changes);
void Acq_RequestTimebase(Flags<TimebaseChange> changes = {});
void Acq_RequestDisplay(Flags<DisplayChange> changes);
void Acq_RequestTrigger(int channel, Flags<TriggerChange> also = {});
void Acq_RequestState(Flags<StateChange> changes);
void Acq_RequestWindowMode(AcqLayout layout);

// Asks for a settings pass and waits until one that saw everything raised so far, and `jobs`, has ended. Any number of
// threads may wait. Returns at once on the acquisition thread itself, and after that thread has ended.
void Acq_PlainPassAndWait(Flags<AcqJob> jobs = {});

// The same with a re-arm, unless a script holds the run state. Follows almost every change of a setting.
void Acq_RestartAndWait();

// A full pass that has no job of its own.
void Acq_RequestTimebasePassWait();

// A full pass that wipes the channels' traces.
void Acq_RequestCalPassWait();

// Hands the newest records to the measurement thread even if they have not changed, and waits until they are there.
void Acq_RepublishAndWait();

// Asks for a pass and waits, on a semaphore of its own, until a pass that saw the request has ended: a stopped
// digital record then holds still for a copy. True at once on the acquisition thread; false when no pass came within
// its limit, or after that thread has ended.
bool Acq_RequestSnapshotAndWait();

// Ends the acquisition thread for good, before a firmware update.
void Acq_EndThreadAndWait();

// Whether a pass is asked for (bit Pass of AcqPassRequest). Long work on the acquisition thread gives way to it.
bool Sys_AcqPassPending();
