// Companion instruments on the USB host port: the generator's link and the demo board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "system/instrument.h"

namespace {

bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(Companions, AGeneratorIsOpenedWhenPluggedAndLetGoWhenPulled) {
    Instrument scope({.speed = 1});
    scope.sim("companion plug 1234:5678");  // a device that is no companion is left alone
    scope.sim("companion plug generator");
    // The once-a-second polls begin with the soft timers, five seconds after power-on; then a poll finds it.
    constexpr auto FirstPolls = 5s + 3s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Eventually([&] { return Has(scope.sim("companion"), "710B opened=1"); }, FirstPolls));
    EXPECT_LE(std::chrono::steady_clock::now() - start, FirstPolls);
    EXPECT_TRUE(Has(scope.sim("companion"), "5678 opened=0"));
    // Greeted: remote mode, then asked twice who it is.
    EXPECT_TRUE(Eventually([&] { return Has(scope.sim("companion"), "[SYST:REM] [*idn?] [*idn?]"); }, 3s));
    scope.texts();
    scope.sim("companion unplug");
    // A reply that the unplug cuts off is waited for three times a second before the link is looked at again.
    EXPECT_TRUE(scope.shows("Please connect the AFG first!", 7s));
}

// Chosen in the option menu, the companion takes the generator's lines in place of the built-in one, and when it is
// pulled the generator's menus close.
TEST(Companions, TheCompanionGeneratorTakesTheLinesOfItsBackEnd) {
    Instrument scope({.speed = 1});
    scope.sim("companion plug generator");
    // The polls begin with the soft timers, five seconds after power-on.
    ASSERT_TRUE(Eventually([&] { return Has(scope.sim("companion"), "[SYST:REM] [*idn?] [*idn?]"); }, 5s + 3s));
    // Offered once its reply has named a model that the generator drives.
    ASSERT_TRUE(Eventually(
        [&] {
            scope.press("clearmenu option bmenu6");
            return scope.shows("Output Setup", 1s);
        },
        10s));
    scope.scpi().set("AWG1:FREQ 1000");
    EXPECT_TRUE(Eventually([&] { return Has(scope.sim("companion"), "[SOUR1:FREQ 1000.000000]"); }));
    scope.texts();
    scope.sim("companion unplug");
    EXPECT_TRUE(scope.shows("Please connect the AFG first!", 7s));
    scope.texts();
    EXPECT_FALSE(scope.shows("Output Setup", 2s));
}

TEST(Companions, TheDemoBoardGetsItsLinesAndThePresetLoads) {
    Instrument scope({.speed = 1});
    scope.press("app bmenu3 rmenu3");
    EXPECT_TRUE(scope.shows("Please connect the demo board first!"));
    scope.sim("companion plug demo");
    scope.press("rmenu2 rmenu3");  // the menu is still open
    EXPECT_TRUE(Eventually([&] { return Has(scope.sim("companion"), "[:DEMo:PRESet AMODE2]"); }));
    EXPECT_TRUE(Has(scope.sim("companion"), "[*idn?] [:DEMo:MACHine 3] [:DEMo:PRESet AMODE2]"));
    EXPECT_EQ(scope.scpi().query("CHANnel2:DISPlay?"), "ON");
    EXPECT_EQ(scope.scpi().query("TIMebase:SCALe?"), "2.000E-04");
    EXPECT_EQ(scope.scpi().query("TIMebase:MODe?"), "XY");  // the preset "XY Mode"
}

// A preset's setup leaves alone which slots hold a saved setup.
TEST(Companions, ADemoPresetKeepsTheSavedSetupSlots) {
    Instrument scope({.speed = 1});
    ScpiClient& scpi = scope.scpi();
    scpi.set("*SAV 3");
    scope.sim("companion plug demo");
    scope.press("app bmenu3 rmenu3");
    ASSERT_TRUE(Eventually([&] { return Has(scope.sim("companion"), "[:DEMo:PRESet AMODE1]"); }));
    EXPECT_EQ(scpi.errorOf("*RCL 3"), 0);
    EXPECT_EQ(scpi.errorOf("*RCL 5"), -256);  // never saved
}

TEST(Companions, ABoardOfTheRightIdsButAnotherIdentityIsRefused) {
    Instrument scope({.speed = 1});
    scope.sim("companion plug F0E1:7000");  // the ids of no demo board
    scope.press("app bmenu3 rmenu3");
    EXPECT_TRUE(scope.shows("Please connect the demo board first!"));
    EXPECT_TRUE(Has(scope.sim("companion"), "lines=0"));
}

