// The generator's driver on the simulated board: settings drawn at random, programmed through the registers, and what
// the outputs then play, as the board's counter and its sources see it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/text.h"
#include "scope/awg/awg_driver.h"
#include "scope/awg/awg_limits.h"
#include "scope/hw/presence.h"
#include "sim/generator/generator.h"
#include "unit/sim/capture_rig.h"

namespace {

using platform::dvga::Gain;
using platform::io::Attenuator;

// The fixture puts a simulated generator on the rig's board and installs that board for the
// driver, so a test can set the driver's settings, call Awg_ApplyReset and then read back the
// generator's plan or count the signal on CH1.
class GeneratorRig : public testing::Test {
protected:
    GeneratorRig() {
        // The generator reads the time through the callback, so a test moves it on by changing
        // rig.now.
        generator = &rig.board.add<sim::WaveformGenerator>(rig.board, *rig.capture, [this] { return rig.now; });
        platform::InstallBoard(rig.board);
        // The settings are global and outlive a test, so each one starts from the defaults.
        AwgSettingsBlock = AwgDefaultSettings;
        for (int output = 0; output < AwgOutputCount; ++output) Awg_ClearArbTable(output);
    }

    // The counter, on CH1, at a range and level that suit a signal of this swing and middle.
    double countedFrequency(double vpp, double middle) {
        struct Range {
            Attenuator attenuator;
            Gain gain;
            double voltsPerDivision;
        };
        // Volts per division are the attenuation times the gain step, as 10 x 20 mV = 0.2 V. The
        // order from small to large matters, because the search below takes the first range that
        // fits.
        constexpr Range Ranges[]{{Attenuator::By1, Gain::Mv40, 0.04},
                                 {Attenuator::By10, Gain::Mv20, 0.2},
                                 {Attenuator::By10, Gain::Mv40, 0.4},
                                 {Attenuator::By50, Gain::Mv20, 1},
                                 {Attenuator::By50, Gain::Mv40, 2}};
        const Range* range = &Ranges[4];
        for (const Range& r : Ranges) {
            // The farthest peak must stay within 4.5 divisions of 0 V. A swing of 1 V about 0.5 V
            // peaks at 1 V: too much for 0.2 V/div (0.9 V), but it fits 0.4 V/div (1.8 V). If
            // nothing fits, 2 V/div stays.
            if (std::abs(middle) + vpp / 2 < 4.5 * r.voltsPerDivision) {
                range = &r;
                break;
            }
        }
        rig.setRange(0, range->attenuator, range->gain);
        // The level is a code with 0 V at 128 and 25 codes a division: a middle of 0.5 V at 0.4
        // V/div gives 128 + 31.25, rounded to 159.
        rig.write(fpga::TrigLevel[0], std::lround(128 + middle * 25 / range->voltsPerDivision));
        rig.write(fpga::TrigHysteresis[0], 2);
        const double edges = rig.read(fpga::CounterEdges), gate = rig.read(fpga::CounterGate);
        // The gate time is in nanoseconds. A gate of zero gives 0 Hz, which fails the caller's
        // comparison instead of dividing by zero.
        return gate > 0 ? edges * 1e9 / gate : 0;
    }

