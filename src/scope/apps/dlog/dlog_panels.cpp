/*
 * Draws the data log's small windows and decides which of them exist for the current view. Most
 * drawing functions compose their picture in the shared ScratchPixmap and copy it to their window
 * in one step; the info pop-up and the run mark paint straight onto theirs. Keys only change a
 * flag and raise request bits, and the Serve functions later turn those bits into drawing or
 * destruction. Because the scratch pixmap and the foreground of Gui_GcDraw are shared, each
 * picture has to clear its area first and set its colour just before a shape.
 */
#include "scope/apps/dlog/dlog_panels.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "base/number_format.h"
#include "base/soft_timer.h"
#include "scope/apps/dlog/builtin_setups.h"
#include "scope/apps/dlog/dlog_axes.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog/item_names.h"
#include "scope/apps/dlog/plot_items.h"
#include "scope/apps/dlog/record_file.h"
#include "scope/apps/view/view_kinds.h"
#include "scope/core/view_code.h"
#include "scope/display/glyph.h"
#include "scope/display/glyphs.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/ui/badges.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr GrColour PopupFill = Colour::DarkGrey;
constexpr GrColour TitleColour = Rgb(255, 65, 0);
constexpr GrColour StripBackground = Colour::ScreenBackground;
constexpr GrColour RunMarkDim = Rgb(128, 0, 0);
constexpr GrColour RunMarkBright = Colour::Red;
constexpr GrColour Y1Colour = Rgb(13, 104, 255);
constexpr GrColour Y2Colour = Rgb(237, 28, 36);
constexpr GrBox PopupBox{125, 30, 450, 300};
constexpr GrBox PointCountBox{24, 0, 180, 16};
// The run mark begins at x = 160 in the same window, so copying only 160 of the 180 columns
// refreshes the count without wiping the mark.
constexpr int PointCountCopied = 160;
constexpr GrBox RunMarkBox{160, 3, 11, 11};
constexpr int BlinkTicks = 20;  // a second of 50 ms ticks
constexpr std::size_t LongestShownExpression = 36;
// Three dots are added after the cut, so 33 + 3 gives exactly the 36 characters that may be shown.
constexpr std::size_t ShortenedExpression = 33;
constexpr int LegendX = 605;
constexpr int LegendWidth = 160;
constexpr int LegendRowHeight = 20;
constexpr int LegendBottomStripY = 400;
constexpr int OnePairHeight = 50;
constexpr int TwoPairHeight = 90;
// Shares its y and height with TrendBoxPlace, which covers x 24 to 464, so the two full-screen
// boxes stand side by side. Widening one means moving the other.
constexpr GrBox WideLegendBox{466, 363, 310, 39};
constexpr int FullScreenBadgeRise = 82;
constexpr int StatsRowX = 30;
constexpr int MaxRowY = 103;
constexpr int MinRowY = 398;
constexpr int StatsRowHeight = 20;
constexpr int StatsColumn = 110;
constexpr GrBox TrendBoxPlace{24, 363, 441, 39};
constexpr int TrendBoxColumn = 98;
constexpr int MostShown = 4;
constexpr int StatDigits = 4;
// Indexed by the record's sample mode. N_ only marks the words for translation; Translate runs
// when the pop-up is drawn, so the language of that moment applies.
constexpr std::array<const char*, 3> ConditionNames{N_("Timestamp"), N_("Trigger'd"), N_("User Select")};

// Separate bits, so an open and a close request can be pending together.
enum PopupRequest : std::uint16_t { OpenInfo = 1, CloseInfo = 2 };
std::uint16_t PopupRequests = 0;
// Follows the key at once, while InfoWindow follows in a later Serve call; the two may differ in
// between.
bool InfoShown = false;

DrawableId InfoWindow = DrawableId::None;
DrawableId PointCountWindow = DrawableId::None;
DrawableId LegendWindow = DrawableId::None;
DrawableId MaxRowWindow = DrawableId::None;
DrawableId MinRowWindow = DrawableId::None;
DrawableId TrendBoxWindow = DrawableId::None;
SoftTimer BlinkTimer;
int Blinks = 0;

