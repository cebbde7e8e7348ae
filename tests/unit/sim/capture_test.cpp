// The simulated front end and capture memory.
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <numeric>

#include "base/text.h"
#include "unit/sim/capture_rig.h"

namespace {

using fpga::ControlBit;
using fpga::StatusBit;
namespace io = platform::io;
namespace dvga = platform::dvga;
namespace readout = platform::readout;

// Puts known signals on the bench, captures them through the rig and compares the codes with
// values worked out beforehand. At the starting range 100 mV is 25 codes and 0 V is code 128, so
// 0.1 V reads 153. Small helpers reduce a record to its mean, its spread or its distance from an
// ideal sine, which leaves room for rounding and noise. Each test gets a new fixture, so settings
// last from one capture to the next within a test but not beyond it.
double Mean(const Codes& codes) { return std::accumulate(codes.begin(), codes.end(), 0.0) / codes.size(); }
int Span(const Codes& codes) { return std::ranges::max(codes) - std::ranges::min(codes); }

double Deviation(const Codes& codes) {
    const double mean = Mean(codes);
    double sum = 0;
    for (const int code : codes) sum += (code - mean) * (code - mean);
    return std::sqrt(sum / codes.size());
}

// The rms distance from a sine of `cycles` per sample that rises through its middle at sample `zero`.
double SineError(const Codes& codes, double middle, double amplitude, double cycles, double zero) {
    double sum = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        sum += std::pow(codes[i] - middle - amplitude * std::sin(2 * std::numbers::pi * cycles * (i - zero)), 2);
    }
    return std::sqrt(sum / codes.size());
}

class Capture : public testing::Test, public CaptureRig {
protected:
    Codes autoCapture(Flags<ControlBit> mode = {}, int channel = 0) {
        // Auto sweep lets a record come without a trigger, which steady levels need. The flag
        // stays set for later captures.
        write(fpga::TrigFlags, fpga::TrigFlag::AutoSweep);
        EXPECT_TRUE(captures(mode));
        return samples(channel);
    }
    std::uint32_t header(int base, int word) {
        namespace memory = platform::acq_memory;
        return read(platform::Register<std::uint32_t>{memory::AcqSegHeaders + base * memory::HeaderSize}[word],
                    platform::AcqMemory);
    }
};

TEST_F(Capture, TakesAKnownSignalAtTheProgrammedRateGainAndOffset) {
    bench("signal CH1 sine freq=50e3 vpp=0.4");
    bench("signal CH3 sine freq=50e3 vpp=4 offset=-1 phase=90");
    setRange(2, io::Attenuator::By50, dvga::Gain::Mv20);  // 1 V/div
    // 40 codes take 656 DAC counts, after the integer division.
    setDac(io::StateControl::Ch3Position, DacZero + 40 * 82031 / 5000);
    ASSERT_TRUE(captures());

    EXPECT_EQ(header(0, platform::acq_memory::CentreWord), Centre);
    // 0.2 V of amplitude is 50 codes, and 50 kHz at 100 MSa/s is 2,000 samples a cycle. Rounding
    // to whole codes can by itself be off by 0.5, so 0.55 leaves little for other errors.
    EXPECT_LT(SineError(samples(0), 128, 50, 1 / 2000.0, Centre - 0.5), 0.55);
    // At 1 V/div the offset of -1 V takes 25 codes away, and the lead of 90 degrees puts the rise
    // 500 samples earlier.
    EXPECT_LT(SineError(samples(2), 128 + 40 - 25, 50, 1 / 2000.0, Centre - 0.5 - 500), 0.55);
}

