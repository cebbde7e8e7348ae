/*
 * Draws the frames of a video standard and, separately, finds fields and lines in a signal.
 * VideoFrame lays out pulses and grey bars in units of lines and scales them to seconds at the
 * end. VideoEvents slices a signal into sync pulses, lets a Raster sort them into lines and
 * fields, and gives up unless the line count fits the standard. The separator measures levels and
 * times from the signal itself, so it does not depend on the constants of the pattern.
 */
#include "sim/capture/video.h"

#include <algorithm>
#include <cmath>

#include "sim/capture/events.h"

namespace sim {
namespace {

using platform::fpga::VideoMode;

// ---- The pattern. Times are in lines.

constexpr double SyncTip = -0.5, Blanking = -0.2, White = 0.5;
// With 625 lines at 25 frames per second a line lasts 64 us, which makes this edge 128 ns and a
// sync pulse about 4.7 us.
constexpr double EdgeTime = 0.002;
constexpr double SyncWidth = 0.074;
constexpr double PictureStart = 0.17, PictureEnd = 0.97;
constexpr int GreyBars = 6;
constexpr int BlankLines = 18;  // from the vertical sync to the first line of the picture

// Changes to a level, with the middle of the edge at `time`.
void StepTo(Shape& shape, double time, double volts) {
    // The knot before the edge holds the old level until `time`, so the shape must already have
    // one. The edge is drawn from `time` on; the origin set in VideoFrame moves its middle there.
    shape.knots.push_back({time, shape.knots.back().volts});
    shape.knots.push_back({time + EdgeTime, volts});
}

void AddPulse(Shape& shape, double time, double width) {
    StepTo(shape, time, SyncTip);
    StepTo(shape, time + width, Blanking);
}

void AddPicture(Shape& shape, double lineStart) {
    for (int bar = 0; bar < GreyBars; ++bar) {
        // The bars step down from white, and the last is still a sixth of the way above blanking.
        const double share = static_cast<double>(bar) / GreyBars;
        StepTo(shape, lineStart + std::lerp(PictureStart, PictureEnd, share), std::lerp(White, Blanking, share));
    }
    StepTo(shape, lineStart + PictureEnd, Blanking);
}

// ---- The separator

constexpr double SliceLevel = 0.15;  // of the signal's span, from the sync tips
constexpr double SliceHysteresis = 0.05;

struct SyncPulse {
    double start;
    double width;
    double gap;  // to the start of the next
};

std::vector<SyncPulse> SyncPulses(const Shape& signal, bool positive) {
    const VoltRange range = RangeOf(signal);
    const double span = range.high - range.low;
    // Relative to the signal's range, so amplitude and offset do not matter. For negative sync
    // from -0.5 V to 0.5 V the slice is at -0.35 V, with 0.05 V on each side.
    const double level = positive ? range.high - SliceLevel * span : range.low + SliceLevel * span;
    const auto edges = EdgesOf(signal, {level, level - SliceHysteresis * span, level + SliceHysteresis * span});

    std::vector<SyncPulse> pulses;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (edges[i].rising != positive) continue;
        const auto timeTo = [&](std::size_t n) {
            return Gap(edges[i].time, edges[(i + n) % edges.size()].time, signal.period());
        };
        // The next edge ends the pulse, and the one after it starts the next pulse.
        pulses.push_back({edges[i].time, timeTo(1), timeTo(2)});
    }
    return pulses;
}

// Takes a copy, because the search reorders it. There must be at least one pulse.
double Median(std::vector<SyncPulse> pulses, double SyncPulse::*field) {
    const auto middle = pulses.begin() + static_cast<std::ptrdiff_t>(pulses.size() / 2);
    std::ranges::nth_element(pulses, middle, {}, field);
    return (*middle).*field;
}

// The sync pulses of a signal, sorted into lines and fields.
class Raster {
public:
    // The line length is computed from the member and not from the parameter, which has been moved
    // from by then. This relies on `pulses_` being declared before `line_`.
    Raster(std::vector<SyncPulse> pulses, double period)
        : pulses_(std::move(pulses)), period_(period), line_(Median(pulses_, &SyncPulse::gap)) {
        const double broadWidth = 3 * Median(pulses_, &SyncPulse::width);
        for (std::size_t i = 0; i < pulses_.size(); ++i) {
            // Adding the size before subtracting 1 keeps the index from going below 0; the first
            // pulse is thus compared with the last of the period.
            if (pulse(i).width > broadWidth && pulse(i + pulses_.size() - 1).width <= broadWidth) fields_.push_back(i);
        }
    }

    // The first broad pulse of each.
    const std::vector<std::size_t>& fields() const { return fields_; }
    double startOf(std::size_t index) const { return pulse(index).start; }