// The item set copied from the live settings when a recording starts. Later edits of the live set
// therefore do not change how the record is described here.
const DlogItemSet& Record() { return DlogSettings.recordSet; }

// The values go through C varargs, so callers must pass plain types and use c_str() for strings.
// Text beyond 399 characters is cut off by snprintf.
std::string Printed(const char* format, auto... values) {
    std::array<char, 400> text{};
    std::snprintf(text.data(), text.size(), format, values...);
    return text.data();
}

// Created in place, or moved and resized to it.
void PlaceWindow(DrawableId& window, GrBox box, GrColour background) {
    // The background colour counts only when the window is created; a window that exists already
    // keeps the one it has.
    if (!Gui_WindowExists(window)) {
        window = GrNewWindowEx(MainWindow, box, background);
    } else {
        GrMoveWindow(window, box.x, box.y);
        GrResizeWindow(window, box.width, box.height);
    }
    GrMapWindow(window);
}

void Text(DrawableId drawable, GrColour colour, int x, int y, std::string_view text) {
    // The colour stays set in the shared context after the call, so a shape drawn after a text
    // must set its own.
    GrSetGCForeground(Gui_GcDraw, colour);
    Gui_DrawText(drawable, Gui_GcDraw, x, y, text, TextMode::Left);
}

// The role lookups give a negative item when a role is not assigned; it becomes an empty name
// instead of reaching the name lookup.
std::string NameOf(int item) { return item < 0 ? std::string{} : Dlog_ItemName(item); }

std::string ClockText(int hours, int minutes, int seconds, int millis) {
    return Printed("%02d:%02d:%02d.%03ds", hours, minutes, seconds, millis);
}

std::string ExpressionText(const StoredFormula& formula) {
    std::string text(formula.data());
    // A formula of 36 characters is shown whole; one of 37 becomes its first 33 characters and
    // three dots.
    if (text.size() > LongestShownExpression) {
        text.resize(ShortenedExpression);
        text.append("...");
    }
    return text;
}

// "Label: value", the label in the interface language.
std::string Labelled(const char* label, std::string_view value) {
    std::string text = Translate(label);
    text.append(" ").append(value);
    return text;
}

bool UsesSource(int source) {
    const DlogItemSet& items = Record();
    // Only the first itemCount entries belong to the record; a match further along in the array
    // does not count.
    return std::find(items.source.begin(), items.source.begin() + items.itemCount, source) !=
           items.source.begin() + items.itemCount;
}

// "?" for an extreme that stands for invalid samples only.
std::string StatText(float value, bool invalid, int item) {
    if (invalid) return "?";
    return Fmt_SiValue(value, "", StatDigits).append(Dlog_UnitText(Dlog_Record().run.unitIndex[item]));
}

// The two rows of highest and lowest values, each `column` pixels an item, into the scratch pixmap.
void DrawStatsRows(int column, int valueX, int rowStep) {
    const DlogRunData& run = Dlog_Record().run;
    // Without a record or without samples the extremes mean nothing, so dashes take their place
    // while the markers still show which items are logged.
    const bool any = DlogRecordOrigin != DlogOrigin::None && run.sampleCount != 0;
    Text(ScratchPixmap, Colour::White, 5, 15, "Max:");
    Text(ScratchPixmap, Colour::White, 5, 15 + rowStep, "Min:");
    const int shown = std::min(Dlog_CountLoggedItems(), MostShown);
    for (int k = 0; k < shown; ++k) {
        // Positions among the logged items count from 1, whereas the item returned is a zero-based
        // index into the run's arrays and the colour table.
        const int item = Dlog_LoggedItemAt(k + 1);
        // With columns of 98 and valueX 59, the third item (k = 2) has its value at x = 255, just
        // right of its marker at 246.
        const int x = column * k + valueX;
        if (any) {
            Text(ScratchPixmap, Colour::White, x, 15,
                 StatText(run.statMax[item], run.rangeMaxInvalid[item] != 0, item));
            Text(ScratchPixmap, Colour::White, x, 15 + rowStep,
                 StatText(run.statMin[item], run.rangeMinInvalid[item] != 0, item));
        } else {
            Text(ScratchPixmap, Colour::White, x + 3, 15, "----");
            Text(ScratchPixmap, Colour::White, x + 3, 15 + rowStep, "----");
        }
        // Must come after the texts, which leave the foreground white; the marker takes whatever
        // colour is current.
        GrSetGCForeground(Gui_GcDraw, DlogItemColours[static_cast<std::size_t>(item)]);
        Dlog_DrawDiamondMarker(ScratchPixmap, 50 + column * k, 10);
        Dlog_DrawDiamondMarker(ScratchPixmap, 50 + column * k, 10 + rowStep);
    }
}

