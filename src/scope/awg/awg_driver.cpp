// Register sequences of the built-in generator. Every sequence of an output is bracketed by clearing and setting its
// run bit; the other output's run bit keeps its value.
#include "scope/awg/awg_driver.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/board/generator_registers.h"
#include "platform/board/registers.h"
#include "scope/awg/awg_builtin_waves.h"
#include "scope/awg/awg_calibration.h"
#include "scope/awg/awg_tables.h"

namespace {

namespace gen = platform::gen;
using W = AwgWaveform;

// Percent of symmetry up to and from which a ramp goes through the edge filter.
constexpr float SteepRampUpTo = 1.5f, SteepRampFrom = 99.5f;
// Strictly above: at exactly 5000 Hz the exponential shapes still play from their table with the
// edge generator off. FilterSelected and Awg_WriteEdgeControl share this bound, so filter and edge
// generator switch over together.
constexpr double ExpEdgesAbove = 5000;  // Hz, above which the exponential shapes take the edge generator
constexpr double SmoothModulationAbove = 5000;

void Write(platform::Register<std::uint32_t> reg, std::uint32_t value) { platform::PeriphRegs.write(reg, value); }
std::uint32_t Read(platform::Register<std::uint32_t> reg) { return platform::PeriphRegs.read(reg); }

const AwgChannelSettings& Settings(int output) { return Awg_Output(output); }

bool IsExpShape(W w) { return w == W::ExpRise || w == W::ExpFall; }

// The ramp bounds here are wider than those in Awg_WriteEdgeControl: a ramp at 1 % symmetry goes
// through the filter but keeps the edge generator off, while one at 0 % gets both.
bool FilterSelected(int output) {
    const AwgChannelSettings& s = Settings(output);
    const auto w = AwgWaveform{s.waveform};
    if (w == W::Square || w == W::Pulse) return true;
    if (w == W::Ramp) return s.symmetry <= SteepRampUpTo || s.symmetry >= SteepRampFrom;
    if (IsExpShape(w)) return s.frequency > ExpEdgesAbove;
    return w == W::Arbitrary && s.arbFilterOn == 1;
}

}  // namespace

// One register holds the bits of both outputs, so the word is built afresh from both settings;
// building it from one output would clear the other's bit.
void Awg_WriteFilterSelect() {
    std::uint32_t bits = 0;
    for (int output = 0; output < AwgOutputCount; ++output) {
        if (FilterSelected(output)) bits |= gen::OutputBit(output);
    }
    Write(gen::FilterSelect, bits);
}

// Each code is shifted into its output's field without a mask, so a mode code must fit its field
// or it would spill into its neighbour.
void Awg_WriteModeCodes() {
    std::uint32_t codes = 0;
    for (int output = 0; output < AwgOutputCount; ++output) {
        codes |= static_cast<std::uint32_t>(Awg_ModeOf(Settings(output))) << gen::ModeShift(output);
    }
    Write(gen::ModeCodes, codes);
}

// Reads the durations and high count kept in AwgDriver, not the settings, so those must be stored
// before the call. Awg_ProgramCarrier does this before it loads the table, and the load ends here.
void Awg_WriteEdgeControl(int output) {
    const AwgChannelSettings& s = Settings(output);
    const auto w = AwgWaveform{s.waveform};
    const AwgDriverState& state = AwgDriver[output];
    const auto writeDuration = [&] {
        Write(gen::PointDurationWhole[output], state.carrier.durationWhole);
        Write(gen::PointDurationFraction[output], state.carrier.durationFraction);
    };
    if (w == W::Square || w == W::Pulse) {
        writeDuration();
        // The mask keeps the high count out of the flag bits that share this register.
        Write(gen::EdgeControl[output],
              gen::EdgeGeneratorOn | gen::EdgeDutyMode | (state.highCount & gen::EdgeHighCountMask));
    } else if ((w == W::Ramp && (s.symmetry == 0 || s.symmetry == 100)) ||
               (IsExpShape(w) && s.frequency > ExpEdgesAbove)) {
        // Reached by ramps at exactly 0 or 100 and by fast exponentials. They have no high time to
        // set, so neither the duty flag nor a count is written.
        writeDuration();
        Write(gen::EdgeControl[output], gen::EdgeGeneratorOn);
    } else {
        // Written even when nothing was on, so that the edge generator of an earlier square does
        // not carry over into a shape played from its table.
        Write(gen::EdgeControl[output], 0);
    }
    Awg_WriteFilterAndMode();
}

