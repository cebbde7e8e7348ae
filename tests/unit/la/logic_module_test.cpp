// The logic-analyzer module of the simulated board, worked through its registers alone.
#include "sim/logic/logic_module.h"

#include <gtest/gtest.h>

#include <random>

#include "base/text.h"
#include "platform/board/la_registers.h"
#include "sim/logic/digital_display.h"
#include "unit/sim/capture_rig.h"

namespace {

namespace la = platform::la;
namespace periph = platform::periph;

// A capture rig with the module and a sixteen-channel probe in place, ready to capture: probe
// enabled, digital capture on, the module's own skew cancelled and each pod at 1.4 V. Tests add
// their signals and change only what they examine.
class ModuleRig : public CaptureRig {
public:
    ModuleRig() {
        module = &board.add<sim::LogicModule>(board, *capture);
        sim::AddLogicCommands(board, *module);
        bench("probe insert 16");
        write(la::ProbeBusControl, la::ProbeEnable, platform::PeriphRegs);
        write(periph::ModuleChannelEnable, la::DigitalCaptureOn, platform::PeriphRegs);
        // With the module's own skew taken out, digital sample i belongs to the same moment as
        // analog sample i. A test that shifts the delay further has to start from this value, not
        // from zero.
        write(la::CoarseDelay, -la::ModuleOwnSkewSteps, platform::PeriphRegs);
        // The thresholds travel over the probe's bus, so this comes after the probe has been
        // inserted and enabled.
        for (int pod = 0; pod < la::Pods; ++pod) setThreshold(pod, 1.4);
    }

    // Through the pod's converter on the probe's bus.
    bool setThreshold(int pod, double volts) {
        // The code is offset binary with 2048 for 0 V. It has to stay within 0 to 4095, because
        // its bits from 8 up share a byte with the command.
        const auto code = static_cast<std::uint32_t>(std::lround(volts * la::ThresholdCodesPerVolt) + 2048);
        write(la::ProbeBusCount, 4, platform::PeriphRegs);
        // Four bytes, the lowest sent first: the converter's address, the output for this pod, the
        // command with the code's upper bits, and the code's low byte. The two pods on one bus
        // differ only in the selector.
        write(la::ProbeBusData,
              la::ThresholdDacAddress | std::uint32_t{la::ThresholdDacSelector[pod % 2]} << 8 |
                  (la::ThresholdDacCommand | code >> 8) << 16 | (code & 0xFF) << 24,
              platform::PeriphRegs);
        // The start is written last, since it sends what the count and data registers hold by
        // then. Pods 0 and 1 are on the first bus, pods 2 and 3 on the second.
        write(la::ProbeBusControl, la::ProbeBusStart[pod / 2], platform::PeriphRegs);
        // The error bit tells whether the probe answered, so a pod whose bus is not there gives
        // false.
        return !(read(la::ProbeBusControl, platform::PeriphRegs) & la::ProbeBusError);
    }

    // The newest record's samples through the data port.
    std::vector<std::uint16_t> digital(int count, int first = 0, int step = 1) {
        // The register counts in blocks, so it is multiplied up to a sample address before the
        // offset is added. Start and step are in place before the read is enabled.
        const std::int64_t base = std::int64_t{read(fpga::NewestSegmentBase)} * fpga::BlockSize;
        write(la::ReadStart, static_cast<std::uint32_t>(base + first), platform::PeriphRegs);
        write(la::ReadStep, step, platform::PeriphRegs);
        write(la::ReadEnable, 1, platform::PeriphRegs);
        std::vector<std::uint16_t> samples;
        // One word of the port carries two samples, the earlier in the low half, so an odd count
        // loses its last sample. The words read must also fit in one burst, as the port gives 0
        // after that.
        for (int i = 0; i < count / 2; ++i) {
            const std::uint32_t pair = read(la::DataPort, platform::PeriphRegs);
            samples.push_back(static_cast<std::uint16_t>(pair));
            samples.push_back(static_cast<std::uint16_t>(pair >> 16));
        }
        // Ending the burst lets the next call begin at its own start address. The record stays as
        // it is, so a test can read it again under other settings.
        write(la::ReadEnable, 0, platform::PeriphRegs);
        return samples;
    }

