/*
 * Translates trigger settings into register codes, which wait in the shadow, the select word and
 * the flag word until Acq_WriteTriggerRegs sends them. Each writer stores its values first and
 * raises its request last, so that the pass it asks for finds them in place. Several writers share
 * a field: slopeCode serves slopes and polarities, and the select word holds the sources next to
 * the video polarity. The source has to be written before the coupling, whose filter centre
 * depends on the channel. Forcing, the module trigger and the window's slope bypass the request
 * and write to the FPGA directly.
 */
#include "scope/hw/trigger_registers.h"

#include <array>
#include <optional>

#include "base/casts.h"
#include "scope/acq/requests.h"
#include "scope/hw/presence.h"
#include "scope/trigger/trigger.h"

namespace {

using fpga::TrigEdge;
using fpga::TrigMode;

TriggerShadow& Shadow = TrigShadowRegs;

// The entry of a table that is indexed by a setting; none for a value beyond it.
template <class T, std::size_t N>
std::optional<T> Encode(const std::array<T, N>& codes, auto setting) {
    // Both ends are checked before the table is read: with the three slopes, index 3 or -1 yields
    // no code.
    if (Index(setting) < 0 || Index(setting) >= std::ssize(codes)) return std::nullopt;
    return codes[Index(setting)];
}

// With no code the field is assigned its own value, which is how a meaningless setting leaves the
// register as it was.
void Update(auto& field, const auto& code) { field = code.value_or(field); }

constexpr std::array SlopeCodes{TrigEdge::Rising, TrigEdge::Falling, TrigEdge::Either};
constexpr std::array PulsePolarityCodes{TrigEdge::Rising, TrigEdge::Falling};
// The first two entries are the reverse of the pulse's: index 0 gives Falling here and Rising
// there, so the two tables cannot be merged.
constexpr std::array RuntPolarityCodes{TrigEdge::Falling, TrigEdge::Rising, TrigEdge::Either};
constexpr std::array ConditionCodes{fpga::Comparison::More, fpga::Comparison::Less, fpga::Comparison::Inside,
                                    fpga::Comparison::Outside};
constexpr std::array TimeoutCodes{fpga::TimeoutLevel::High, fpga::TimeoutLevel::Low, fpga::TimeoutLevel::Either};
// Entries 0 and 1 encode alike. This mode does not tell those two fields apart; the line number
// from Trig_WriteVideoLine does.
constexpr std::array VideoModeCodes{fpga::VideoMode::OneLine, fpga::VideoMode::OneLine, fpga::VideoMode::AllFields,
                                    fpga::VideoMode::AllLines};

// What a video standard needs in two places: the code for the format register, and the offset that
// Trig_WriteVideoLine adds to a line of the even field.
struct VideoFormat {
    fpga::VideoSystem system;
    int firstFieldLines;  // 0 for a progressive standard
};

// Indexed by the video standard's value, so the rows must stay in the order of that enumeration.
constexpr std::array<VideoFormat, 8> VideoFormats{{
    {fpga::VideoSystem::Ntsc, 263},
    {fpga::VideoSystem::Pal, 313},
    {fpga::VideoSystem::Pal, 313},  // SECAM has the same sync
    {fpga::VideoSystem::Edtv480p, 0},
    {fpga::VideoSystem::Edtv576p, 0},
    {fpga::VideoSystem::Hdtv720p, 0},
    {fpga::VideoSystem::Hdtv1080i, 562},
    {fpga::VideoSystem::Hdtv1080p, 0},
}};

// None for the types that this part of the FPGA does not make.
std::optional<TrigMode> ModeOf(TriggerType type) {
    switch (type) {
    case TriggerType::Edge: return TrigMode::Edge;
    case TriggerType::Delay: return TrigMode::Delay;
    case TriggerType::PulseWidth: return TrigMode::PulseWidth;
    case TriggerType::Video: return TrigMode::Video;
    case TriggerType::Runt: return TrigMode::Runt;
    case TriggerType::RiseFall: return TrigMode::RiseFall;
    case TriggerType::Timeout: return TrigMode::Timeout;
    default: return std::nullopt;
    }
}

// Decides both the flag in the time condition and whether the pulse registers are sent. Keeping
// one test for the two makes sure that the flag is not set for a mode whose count is left out.
bool IsTimeQualified(TrigMode mode) {
    return mode == TrigMode::PulseWidth || mode == TrigMode::Runt || mode == TrigMode::RiseFall;
}

// Only a channel changes sourceChannel, so after another source it still names the last channel,
// and WriteCouplingFilter relies on that. A source that fails the first test leaves the select
// word alone, but the request goes out all the same.
void WriteSource(int slot, platform::BitField stage, TriggerSource source) {
    if (HasLevel(source) || source == TriggerSource::Line) stage.set(TrigSelectWord, source);
    if (IsChannel(source)) Shadow.sourceChannel = ChannelOf(source);
    Acq_RequestTrigger(slot, source == TriggerSource::Ext ? TriggerChange::ExternalInput : Flags<TriggerChange>{});
}

// What Trig_ApplyExternalInput reports when the source is the external input.
constexpr int ExternalInputApplied = 1;

// Mode and coefficient are set together, for a coefficient has a meaning only with its mode.
void SetFilter(fpga::TrigFilter filter, std::uint32_t coefficient) {
    Shadow.filterMode = filter;
    Shadow.filterCoefficient = coefficient;
}

// AC coupling and low-frequency reject are the same high-pass filter and differ in the coefficient
// alone. A coupling outside these four keeps the filter as it was.
void SetCouplingFilter(TriggerCoupling coupling) {
    switch (coupling) {
    case TriggerCoupling::Dc: return SetFilter(fpga::TrigFilter::None, 0);
    case TriggerCoupling::Ac: return SetFilter(fpga::TrigFilter::HighPass, fpga::AcCouplingCoefficient);
    case TriggerCoupling::HfReject: return SetFilter(fpga::TrigFilter::LowPass, fpga::RejectCoefficient);
    case TriggerCoupling::LfReject: return SetFilter(fpga::TrigFilter::HighPass, fpga::RejectCoefficient);
    }
}

// ---- The copy

// Only the low 32 bits of a count reach the FPGA: the range flag keeps long times within them.
void WriteCount(platform::Register<std::uint32_t> rangeRegister, platform::Register<std::uint32_t> countRegister,
                std::uint32_t range, std::int64_t count) {
    FpgaRegs.write(rangeRegister, range);
    FpgaRegs.write(countRegister, static_cast<std::uint32_t>(count));
}

// Sends the whole word, so a change of one flag also carries the present state of the others.
void WriteFlags() { FpgaRegs.write(fpga::TrigFlags, TrigFlagWord.load().bits()); }

void WriteSensitivities(const TriggerSettings& settings) {
    for (int channel = 0; channel < MaxChannels; ++channel) {
        FpgaRegs.write(fpga::TrigHysteresis[channel], settings.sensitivity[channel]);
    }
}

// These go out for every type that ModeOf knows, also where the type does not use them. The time
// condition is harmless to an edge trigger because Trig_WriteTypeCode has cleared its
// time-qualified field.
void WriteCommonRegisters(const TriggerSettings& settings) {
    WriteFlags();
    FpgaRegs.write(fpga::TrigSelect, TrigSelectWord);
    FpgaRegs.write(fpga::TrigFilterChannel, Shadow.sourceChannel);
    FpgaRegs.write(fpga::TrigFilterCoefficient, Shadow.filterCoefficient);
    FpgaRegs.write(fpga::TrigFilterMode, Index(Shadow.filterMode));
    FpgaRegs.write(fpga::TrigType, Index(Shadow.typeCode));
    FpgaRegs.write(fpga::TrigSlope, Index(Shadow.slopeCode));
    FpgaRegs.write(fpga::TrigFilterCentre, Shadow.acCentre);
    FpgaRegs.write(fpga::TrigCondition, Shadow.timeCondition);
    WriteSensitivities(settings);
}

// An edge trigger matches no branch, as the common registers hold all it needs. Pulse width, runt
// and rise/fall share one set of count registers.
void WriteOwnRegisters(TrigMode mode) {
    if (mode == TrigMode::Delay) {
        FpgaRegs.write(fpga::TrigDelaySlope, Index(Shadow.delaySlope));
        FpgaRegs.write(fpga::TrigDelayMode, Shadow.delayMode);
        FpgaRegs.write(fpga::TrigDelayCount, static_cast<std::uint32_t>(Shadow.delayCount));
    } else if (IsTimeQualified(mode)) {
        WriteCount(fpga::TrigPulseRange, fpga::TrigPulseTime, Shadow.pulseRange, Shadow.pulseCount);
        // The whole word: a window of a long pulse, past 65535 counts, is not cut to its low half.
        FpgaRegs.write(fpga::TrigPulseWindow, static_cast<std::uint32_t>(Shadow.pulseWindow));
    } else if (mode == TrigMode::Video) {
        FpgaRegs.write(fpga::TrigVideoFormat, Shadow.videoFormat);
        FpgaRegs.write(fpga::TrigVideoLine, Shadow.videoLine);
        // Acq_WriteTriggerRegs has set this to 1 before the common registers. It returns to 0 only
        // after the format and the line are both written; done earlier, the reset would end with
        // the old line still in place.
        FpgaRegs.write(fpga::TrigVideoReset, 0);
    } else if (mode == TrigMode::Timeout) {
        FpgaRegs.write(fpga::TrigTimeoutLevel, Index(Shadow.timeoutCondition));
        WriteCount(fpga::TrigTimeoutRange, fpga::TrigTimeout, Shadow.timeoutRange, Shadow.timeoutCount);
    }
}

}  // namespace

