/*
 * Paints the front panel in two passes. PaintCase makes a new surface with the body, bezel,
 * sections, connectors and captions, which depend on the layout alone; PaintControls then lays
 * keys and knobs over it as the ControlState has them. Later shapes cover earlier ones, so the
 * order of the calls is the stacking order. Shadows and glows blend with the pixels already there,
 * so PaintControls needs a freshly painted case: run twice on one surface, it would darken the
 * shadows and leave an old glow behind.
 */
#include "sim/window/panel_painter.h"

#include <cmath>
#include <numbers>

#include "base/casts.h"
#include "base/text.h"

namespace sim {
namespace {

constexpr GrColour Black = Rgb(0, 0, 0), White = Rgb(255, 255, 255);
constexpr GrColour Print = Rgb(58, 63, 72);
constexpr GrColour LightPrint = Rgb(168, 175, 186);
constexpr GrColour KeyGrey = Rgb(228, 230, 233), SoftKeyGrey = Rgb(112, 118, 128);
constexpr int DetentsPerTurn = 24;

Shading Shadow(double opacity) { return {Black, Black, opacity}; }
// A negative amount shrinks the box. By 3, {10, 10, 40, 20} becomes {7, 7, 46, 26}.
GrBox Grown(GrBox box, int by) { return {box.x - by, box.y - by, box.width + 2 * by, box.height + 2 * by}; }
GrBox Lowered(GrBox box, int by) { return {box.x, box.y + by, box.width, box.height}; }

void PaintBezel(Surface& surface, int channels) {
    constexpr GrBox Bezel{14, 14, 896, 580};
    // The white copy lies one pixel lower and is painted first, so the bezel covers it but for a
    // thin light line along the bottom.
    surface.roundedBox(Lowered(Bezel, 1), 14, {White, White, 0.8});
    surface.roundedBox(Bezel, 14, {Rgb(54, 58, 66), Rgb(34, 37, 43)});
    surface.roundedBox(Grown(LcdBox, 6), 5, {Rgb(20, 21, 25), Rgb(70, 75, 84)});
    surface.roundedBox(Grown(LcdBox, 5), 4, Black);

    constexpr int TitleRow = 33;
    surface.textFrom(LcdBox.x, TitleRow, "OSTRIVEL", {20, White});
    surface.textFrom(LcdBox.x + 124, TitleRow + 2, "Digital Storage Oscilloscope", {13, LightPrint, GrFace::Sans});
    const std::string ratings = Format("%d Channels     1 GSa/s     10 Mpts", channels);
    const Lettering lettering{12, LightPrint};
    // The width is measured with the same lettering that is drawn, so the text ends at the right
    // edge of the LCD however many digits the channel count has.
    surface.textFrom(LcdBox.x + LcdBox.width - Surface::textWidth(ratings, lettering), TitleRow + 2, ratings,
                     lettering);
}

void PaintSection(Surface& surface, const Section& section) {
    surface.roundedBox(Lowered(section.box, 1), 8, {White, White, 0.7});
    surface.roundedBox(section.box, 8, Rgb(160, 165, 173));
    // One pixel smaller with a radius one less, so the darker box beneath stays visible as an even
    // outline.
    surface.roundedBox(Grown(section.box, -1), 7, {Rgb(196, 200, 206), Rgb(190, 194, 201)});
    const GrBox band{section.box.x + 5, section.box.y + 5, section.box.width - 10, 17};
    surface.roundedBox(band, 4, Rgb(84, 92, 106));
    surface.textCentred(band.x + band.width / 2, band.y + 8, section.title, {11, White});
}

// A BNC socket, with its two bayonet pins.
void PaintConnector(Surface& surface, const Connector& connector) {
    const auto [x, y] = connector.centre;
    surface.textCentred(x, y - 36, connector.label, {11, Print});
    surface.disc(x, y, 27, connector.ring);
    surface.disc(x, y + 3, 23, Shadow(0.5), 5);
    surface.disc(x, y, 23, {Rgb(244, 245, 247), Rgb(120, 124, 131)});
    // The bar reaches past the disc of radius 16 painted next, so just its two ends stay visible,
    // as the pins.
    surface.stroke(x - 18, y, x + 18, y, 5, Rgb(104, 108, 115));
    surface.disc(x, y, 16, {Rgb(130, 134, 141), Rgb(240, 241, 243)});
    surface.disc(x, y, 13, Rgb(40, 42, 46));
    surface.disc(x, y, 9, {Rgb(222, 220, 210), Rgb(250, 248, 240)});
    surface.disc(x, y, 3.5, Rgb(205, 165, 60));
    surface.disc(x, y, 1.8, Black);
}

// The power lamp, the USB host port and the probe compensation terminals.
void PaintLowerEdge(Surface& surface) {
    constexpr int Row = 626, CaptionRow = 650;
    const Lettering caption{10, Print};
    surface.disc(56, Row, 9, {Rgb(90, 255, 110), Rgb(90, 255, 110), 0.45}, 8);
    surface.disc(56, Row, 5, {Rgb(170, 255, 180), Rgb(30, 190, 60)});
    surface.textCentred(56, CaptionRow, "POWER", caption);

    surface.roundedBox({128, Row - 11, 50, 22}, 3, {Rgb(120, 124, 131), Rgb(240, 241, 243)});
    surface.roundedBox({130, Row - 9, 46, 18}, 2, Rgb(24, 25, 28));
    surface.roundedBox({134, Row - 6, 38, 6}, 1, Rgb(225, 225, 220));
    surface.textCentred(153, CaptionRow, "USB", caption);

    for (const int x : {812, 846}) {
        surface.roundedBox({x - 8, Row - 12, 16, 24}, 3, Rgb(60, 63, 70));
        surface.roundedBox({x - 3, Row - 9, 6, 18}, 2, {Rgb(248, 248, 250), Rgb(150, 154, 160)});
    }
    surface.textCentred(829, CaptionRow, "PROBE COMP", caption);
}

// The first lit lamp in the key's list decides when several are lit; null means none is. The
// bitset does not check its index, so that of a lamp's led must be below 8.
const Lamp* LitLamp(const KeyCap& key, const ControlState& state) {
    for (const Lamp& lamp : key.lamps)
        if (state.leds[Index(lamp.led)]) return &lamp;
    return nullptr;
}

void PaintKey(Surface& surface, const KeyCap& key, const ControlState& state) {
    constexpr double Radius = 5;
    const bool held = state.held == key.key, isSoftKey = key.label.empty();
    const Lamp* lamp = LitLamp(key, state);
    // An unlit lamp leaves its key pale, so that a lit one stands out.
    const GrColour unlit = key.tint ? Blend(KeyGrey, key.tint, key.lamps.empty() ? 0.6 : 0.22) : KeyGrey;
    // A lit lamp outranks the rest, also on a soft key, which is a key with an empty label.
    const GrColour face = lamp ? lamp->colour : isSoftKey ? SoftKeyGrey : unlit;
    const GrBox box = Lowered(key.box, held ? 1 : 0);

    if (lamp) surface.roundedBox(Grown(box, 3), Radius + 3, {face, face, 0.7}, 9);
    if (!held) surface.roundedBox(Lowered(box, 2), Radius, Shadow(0.45), 4);
    surface.roundedBox(box, Radius, Blend(face, Black, 0.5));
    const GrColour light = Blend(face, White, isSoftKey ? 0.2 : 0.55), dark = Blend(face, Black, 0.12);
    // Held, the shading turns over: the top is darker than the bottom, which makes the key look
    // pressed in.
    surface.roundedBox(Grown(box, -1), Radius - 1,
                       held ? Shading{Blend(face, Black, 0.25), dark} : Shading{light, dark});

    const int x = box.x + box.width / 2, y = box.y + box.height / 2;
    if (isSoftKey)
        surface.stroke(x - 9, y, x + 9, y, 2, LightPrint);
    else
        surface.textCentred(x, y, key.label, {11, Rgb(30, 33, 39)});
}

void PaintKnob(Surface& surface, const Knob& knob, const ControlState& state) {
    // Without the test for None, a knob that cannot be pushed would look pressed while no key is
    // held, as held is None then too.
    const bool held = knob.push != Key::None && state.held == knob.push;
    const double x = knob.centre.x, y = knob.centre.y + (held ? 1 : 0), radius = knob.radius;
    // A knob without an entry has not been turned and counts as zero detents.
    const auto turned = state.knobDetents.find(knob.knob);
    const int detents = turned == state.knobDetents.end() ? 0 : turned->second;
    // The unit vector for a detent, clockwise from straight up, with y growing downwards. Detent 0
    // gives (0, -1); detent 6 is a quarter turn and gives (1, 0).
    const auto direction = [](double detent) {
        const double angle = 2 * std::numbers::pi * detent / DetentsPerTurn;
        return std::pair{std::sin(angle), -std::cos(angle)};
    };

    surface.disc(x, y + (held ? 1 : 4), radius + 1, Shadow(0.5), 7);
    surface.disc(x, y, radius, {Rgb(88, 93, 102), Rgb(28, 30, 35)});
    // Not one ridge to a detent, or the knob would seem to stand still.
    for (double ridge = 0; ridge < DetentsPerTurn; ridge += 4.0 / 3) {
        // Ridges stand 20 degrees apart and a detent is 15, so one detent moves the pattern by
        // three quarters of a gap.
        const auto [dx, dy] = direction(detents + ridge);
        surface.stroke(x + dx * radius * 0.8, y + dy * radius * 0.8, x + dx * (radius - 1), y + dy * (radius - 1), 1.5,
                       Rgb(18, 19, 23));
    }
    surface.disc(x, y, radius * 0.76, {Rgb(236, 238, 241), Rgb(128, 133, 141)});
    surface.disc(x, y, radius * 0.76 - 1.5, {Rgb(188, 192, 199), Rgb(222, 225, 229)});
    const auto [dx, dy] = direction(detents);
    surface.disc(x + dx * radius * 0.46, y + dy * radius * 0.46, radius * 0.11, {Rgb(50, 54, 62), Rgb(110, 115, 124)});
}

}  // namespace

Surface PaintCase(const PanelLayout& layout) {
    Surface surface(PanelWidth, PanelHeight, Rgb(30, 32, 36));
    surface.roundedBox({2, 2, PanelWidth - 4, PanelHeight - 4}, 20, {Rgb(250, 251, 252), Rgb(130, 135, 143)});
    surface.roundedBox({5, 5, PanelWidth - 10, PanelHeight - 10}, 17, {Rgb(219, 222, 227), Rgb(198, 202, 209)});
    PaintBezel(surface, layout.channels);
    PaintLowerEdge(surface);
    for (const Section& section : layout.sections) PaintSection(surface, section);
    for (const Connector& connector : layout.connectors) PaintConnector(surface, connector);
    // The captions stay put when a knob is pushed or turned, so they belong to the case.
    for (const Knob& knob : layout.knobs)
        surface.textCentred(knob.centre.x, knob.centre.y - knob.radius - 11, knob.label, {10, Print});
    return surface;
}

void PaintControls(Surface& surface, const PanelLayout& layout, const ControlState& state) {
    for (const KeyCap& key : layout.keys) PaintKey(surface, key, state);
    for (const Knob& knob : layout.knobs) PaintKnob(surface, knob, state);
}

}  // namespace sim