// The address is set once and the points then go to one data register, so the load relies on the
// hardware stepping the address with each write. The table must hold at least one point, since the
// length below is its size less 1.
void Awg_LoadCarrierTable(int output, std::span<const std::uint16_t> table) {
    AwgDriverState& state = AwgDriver[output];
    Write(gen::CarrierAddress[output], 0);
    for (std::size_t i = 0; i < table.size(); ++i) {
        Write(gen::CarrierData[output], table[i]);
        if (i == 0) state.firstAddressRead = Read(gen::CarrierAddress[output]);
    }
    state.lastAddressRead = Read(gen::CarrierAddress[output]);
    // The register takes the index of the last point: a table of 4 points is written as 3, shifted
    // into place.
    Write(gen::CarrierLength[output], static_cast<std::uint32_t>(table.size() - 1) << gen::CarrierLengthShift);
    Awg_WriteEdgeControl(output);
}

// A zero increment holds the carrier at one table point, which is what a flat DC level needs. The
// divider still gets its usual value.
void Awg_ClearCarrierIncrement(int output) {
    Write(gen::CarrierDivider[output], AwgCarrierDivider);
    Write(gen::CarrierIncrementHigh[output], 0);
    Write(gen::CarrierIncrementLow[output], 0);
}

// Uses the words last stored in AwgDriver, so a changed frequency shows only after
// Awg_ComputeCarrierWords has filled them again.
void Awg_WriteCarrierIncrement(int output) {
    const auto w = Awg_WaveformOf(output);
    if (w == W::Dc || w == W::Noise) return Awg_ClearCarrierIncrement(output);
    const AwgCarrierWords& words = AwgDriver[output].carrier;
    Write(gen::CarrierDivider[output], AwgCarrierDivider);
    Write(gen::CarrierIncrementHigh[output], words.incrementHigh);
    Write(gen::CarrierIncrementLow[output], words.incrementLow);
}

// Both range registers are shared, so the ranges of both outputs are worked out each time, even
// when the level of just one has changed.
void Awg_WriteRangeBits() {
    std::uint32_t small = 0, large = 0;
    for (int output = 0; output < AwgOutputCount; ++output) {
        const AwgLevelCodes codes = Awg_LevelCodesOf(Settings(output));
        if (codes.smallRange) small |= gen::OutputBit(output);
        if (codes.largeRange) large |= gen::OutputBit(output);
    }
    Write(gen::SmallRange, small);
    Write(gen::LargeRange, large);
}

// The code is computed for the range that the settings select, so the range bits are written along
// with it; a code left with another range's bits would give the wrong level.
void Awg_WriteAmplitudeCode(int output) {
    Awg_WriteRangeBits();
    Write(gen::AmplitudeCode[output], Awg_LevelCodesOf(Settings(output), Awg_LevelCorrections(output)).amplitudeCode);
}

void Awg_WriteOffsetCode(int output) {
    const std::uint32_t code = Awg_LevelCodesOf(Settings(output), Awg_LevelCorrections(output)).offsetCode;
    Awg_WriteRangeBits();
    Write(gen::OffsetCode[output], code);
}

namespace {
// A sweep counts as modulation because it runs through the same modulation table, increment and
// deviation registers.
bool ModulationInForce(const AwgChannelSettings& s) { return s.modulation.on || s.sweep.on; }
}  // namespace