// A type without a mode, such as the bus trigger, leaves the type code and the time condition
// untouched and only raises the request.
void Trig_WriteTypeCode(int slot, const TriggerSettings& settings) {
    if (const auto mode = ModeOf(settings.type)) {
        Shadow.typeCode = *mode;
        fpga::TimeQualifiedField.set(Shadow.timeCondition, IsTimeQualified(*mode));
        // The polarity bit lies in the select word, which goes out for the other types too, so it
        // must not outlive the video type. On a return to video, Trig_WritePolarity has to set it
        // again.
        if (mode != TrigMode::Video) fpga::TrigVideoPositive.set(TrigSelectWord, false);
    }
    Acq_RequestTrigger(slot);
}

// The sweep is kept twice, for the module's trigger and as a flag of the main FPGA, and the two
// must change together.
void Trig_WriteSweepMode(int slot, Sweep sweep) {
    Shadow.moduleSweep = sweep == Sweep::Auto ? 1 : 0;
    TrigFlagWord.set(fpga::TrigFlag::AutoSweep, sweep == Sweep::Auto);
    Acq_RequestTrigger(slot);
}

// Both stages read settings.source, so the caller passes settings that hold the source of the
// stage in question. The two also share sourceChannel: the stage written last with a channel
// decides which one the filter follows.
void Trig_WriteSourceA(int slot, const TriggerSettings& settings) {
    WriteSource(slot, fpga::TrigSourceA, settings.source);
}