void FramedScratch(int width, int height) {
    // The scratch pixmap still holds the last picture drawn by anyone, so the whole area that will
    // be copied is filled before the frame goes on.
    Gui_FillBox(ScratchPixmap, SeeThroughColour, {0, 0, width, height});
    Gui_DrawStyleBox(ScratchPixmap, BoxStyle::BlackGraticuleEdge, 0, 0, width, height);
}

// The XY roles: x1 against y1 and, with two pairs, x1 against y2, in rows `rowStep` apart from `top`.
void XyLegendRows(int top, int rowStep, bool wide) {
    const int x = Dlog_FindXItem(), y1 = Dlog_FindY1Item(), y2 = Dlog_FindY2Item();
    // With one pair the legend takes y1 if that role is assigned and y2 otherwise, with the label
    // and its colour chosen to match.
    if (Record().xyPairCount < 2) {
        Text(ScratchPixmap, Colour::White, 10, top, "x1:");
        Text(ScratchPixmap, y1 >= 0 ? Y1Colour : Y2Colour, 10, top + rowStep, y1 >= 0 ? "y1:" : "y2:");
        Text(ScratchPixmap, Colour::White, 40, top, NameOf(x));
        Text(ScratchPixmap, Colour::White, 40, top + rowStep, NameOf(y1 >= 0 ? y1 : y2));
        return;
    }
    if (wide) {
        constexpr int SecondColumn = 150;
        for (int pair = 0; pair < 2; ++pair) {
            // The second pair sits 150 pixels to the right: labels at x = 160, names at 190.
            const int dx = SecondColumn * pair;
            Text(ScratchPixmap, Colour::White, 10 + dx, top, "x1:");
            Text(ScratchPixmap, pair == 0 ? Y1Colour : Y2Colour, 10 + dx, top + rowStep, pair == 0 ? "y1:" : "y2:");
            Text(ScratchPixmap, Colour::White, 40 + dx, top, NameOf(x));
            Text(ScratchPixmap, Colour::White, 40 + dx, top + rowStep, NameOf(pair == 0 ? y1 : y2));
        }
        return;
    }
    for (int pair = 0; pair < 2; ++pair) {
        // Each pair takes two rows. With top and rowStep both 20 the texts stand at y = 20, 40, 60
        // and 80, which fits into TwoPairHeight.
        const int dy = 2 * rowStep * pair;
        Text(ScratchPixmap, pair == 0 ? Y1Colour : Y2Colour, 10, top + dy, "x1:");
        Text(ScratchPixmap, Colour::White, 10, top + dy + rowStep, pair == 0 ? "y1:" : "y2:");
        Text(ScratchPixmap, Colour::White, 40, top + dy, NameOf(x));
        Text(ScratchPixmap, Colour::White, 40, top + dy + rowStep, NameOf(pair == 0 ? y1 : y2));
    }
}

// Relies on the order of BottomMenu: the data log's menus have to lie together between these two
// values, so a new one belongs inside that range.
bool InDataLogMenus() { return IsBetween(MenuState.bottom, BottomMenu::DataLogMain, BottomMenu::DataLogLimits); }

}  // namespace

void Dlog_DrawLegendEntry(DrawableId drawable, int item, int x, int y) {
    GrSetGCForeground(Gui_GcDraw, DlogItemColours[static_cast<std::size_t>(item)]);
    // The marks are raised by 5 to stand level with the text, whose y is the one passed in.
    Dlog_DrawDiamondMarker(drawable, x, y - 5);
    Dlog_DrawDiamondMarker(drawable, x + 12, y - 5);
    Text(drawable, Colour::White, x + 25, y, NameOf(item));
}

