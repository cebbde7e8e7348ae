// Autoset from a stopped instrument, whose record is drawn again for every scale that the search tries.
#include <gtest/gtest.h>

#include <string>

#include "system/instrument.h"

namespace {

// A 1 kHz, 1 V peak-to-peak sine from a scale at which it clips or hardly shows: autoset finds its scale and its
// frequency from new acquisitions, and leaves the instrument running.
TEST(Autoset, FitsAChannelThatStartsFarFromTheScreenWhileStopped) {
    for (const char* scale : {"0.005", "0.05", "5"}) {
        Instrument scope({.script = {"signal CH1 sine freq=1e3 vpp=1"}});
        ScpiClient& scpi = scope.scpi();
        scpi.set(std::string("CHANnel1:SCALe ") + scale + ";:STOP");
        ASSERT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") == "STOP"; })) << scale;
        scope.texts();
        scope.press("autoset");
        ASSERT_TRUE(scope.shows("Autoset completed.")) << scale;
        EXPECT_EQ(scpi.query("CHANnel1:SCALe?"), "2.000E-01") << scale;
        // Two to five periods across the screen.
        EXPECT_EQ(scpi.query("TIMebase:SCALe?"), "5.000E-04") << scale;
        EXPECT_TRUE(Eventually([&] { return scpi.query("TRIGger:STATe?") != "STOP"; })) << scale;
    }
}

}  // namespace