void Trig_WriteSourceB(int slot, const TriggerSettings& settings) {
    WriteSource(slot, fpga::TrigSourceB, settings.source);
}

namespace {

// The coupling's filter, with the high-pass centre: it follows the position of the record's source, and the line
// input keeps the channel last chosen.
void WriteCouplingFilter(const TriggerSettings& settings) {
    // The filter mode has to be in the shadow first, because Trig_FilterCentre looks there to
    // choose between the ground line's code and 0.
    SetCouplingFilter(settings.coupling);
    Shadow.acCentre = Trig_FilterCentre(IsChannel(settings.source) ? ChannelOf(settings.source)
                                                                   : static_cast<int>(Shadow.sourceChannel));
}

}  // namespace

// For the external input it returns early, leaving the channel filter and the sensitivities as
// they are.
int Trig_WriteCoupling(int slot, const TriggerSettings& settings) {
    if (Trig_ApplyExternalInput(slot, settings)) {
        Acq_RequestTrigger(slot);
        return ExternalInputApplied;
    }
    WriteCouplingFilter(settings);
    // This changes the live settings, not the `settings` passed in, and gives all channels the
    // same value. A noise reject other than 0 or 1 keeps the present sensitivities.
    if (settings.noiseReject == 0) Trigger.sensitivity.fill(NormalSensitivity);
    if (settings.noiseReject == 1) Trigger.sensitivity.fill(NoiseRejectSensitivity);
    Acq_RequestTrigger(slot);
    return CouplingWritten;
}

void Trig_WriteCouplingWithoutReject(int slot, const TriggerSettings& settings) {
    if (!Trig_ApplyExternalInput(slot, settings)) WriteCouplingFilter(settings);
    Acq_RequestTrigger(slot);
}

// The filter of a channel's trigger path is only cleared here, for the writers that follow to request; the external
// input's coupling is its front end's, which goes out with the request as in Trig_WriteCoupling.
int Trig_ClearCouplingFilter(int slot, const TriggerSettings& settings) {
    if (Trig_ApplyExternalInput(slot, settings)) {
        Acq_RequestTrigger(slot);
        return ExternalInputApplied;
    }
    SetCouplingFilter(TriggerCoupling::Dc);
    Shadow.acCentre = 0;
    return 0;
}

