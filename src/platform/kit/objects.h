// Inside the kit: its windows, pixmaps and contexts, and the clipped surface that all drawing goes through.
#pragma once

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/kit/kit.h"

namespace platform::kit {

GrBox Intersection(GrBox a, GrBox b);
inline bool IsEmpty(GrBox box) { return box.width <= 0 || box.height <= 0; }
inline bool Contains(GrBox box, int x, int y) {
    return x >= box.x && y >= box.y && x - box.x < box.width && y - box.y < box.height;
}

struct Window {
    DrawableId parent = DrawableId::None;
    std::vector<DrawableId> children = {};  // bottom first
    GrBox box;                              // relative to the parent
    GrColour background = Rgb(0, 0, 0);
    DrawableId backgroundPixmap = DrawableId::None;
    bool noBackground = false;
    bool mapped = false;
};

struct Pixmap {
    int width = 0, height = 0;
    std::vector<GrPixel> ownMemory;
    std::span<GrPixel> pixels;
};

struct Context {
    GrPixel foreground = ToPixel(Rgb(255, 255, 255));
    GrPixel background = ToPixel(Rgb(0, 0, 0));
    bool useBackground = true;
    FontId font = FontId::None;
};

// A drawable in its own coordinates. Writes are clipped to what may be drawn, reads to what exists.
class Canvas {
public:
    Canvas() = default;  // of a dead or hidden drawable: everything is clipped away
    Canvas(GrPixel* pixels, int stride, GrXy origin, GrBox bounds, const DrawableId* owners, DrawableId self)
        : pixels_(pixels), owners_(owners), self_(self), stride_(stride), origin_(origin), bounds_(bounds) {}

    GrBox bounds() const { return bounds_; }
    GrPixel read(int x, int y) const { return Contains(bounds_, x, y) ? pixels_[offset(x, y)] : GrPixel{0}; }
    void plot(int x, int y, GrPixel pixel) {
        if (Contains(bounds_, x, y)) plotInside(x, y, pixel);
    }
    // For a point that is known to lie within the bounds.
    void plotInside(int x, int y, GrPixel pixel) {
        const size_t at = offset(x, y);
        if (!owners_ || owners_[at] == self_) pixels_[at] = pixel;
    }
    // Mixes a colour into what is there; coverage runs from 0 to 255.
    void blend(int x, int y, GrPixel pixel, int coverage);
    void fill(GrBox box, GrPixel pixel);

private:
    size_t offset(int x, int y) const { return static_cast<size_t>((origin_.y + y) * stride_ + origin_.x + x); }

    GrPixel* pixels_ = nullptr;
    const DrawableId* owners_ = nullptr;  // null for a pixmap
    DrawableId self_ = DrawableId::None;
    int stride_ = 0;
    GrXy origin_;
    GrBox bounds_;
};

struct Kit {
    std::recursive_mutex mutex;
    std::span<GrPixel> screen;
    // For every screen pixel, the window that shows there. This one map does all the clipping between windows.
    std::vector<DrawableId> owners;
    std::unordered_map<DrawableId, Window> windows;
    std::unordered_map<DrawableId, Pixmap> pixmaps;
    std::unordered_map<GcId, Context> contexts;
    uint32_t lastId = static_cast<uint32_t>(DrawableId::Root);

    template <typename Id>
    Id newId() {
        return static_cast<Id>(++lastId);
    }
};

Kit& TheKit();
[[nodiscard]] inline std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(TheKit().mutex); }

template <typename Map>
typename Map::mapped_type* Find(Map& map, typename Map::key_type id) {
    const auto found = map.find(id);
    return found == map.end() ? nullptr : &found->second;
}

// The caller holds the lock.
Canvas CanvasOf(DrawableId drawable);

// Calls draw(canvas, context) under the lock, unless there is nothing to draw on or with.
template <typename Draw>
void WithCanvas(DrawableId drawable, GcId gc, Draw draw) {
    const auto lock = Lock();
    const Context* context = Find(TheKit().contexts, gc);
    Canvas canvas = CanvasOf(drawable);
    if (context && !IsEmpty(canvas.bounds())) draw(canvas, *context);
}

// Notes a text for GrTakeDrawnTexts; `place` is where it went. The caller holds the lock.
void RecordText(DrawableId drawable, GrBox place, std::string_view text);

// Calls plot(x, y) for the points of a line, leaving out the stretch that lies beyond `bounds`.
template <typename Plot>
void WalkLine(GrXy from, GrXy to, GrBox bounds, Plot plot) {
    const bool steep = std::abs(int64_t{to.y} - from.y) > std::abs(int64_t{to.x} - from.x);
    if (steep) {
        from = {from.y, from.x};
        to = {to.y, to.x};
        bounds = {bounds.y, bounds.x, bounds.height, bounds.width};
    }
    if (from.x > to.x) std::swap(from, to);
    const double slope = from.x == to.x ? 0 : (double(to.y) - from.y) / (double(to.x) - from.x);
    const int last = std::min(to.x, bounds.x + bounds.width - 1);
    for (int along = std::max(from.x, bounds.x); along <= last; ++along) {
        const int across = static_cast<int>(std::floor(from.y + slope * (double(along) - from.x) + 0.5));
        steep ? plot(across, along) : plot(along, across);
    }
}

}  // namespace platform::kit
