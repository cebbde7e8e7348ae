// The trigger box: one picture for each trigger type, and a short form for the bars of the split layouts.
#include <algorithm>

#include "base/casts.h"
#include "base/text.h"
#include "scope/core/model.h"
#include "scope/display/badge.h"
#include "scope/display/glyphs.h"
#include "scope/display/grid_band.h"
#include "scope/display/info_strip.h"
#include "scope/display/panel_drawing.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/bus_conditions.h"
#include "scope/storage/setup/la_trigger_settings.h"
#include "scope/trigger/trigger_level.h"
#include "scope/trigger/trigger_time.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/source_tags.h"

namespace {

constexpr GrBox StripPlace{576, 0, 176, 39};
constexpr GrBox BarPlace{264, 0, 104, PanelHeight};
constexpr int StripMargin = 3;

constexpr Glyph AlternateBadge = FramedBadge("A", 13, 15);
constexpr Glyph DelayBadge = SolidBadge("D", 12, 15, 3);
constexpr Glyph FirstStageBadge = SolidBadge("A", 15, 15, 3);
constexpr Glyph SecondStageBadge = SolidBadge("B", 15, 15, 3);

constexpr Glyph SetupHoldGlyph(R"(
    ............................
    #########.........##########
    .........#.......#..........
    ..........#.....#...........
    .........#.#####.#..........
    #########.........##########
    ............................
    .............###############
    .............#..............
    ............###.............
    ...........#####............
    .............#..............
    .............#..............
    ##############..............
    ............................)");

// One line of a box, in one colour.
struct Row {
    const PanelCanvas& canvas;
    GrColour colour;
    int left = StripMargin;
    int top = 3;
    int baseline = PanelBaseline;

