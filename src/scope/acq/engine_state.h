// What the settings pass and the stages tell each other. Only the acquisition thread touches it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "scope/acq/applied.h"
#include "scope/acq/display_record.h"
#include "scope/acq/status.h"
#include "scope/hw/acq_images.h"
#include "scope/measure/statistics.h"

// ---- Channel masks

inline unsigned AcqChannelRedisplay = 0;      // draw the stored record again: RedisplayFor
inline unsigned AcqChannelRescale = 0;        // publish it again, under the settings now in force
inline unsigned AcqHeaderRefreshPending = 0;  // the next record notes the settings that it was taken with
inline unsigned AcqHeaderRefreshed = 0;       // it did, and has not been published yet
inline unsigned AcqNewDisplayData = 0;        // a record came since a script last looked: StageBitsOf
inline unsigned AcqRecordsDelivered = 0;      // the records that the fetch under way has brought
inline unsigned AcqAverageStarted = 0;        // the zoom window's average has been seeded: StageBitsOf

// The bits of channels in the two words of the stages above, which lie above the main window's: bit 4 + channel.
constexpr unsigned StageBitsOf(unsigned channels) { return channels << 4; }

// ---- Roll mode: what the fetch has taken from memory, which the channel stages append to their rings

inline int AcqRollNewCount = 0;  // samples of the last fetch
// Samples already in the rings, where the last fetch's samples go while the channel stages run. The fetch adds them
// once the stages have placed them, and keeps the count round the rings, so that it also tells where the next go.
inline int AcqRollCount = 0;
// No roll record is under way: set while roll is off, cleared when a roll record starts afresh.
inline bool AcqRollIdle = true;

// What AcqChannelRedisplay asks of the stored records. Each request has a bit per channel, CH1 lowest.
enum class Redisplay : unsigned {
    Main = 0,      // read the main window again
    Vertical = 4,  // the trace has to follow the settings, and the status box with it; reads the main window too
    Zoom = 8,      // read the zoom window again
};

constexpr unsigned RedisplayFor(Redisplay request, unsigned channels = AllChannelsMask) {
    return (channels & AllChannelsMask) << static_cast<unsigned>(request);
}

// The channels that any request names, and the requests of some channels.
constexpr unsigned RedisplayedChannels(unsigned requests) {
    return (requests | requests >> static_cast<unsigned>(Redisplay::Vertical) |
            requests >> static_cast<unsigned>(Redisplay::Zoom)) &
           AllChannelsMask;
}
constexpr unsigned AllRedisplaysOf(unsigned channels) {
    return RedisplayFor(Redisplay::Main, channels) | RedisplayFor(Redisplay::Vertical, channels) |
           RedisplayFor(Redisplay::Zoom, channels);
}

// ---- The capture

// The channels whose records the capture under way is to deliver, as FetchBit(channel); 0 while none is to be fetched.
inline unsigned AcqFetchSelect = 0;
inline constexpr int FetchSelectShift = 4;
constexpr unsigned FetchBit(int channel) { return ChannelBit(channel) << FetchSelectShift; }
// Outside the alternate layout one capture brings every channel's record; the settings pass then holds the first fetch
// bit in the word, and a capture started on its own asks for all four.
inline constexpr unsigned FetchWholeRecord = FetchBit(0);
inline constexpr unsigned FetchAllChannels = FetchBit(0) | FetchBit(1) | FetchBit(2) | FetchBit(3);

inline bool AcqArmEnable = true;     // cleared while a script holds the run state and has asked for nothing
inline int AcqChannelCursor = 0;     // whose turn it is in the alternate layout
inline int AcqChannelTurnWords = 0;  // whose record the last fetch of the alternate layout brought

// The order in which the alternate layout takes its channels, a row for each mask of channels still to take: the
// row names them from the lowest up and repeats the last, so that a round of turns ends where its row does.
using TurnRow = std::array<std::uint16_t, MaxChannels>;
inline constexpr std::array<TurnRow, std::size_t{1} << MaxChannels> TurnOrderTable = [] {
    std::array<TurnRow, std::size_t{1} << MaxChannels> table{};
    for (unsigned mask = 1; mask < table.size(); ++mask) {
        std::size_t filled = 0;
        for (int channel = 0; channel < MaxChannels; ++channel) {
            if (mask & (1u << channel)) table[mask][filled++] = static_cast<std::uint16_t>(channel);
        }
        for (; filled < MaxChannels; ++filled) table[mask][filled] = table[mask][filled - 1];
    }
    return table;
}();
inline const TurnRow* AcqTurnOrder = &TurnOrderTable[0];  // the row of the channels still running

// The channel of `row` whose turn comes at `from` or next after it, going round.
constexpr int NextInTurn(const TurnRow& row, int from) {
    for (const std::uint16_t channel : row) {
        if (channel >= from) return channel;
    }
    return row.front();
}

// The single shot: the sweep chosen, and whether the acquisition stops after the record under way. In the alternate
// layout each channel is armed by itself, CH1 by Armed and the others by the next three bits (SingleShotArmedFor).
enum class SingleShot : std::uint16_t { Sweep = 0x1, Armed = 0x100 };
inline Flags<SingleShot> AcqSingleShotMask;
constexpr SingleShot SingleShotArmedFor(int channel) { return NthFlag(SingleShot::Armed, channel); }
inline constexpr Flags<SingleShot> AnySingleShotArmed = [] {
    Flags<SingleShot> armed;
    for (int channel = 0; channel < MaxChannels; ++channel) armed |= SingleShotArmedFor(channel);
    return armed;
}();

