/*
 * Works out ahead of time when the trigger fires, from the registers and the shapes of the
 * signals. The constructor does the work: it turns register codes into volts and seconds, finds
 * the events within one period of the source, and keeps them as an EventTrain. The trigger type
 * decides which function finds them, unless the bus engine is on. Trigger::next then merely looks
 * up a moment, through a second train in delay mode. The registers are read during construction,
 * so a later write to them takes a new Trigger to have effect.
 */
#include "sim/capture/trigger.h"

#include <algorithm>

#include "sim/capture/video.h"

namespace sim {
namespace {

using namespace platform::fpga;

constexpr double ChannelLatency = 83e-9;  // a channel triggers behind the converter's pipeline
constexpr double DirectLatency = 67e-9;
// The corner grows in proportion to the coefficient: RejectCoefficient itself gives 70 kHz, and
// half of it 35 kHz.
constexpr double FilterHzPerCoefficient = 70e3 / RejectCoefficient;
constexpr double MainsHysteresis = 0.1;
// Two events as close as this are the same one.
constexpr double Instant = 1e-12;

// A trigger source and the comparators on it, in volts.
struct Input {
    // `secondLevel` matters to the triggers that watch a band. The hysteresis is a full width: a
    // plain edge has it on one side of the level, a band has half of it on each side.
    std::shared_ptr<const Shape> shape;
    double level = 0;
    double secondLevel = 0;
    double hysteresis = 0;