    void glyph(int x, const Glyph& glyph) const { canvas.glyph(left + x, top, glyph, colour); }
    void text(int x, std::string_view text, TextMode mode = TextMode::Centred) const {
        canvas.text(left + x, baseline, text, colour, mode);
    }
    Row in(GrColour other) const { return {canvas, other, left, top, baseline}; }
    Row second() const { return {canvas, colour, left, 21, 35}; }
};

bool IsMenuShown() { return MenuState.pendingBottom != BottomMenu::None; }

// The delay picture keeps its two rows only while neither a bottom nor a side menu is current.
bool IsAnyMenuCurrent() { return IsMenuShown() || MenuState.pendingSide != SideMenu::None; }

int DigitalChannelOf(TriggerSource source) { return Index(source) - Index(TriggerSource::D0); }

GrColour ColourOf(TriggerSource source) {
    if (IsDigital(source)) return DigitalChannelColour(DigitalChannelOf(source));
    return IsChannel(source) ? ChannelColour(ChannelOf(source)) : Colour::White;
}

void DrawSource(const Row& row, int x, TriggerSource source) {
    if (IsDigital(source))
        Gui_DrawSourceTag(row.canvas.drawable(), DigitalChannelOf(source), row.left + x, row.top);
    else
        row.in(ColourOf(source)).glyph(x, Glyphs::TriggerSourceBadge(source));
}

std::string LevelText(TriggerSource source) {
    if (!IsDigital(source)) return Trig_LevelText(source);
    return Format("%.2fV", static_cast<double>(La_ThresholdVolts(DigitalChannelOf(source))));
}

std::string_view CouplingText(TriggerCoupling coupling) {
    static constexpr std::array Texts{"DC", "AC", "HF", "LF"};
    return ClampedAt(Texts, Index(coupling));
}

// The types that time their source are DC coupled, except through the external input.
TriggerCoupling TimedCoupling() {
    return !Sys_IsFourChannelModel() && Trigger.source == TriggerSource::Ext ? Trigger.coupling : TriggerCoupling::Dc;
}

constexpr int CouplingColumn = 158;

void DrawTail(const Row& row, TriggerCoupling coupling) {
    if (Trigger.alternate) row.glyph(135, AlternateBadge);
    row.text(CouplingColumn, CouplingText(coupling));
}

// A centred text of n cells starts (n - 1) half cells before its place.
int CentringShift(std::string_view text) { return CellWidth / 2 * (static_cast<int>(text.size()) - 1); }

// Empty when the trigger is on all fields or lines.
std::string VideoLineText(const TriggerSettings& trigger) {
    if (trigger.videoField == VideoField::Odd) return std::to_string(trigger.videoLine1);
    return trigger.videoField == VideoField::Even ? std::to_string(trigger.videoLine2) : "";
}

// ---- The pictures of the single layout

void DrawEdge(const Row& row) {
    DrawSource(row, 20, Trigger.source);
    row.glyph(45, Glyphs::Edge(Trigger.slope));
    row.text(95, LevelText(Trigger.source));
    DrawTail(row, Trigger.coupling);
}

// The bottom menu covers the second row, so with a menu current both stages share the first.
void DrawDelay(const Row& second) {
    const TriggerSettings& stageA = TriggerFirstStage;
    const Row first = second.in(ColourOf(stageA.source));
    const bool bothChannels = IsChannel(stageA.source) && IsChannel(Trigger.source);
    const std::string_view couplingA = CouplingText(bothChannels ? TriggerCoupling::Dc : stageA.coupling);
    first.glyph(0, DelayBadge);
    first.glyph(20, FirstStageBadge);

    if (IsAnyMenuCurrent()) {
        // The one-row form's coupling texts stand two rows lower than the other texts of the row.
        constexpr int CompactBaseline = PanelBaseline + 2;
        const auto lowered = [](const Row& row) {
            return Row{row.canvas, row.colour, row.left, row.top, CompactBaseline};
        };
        lowered(first).text(45, couplingA);
        first.glyph(60, Glyphs::Edge(stageA.slope));
        second.glyph(100, SecondStageBadge);
        lowered(second).text(125, CouplingText(Trigger.coupling));
        second.glyph(140, Glyphs::Edge(Trigger.slope));
        return;
    }
    first.glyph(45, Glyphs::Edge(stageA.slope));
    first.text(95, LevelText(stageA.source));
    first.text(CouplingColumn, couplingA);

    const Row below = second.second();
    below.glyph(20, SecondStageBadge);
    below.glyph(45, Glyphs::Edge(Trigger.slope));
    below.text(95, LevelText(Trigger.source));
    below.text(CouplingColumn, CouplingText(Trigger.coupling));
}

void DrawPulseWidth(const Row& row) {
    DrawSource(row, 20, Trigger.source);
    row.glyph(45, Glyphs::Pulse(Trigger.pulsePolarity));
    row.glyph(71, Glyphs::Comparison(Trigger.when));
    row.text(105, Trig_TimeText(TriggerTime::Pulse));
    DrawTail(row, TimedCoupling());
}

// The places of the video picture: the standard's badge, and the centres of the field text and the line number.
constexpr int VideoBadgeLeft = 20, VideoFieldCentre = 65, VideoLineCentre = 100;

void DrawVideo(const Row& row) {
    static constexpr std::array Fields{"Odd", "Even", "AF", "AL"};
    DrawSource(row, 0, Trigger.source);
    row.glyph(VideoBadgeLeft, Glyphs::Video(Trigger.videoStandard));
    row.text(VideoFieldCentre, ClampedAt(Fields, Index(Trigger.videoField)));
    row.text(VideoLineCentre, VideoLineText(Trigger));
    DrawTail(row, TriggerCoupling::Dc);
}

void DrawSetupHold(const Row& row) {
    row.in(Colour::White).glyph(0, SetupHoldGlyph);
    int x = 35;
    for (int input = 0; input < LevelSourceCount; ++input) {
        const HoldRole role = Trigger.holdRoles[input];
        if (role == HoldRole::NotUsed) continue;
        const TriggerSource source = TriggerSourceOf(input);
        const Row part = row.in(ColourOf(source));
        DrawSource(part, x, source);
        if (role == HoldRole::Data)
            part.text(x + 17, "D", TextMode::CentredPadded);
        else
            part.glyph(x + 12, Glyphs::Edge(role == HoldRole::ClockRising ? Slope::Rising : Slope::Falling));
        x += 52;
    }
    row.second()
        .in(Colour::White)
        .text(81, Trig_FormatTime(Trigger.setupTime) + " - " + Trig_FormatTime(Trigger.holdTime));
}

void DrawTwoLevels(const Row& row, const Glyph& shape) {
    row.glyph(0, shape);
    DrawSource(row, 35, Trigger.source);
    row.text(55, "H", TextMode::CentredPadded);
    row.text(95, LevelText(Trigger.source));
    row.second().text(55, "L", TextMode::CentredPadded);
    row.second().text(95, Trig_LevelText(Trigger.source, LevelKind::Low));
    DrawTail(row, TriggerCoupling::Dc);
}

void DrawTimeout(const Row& row) {
    DrawSource(row, 0, Trigger.source);
    row.text(40, "Timeout");
    row.text(98, LevelText(Trigger.source));
    DrawTail(row, TimedCoupling());
}

// Empty for a bus type that cannot trigger.
std::string_view BusConditionText(int bus) {
    static constexpr std::array Uart{N_("Tx Start Bit"),     N_("Rx Start Bit"),   N_("Tx End of Packet"),
                                     N_("Rx End of Packet"), N_("Tx Data"),        N_("Rx Data"),
                                     N_("Tx Parity Error"),  N_("Rx Parity Error")};
    static constexpr std::array I2c{N_("Start"),   N_("Repeat"), N_("Stop"),        N_("Missing Ack"),
                                    N_("Address"), N_("Data"),   N_("Address/Data")};
    static constexpr std::array Spi{N_("SS Active"), N_("MOSI"), N_("MISO"), N_("MOSI&MISO")};
    static constexpr std::array Can{N_("Start of Frame"), N_("Type of Frame"), N_("Identifier"),  N_("Data"),
                                    N_("Id & Data"),      N_("End of Frame"),  N_("Missing Ack"), N_("Bit Strffing")};
    static constexpr std::array Lin{N_("Sync"),         N_("Identifier"),  N_("Data"),  N_("Id & Data"),
                                    N_("Wakeup Frame"), N_("Sleep Frame"), N_("Error"), N_("Auto")};
    switch (BusDecodeSettings.protocol[bus].type) {
    case BusType::Uart: return ClampedAt(Uart, Index(BusTriggerSettings.uart[bus]));
    case BusType::I2c: return ClampedAt(I2c, Index(BusTriggerSettings.i2c[bus]));
    case BusType::Spi: return ClampedAt(Spi, Index(BusTriggerSettings.spi[bus]));
    case BusType::Parallel: return N_("Data");
    case BusType::Can: return ClampedAt(Can, Index(BusCanTriggerSettings.condition[bus]));
    case BusType::Lin: return ClampedAt(Lin, Index(BusLinTriggerSettings.condition[bus]));
    default: return {};
    }
}

void DrawBus(const Row& row) {
    const bool firstBus = BusTriggerSettings.sourceBus == 0;
    Gui_DrawStyleBox(row.canvas.drawable(), BoxStyle::Purple, row.left + 7, row.top, 21, 14);
    row.in(Colour::Text).text(firstBus ? 14 : 10, firstBus ? "B" : "B2", TextMode::Left);
    row.in(Colour::White).text(40, Translate(BusConditionText(firstBus ? 0 : 1)), TextMode::Left);
}

const Glyph& PatternGlyph(DigitalInput input) {
    static constexpr Glyph Rising("..###\n..#..\n..#..\n.###.\n#.#.#\n..#..\n..#..\n###..");
    static constexpr Glyph Falling = Rising.upsideDown();
    static constexpr Glyph Either = Rising.with(Falling, 0, 0);
    // The states of a level, 6 x 8, beside the 5 x 8 arrows of the clock edges.
    static constexpr Glyph High(R"(
        #....#
        #....#
        #....#
        ######
        #....#
        #....#
        #....#
        #....#)");
    static constexpr Glyph Low(R"(
        #.....
        #.....
        #.....
        #.....
        #.....
        #.....
        #.....
        ######)");
    static constexpr Glyph DontCare(R"(
        #....#
        .#..#.
        .#..#.
        ..##..
        ..##..
        .#..#.
        .#..#.
        #....#)");
    switch (input) {
    case DigitalInput::ClockRising: return Rising;
    case DigitalInput::ClockFalling: return Falling;
    case DigitalInput::ClockEither: return Either;
    case DigitalInput::High: return High;
    case DigitalInput::Low: return Low;
    default: return DontCare;
    }
}

// D15 at the left, with a gap after every four channels.
void DrawLogic(const Row& row) {
    for (int channel = 0; channel < MaxDigitalChannels; ++channel) {
        const bool on = LaSettingsBlock.channels[channel].on;
        row.canvas.glyph(row.left + 158 - 9 * channel - 5 * (channel / 4), 6,
                         PatternGlyph(LogicTriggerPattern.inputs[channel]),
                         on ? DigitalChannelColour(channel) : Disp_InterfaceColour(ColourId::Charcoal));
    }
}

// The picture of the single layout with its left edge at x.
void Panel_DrawTriggerBox(const PanelCanvas& canvas, int x) {
    const Row row{canvas, ColourOf(Trigger.source), x};
    switch (Trigger.type) {
    case TriggerType::Edge: return DrawEdge(row);
    case TriggerType::Delay: return DrawDelay(row);
    case TriggerType::PulseWidth: return DrawPulseWidth(row);
    case TriggerType::Video: return DrawVideo(row);
    case TriggerType::SetupHold: return DrawSetupHold(row);
    case TriggerType::Runt: return DrawTwoLevels(row, Glyphs::Runt(Trigger.runtPolarity));
    case TriggerType::RiseFall: return DrawTwoLevels(row, Glyphs::Transition(Trigger.riseFallSlope));
    case TriggerType::Bus: return DrawBus(row);
    case TriggerType::Logic: return DrawLogic(row);
    case TriggerType::Timeout: return DrawTimeout(row);
    }
}

// Both rows, also under a bottom menu, whose keys then lie over the second.
void PaintStripBox() {
    const PanelCanvas canvas = PanelCanvas::framed(StripPlace.width, StripPlace.height, Colour::ScreenBackground);
    Panel_DrawTriggerBox(canvas, StripMargin);
    canvas.showIn(InfoStripWindow, StripPlace.x, StripPlace.y);
    Disp_DrawStripSeparators();
}

// ---- The short form. The types that a split window cannot have leave it empty.

// The field text of the video trigger stands centred just past the standard's badge: on 56 after the badges of up to
// 30 pixels, on 57 after the 1080 badges, on 62 after SECAM's. The line number follows it a blank further on, or
// nearer where the part would cut it, but never nearer than the gap.
constexpr int BarVideoGap = 2;

int BarFieldCentre(VideoStandard standard) {
    if (standard == VideoStandard::Secam) return 62;
    return standard == VideoStandard::Hdtv1080i || standard == VideoStandard::Hdtv1080p ? 57 : 56;
}

// The short form of a split window's bar, for the trigger record of its channel, with its left edge at x.
void Panel_DrawWindowTriggerBox(const PanelCanvas& canvas, const TriggerSettings& trigger, int channel, int x) {
    static constexpr std::array Fields{"F1", "F2", "AF", "AL"};
    const Row row{canvas, Colour::White, x};
    switch (trigger.type) {
    case TriggerType::Edge:
        DrawSource(row, 5, trigger.source);
        row.glyph(18, Glyphs::Edge(trigger.slope));
        row.text(63, LevelText(trigger.source));
        break;
    case TriggerType::PulseWidth:
        DrawSource(row, 5, trigger.source);
        row.glyph(20, Glyphs::Pulse(trigger.pulsePolarity));
        row.glyph(43, Glyphs::Comparison(trigger.when));
        row.text(73, TriggerWindowTimes.at(static_cast<std::size_t>(channel)).pulseText);
        break;
    case TriggerType::Video: {
        constexpr int BadgeLeft = 20;
        DrawSource(row, 4, trigger.source);
        row.glyph(BadgeLeft, Glyphs::Video(trigger.videoStandard));
        const std::string_view field = ClampedAt(Fields, Index(trigger.videoField));
        const int centre = BarFieldCentre(trigger.videoStandard);
        row.text(centre, field);
        const int fieldRight = centre - CentringShift(field) + static_cast<int>(field.size()) * CellWidth;
        const std::string line = VideoLineText(trigger);
        row.text(std::clamp(BarPlace.width - static_cast<int>(line.size()) * CellWidth, fieldRight + BarVideoGap,
                            fieldRight + CellWidth),
                 line, TextMode::Left);
        break;
    }
    case TriggerType::Runt:
    case TriggerType::RiseFall:
        row.glyph(5, trigger.type == TriggerType::Runt ? Glyphs::Runt(trigger.runtPolarity)
                                                       : Glyphs::Transition(trigger.riseFallSlope));
        DrawSource(row, 43, trigger.source);
        break;
    case TriggerType::Timeout:
        DrawSource(row, 5, trigger.source);
        row.text(63, "Timeout");
        break;
    default: break;
    }
}

}  // namespace

void Panel_PaintTriggerBoxes() {
    if (!Disp_IsSplitLayout()) {
        PaintStripBox();
        return;
    }
    for (int window = 0; window < Disp_WaveWindowCount(); ++window) {
        const BoxBar bar = Panel_BoxBar(window);
        if (!bar.settingsChannel) continue;
        const PanelCanvas canvas(BarPlace.width, BarPlace.height, bar.colour);
        Panel_DrawWindowTriggerBox(canvas, TriggerChannelRecords[*bar.settingsChannel], *bar.settingsChannel, 0);
        canvas.showIn(bar.window, BarPlace.x, BarPlace.y);
    }
}