// Rebuilds the flags of both outputs, then sets the noise dividers of those that noise modulates.
// The flags are written before the dividers and once more after them.
void Awg_WriteModFlags() {
    std::uint32_t flags = 0;
    for (int output = 0; output < AwgOutputCount; ++output) {
        const AwgChannelSettings& s = Settings(output);
        const AwgModShape shape = Awg_ModShape(s);
        if (shape == AwgModShape::Noise) flags |= gen::NoiseModulation(output);
        // A square at up to 5000 Hz is the one case left unsmoothed, which keeps its steps sharp;
        // a square at 5001 Hz or a sine at 10 Hz gets the bit.
        if (!(shape == AwgModShape::Square && Awg_ModRate(s) <= SmoothModulationAbove)) {
            flags |= gen::SmoothModulation(output);
        }
    }
    Write(gen::ModFlags, flags);
    for (int output = 0; output < AwgOutputCount; ++output) {
        if (!(flags & gen::NoiseModulation(output))) continue;
        const AwgModulationSettings& m = Settings(output).modulation;
        // FM has a noise rate of its own; the other modulation types share the AM one.
        const std::uint8_t index = AwgModType{m.type} == AwgModType::Fm ? m.fmNoiseRate : m.amNoiseRate;
        // The register holds the division ratio less 1: a rate of half the noise clock gives 2 - 1
        // = 1. The rate must not exceed the clock, or the quotient is cut to 0 and the subtraction
        // wraps.
        const auto divider = static_cast<std::uint32_t>(gen::NoiseClock / Awg_NoiseRate(index)) - 1;
        Write(gen::NoiseDivider[output], divider);
    }
    Write(gen::ModFlags, flags);
}

// Applies to FM, FSK and sweep; with another modulation type switched on it returns, even if the
// sweep flag is set. The word depends on the carrier's point count, so the carrier must be
// programmed first.
void Awg_WriteDeviation(int output) {
    const AwgChannelSettings& s = Settings(output);
    AwgDriverState& state = AwgDriver[output];
    const auto type = AwgModType{s.modulation.type};
    if (!ModulationInForce(s) || (s.modulation.on && type != AwgModType::Fm && type != AwgModType::Fsk)) return;
    state.deviation = Awg_DeviationWordOf(s, state.carrier.points);
    // The 64-bit word goes out in two halves: 0x100000002 is written as 1 here and 2 below.
    Write(gen::DeviationHigh[output], static_cast<std::uint32_t>(state.deviation >> 32));
    Write(gen::DeviationLow[output], static_cast<std::uint32_t>(state.deviation));
    // The period tables let the edge generator follow the frequency of a square wave.
    if (AwgWaveform{s.waveform} != W::Square) return;
    // The address is set once, then each entry is written as its whole and its fraction part, in
    // the order of the table.
    Write(gen::PeriodAddress[output], 0);
    for (const AwgPeriodEntry& entry : Awg_BuildPeriodTable(s, state.carrier.points)) {
        Write(gen::PeriodDataWhole[output], entry.whole);
        Write(gen::PeriodDataFraction[output], entry.fraction);
    }
}

// The lower bound of 2 means that an editor count of 0 still gives a table that can be loaded, and
// the upper bound keeps the span inside the array.
std::span<const std::uint16_t> Awg_ArbPointsOf(int output) {
    const std::uint32_t count = std::clamp<std::uint32_t>(Settings(output).editor.pointCount, 2, AwgLargestTable);
    return std::span<const std::uint16_t>(AwgArbPoints[output]).first(count);
}

// With codes from 0 to 16383 the middle is 16384 / 2 = 8192.
void Awg_ClearArbTable(int output) {
    constexpr std::uint16_t MiddleCode = (AwgLargestPointCode + 1) / 2;
    AwgArbPoints[output].fill(MiddleCode);
}

// The shared register is composed from the stored flags of both outputs, which is how the other
// one keeps its state: stopping output 0 while output 1 runs writes 2.
void Awg_SetRun(int output, bool run) {
    AwgDriver[output].running = run ? 1 : 0;
    Write(gen::Run, AwgDriver[0].running + 2u * AwgDriver[1].running);
}