// The board captures and draws by itself; records are then fetched only for those who want to look at the samples.
inline bool AcqFreeRunning = false;

// ---- The display

inline bool AcqGeometryPending = false;  // the next record is the first since a pass
inline bool AcqClearDisplaysFlag = false;
// How the display controller lays the windows of the acquisition layout out: one window, a window over another (the
// zoom, or an analysis view over its waveform), or the split windows. The XY figure keeps the mode it found.
inline DisplayCtrlMode AcqDisplayCtrlMode = DisplayCtrlMode::OneWindow;

inline bool AcqViewShowsWaveform = false;  // the spectrum or FFT view has a waveform window above it

// ---- Publishing

inline bool AcqRepublishRequest = false;
// The measurements' statistics as the acquisition asks for them: the weighting to hand on, and RestartUpdate while a
// restart waits for the next publish.
inline MeasStatControl Meas_ResultHolder;

// Reasons why the samples in the display records will not do for a redraw. The filter and average requests are a
// channel's: channel ch has the bit ch places above the first (RereadOf).
enum class Reread : std::uint16_t {
    ZoomEntered = 0x1,     // the zoom window was entered while stopped: only its own readout is read again
    Segment = 0x2,         // another segment is shown
    Filter = 0x4,          // channel 1's display filter changed; up to 0x20 for channel 4
    Offsets = 0x40,        // every channel's display offset was written afresh
    Average = 0x80,        // the zoom window was left with another record length, and the average is rebuilt; to 0x400
    RecordLength = 0x800,  // the same without an average
};
inline Flags<Reread> AcqRereadRequest;

constexpr Flags<Reread> RereadOf(Reread first, int channel) {
    return Flags<Reread>::fromBits(static_cast<std::uint16_t>(static_cast<unsigned>(first) << channel));
}
constexpr Flags<Reread> RereadOfChannels(Reread first, unsigned channels) {
    return Flags<Reread>::fromBits(
        static_cast<std::uint16_t>(static_cast<unsigned>(first) * (channels & AllChannelsMask)));
}

// The main window's averages, then the zoom window's.
inline std::array<std::span<std::uint16_t>, MaxChannels> AcqRecordAccumulators;

// ---- Helpers

// for (int channel : ChannelsIn(mask))
class ChannelsIn {
public:
    explicit ChannelsIn(unsigned mask) {
        for (int channel = 0; channel < MaxChannels; ++channel) {
            if (HasChannel(mask, channel)) channels_[count_++] = channel;
        }
    }
    auto begin() const { return channels_.begin(); }
    auto end() const { return channels_.begin() + count_; }

private:
    std::array<int, MaxChannels> channels_{};
    int count_ = 0;
};

// Clears the channel's bit and says whether it was set.
inline bool TakeChannel(unsigned& mask, int channel) {
    const bool wasSet = HasChannel(mask, channel);
    mask &= ~ChannelBit(channel);
    return wasSet;
}

// The samples of one readout.
inline std::span<Code> ReadoutOf(const DisplayRecord& record) {
    const std::span<Code> samples = Acq_SamplesOf(record);
    return samples.first(std::min<std::size_t>(AcqRecordPoints, samples.size()));
}

// The layouts whose channels trigger and capture in turn: the alternate trigger's, and the split windows', whose
// windows differ in timebase and trigger.
constexpr bool TakesTurns(AcqLayout layout) {
    return layout == AcqLayout::Alternate || layout == AcqLayout::SplitWindows;
}
inline bool IsAlternating() { return TakesTurns(AcqLayoutCode); }
inline bool IsZoomed() { return AcqWindowState() == DisplayMode::Zoom; }
inline bool IsAnalysisView() {
    return AcqWindowState() == DisplayMode::Spectrum || AcqWindowState() == DisplayMode::Fft;
}
inline bool IsAveraging() { return AcqChannelAcqSettings[0].mode == AcquireMode::Average; }

inline bool Acq_SingleShotArmed() { return AcqSingleShotMask.test(AnySingleShotArmed); }
inline bool Acq_SingleShotArmed(int channel) { return AcqSingleShotMask.test(SingleShotArmedFor(channel)); }

// By the run state in force.
inline bool IsAcquiring() { return AcqIndependentMask != 0; }

// The channels whose acquisition stands still: all or none, except where the channels take turns.
inline unsigned Acq_StoppedChannels() {
    if (IsAlternating()) return AllChannelsMask & ~AcqIndependentMask;
    return IsAcquiring() ? 0 : AllChannelsMask;
}

// The run state of a layout, stopped or running as a whole.
inline unsigned Acq_RunMask(bool acquiring) {
    if (!acquiring) return 0;
    return IsAlternating() ? AllChannelsMask : AcqRunning;
}

// The channels that the model has.
unsigned Acq_FittedChannels();

// The channels that are on and have a record.
unsigned Acq_ChannelsWithData();

// The channels whose records the display path is to take: all of them when the thread starts its turns, then those
// with a record that the last turn asked to redisplay. A channel without news stays while its record is held: in
// segmented memory while it is in the segments, else while the search holds the record.
inline constexpr unsigned AllUpdateChannels = 0xFF;
inline unsigned AcqChannelUpdateMask = AllUpdateChannels;
void Sys_UpdateChannelRunMask();

// After a change of the settings: the next records note them, and the averages start over.
void Acq_RestartRecords(unsigned channels);

// Empties the display records, so that nothing is redrawn or published until the next acquisition.
void Acq_ForgetRecords();
