// Drawing for the markers, each stroke in a colour of its own.
#pragma once

#include <initializer_list>
#include <span>

#include "platform/kit/types.h"
#include "scope/display/overlay/footprint.h"

class Pen {
public:
    // With a footprint, whatever is drawn can be erased through it.
    explicit Pen(DrawableId target, Footprint* footprint = nullptr) : target_(target), footprint_(footprint) {}
    // Strokes with `context` in place of the overlay's own.
    Pen(DrawableId target, GcId context, Footprint* footprint = nullptr)
        : target_(target), context_(context), footprint_(footprint) {}

    void box(GrBox box, GrColour colour) const;
    // The edge of a box, a circle's rim and a line with both its ends.
    void frame(GrBox box, GrColour colour) const;
    void circle(GrXy centre, int radius, GrColour colour) const;
    void line(GrXy from, GrXy to, GrColour colour) const;
    // Joins the points in order.
    void lines(std::initializer_list<GrXy> points, GrColour colour) const;
    void polygon(std::span<const GrXy> corners, GrColour body, GrColour outline) const;

private:
    void cover(std::span<const GrXy> points) const;
    GcId inColour(GrColour colour) const;

    DrawableId target_;
    GcId context_ = GcId::None;
    Footprint* footprint_;
};
