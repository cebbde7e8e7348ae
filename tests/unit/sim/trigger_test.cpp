// The simulated trigger logic: each type fires on its event, at the right place, and not on a near miss.
#include <algorithm>
#include <functional>

#include "unit/sim/capture_rig.h"

namespace {

using fpga::Comparison;
using fpga::TrigEdge;
using fpga::TrigMode;
using Program = std::function<void(CaptureRig&)>;

// The signals swing by 0.4 V around 0 V.
constexpr int Low = 78, Middle = 128, High = 178;

// Returns a closure that holds copies of the arguments, so a table row can be built before its rig
// exists. It loads no bitstream and leaves the trigger type as a new rig has it. The hysteresis is
// in the same codes as the level: with level 98 and hysteresis 25 a signal resting at 78 is only
// 20 codes below, so its rise does not count.
Program Edge(TrigEdge slope, int level = Middle, int hysteresis = 10) {
    return [=](CaptureRig& rig) {
        rig.write(fpga::TrigSlope, slope);
        rig.write(fpga::TrigLevel[0], level);
        rig.write(fpga::TrigHysteresis[0], hysteresis);
    };
}

// Only the filter registers are written, so type, slope and level stay as a new rig has them. With
// the high pass a sine offset by 0.25 V, centred near code 191, fires as it passes its own centre
// and not code 128.
Program Filtered(fpga::TrigFilter filter, std::uint32_t coefficient) {
    return [=](CaptureRig& rig) {
        rig.write(fpga::TrigFilterMode, filter);
        rig.write(fpga::TrigFilterCoefficient, coefficient);
        rig.write(fpga::TrigFilterCentre, Middle);
    };
}

// The runt and rise/fall levels lie at 20 % and 80 %.
Program Timed(TrigMode mode, TrigEdge slope, Comparison comparison, int time, int window = 0) {
    // Times are in nanoseconds: the 2 us pulse is wider than 1990 but not than 2010. The window
    // matters to Inside and Outside; 1790 with a window of 200 reaches only to 1990 and so misses
    // the pulse.
    return [=](CaptureRig& rig) {
        rig.loadBitstream(mode == TrigMode::PulseWidth ? "pwt" : mode == TrigMode::Runt ? "runt" : "slew");
        rig.write(fpga::TrigType, mode);
        rig.write(fpga::TrigSlope, slope);
        // The mask sets the whole time-qualified field beside the comparison, in one write to the
        // register they share.
        rig.write(fpga::TrigCondition, Index(comparison) | fpga::TimeQualifiedField.mask());
        rig.write(fpga::TrigPulseTime, time);
        rig.write(fpga::TrigPulseWindow, window);
        // Pulse width is measured at the single level a new rig starts with; runt and rise/fall
        // need the pair below.
        if (mode == TrigMode::PulseWidth) return;
        // The low and high codes are 100 apart, so 80 % is 78 + 80 = 158 and 20 % is 78 + 20 = 98.
        // A runt topping out at 128 passes the lower level but never the upper one.
        rig.write(fpga::TrigLevel[0], 158);
        rig.write(fpga::TrigSecondLevel[0], 98);
    };
}

Program Timeout(fpga::TimeoutLevel level, int time) {
    return [=](CaptureRig& rig) {
        rig.loadBitstream("time");
        rig.write(fpga::TrigType, TrigMode::Timeout);
        rig.write(fpga::TrigTimeoutLevel, level);
        rig.write(fpga::TrigTimeoutRange, 1);
        // The register counts steps of 4 ns, so 1500 ns is written as 375. The division drops any
        // remainder; use multiples of 4.
        rig.write(fpga::TrigTimeout, time / 4);
    };
}

// The second stage is CH2, which rises 0.25, 1.25 ... us after CH1 does.
Program Delay(std::uint32_t mode, int count, std::string second = "square freq=1e6 vpp=0.4 phase=-90") {
    // The count is a number of events in mode 0 and nanoseconds with DelayByTime. The third CH2
    // rise comes 2.25 us after the CH1 edge, which puts that edge at sample -225. After a time of
    // 4000 the next CH2 rise is at 4.25 us, so the edge lies at -425.
    return [=](CaptureRig& rig) {
        rig.bench("signal CH2 " + second);
        rig.loadBitstream("ab");
        rig.write(fpga::TrigType, TrigMode::Delay);
        // Shifting 1 into the second source field picks CH2 there and leaves the lower bits 0,
        // which keeps CH1 as the first source.
        rig.write(fpga::TrigSelect, 1 << fpga::TrigSourceB.shift);
        rig.write(fpga::TrigDelayMode, mode);
        rig.write(fpga::TrigDelayCount, count);
    };
}

// A sample, counted from the trigger in steps of 10 ns, and its code.
struct Landmark {
    // Landmarks beside a steep edge stay a sample or two away from it, such as -2 and 1, because a
    // sample on the edge itself could have either code.
    int sample;
    int code;
};

struct Case {
    const char* what;
    std::string signal;
    Program program;
    std::vector<Landmark> landmarks;  // none: it must not fire
};

TEST(SimTrigger, FiresOnItsEventAndNotOnANearMiss) {
    using enum TrigEdge;
    using enum Comparison;
    const std::string pulse = "pulse freq=100e3 duty=20", runt = "runt freq=100e3";  // 2 us and 5 us
    const std::string ramp = "triangle freq=100e3 duty=25";                          // 1.5 us up, 4.5 us down
    // Most timed rows come in pairs with limits just either side of the true duration, so an error
    // of a few samples fails one of them. Where the limit is 4 ns, time cannot be what holds the
    // trigger back: only the sign or the absence of a runt can.
    const Case cases[] = {
        {"rising", pulse, Edge(Rising), {{-2, Low}, {1, High}}},
        {"falling", pulse, Edge(Falling), {{-2, High}, {1, Low}}},
        {"at a level", "sine freq=10e3", Edge(Falling, 160), {{0, 160}, {500, 147}}},
        {"level above the signal", pulse, Edge(Either, High + 1), {}},
        {"within the hysteresis", pulse, Edge(Rising, Low + 20, 25), {}},
        {"off the level", "sine offset=0.25", Edge(Rising), {}},
        {"AC coupled", "sine freq=100e3 offset=0.25", Filtered(fpga::TrigFilter::HighPass, 17), {{0, 191}, {250, 240}}},
        {"HF rejected", "sine freq=5e6", Filtered(fpga::TrigFilter::LowPass, 117857), {}},
        {"LF rejected", "sine freq=1e3", Filtered(fpga::TrigFilter::HighPass, 117857), {}},
        {"wider", pulse, Timed(TrigMode::PulseWidth, Rising, More, 1990), {{-202, Low}, {-198, High}, {1, Low}}},
        {"not wider", pulse, Timed(TrigMode::PulseWidth, Rising, More, 2010), {}},
        {"narrower gap", pulse, Timed(TrigMode::PulseWidth, Falling, Less, 8010), {{-2, Low}, {1, High}}},
        {"not narrower", pulse, Timed(TrigMode::PulseWidth, Falling, Less, 7990), {}},
        {"equal", pulse, Timed(TrigMode::PulseWidth, Rising, Inside, 1900, 200), {{-2, High}, {1, Low}}},
        {"not equal", pulse, Timed(TrigMode::PulseWidth, Rising, Inside, 1790, 200), {}},
        {"not unequal", pulse, Timed(TrigMode::PulseWidth, Rising, Outside, 1900, 200), {}},
        {"runt", runt, Timed(TrigMode::Runt, Falling, More, 4900), {{-250, Middle}, {2, Low}, {750, High}}},
        {"runt too short", runt, Timed(TrigMode::Runt, Falling, More, 5100), {}},
        {"runt of the other sign", runt, Timed(TrigMode::Runt, Rising, More, 4), {}},
        {"no runt", pulse, Timed(TrigMode::Runt, Either, More, 4), {}},
        {"fast rise", ramp, Timed(TrigMode::RiseFall, Rising, Less, 1520), {{-150, 98}, {0, 158}}},
        {"rise too slow", ramp, Timed(TrigMode::RiseFall, Rising, Less, 1480), {}},
        {"slow fall", ramp, Timed(TrigMode::RiseFall, Either, More, 4480), {{-450, 158}, {0, 98}}},
        {"stays high", pulse, Timeout(fpga::TimeoutLevel::High, 1500), {{-152, Low}, {-148, High}}},
        {"not for so long", pulse, Timeout(fpga::TimeoutLevel::High, 2020), {}},
        {"stays low", pulse, Timeout(fpga::TimeoutLevel::Either, 3000), {{-302, High}, {-298, Low}}},
        {"third event", pulse, Delay(0, 3), {{-227, Low}, {-223, High}}},
        {"after a time", pulse, Delay(fpga::DelayByTime, 4000), {{-427, Low}, {-423, High}}},
        {"no second event", pulse, Delay(0, 1, "off"), {}},
        {"no bitstream", pulse, [](CaptureRig& rig) { rig.write(fpga::TrigType, TrigMode::Timeout); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each row keeps registers, bitstream and CH2 signal from leaking into the
        // next.
        CaptureRig rig;
        rig.bench("signal CH1 " + c.signal + " vpp=0.4");
        c.program(rig);
        // Three records show that the trigger repeats at the same place, or stays silent, and was
        // not right just once. A failed assertion here ends the whole test, so later rows are not
        // run.
        for (int record = 0; record < 3; ++record) {
            ASSERT_EQ(rig.captures(), !c.landmarks.empty());
            for (const auto& [sample, code] : c.landmarks) {
                EXPECT_NEAR(rig.samples(0, CaptureRig::Centre + sample, 1)[0], code, 2) << "sample " << sample;
            }
        }
    }
}

TEST(SimTrigger, HoldoffLocksOntoOnePulseOfAPattern) {
    // Of three tall pulses and a runt, only the first tall one follows a gap of two periods.
    CaptureRig rig;
    rig.bench("signal CH1 runt freq=100e3 vpp=0.4");
    rig.write(fpga::TrigLevel[0], 150);
    rig.write(fpga::TrigHoldoff, 32'000);
    Codes first;
    for (int record = 0; record < 10; ++record) {
        ASSERT_TRUE(rig.captures());
        // Reads one code from each of four successive pulses: 1000 samples are one 10 us period,
        // and 250 samples is the middle of a 5 us pulse.
        Codes tops = rig.samples(0, CaptureRig::Centre + 250, 4, 1000);
        // Reduces each top to 1 for a tall pulse and 0 for a runt, which only reaches 128. The
        // four flags then tell which pulse of the pattern fired.
        for (auto& top : tops) top = top > 150;
        if (first.empty()) first = tops;
        EXPECT_EQ(tops, first);
    }
}

// The rig is a base of the fixture, so each test gets its own and calls it directly. Registers and
// signals last from one syncWidth call to the next within a test.
class SimVideoTrigger : public testing::Test, public CaptureRig {
protected:
    // The width in microseconds of the sync pulse that begins at the trigger; 0 when it does not fire.
    double syncWidth(fpga::VideoSystem system, fpga::VideoMode mode, int line, bool positive = false) {
        loadBitstream("video");
        write(fpga::TrigType, TrigMode::Video);
        write(fpga::TrigSelect, positive << fpga::TrigVideoPositive.shift);
        // The shift binds tighter than the |, so only the mode is moved up into its field.
        write(fpga::TrigVideoFormat, Index(system) | Index(mode) << fpga::VideoModeField.shift);
        write(fpga::TrigVideoLine, line);
        if (!captures()) return 0;
        const Codes codes = samples(0, Centre, Length / 2);
        // The first 10 samples are skipped so that the leading edge is not taken for the end of
        // the pulse. The end is where the code has moved more than 15 from the sync level: below
        // 163 for positive sync, above 93 for negative. At 100 samples per microsecond, 470
        // samples give 4.7.
        const auto end = std::find_if(codes.begin() + 10, codes.end(),
                                      [&](int code) { return positive ? code < High - 15 : code > Low + 15; });
        return static_cast<double>(end - codes.begin()) / 100;
    }
};

TEST_F(SimVideoTrigger, CountsLinesThroughBothFields) {
    using enum fpga::VideoSystem;
    constexpr double Equalizing = 2.35, Broad = 27.1, Normal = 4.7;
    bench("signal CH1 video vpp=0.4");
    for (const auto& [line, width] : {std::pair{3, Equalizing},
                                      {4, Broad},
                                      {6, Broad},
                                      {7, Equalizing},
                                      {10, Normal},
                                      {263, Normal},
                                      {266, Equalizing},
                                      {267, Broad},
                                      {525, Normal},
                                      {526, 0}}) {
        EXPECT_NEAR(syncWidth(Ntsc, fpga::VideoMode::OneLine, line), width, 0.1) << "line " << line;
    }
    EXPECT_NEAR(syncWidth(Ntsc, fpga::VideoMode::AllFields, 0), Broad, 0.1);
    EXPECT_GT(syncWidth(Ntsc, fpga::VideoMode::AllLines, 0), 0);
}

TEST_F(SimVideoTrigger, FiresOnlyOnItsOwnStandardAndPolarity) {
    // The order must match the VideoSystem enumerators from Ntsc on, because the same index picks
    // the name and the system.
    const std::array names{"ntsc", "pal", "480p", "576p", "720p", "1080i", "1080p"};
    for (int signal = 0; signal < std::ssize(names); ++signal) {
        bench(std::string("signal CH1 video vpp=0.4 sync=positive standard=") + names[signal]);
        for (int system = 0; system < std::ssize(names); ++system) {
            EXPECT_EQ(syncWidth(Nth(fpga::VideoSystem::Ntsc, system), fpga::VideoMode::OneLine, 100, true) > 0,
                      system == signal)
                << names[signal] << " as " << names[system];
        }
        // The right standard with the opposite polarity must not fire, even when any line would
        // do.
        EXPECT_EQ(syncWidth(Nth(fpga::VideoSystem::Ntsc, signal), fpga::VideoMode::AllLines, 0), 0) << names[signal];
    }
}

TEST(SimTrigger, TheExternalInputAndTheMainsAreSources) {
    CaptureRig rig(2);
    rig.bench("signal CH1 triangle freq=5e3 vpp=0.8");
    // EXT gets the same triangle as CH1, so the CH1 code at the trigger shows the voltage at which
    // EXT fired. At 0.2 V that is 128 + 50 = 178.
    rig.bench("signal EXT triangle freq=5e3 vpp=0.8");
    rig.write(fpga::TrigSelect, fpga::TrigSourceExt);
    rig.setSwitch(platform::io::ExtDcCoupled, true);
    rig.setDac(platform::io::StateControl::ExtLevel, 289);
    rig.setDac(platform::io::StateControl::ExtPosition, 300);  // 0.2 V
    ASSERT_TRUE(rig.captures());
    EXPECT_NEAR(rig.samples(0, CaptureRig::Centre, 1)[0], High, 1);
    rig.setDac(platform::io::StateControl::ExtPosition, 610);
    EXPECT_FALSE(rig.captures());

    // With a phase of 90 degrees the crest of CH1 falls on the mains trigger, so the centre sample
    // is High.
    rig.bench("signal CH1 sine freq=50 vpp=0.4 phase=90");
    rig.write(fpga::TrigSelect, fpga::TrigSourceLine);
    ASSERT_TRUE(rig.captures());
    EXPECT_NEAR(rig.samples(0, CaptureRig::Centre, 1)[0], High, 1);
    // One period of 50 Hz is 20 ms, counted here in nanoseconds.
    EXPECT_EQ(rig.read(fpga::CounterPeriod), 20'000'000);
}

}  // namespace
