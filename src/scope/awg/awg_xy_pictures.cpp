#include "scope/awg/awg_xy_pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/text.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_model.h"
#include "scope/awg/awg_tables.h"
#include "scope/storage/system_info.h"

namespace {

using std::numbers::pi;

struct Point {
    double x, y;  // -1 .. 1
};

// The picture days, month and day, each with its folder; then the fixed picture, the maker's and the others'.
constexpr std::array<std::pair<int, int>, 8> PictureDays{
    {{1, 1}, {2, 14}, {3, 3}, {4, 1}, {5, 1}, {7, 7}, {10, 31}, {12, 25}}};
constexpr int FixedPicture = 8, MakerPicture = AwgMakerPicture, OtherPicture = 10;
constexpr std::string_view MakerName = "Ostrivel";
// A whole picture twice in the default timebase's 100 us, across six of the eight divisions of the default 100 mV;
// the maker's own picture is drawn against channel 2 at 500 mV, which the demonstration sets for it.
constexpr double PictureFrequency = 20'000;  // Hz
constexpr float PictureAmplitude = 0.6f;     // Vpp
constexpr float MakerPictureHeight = 3.0f;   // Vpp of its Y signal

// A closed path through the corners, walked at an even speed.
Point AlongPolygon(std::span<const Point> corners, double t) {
    std::vector<double> lengths{0};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point a = corners[i], b = corners[(i + 1) % corners.size()];
        lengths.push_back(lengths.back() + std::hypot(b.x - a.x, b.y - a.y));
    }
    const double at = t * lengths.back();
    std::size_t i = 0;
    while (i + 1 < corners.size() && lengths[i + 1] < at) ++i;
    const Point a = corners[i], b = corners[(i + 1) % corners.size()];
    const double share = (at - lengths[i]) / std::max(lengths[i + 1] - lengths[i], 1e-12);
    return {a.x + (b.x - a.x) * share, a.y + (b.y - a.y) * share};
}

std::vector<Point> Star(int points, int step) {
    std::vector<Point> corners;
    for (int i = 0; i < points; ++i) {
        const double angle = pi / 2 + 2 * pi * step * i / points;
        corners.push_back({std::cos(angle), std::sin(angle)});
    }
    return corners;
}

Point PictureAt(int picture, double t) {
    const double a = 2 * pi * t;
    switch (picture) {
    case 0: {  // a star of five points
        const auto corners = Star(5, 2);
        return AlongPolygon(corners, t);
    }
    case 1: {  // a heart
        const double x = 16 * std::pow(std::sin(a), 3);
        const double y = 13 * std::cos(a) - 5 * std::cos(2 * a) - 2 * std::cos(3 * a) - std::cos(4 * a);
        return {x / 17, (y + 3) / 17};
    }
    case 2: return {std::cos(5 * a) * std::cos(a), std::cos(5 * a) * std::sin(a)};  // a flower of five petals
    case 3: {                                                                       // a spiral, out and back
        const double r = t < 0.5 ? 2 * t : 2 - 2 * t;
        return {r * std::cos(8 * pi * t), r * std::sin(8 * pi * t)};
    }
    case 4: {  // a gear
        const double r = 0.8 + 0.15 * std::tanh(5 * std::sin(12 * a));
        return {r * std::cos(a), r * std::sin(a)};
    }
    case 5: {
        const auto corners = Star(7, 3);
        return AlongPolygon(corners, t);
    }
    case 6: {  // a pumpkin
        const double r = 0.75 + 0.08 * std::abs(std::cos(4 * a));
        return {r * std::cos(a), 0.85 * r * std::sin(a)};
    }
    case 7: {  // a tree
        constexpr Point Corners[]{{0, 1},       {0.4, 0.5},  {0.2, 0.5},  {0.6, 0},     {0.35, 0},
                                  {0.8, -0.5},  {0.1, -0.5}, {0.1, -0.9}, {-0.1, -0.9}, {-0.1, -0.5},
                                  {-0.8, -0.5}, {-0.35, 0},  {-0.6, 0},   {-0.2, 0.5},  {-0.4, 0.5}};
        return AlongPolygon(Corners, t);
    }
    case 8: return {std::sin(3 * a) * 0.9, std::sin(2 * a) * 0.9};  // the fixed picture: a figure of 3 to 2
    case 9: {                                                       // the maker's: a ring crossed by a wave
        if (t < 0.6) return {0.9 * std::cos(a / 0.6), 0.9 * std::sin(a / 0.6)};
        const double along = t < 0.8 ? (t - 0.6) / 0.2 : (1 - t) / 0.2;
        const double x = -0.9 + 1.8 * along;
        return {x, 0.3 * std::sin(2 * pi * 1.5 * along)};
    }
    default: {  // a square with its diagonals
        constexpr Point Corners[]{{-0.8, -0.8}, {0.8, -0.8},  {0.8, 0.8}, {-0.8, 0.8},
                                  {0.8, -0.8},  {-0.8, -0.8}, {0.8, 0.8}, {-0.8, 0.8}};
        return AlongPolygon(Corners, t);
    }
    }
}

std::uint16_t CodeOf(double value) {
    return static_cast<std::uint16_t>(std::lround((std::clamp(value, -1.0, 1.0) + 1) / 2 * AwgLargestPointCode));
}

}  // namespace

std::string Awg_XyPictureFile(int picture, int output) {
    if (picture < static_cast<int>(PictureDays.size())) {
        return Format("%02d%02d/g%d.UAW", PictureDays[picture].first, PictureDays[picture].second, output + 1);
    }
    if (picture == FixedPicture) return Format("XYAWG1_g%d.UAW", output + 1);
    return Format("%s/g%d.UAW", picture == MakerPicture ? "Ostrivel" : "ODM", output + 1);
}

std::pair<AwgWaveFile, AwgWaveFile> Awg_XyPictureWaves(int picture) {
    AwgWaveFile x{.frequency = PictureFrequency, .amplitude = PictureAmplitude}, y = x;
    if (picture == MakerPicture) y.amplitude = MakerPictureHeight;
    for (int i = 0; i < AwgXyPoints; ++i) {
        const Point p = PictureAt(picture, static_cast<double>(i) / AwgXyPoints);
        x.codes.push_back(CodeOf(p.x));
        y.codes.push_back(CodeOf(p.y));
    }
    return {x, y};
}

bool Awg_IsPictureDay(int month, int day) {
    return std::ranges::find(PictureDays, std::pair{month, day}) != PictureDays.end();
}

std::optional<int> Awg_XyPictureFor(int mode, int month, int day, std::string_view manufacturer) {
    if (mode == 1) return FixedPicture;
    if (mode != 2) return std::nullopt;
    const auto found = std::ranges::find(PictureDays, std::pair{month, day});
    if (found != PictureDays.end()) return static_cast<int>(found - PictureDays.begin());
    return EqualsIgnoringCase(manufacturer.substr(0, MakerName.size()), MakerName) ? MakerPicture : OtherPicture;
}