void Dlog_DrawLegendRow(DrawableId drawable, int item, int row) {
    constexpr int RowX = 15;
    // Rows count from 1, so row 1 has its text at y = 20 and row 4 at y = 80; row 0 would fall on
    // the top edge.
    Dlog_DrawLegendEntry(drawable, item, RowX, LegendRowHeight * row);
}

void Dlog_DrawDiamondMarker(DrawableId drawable, int x, int y) {
    constexpr int Half = 3;
    // Top, right, bottom, left: the corners run round the outline, as a filled polygon needs them.
    // From point to point it reaches 3 pixels either side of the centre.
    const std::array<GrXy, 4> corners{{{x, y - Half}, {x + Half, y}, {x, y + Half}, {x - Half, y}}};
    GrFillPoly(drawable, Gui_GcDraw, corners);
}

// ---- The information pop-up

bool Dlog_IsInfoPopupShown() { return InfoShown; }

void Dlog_OpenInfoPopup() {
    // Nothing opens without a record, and a second press while the pop-up is up raises no second
    // request.
    if (DlogRecordOrigin == DlogOrigin::None || InfoShown) return;
    InfoShown = true;
    PopupRequests |= OpenInfo;
    Disp_RequestPopupsHide();
}

// Any key closes the pop-up, but only Side5 gives true. For other keys the result is the same as
// when nothing was shown, so a caller cannot learn from false that a pop-up has just been closed.
bool Dlog_InfoKeyClose(Key key) {
    if (!InfoShown) return false;
    InfoShown = false;
    PopupRequests |= CloseInfo;
    Disp_RequestPanelsRepaint();
    Disp_RequestPopupsHide();
    return key == Key::Side5;
}

void Dlog_ServeInfoOpen() {
    if (!(PopupRequests & OpenInfo)) return;
    // The operator ~ works on int, hence the cast back to 16 bits. The bit is cleared so that one
    // request leads to one drawing.
    PopupRequests &= static_cast<std::uint16_t>(~OpenInfo);
    Dlog_DrawInfoPopup();
}

void Dlog_ServeInfoClose() {
    if (!(PopupRequests & CloseInfo)) return;
    PopupRequests &= static_cast<std::uint16_t>(~CloseInfo);
    Gui_DestroyWindow(InfoWindow);
    // The pop-up lies across the row of highest values, among others, so the statistics and the
    // readout are asked to paint again once it is gone.
    AppPanelPaintFlags.raise(AppPanel::DlogStats | AppPanel::DlogReadout);
}

void Dlog_DestroyPopups() {
    Gui_DestroyWindow(InfoWindow);
    Dlog_RequestSetupPicture(DlogPicture::Close);
}

