// The clipped drawing surface, and the graphics contexts.
#include "platform/kit/objects.h"

namespace platform::kit {

Kit& TheKit() {
    static Kit& kit = *new Kit;  // outlives every thread that draws
    return kit;
}

// The right and bottom edges are summed in 64 bits, since x + width may exceed an int. Boxes that
// merely touch have no common area and give the empty box.
GrBox Intersection(GrBox a, GrBox b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int64_t right = std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
    const int64_t bottom = std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

void Canvas::fill(GrBox box, GrPixel pixel) {
    // Clipping once here is what allows plotInside, which checks the owner of a pixel but not the
    // bounds.
    box = Intersection(box, bounds_);
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) plotInside(x, y, pixel);
}

// Full coverage skips reading and mixing. Otherwise each colour part is weighted out of 255: 255
// over 0 at coverage 128 gives 128.
void Canvas::blend(int x, int y, GrPixel pixel, int coverage) {
    if (coverage == 255) return plot(x, y, pixel);
    GrPixel under = read(x, y);
    // Faint edges below 48 leave the see-through pixel untouched; stronger ones are mixed with
    // pixel 0, so that letters get no light fringe.
    if (under == ToPixel(SeeThroughColour)) {
        // What will show here is the dark waveform area, not the near-white that stands for it.
        if (coverage < 48) return;
        under = 0;
    }
    if (coverage == 0) return;
    const GrColour front = ToColour(pixel), back = ToColour(under);
    const auto mix = [&](uint8_t (*part)(GrColour)) {
        return static_cast<uint8_t>((part(front) * coverage + part(back) * (255 - coverage)) / 255);
    };
    plot(x, y, ToPixel(Rgb(mix(RedOf), mix(GreenOf), mix(BlueOf))));
}

}  // namespace platform::kit

using namespace platform::kit;

namespace {

// An unknown or destroyed id is ignored. The lock covers both the search and the write, so the
// context cannot be erased between them.
template <typename Value>
void SetInContext(GcId gc, Value Context::*field, Value value) {
    const auto lock = Lock();
    if (Context* context = Find(TheKit().contexts, gc)) context->*field = value;
}

}  // namespace

GcId GrNewGC() {
    const auto lock = Lock();
    // Ids come from one running counter, so a destroyed context's id is not handed out again at
    // once, and WithCanvas draws nothing for it.
    const auto id = TheKit().newId<GcId>();
    TheKit().contexts[id] = {};
    return id;
}

void GrDestroyGC(GcId gc) {
    const auto lock = Lock();
    TheKit().contexts.erase(gc);
}

void GrSetGCForeground(GcId gc, GrColour colour) { SetInContext(gc, &Context::foreground, ToPixel(colour)); }
void GrSetGCBackground(GcId gc, GrColour colour) { SetInContext(gc, &Context::background, ToPixel(colour)); }
void GrSetGCUseBackground(GcId gc, bool paint) { SetInContext(gc, &Context::useBackground, paint); }
void GrSetGCFont(GcId gc, FontId font) { SetInContext(gc, &Context::font, font); }