    // Kept for tests that question the module directly instead of through its registers.
    sim::LogicModule* module;
};

// Takes one bit out of each sample as 0 or 1. The bit is a place in the sample word, which is the
// channel's number only while the bit assignment is the plain one.
std::vector<int> Bit(const std::vector<std::uint16_t>& samples, int bit) {
    std::vector<int> levels;
    for (const std::uint16_t sample : samples) levels.push_back(sample >> bit & 1);
    return levels;
}

TEST(LogicModule, ReportsItselfAndTheProbeThroughTheStrapsAndStatus) {
    ModuleRig rig;
    const auto straps = rig.read(periph::OptionStraps, platform::PeriphRegs);
    EXPECT_EQ(straps & static_cast<std::uint32_t>(periph::Option::Module), 0u);
    EXPECT_EQ(straps & static_cast<std::uint32_t>(periph::Option::Generator), 0u);
    EXPECT_EQ(rig.read(periph::ModuleIdentity, platform::PeriphRegs) & 0xFFFF, periph::LogicAnalyzerIdentity);
    EXPECT_EQ(rig.read(periph::ModuleChannels, platform::PeriphRegs), la::ProbePlugged | la::ProbeWide);
    rig.bench("probe insert 8");
    EXPECT_EQ(rig.read(periph::ModuleChannels, platform::PeriphRegs), la::ProbePlugged);
    // Pod 2 is addressed on bus 2 / 2 = 1, which only the wide probe has, so the transfer ends
    // with the error bit set.
    EXPECT_FALSE(rig.setThreshold(2, 1.0)) << "an eight-channel probe has no second bus";
    rig.bench("probe remove");
    EXPECT_EQ(rig.read(periph::ModuleChannels, platform::PeriphRegs), 0u);
}

TEST(LogicModule, ProbeMemoryHoldsTheTagAndTakesWrites) {
    ModuleRig rig;
    // Each of the two memories holds 25 words of two bytes, and words are numbered through both.
    // Word 26 is on bus 1 at byte address 2 * (26 % 25) = 2.
    const auto readWord = [&](int word) {
        const auto address = static_cast<std::uint32_t>(2 * (word % 25));
        const int bus = word / 25;
        rig.write(la::ProbeBusCount, 2, platform::PeriphRegs);
        // A write of two bytes, the memory's address and a byte offset with no data after it, only
        // sets the place the following read starts from.
        rig.write(la::ProbeBusData, la::ProbeMemoryWrite | address << 8, platform::PeriphRegs);
        rig.write(la::ProbeBusControl, la::ProbeBusStart[bus], platform::PeriphRegs);
        rig.write(la::ProbeBusCount, 3, platform::PeriphRegs);
        rig.write(la::ProbeBusData, la::ProbeMemoryRead, platform::PeriphRegs);
        rig.write(la::ProbeBusControl, la::ProbeBusStart[bus], platform::PeriphRegs);
        // The first of the three bytes is the address that was sent, so the word lies in bits 8 to
        // 23, low byte first.
        return static_cast<std::uint16_t>(rig.read(la::ProbeBusData, platform::PeriphRegs) >> 8);
    };
    std::string tag;
    // The tag takes words 15 to 24, which is room for twenty characters, two to a word with the
    // first in the low byte. Zero bytes fill up a shorter tag and are left out.
    for (int word = 15; word < 25; ++word) {
        const std::uint16_t value = readWord(word);
        for (const char c : {static_cast<char>(value), static_cast<char>(value >> 8)})
            if (c) tag += c;
    }
    EXPECT_EQ(tag, sim::BoardProbeTag);
    EXPECT_EQ(readWord(1), 10000) << "pod 1 gain";
    EXPECT_EQ(readWord(26), 10000) << "pod 3 gain, in the second memory";

    rig.bench("probe insert 8 tag=414243");
    EXPECT_EQ(readWord(15), 'A' | 'B' << 8);
    rig.bench("fault PROBE bus");
    // The count and data left from the last read are sent again; the bare start is enough to show
    // the fault in the error bit.
    rig.write(la::ProbeBusControl, la::ProbeBusStart[0], platform::PeriphRegs);
    EXPECT_TRUE(rig.read(la::ProbeBusControl, platform::PeriphRegs) & la::ProbeBusError);
}

// The same square wave on CH1 and D5: the digital edges lie where the analog ones cross the threshold.
TEST(LogicModule, SamplesLineUpWithTheAnalogChannels) {
    // The fixed seed gives the same frequencies and phases on every run, so a mismatch can be
    // repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        ModuleRig rig;
        const double freq = std::uniform_real_distribution(50e3, 900e3)(random);
        const double phase = std::uniform_real_distribution(0.0, 360.0)(random);
        rig.bench(Format("signal CH1 square freq=%.6g phase=%.6g vpp=0.4 rise=1e-12", freq, phase));
        rig.bench(Format("signal D5 square freq=%.6g phase=%.6g vpp=3.3 offset=1.65 rise=1e-12", freq, phase));
        // D5 belongs to pod 1. Its wave runs from 0 to 3.3 V, so 1.65 V is the middle, as code 128
        // is for the analog wave around zero, and both are cut at the same point of the period.
        rig.setThreshold(1, 1.65);
        ASSERT_TRUE(rig.captures());
        const Codes analog = rig.samples(0);
        const auto digital = Bit(rig.digital(CaptureRig::Length), 5);
        int mismatches = 0;
        // The analog channel's bandwidth delays its edges by a fraction of a sample, so next to an edge the two may
        // differ.
        for (int i = 1; i + 1 < CaptureRig::Length; ++i) {
            const int level = analog[i] > 128;
            const bool nearEdge = (analog[i - 1] > 128) != level || (analog[i + 1] > 128) != level;
            if (level != digital[i] && !nearEdge) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0) << freq << " Hz at " << phase << " degrees";
    }
}

