// Programs the module's trigger block for a trigger on the digital channels, and its channel delays.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/board/la_registers.h"
#include "scope/bus/bus_trigger.h"
#include "scope/calibration/cal_tables.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/presence.h"
#include "scope/hw/trigger_registers.h"
#include "scope/hw/windows.h"
#include "scope/la/la_deskew_file.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/setup/la_trigger_settings.h"
#include "scope/trigger/trigger_settings.h"

namespace {

namespace la = platform::la;

constexpr std::uint32_t SlopeNone = 3;
constexpr int FirstParallelDigitalSource = 4;  // a parallel bit's source code of D0
constexpr std::size_t ParallelClockLine = 20;
constexpr int ParallelNoClock = 3;
// The compare mode words of the module's times: every time is given to it in nanoseconds, its finest mode.
constexpr std::uint32_t NanosecondTimes = 0;

std::uint32_t SelectFor(TriggerSource source) {
    return la::TrigSelectBase + static_cast<std::uint32_t>(static_cast<int>(source));
}

std::uint32_t SlopeCode(Slope slope) {
    const int code = static_cast<int>(slope);
    return code >= 0 && code <= 2 ? static_cast<std::uint32_t>(code) : SlopeNone;
}

void Head(std::uint32_t select, la::DigitalTrigMode mode) {
    Fpga_ClearBusTrigger();
    Fpga_SetModuleTrigger(true);
    PeriphRegs.write(la::TrigSelect, select);
    LaModuleState.triggerModeCode = static_cast<std::uint32_t>(mode);
    PeriphRegs.write(la::TrigMode, LaModuleState.triggerModeCode);
}

void La_WriteHoldoff() {
    PeriphRegs.write(la::TrigHoldoffMode, NanosecondTimes);
    PeriphRegs.write(la::TrigHoldoff, static_cast<std::uint32_t>(Trigger.holdoff));
}

// Equal and unequal take a tolerance of 5 % either side of the time.
void WriteTime(std::int64_t time, bool toleranced) {
    const auto tolerance = toleranced ? static_cast<std::int64_t>(static_cast<float>(time) * 0.05f * 2) : 0;
    PeriphRegs.write(la::TrigTime, static_cast<std::uint32_t>(time - tolerance / 2));
    PeriphRegs.write(la::TrigTolerance, static_cast<std::uint32_t>(tolerance));
}

// The board's compare codes: 0 shorter, 1 longer, 2 equal, 3 unequal.
std::uint32_t CompareOf(TimeCondition when) {
    switch (when) {
    case TimeCondition::MoreThan: return static_cast<std::uint32_t>(la::TimeCompare::Longer);
    case TimeCondition::LessThan: return static_cast<std::uint32_t>(la::TimeCompare::Shorter);
    case TimeCondition::Equal: return static_cast<std::uint32_t>(la::TimeCompare::Equal);
    case TimeCondition::NotEqual: return static_cast<std::uint32_t>(la::TimeCompare::Unequal);
    }
    return 0;
}

void La_TriggerEdge() {
    Head(SelectFor(Trigger.source), la::DigitalTrigMode::Edge);
    LaModuleState.triggerSlopeCode = SlopeCode(Trigger.slope);
    PeriphRegs.write(la::TrigSlope, LaModuleState.triggerSlopeCode);
    La_WriteHoldoff();
}

void La_TriggerPulse() {
    Head(SelectFor(Trigger.source), la::DigitalTrigMode::PulseWidth);
    PeriphRegs.write(la::TrigSlope, SlopeNone);
    const bool negative = Trigger.pulsePolarity == Polarity::Negative;
    PeriphRegs.write(la::TrigTimeCondition,
                     (negative ? la::TimeConditionNegative : 0) | la::TimeConditionOn | CompareOf(Trigger.when));
    PeriphRegs.write(la::TrigTimeMode, NanosecondTimes);
    WriteTime(Trigger.pulseTime, Trigger.when == TimeCondition::Equal || Trigger.when == TimeCondition::NotEqual);
    La_WriteHoldoff();
}

void La_TriggerTimeout() {
    Head(SelectFor(Trigger.source), la::DigitalTrigMode::Timeout);
    PeriphRegs.write(la::TrigSlope, 0);
    PeriphRegs.write(la::TrigTimeoutCondition, static_cast<std::uint32_t>(Trigger.timeoutWhen));
    PeriphRegs.write(la::TrigTimeoutMode, NanosecondTimes);
    PeriphRegs.write(la::TrigTimeout, static_cast<std::uint32_t>(Trigger.timeoutTime));
    La_WriteHoldoff();
}

void La_TriggerLogic() {
    Head(la::TrigSelectLogic, la::DigitalTrigMode::Logic);
    const LogicPatternSettings& pattern = LogicTriggerPattern;
    std::uint32_t clock = la::NoClockChannel, word = 0;
    for (int channel = 0; channel < MaxDigitalChannels; ++channel) {
        const DigitalInput input = pattern.inputs[channel];
        la::PatternCode code = la::PatternCode::Any;
        if (input <= DigitalInput::ClockEither) {
            clock = static_cast<std::uint32_t>(channel);
        } else if (input == DigitalInput::High) {
            code = la::PatternCode::High;
        } else if (input == DigitalInput::Low) {
            code = la::PatternCode::Low;
        }
        LaModuleState.patternCodes[channel] = static_cast<std::uint32_t>(code);
        word |= static_cast<std::uint32_t>(code) << 2 * channel;
    }
    PeriphRegs.write(la::TrigPattern, word);
    PeriphRegs.write(la::TrigClock, clock | (pattern.trueFalseKey != 0 ? la::TrigPatternGoesFalse : 0));
    LaModuleState.logicSlopeCode =
        clock == la::NoClockChannel ? SlopeNone : static_cast<std::uint32_t>(pattern.inputs[clock]);
    PeriphRegs.write(la::TrigSlope, LaModuleState.logicSlopeCode);

    std::uint32_t condition = 0;
    switch (pattern.condition) {
    case LogicCondition::GoesTrue:
    case LogicCondition::GoesFalse: break;
    case LogicCondition::TrueLonger: condition = la::TimeConditionOn | 1; break;
    case LogicCondition::TrueShorter: condition = la::TimeConditionOn | 0; break;
    case LogicCondition::TrueEqual: condition = la::TimeConditionOn | 2; break;
    case LogicCondition::TrueUnequal: condition = la::TimeConditionOn | 3; break;
    }
    PeriphRegs.write(la::TrigTimeCondition, condition);
    PeriphRegs.write(la::TrigTimeMode, NanosecondTimes);
    WriteTime(pattern.timeLimit, la::TimeConditionCode.get(condition) > 1);
    La_WriteHoldoff();
}

// The bus bit that channel `channel` feeds in bus `b`'s stored bits 0 to width - 1; none when it feeds none.
std::optional<int> BusBitOfChannel(std::size_t b, int channel) {
    const ParallelBusRecord& bus = ParallelBusSettings;
    const int width = std::clamp<int>(bus.width[b], 1, MaxDigitalChannels);
    for (int bit = 0; bit < width; ++bit)
        if (bus.lines[b][static_cast<std::size_t>(bit)] == FirstParallelDigitalSource + channel) return bit;
    return std::nullopt;
}

// The tables of the trigger in force: the edge and pulse-width triggers on any source, the bus and logic triggers;
// none for the others, which the module does not fire.
std::optional<DeskewKind> DeskewKindInForce() {
    using enum TriggerType;
    const bool firstBusParallel = BusDecodeSettings.protocol[0].type == BusType::Parallel;
    switch (Trigger.type) {
    case Edge: return DeskewKind::Edge;
    case PulseWidth: return DeskewKind::PulseWidth;
    case Bus: return firstBusParallel ? DeskewKind::Logic : DeskewKind::Bus;
    case Logic: return DeskewKind::Logic;
    default: return std::nullopt;
    }
}

// Without a deskew calibration the coarse delay takes back what the module lags by.
int La_DeskewVersionAdjust() {
    return HwPresence.laVersion != 0 && La_DeskewVersion(LaDeskewData) == 0 ? -la::ModuleOwnSkewSteps : 0;
}

// The settings pass clears the flag that hands the trigger to the module. A bus on the probe's lines has it set
// again here, by its own programmer, which also writes the module's twin of the bus-trigger engine.
void La_TriggerBus(int bus) {
    if (bus < 0 || bus >= BusCount) return;
    const auto b = static_cast<std::size_t>(bus);
    const BusType type = BusDecodeSettings.protocol[b].type;
    if (BusDecodeSettings.sourceKind[b] != BusSourceKind::Digital && type != BusType::Parallel) return;
    Fpga_ClearBusTrigger();
    Fpga_ProgramBusTrigger(bus);
    Fpga_SetModuleTrigger(TrigFlagWord.load().test(fpga::TrigFlag::BusFromModule));
}

// The deskew calibration measures with the delays that it tries. The delays stay in force while the acquisition stands,
// so that the first capture after a run is in line without waiting for the next trigger pass.
void La_ApplyChannelDelays() {
    const int t = MainTimebase.index;
    if (t >= DeskewTimebases && !LaDeskewRunning) return;
    const bool trial = LaDeskewRunning;
    DeskewDelays delays = trial ? LaDeskewTrial : DeskewDelays{};
    if (const auto kind = DeskewKindInForce(); kind && !trial)
        delays = La_DeskewDelaysOf(LaDeskewData, LaDeskewOffsetData, *kind, t);
    const int adjust = trial ? 0 : La_DeskewVersionAdjust();
    const int coarse = std::clamp(delays.coarse + adjust, la::LeastCoarseDelay, la::MostCoarseDelay);
    PeriphRegs.write(la::CoarseDelay, static_cast<std::uint32_t>(coarse));
    for (int pair = 0; pair < la::FineDelayPairs; ++pair) {
        const auto fine = [&](int channel) {
            return static_cast<std::uint32_t>(std::clamp(delays.fine[channel], 0, la::MostFineDelay));
        };
        PeriphRegs.write(la::FineDelay(pair), fine(2 * pair + 1) << 16 | fine(2 * pair));
    }
}

}  // namespace