    bool follows(const VideoStandard& standard) const {
        if (fields_.empty()) return false;
        // Fields of 312.5 lines make an interlaced frame of 625.
        const double lines = Gap(startOf(fields_[0]), startOf(fields_[1 % fields_.size()]), period_) / line_;
        return std::abs(lines * (standard.interlaced ? 2 : 1) - standard.lines) < 2;
    }

    // The second field of an interlaced frame begins in the middle of a line.
    bool beginsFrame(std::size_t field) const {
        double lines = 0;
        // Adds up the half-line gaps after the field's start. Twelve of them are 6 lines, so the
        // field began with a line; eleven are 5.5, so it began in the middle of one. The loop ends
        // because the median gap is itself a whole line.
        for (std::size_t i = field; pulse(i).gap < 0.75 * line_; ++i) lines += pulse(i).gap / line_;
        return std::abs(lines - std::round(lines)) < 0.25;
    }

    // The start of each line from that of `field` on.
    std::vector<double> lineStarts(std::size_t field, int count) const {
        std::vector<double> starts{startOf(field)};
        double elapsed = 0;
        for (std::size_t i = field; std::ssize(starts) < count; ++i) {
            elapsed += pulse(i).gap;
            // A half-line gap does not complete a line, so two pulses half a line apart count as
            // one start.
            if (elapsed < 0.75 * line_) continue;
            starts.push_back(startOf(i + 1));
            elapsed = 0;
        }
        return starts;
    }

private:
    const SyncPulse& pulse(std::size_t index) const { return pulses_[index % pulses_.size()]; }

    std::vector<SyncPulse> pulses_;
    double period_;
    double line_;
    std::vector<std::size_t> fields_;
};

}  // namespace

Shape VideoFrame(const VideoStandard& standard) {
    // Pulses begin at whole or half lines.
    const int halves = 2 * standard.lines;
    // An interlaced field of an odd line count has an odd number of halves, which puts every
    // second field half a line off.
    const int fieldHalves = standard.interlaced ? standard.lines : halves;
    const int halvesPerPulse = standard.interlaced ? 1 : 2;
    const int broadEnd = standard.broadPulses * halvesPerPulse;

    Shape shape{{{0, Blanking}}};
    for (int half = 0; half < halves; half += halvesPerPulse) {
        const double time = half / 2.0;
        const int sinceSync = (half - 2 * (standard.firstBroadLine - 1) + halves) % fieldHalves;
        const int untilSync = fieldHalves - sinceSync;
        if (sinceSync < broadEnd) {
            // A broad pulse is at the sync tip for all but a sync width of its slot: 0.426 of a
            // line when interlaced.
            AddPulse(shape, time, halvesPerPulse / 2.0 - SyncWidth);
        } else if (sinceSync < broadEnd + standard.equalizingPulses || untilSync <= standard.equalizingPulses) {
            AddPulse(shape, time, SyncWidth / 2);
        } else if (half % 2 == 0) {
            AddPulse(shape, time, SyncWidth);
            // The second condition leaves out the line whose second half holds the first
            // equalizing pulse, which the picture would overlap.
            if (sinceSync >= 2 * BlankLines && untilSync > standard.equalizingPulses + 1) AddPicture(shape, time);
        }
    }
    shape.knots.push_back({static_cast<double>(standard.lines), Blanking});

    const double lineTime = 1 / (standard.framesPerSecond * standard.lines);
    for (Knot& knot : shape.knots) knot.time *= lineTime;
    shape.origin = -EdgeTime / 2 * lineTime;
    return shape;
}

std::vector<double> VideoEvents(const Shape& signal, const VideoSelection& selection) {
    const VideoStandard& standard = selection.standard;
    auto pulses = SyncPulses(signal, selection.positiveSync);
    // The medians in Raster need at least one pulse.
    if (pulses.empty()) return {};
    const Raster raster(std::move(pulses), signal.period());
    if (!raster.follows(standard)) return {};

    std::vector<double> events;
    for (const std::size_t field : raster.fields()) {
        if (selection.mode == VideoMode::AllFields) {
            events.push_back(raster.startOf(field));
        } else if (raster.beginsFrame(field)) {
            const std::vector<double> starts = raster.lineStarts(field, standard.lines);
            if (selection.mode == VideoMode::AllLines) {
                events.insert(events.end(), starts.begin(), starts.end());
            } else if (selection.line >= 1 && selection.line <= standard.lines) {
                events.push_back(starts[(selection.line - standard.firstBroadLine + standard.lines) % standard.lines]);
            }
        }
    }
    return events;
}

}  // namespace sim
