// The Go/No-Go application on the running instrument: its script started by GONogo:SCRipt, its templates set by the
// TEMPlate commands, and a glitch from the bench that fails a run.
#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "system/instrument.h"

namespace {

// A flat line at code 128: no signal, and the converter without its noise.
const std::vector<std::string> FlatLine{"signal CH1 dc offset=0 noise=0", "fault CH1 noise=0"};

std::string OutputsField(Instrument& scope, std::string_view key) {
    const std::string outputs = scope.sim("outputs");
    for (const std::string_view word : Split(outputs, ' ')) {
        if (word.starts_with(key) && word.size() > key.size() && word[key.size()] == '=') {
            return std::string(word.substr(key.size() + 1));
        }
    }
    return {};
}

void StartApplication(ScpiClient& scpi) {
    scpi.set("GONogo:SCRipt ON");
    ASSERT_TRUE(Eventually([&] { return scpi.query("GONogo:SCRipt?") == "ON"; }));
}

// Keys 2 to 5 are the script's: started over the mask test's menu, they keep none of its labels.
TEST(GoNoGo, StartedOverTheMaskMenuTheScriptKeysAreBlank) {
    Instrument scope;
    ScpiClient& scpi = scope.scpi();
    scpi.set("MASK:RATio RESET");  // brings the mask menu up
    ASSERT_TRUE(scope.shows("Auto Mask"));
    StartApplication(scpi);
    const auto lightIn = [](const Picture& picture, int x, int width) {
        return std::ranges::count_if(picture.crop(x, 430, width, 40).pixels,
                                     [](Rgb p) { return p.red > 180 && p.green > 180 && p.blue > 180; });
    };
    // Once the application's screen is open (its message line's prompt), keys 2 to 5 show no label of the menu before.
    ASSERT_TRUE(scope.shows("-->"));
    EXPECT_TRUE(Eventually([&] { return lightIn(scope.screenshot(), 130, 440) == 0; }, 3s));
}

TEST(GoNoGo, AFlatLineMakesAnAutoTemplateAndAGlitchFailsAndStopsTheTest) {
    Instrument scope({.script = FlatLine});
    ScpiClient& scpi = scope.scpi();
    EXPECT_EQ(scpi.errorOf("GONogo:NGCount?"), -221);
    StartApplication(scpi);

    scpi.set("TEMPlate:TOLerance 1.1");
    EXPECT_EQ(scpi.query("TEMPlate:TOLerance?"), "0.8%");
    scpi.set("TEMPlate:TOLerance 4");
    EXPECT_EQ(scpi.query("TEMPlate:TOLerance?"), "4.0%");
    EXPECT_EQ(scpi.query("TEMPlate:POSition:MAXimum?"), "0.40Div");
    EXPECT_EQ(scpi.query("TEMPlate:POSition:MINimum?"), "-0.40Div");

    scpi.set("BUZZER ON");
    scpi.set("GONogo:VIOLation STOP_Beep");
    EXPECT_EQ(scpi.query("GONogo:VIOLation?"), "STOP_BEEP");
    const long pulses = std::stol(OutputsField(scope, "pulses"));
    const long beeps = std::stol(OutputsField(scope, "beeps"));
    scpi.set("GONogo:EXECute ON");
    EXPECT_TRUE(Eventually([&] { return scpi.query("GONogo:EXECute?") == "ON"; }));
    EXPECT_TRUE(Eventually([&] {
        const std::string reply = scpi.query("GONogo:NGCount?");
        const auto counts = Split(reply, ',');
        return counts.size() == 2 && counts[0] == "0" && std::stol(std::string(counts[1])) >= 5;
    }));

    // 0.1 V is 25 codes: far outside the 10 codes of the template.
    scope.sim("glitch CH1 width=2e-6 height=0.1 at=1e-5");
    EXPECT_TRUE(Eventually([&] { return scpi.query("GONogo:EXECute?") == "OFF"; }));
    EXPECT_TRUE(scpi.query("GONogo:NGCount?").starts_with("1,"));
    EXPECT_TRUE(Eventually([&] { return std::stol(OutputsField(scope, "pulses")) == pulses + 1; }));
    EXPECT_TRUE(Eventually([&] { return std::stol(OutputsField(scope, "beeps")) == beeps + 1; }));
    EXPECT_EQ(OutputsField(scope, "passfail"), "0");

    scpi.set("GONogo:SCRipt OFF");
    EXPECT_TRUE(Eventually([&] { return scpi.query("GONogo:SCRipt?") == "OFF"; }));
    EXPECT_EQ(scpi.errorOf("GONogo:CLEar"), -221);
}

// The rows of the screen's left part that hold the result line's dark red ink.
std::vector<int> ResultInkRows(const Picture& picture) {
    std::vector<int> rows;
    for (int y = 280; y < 400; ++y) {
        for (int x = 28; x < 200; ++x) {
            const Rgb pixel = picture.at(x, y);
            if (pixel.red > 100 && pixel.green < 50 && pixel.blue < 50) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

// The result line stays whole above the message window, and moves up over the generator's panel when that appears.
TEST(GoNoGo, TheResultLineStaysClearOfTheMessageWindowAndTheGeneratorPanel) {
    Instrument scope({.script = FlatLine});
    ScpiClient& scpi = scope.scpi();
    StartApplication(scpi);
    scpi.set("GONogo:EXECute ON");
    // The line may still be being drawn: take it once two screenshots in a row agree.
    std::vector<int> low;
    ASSERT_TRUE(Eventually([&] {
        std::vector<int> previous = low;
        low = ResultInkRows(scope.screenshot());
        return !low.empty() && low == previous;
    }));
    constexpr int MessageWindowTop = 361;
    EXPECT_LT(low.back(), MessageWindowTop - 1);

    scpi.set("AWG1:OUTPut:STATe ON");
    std::vector<int> raised;
    EXPECT_TRUE(Eventually([&] {
        raised = ResultInkRows(scope.screenshot());
        // Nothing covers any of it: the same glyphs show as many rows of ink.
        return raised.size() == low.size() && raised.back() < low.front();
    }));
    EXPECT_EQ(raised.size(), low.size());
}

TEST(GoNoGo, AReferenceWhoseFileCouldNotBeWrittenIsNotAMaximumTemplate) {
    // No room for REF1's file: the auto template shows it, but it is not stored.
    Instrument scope({.script = {"signal CH1 dc offset=0 noise=0", "disk internal 100"}});
    ScpiClient& scpi = scope.scpi();
    StartApplication(scpi);
    scope.texts();
    scpi.set("TEMPlate:MODe MAXimum");
    EXPECT_TRUE(scope.shows("Please save REF1 waveform first!"));
    EXPECT_EQ(scpi.query("TEMPlate:MODe?"), "AUTO");
    scpi.set("GONogo:REMote \"from the bench\"");
    EXPECT_EQ(scpi.query("GONogo:REMote?"), "from the bench");
    EXPECT_EQ(scpi.errorOf("GONogo:REMote \"" + std::string(40, 'x') + "\""), -223);
    EXPECT_EQ(scpi.errorOf("GONogo:SHSOURce 16"), -222);
    scpi.set("GONogo:SHSOURce 15");
    EXPECT_EQ(scpi.query("GONogo:SHSOURce?"), "15");
}

// The polarity key on the user pages turns the idle level of the output over at once.
TEST(GoNoGo, ThePolarityKeyInvertsTheIdleOutput) {
    Instrument scope;
    scope.press("ch1 clearmenu ch1 rmenu1 rmenu1 rmenu5 rmenu5 rmenu1 rmenu1 rmenu5 rmenu1");  // the user pages
    ASSERT_TRUE(scope.shows("Pass/Fail Out"));
    ASSERT_TRUE(Eventually([&] { return OutputsField(scope, "passfail") == "0"; }));
    scope.press("rmenu4");
    EXPECT_TRUE(Eventually([&] { return OutputsField(scope, "passfail") == "1"; }));
    scope.press("rmenu4");
    EXPECT_TRUE(Eventually([&] { return OutputsField(scope, "passfail") == "0"; }));
}

}  // namespace
