/*
 * Holds the capture settings in one shared set of images and sends them to the board's registers.
 * Planning calls fill the planned values, and the writers later send them, some also noting what
 * is now applied so that other code can compare the two. The control word is sent whole by
 * Fpga_AcqCommand, which stop, arm and restart all go through. A restart relies on the board being
 * in stepped mode and stops it first if it is not.
 */
#include "scope/hw/acq_images.h"

#include <algorithm>

#include "base/casts.h"
#include "platform/board/display_registers.h"
#include "platform/clock.h"
#include "scope/acq/code.h"
#include "scope/acq/rate_tables.h"
#include "scope/core/model.h"
#include "scope/hw/fpga_setup.h"
#include "scope/hw/presence.h"
#include "scope/hw/wfrm_devices.h"

namespace {

AcqRegisterImages& Images = AcqCtrlImages;

constexpr int MaxDisplayPoints = 1'000'000;
constexpr int RecordSamplesPerBlock = 1000;

}  // namespace

// Each base column is followed by its variant for more than two channels. A zoomed record of
// length index 3 with four channels gets 9 + 1 = 10, where the other layouts get 7. A length past
// the table takes the last entry.
int Hw_SelectRecordColumn(int enabledChannels, RecordLayout layout, RecordLength length) {
    // By record length. A zoomed long record gives up half of its readout to the zoom window.
    constexpr std::array Columns{21, 15, 12, 6, 0};
    constexpr std::array ZoomColumns{21, 15, 12, 9, 3};
    const auto& columns = layout == RecordLayout::Zoom ? ZoomColumns : Columns;
    const int base = static_cast<std::size_t>(length) < columns.size() ? columns[Index(length)] : columns.back();
    return enabledChannels > 2 ? base + 1 : base;
}

void Hw_SetupSampleClock(int column) {
    // A column out of range leaves the whole earlier plan in place, so the planned values stay
    // consistent with each other.
    if (column < 0 || column >= RecordColumnCount) return;
    Images.plannedColumn = column;
    Images.plannedPoints = Acq_ColumnReadoutLength(column);
    Images.plannedDepth = Acq_ColumnMemoryLength(column);
    Images.plannedBlocks = Images.plannedDepth / RecordSamplesPerBlock;
}

void Hw_SetChannelEnableImageBit(int bit, unsigned value) {
    constexpr unsigned WordBits = AllChannelsMask | ChannelBit(DigitalChannelsBit);
    if (bit == ChannelEnableWord) Images.channelEnable = value & WordBits;
    // ChannelEnableWord lies just above DigitalChannelsBit, so a whole-word call never reaches
    // this line's update. Here the value is only on or off: bit 2 with value 5 sets one bit.
    if (bit >= 0 && bit <= DigitalChannelsBit) platform::BitField{bit, 1}.set(Images.channelEnable, value != 0);
}

void Hw_SetClockModeImage(int select, bool interleave) {
    Images.clockSelect = static_cast<int>(fpga::ClockSelect.get(select));
    Images.clockInterleave = interleave;
}

// The image is unsigned, so a negative delay is held as a bit pattern and cannot be read back as a
// number of ns.
void Hw_SetChannelDelayImage(int channel, int delay) { Images.channelDelay[channel] = fpga::DelayField.get(delay); }

void Hw_SetDelayOffsetImage(int delay) { Images.commonDelay = fpga::DelayField.get(delay); }

void Hw_SetCountImage(int points) { Images.displayPoints = std::clamp(points, 1, MaxDisplayPoints); }

// Both offsets are worked out and at most one falls in range. Ch3Slope is 8: as a code it gives 6,
// past the four channels, and as a slope 8 - 6 = 2, the third channel.
void Hw_SetChannelLevelImage(TriggerCodeImage kind, int value) {
    const int code = static_cast<int>(kind) - static_cast<int>(TriggerCodeImage::Ch1Code);
    const int slope = static_cast<int>(kind) - static_cast<int>(TriggerCodeImage::Ch1Slope);
    if (code >= 0 && code < MaxChannels) Images.triggerCode[code] = std::clamp(value, 0, MaxCode);
    if (slope >= 0 && slope < MaxChannels) Images.triggerDirection[slope] = value;
}

void Hw_SetMemorySpanImage(std::uint32_t segmentSize, std::uint32_t channelCount, DisplayCtrlMode mode) {
    // Without the variant flag the channel count enters squared. A segment of 1000 with 2 channels
    // and one window gives 1000 x 4 x 8 = 32000 bits and a span of -8000; with the flag it is
    // -4000.
    const std::uint32_t weight = Sys_BoardVariantFlag ? channelCount : channelCount * channelCount;
    const std::uint32_t windows = mode == DisplayCtrlMode::TwoWindows || mode == DisplayCtrlMode::Split ? 2 : 1;
    const std::uint32_t bits = segmentSize * weight * windows * 8;
    Images.memorySpan = -static_cast<std::int32_t>(bits / 4);
}

void Fpga_AcqCommand(AcqCommand command) {
    // Stop and Arm are set in a local copy, so the image does not pick them up here and a plain
    // Write sends both as 0.
    Flags<AcqControl> word = Images.control.load();
    word.set(AcqControl::Stop, command == AcqCommand::Stop);
    word.set(AcqControl::Arm, command == AcqCommand::Arm);
    // Outside stepped mode every command counts as free running. In stepped mode a Write leaves
    // the recorded state as it was.
    if (!word.test(AcqControl::Stepped)) {
        Images.commandState = CaptureCommandState::FreeRunning;
    } else if (command != AcqCommand::Write) {
        Images.commandState = command == AcqCommand::Arm ? CaptureCommandState::Armed : CaptureCommandState::Stopped;
    }
    Hw_WriteWithTwin(fpga::Control, word.bits());
}

