// The device under test of the bench: its networks and the steady state that they make of the generator's sine.
#include "sim/generator/device_under_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

using namespace sim;
constexpr double Pi = std::numbers::pi;

Network Parsed(std::vector<std::string_view> words) {
    auto network = ParseNetwork(words);
    if (auto* error = std::get_if<std::string>(&network)) ADD_FAILURE() << *error;
    return std::get<Network>(network);
}

TEST(DeviceUnderTest, NetworksHaveTheirAnalyticResponses) {
    const double r = 1000, c = 1e-9, l = 1e-3;
    const double corner = 1 / (2 * Pi * r * c);
    const auto lowpass = Parsed({"lowpass", "r=1000", "c=1e-9"})(corner);
    EXPECT_NEAR(std::abs(lowpass), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(std::arg(lowpass), -Pi / 4, 1e-12);
    EXPECT_NEAR(std::arg(Parsed({"highpass", "r=1000", "c=1e-9"})(corner)), Pi / 4, 1e-12);
    const double resonance = 1 / (2 * Pi * std::sqrt(l * c));
    EXPECT_NEAR(std::abs(Parsed({"rlc", "r=1000", "l=1e-3", "c=1e-9"})(resonance)), 1, 1e-9);
    // A capacitor against 1 kohm at the frequency where its reactance is 1 kohm.
    const auto divider = Parsed({"impedance", "rref=1000", "part=c", "value=1e-9"})(corner);
    EXPECT_NEAR(std::abs(divider), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(std::arg(divider), -Pi / 4, 1e-12);
    const auto lossy = Parsed({"impedance", "rref=100", "part=rl", "value=1e-3", "r=5"})(0);
    EXPECT_NEAR(lossy.real(), 5.0 / 105, 1e-12);
}

TEST(DeviceUnderTest, BadWordsAreRefused) {
    for (const std::vector<std::string_view>& words : {std::vector<std::string_view>{"lowpass", "r=1000"},
                                                       {"rlc", "r=1", "c=1"},
                                                       {"lowpass", "r=-1", "c=1"},
                                                       {"impedance", "rref=1", "part=x", "value=1"},
                                                       {"impedance", "rref=1", "part=r", "value=1", "r=2"},
                                                       {"bandstop", "r=1"},
                                                       {"lowpass", "r=1", "c=1", "q=2"},
                                                       {}}) {
        EXPECT_TRUE(std::holds_alternative<std::string>(ParseNetwork(words))) << words.size();
    }
}

TEST(DeviceUnderTest, SteadyStateScalesAndDelaysTheSine) {
    // One period of a sine of 1 kHz as straight pieces, on an offset of 0.5 V.
    constexpr int Pieces = 400;
    constexpr double Period = 1e-3;
    Shape sine;
    for (int k = 0; k <= Pieces; ++k) {
        const double t = Period * k / Pieces;
        sine.knots.push_back({t, 0.5 + std::sin(2 * Pi * k / Pieces)});
    }
    const Network lowpass = Parsed({"lowpass", "r=1000", "c=159.154943e-9"});  // corner at 1 kHz
    const Shape out = SteadyState(sine, lowpass);
    // The DC gain of a low-pass is 1: the offset passes, the swing is 1/sqrt(2), and the sine is 1/8 period late.
    EXPECT_NEAR(out.knots[0].volts, 0.5 + std::sqrt(0.5) * (sine.knots[0].volts - 0.5), 1e-9);
    EXPECT_NEAR(static_cast<double>(out.origin - sine.origin), Period / 8, 1e-9);
    const Shape blocked = SteadyState(sine, Parsed({"highpass", "r=1000", "c=159.154943e-9"}));
    EXPECT_NEAR(blocked.knots[Pieces / 4].volts, std::sqrt(0.5), 1e-6);  // no offset through the capacitor
    EXPECT_NEAR(static_cast<double>(blocked.origin - sine.origin), -Period / 8, 1e-9);
}

}  // namespace