    // An edge counts at the level, provided that the signal came from beyond the hysteresis.
    std::vector<Edge> edgesFor(bool rising) const {
        // With a level of 1 V and a hysteresis of 0.2 V, the limits are 0.8 V and 1 V for rising
        // edges, 1 V and 1.2 V for falling ones. The list holds edges of both directions, so
        // callers must look at `rising`; the pulse search needs the opposite edge as the end.
        return EdgesOf(*shape, {level, rising ? level - hysteresis : level, rising ? level : level + hysteresis});
    }
};

Input ChannelInput(const RegisterFile& registers, FrontEnd& frontEnd, int channel) {
    const ChannelPath path = frontEnd.channel(channel);
    // Points at the shape inside the waveform but shares ownership of the waveform, which
    // therefore lives as long as this pointer and need not be copied.
    std::shared_ptr<const Shape> shape(path.waveform, &path.waveform->shape());
    double zeroCode = path.zeroCode;

    const TrigFilter filter{registers[TrigFilterMode]};
    const double corner = registers[TrigFilterCoefficient] * FilterHzPerCoefficient;
    // The filter acts on one channel. A corner of 0 leaves it out, and must, because the filter's
    // time constant is the inverse of the corner.
    if (corner > 0 && std::cmp_equal(registers[TrigFilterChannel], channel)) {
        if (filter == TrigFilter::LowPass) shape = std::make_shared<const Shape>(LowPass(*shape, corner));
        if (filter == TrigFilter::HighPass) {
            shape = std::make_shared<const Shape>(HighPass(*shape, corner));
            // The high-pass output has lost its DC part and swings around 0 V, so the channel's
            // own zero code no longer applies.
            zeroCode = registers[TrigFilterCentre];
        }
    }
    // With a zero code of 128 and 25 codes per volt, code 153 is 1 V and code 103 is -1 V. The
    // zero code is a double, so the difference can go below 0. The hysteresis is a width and has
    // no zero to subtract.
    return {shape, (registers[TrigLevel[channel]] - zeroCode) / path.codesPerVolt,
            (registers[TrigSecondLevel[channel]] - zeroCode) / path.codesPerVolt,
            registers[TrigHysteresis[channel]] / path.codesPerVolt};
}

Input SelectInput(const RegisterFile& registers, FrontEnd& frontEnd, platform::BitField field) {
    const int source = static_cast<int>(field.get(registers[TrigSelect]));
    if (source < ChannelCount) return ChannelInput(registers, frontEnd, source);
    if (source == TrigSourceExt) {
        ExtPath ext = frontEnd.ext();
        return {std::make_shared<const Shape>(std::move(ext.shape)), ext.level, ext.level, ext.hysteresis};
    }
    // A source number that is none of the known ones gets a flat 0 V, which has no edges.
    return {std::make_shared<const Shape>(source == TrigSourceLine ? MainsShape() : ConstantShape(0)), 0, 0,
            MainsHysteresis};
}

// Counts are nanoseconds, or multiples of CoarseTimeUnit nanoseconds in the coarse range.
double Seconds(std::uint32_t count, bool coarse) { return count * (coarse ? CoarseTimeUnit : 1) * 1e-9; }

// Whether a duration meets the programmed condition.
bool Qualifies(const RegisterFile& registers, double duration) {
    // Without the time-qualified bit the duration does not matter.
    if (!TimeQualifiedField.get(registers[TrigCondition])) return true;
    const bool coarse = registers[TrigPulseRange] != 0;
    const double limit = Seconds(registers[TrigPulseTime], coarse);
    // Both ends belong to the inside: a limit of 100 ns and a window of 20 ns take 100 ns to 120
    // ns. Less and More leave out the limit itself.
    const bool inside = duration >= limit && duration <= limit + Seconds(registers[TrigPulseWindow], coarse);
    switch (Comparison{ComparisonField.get(registers[TrigCondition])}) {
    case Comparison::Less: return duration < limit;
    case Comparison::More: return duration > limit;
    case Comparison::Inside: return inside;
    case Comparison::Outside: return !inside;
    }
    return false;
}

bool Takes(TrigEdge choice, bool rising) {
    return choice == TrigEdge::Either || rising == (choice == TrigEdge::Rising);
}

std::vector<double> EdgeEvents(const Input& input, TrigEdge slope) {
    std::vector<double> events;
    // Each direction needs its own search, as the hysteresis lies on the other side. With both
    // directions taken, the rising edges come first, so the list is not in order of time.
    for (const bool rising : {true, false}) {
        if (!Takes(slope, rising)) continue;
        for (const Edge& edge : input.edgesFor(rising)) {
            if (edge.rising == rising) events.push_back(edge.time);
        }
    }
    return events;
}

// Calls `visit(start, width)` for each positive or negative pulse.
void ForEachPulse(const Input& input, bool positive, auto visit) {
    const std::vector<Edge> edges = input.edgesFor(positive);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (edges[i].rising != positive) continue;
        // The pulse ends at the next edge in the list. After the last edge comes the first one
        // again, a period later, so a pulse that runs across the period's end is measured too.
        visit(edges[i].time, Gap(edges[i].time, edges[(i + 1) % edges.size()].time, input.shape->period()));
    }
}

std::vector<double> PulseEvents(const RegisterFile& registers, const Input& input) {
    std::vector<double> events;
    ForEachPulse(input, TrigEdge{registers[TrigSlope]} == TrigEdge::Rising, [&](double start, double width) {
        // The width is known when the pulse ends, so that is when it fires. This moment can lie
        // beyond the end of the period.
        if (Qualifies(registers, width)) events.push_back(start + width);
    });
    return events;
}

std::vector<double> TimeoutEvents(const RegisterFile& registers, const Input& input) {
    const double timeout = Seconds(registers[TrigTimeout], registers[TrigTimeoutRange] != 0);
    const TimeoutLevel level{registers[TrigTimeoutLevel]};
    std::vector<double> events;
    for (const bool high : {true, false}) {
        // A level setting that is neither High nor Low lets both kinds of pulse through.
        if (level == (high ? TimeoutLevel::Low : TimeoutLevel::High)) continue;
        ForEachPulse(input, high, [&](double start, double width) {
            // Fires while the level still holds, not at its end: a pulse of 1 ms with a timeout of
            // 300 us gives an event 300 us after its start.
            if (width > timeout) events.push_back(start + timeout);
        });
    }
    return events;
}

// The runt and the rise/fall trigger watch the band between the two levels. They fire when the signal leaves it: on the
// side that it came from, or on the other.
std::vector<double> BandEvents(const RegisterFile& registers, const Input& input, TrigMode mode) {
    struct Crossing {
        double time;
        bool upper;
        bool entering;
    };
    std::vector<Crossing> crossings;
    for (const bool upper : {false, true}) {
        // The registers may hold the two levels in either order.
        const double level =
            upper ? std::max(input.level, input.secondLevel) : std::min(input.level, input.secondLevel);
        const double margin = input.hysteresis / 2;
        for (const Edge& edge : EdgesOf(*input.shape, {level, level - margin, level + margin})) {
            // Rising through the lower level or falling through the upper one leads into the band;
            // the other two crossings lead out.
            crossings.push_back({edge.time, upper, edge.rising != upper});
        }
    }
    std::ranges::stable_sort(crossings, {}, &Crossing::time);

    const TrigEdge choice{registers[TrigSlope]};
    std::vector<double> events;
    for (std::size_t i = 0; i < crossings.size(); ++i) {
        const Crossing &in = crossings[i], &out = crossings[(i + 1) % crossings.size()];
        // Equal times mean no time spent in the band, as with two equal levels, or a single
        // crossing that is its own successor.
        if (!in.entering || out.entering || in.time == out.time) continue;
        // The slope is that of the crossing out, where upper means rising. So a Runt with Rising
        // comes down through the upper level and goes back up through it. For RiseFall, a signal
        // that passes the lower level at 10 ns and the upper at 40 ns is a rise of 30 ns, and
        // fires at 40 ns.
        const bool wanted = mode == TrigMode::Runt ? in.upper == out.upper && Takes(choice, in.upper)
                                                   : in.upper != out.upper && Takes(choice, out.upper);
        if (wanted && Qualifies(registers, Gap(in.time, out.time, input.shape->period()))) events.push_back(out.time);
    }
    return events;
}

// The sync separator finds its own level, but like the comparators it needs a signal larger than the hysteresis.
std::vector<double> SyncEvents(const RegisterFile& registers, const Input& input) {
    const std::uint32_t format = registers[TrigVideoFormat];
    const std::uint32_t standard = VideoStandardField.get(format);
    const VoltRange range = RangeOf(*input.shape);
    // The standard comes from a register field, so it is checked before it serves as an index.
    if (standard >= VideoStandards.size() || range.high - range.low <= input.hysteresis) return {};
    return VideoEvents(*input.shape,
                       {VideoStandards[standard], TrigVideoPositive.get(registers[TrigSelect]) != 0,
                        VideoMode{VideoModeField.get(format)}, static_cast<int>(registers[TrigVideoLine])});
}

std::vector<double> FirstStageEvents(const RegisterFile& registers, const Input& input, TrigMode mode) {
    switch (mode) {
    case TrigMode::Edge:
    case TrigMode::Delay: return EdgeEvents(input, TrigEdge{registers[TrigSlope]});
    case TrigMode::PulseWidth: return PulseEvents(registers, input);
    case TrigMode::RiseFall:
    case TrigMode::Runt: return BandEvents(registers, input, mode);
    case TrigMode::Video: return SyncEvents(registers, input);
    case TrigMode::Timeout: return TimeoutEvents(registers, input);
    }
    return {};
}

// The bus engine, while it is on: it takes the place of the trigger type.
std::optional<BusEvents> BusEngineEvents(const RegisterFile& registers, FrontEnd& frontEnd,
                                         std::optional<BusBitstream> bitstream, BusInputs& inputs) {
    // An empty result sends the constructor on to the ordinary trigger types.
    if ((registers[TrigBusControl] & BusEngineOn) == 0) return std::nullopt;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        const Input input = ChannelInput(registers, frontEnd, channel);
        inputs[static_cast<std::size_t>(channel)] = {input.shape, input.level, input.hysteresis};
    }
    return BusTriggerEvents(registers, inputs, bitstream);
}

}  // namespace