void Dlog_DrawInfoPopup() {
    // An existing window is reused, so the function also serves to redraw the pop-up; raising it
    // brings it back above the other windows.
    if (!Gui_WindowExists(InfoWindow)) InfoWindow = GrNewWindowEx(MainWindow, PopupBox, PopupFill);
    GrMapWindow(InfoWindow);
    GrRaiseWindow(InfoWindow);
    const DrawableId w = InfoWindow;
    Gui_DrawBevelBox(w, PopupFill, 0, 0, PopupBox.width, PopupBox.height);
    GrSetGCForeground(Gui_GcDraw, TitleColour);
    Gui_DrawText(w, Gui_GcDraw, PopupBox.width / 2, 30, Translate(N_("Data Logging Info")), TextMode::Centred);
    const DlogRecordInfoRecord& info = DlogRecordInfo;
    const DlogTimeBlock& t = info.timing;
    Text(w, Colour::White, 30, 60, Labelled(N_("Start Time:"), info.startText));
    Text(w, Colour::White, 30, 80, Labelled(N_("Stop Time:"), info.stopText));
    Text(w, Colour::White, 30, 120,
         Printed("%s %u", Translate(N_("Total Points:")).c_str(), Dlog_Record().run.sampleCount));
    // The remainder keeps the index inside the three names whatever the stored mode is: a mode of
    // 3 would read as the first name.
    Text(w, Colour::White, 30, 140,
         Labelled(N_("Condition:"), Translate(ConditionNames[info.sampleMode % ConditionNames.size()])));
    Text(w, Colour::White, 30, 160,
         Labelled(N_("Duration:"), ClockText(t.durationHours, t.durationMinutes, t.durationSeconds, t.durationMillis)));
    // Samples taken on the Select key follow no fixed rhythm, so the interval is left out for that
    // mode.
    if (static_cast<DlogSampleMode>(info.sampleMode) != DlogSampleMode::UserSelect)
        Text(w, Colour::White, 222, 160,
             std::string("  ").append(Labelled(N_("Interval:"), ClockText(t.interval.hours, t.interval.minutes,
                                                                          t.interval.seconds, t.interval.millis))));
    // Compared with the codes in the record's source array, so they must stay equal to the codes
    // of the two expressions there. Source 5 belongs to formula 0 and source 6 to formula 1.
    constexpr int Expression1Source = 5;
    constexpr int Expression2Source = 6;
    if (UsesSource(Expression1Source))
        Text(w, Colour::White, 30, 260, Labelled("Expression1:", ExpressionText(info.expressions.formulas[0])));
    if (UsesSource(Expression2Source))
        Text(w, Colour::White, 30, 280, Labelled("Expression2:", ExpressionText(info.expressions.formulas[1])));
}

// ---- Point count and run mark