// Other types must not store a slope here: runt and pulse width keep their polarity in the same
// field, and the edge slope would overwrite it.
void Trig_WriteSlope(int slot, const TriggerSettings& settings) {
    if (settings.type == TriggerType::Edge) Update(Shadow.slopeCode, Encode(SlopeCodes, settings.slope));
    if (settings.type == TriggerType::RiseFall) Update(Shadow.slopeCode, Encode(SlopeCodes, settings.riseFallSlope));
    Acq_RequestTrigger(slot);
}

void Trig_WriteSlopeMode(int slot, const TriggerSettings& settings) {
    Update(Shadow.delaySlope, Encode(SlopeCodes, settings.slope));
    Acq_RequestTrigger(slot);
}

// The video polarity is a bit of the select word, while runt and pulse width express theirs as an
// edge in slopeCode. Types without a polarity fall through to the request.
void Trig_WritePolarity(int slot, const TriggerSettings& settings) {
    if (settings.type == TriggerType::Video) {
        fpga::TrigVideoPositive.set(TrigSelectWord, settings.videoPolarity == Polarity::Positive);
    } else if (settings.type == TriggerType::Runt) {
        Update(Shadow.slopeCode, Encode(RuntPolarityCodes, settings.runtPolarity));
    } else if (settings.type == TriggerType::PulseWidth) {
        Update(Shadow.slopeCode, Encode(PulsePolarityCodes, settings.pulsePolarity));
    }
    Acq_RequestTrigger(slot);
}

// The comparison shares its word with the time-qualified flag, so only its own field is replaced.
void Trig_WriteWhen(int slot, const TriggerSettings& settings) {
    if (const auto code = Encode(ConditionCodes, settings.when)) fpga::ComparisonField.set(Shadow.timeCondition, *code);
    Acq_RequestTrigger(slot);
}

// The standard also decides the line offset, so Trig_WriteVideoLine has to run again after a
// change of standard or field.
void Trig_WriteVideoStandard(int slot, const TriggerSettings& settings) {
    if (const auto format = Encode(VideoFormats, settings.videoStandard)) {
        fpga::VideoStandardField.set(Shadow.videoFormat, format->system);
    }
    Acq_RequestTrigger(slot);
}

void Trig_WriteVideoField(int slot, const TriggerSettings& settings) {
    if (const auto mode = Encode(VideoModeCodes, settings.videoField))
        fpga::VideoModeField.set(Shadow.videoFormat, *mode);
    Acq_RequestTrigger(slot);
}

void Trig_WriteVideoLine(int slot, const TriggerSettings& settings) {
    const auto format = Encode(VideoFormats, settings.videoStandard);
    if (format && (format->firstFieldLines == 0 || settings.videoField == VideoField::Odd)) {
        Shadow.videoLine = settings.videoLine1;
    } else if (format && settings.videoField == VideoField::Even) {
        Shadow.videoLine = format->firstFieldLines + settings.videoLine2;
    } else {
        Shadow.videoLine = 0;
    }
    Acq_RequestTrigger(slot);
}

void Trig_WriteTimeoutWhen(int slot, const TriggerSettings& settings) {
    Update(Shadow.timeoutCondition, Encode(TimeoutCodes, settings.timeoutWhen));
    Acq_RequestTrigger(slot);
}

// Unlike Trig_WriteSlope, this takes the slope for any type, but passes over Either, so that the
// last single edge stays in force.
void Trig_WriteEdgeModeAndSlope(int slot, const TriggerSettings& settings) {
    if (settings.type == TriggerType::Edge) {
        Shadow.typeCode = TrigMode::Edge;
        fpga::TimeQualifiedField.set(Shadow.timeCondition, false);
    }
    if (settings.slope != Slope::Either) Update(Shadow.slopeCode, Encode(SlopeCodes, settings.slope));
    Acq_RequestTrigger(slot);
}

// HoldoffCount must already be derived from the settings. Range and count are taken together,
// since a count has no meaning without its unit.
std::int64_t Trig_SetHoldoffRegs(int slot) {
    Shadow.holdoffRange = HoldoffCount.coarse;
    Shadow.holdoffCount = HoldoffCount.count;
    Acq_RequestTrigger(slot);
    return Shadow.holdoffCount;
}