void Fpga_StopAndWait() {
    Hw_WriteWithTwin(fpga::MemoryHold, 0);
    // Must precede the Stop, which would otherwise be recorded as FreeRunning. The Write sends the
    // stepped mode by itself before the Stop follows.
    Images.control.raise(AcqControl::Stepped);
    Fpga_AcqCommand(AcqCommand::Write);
    Fpga_AcqCommand(AcqCommand::Stop);
    platform::WaitFor("the capture to stop", 1s, [] { return !Hw_ReadAcqStatus().test(fpga::StatusBit::Busy); });
    Disp_WaitUntilZero(platform::display::DrawBusy, DisplayPoll);
}

void Fpga_RestartAcquisition() {
    if (!Images.control.test(AcqControl::Stepped)) Fpga_StopAndWait();
    // Restart is a pulse of two writes. It ends with the bit off in the image, so later commands
    // do not send it again.
    for (const bool on : {true, false}) {
        Images.control.set(AcqControl::Restart, on);
        Fpga_AcqCommand(AcqCommand::Write);
    }
}

void Fpga_WriteMemBlockSize() {
    // The register takes the count less one, so plans of 0 and 1 blocks both write 0.
    Hw_WriteWithTwin(fpga::RingBlocks, std::max(Images.plannedBlocks, 1) - 1);
    Images.appliedBlocks = Images.plannedBlocks;
}

void Fpga_WriteStreamBlockSize(int blocks) {
    if (blocks == Images.appliedBlocks) return;
    const int planned = Images.plannedBlocks;
    // Fpga_WriteMemBlockSize sends the planned image, so the plan is swapped for the call and put
    // back. appliedBlocks keeps the stream's size, and a repeated call returns at once.
    Hw_SetMemBlockSizeImage(blocks);
    Fpga_WriteMemBlockSize();
    Hw_SetMemBlockSizeImage(planned);
}

void Fpga_WriteAcqMode() {
    const unsigned enabled = Images.channelEnable;
    Hw_SetConverterChannelBits(enabled);
    if (HwPresence.laModule) {
        PeriphRegs.write(platform::periph::ModuleChannelEnable, enabled & ChannelBit(DigitalChannelsBit));
    }
    FpgaRegs.write(fpga::ChannelEnable, enabled);
    // Leaves out the digital bit, so 0 here means that no analog channel is on, which
    // Fpga_ReadMemoryPointer relies on.
    Images.appliedChannels = enabled & AllChannelsMask;
}

void Fpga_WriteTrigOffsetA() { FpgaRegs.write(fpga::PreTrigger, Images.trigOffsetA); }
void Fpga_WriteTrigOffsetB() { FpgaRegs.write(fpga::PostTrigger, Images.trigOffsetB); }
void Fpga_WriteImage6() { Hw_WriteWithTwin(fpga::ClockDivider, Images.clockDivider); }

void Fpga_WriteImages7And8() {
    // The converter and the clock register are set from the same image, so their interleaving
    // agrees.
    Hw_SetConverterClockMode(Images.clockInterleave);
    std::uint32_t word = 0;
    fpga::ClockSelect.set(word, Images.clockSelect);
    fpga::ClockInterleave.set(word, Images.clockInterleave);
    Hw_WriteWithTwin(fpga::ClockMode, word);
}

void Fpga_WriteDelays() {
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        FpgaRegs.write(fpga::ChannelRegPtrs[channel], Images.channelDelay[channel]);
    }
    FpgaRegs.write(fpga::CommonDelay, Images.commonDelay);
}

// This and the next function write no register; they only mark the planned decimation as applied.
void Hw_ApplyDecimationMode() { Images.appliedDecimationMode = Images.decimationMode; }
void Hw_ApplyDecimationFactor() { Images.appliedDecimationFactor = Images.decimationFactor; }
void Hw_WriteImageSlot17() { FpgaRegs.write(fpga::ReadoutChannels, Images.readoutChannels); }

void Fpga_WriteMemoryModeFlag(int mode) {
    if (mode != 0 && mode != 1) return;
    FpgaRegs.write(fpga::MemoryMode, mode);
    Images.memoryMode = mode;
}

void Fpga_WriteSegmentCount(int count) {
    Hw_WriteWithTwin(fpga::BurstLength, std::clamp(count, 1, fpga::MaxSegments) - 1);
}

void Fpga_WriteLastSegmentBase(int count, int segmentSize) {
    // In blocks: 4 segments of 3 blocks each put the last base at 9. A count of 0 or less leaves
    // the register alone.
    if (count > 0) Hw_WriteWithTwin(fpga::LastSegmentBase, (count - 1) * (segmentSize / fpga::BlockSize));
}

void Fpga_WriteAuxChannelMask(unsigned channels) {
    Images.inhibitedChannels = channels & AllChannelsMask;
    FpgaRegs.write(fpga::ChannelInhibit, Images.inhibitedChannels);
}

void Fpga_WriteMemorySpan() { FpgaRegs.write(fpga::MemorySpan, Images.memorySpan); }
void Fpga_ClearWord70() { FpgaRegs.write(fpga::ZoomOffset, 0); }

int Fpga_ReadMemoryPointer() {
    // Goes by the channels last written, not by the planned ones. With digital channels alone, the
    // module's write position is the one to read.
    const bool digitalOnly = Images.appliedChannels == 0 && HwPresence.laModule;
    return static_cast<int>(fpga::RingAddress.get((digitalOnly ? PeriphRegs : FpgaRegs).read(fpga::WritePosition)));
}