// Clearing both bits and setting them in a single write is what gives the outputs a common start.
// The running flags in AwgDriver are not changed, so the next Awg_SetRun composes its word from
// those flags and not from the value written here.
void Awg_Restart() {
    constexpr std::uint32_t BothRun = 3;
    Write(gen::Run, 0);
    Write(gen::Run, BothRun);
}

// Separate from the run bits: an output can run its sequence while it is disabled here.
void Awg_WriteEnableRegister() {
    std::uint32_t bits = 0;
    for (int output = 0; output < AwgOutputCount; ++output) {
        if (Settings(output).on == 1) bits |= gen::OutputBit(output);
    }
    Write(gen::Enable, bits);
}

void Awg_WriteFilterAndMode() {
    Awg_WriteFilterSelect();
    Awg_WriteModeCodes();
}

// Rebuilds everything that depends on the carrier's shape, with the output stopped meanwhile.
// Noise takes a short path, as it has no table, increment or offset code to write.
void Awg_ProgramCarrier(int output) {
    const AwgChannelSettings& s = Settings(output);
    AwgDriverState& state = AwgDriver[output];
    Awg_SetRun(output, false);
    if (AwgWaveform{s.waveform} == W::Noise) {
        Awg_WriteFilterAndMode();
        Awg_WriteAmplitudeCode(output);
        Awg_SetRun(output, true);
        return;
    }
    std::vector<std::uint16_t> table(AwgLargestTable);
    // The built-in shape must be in its buffer before the next statement, which reads that buffer
    // through Awg_BuiltInWave.
    if (Awg_IsBuiltInShape(AwgWaveform{s.waveform})) Awg_LoadBuiltinWave(output, Awg_CarrierPoints(s));
    const AwgCarrierTable built = Awg_BuildCarrierTable(s, Awg_ArbPointsOf(output), Awg_BuiltInWave(output), table);
    state.carrier = Awg_ComputeCarrierWords(s);
    // Set after the assignment above, which replaces the whole struct and with it the point count.
    // The durations, the count and highCount must all be in place before the table load, because
    // that load ends by writing the edge control from them.
    state.carrier.points = built.points;
    state.highCount = built.highCount;
    // The buffer has room for the largest table, but just the points that were built are sent.
    Awg_LoadCarrierTable(output, std::span<const std::uint16_t>(table).first(built.points));
    Awg_WriteAmplitudeCode(output);
    Awg_WriteOffsetCode(output);
    Awg_WriteCarrierIncrement(output);
    Awg_SetRun(output, true);
}

// With neither modulation nor sweep in force nothing is touched, not even the run bit. It relies
// on Awg_ProgramCarrier having run for the output, because the deviation written after the table
// uses the carrier's point count.
void Awg_ProgramModulation(int output) {
    const AwgChannelSettings& s = Settings(output);
    AwgDriverState& state = AwgDriver[output];
    if (!ModulationInForce(s)) return;
    Awg_SetRun(output, false);
    if (Awg_ModShape(s) != AwgModShape::Noise) {
        std::vector<std::uint16_t> table(AwgModPoints);
        Awg_BuildModTable(s, table);
        state.modulation = Awg_ComputeModWords(s);
        Awg_LoadModTable(output, table);
    }
    Awg_WriteModulation(output);
    Awg_SetRun(output, true);
}

// Like the carrier load, this needs at least one point and relies on the address stepping with
// each write. It ends with the deviation, so a new modulation table never goes out without it.
void Awg_LoadModTable(int output, std::span<const std::uint16_t> table) {
    Write(gen::ModAddress[output], 0);
    for (std::size_t i = 0; i < table.size(); ++i) {
        Write(gen::ModData[output], table[i]);
        // The address is read after the first and the last word, as in the carrier load, but the
        // value is dropped here.
        if (i == 0 || i + 1 == table.size()) Read(gen::ModAddress[output]);
    }
    Write(gen::ModLength[output], static_cast<std::uint32_t>(table.size() - 1) << gen::ModLengthShift);
    Awg_WriteDeviation(output);
}

