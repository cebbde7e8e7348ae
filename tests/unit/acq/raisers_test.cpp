#include "scope/acq/raisers.h"

#include <gtest/gtest.h>

#include "scope/acq/requests.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/acquire_settings.h"

namespace {

// A split window's interpolation goes into its own block, and the request names that change alone: a bit shifted by
// the window's channel would also ask for the zoom plan or a rescale, which nothing changed.
TEST(TimebaseRaiser, AnInterpolationChangeAsksForThatChangeAloneInEveryWindow) {
    const auto savedWindows = WindowAcquire;
    const AcquireSettings saved = Acquire;
    for (const DisplayLayout layout : {DisplayLayout::Single, DisplayLayout::TwoWindows, DisplayLayout::FourWindows}) {
        DisplaySettings.layout = layout;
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
    DisplaySettings.layout = DisplayLayout::Single;
    WindowAcquire = savedWindows;
    Acquire = saved;
}

}  // namespace