Trigger::Trigger(const RegisterFile& registers, FrontEnd& frontEnd, TrigMode personality,
                 std::optional<BusBitstream> busBitstream) {
    const Input input = SelectInput(registers, frontEnd, TrigSourceA);
    const TrigMode mode{registers[TrigType]};
    // In delay mode the second source fires the trigger, so its path sets the latency.
    const auto firingSource = mode == TrigMode::Delay ? TrigSourceB : TrigSourceA;
    latency_ = firingSource.get(registers[TrigSelect]) < ChannelCount ? ChannelLatency : DirectLatency;
    holdoff_ = Seconds(registers[TrigHoldoff], registers[TrigHoldoffRange] != 0);
    // Taken from the first source's rising edges whatever the type and slope, and before the early
    // returns, so the counter has a value even when the trigger cannot fire.
    frequency_ = EventTrain(*input.shape, EdgeEvents(input, TrigEdge::Rising)).rate();
    BusInputs busInputs;
    if (const auto bus = BusEngineEvents(registers, frontEnd, busBitstream, busInputs)) {
        latency_ = ChannelLatency;
        // The event times lie within the period of the clock line's shape, so the train must be
        // built on that one.
        train_ = EventTrain(*busInputs[static_cast<std::size_t>(bus->clockLine)].shape, bus->times);
        train_.applyHoldoff(holdoff_);
        return;
    }
    // A type other than Edge needs the matching personality. Without it the train stays empty.
    if (mode != TrigMode::Edge && mode != personality) return;

    train_ = EventTrain(*input.shape, FirstStageEvents(registers, input, mode));
    // The holdoff thins out the first stage; the delay stage below gets none.
    train_.applyHoldoff(holdoff_);
    if (mode != TrigMode::Delay) return;

    const Input second = SelectInput(registers, frontEnd, TrigSourceB);
    delay_ = {EventTrain(*second.shape, EdgeEvents(second, TrigEdge{registers[TrigDelaySlope]}))};
    if (const std::uint32_t delayMode = registers[TrigDelayMode]; delayMode & DelayByTime) {
        delay_->time = Seconds(registers[TrigDelayCount], delayMode & DelayCoarse);
    } else {
        // A count of 0 acts as 1, because next() passes on one less than this number.
        delay_->events = std::max<std::int64_t>(registers[TrigDelayCount], 1);
    }
}

// Independent of the selected trigger source, but the trigger filter still applies if it is set to
// this channel.
double ChannelEdgeRate(const RegisterFile& registers, FrontEnd& frontEnd, int channel) {
    const Input input = ChannelInput(registers, frontEnd, channel);
    return EventTrain(*input.shape, EdgeEvents(input, TrigEdge::Rising)).rate();
}

std::optional<Time> Trigger::next(Time time) const {
    const auto event = train_.next(time);
    if (!event || !delay_) return event;
    // The added instant keeps an edge that coincides with the first event from being counted, as
    // happens when both stages watch the same signal. One event means the first after the delay,
    // hence the count less one.
    return delay_->train.next(*event + delay_->time + Instant, delay_->events - 1);
}

}  // namespace sim
