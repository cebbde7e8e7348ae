#include "scope/hw/window_update.h"

#include "scope/hw/acq_images.h"
#include "scope/hw/display_images.h"
#include "scope/hw/wfrm_devices.h"

using namespace platform::display;

namespace {

// The images of math and the references have the channels' two flags in their lowest bits, and no decay.
constexpr int PersistenceFlagsShift = 8;  // of a channel's image, above its decay code
constexpr unsigned PersistenceFlagsMask = 0x3;
constexpr unsigned SingleSourceOff = PersistenceOff >> PersistenceFlagsShift;

void WritePersistence(TraceSource source, unsigned word) {
    Hw_SetDisplayCtrlBit(source, DisplayCtrlField::WholeWord, word);
    Hw_ApplyDisplayCtrl(source);
}

void WriteTransferImages(unsigned channels, int count) {
    Hw_SetCountImage(count);
    Hw_SetImageSlot17(channels);
    Hw_WriteImageSlot17();
}

}  // namespace

PersistencePause::PersistencePause(TraceSource source) : source_(source) {
    const unsigned word = IsChannel(source)     ? DisplayCtrlImages.channels
                          : IsReference(source) ? DisplayCtrlImages.references
                                                : DisplayCtrlImages.math;
    // Only the two persistence flags count: a picture already drawn without persistence keeps its image whole.
    const unsigned flagsShift = IsChannel(source) ? PersistenceFlagsShift : 0;
    if ((word >> flagsShift & PersistenceFlagsMask) == SingleSourceOff) return;
    const unsigned off = IsChannel(source) ? (word & PersistenceDecayMask) | PersistenceOff : SingleSourceOff;
    saved_ = word;
    WritePersistence(source, off);
}

PersistencePause::~PersistencePause() {
    if (saved_) WritePersistence(source_, *saved_);
}

DisplayTransfer::DisplayTransfer(unsigned channels, int count, TransferFlagAtEnd flag)
    : savedChannels_(AcqCtrlImages.readoutChannels), savedCount_(AcqCtrlImages.displayPoints), flag_(flag) {
    WriteTransferImages(channels, count);
    FpgaRegs.write(fpga::DisplayUpdate, 1);
}

DisplayTransfer::~DisplayTransfer() {
    Disp_WaitUntilZero(DrawBusy, DisplayPoll);
    WriteTransferImages(savedChannels_, savedCount_);
    if (flag_ == TransferFlagAtEnd::Lower) Hw_EndDisplayTransfer();
}

void Hw_EndDisplayTransfer() { FpgaRegs.write(fpga::DisplayUpdate, 0); }
