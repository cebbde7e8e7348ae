/*
 * Plays what the host writes into the generator's register window. A store lands in a table or in
 * the register bytes; after a register write, planOf() decodes the registers of each output into a
 * plan, and rebuild() makes a new shape only if that plan differs from the one played. drive()
 * then applies the fault and the load, runs the shape through a network where the wire has one,
 * and connects it to the wire's channel. The tables, registers and wires are shared under one
 * lock, which the public methods take and the private helpers expect to be held.
 */
#include "sim/generator/generator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/text.h"
#include "platform/board/registers.h"

namespace sim {
namespace {

namespace gen = platform::gen;
using gen::Mode;

constexpr std::uint32_t WindowBase = gen::FirstRegister;
// LastRegister is the offset of the last register, so the 4 takes in its own bytes.
constexpr std::uint32_t WindowSize = gen::LastRegister + 4 - gen::FirstRegister;
constexpr std::uint16_t CodeMask = gen::LargestCode;
constexpr std::uint16_t ModValueMask = gen::LargestModValue;

// Each pair of range bits switches in one amplitude stage and one offset stage; the level DACs are linear through them.
constexpr std::array<LevelStage, 4> LevelStages{{
    // neither bit: the middle range
    {0.16, 34406, 14746 / 1.43, 34240, 13410 / 1.43, 32100, 30481},
    // the small-amplitude bit
    {0.02, 35000, 17000 / 0.139, 34900, 14900 / 0.139, 32768, 30082},
    // the large-range bit
    {1.6, 35500, 5750 / 3.4, 35300, 5380 / 3.4, 32150, 15174 / 3.0},
    // both: small amplitudes on a large offset
    {0.02, 33520, 2415 / 0.139, 32990, 2160 / 0.139, 32768, 15227 / 3.0},
}};

int OutputNamed(std::string_view name) {
    if (EqualsIgnoringCase(name, "GEN1")) return 0;
    if (EqualsIgnoringCase(name, "GEN2")) return 1;
    return -1;
}

// The high word is widened before the shift, because shifting a 32-bit value by 32 is undefined.
std::uint64_t Wide(std::uint32_t high, std::uint32_t low) { return std::uint64_t{high} << 32 | low; }

// Table points a second of an increment in 2^-bits points a clock.
double PointRate(std::uint64_t increment, int fractionBits, std::uint32_t divider) {
    // The divider register holds one less than the divisor. An increment worth half a point with a
    // divider of 1 gives a quarter of GeneratorClock.
    return std::ldexp(static_cast<double>(increment), -fractionBits) * gen::GeneratorClock /
           (static_cast<double>(divider) + 1);
}

}  // namespace

// The small bit counts 1 and the large bit 2, so the rows of the table must stay in the order
// neither, small, large, both.
const LevelStage& LevelStageOf(bool smallRange, bool largeRange) {
    return LevelStages[(smallRange ? 1 : 0) + (largeRange ? 2 : 0)];
}

WaveformGenerator::WaveformGenerator(Board& board, CaptureFpga& fpga, CaptureFpga::Clock clock)
    : fpga_(fpga), clock_(std::move(clock)), channelCount_(board.channelCount()), registers_(WindowSize) {
    board.attach(platform::PeriphRegs.base + WindowBase, WindowSize, *this);
    // The handler registered so far is fetched before this one takes the name, and gets the words
    // that name no output here. Commands meant to be passed on must therefore exist before the
    // generator is built.
    board.addCommand("wire", [this, others = board.command("wire")](Arguments words) { return wire(words, others); });
    board.addCommand("fault",
                     [this, others = board.command("fault")](Arguments words) { return fault(words, others); });
}

// The registers are kept as bytes and copied out, which avoids an aligned access. Offsets are
// those of the peripheral block, so the window's start is taken off.
std::uint32_t WaveformGenerator::reg(platform::Register<std::uint32_t> reg) const {
    std::uint32_t value = 0;
    std::memcpy(&value, &registers_[reg.offset - WindowBase], sizeof value);
    return value;
}

std::uint32_t WaveformGenerator::load(std::uint32_t offset, int width) {
    const std::scoped_lock lock(lock_);
    const std::uint32_t address = offset + WindowBase;
    for (int output = 0; output < gen::OutputCount; ++output) {
        // The address ports are answered from the live counters, since store() keeps them out of
        // the register bytes and each data word moves them on.
        if (address == gen::CarrierAddress[output].offset) return outputs_[output].carrierAddress;
        if (address == gen::ModAddress[output].offset) return outputs_[output].modAddress;
    }
    std::uint32_t value = 0;
    // A narrow read fills the low bytes on a little-endian host and leaves the rest 0. The width
    // must be at most 4.
    std::memcpy(&value, &registers_[offset], static_cast<std::size_t>(width));
    return value;
}

void WaveformGenerator::store(std::uint32_t offset, int width, std::uint32_t value) {
    const std::scoped_lock lock(lock_);
    const std::uint32_t address = offset + WindowBase;
    // The table ports take their words without changing what plays until the next setting.
    for (int index = 0; index < gen::OutputCount; ++index) {
        Output& output = outputs_[index];
        if (address == gen::CarrierAddress[index].offset) return void(output.carrierAddress = value);
        if (address == gen::CarrierData[index].offset) {
            // The address advances after each word and wraps at the table's size: with the address
            // set to 5, three words land in points 5, 6 and 7, and the port then reads 8.
            output.carrier[output.carrierAddress++ % gen::LargestCarrierTable] = value & CodeMask;
            return;
        }
        if (address == gen::ModAddress[index].offset) return void(output.modAddress = value);
        if (address == gen::ModData[index].offset) {
            output.modulation[output.modAddress++ % gen::LargestModTable] = value & ModValueMask;
            return;
        }
        // The edge generator's period tables are taken and not needed: its timing follows the accumulator.
        if (address == gen::PeriodAddress[index].offset) return void(output.periodAddress = value);
        if (address == gen::PeriodDataWhole[index].offset) return;
        if (address == gen::PeriodDataFraction[index].offset) return void(++output.periodAddress);
    }

    // Must be read before the copy below, so that just the bits going from 0 to 1 count as
    // started. If Run goes from binary 01 to 11, the output of the second bit starts and the other
    // keeps its start time.
    const std::uint32_t runBefore = reg(gen::Run);
    std::memcpy(&registers_[offset], &value, static_cast<std::size_t>(width));
    // Outputs that start in one write start at one moment, however long the rebuilding takes.
    const std::uint32_t started = reg(gen::Run) & ~runBefore;
    const Time now = started != 0 ? clock_() : Time{0};
    for (int index = 0; index < gen::OutputCount; ++index) {
        if (started & gen::OutputBit(index)) outputs_[index].start = now;
        // One register can hold bits of both outputs, so both are checked; an output whose plan is
        // unchanged costs no new shape.
        rebuild(index);
    }
}

// For callers outside the lock. Code that already holds it uses planOf(), since the mutex cannot
// be locked twice by one thread.
GeneratorPlan WaveformGenerator::plan(int output) {
    const std::scoped_lock lock(lock_);
    return planOf(output);
}

// Works on a copy with the fault applied and before any load. The stored shape stays free of the
// fault, so repeated calls do not apply it twice.
Shape WaveformGenerator::openVolts(int index) {
    const std::scoped_lock lock(lock_);
    const Output& output = outputs_[index];
    Shape shape = *output.shape;
    for (Knot& knot : shape.knots) knot.volts = knot.volts * output.faultGain + output.faultOffset;
    return shape;
}

// Decodes the registers without changing anything. Fields that do not matter in the present mode
// keep their defaults, so that a write to their registers does not make the plan look different.
GeneratorPlan WaveformGenerator::planOf(int index) const {
    const Output& output = outputs_[index];
    const std::uint32_t bit = gen::OutputBit(index);
    GeneratorPlan plan;
    plan.enabled = (reg(gen::Enable) & bit) != 0;
    // A disabled output gives the default plan whatever its other registers hold, so settings
    // written while it is off cause no rebuild.
    if (!plan.enabled) return plan;

    plan.mode = Mode{reg(gen::ModeCodes) >> gen::ModeShift(index) & gen::ModeMask};
    const LevelStage& stage = LevelStageOf(reg(gen::SmallRange) & bit, reg(gen::LargeRange) & bit);
    const bool noise = plan.mode == Mode::Noise;
    // The code is measured from a reference point of the stage, not from zero volts, and noise has
    // a line of its own. A code far enough below the reference comes out negative, which the max
    // turns into 0.
    const double amplitudeCode = reg(gen::AmplitudeCode[index]) & 0xFFFF;
    plan.amplitude = stage.referenceVolts + (amplitudeCode - (noise ? stage.noiseReferenceCode : stage.referenceCode)) /
                                                (noise ? stage.noiseCodesPerVolt : stage.codesPerVolt);
    plan.amplitude = std::max(plan.amplitude, 0.0);
    plan.offset = ((reg(gen::OffsetCode[index]) & 0xFFFF) - stage.offsetZeroCode) / stage.offsetCodesPerVolt;
    plan.running = (reg(gen::Run) & bit) != 0;

    // The register holds the length less one above its low bits. The cap keeps the copy of the
    // carrier below inside the table.
    const auto points = std::min<std::uint32_t>((reg(gen::CarrierLength[index]) >> gen::CarrierLengthShift) + 1,
                                                gen::LargestCarrierTable);
    plan.startPoint = std::ldexp(static_cast<double>(reg(gen::CarrierPhase[index])), -gen::PhaseFractionBits);
    // Brings the start into the played part of the table: 10.5 in a table of 8 points becomes 2.5.
    plan.startPoint = std::fmod(plan.startPoint, points);
    // Noise needs levels and a start time but no table, so the carrier stays empty.
    if (noise) {
        plan.start = output.start;
        return plan;
    }
    if (!plan.running) {
        // A stopped accumulator holds its start point.
        plan.carrier = {output.carrier[static_cast<std::size_t>(plan.startPoint)]};
        // The carrier now has a single point, so a start beyond 0 would lie outside it. A start of
        // 2.5 has already picked point 2 above.
        plan.startPoint = 0;
        return plan;
    }
    plan.start = output.start;
    // The plan gets its own copy of the points, so table words written later show up as a changed
    // plan at the next setting.
    plan.carrier.assign(output.carrier.begin(), output.carrier.begin() + points);
    plan.carrierRate = PointRate(Wide(reg(gen::CarrierIncrementHigh[index]), reg(gen::CarrierIncrementLow[index])),
                                 gen::IncrementFractionBits, reg(gen::CarrierDivider[index]));
    // The other modes end here with an empty modulation.
    if (plan.mode != Mode::Am && plan.mode != Mode::Fm && plan.mode != Mode::Fsk) return plan;

    const auto modPoints =
        std::min<std::uint32_t>((reg(gen::ModLength[index]) >> gen::ModLengthShift) + 1, gen::LargestModTable);
    plan.modulation.assign(output.modulation.begin(), output.modulation.begin() + modPoints);
    plan.modRate = PointRate(reg(gen::ModIncrement[index]), gen::ModFractionBits, 0);
    plan.modStartPoint =
        std::fmod(std::ldexp(static_cast<double>(reg(gen::ModPhase[index])), -gen::PhaseFractionBits), modPoints);
    if (reg(gen::ModFlags) & gen::NoiseModulation(index)) {
        // As with the carrier's divider, 0 in the register means the undivided clock.
        plan.noiseModRate = gen::NoiseClock / (static_cast<double>(reg(gen::NoiseDivider[index])) + 1);
    }
    // The deviation is signed: a downward sweep's word is negative in two's complement.
    const auto deviation =
        static_cast<std::int64_t>(Wide(reg(gen::DeviationHigh[index]), reg(gen::DeviationLow[index])));
    // Both words at 0xFFFFFFFF are -1, the smallest downward step; read as unsigned they would be
    // an enormous upward one.
    plan.deviationRate = std::ldexp(static_cast<double>(deviation), -gen::IncrementFractionBits) * gen::GeneratorClock;
    // The mask drops the bits above the gain field before the fraction bits are scaled away.
    plan.amGain = std::ldexp(static_cast<double>(reg(gen::AmGain[index]) & gen::AmMask), -gen::AmFractionBits);
    plan.amBias = std::ldexp(static_cast<double>(reg(gen::AmBias[index]) & gen::AmMask), -gen::AmFractionBits);
    return plan;
}

// The caller holds lock_. The new plan is stored before the shape is made from it, so played and
// shape belong together when drive() runs.
void WaveformGenerator::rebuild(int index) {
    Output& output = outputs_[index];
    GeneratorPlan plan = planOf(index);
    if (plan == output.played) return;
    output.played = std::move(plan);
    output.shape = std::make_shared<const Shape>(GeneratorShape(output.played));
    drive(output);
}

// A wire that something else has replaced on its channel since is gone.
void WaveformGenerator::drive(Output& output) {
    for (auto wire = output.wires.begin(); wire != output.wires.end();) {
        // Each wire starts again from the fault-free shape, because the load and the network
        // differ from wire to wire.
        Shape shape = *output.shape;
        const double share = wire->fiftyOhms ? 0.5 : 1;  // of the source's voltage across a matched load
        // The fault belongs to the output and comes before the load: 2 V with a gain of 1.1 and an
        // offset of 0.1 V is 2.3 V open and 1.15 V into 50 ohm.
        for (Knot& knot : shape.knots) knot.volts = (knot.volts * output.faultGain + output.faultOffset) * share;
        if (wire->network) shape = SteadyState(shape, wire->network);
        auto driven = std::make_shared<const Shape>(std::move(shape));
        bool replaced = false;
        fpga_.changeFrontEnd([&](FrontEnd& frontEnd) {
            // Compares pointers, not contents: the channel is still this wire's only if it holds
            // the very shape connected last time. A new wire has none yet and takes the channel
            // whatever is there.
            if (wire->driven && frontEnd.source(wire->channel).shape != wire->driven) {
                replaced = true;
                return;
            }
            frontEnd.connect(wire->channel, Source{driven, 0});
        });
        if (replaced) {
            wire = output.wires.erase(wire);
        } else {
            // Remembers the same shared object that the front end now holds, which the comparison
            // at the next drive depends on.
            wire->driven = std::move(driven);
            ++wire;
        }
    }
}

Reply WaveformGenerator::wire(Arguments words, const CommandHandler& others) {
    const int index = words.empty() ? -1 : OutputNamed(words[0]);
    // The earlier handler runs before the lock is taken, so it may use this generator without a
    // deadlock.
    if (index < 0) return others ? others(words) : Error("the generator outputs are GEN1 GEN2");
    if (words.size() < 2 || words.size() > 3) return Error("wire GEN1|GEN2 CH1..CH4|off [load=50|high]");
    const std::scoped_lock lock(lock_);
    Output& output = outputs_[index];
    // Removes the output's wires on one channel, or all of them for -1.
    const auto unplug = [&](Output& from, int channel) {
        std::erase_if(from.wires, [&](const Wire& wire) {
            if (channel >= 0 && wire.channel != channel) return false;
            fpga_.changeFrontEnd([&](FrontEnd& frontEnd) {
                // The channel goes to 0 V only while this wire's shape is still on it, so a source
                // connected since is left alone.
                if (frontEnd.source(wire.channel).shape == wire.driven) {
                    frontEnd.connect(wire.channel, {std::make_shared<const Shape>(ConstantShape(0)), 0});
                }
            });
            return true;
        });
    };
    if (EqualsIgnoringCase(words[1], "off")) {
        if (words.size() > 2) return Error("wire GEN1|GEN2 off takes nothing more");
        unplug(output, -1);
        return Ok();
    }
    int channel = -1;
    for (int ch = 0; ch < channelCount_; ++ch) {
        if (EqualsIgnoringCase(words[1], Format("CH%d", ch + 1))) channel = ch;
    }
    if (channel < 0) return Error(Format("the inputs are CH1..CH%d", channelCount_));
    bool fiftyOhms = false;
    if (words.size() == 3) {
        if (words[2] != "load=50" && words[2] != "load=high") return Error("load is load=50 or load=high");
        fiftyOhms = words[2] == "load=50";
    }
    // A channel has at most one wire among the two outputs, while an output may drive several
    // channels. The old wire needs no 0 V here, as the new one takes the channel at once.
    for (Output& other : outputs_) {
        std::erase_if(other.wires, [&](const Wire& wire) { return wire.channel == channel; });
    }
    output.wires.push_back({channel, fiftyOhms, nullptr, false, nullptr});
    drive(output);
    return Ok(Format("%s drives CH%d through %s", std::string(words[0]).c_str(), channel + 1,
                     fiftyOhms ? "50 ohms" : "an open input"));
}

// Clears the way first: wires of an earlier device go, and so do those of either output on the two
// channels. The new pair then comes from one output, plain to the input channel and through the
// network to the output channel.
void WaveformGenerator::connectNetwork(int index, int inputChannel, int outputChannel, Network network) {
    const std::scoped_lock lock(lock_);
    const auto taken = [&](const Wire& wire) {
        return wire.underTest || wire.channel == inputChannel || wire.channel == outputChannel;
    };
    for (Output& output : outputs_) {
        std::erase_if(output.wires, [&](const Wire& wire) {
            if (!taken(wire)) return false;
            fpga_.changeFrontEnd([&](FrontEnd& frontEnd) {
                // The same test as in wire(): a channel that another source has taken keeps it.
                if (frontEnd.source(wire.channel).shape == wire.driven) {
                    frontEnd.connect(wire.channel, {std::make_shared<const Shape>(ConstantShape(0)), 0});
                }
            });
            return true;
        });
    }
    // An empty network is the request to unplug, so the clearing above is all there is to do.
    if (!network) return;
    Output& output = outputs_[index];
    // Both wires are marked as under test, by which the next call finds them, and both count as
    // open inputs, so the voltage is not halved.
    output.wires.push_back({inputChannel, false, nullptr, true, nullptr});
    output.wires.push_back({outputChannel, false, nullptr, true, std::move(network)});
    drive(output);
}

Reply WaveformGenerator::fault(Arguments words, const CommandHandler& others) {
    const int index = words.empty() ? -1 : OutputNamed(words[0]);
    if (index < 0) return others ? others(words) : Error("the generator outputs are GEN1 GEN2");
    // Starts from no fault, so a key that is not named goes back to its default and `fault GEN1`
    // alone clears both.
    double gain = 1, offset = 0;
    for (const std::string_view word : words.subspan(1)) {
        const auto parts = Split(word, '=');
        const auto value = parts.size() == 2 ? ParseReal(parts[1]) : std::nullopt;
        if (value && parts[0] == "gain" && *value >= 0.5 && *value <= 2) {
            gain = *value;
        } else if (value && parts[0] == "offset" && std::abs(*value) <= 1) {
            offset = *value;
        } else {
            return Error("a generator fault is gain=0.5..2 or offset=-1..1, not " + std::string(word));
        }
    }
    // Nothing is stored until all words have been read, so a bad word leaves the earlier fault in
    // force.
    const std::scoped_lock lock(lock_);
    Output& output = outputs_[index];
    output.faultGain = gain;
    output.faultOffset = offset;
    // The signal itself is unchanged, so the stored shape is sent out again with the new fault and
    // without a rebuild.
    drive(output);
    return Ok();
}

}  // namespace sim
