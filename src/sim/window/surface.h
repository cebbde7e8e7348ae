// A full-colour picture with smooth-edged shapes and lettering, on which the front panel is painted.
#pragma once

#include <string_view>
#include <vector>

#include "platform/kit/font.h"

namespace sim {

// Blends from one colour at a shape's top to another at its bottom.
struct Shading {
    GrColour top, bottom;
    double opacity = 1;

    Shading(GrColour plain) : top(plain), bottom(plain) {}
    Shading(GrColour atTop, GrColour atBottom, double share = 1) : top(atTop), bottom(atBottom), opacity(share) {}
};

struct Lettering {
    int pixels;
    GrColour colour;
    GrFace face = GrFace::SansBold;
};

// `share` runs from 0 (all of `from`) to 1 (all of `to`).
GrColour Blend(GrColour from, GrColour to, double share);

class Surface {
public:
    Surface(int width, int height, GrColour colour) : width_(width), height_(height), pixels_(width * height, colour) {}

    std::vector<GrColour>& pixels() { return pixels_; }

    // The edge fades out over `blur` pixels: more than 1 makes a shadow or a glow.
    void roundedBox(GrBox box, double radius, Shading shading, double blur = 1);
    void disc(double x, double y, double radius, Shading shading, double blur = 1);
    void stroke(double x1, double y1, double x2, double y2, double width, GrColour colour);

    // The capitals are centred on y. A text may have several lines.
    void textCentred(int x, int y, std::string_view text, Lettering lettering);
    void textFrom(int x, int y, std::string_view text, Lettering lettering);
    static int textWidth(std::string_view text, Lettering lettering);

private:
    template <class Distance>
    void fill(GrBox bounds, Shading shading, double blur, Distance distanceOutside);
    void mix(int x, int y, GrColour colour, double share);

    int width_, height_;
    std::vector<GrColour> pixels_;
};

}  // namespace sim