void Trig_WriteDelay() {
    const bool byTime = Trigger.delayBy == DelayBy::Time;
    // A coarse count is in CoarseTimeUnit, which the mode's second bit tells the FPGA: the range flag itself is 0 or
    // 1, and ORed in as it stands it would leave that bit clear and the delay counted in nanoseconds, a quarter of it.
    Shadow.delayMode = byTime ? fpga::DelayByTime | (DelayTimeCount.coarse ? fpga::DelayCoarse : 0) : 0;
    // Counting by events, the mode is 0 and the number goes in as it is, without a unit.
    Shadow.delayCount = byTime ? DelayTimeCount.count : Trigger.delayEvents;
    Acq_RequestTrigger(SharedTriggerSlot);
}

// Stores the time to compare with and, for equal and not equal, the width of a window around it.
// The return value is the stored count, which for those two is the lower edge and not the time
// that was set.
std::int64_t Trig_WritePulseTime(int slot) {
    constexpr double EqualTolerance = 0.05;  // either way
    std::int64_t count = PulseTimeCount.count;
    switch (Trigger.when) {
    case TimeCondition::MoreThan:
    case TimeCondition::LessThan: Shadow.pulseWindow = 0; break;
    case TimeCondition::Equal:
    case TimeCondition::NotEqual:
        // A count of 1000 gives a window of 100 and a start of 950, so it spans 950 to 1050. The
        // cast drops fractions: below 10 counts the window is 0.
        Shadow.pulseWindow = static_cast<std::int64_t>(static_cast<float>(count) * EqualTolerance * 2);
        count -= Shadow.pulseWindow / 2;
        break;
    default: break;  // a condition it does not know keeps the window as it was
    }
    Shadow.pulseRange = PulseTimeCount.coarse;
    Shadow.pulseCount = count;
    Acq_RequestTrigger(slot);
    return Shadow.pulseCount;
}

std::int64_t Trig_WriteTimeout(int slot) {
    Shadow.timeoutRange = TimeoutCount.coarse;
    Shadow.timeoutCount = TimeoutCount.count;
    Acq_RequestTrigger(slot);
    return Shadow.timeoutCount;
}

// The request has to come before the wait, so that the pass waited for is one that carries the
// flag.
void Trig_SetAutosetFlag(int slot, bool on) {
    TrigFlagWord.set(fpga::TrigFlag::Autoset, on);
    Acq_RequestTrigger(slot);
    Acq_PlainPassAndWait();
}

int Trig_WriteSetupTime(int value) { return value; }
int Trig_WriteHoldTime(int value) { return value; }
int Trig_SetupHoldHookA(int value) { return value; }
int Trig_SetupHoldHookB(int value) { return value; }

// Bus control is cleared first, so that an earlier bus trigger does not stay on under another
// type. A bus trigger gets just its sensitivities, type and flags here, and a type that matches
// neither branch gets the holdoff alone, which goes out for all.
void Acq_WriteTriggerRegs(const TriggerSettings& settings) {
    if (const auto mode = ModeOf(settings.type)) {
        Fpga_ClearBusTrigger();
        FpgaRegs.write(fpga::TrigVideoReset, mode == TrigMode::Video);
        WriteCommonRegisters(settings);
        WriteOwnRegisters(*mode);
    } else if (settings.type == TriggerType::Bus) {
        WriteSensitivities(settings);
        FpgaRegs.write(fpga::TrigType, Index(Shadow.typeCode));
        WriteFlags();
    }
    WriteCount(fpga::TrigHoldoffRange, fpga::TrigHoldoff, Shadow.holdoffRange, Shadow.holdoffCount);
}

// The slope goes straight to the register and lasts until the next settings pass writes slopeCode
// over it. For types other than edge, only the channel changes.
void Trig_SelectWindowTrigger(int channel, const TriggerSettings& settings) {
    Trig_SelectChannelDirect(channel);
    if (settings.type != TriggerType::Edge) return;
    if (const auto slope = Encode(SlopeCodes, settings.slope)) FpgaRegs.write(fpga::TrigSlope, Index(*slope));
}

// A pulse of two writes. The flag ends up clear in the word as well, so a later WriteFlags does
// not force again.
void Fpga_ForceTrigger() {
    for (const bool on : {true, false}) {
        TrigFlagWord.set(fpga::TrigFlag::Force, on);
        WriteFlags();
    }
}

void Fpga_SetModuleTrigger(bool on) {
    TrigFlagWord.set(fpga::TrigFlag::BusFromModule, on);
    WriteFlags();
}

// The module's register is written only when the module is present; the FPGA's own control is
// cleared in either case.
void Fpga_ClearBusTrigger() {
    FpgaRegs.write(fpga::TrigBusControl, 0);
    if (HwPresence.laModule) PeriphRegs.write(platform::periph::ModuleBusControl, 0);
}
