/*
 * Each stroke sets its colour in a graphics context, draws on the target and, given a footprint,
 * adds the rectangle it covered so that it can be erased later.
 */
#include "scope/display/overlay/pen.h"

#include <algorithm>
#include <array>
#include <vector>

#include "scope/ui/gui.h"

// The colour stays set in the context afterwards, so every stroke sets its own just before it
// draws.
GcId Pen::inColour(GrColour colour) const {
    const GcId context = context_ != GcId::None ? context_ : OverlayGc;
    GrSetGCForeground(context, colour);
    return context;
}

void Pen::box(GrBox box, GrColour colour) const {
    GrFillRect(target_, inColour(colour), box.x, box.y, box.width, box.height);
    if (footprint_) footprint_->add(target_, box);
}

void Pen::frame(GrBox box, GrColour colour) const {
    GrRect(target_, inColour(colour), box.x, box.y, box.width, box.height);
    if (footprint_) footprint_->add(target_, box);
}

void Pen::circle(GrXy centre, int radius, GrColour colour) const {
    GrEllipse(target_, inColour(colour), centre.x, centre.y, radius, radius);
    // The centre pixel adds one to the diameter: radius 3 around (10, 10) covers 7 to 13, 7 pixels
    // each way.
    if (footprint_) footprint_->add(target_, {centre.x - radius, centre.y - radius, 2 * radius + 1, 2 * radius + 1});
}

void Pen::line(GrXy from, GrXy to, GrColour colour) const {
    GrLine(target_, inColour(colour), from.x, from.y, to.x, to.y);
    cover(std::array{from, to});
}

void Pen::lines(std::initializer_list<GrXy> points, GrColour colour) const {
    GrPoly(target_, inColour(colour), points);
    cover(points);
}

void Pen::polygon(std::span<const GrXy> corners, GrColour body, GrColour outline) const {
    std::vector<GrXy> closed(corners.begin(), corners.end());
    // The outline joins points in order, so the first corner is repeated to close it; there must
    // be at least one corner.
    closed.push_back(corners.front());
    GrFillPoly(target_, inColour(body), corners);
    GrPoly(target_, inColour(outline), closed);
    cover(corners);
}

void Pen::cover(std::span<const GrXy> points) const {
    if (!footprint_) return;
    const auto [left, right] = std::ranges::minmax(points, {}, &GrXy::x);
    const auto [top, bottom] = std::ranges::minmax(points, {}, &GrXy::y);
    // Both end pixels count: x from 4 to 9 is 6 wide.
    footprint_->add(target_, {left.x, top.y, right.x - left.x + 1, bottom.y - top.y + 1});
}