TEST(LogicModule, ThresholdDecidesAsAVoltageComparison) {
    ModuleRig rig;
    rig.bench("signal D0 triangle freq=100e3 vpp=4 offset=2");
    for (const double threshold : {0.5, 2.0, 3.5}) {
        rig.setThreshold(0, threshold);
        ASSERT_TRUE(rig.captures());
        const auto levels = Bit(rig.digital(CaptureRig::Length), 0);
        const double high = static_cast<double>(std::ranges::count(levels, 1)) / static_cast<double>(levels.size());
        // The triangle runs evenly from 0 to 4 V, so the share of time above the threshold is (4 -
        // threshold) / 4: 0.875 at 0.5 V, 0.5 at 2 V and 0.125 at 3.5 V.
        EXPECT_NEAR(high, (4 - threshold) / 4, 0.02) << threshold;
    }
    rig.bench("fault POD1 offset=1.5");
    rig.setThreshold(0, 0.5);
    ASSERT_TRUE(rig.captures());
    const auto levels = Bit(rig.digital(CaptureRig::Length), 0);
    // The pod's offset of 1.5 V on top of the 0.5 V that was set compares at 2 V, so half the
    // samples are high instead of 0.875 of them.
    EXPECT_NEAR(static_cast<double>(std::ranges::count(levels, 1)) / CaptureRig::Length, 0.5, 0.02);
}

TEST(LogicModule, CounterCountsAndBitAssignmentMovesChannels) {
    ModuleRig rig;
    rig.bench("signal D0-D7 counter freq=10e6");  // a count every ten samples
    ASSERT_TRUE(rig.captures());
    const auto samples = rig.digital(2000);
    int steps = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // Adding 256 before the remainder makes the wrap from 255 to 0 a step of 1. A step
        // backwards would come out as 255 and fail the check.
        const int delta = ((samples[i] & 0xFF) - (samples[i - 1] & 0xFF) + 256) % 256;
        EXPECT_LE(delta, 1) << i;
        steps += delta;
    }
    // 2000 samples at ten to a count make 200 steps, give or take where the record begins and
    // ends.
    EXPECT_NEAR(steps, 200, 2);
    // Channel 0 on bit 9 and channel 9 on bit 0.
    rig.write(la::BitAssignment[0], 0x76543219, platform::PeriphRegs);
    // One hex digit stands for each place, from the lowest digit up, and this register goes on at
    // 8. Digit 0 is 9 and digit 9 is 0, with the rest at their own number.
    rig.write(la::BitAssignment[1], 0xFEDCBA08, platform::PeriphRegs);
    // No new capture is taken: the assignment acts on the readout, so the same record comes back
    // with its bits moved and can be compared sample by sample.
    const auto moved = rig.digital(2000);
    for (std::size_t i = 0; i < moved.size(); ++i) ASSERT_EQ(moved[i] >> 9 & 1, samples[i] & 1) << i;
}