    CaptureRig rig;
    sim::WaveformGenerator* generator = nullptr;
};

struct Drawn {
    AwgWaveform waveform;
    double frequency;
    bool fiftyOhms;
    float amplitude, offset, phase, duty, symmetry;
};

// Besides returning the values, this writes the waveform and the load into the output's settings,
// since the limits asked for below are given only the output's number. Apply does not set these
// two.
Drawn Draw(std::mt19937& random, int output) {
    constexpr AwgWaveform Shapes[]{AwgWaveform::Sine, AwgWaveform::Square, AwgWaveform::Pulse, AwgWaveform::Ramp};
    const auto uniform = [&](double low, double high) { return std::uniform_real_distribution(low, high)(random); };
    Drawn d{};
    d.waveform = Shapes[random() % 4];
    Awg_Output(output).waveform = static_cast<std::uint8_t>(d.waveform);
    d.fiftyOhms = random() % 2 == 0;
    Awg_Output(output).highImpedance = d.fiftyOhms ? 0 : 1;
    // The counter gates for at most a second, so it needs a few periods.
    d.frequency = std::exp(uniform(std::log(3.0), std::log(std::min(Awg_FrequencyLimit(output, true), 5e6))));
    Awg_RoundToDigitsDouble(d.frequency, 6);
    const float most = Awg_MaxAmplitude(output);
    d.amplitude = static_cast<float>(uniform(0.1 * most, 0.8 * most));
    Awg_RoundToDigits(d.amplitude, 3);
    // Keeps the offset plus half the amplitude within half of the largest amplitude: with 10 V at
    // most and 4 Vpp drawn, the offset lies within 3 V either way. It uses the amplitude as
    // already rounded.
    d.offset = static_cast<float>(uniform(-1, 1) * (most - d.amplitude) / 2);
    Awg_RoundToDigits(d.offset, 3);
    d.phase = static_cast<float>(std::trunc(uniform(-180, 180) * 10) / 10);
    d.duty = static_cast<float>(std::round(uniform(20, 80)));
    d.symmetry = static_cast<float>(std::round(uniform(10, 90)));
    return d;
}

// Changes the settings only; the outputs follow at the next Awg_ApplyReset. The output must
// already hold the waveform and load that the values were drawn for.
void Apply(const Drawn& d, int output) {
    AwgChannelSettings& s = Awg_Output(output);
    s.on = 1;
    s.frequency = d.frequency;
    s.amplitude = d.amplitude;
    s.offset = d.offset;
    s.phase = d.phase;
    s.duty = d.duty;
    s.symmetry = d.symmetry;
}

TEST_F(GeneratorRig, EachOutputPlaysWhatItsSettingsSay) {
    std::mt19937 random(20261229);
    for (int trial = 0; trial < 24; ++trial) {
        const int output = trial % 2;
        const Drawn d = Draw(random, output);
        Apply(d, output);
        Awg_ApplyReset();
        // The wire's load has to match the load setting, because the amplitude and offset are
        // meant as the voltages across that load.
        rig.bench(Format("wire GEN%d CH1 load=%s", output + 1, d.fiftyOhms ? "50" : "high"));
        const std::string what =
            Format("trial %d: waveform %d at %.6f Hz, %.3f Vpp %+.3f V into %s", trial, static_cast<int>(d.waveform),
                   d.frequency, d.amplitude, d.offset, d.fiftyOhms ? "50 ohms" : "high");

        const sim::GeneratorPlan plan = generator->plan(output);
        ASSERT_TRUE(plan.enabled && plan.running) << what;
        // Points per second over points per period: 1000 points played at 1 MHz make 1 kHz.
        const double played = plan.carrierRate / static_cast<double>(plan.carrier.size());
        EXPECT_NEAR(played / d.frequency, 1, 1e-6) << what;

        // What the input sees, as the source makes it into the wire's load.
        const double share = d.fiftyOhms ? 0.5 : 1;
        // The shape holds the source's open voltage, of which a 50 ohm load gets half: 4 Vpp at
        // the source is 2 Vpp at the input.
        const sim::VoltRange range = sim::RangeOf(sim::GeneratorShape(plan));
        const double vpp = (range.high - range.low) * share, middle = (range.high + range.low) / 2 * share;
        EXPECT_NEAR(vpp, d.amplitude, 0.01 * d.amplitude) << what;
        // The extra millivolt leaves some room when the amplitude is small.
        EXPECT_NEAR(middle, d.offset, 0.01 * d.amplitude + 1e-3) << what;
        EXPECT_NEAR(countedFrequency(vpp, middle) / d.frequency, 1, 1e-6) << what;
    }
}

TEST_F(GeneratorRig, TheOutputsHoldTheirPhaseDifference) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 8; ++trial) {
        const Drawn first = Draw(random, 0);
        Drawn second = first;
        second.phase = static_cast<float>(std::trunc(std::uniform_real_distribution(-180.0, 180.0)(random) * 10) / 10);
        // Draw prepared output 0 only, so the waveform and load are copied by hand.
        Awg_Output(1).waveform = Awg_Output(0).waveform;
        Awg_Output(1).highImpedance = Awg_Output(0).highImpedance;
        Apply(first, 0);
        Apply(second, 1);
        Awg_ApplyReset();
        rig.now += 0.5;

        const sim::GeneratorPlan one = generator->plan(0), two = generator->plan(1);
        // The origins below can be compared only if both outputs started together.
        ASSERT_EQ(one.start, two.start);
        const sim::Shape a = sim::GeneratorShape(one), b = sim::GeneratorShape(two);
        // The distance between the origins as a part of the period, in degrees, folded into -180
        // to 180: three quarters of a period becomes -90.
        const double lead = std::remainder(static_cast<double>(a.origin - b.origin) / a.period() * 360, 360);
        // Folded again, since the set phases can differ by up to 360 degrees: a lead of 170
        // matches a difference of -190.
        EXPECT_NEAR(std::remainder(lead - (second.phase - first.phase), 360), 0, 1)
            << "trial " << trial << " at " << first.frequency << " Hz";
    }
}

