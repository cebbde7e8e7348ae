#include "scope/hw/window_update.h"

#include "scope/hw/acq_images.h"
#include "scope/hw/display_images.h"
#include "scope/hw/wfrm_devices.h"

using namespace platform::display;

namespace {

// The images of math and the references have the channels' two flags in their lowest bits, and no decay.
constexpr unsigned SingleSourceOff = PersistenceOff >> 8;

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
    const unsigned off = IsChannel(source) ? (word & PersistenceDecayMask) | PersistenceOff : SingleSourceOff;
    if (word == off) return;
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