void La_ApplyDigitalTrigger() {
    if (!HwPresence.laModule) return;
    PeriphRegs.write(platform::periph::ModuleSweep, TrigShadowRegs.moduleSweep);
    La_ApplyChannelDelays();
    const bool digital = IsDigital(Trigger.source);
    switch (Trigger.type) {
    case TriggerType::Edge:
        if (digital) return La_TriggerEdge();
        break;
    case TriggerType::PulseWidth:
        if (digital) return La_TriggerPulse();
        break;
    case TriggerType::Timeout:
        if (digital) return La_TriggerTimeout();
        break;
    case TriggerType::Logic: return La_TriggerLogic();
    case TriggerType::Bus: return La_TriggerBus(BusTriggerSettings.sourceBus);
    default: break;
    }
}

void La_SelectTriggerSource(int /*digitalChannel*/) { La_ApplyDigitalTrigger(); }

// The parallel bus trigger is the module's pattern trigger: each channel of the bus takes its bit of the bus
// trigger's pattern, the clock channel (when there is one) its edge, every other channel is free.
void Fpga_ProgramModuleParallel(int bus) {
    if (!HwPresence.laModule) return;
    const auto b = static_cast<std::size_t>(bus % BusCount);
    Head(la::TrigSelectLogic, la::DigitalTrigMode::Logic);
    const int edge = ParallelBusSettings.clockEdge[b];
    const bool clocked = edge < ParallelNoClock;
    const int clockSource = ParallelBusSettings.lines[b][ParallelClockLine];
    const BusPattern<1>& pattern = BusTriggerSettings.parallel;
    std::uint32_t clock = la::NoClockChannel, word = 0;
    for (int channel = 0; channel < MaxDigitalChannels; ++channel) {
        la::PatternCode code = la::PatternCode::Any;
        const std::optional<int> bit = BusBitOfChannel(b, channel);
        if (clocked && clockSource == FirstParallelDigitalSource + channel) {
            clock = static_cast<std::uint32_t>(channel);
        } else if (bit && !(pattern.mask[b][0] >> *bit & 1)) {
            code = pattern.value[b][0] >> *bit & 1 ? la::PatternCode::High : la::PatternCode::Low;
        }
        LaModuleState.patternCodes[channel] = static_cast<std::uint32_t>(code);
        word |= static_cast<std::uint32_t>(code) << 2 * channel;
    }
    PeriphRegs.write(la::TrigPattern, word);
    // No clock is the module's channel 16, never D0.
    PeriphRegs.write(la::TrigClock, clock);
    LaModuleState.logicSlopeCode = clocked ? static_cast<std::uint32_t>(edge) : SlopeNone;
    PeriphRegs.write(la::TrigSlope, LaModuleState.logicSlopeCode);
    PeriphRegs.write(la::TrigTimeCondition, 0);
    La_WriteHoldoff();
}
