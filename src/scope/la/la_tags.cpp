// The tags of the digital channels in the marker strip at the left of the waveform area: a shape in the channel's
// colour at the height of its row, with its number, inverted for the selection; the brackets of the groups in select
// mode, and the grey or black blinking tags while channels are moved.
#include "scope/la/la_tags.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/overlay/pen.h"
#include "scope/la/la_layout.h"
#include "scope/la/la_move.h"
#include "scope/seams/la_hooks.h"
#include "scope/ui/gui.h"

namespace {

LaSettingsRecord& La() { return LaSettingsBlock; }
int ModeIndex() { return static_cast<int>(La().rowMode); }
bool IsZoomView() { return DisplayModeState == DisplayMode::Zoom; }

// The zoom view's lower window lies this far down the marker strip.
constexpr int ZoomTagOffset = 103;
constexpr int GroupMarkerTopTrim20Rows = 7;

// The resistor colour code, the same for D0-D7 and D8-D15.
constexpr std::array<ColourId, 8> ChannelColourIds{ColourId::DimGrey,   ColourId::Brown,    ColourId::Red,
                                                   ColourId::RedOrange, ColourId::Channel1, ColourId::Channel4,
                                                   ColourId::Channel2,  ColourId::Bus};
// In move mode D0 and D8 take the greyed-text colour instead.
constexpr ColourId MoveModeD0Colour = ColourId::Greyed;
constexpr GrColour MoveTagGrey = Colour::Grey;

// The tag shapes by row mode, x from the strip's left edge and y from the top of the row.
const std::array<std::vector<GrXy>, 3> TagShapes{{
    {{0, 0}, {19, 0}, {19, 3}, {17, 3}, {17, 9}, {19, 9}, {19, 12}, {0, 12}},
    {{0, 5}, {13, 5}, {13, 0}, {19, 0}, {19, 3}, {16, 3}, {16, 19}, {19, 19}, {19, 22}, {13, 22}, {13, 17}, {0, 17}},
    {{0, 15}, {13, 15}, {13, 0}, {19, 0}, {19, 3}, {16, 3}, {16, 39}, {19, 39}, {19, 42}, {13, 42}, {13, 27}, {0, 27}},
}};
// The inside of the tag's box, where the number stands, relative to the top of the row.
constexpr std::array<GrBox, 3> LabelBoxes{{{2, 2, 14, 9}, {2, 7, 10, 9}, {2, 17, 10, 9}}};

// Digits of three by five pixels.
constexpr int DigitWidth = 3, DigitHeight = 5;
constexpr std::array<std::string_view, 10> Digits{
    "###"
    "#.#"
    "#.#"
    "#.#"
    "###",
    ".#."
    "##."
    ".#."
    ".#."
    "###",
    "###"
    "..#"
    "###"
    "#.."
    "###",
    "###"
    "..#"
    ".##"
    "..#"
    "###",
    "#.#"
    "#.#"
    "###"
    "..#"
    "..#",
    "###"
    "#.."
    "###"
    "..#"
    "###",
    "###"
    "#.."
    "###"
    "#.#"
    "###",
    "###"
    "..#"
    "..#"
    ".#."
    ".#.",
    "###"
    "#.#"
    "###"
    "#.#"
    "###",
    "###"
    "#.#"
    "###"
    "..#"
    "###",
};

DrawableId Strip() { return Gui_Pixmap20x426; }

// The inside of the label in `inside`, the number in the shape's colour `ink`.
void DrawLabel(int channel, int top, GrColour inside, GrColour ink) {
    const GrBox box = LabelBoxes[ModeIndex()];
    const Pen pen(Strip());
    pen.box({box.x, top + box.y, box.width, box.height}, inside);
    const std::string text = std::to_string(channel);
    const int width = static_cast<int>(text.size()) * (DigitWidth + 1) - 1;
    int x = box.x + (box.width - width) / 2;
    const int y = top + box.y + (box.height - DigitHeight) / 2;
    for (const char digit : text) {
        const std::string_view cells = Digits[static_cast<std::size_t>(digit - '0')];
        for (int row = 0; row < DigitHeight; ++row)
            for (int column = 0; column < DigitWidth; ++column)
                if (cells[static_cast<std::size_t>(row * DigitWidth + column)] == '#')
                    pen.box({x + column, y + row, 1, 1}, ink);
        x += DigitWidth + 1;
    }
}

void DrawShape(int top, GrColour colour) {
    std::vector<GrXy> points;
    for (const GrXy point : TagShapes[ModeIndex()]) points.push_back({point.x, top + point.y});
    points.push_back(points.front());
    Pen(Strip()).polygon(points, colour, colour);
}

bool DigitalIsSelectedSource() { return DisplaySettings.selectedTrace == TraceSource::Digital; }

bool TagsHidden() { return Disp_IsXyMode() || Disp_IsSplitLayout(); }

}  // namespace