// The board answers only on the first two ports: behind two other devices it is not opened.
TEST(Companions, ADemoBoardOnTheThirdPortIsNotOpened) {
    Instrument scope({.speed = 1});
    scope.sim("companion plug F0E1:7000");
    scope.sim("companion plug F0E1:7000");
    scope.sim("companion plug demo");
    scope.press("app bmenu3 rmenu3");
    EXPECT_TRUE(scope.shows("Please connect the demo board first!"));
    EXPECT_TRUE(Has(scope.sim("companion"), "lines=0"));
}

// The demo menu shows what the preset does in a window over the grid, and takes it down once the menu closes.
TEST(Companions, TheDemoInfoWindowFollowsThePresetAndTheMenu) {
    Instrument scope({.speed = 1});
    // The window's dark grey fill, as the screen's depth keeps it.
    const auto infoShown = [&] {
        const Rgb pixel = scope.screenshot().at(300, 300);
        return std::abs(pixel.red - 0x42) <= 4 && std::abs(pixel.green - 0x42) <= 4 && std::abs(pixel.blue - 0x42) <= 4;
    };
    scope.press("app bmenu3");
    EXPECT_TRUE(Eventually(infoShown));
    // The next preset's text replaces the first's.
    const Picture first = scope.screenshot().crop(130, 60, 300, 40);
    scope.press("rmenu2");
    EXPECT_TRUE(Eventually([&] { return scope.screenshot().crop(130, 60, 300, 40) != first; }));
    scope.press("clearmenu");
    EXPECT_TRUE(Eventually([&] { return !infoShown(); }));
}

// The Mode key shows a picture of the mode chosen under its label, white, and another picture for another mode.
TEST(Companions, TheDemoModeKeyShowsAPictureOfItsMode) {
    Instrument scope({.speed = 1});
    scope.press("app bmenu3");
    const auto picture = [&] { return scope.screenshot().crop(700, 88, 70, 14); };
    const auto hasWhite = [](const Picture& p) {
        return std::ranges::any_of(p.pixels, [](const Rgb& c) { return c.red > 240 && c.green > 240 && c.blue > 240; });
    };
    ASSERT_TRUE(Eventually([&] { return hasWhite(picture()); }));
    const Picture analog = picture();
    scope.press("rmenu1");
    scope.turn("variable", -1);  // Digital Mode
    EXPECT_TRUE(Eventually([&] { return hasWhite(picture()) && picture() != analog; }));
}

// The spectrum presets need no board: they start the spectrum view from its factory settings, at 20 dB a division,
// and the sweep's shows its max-hold trace. Leaving the view restores what was there before.
TEST(Companions, TheSpectrumPresetsStartFromTheFactorySettings) {
    Instrument scope({.speed = 1});
    scope.scpi().set("SA:SPECTRUMTrace3 ON;:SEARCH:TRIGger:TYPe RUNT");
    scope.press("app bmenu3 rmenu1");
    // The XY picture is not offered: SA Mode follows Channel Decode Mode.
    for (int row = 0; row < 6; ++row) scope.turn("variable", -1);
    ASSERT_TRUE(scope.shows("SA Mode 1:"));
    scope.press("rmenu1 rmenu2 rmenu2 rmenu2 rmenu3");  // its preset 4, the sweep
    ASSERT_TRUE(scope.shows("Span: 5.0000MHz"));
    EXPECT_TRUE(scope.shows("20dB"));
    EXPECT_EQ(scope.scpi().query("SA:SPECTRUMTrace2?"), "ON");
    EXPECT_EQ(scope.scpi().query("SA:SPECTRUMTrace3?"), "OFF");
    EXPECT_EQ(scope.scpi().query("SEARCH:STATe?"), "ON");  // its peaks are marked
    // Leaving the view brings back the search from before the preset.
    scope.scpi().set("SA:STATe OFF");
    EXPECT_EQ(scope.scpi().query("SEARCH:TRIGger:TYPe?"), "RUNT");
    // The AM preset puts the cursors on the carrier and on a sideband 50 kHz above it.
    scope.press("app bmenu3 rmenu1");
    for (int row = 0; row < 6; ++row) scope.turn("variable", -1);
    scope.press("rmenu1 rmenu2 rmenu3");  // the preset key leads from the last preset back to the first
    EXPECT_TRUE(scope.shows("1.0500MHz"));
}

}  // namespace