// A burst that passes the end of the segment's ring goes on at its start, as the analog readout does.
TEST(LogicModule, ReadoutGoesRoundTheSegmentsRing) {
    ModuleRig rig;
    rig.bench("signal D0-D7 counter freq=3e6");
    ASSERT_TRUE(rig.captures());
    // The ring is longer than the record, 1024 places for each 1000 samples, so going round has to
    // use this length and not the record's.
    constexpr int Ring = CaptureRig::Length / 1000 * 1024;
    const auto across = rig.digital(200, Ring - 100);
    const auto tail = rig.digital(100, Ring - 100), head = rig.digital(100, 0);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), across.begin()));
    EXPECT_TRUE(std::equal(head.begin(), head.end(), across.begin() + 100));
}

// The data port gives a burst's words up to the module's limit and nothing after them, so a long read must be split.
TEST(LogicModule, ABurstEndsAtItsLimitAndTheNextStartsWhereItIsPut) {
    ModuleRig rig;
    // With every line above the threshold a real word is all ones, so a 0 from the port can only
    // mean that the burst is over.
    rig.bench("signal D0-D15 dc offset=3");
    ASSERT_TRUE(rig.captures());
    const std::int64_t base = std::int64_t{rig.read(fpga::NewestSegmentBase)} * fpga::BlockSize;
    rig.write(la::ReadStart, static_cast<std::uint32_t>(base), platform::PeriphRegs);
    rig.write(la::ReadStep, 1, platform::PeriphRegs);
    rig.write(la::ReadEnable, 1, platform::PeriphRegs);
    std::uint32_t last = 0;
    for (int word = 0; word < la::MostWordsPerBurst; ++word) last = rig.read(la::DataPort, platform::PeriphRegs);
    EXPECT_EQ(last, 0xFFFFFFFFu);
    EXPECT_EQ(rig.read(la::DataPort, platform::PeriphRegs), 0u);
    rig.write(la::ReadEnable, 0, platform::PeriphRegs);
    constexpr int Ring = CaptureRig::Length / 1000 * 1024;
    // The full burst gave two samples a word, so the next one is put that many samples further on,
    // taken round the ring.
    EXPECT_EQ(rig.digital(2, 2 * la::MostWordsPerBurst % Ring), (std::vector<std::uint16_t>{0xFFFF, 0xFFFF}));
}

TEST(LogicModule, SkewAndDelaysShiftTheSamples) {
    ModuleRig rig;
    rig.bench("signal D2 square freq=1e6 vpp=3.3 offset=1.65 rise=1e-12");
    ASSERT_TRUE(rig.captures());
    const auto plain = Bit(rig.digital(CaptureRig::Length), 2);
    rig.bench("fault D2 skew=30e-9");  // three samples late
    // The skew also acts when the record is read, so both readings come from one capture and
    // differ by the shift alone.
    const auto late = Bit(rig.digital(CaptureRig::Length), 2);
    for (int i = 3; i < CaptureRig::Length; ++i) ASSERT_EQ(late[i], plain[i - 3]) << i;
    // Thirty steps take back 30 ns, so a step is 1 ns. The whole record matches again, its first
    // three samples included.
    rig.write(la::CoarseDelay, static_cast<std::uint32_t>(-la::ModuleOwnSkewSteps - 30), platform::PeriphRegs);
    const auto undone = Bit(rig.digital(CaptureRig::Length), 2);
    EXPECT_EQ(undone, plain);
}

