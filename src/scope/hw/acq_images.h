// Software images of the write-only capture registers. A setter changes an image only; a writer sends it to the board.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "base/flags.h"
#include "scope/acq/source.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/hw/windows.h"

using AcqControl = fpga::ControlBit;

// The bit of the digital channels in a channel-enable word, above those of the analog channels.
inline constexpr int DigitalChannelsBit = MaxChannels;

enum class AcqCommand {
    Write,  // the control image as it is
    Stop,
    Arm,
};

enum class CaptureCommandState { FreeRunning, Stopped, Armed };

// The status image word: what the settings pass has last applied that the capture's status depends on.
enum class AcqStatusImage : std::uint32_t {
    Segmented = 0x20,     // segmented memory is on
    GainChanged = 0x100,  // a channel's gain has been changed since the capture started
};

// How a readout thins a record: a position in the decimation tables, and its factor.
struct Decimation {
    int index = 0;
    int factor = 1;
};

// What this board's capture offers, as its feature word says.
enum class AcqFeature : std::uint32_t {
    // Averages are rebuilt from saved copies of the display samples, so the record length and count images may be
    // rewritten while the capture runs.
    SavedCopies = 0x2,
};
inline constexpr Flags<AcqFeature> AcqFeatureWord = AcqFeature::SavedCopies;

// The planner (UI thread) fills the planned values; the settings pass, for which it waits, makes them the applied ones.
struct AcqRegisterImages {
    // The record
    int plannedColumn = 0;
    int appliedColumn = 0;
    int plannedPoints = 0;  // samples that one readout covers (N)
    int plannedDepth = 0;   // samples in memory (M)
    int positionDepth = 0;  // the planner's copy of plannedDepth
    int displayPoints = 0;  // handed to the waveform display path
    int plannedBlocks = 0;  // size of a segment, in blocks of 1024 samples
    int appliedBlocks = 0;

    // The sample clock
    int plannedRateIndex = 0;
    int appliedRateIndex = 0;
    int clockSelect = 0;
    bool clockInterleave = false;
    std::uint32_t clockDivider = 0;

    // Capture
    FlagWord<AcqControl> control;
    std::atomic<CaptureCommandState> commandState{CaptureCommandState::FreeRunning};
    unsigned channelEnable = 0;    // the analog channels and DigitalChannelsBit
    unsigned appliedChannels = 0;  // the analog ones, as last written
    unsigned inhibitedChannels = 0;
    std::int32_t trigOffsetA = 0;  // minus the samples before the trigger
    std::int32_t trigOffsetB = 0;  // minus the samples after it
    std::array<std::uint16_t, MaxChannels> channelDelay{};
    std::uint16_t commonDelay = 0;
    std::uint8_t delayMode = 0;  // the delayed-capture mode; each placement of the trigger offsets ends it
    std::int32_t memorySpan = 0;
    std::int32_t zoomOffset = 0;
    int memoryMode = 0;
    bool segmented = false;
    Flags<AcqStatusImage> statusImage;

    // The readout
    Decimation plannedDecimation;
    Decimation plannedZoomDecimation;
    Decimation appliedZoomDecimation;
    int decimationMode = 0;  // the step is DecimationModeFactor[mode] x factor
    int decimationFactor = 0;
    int appliedDecimationMode = 0;
    int appliedDecimationFactor = 0;
    int readoutBase = 0;     // of the segment, in blocks
    int positionOffset = 0;  // the readout's start within the segment, in samples
    unsigned readoutChannels = 0;

    // For the search of the trigger point in each channel's samples
    std::array<int, MaxChannels> triggerCode{};
    std::array<int, MaxChannels> triggerDirection{};  // 1 rising, -1 falling, 0 either
};

inline AcqRegisterImages AcqCtrlImages;

// The record in force, which the stages and their readers go by: the samples per channel that one readout yields (a
// segment's readout sets its own while it runs), the samples per channel of the record in acquisition memory, and
// how the readout thins them.
inline int AcqRecordPoints = 0;
inline int AcqMemoryLength = 0;
inline Decimation AcqReadoutDecimation;

// The record column in force, whose stream object the stages and the re-arm go by (0..RecordColumnCount - 1).
inline int AcqCurrentStream() { return AcqCtrlImages.appliedColumn; }
// The samples that one readout of the planned record covers, which a capture under new settings yields.
inline int AcqPlannedPoints() { return AcqCtrlImages.plannedPoints; }
// The readout's start within the segment, in samples, as the display windows place their first sample.
inline int AcqPositionOffsetImage() { return AcqCtrlImages.positionOffset; }

// ---- Record layout

enum class RecordLayout { Normal, Alternating, Zoom };

// The record column for a number of displayed analog channels.
int Hw_SelectRecordColumn(int enabledChannels, RecordLayout layout, RecordLength length);
// Plans a column: sets plannedColumn, plannedPoints, plannedDepth and plannedBlocks.
void Hw_SetupSampleClock(int column);

// ---- Setters