namespace {

// The status badge that stands for the data log in the badge stack of another view.
constexpr std::array<int, 3> BadgeColumnX{24, 275, 526};
// One pixel stays free between badges: 24 + 250 = 274 and the next starts at 275; 275 + 250 = 525
// and the last starts at 526.
constexpr int BadgeWidth = 250;
constexpr int LastColumnBadgeWidth = 249;
constexpr int BadgeHeight = 20;
constexpr int LastBadgeColumn = 2;
constexpr GrXy BadgeIconAt{2, 2};
constexpr GrBox BadgeCountBox{165, 1, 80, 18};
constexpr GrBox BadgeStoppedMark{148, 4, 11, 11};
constexpr int SaveModeIconX = 45;
constexpr int SampleModeIconX = 90;
constexpr int ModeIconY = 2;
DrawableId StatusBadgeWindow = DrawableId::None;

constexpr Glyph DataLogIcon(R"(
    #...............
    #..........##...
    #.........#..#..
    #...##...#....#.
    #..#..#.#.......
    #.#....#........
    ##..............
    #...............
    ################)");

// What becomes of a finished record, by `saveMode`: shown only, kept in memory, kept as a file.
const std::array<Glyph, 3> SaveModeIcons{Glyph(R"(
    ############
    #..........#
    #..........#
    #..........#
    #..........#
    ############
    .....##.....
    ...######...)"),
                                         Glyph(R"(
    .#.#.#.#.#..
    ##########..
    #........###
    #..####..#..
    #..####..###
    #........#..
    ##########..
    .#.#.#.#.#..)"),
                                         Glyph(R"(
    #######.....
    #.....##....
    #.....###...
    #.......#...
    #.......#...
    #.......#...
    #.......#...
    #########...)")};

// When a sample is taken, by `sampleMode`: on the clock, on a trigger, on the Select key.
const std::array<Glyph, 3> SampleModeIcons{Glyph(R"(
    ...####...
    ..#....#..
    .#..#...#.
    .#..#...#.
    .#..###.#.
    .#......#.
    ..#....#..
    ...####...)"),
                                           Glyph(R"(
    ....######
    ....#.....
    ....#.....
    ...###....
    ..#.#.#...
    ....#.....
    ....#.....
    #####.....)"),
                                           Glyph(R"(
    ..##......
    ..##......
    ..####....
    ..######..
    ########..
    ########..
    .#######..
    ..#####...)")};

GrBox StatusBadgeBox(int column) {
    const int width = column == LastBadgeColumn ? LastColumnBadgeWidth : BadgeWidth;
    return {BadgeColumnX[static_cast<std::size_t>(column)], Gui_GetBadgeStackY(), width, BadgeHeight};
}

const Glyph& ModeIcon(const std::array<Glyph, 3>& icons, std::uint8_t mode) {
    // A mode beyond the table takes the last icon, so a stored value of 5 still draws something
    // and does not read past the array.
    return icons[std::min<std::size_t>(mode, icons.size() - 1)];
}

// In another analysis view: the data log's badge with its point count, a white square while it is not recording,
// and what becomes of the record and when it samples.
void DrawStatusBadge() {
    const int column = Gui_GetBadgeColumn(Badge::DataLog);
    // A negative column means that the data log has no place in the badge stack, and it would also
    // be a bad index into BadgeColumnX.
    if (column < 0) return;
    const GrBox box = StatusBadgeBox(column);
    // The column and the height of the stack are looked up at every drawing, so a badge that
    // exists already is moved to its present place.
    PlaceWindow(StatusBadgeWindow, box, Colour::Black);
    Gui_FillBox(ScratchPixmap, Colour::Black, {0, 0, box.width, box.height});
    Gui_DrawStyleBox(ScratchPixmap, BoxStyle::BlackWhiteEdge, 0, 0, box.width, box.height);
    Disp_DrawGlyph(ScratchPixmap, DataLogIcon, BadgeIconAt.x, BadgeIconAt.y, Colour::White);
    Text(ScratchPixmap, Colour::White, BadgeCountBox.x, BadgeCountBox.y + 14,
         Printed(Translate(N_("%u pts")).c_str(), Dlog_PublishedCount()));
    if (!Dlog_IsRunning()) Gui_FillBox(ScratchPixmap, Colour::White, BadgeStoppedMark);
    Disp_DrawGlyph(ScratchPixmap, ModeIcon(SaveModeIcons, DlogSettings.saveMode), SaveModeIconX, ModeIconY,
                   Colour::White);
    Disp_DrawGlyph(ScratchPixmap, ModeIcon(SampleModeIcons, DlogSettings.sampleMode), SampleModeIconX, ModeIconY,
                   Colour::White);
    GrCopyArea(StatusBadgeWindow, Gui_GcCopy, 0, 0, box.width, box.height, ScratchPixmap, 0, 0);
}

}  // namespace

void Dlog_DrawStatusBadge() {
    // Three cases: the scope view gets nothing from here, other analysis views get the badge, and
    // the data log's own view swaps the badge for the point count.
    if (ViewCode == View::Scope) return;
    if (!AppView_IsDataLogView()) return DrawStatusBadge();
    Gui_DestroyWindow(StatusBadgeWindow);
    Dlog_DrawPointCount();
}

void Dlog_DrawPointCount() {
    if (!Gui_WindowExists(PointCountWindow))
        PointCountWindow = GrNewWindowEx(MainWindow, PointCountBox, SeeThroughColour);
    GrMapWindow(PointCountWindow);
    Gui_FillBox(ScratchPixmap, SeeThroughColour, {0, 0, PointCountBox.width, PointCountBox.height});
    Text(ScratchPixmap, Colour::White, 0, 14, Printed(Translate(N_("total: %u pts")).c_str(), Dlog_PublishedCount()));
    GrCopyArea(PointCountWindow, Gui_GcCopy, 0, 0, PointCountCopied, PointCountBox.height, ScratchPixmap, 0, 0);
    // Only the stopped mark is drawn here. While recording, the mark is left to its own timed
    // request, since each call of Dlog_DrawRunMark advances the blink.
    if (!Dlog_IsRunning()) Dlog_DrawRunMark();
}

void Dlog_DrawRunMark() {
    // The mark has no window of its own; it is painted into the point count's, which may not have
    // been created yet.
    if (!AppView_IsDataLogView() || !Gui_WindowExists(PointCountWindow)) return;
    if (!Dlog_IsRunning()) {
        Gui_FillBox(PointCountWindow, Colour::White, RunMarkBox);
        return;
    }
    ++Blinks;
    // The disc leaves the corners of its box untouched, so without this fill the white square of
    // the stopped state would show around it.
    Gui_FillBox(PointCountWindow, StripBackground, RunMarkBox);
    // A round mark that blinks between a dark and a bright red.
    GrSetGCForeground(Gui_GcDraw, Blinks % 2 ? RunMarkDim : RunMarkBright);
    // The centre is 5 pixels into the box, so the disc spans 5 + 1 + 5 = 11 pixels, the full width
    // of RunMarkBox.
    constexpr int Radius = 5;
    GrFillEllipse(PointCountWindow, Gui_GcDraw, RunMarkBox.x + Radius, RunMarkBox.y + Radius, Radius, Radius);
}

void Dlog_RequestRunMarkWhenDue() {
    if (!Dlog_IsRunning() || !AppView_IsDataLogView()) return;
    // A count of zero or less is due at once, without asking the timer; otherwise the mark waits
    // until the timer has expired.
    if (BlinkTimer.count > 0 && !Timer_Expired(BlinkTimer)) return;
    BlinkTimer.count = BlinkTicks;
    // The point count is requested along with the mark, so it keeps up with the recording about
    // once a second.
    PanelPaintFlags.raise(Panel::DlogPoints);
    AppPanelPaintFlags.raise(AppPanel::DlogRunIndicator);
}

void Dlog_DestroyBadgeWindows() {
    Gui_DestroyWindow(PointCountWindow);
    Gui_DestroyWindow(StatusBadgeWindow);
}

// ---- Legend

void Dlog_DestroyLegendWindows() { Gui_DestroyWindow(LegendWindow); }

void Dlog_DrawWideLegend() {
    PlaceWindow(LegendWindow, WideLegendBox, SeeThroughColour);
    FramedScratch(WideLegendBox.width, WideLegendBox.height);
    if (DlogSettings.viewKind == 0) {
        // Filled row by row: the first two items on the upper line, the third and fourth below.
        // The heights 15 and 33 match the XY rows of the same box.
        constexpr std::array<GrXy, MostShown> Places{{{15, 15}, {165, 15}, {15, 33}, {165, 33}}};
        const int shown = std::min(Dlog_CountLoggedItems(), MostShown);
        for (int k = 0; k < shown; ++k)
            Dlog_DrawLegendEntry(ScratchPixmap, Dlog_LoggedItemAt(k + 1), Places[k].x, Places[k].y);
    } else {
        XyLegendRows(15, 18, true);
    }
    GrCopyArea(LegendWindow, Gui_GcCopy, 0, 0, WideLegendBox.width, WideLegendBox.height, ScratchPixmap, 0, 0);
}

void Dlog_DrawLegend() {
    if (!AppView_IsDataLogView()) return Dlog_DestroyLegendWindows();
    // Full screen comes before the legendShown test, so the wide legend appears there even when
    // the small one is switched off. View kinds above 1 have no legend in either layout.
    if (AppView_IsFullScreen() && DlogSettings.viewKind <= 1) {
        Dlog_DestroyLegendWindows();
        return Dlog_DrawWideLegend();
    }
    if (!DlogSettings.legendShown || DlogSettings.viewKind > 1) return Dlog_DestroyLegendWindows();
    GrBox box{LegendX, 0, LegendWidth, 0};
    if (DlogSettings.viewKind == 0) {
        const int n = std::min(Dlog_CountLoggedItems(), MostShown);
        box.height = LegendRowHeight * n + 10;
        // The box grows upwards from a fixed bottom edge: three items give a height of 70 and y =
        // 340, one item 30 and 380, both ending at 410.
        box.y = LegendBottomStripY - LegendRowHeight * n;
    } else {
        box.height = Record().xyPairCount < 2 ? OnePairHeight : TwoPairHeight;
        // Ends at the same edge as the item legend: two pairs give 90 high at y = 320, one pair 50
        // high at y = 360.
        box.y = LegendBottomStripY - box.height + 10;
    }
    PlaceWindow(LegendWindow, box, SeeThroughColour);
    FramedScratch(box.width, box.height);
    if (DlogSettings.viewKind == 0) {
        const int n = std::min(Dlog_CountLoggedItems(), MostShown);
        for (int k = 1; k <= n; ++k) Dlog_DrawLegendRow(ScratchPixmap, Dlog_LoggedItemAt(k), k);
    } else {
        XyLegendRows(20, 20, false);
    }
    GrCopyArea(LegendWindow, Gui_GcCopy, 0, 0, box.width, box.height, ScratchPixmap, 0, 0);
}

// ---- Highest and lowest values of the trend items

void Dlog_DestroyTrendStats() {
    Gui_DestroyWindow(MaxRowWindow);
    Gui_DestroyWindow(MinRowWindow);
    Gui_DestroyWindow(TrendBoxWindow);
}

void Dlog_DrawTrendStatsBox() {
    if (!Gui_WindowExists(TrendBoxWindow)) TrendBoxWindow = GrNewWindowEx(MainWindow, TrendBoxPlace, SeeThroughColour);
    GrMapWindow(TrendBoxWindow);
    FramedScratch(TrendBoxPlace.width, TrendBoxPlace.height);
    // Rows 18 apart put the texts at y = 15 and 33, both inside the 39-pixel box; four columns of
    // 98 need 392 of its 441 pixels.
    DrawStatsRows(TrendBoxColumn, 59, 18);
    GrCopyArea(TrendBoxWindow, Gui_GcCopy, 0, 0, TrendBoxPlace.width, TrendBoxPlace.height, ScratchPixmap, 0, 0);
}

void Dlog_DrawTrendStats() {
    if (!AppView_IsTrendView()) {
        Dlog_DestroyTrendStats();
        return;
    }
    if (AppView_IsFullScreen()) {
        // Full screen joins both rows in one box, so the separate row windows have to go; the
        // normal layout below does the reverse. Either way the two layouts never stand together.
        Gui_DestroyWindow(MaxRowWindow);
        Gui_DestroyWindow(MinRowWindow);
        return Dlog_DrawTrendStatsBox();
    }
    Gui_DestroyWindow(TrendBoxWindow);
    // As wide as the items need: three items give 110 * 3 + 20 = 350 pixels. PlaceWindow resizes
    // both rows when the number of items changes.
    const int width = StatsColumn * std::min(Dlog_CountLoggedItems(), MostShown) + 20;
    PlaceWindow(MaxRowWindow, {StatsRowX, MaxRowY, width, StatsRowHeight}, SeeThroughColour);
    PlaceWindow(MinRowWindow, {StatsRowX, MinRowY, width, StatsRowHeight}, SeeThroughColour);
    Gui_FillBox(ScratchPixmap, SeeThroughColour, {0, 0, width, 2 * StatsRowHeight});
    // Both rows are drawn one above the other in a single picture. The row step must equal
    // StatsRowHeight, because the copies below cut the picture there: y 0 to 19 goes to the upper
    // window and 20 to 39 to the lower.
    DrawStatsRows(StatsColumn, 59, StatsRowHeight);
    GrCopyArea(MaxRowWindow, Gui_GcCopy, 0, 0, width, StatsRowHeight, ScratchPixmap, 0, 0);
    GrCopyArea(MinRowWindow, Gui_GcCopy, 0, 0, width, StatsRowHeight, ScratchPixmap, 0, StatsRowHeight);
}

// ---- Requests

void AppView_RequestRedraw() {
    // Nothing is drawn or destroyed here. The current menu only decides whether the point count is
    // flagged for painting or for erasing, so the menu state must be up to date before the call.
    if (InDataLogMenus()) {
        PanelPaintFlags.raise(Panel::DlogPoints);
    } else {
        PanelEraseFlags.raise(Panel::DlogPoints);
    }
}

void AppView_RequestPanelRedraws() {
    // The same choice for the readout and the statistics, which are raised together in the
    // application's own set of flags.
    if (InDataLogMenus()) {
        AppPanelPaintFlags.raise(AppPanel::DlogReadout | AppPanel::DlogStats);
    } else {
        AppPanelEraseFlags.raise(AppPanel::DlogReadout | AppPanel::DlogStats);
    }
}