// A pattern trigger on a counter stands still: the record's centre is the first sample after the pattern came.
TEST(LogicModule, PatternTriggerFiresWhereThePatternBecomesTrue) {
    ModuleRig rig;
    rig.bench("signal D0-D7 counter freq=1e6");
    rig.write(la::TrigMode, la::DigitalTrigMode::Logic, platform::PeriphRegs);
    rig.write(la::TrigSelect, la::TrigSelectLogic, platform::PeriphRegs);
    // D0 high, D1 low, D2 high: counts 5, 13, 21 ...
    std::uint32_t pattern = 0xFFFFFFFF;
    for (const auto& [channel, code] : {std::pair{0, 1u}, {1, 0u}, {2, 1u}}) {
        // Each channel has a two-bit field: 0 for low, 1 for high and 3 for no condition. All
        // fields start at 3, so a field is cleared before its code goes in; here the pattern ends
        // as 0xFFFFFFD1.
        pattern &= ~(3u << 2 * channel);
        pattern |= code << 2 * channel;
    }
    rig.write(la::TrigPattern, pattern, platform::PeriphRegs);
    // Without a clock channel the trigger waits for the pattern itself to become true, not for an
    // edge on one of the lines.
    rig.write(la::TrigClock, la::NoClockChannel, platform::PeriphRegs);
    rig.write(fpga::TrigFlags, static_cast<std::uint32_t>(fpga::TrigFlag::BusFromModule));
    for (int capture = 0; capture < 3; ++capture) {
        ASSERT_TRUE(rig.captures());
        const auto samples = rig.digital(CaptureRig::Length);
        EXPECT_EQ(samples[CaptureRig::Centre] & 7, 5) << capture;
        // The sample before the centre must not match, which shows that the trigger came as the
        // pattern began and not somewhere within it.
        EXPECT_NE(samples[CaptureRig::Centre - 1] & 7, 5) << capture;
    }
    // A near miss never fires: all of D0-D7 high comes, but never with D8, which stays low.
    rig.write(la::TrigPattern, 0xFFFD5555u, platform::PeriphRegs);
    EXPECT_FALSE(rig.captures());
    // D8's field goes from 1 to 3, so the same count of 255 that could not fire before now does.
    rig.write(la::TrigPattern, 0xFFFF5555u, platform::PeriphRegs);
    ASSERT_TRUE(rig.captures());
    EXPECT_EQ(rig.digital(CaptureRig::Length)[CaptureRig::Centre] & 0xFF, 0xFF);
}

TEST(LogicModule, EdgeAndPulseTriggersOnADigitalChannel) {
    ModuleRig rig;
    rig.bench("signal D4 pulse freq=200e3 duty=20 vpp=3.3 offset=1.65 rise=1e-12");
    rig.write(fpga::TrigFlags, static_cast<std::uint32_t>(fpga::TrigFlag::BusFromModule));
    rig.write(la::TrigSelect, la::TrigSelectBase + la::FirstDigitalSourceCode + 4, platform::PeriphRegs);
    rig.write(la::TrigMode, la::DigitalTrigMode::Edge, platform::PeriphRegs);
    for (const int slope : {0, 1}) {
        rig.write(la::TrigSlope, slope, platform::PeriphRegs);
        ASSERT_TRUE(rig.captures());
        const auto levels = Bit(rig.digital(CaptureRig::Length), 4);
        // Slope 0 is the rising edge, with the centre the first high sample and the one before it
        // low; slope 1 is the reverse.
        EXPECT_EQ(levels[CaptureRig::Centre], slope == 0 ? 1 : 0);
        EXPECT_EQ(levels[CaptureRig::Centre - 1], slope == 0 ? 0 : 1);
    }
    // A pulse of 1 us: more than 0.9 us fires at its end, more than 1.1 us never.
    rig.write(la::TrigMode, la::DigitalTrigMode::PulseWidth, platform::PeriphRegs);
    // At 200 kHz a duty of 20 % makes the pulse 1 us long. The condition chosen here is longer
    // than the time, which is given in nanoseconds.
    rig.write(la::TrigTimeCondition, la::TimeConditionOn | 1, platform::PeriphRegs);
    rig.write(la::TrigTime, 900, platform::PeriphRegs);
    ASSERT_TRUE(rig.captures());
    const auto levels = Bit(rig.digital(CaptureRig::Length), 4);
    // Whether a pulse was long enough is decided at its end, so the centre is the first low sample
    // after it.
    EXPECT_EQ(levels[CaptureRig::Centre - 1], 1);
    EXPECT_EQ(levels[CaptureRig::Centre], 0);
    rig.write(la::TrigTime, 1100, platform::PeriphRegs);
    // The trigger is asked directly for its next event, and an empty answer means that there is
    // none.
    EXPECT_FALSE(rig.module->trigger(0)->next(100).has_value());
}

}  // namespace
