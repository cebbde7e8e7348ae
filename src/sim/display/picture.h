// The picture on the LCD, and how the traces and the pages of screen memory are laid over each other to make it.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/clock.h"
#include "platform/kit/kit.h"
#include "sim/display/rasteriser.h"

namespace sim {

// Row after row.
using Frame = std::vector<GrPixel>;
inline constexpr int FramePixels = ScreenWidth * ScreenHeight;

struct Afterglow {
    enum class Mode { Off, Timed, Infinite };
    Mode mode = Mode::Off;
    int decay = 0;  // when timed: what a trace loses, of 255, every 16 ms

    bool operator==(const Afterglow&) const = default;
};

// The brightness of a trace pixel is offset + gain / 1024 x its density.
struct Intensity {
    int offset = 0;
    int gain = 0;
};

// What the screen holds of one source: its newest trace, which stays until it is replaced, and the afterglow of the
// traces before it.
class TraceLayer {
public:
    void show(Trace trace, platform::Duration now);
    // The traces shown since the last show() stay as they are, dimmed.
    void showOnTop(Trace trace);
    void clear();
    // A change wipes the afterglow, and the present trace will leave none.
    void setPersistence(Afterglow persistence);

    void paintAfterglow(Frame& frame, GrColour colour, Intensity intensity, platform::Duration now) const;
    void paintTrace(Frame& frame, GrColour colour, Intensity intensity) const;

private:
    void wipeAfterglow();
    int glowAfter(std::uint32_t milliseconds) const;

    Afterglow persistence_;
    Trace trace_;
    bool traceWillGlow_ = false;
    std::vector<bool> underlay_;  // the pixels of the traces that showOnTop() covered
    // For each pixel, when a trace last left it, in milliseconds; 0 for never. So nothing has to be done to fade it.
    std::vector<std::uint32_t> leftAt_;
    std::uint32_t newestGlow_ = 0;
};

// Lays a page of screen memory over a frame. `keys` are the values of the page's colour key registers.
void OverlayPage(Frame& frame, std::span<const GrPixel> page, std::span<const std::uint32_t> keys);

}  // namespace sim