inline void Hw_SetAcqCtrlImageBit(AcqControl bit, bool on) { AcqCtrlImages.control.set(bit, on); }
// `bit` is a channel or DigitalChannelsBit, which is on for a value other than 0; or ChannelEnableWord, for which the
// value is the whole word. Any other bit is ignored.
inline constexpr int ChannelEnableWord = DigitalChannelsBit + 1;
void Hw_SetChannelEnableImageBit(int bit, unsigned value);
inline void Hw_SetMemBlockSizeImage(int blocks) { AcqCtrlImages.plannedBlocks = blocks; }
inline void Hw_SetTrigOffsetImageA(std::int32_t offset) { AcqCtrlImages.trigOffsetA = offset; }
inline void Hw_SetTrigOffsetImageB(std::int32_t offset) { AcqCtrlImages.trigOffsetB = offset; }
inline void Hw_SetClockDividerImage(std::uint32_t divider) { AcqCtrlImages.clockDivider = divider; }
void Hw_SetClockModeImage(int select, bool interleave);
inline void Hw_SetDecimationModeImage(int mode) { AcqCtrlImages.decimationMode = mode; }
inline void Hw_SetDecimationFactorImage(int factor) { AcqCtrlImages.decimationFactor = factor; }
// The readout's segment base, start, length and channels.
inline void Hw_SetImageSlot14(int base) { AcqCtrlImages.readoutBase = base; }
inline void Hw_SetImageSlot15(int start) { AcqCtrlImages.positionOffset = start; }
inline void Hw_SetImageSlot16(int points) { AcqRecordPoints = points; }
inline void Hw_SetImageSlot17(unsigned channels) { AcqCtrlImages.readoutChannels = channels & AllChannelsMask; }
// Both in ns, -1024..1023.
void Hw_SetChannelDelayImage(int channel, int delay);
void Hw_SetDelayOffsetImage(int delay);
inline void Hw_ClearImageB9() { AcqCtrlImages.delayMode = 0; }
void Hw_SetCountImage(int points);
inline void Hw_SetSegmentedFlagImage(bool on) { AcqCtrlImages.segmented = on; }
// For the search of a channel's trigger point: the comparator code of its level, limited to 0..255, and the sign of
// the slope of the crossing (1 rising, -1 falling, 0 either). The kinds are those of the board's image table.
enum class TriggerCodeImage : int {
    Ch1Code = 2,
    Ch2Code,
    Ch3Code,
    Ch4Code,
    Ch1Slope,
    Ch2Slope,
    Ch3Slope,
    Ch4Slope,
};
constexpr TriggerCodeImage CodeImageOf(int channel) {
    return static_cast<TriggerCodeImage>(static_cast<int>(TriggerCodeImage::Ch1Code) + channel);
}
constexpr TriggerCodeImage SlopeImageOf(int channel) {
    return static_cast<TriggerCodeImage>(static_cast<int>(TriggerCodeImage::Ch1Slope) + channel);
}
// A kind outside the table is ignored.
void Hw_SetChannelLevelImage(TriggerCodeImage kind, int value);
// How the display controller divides the screen: one window, two (zoom, XY or a view beside the main window), or the
// split layouts.
enum class DisplayCtrlMode : std::uint16_t { OneWindow = 0, TwoWindows = 1, Split = 5 };
void Hw_SetMemorySpanImage(std::uint32_t segmentSize, std::uint32_t channelCount, DisplayCtrlMode mode);

// ---- Writers

void Fpga_AcqCommand(AcqCommand command);
// Takes the board out of free running, stops it and waits until it and the display controller are idle.
void Fpga_StopAndWait();
// Drops the capture under way and forgets how many segments are held. Memory keeps its contents.
void Fpga_RestartAcquisition();

void Fpga_WriteMemBlockSize();
// Gives the memory writer the segment size of a stream that is read now, in blocks, when the applied one differs; the
// planned image stays as the planner left it.
void Fpga_WriteStreamBlockSize(int blocks);
void Fpga_WriteAcqMode();  // the channel-enable word
void Fpga_WriteTrigOffsetA();
void Fpga_WriteTrigOffsetB();
void Fpga_WriteImage6();       // the clock divider
void Fpga_WriteImages7And8();  // the clock mode
void Fpga_WriteDelays();       // the channel delays and the common delay
void Hw_ApplyDecimationMode();
void Hw_ApplyDecimationFactor();
void Hw_WriteImageSlot17();  // the readout's channels
void Fpga_WriteMemoryModeFlag(int mode);
// How many segments one Arm fills.
void Fpga_WriteSegmentCount(int count);
// Makes memory a ring of `count` segments of `segmentSize` samples.
void Fpga_WriteLastSegmentBase(int count, int segmentSize);
// The channels whose memory the next capture leaves alone.
void Fpga_WriteAuxChannelMask(unsigned channels);
void Fpga_WriteMemorySpan();
void Fpga_ClearWord70();  // the zoom offset

// Where the next sample will be written while rolling.
int Fpga_ReadMemoryPointer();
