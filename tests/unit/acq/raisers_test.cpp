#include "scope/acq/raisers.h"

#include <gtest/gtest.h>

#include "scope/acq/requests.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/hw/acq_images.h"

namespace {

// A split window's interpolation goes into its own block, and the request names that change alone: a bit shifted by
// the window's channel would also ask for the zoom plan or a rescale, which nothing changed.
TEST(TimebaseRaiser, AnInterpolationChangeAsksForThatChangeAloneInEveryWindow) {
    const auto savedWindows = WindowAcquire;
    const AcquireSettings saved = Acquire;
    for (const DisplayLayout layout : {DisplayLayout::Single, DisplayLayout::TwoWindows, DisplayLayout::FourWindows}) {
        DisplaySettings.displayLayout = layout;
        for (int channel = 0; channel < MaxChannels; ++channel) {
            AcqTimebaseRequest.clear();
            AcqRequest.clear();
            Acquire.interpolation = Interpolation::EquivalentTime;
            Hw_RequestTimebaseUpdate(channel, Interpolation::Sinc);
            EXPECT_EQ(AcqTimebaseRequest.take().bits(), Flags{TimebaseChange::Interpolation}.bits()) << channel;
            EXPECT_TRUE(AcqRequest.take().test(AcqJob::Timebase)) << channel;
            const AcquireSettings& block = Disp_IsSplitLayout() ? WindowAcquire[channel] : Acquire;
            EXPECT_EQ(block.interpolation, Interpolation::Sinc) << channel;
        }
    }
    DisplaySettings.displayLayout = DisplayLayout::Single;
    WindowAcquire = savedWindows;
    Acquire = saved;
}

// The board's one acquisition-mode control follows the mode that changed, and the pass copies the channels' modes.
// While the screen is split each window's turn sets the control from that window's own mode: set here, it would give
// the window that is being captured the mode of the one that was changed.
TEST(ChannelUpdateRaiser, SetsTheModeControlOutsideTheSplitLayoutsOnly) {
    using enum AcqControl;
    const struct {
        AcquireMode mode;
        bool peak, highResolution;
    } cases[]{
        {AcquireMode::PeakDetect, true, false},
        {AcquireMode::HighResolution, false, true},
        {AcquireMode::Sample, false, false},
        {AcquireMode::Average, false, false},
    };
    const auto savedControl = AcqCtrlImages.control.load();
    for (const auto& c : cases) {
        DisplaySettings.displayLayout = DisplayLayout::Single;
        AcqCtrlImages.control.store(PeakDetect);
        AcqRequest.clear();
        Hw_RequestChannelUpdate(c.mode, 2);
        EXPECT_EQ(AcqCtrlImages.control.load().test(PeakDetect), c.peak) << static_cast<int>(c.mode);
        EXPECT_EQ(AcqCtrlImages.control.load().test(HighResolution), c.highResolution) << static_cast<int>(c.mode);
        EXPECT_TRUE(AcqRequest.take().test(AcqJob::AcquireMode)) << static_cast<int>(c.mode);

        DisplaySettings.displayLayout = DisplayLayout::TwoWindows;
        const auto before = AcqCtrlImages.control.load();
        Hw_RequestChannelUpdate(c.mode, 1);
        EXPECT_EQ(AcqCtrlImages.control.load().bits(), before.bits()) << static_cast<int>(c.mode);
        EXPECT_TRUE(AcqRequest.take().test(AcqJob::AcquireMode)) << static_cast<int>(c.mode);
    }
    DisplaySettings.displayLayout = DisplayLayout::Single;
    AcqCtrlImages.control.store(savedControl);
}

}  // namespace