// Noise modulation is paced by the divider that Awg_WriteModFlags sets, so it has no increment to
// write.
void Awg_WriteModulation(int output) {
    Awg_WriteModFlags();
    if (Awg_ModShape(Settings(output)) != AwgModShape::Noise) {
        Write(gen::ModIncrement[output], AwgDriver[output].modulation.increment);
    }
}

// The type alone decides: the words are written for AM even while modulation is switched off.
void Awg_WriteAmDepth(int output) {
    const AwgModulationSettings& m = Settings(output).modulation;
    if (AwgModType{m.type} != AwgModType::Am) return;
    const AwgAmWords words = Awg_AmWordsOf(m.amDepth);
    Write(gen::AmGain[output], words.gain);
    Write(gen::AmBias[output], words.bias);
}

// The phase word is scaled to the number of carrier points, so it has to be written again when a
// new shape changes that number. The output is always left running, and on its own start, hence
// the joint restart in the callers.
void Awg_WritePhase(int output) {
    const auto w = Awg_WaveformOf(output);
    if (w == W::Dc || w == W::Noise) return;
    AwgDriverState& state = AwgDriver[output];
    state.phaseWord = Awg_PhaseWord(Settings(output).phase, Awg_CarrierPoints(Settings(output)));
    Awg_SetRun(output, false);
    Write(gen::CarrierPhase[output], state.phaseWord);
    Awg_SetRun(output, true);
}

// A sweep alone does not get here: the modulation itself must be on.
void Awg_WriteModPhase(int output) {
    if (!Settings(output).modulation.on) return;
    AwgDriverState& state = AwgDriver[output];
    state.modPhaseWord = Awg_ModPhaseWord(Settings(output));
    Awg_SetRun(output, false);
    Write(gen::ModPhase[output], state.modPhaseWord);
    Awg_SetRun(output, true);
}

void Awg_WritePhases() {
    for (int output = 0; output < AwgOutputCount; ++output) Awg_WritePhase(output);
}

void Awg_WriteModPhases() {
    for (int output = 0; output < AwgOutputCount; ++output) Awg_WriteModPhase(output);
}

void Awg_ApplyOutputLevels(int output) {
    Awg_WriteAmplitudeCode(output);
    Awg_WriteOffsetCode(output);
    Awg_WriteRangeBits();
}

namespace {

// Either kind of tie makes a frequency-like change reach both outputs.
bool Tied() {
    const AwgCouplingSettings& c = AwgSettingsBlock.coupling;
    return c.tracking != 0 || c.frequencyCoupling != 0;
}

// Runs the action on output 0 and then output 1, or just on the channel that the menus currently
// show.
template <class Action>
void ForAppliedOutputs(bool both, Action action) {
    if (!both) return action(Awg_CurrentChannel());
    for (int output = 0; output < AwgOutputCount; ++output) action(output);
}

// The phases come after the tables and cover both outputs even when just one was programmed.
void ProgramModulations(bool both) {
    ForAppliedOutputs(both, [](int output) {
        Awg_ProgramModulation(output);
        Awg_WriteAmDepth(output);
    });
    Awg_WriteModPhases();
    Awg_WriteModeCodes();
}

}  // namespace

// Works on both outputs whatever the coupling says. All carriers are done before any modulation,
// since the deviation needs the carrier's points.
void Awg_ApplyReset() {
    Awg_RestoreSettings(true);
    for (int output = 0; output < AwgOutputCount; ++output) {
        Awg_ProgramCarrier(output);
        Awg_WritePhase(output);
    }
    Awg_WriteEnableRegister();
    for (int output = 0; output < AwgOutputCount; ++output) {
        Awg_ProgramModulation(output);
        Awg_WriteAmDepth(output);
        Awg_WriteModPhase(output);
    }
    Awg_WriteFilterAndMode();
    // Both outputs start together, so that their phases hold against each other.
    Awg_Restart();
}

