/*
 * Draws smooth-edged shapes and text into the pixel array. A shape hands fill its bounds and a
 * function for a point's distance from its outline; fill turns that distance into a coverage and
 * passes it to mix. Text takes another path: textFrom has a mask rendered at four times the size,
 * adds up the coverage for each final pixel and calls mix itself. As mix drops what lies outside
 * the picture, shapes and text may overhang its edges.
 */
#include "sim/window/surface.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "platform/kit/text_mask.h"

namespace sim {
namespace {

// Lettering is rendered this many times larger and then reduced, which smooths it.
constexpr int Oversampling = 4;
constexpr double CapitalHeight = 0.72;  // of the em

FontId LargeFont(Lettering lettering) { return GrBuiltinFont(lettering.face, lettering.pixels * Oversampling); }

GrBox Around(double left, double top, double right, double bottom) {
    const int x = static_cast<int>(std::floor(left)), y = static_cast<int>(std::floor(top));
    return {x, y, static_cast<int>(std::ceil(right)) - x, static_cast<int>(std::ceil(bottom)) - y};
}

}  // namespace

// The added half rounds to the nearest value: from 100 to 200, a share of 0.25 gives 125.5, cut to
// 125. The share must lie within 0 to 1, or a part may not fit its byte.
GrColour Blend(GrColour from, GrColour to, double share) {
    const auto part = [&](std::uint8_t (*of)(GrColour)) {
        return static_cast<std::uint8_t>(of(from) + (of(to) - of(from)) * share + 0.5);
    };
    return Rgb(part(RedOf), part(GreenOf), part(BlueOf));
}

void Surface::mix(int x, int y, GrColour colour, double share) {
    if (share <= 0 || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    GrColour& pixel = pixels_[y * width_ + x];
    pixel = share >= 1 ? colour : Blend(pixel, colour, share);
}

// A shape is given by how far a point lies outside it; inside, that is negative.
template <class Distance>
void Surface::fill(GrBox bounds, Shading shading, double blur, Distance distanceOutside) {
    // Coverage falls to zero half a blur outside the outline, so this margin holds the whole faded
    // edge. The blur must be above zero, as the distance is divided by it.
    const int margin = static_cast<int>(std::ceil(blur));
    for (int y = bounds.y - margin; y < bounds.y + bounds.height + margin; ++y) {
        const double depth = std::clamp((y - bounds.y + 0.5) / bounds.height, 0.0, 1.0);
        const GrColour colour = Blend(shading.top, shading.bottom, depth);
        for (int x = bounds.x - margin; x < bounds.x + bounds.width + margin; ++x)
            mix(x, y, colour, shading.opacity * std::clamp(0.5 - distanceOutside(x + 0.5, y + 0.5) / blur, 0.0, 1.0));
    }
}

void Surface::roundedBox(GrBox box, double radius, Shading shading, double blur) {
    const double halfWidth = box.width / 2.0, halfHeight = box.height / 2.0;
    fill(box, shading, blur, [&](double x, double y) {
        // Measured from the box shrunk by the radius; where both parts are positive, the distance
        // is to the centre of a corner's arc. With x 0, width 20 and radius 5, a point at x 20
        // halfway down has dx 5, less the radius 0: on the edge.
        const double dx = std::abs(x - box.x - halfWidth) - halfWidth + radius;
        const double dy = std::abs(y - box.y - halfHeight) - halfHeight + radius;
        return (dx > 0 && dy > 0 ? std::sqrt(dx * dx + dy * dy) : std::max(dx, dy)) - radius;
    });
}

void Surface::disc(double x, double y, double radius, Shading shading, double blur) {
    fill(Around(x - radius, y - radius, x + radius, y + radius), shading, blur,
         [&](double atX, double atY) { return std::sqrt((atX - x) * (atX - x) + (atY - y) * (atY - y)) - radius; });
}

void Surface::stroke(double x1, double y1, double x2, double y2, double width, GrColour colour) {
    const double dx = x2 - x1, dy = y2 - y1;
    const GrBox bounds =
        Around(std::min(x1, x2) - width, std::min(y1, y2) - width, std::max(x1, x2) + width, std::max(y1, y2) + width);
    fill(bounds, colour, 1, [&](double x, double y) {
        // The nearest point of the line as a share of its length; the clamp gives round ends. The
        // two ends must differ, since the squared length is the divisor.
        const double along = std::clamp(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(x - x1 - along * dx, y - y1 - along * dy) - width / 2;
    });
}

int Surface::textWidth(std::string_view text, Lettering lettering) {
    return GrTextWidth(LargeFont(lettering), text) / Oversampling;
}

void Surface::textFrom(int x, int y, std::string_view text, Lettering lettering) {
    const FontId font = LargeFont(lettering);
    const platform::kit::TextMask mask = platform::kit::RenderText(font, text);
    // The baseline lies half a capital's height below y: 20 pixels give 7.2, rounded to 7.
    const int baseline = y + static_cast<int>(std::lround(lettering.pixels * CapitalHeight / 2));
    const GrXy origin{x * Oversampling, baseline * Oversampling - GrGetFontInfo(font).baseline};

    // The extra cells make room for the rounding of the divisions, so that the indices into
    // covered stay within it.
    const GrBox box{(origin.x + mask.box.x) / Oversampling - 1, (origin.y + mask.box.y) / Oversampling - 1,
                    mask.box.width / Oversampling + 3, mask.box.height / Oversampling + 3};
    std::vector<int> covered(box.width * box.height);
    mask.forEach([&](int largeX, int largeY, std::uint8_t coverage) {
        const int column = (origin.x + largeX) / Oversampling - box.x, row = (origin.y + largeY) / Oversampling - box.y;
        covered[row * box.width + column] += coverage;
    });
    // Sixteen large pixels of 255 make 4080, full cover; a sum of 2040 mixes in half the colour.
    for (int at = 0; at < std::ssize(covered); ++at)
        mix(box.x + at % box.width, box.y + at / box.width, lettering.colour,
            covered[at] / (255.0 * Oversampling * Oversampling));
}

void Surface::textCentred(int x, int y, std::string_view text, Lettering lettering) {
    const std::vector<std::string_view> lines = Split(text, '\n');
    // Three lines of 11 pixels start 11 higher, so the middle one is on y.
    y -= lettering.pixels * static_cast<int>(lines.size() - 1) / 2;
    for (const std::string_view line : lines) {
        textFrom(x - textWidth(line, lettering) / 2, y, line, lettering);
        y += lettering.pixels;
    }
}

}  // namespace sim