TEST_F(Capture, ThePositionRegistersMoveTheRecordPastTheTrigger) {
    bench("signal CH1 sine freq=3e3 vpp=0.8");
    for (const int shift : {-5000, -1200, 3000, 60'000}) {
        SCOPED_TRACE(shift);
        const int post = std::max(Length / 2 + shift, 4);
        write(fpga::PostTrigger, -post);
        // A shift of 3,000 gives 8,000 samples after the trigger and 2,000 before. At 60,000 the
        // counts are 65,000 and the least allowed here, 4, and the whole record lies after the
        // trigger.
        write(fpga::PreTrigger, -std::max(post - 2 * shift, 4));
        ASSERT_TRUE(captures());
        EXPECT_LT(SineError(samples(0), 128, 100, 3e-5, Centre - shift), 0.55);
    }
}

TEST_F(Capture, DelaysAChannelByNanosecondsAndSamplesOutOfStepWithTheTrigger) {
    bench("signal CH1 sine freq=10e6 vpp=0.8");
    bench("signal CH2 sine freq=10e6 vpp=0.8");
    write(fpga::ClockMode, 0);
    write(fpga::ClockDivider, 1);
    write(fpga::ChannelRegPtrs[1], 25);

    Codes atCentre;
    // The trigger falls at a different place between two samples from record to record, so the
    // lowest and highest code at Centre should lie one sample's rise apart.
    for (int record = 0; record < 40; ++record) {
        ASSERT_TRUE(captures());
        atCentre.push_back(samples(0, Centre, 1)[0]);
    }
    // The sine rises by 6.3 codes from one sample to the next.
    EXPECT_NEAR(std::ranges::min(atCentre), 128, 1);
    EXPECT_NEAR(std::ranges::max(atCentre), 134, 1);
    // 25 ns is a quarter of the 100 ns period, so CH2 is at its trough, 128 - 100, as CH1 crosses
    // the middle. The sine is flat there, so the trigger's place between samples hardly matters.
    EXPECT_NEAR(samples(1, Centre, 1)[0], 28, 2);
}

TEST_F(Capture, ASampleIsTheSameHoweverItIsRead) {
    bench("signal CH1 square freq=77e3 vpp=0.5 noise=0.02");
    const Codes whole = autoCapture();
    bench("signal CH1 off");

    // The thinned read runs over the end of the ring: i = 4 asks for sample 10,242 and must get
    // sample 2. With the signal now off, the codes can only be stored ones.
    const Codes ring = samples(0, 0, 10'240), thinned = samples(0, 10'230, 100, 3);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(thinned[i], ring[(10'230 + 3 * i) % 10'240]);
    Codes byProcessor(Length);
    board.loadBlock(platform::AcqMemory.base, byProcessor);
    EXPECT_EQ(byProcessor, whole);
}

TEST_F(Capture, CouplingBandwidthAndFaultsActOnTheSignal) {
    bench("signal CH1 sine freq=20e6 vpp=0.4 offset=0.1");
    write(fpga::ClockMode, 0);
    EXPECT_NEAR(Mean(autoCapture()), 153, 0.1);
    setSwitch(io::AcCoupled(0), true);
    EXPECT_NEAR(Mean(autoCapture()), 128, 0.1);
    setRange(0, io::Attenuator::By10, dvga::Gain::Mv10, dvga::Bandwidth::MHz20);
    // An amplitude of 50 codes is 35.4 rms, and a 20 MHz limit lowers a 20 MHz sine by the square
    // root of 2, to 25.
    EXPECT_NEAR(Deviation(autoCapture()), 25, 0.1);
    bench("fault CH1 gain=1.1 offset=0.02");
    EXPECT_NEAR(Deviation(autoCapture()), 27.5, 0.1);
    // The fault's 0.02 V is 5 codes, and its gain makes them 5.5. They remain although AC coupling
    // is still on.
    EXPECT_NEAR(Mean(autoCapture()), 133.5, 0.1);
}

TEST_F(Capture, TheMeanResolvesTheCalibrationOutputToAFractionOfACode) {
    bench("signal CH1 cal");
    setDac(io::StateControl::CalOutput, 115 + 1070 + 13);
    // The last 13 counts are worth 13 * 25 / 1,070 = 0.30 of a code, too little for a single
    // sample to show.
    EXPECT_NEAR(Mean(autoCapture()), 153.30, 0.05);
    setSwitch(io::CalLowRange, true);
    // The low range takes 10,900 counts for the 25 codes that took 1,070 before. The negative sum,
    // -10,760, goes out as 0xD5F8.
    setDac(io::StateControl::CalOutput, 140 - 10'900);
    EXPECT_NEAR(Mean(autoCapture()), 103, 0.05);
}

TEST_F(Capture, PeakDetectKeepsAGlitchAndHighResolutionAveragesNoiseAway) {
    bench("signal CH2 pulse freq=3 duty=1e-5 vpp=0.4 offset=0.2");  // 33 ns
    write(fpga::ClockDivider, 20'000);
    // Samples are 100 us apart here, so plain sampling almost surely misses a 33 ns pulse.
    EXPECT_LE(Span(autoCapture({}, 1)), 2);
    EXPECT_NEAR(std::ranges::max(autoCapture(ControlBit::PeakDetect, 1)), 228, 2);
    EXPECT_NEAR(std::ranges::max(samples(1, 1, 1000, 10)), 228, 2);

    bench("signal CH2 square freq=1.2345e6 vpp=0.4 duty=75 noise=0.02");
    EXPECT_GT(Span(autoCapture({}, 1)), 100);
    const Codes averaged = autoCapture(ControlBit::HighResolution, 1);
    EXPECT_LE(Span(averaged), 1);
    // One sample spans about 123 cycles, whose mean is 0.2 * 0.75 - 0.2 * 0.25 = 0.1 V.
    EXPECT_NEAR(Mean(averaged), 153, 0.1);
}

TEST_F(Capture, TheReadoutScalesAndInvertsAStoredRecord) {
    bench("signal CH1 dc offset=0.04");
    autoCapture();
    write(readout::Gain[0], 4 * readout::UnityGain, platform::DispCtrlRegs);
    // 0.04 V lies 10 codes above the middle; the gain of 4 acts about code 128 and makes that 40.
    EXPECT_NEAR(Mean(samples(0)), 168, 0.2);
    write(readout::InvertMask, 1, platform::DispCtrlRegs);
    // -10 is sent as ten bits of two's complement, 1,014. Inversion turns 168 into 88, and the
    // offset takes it down to 68.
    write(readout::Offset[0], -10 & 0x3FF, platform::DispCtrlRegs);
    EXPECT_NEAR(Mean(samples(0)), 68, 0.2);
}

TEST_F(Capture, OneArmFillsThirtyThousandSegmentsAndNotesTheirIntervals) {
    bench("signal CH1 square freq=50e3 vpp=0.4");
    setLength(1000);
    write(fpga::LastSegmentBase, 29'999);
    write(fpga::SegmentSelect, 29'999);
    write(fpga::BurstLength, 29'999);
    command(ControlBit::Arm);
    now += 0.3;
    EXPECT_TRUE(status().test(StatusBit::Busy));
    // A 10 us record ends before the next rising edge, so each 20 us cycle fills one segment: 0.3
    // s / 20 us = 15,000.
    EXPECT_NEAR(read(fpga::SegmentsHeld), 15'000, 1);
    now += 1;
    EXPECT_FALSE(status().test(StatusBit::Busy));
    EXPECT_EQ(read(fpga::SegmentsHeld), 30'000);
    EXPECT_EQ(read(fpga::NewestSegmentBase), 29'999);
    // The interval counts in steps of 4 ns, so 20 us is 5,000.
    EXPECT_EQ(header(12'345, platform::acq_memory::IntervalWord), 5000);
}

// A stored segment is its samples: once the signal it was taken from is gone, it holds them and not the signal, and
// reads as it did when it was taken, whole or thinned.
TEST_F(Capture, StoredSegmentsHoldTheirSamplesAndNotTheSignalsTheyWereTakenFrom) {
    constexpr int Segments = 16;
    setLength(1000);
    write(fpga::LastSegmentBase, Segments - 1);
    write(fpga::SegmentSelect, Segments - 1);
    write(fpga::TrigFlags, fpga::TrigFlag::AutoSweep);
    const auto inUse = [] { return static_cast<double>(mallinfo2().uordblks); };
    const double before = inUse();
    bench("signal CH1 video");  // a signal of many knots, so that it weighs far more than a segment's samples
    ASSERT_TRUE(captures());
    // Its only use is compiled out under the address sanitizer.
    [[maybe_unused]] const double oneSignal = inUse() - before;
    ASSERT_EQ(read(fpga::NewestSegmentBase), 0);
    const Codes whole = segmentSamples(0, 0), thinned = segmentSamples(0, 0, 10, 100, 7);

    for (int segment = 1; segment < Segments; ++segment) {
        // Each segment gets a signal of its own, segment 5 with an offset of 0.05 V. If segments
        // held on to their signals, the heap would grow by about one signal for each.
        bench(Format("signal CH1 video offset=%d.%02d", segment / 100, segment % 100));
        ASSERT_TRUE(captures());
    }
    EXPECT_EQ(read(fpga::SegmentsHeld), Segments);
#ifndef __SANITIZE_ADDRESS__
    // The address sanitizer's allocator keeps no count of the heap in use.
    EXPECT_LT(inUse() - before, 2 * oneSignal) << "one signal weighs " << oneSignal << " bytes";
#endif
    EXPECT_EQ(segmentSamples(0, 0), whole);
    EXPECT_EQ(segmentSamples(0, 0, 10, 100, 7), thinned);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(thinned[i], whole[10 + 7 * i]) << i;
}

// In peak detect a thinned read keeps the least and the greatest of what it skips, of kept codes too.
TEST_F(Capture, AThinnedReadOfAKeptSegmentInPeakDetectKeepsItsPeaks) {
    constexpr int Step = 5;
    setLength(1000);
    write(fpga::LastSegmentBase, 1);
    write(fpga::SegmentSelect, 1);
    write(fpga::TrigFlags, fpga::TrigFlag::AutoSweep);
    bench("signal CH1 video noise=0.01");
    ASSERT_TRUE(captures(ControlBit::PeakDetect));
    bench("signal CH1 video offset=0.1");
    // This record makes segment 0 an older one, which is then read from its kept codes.
    ASSERT_TRUE(captures(ControlBit::PeakDetect));
    ASSERT_EQ(read(fpga::NewestSegmentBase), 1);

    const Codes whole = segmentSamples(0, 0), thinned = segmentSamples(0, 0, 0, 100, Step);
    for (int i = 0; i < 100; ++i) {
        // Outputs go in pairs over 2 * Step codes, the least first: i = 2 and i = 3 both look at
        // codes 10 to 19.
        const auto from = whole.begin() + (i - i % 2) * Step;
        const auto [low, high] = std::minmax_element(from, from + 2 * Step);
        EXPECT_EQ(thinned[i], i % 2 ? *high : *low) << i;
    }
    // A flat record would pass the comparisons above without proving anything.
    EXPECT_NE(Span(thinned), 0);
}

TEST_F(Capture, AnInhibitedChannelKeepsItsRecord) {
    bench("signal CH2 dc offset=0.1");
    autoCapture();
    bench("signal CH2 dc offset=-0.1");
    // Bit 1 stands for CH2. Without it the second capture would read 103.
    write(fpga::ChannelInhibit, 0b10);
    EXPECT_NEAR(Mean(autoCapture({}, 1)), 153, 0.1);
}

TEST_F(Capture, ARecordTakesItsTimeAndForceEndsTheWait) {
    bench("signal CH1 off");
    write(fpga::ClockDivider, 20'000);  // a record lasts a second
    command(ControlBit::Arm);
    now += 0.4;
    // The half second before the trigger is not yet filled, so the capture is not waiting for one.
    EXPECT_EQ(status(), StatusBit::Busy);
    now += 10;
    EXPECT_EQ(status(), StatusBit::Busy | StatusBit::Waiting);
    write(fpga::TrigFlags, fpga::TrigFlag::Force);
    // The forced trigger counts from the write of the flag, and clearing it does not take it back.
    // Half a second of samples is still to come.
    write(fpga::TrigFlags, 0);
    now += 0.49;
    EXPECT_EQ(status(), StatusBit::Busy | StatusBit::Triggered);
    now += 0.02;
    EXPECT_EQ(status(), StatusBit::RecordReady | StatusBit::Triggered);
}

TEST_F(Capture, RunsFreelyUntilHeldOrStopped) {
    sim::LiveFeed feed(board, *capture);
    write(fpga::Control, 0);
    now += 0.001;
    const std::uint64_t first = feed.liveRecord()->serial();

    write(fpga::MemoryHold, 1);
    now += 0.001;
    EXPECT_EQ(feed.liveRecord()->serial(), first);
    write(fpga::MemoryHold, 0);
    // The clock has not moved since the release, so the newer record is owed to the time spent
    // under the hold.
    EXPECT_GT(feed.liveRecord()->serial(), first);

    Codes live(Length);
    // The live record counts from the trigger, so -5,000 is the sample that a memory read calls 0.
    feed.liveRecord()->samples(0, -Length / 2, 1, live);
    command(ControlBit::Stop);
    now += 1;
    EXPECT_EQ(feed.liveRecord(), nullptr);
    EXPECT_EQ(samples(0), live);
}

TEST_F(Capture, ARollWritesItsRingInRealTimeAndKeepsThePast) {
    bench("signal CH1 dc offset=0.1");
    write(fpga::ClockDivider, 200'000);  // 1000 samples a second
    command(ControlBit::Roll | ControlBit::Arm);
    // The extra half millisecond keeps the reading between two samples, away from a boundary.
    now += 10.0005;
    EXPECT_EQ(read(fpga::WritePosition), 10'000);
    bench("signal CH1 dc offset=-0.1");
    now += 1.0005;
    EXPECT_EQ(read(fpga::WritePosition), 11'000 - 10'240);
    EXPECT_NEAR(Mean(samples(0, 9000, 1000)), 153, 0.1);
    // Samples 10,000 to 10,999 run over the end of the ring into its first 760 places.
    EXPECT_NEAR(Mean(samples(0, 10'000, 1000)), 103, 0.1);
}

TEST_F(Capture, PlaysAFileInALoop) {
    const auto path = std::filesystem::temp_directory_path() / ("dso-signal-" + std::to_string(getpid()));
    const std::array volts{0.0f, 0.2f, 0.2f, -0.4f};
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // bench opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(volts.data()), sizeof volts);
    bench("signal CH1 file rate=100e3 path=" + path.string());
    std::filesystem::remove(path);

    ASSERT_TRUE(captures());
    const Codes codes = samples(0, Centre, 9, 500);
    // A point lasts 1,000 samples, so every second value falls halfway between two points, on a
    // straight line: 0.2 V to -0.4 V passes -0.1 V, code 103. The ninth value starts the loop
    // again.
    const std::array expected{128, 153, 178, 178, 178, 103, 28, 78, 128};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(codes[i], expected[i], 1) << i;
}

TEST_F(Capture, RefusesAMalformedSignalWithAReasonAndKeepsTheOldOne) {
    bench("signal CH1 dc offset=0.1");
    for (const char* command :
         {"signal", "signal CH5 sine", "signal EXT sine", "signal CH1", "signal CH1 saw", "signal CH1 sine freq=0",
          "signal CH1 sine freq=nan", "signal CH1 sine hz=1", "signal CH1 sine vpp", "signal CH1 square duty=100",
          "signal CH1 file rate=1 path=/nowhere", "signal CH1 file rate=1 path=/dev/zero", "fault CH1 gain=0"}) {
        const sim::Reply reply = board.execute(command);
        EXPECT_TRUE(!reply.ok && !reply.text.empty()) << command;
    }
    // 153 is still the 0.1 V set at the start, so no refused command has touched the signal.
    EXPECT_NEAR(Mean(autoCapture()), 153, 0.1);
}

}  // namespace
