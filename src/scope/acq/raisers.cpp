#include "scope/acq/raisers.h"

#include "scope/acq/requests.h"
#include "scope/display/display_settings.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/readout.h"

void Hw_SetAcquireModeControl(AcquireMode mode) {
    Hw_SetAcqCtrlImageBit(AcqControl::PeakDetect, mode == AcquireMode::PeakDetect);
    Hw_SetAcqCtrlImageBit(AcqControl::HighResolution, mode == AcquireMode::HighResolution);
}

void Hw_RequestChannelUpdate(AcquireMode mode, [[maybe_unused]] int channel) {
    // In the split layouts each window's turn sets the control from its own mode: set here, it would give the window
    // that is acquiring now the mode of the window that was changed.
    if (!Disp_IsSplitLayout()) Hw_SetAcquireModeControl(mode);
    AcqRequest.raise(AcqJob::AcquireMode);
}

void Hw_RequestTimebaseUpdate(int channel, Interpolation interpolation) {
    (Disp_IsSplitLayout() ? WindowAcquire[channel] : Acquire).interpolation = interpolation;
    Acq_RequestTimebase(TimebaseChange::Interpolation);
}

void Hw_RequestAcqStateUpdate() { Acq_RequestState(StateChange::SingleShot); }
void Hw_RequestSegmentUpdate() { Acq_RequestState(StateChange::Segments); }

void Hw_RequestChannelSync(int channel) {
    AcqChannelPulseMask |= ChannelBit(channel);
    AcqRequest.raise(AcqJob::ForceTrigger);
}

void Hw_RequestSegmentLoad(SegmentLoad kind, int segment, unsigned channelMask) {
    AcqSegmentLoadRecord.follow = kind == SegmentLoad::CheckReady;
    AcqSegmentLoadRecord.segment = segment;
    AcqSegmentLoadRecord.channels = channelMask;
    AcqRequest.raise(AcqJob::SegmentLoad);
}

void Hw_RequestFilterUpdate() { AcqRequest.raise(AcqJob::Filters); }
void Hw_RequestRateDivider() { Acq_PlainPassAndWait(AcqJob::RateDivider); }
void Hw_RequestGenUpdate() { Acq_PlainPassAndWait(AcqJob::Generator); }