// Coupling decides which outputs are programmed, but the phases and restarts reach both, as the
// outputs must stay in step even if just one changed.
void Awg_ApplyAll() {
    ForAppliedOutputs(Tied(), [](int output) {
        Awg_ProgramCarrier(output);
        if (Awg_WaveformOf(output) != W::Noise) Awg_WriteFilterAndMode();
    });
    ProgramModulations(Tied());
    Awg_Restart();
    Awg_WritePhases();
    // Awg_WritePhases starts the outputs one after the other, so a second restart is needed to
    // line them up again.
    Awg_Restart();
}

void Awg_ApplyModulation() {
    ForAppliedOutputs(Tied(), Awg_ProgramCarrier);
    Awg_WritePhases();
    Awg_Restart();
    ProgramModulations(Tied());
    // Programming the modulation stops and starts each output by itself, which undoes the joint
    // start above.
    Awg_Restart();
}

void Awg_ApplyAmDepth() { ForAppliedOutputs(Tied(), Awg_WriteAmDepth); }

void Awg_ApplyLevels() {
    const AwgCouplingSettings& c = AwgSettingsBlock.coupling;
    // The amplitude flag has the opposite sense to the others: 0 means coupled.
    ForAppliedOutputs(c.tracking != 0 || c.amplitudeUncoupled == 0, Awg_ApplyOutputLevels);
}

void Awg_ApplyPhase() {
    Awg_WritePhases();
    Awg_Restart();
}

void Awg_ApplyPhaseSync() {
    Awg_WritePhases();
    Awg_WriteModPhases();
    Awg_Restart();
}

// Duty is part of the shape, so the whole carrier is built again, table and high count included.
// Just tracking carries it to the other output; frequency coupling does not.
void Awg_ApplyDuty() {
    ForAppliedOutputs(AwgSettingsBlock.coupling.tracking != 0, Awg_ProgramCarrier);
    Awg_Restart();
}

void Awg_ApplySymmetry() { Awg_ApplyDuty(); }

void Awg_ApplyOutputEnables() { Awg_WriteEnableRegister(); }

void Awg_ApplyModPhase() {
    Awg_WriteModPhases();
    Awg_Restart();
}

// A new duty or symmetry of the modulating shape is a new modulation table; the outputs keep running.
void Awg_ApplyModDuty() { ForAppliedOutputs(Tied(), Awg_ProgramModulation); }
void Awg_ApplyModSymmetry() { ForAppliedOutputs(Tied(), Awg_ProgramModulation); }
void Awg_ApplyModRate() { Awg_WriteModFlags(); }

void Awg_AllocWaveBuffers() {
    for (int output = 0; output < AwgOutputCount; ++output) Awg_ClearArbTable(output);
}

namespace {

constexpr std::array<float, 3> CalDcReferenceAmplitudes{0.14f, 1.4f, 4.0f};  // Vpp, by range type
// Amplitude cases 0 to 2 are the range types at a small offset and 3 to 5 the same types at a
// large one: range type 1 in set B is case 4.
constexpr int LargeOffsetCases = 3;
constexpr float CalSquareFrequency = 1000;
constexpr float CalLargeOffset = 1.2f;  // V, at which the large-offset cases are measured

// Clamped before the cast, because converting a negative double to an unsigned type is undefined.
// So -3 gives 0 and 70000 gives 65535.
std::uint32_t DacCode(double code) { return static_cast<std::uint32_t>(std::clamp(code, 0.0, 65535.0)); }

// The range bits of one output, the other's written as clear.
void WriteCalRangeBits(int output, int amplitudeCase) {
    Write(gen::SmallRange, Awg_CaseSmallRange(amplitudeCase) ? gen::OutputBit(output) : 0);
    Write(gen::LargeRange, Awg_CaseLargeRange(amplitudeCase) ? gen::OutputBit(output) : 0);
}

// A matched load halves the voltage, so 1 Vpp across it needs 2 Vpp at the source.
float CalSourceAmplitude(const AwgChannelSettings& s) { return s.highImpedance ? s.amplitude : 2 * s.amplitude; }

}  // namespace