// Rising passes through the middle in one period of a shape: whole carrier periods, whatever modulates them.
int RisingPasses(const sim::Shape& shape, double middle) {
    int passes = 0;
    for (std::size_t i = 1; i < shape.knots.size(); ++i) {
        // With < on one side and >= on the other, a knot exactly on the middle counts once: -1, 0,
        // 1 V about 0 V is one pass. A pass between the last knot and the first of the next period
        // is not counted.
        if (shape.knots[i - 1].volts < middle && shape.knots[i].volts >= middle) ++passes;
    }
    return passes;
}

// Each case modulates a 1 kHz carrier; the shape must then last one modulation period and hold the
// expected number of carrier periods.
TEST_F(GeneratorRig, FrequencyShiftSweepAndFrequencyModulationMoveTheCarrier) {
    struct Case {
        const char* what;
        void (*set)(AwgChannelSettings&);
        double period;   // s, of the modulation
        double periods;  // of the carrier in it
    };
    const Case cases[]{
        // Half of each 0.1 s at 1 kHz and half at the 2 kHz hop.
        {"FSK",
         [](AwgChannelSettings& s) {
             s.modulation = {
                 .on = 1, .type = static_cast<std::uint8_t>(AwgModType::Fsk), .fskHopFrequency = 2000, .fskRate = 10};
         },
         0.1, 150},
        // From 100 Hz to 1 kHz in a second: 550 periods on average.
        {"linear sweep",
         [](AwgChannelSettings& s) {
             // Span and centre repeat what start and stop say, so they must agree: 1000 - 100 =
             // 900 and (100 + 1000) / 2 = 550.
             s.sweep = {.on = 1, .start = 100, .stop = 1000, .time = 1, .span = 900, .centre = 550};
         },
         1, 550},
        // The same sweep the other way down.
        {"downward sweep",
         [](AwgChannelSettings& s) {
             s.sweep = {.on = 1, .start = 1000, .stop = 100, .time = 1, .span = -900, .centre = 550};
         },
         1, 550},
        // A sine FM keeps the carrier's frequency on average.
        {"FM",
         [](AwgChannelSettings& s) {
             s.modulation = {
                 .on = 1, .type = static_cast<std::uint8_t>(AwgModType::Fm), .fmFrequency = 10, .fmDeviation = 500};
         },
         0.1, 100},
    };
    for (const Case& c : cases) {
        // Clears the modulation or sweep that the case before switched on.
        AwgSettingsBlock = AwgDefaultSettings;
        AwgChannelSettings& s = Awg_Output(0);
        s.on = 1;
        s.frequency = 1000;
        c.set(s);
        Awg_ApplyReset();
        const sim::Shape shape = sim::GeneratorShape(generator->plan(0));
        EXPECT_NEAR(shape.period(), c.period, c.period * 1e-3) << c.what;
        // The allowance of two covers passes lost at the ends of the shape. For FSK it gives 150
        // within 5, so a carrier that stayed at 1 kHz, with 100 periods, would fail.
        EXPECT_NEAR(RisingPasses(shape, 0), c.periods, 0.02 * c.periods + 2) << c.what;
    }
}

TEST_F(GeneratorRig, AnOutputThatIsOffGivesNothing) {
    Awg_Output(0).on = 0;
    Awg_ApplyReset();
    rig.bench("wire GEN1 CH1");
    const sim::VoltRange range = sim::RangeOf(sim::GeneratorShape(generator->plan(0)));
    // Both ends must be exactly 0 V, so a steady offset would fail as well as a swing.
    EXPECT_EQ(range.low, 0);
    EXPECT_EQ(range.high, 0);
}

}  // namespace