GrColour La_ChannelColour(int channel) {
    return Disp_InterfaceColour(ChannelColourIds[static_cast<std::size_t>(channel % 8)]);
}

std::optional<TagRecord> La_GetTagPosition(int channel) {
    if (Disp_IsSplitLayout()) return std::nullopt;
    const int position = La().channels[static_cast<std::size_t>(channel)].position;
    return TagRecord{.top = position + (IsZoomView() ? ZoomTagOffset : 0)};
}

TagColours La_TagColours(int channel) {
    const GrColour colour = La_ChannelColour(channel);
    const bool selected =
        La().selectedItem == channel || La().channels[static_cast<std::size_t>(channel)].selected == LaSelected;
    if (DigitalIsSelectedSource() && selected && La().displayMode == LaDisplayMode::Select)
        return {.shape = Colour::Black, .inside = colour};
    if (DigitalIsSelectedSource() && La().selectedItem == channel && La().tagMarkOff != 1)
        return {.shape = colour, .inside = Colour::Text};
    return {.shape = colour, .inside = Colour::ScreenBackground};
}

void La_DrawPositionTag(const TagRecord& tag, int channel) {
    if (TagsHidden()) return;
    const TagColours colours = La_TagColours(channel);
    DrawShape(tag.top, colours.shape);
    DrawLabel(channel, tag.top, colours.inside, colours.shape);
}

void La_DrawPlainPositionTag(const TagRecord& tag, int channel) {
    if (TagsHidden()) return;
    const GrColour colour = La_ChannelColour(channel);
    DrawShape(tag.top, colour);
    DrawLabel(channel, tag.top, Colour::ScreenBackground, colour);
}

void La_DrawChannelPositionMarker(int channel) {
    const auto tag = La_GetTagPosition(channel);
    if (!tag) return;
    const bool plain = DisplaySettings.selectedTrace == TraceSource::Bus1 ||
                       DisplaySettings.selectedTrace == TraceSource::Bus2 || Ovl_IsAnalogViewMenuActive();
    plain ? La_DrawPlainPositionTag(*tag, channel) : La_DrawPositionTag(*tag, channel);
}

void La_DrawMoveTagOf(int channel) {
    const auto tag = La_GetTagPosition(channel);
    if (!tag || TagsHidden()) return;
    const bool highlighted = La_IsHighlighted(La().channels[static_cast<std::size_t>(channel)].selected);
    const ColourId label =
        channel % 8 == 0 ? MoveModeD0Colour : ChannelColourIds[static_cast<std::size_t>(channel % 8)];
    const GrColour shape = highlighted ? Colour::Black : MoveTagGrey;
    DrawShape(tag->top, shape);
    DrawLabel(channel, tag->top, highlighted ? Disp_InterfaceColour(label) : Colour::ScreenBackground, shape);
}

void La_DrawGroupMarkers() {
    struct Place {
        int x, normalY, zoomY;
    };
    constexpr std::array<Place, 3> Places{{{6, 0, 103}, {4, -3, 100}, {4, 5, 108}}};
    const int trim = La().rowMode == DigitalRowMode::Small ? GroupMarkerTopTrim20Rows : 0;
    const Place place = Places[static_cast<std::size_t>(ModeIndex())];
    for (const DigitalChannelGroup& group : La().groups) {
        if (group.code <= 100) continue;
        const int y = La().channels[group.first].position - trim + (IsZoomView() ? place.zoomY : place.normalY);
        La_DrawGroupMarker(Strip(), {place.x, y}, group.count, La().selectedItem == group.code ? 1 : 0);
    }
}

void La_DrawPositionMarkers() {
    if (TagsHidden()) return;
    const bool moving = La().displayMode == LaDisplayMode::Move;
    if (!moving) {
        // What the move mode's blink left selected goes; a group chosen in the menu marks its channels again. The
        // brackets lie under the channels' tags.
        La_ClearChannelSelection();
        if (IsDigitalGroup(La().selectedItem)) La_SelectGroupChannels();
        La_ClearChannelGroups();
        La_BuildChannelGroups();
        La_DrawGroupMarkers();
    }
    for (int channel = 0; channel < MaxDigitalChannels; ++channel) {
        if (!La_IsChannelShown(channel)) continue;
        moving ? La_DrawMoveTagOf(channel) : La_DrawChannelPositionMarker(channel);
    }
}