void Awg_WriteCalDcOffset(int output, int correction, int rangeType, bool setB) {
    // An unknown range type leaves the registers as they are.
    if (rangeType >= static_cast<int>(CalDcReferenceAmplitudes.size())) return;
    const int amplitudeCase = rangeType + (setB ? LargeOffsetCases : 0);
    // Cut to a whole code first, so that the correction counts in exact DAC steps: 32768.7 with a
    // correction of -5 gives 32763.
    const double nominal = std::trunc(Awg_NominalOffsetCode(amplitudeCase, Settings(output).offset));
    WriteCalRangeBits(output, amplitudeCase);
    Write(gen::OffsetCode[output], DacCode(nominal + correction));
}

// Here the size of the offset picks the case, whereas Awg_WriteCalDcOffset goes by setB. The two
// agree if setB is true just for offsets beyond 1 V; exactly 1 V counts as small. The range type
// must be 0 to 2, as it indexes the reference amplitudes.
void Awg_WriteCalDcAmplitude(int output, int rangeType, float offset) {
    const float reference = CalDcReferenceAmplitudes[rangeType];
    const int amplitudeCase = rangeType + (std::abs(offset) > 1 ? LargeOffsetCases : 0);
    Write(gen::AmplitudeCode[output], DacCode(std::trunc(Awg_NominalAmplitudeCode(amplitudeCase, reference, false))));
}

// Overwrites the waveform and offset in the output's own settings and does not put them back. The
// waveform is set before the table load, which picks filter, mode and edge control by it.
void Awg_ProgramCalDc(int output, int rangeType, bool setB, float offset) {
    AwgChannelSettings& s = Awg_Output(output);
    Awg_SetRun(output, false);
    s.waveform = static_cast<std::uint8_t>(W::Dc);
    std::vector<std::uint16_t> table(AwgDcPoints, AwgMiddleCode);
    Awg_LoadCarrierTable(output, table);
    Awg_WriteCalDcAmplitude(output, rangeType, offset);
    // Stored before the next call, which takes the offset from the settings and not as an
    // argument.
    s.offset = offset;
    Awg_WriteCalDcOffset(output, 0, rangeType, setB);
    Awg_ClearCarrierIncrement(output);
    Awg_SetRun(output, true);
}

void Awg_WriteCalAmplitudeCode(int output, int correction, int amplitudeCase) {
    const double nominal =
        std::trunc(Awg_NominalAmplitudeCode(amplitudeCase, CalSourceAmplitude(Settings(output)), false));
    WriteCalRangeBits(output, amplitudeCase);
    Write(gen::AmplitudeCode[output], DacCode(nominal + correction));
}

// Like Awg_ProgramCalDc it changes the settings themselves: waveform, frequency, amplitude and
// offset.
void Awg_ProgramCalSquare(int output, float amplitude, int amplitudeCase) {
    AwgChannelSettings& s = Awg_Output(output);
    AwgDriverState& state = AwgDriver[output];
    Awg_SetRun(output, false);
    s.waveform = static_cast<std::uint8_t>(W::Square);
    s.frequency = CalSquareFrequency;
    std::vector<std::uint16_t> table(AwgLargestTable);
    // A square is built from the settings alone, so the arbitrary and built-in points are passed
    // as empty.
    const AwgCarrierTable built = Awg_BuildCarrierTable(s, {}, {}, table);
    state.carrier = Awg_ComputeCarrierWords(s);
    state.highCount = built.highCount;
    Awg_LoadCarrierTable(output, std::span<const std::uint16_t>(table).first(built.points));
    s.amplitude = amplitude;
    s.offset = amplitudeCase >= LargeOffsetCases ? CalLargeOffset : 0.0f;
    Awg_WriteCalAmplitudeCode(output, 0, amplitudeCase);
    // This call sets the range bits again from the settings, so the amplitude passed in must be
    // one that selects the range of the amplitude case.
    Awg_WriteOffsetCode(output);
    Awg_WriteCarrierIncrement(output);
    Awg_SetRun(output, true);
}
