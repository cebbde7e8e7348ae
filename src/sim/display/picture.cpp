/*
 * Keeps the traces of one source and paints them into a frame on demand. show() stamps the pixels
 * of the outgoing trace with the time, and paintAfterglow() works out the fade from the age of
 * each stamp, so nothing has to run between frames. Both painters overwrite what the frame holds,
 * so the later call wins where they meet; OverlayPage() can also blend with the pixels beneath.
 */
#include "sim/display/picture.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

constexpr int FullGlow = 255;
constexpr int DecayPeriodMs = 16;
constexpr int UnityIntensityGain = 1024;

// Never 0.
std::uint32_t Stamp(platform::Duration time) { return std::max(static_cast<std::uint32_t>(time / 1ms), 1u); }

using Shades = std::array<GrPixel, 256>;

// A colour at every brightness. The panel saturates at what the middle intensity setting gives a dense trace.
Shades ShadesOf(GrColour colour) {
    constexpr double SaturatingBrightness = 224, Gamma = 0.75;
    Shades shades{};
    for (int brightness = 0; brightness < std::ssize(shades); ++brightness) {
        // Brightness 112 gives 0.5 ^ 0.75 = 0.59, so a part of 255 becomes 151; from 224 on the
        // colour is at its full strength.
        const double light = std::min(std::pow(brightness / SaturatingBrightness, Gamma), 1.0);
        const auto dim = [light](std::uint8_t part) { return static_cast<std::uint8_t>(part * light); };
        shades[brightness] = ToPixel(Rgb(dim(RedOf(colour)), dim(GreenOf(colour)), dim(BlueOf(colour))));
    }
    return shades;
}

GrPixel Mixed(GrPixel front, GrPixel back, int transparency) {
    const GrColour a = ToColour(front), b = ToColour(back);
    const auto mix = [&](std::uint8_t (*part)(GrColour)) {
        return static_cast<std::uint8_t>((part(a) * (255 - transparency) + part(b) * transparency) / 255);
    };
    return ToPixel(Rgb(mix(RedOf), mix(GreenOf), mix(BlueOf)));
}

}  // namespace

void TraceLayer::show(Trace trace, platform::Duration now) {
    // The flag still speaks for the outgoing trace here, so it must be read before the last line
    // sets it for the new one.
    if (traceWillGlow_ && !trace_.empty()) {
        leftAt_.resize(FramePixels);
        newestGlow_ = Stamp(now);
        for (const TracePixel& pixel : trace_) leftAt_[pixel.y * ScreenWidth + pixel.x] = newestGlow_;
    }
    trace_ = std::move(trace);
    underlay_.clear();
    traceWillGlow_ = persistence_.mode != Afterglow::Mode::Off;
}

void TraceLayer::showOnTop(Trace trace) {
    // Marks from earlier calls survive the resize, so the underlay gathers the covered traces
    // until show() or clear() empties it. Their densities are not kept.
    underlay_.resize(FramePixels);
    for (const TracePixel& pixel : trace_) underlay_[pixel.y * ScreenWidth + pixel.x] = true;
    trace_ = std::move(trace);
}

void TraceLayer::clear() {
    underlay_.clear();
    trace_.clear();
    wipeAfterglow();
}

void TraceLayer::setPersistence(Afterglow persistence) {
    if (persistence == persistence_) return;
    persistence_ = persistence;
    wipeAfterglow();
}

void TraceLayer::wipeAfterglow() {
    leftAt_.clear();
    traceWillGlow_ = false;
}

int TraceLayer::glowAfter(std::uint32_t milliseconds) const {
    if (persistence_.mode == Afterglow::Mode::Infinite) return FullGlow;
    // With a decay of 8, 100 ms cost 100 * 8 / 16 = 50 and leave a glow of 205. The product is
    // taken in 64 bits because a long age could overflow 32.
    const std::int64_t lost = std::int64_t{milliseconds} * persistence_.decay / DecayPeriodMs;
    return static_cast<int>(std::max<std::int64_t>(FullGlow - lost, 0));
}

void TraceLayer::paintAfterglow(Frame& frame, GrColour colour, Intensity intensity, platform::Duration now) const {
    const std::uint32_t stamp = Stamp(now);
    // newestGlow_ is the latest stamp, so once that has faded, the older ones have too and the
    // scan can be skipped.
    if (leftAt_.empty() || glowAfter(stamp - newestGlow_) == 0) return;
    const Shades shades = ShadesOf(colour);
    for (int at = 0; at < FramePixels; ++at) {
        if (leftAt_[at] == 0) continue;
        if (const int glow = glowAfter(stamp - leftAt_[at]))
            frame[at] = shades[std::min(intensity.offset, 255) * glow / FullGlow];
    }
}

void TraceLayer::paintTrace(Frame& frame, GrColour colour, Intensity intensity) const {
    if (trace_.empty() && underlay_.empty()) return;
    const Shades shades = ShadesOf(colour);
    for (std::size_t at = 0; at < underlay_.size(); ++at)
        if (underlay_[at]) frame[at] = shades[std::min(intensity.offset, 255)];
    for (const TracePixel& pixel : trace_) {
        const int brightness = intensity.offset + intensity.gain * pixel.density / UnityIntensityGain;
        frame[pixel.y * ScreenWidth + pixel.x] = shades[std::min(brightness, 255)];
    }
}

void OverlayPage(Frame& frame, std::span<const GrPixel> page, std::span<const std::uint32_t> keys) {
    // Pages are mostly long runs of one colour, so the keys are searched only where the colour changes.
    for (std::size_t at = 0; at < page.size();) {
        const GrPixel colour = page[at];
        // The low bits of a key are its colour, bits 16 to 23 its transparency, and the first
        // match counts. A colour without a key is opaque; at 255 neither branch below runs, so the
        // frame stays as it was.
        const auto key =
            std::ranges::find(keys, colour, [](std::uint32_t value) { return static_cast<GrPixel>(value); });
        const int transparency = key == keys.end() ? 0 : *key >> 16 & 0xFF;
        std::size_t end = at + 1;
        while (end < page.size() && page[end] == colour) ++end;
        if (transparency == 0) {
            std::fill(frame.begin() + at, frame.begin() + end, colour);
        } else if (transparency < 255) {
            for (; at < end; ++at) frame[at] = Mixed(colour, frame[at], transparency);
        }
        at = end;
    }
}

}  // namespace sim
