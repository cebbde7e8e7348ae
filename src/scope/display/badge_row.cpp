// The search result panel, the segment counter and the trigger frequency counter.
#include "scope/display/badge_row.h"

#include <algorithm>

#include "base/casts.h"
#include "base/text.h"
#include "scope/core/frequency_counter.h"
#include "scope/core/view_code.h"
#include "scope/display/badge.h"
#include "scope/display/display_settings.h"
#include "scope/display/glyphs.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_state.h"
#include "scope/seams/awg_hooks.h"
#include "scope/search/search.h"
#include "scope/search/search_results.h"
#include "scope/search/search_settings.h"
#include "scope/search/segment_settings.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"

namespace {

DrawableId SearchWindow, SegmentWindow, CounterBoxWindow;

// ---- Search

constexpr GrColour MarkGreen = Rgb(0, 255, 0);

bool HasCurrentMark() { return SearchState.valid && SearchState.currentMark != 0; }

// The event table lists only so many.
bool HasOverflowed() { return SearchState.valid && SearchState.listed > 999; }

// The event-mark symbol, where the panel tells which mark is current.
void DrawMark(const PanelCanvas& canvas, int x, int y) {
    GrSetGCForeground(Gui_GcDraw, MarkGreen);
    Disp_DrawMarkGlyph(canvas.drawable(), Gui_GcDraw, x, y);
}

std::string PeakText() {
    if (!HasCurrentMark()) return ":?";
    const int mark = SearchState.currentMark - 1;
    const auto [frequency, level] =
        DisplayModeState == DisplayMode::Spectrum ? Search_SpecMarkTexts(mark) : Search_FftMarkTexts(mark);
    return Format(":%d   %s   %s%s", SearchState.currentMark, frequency.c_str(), level.c_str(),
                  HasOverflowed() ? "  OV" : "");
}

// The fields have fixed widths, so that the mark glyph always finds its gap before the second colon; "OV" stands
// at least three blanks after the mark.
std::string CountText() {
    constexpr int LargestTotal = 9999;
    constexpr std::size_t MarkField = 7, LeastGap = 3;
    const std::string total = SearchState.valid ? std::to_string(std::min(SearchState.total, LargestTotal)) : "?";
    std::string mark = HasCurrentMark() ? std::to_string(SearchState.currentMark) : "?";
    if (!HasOverflowed()) return Format("Overall: %-8s: %s", total.c_str(), mark.c_str());
    mark.resize(std::max(MarkField, mark.size() + LeastGap), ' ');
    return Format("Overall: %-8s: %sOV", total.c_str(), mark.c_str());
}

std::optional<GrBox> SearchPanelPlace() {
    if (DisplayModeState != DisplayMode::Spectrum) return Panel_BadgePlace(Badge::Search);
    return GrBox{24, MenuState.pendingBottom == BottomMenu::None ? 401 : 380, 250, PanelHeight};
}

// ---- Segments

enum class RunGlyph { Unknown, Acquiring, Replaying, Stopped };

constexpr GrBox RunGlyphBox{225, 4, 12, 12};
RunGlyph ShownRunGlyph = RunGlyph::Unknown;
Blinker RunBlinker;

void DrawRunGlyph(RunGlyph glyph) {
    const PanelCanvas canvas(RunGlyphBox.width, RunGlyphBox.height,
                             glyph == RunGlyph::Stopped ? Colour::White : Colour::Black);
    if (glyph == RunGlyph::Acquiring || glyph == RunGlyph::Replaying) {
        GrSetGCForeground(Gui_GcDraw, glyph == RunGlyph::Acquiring ? RunBlinker.colour() : Blinker::Dark);
        Disp_DrawStateGlyph(canvas.drawable(), StateGlyph::Run, 0, 0);
    }
    canvas.showIn(SegmentWindow, RunGlyphBox.x, RunGlyphBox.y);
}

// ---- Counter

constexpr Glyph FrequencyBadge = SolidBadge("F", 23, 15);

// The types whose trigger events are edges of one source.
bool CanCountTrigger() {
    return !Trigger.alternate && (Trigger.type < TriggerType::SetupHold || Trigger.type > TriggerType::Logic);
}

}  // namespace

// Point by point, so that the glyph takes whatever colour the caller gave the context.
void Disp_DrawStateGlyph(DrawableId drawable, StateGlyph kind, int x, int y) {
    const Glyph& glyph = kind == StateGlyph::Run            ? Glyphs::RunTriangle
                         : kind == StateGlyph::RunThenPause ? Glyphs::RunThenPause
                                                            : Glyphs::LowTriangle;
    for (int row = 0; row < glyph.height(); ++row)
        for (int column = 0; column < glyph.width(); ++column)
            if (glyph.at(column, row)) GrPoint(drawable, Gui_GcDraw, x + column, y + row);
}

void Disp_DrawMarkGlyph(DrawableId drawable, GcId gc, int x, int y) {
    constexpr int Right = 10;      // the last column of the top edge
    constexpr int FlankSteps = 4;  // each flank comes in a column every two rows
    GrLine(drawable, gc, x, y, x + Right, y);
    for (int i = 0; i < FlankSteps; ++i) {
        for (const int column : {x + i, x + Right - i}) GrPoint(drawable, gc, column, y + 2 * i + 1);
        for (const int column : {x + i + 1, x + Right - 1 - i}) GrPoint(drawable, gc, column, y + 2 * i + 2);
    }
    constexpr int Tip = Right / 2;
    GrPoint(drawable, gc, x + Tip - 1, y + 2 * FlankSteps + 1);
    GrPoint(drawable, gc, x + Tip + 1, y + 2 * FlankSteps + 1);
    GrPoint(drawable, gc, x + Tip, y + 2 * FlankSteps + 2);
}

bool Panel_IsBadgeRowShown() { return ViewCode == View::Scope && !Awg_IsArbEditorMenu(); }

std::optional<GrBox> Panel_BadgePlace(Badge kind) {
    constexpr std::array Columns{24, 275, 526};
    constexpr int RightEdge = 775;
    const int column = Gui_GetBadgeColumn(kind);
    if (column < 0) return std::nullopt;
    const int x = ClampedAt(Columns, column);
    return GrBox{x, Gui_GetBadgeStackY(), std::min(250, RightEdge - x), PanelHeight};
}

void Disp_PaintSearchPanel() {
    if (!Panel_IsBadgeRowShown() || !SearchSettings.on || Disp_IsSplitLayout()) return;
    const auto place = SearchPanelPlace();
    if (!place) return;

    // The window follows the badge stack on every paint; its text is drawn again only when the results asked for it.
    ShowPanelWindow(SearchWindow, *place);
    // Taken in one step: the acquisition thread raises it with each search it hands over.
    if (!SearchRefreshFlags.take(SearchRefresh::ResultPanel)) return;
    const PanelCanvas canvas = PanelCanvas::framed(place->width, place->height, SeeThroughColour);
    if (SearchSettings.type == SearchType::FftPeak && SearchSettings.peakInfo == PeakInfo::Peak) {
        DrawMark(canvas, 5, 4);
        canvas.text(15, PanelBaseline, PeakText(), Colour::White, TextMode::Left);
    } else {
        canvas.text(10, PanelBaseline, CountText(), Colour::White, TextMode::Left);
        DrawMark(canvas, 135, 4);
    }
    canvas.showIn(SearchWindow);
}

// A window made again has no text until it is drawn.
void Disp_DestroySearchPanel() {
    Gui_DestroyWindow(SearchWindow);
    SearchRefreshFlags.raise(SearchRefresh::ResultPanel);
}

void Disp_PaintSegmentPanel() {
    if (!Panel_IsBadgeRowShown() || !SegmentStatSettings.on || Disp_IsSplitLayout()) return;
    const auto place = Panel_BadgePlace(Badge::Segments);
    if (!place) return;

    const PanelCanvas canvas = PanelCanvas::framed(place->width, place->height, SeeThroughColour);
    // A readout, in the same words in every language.
    canvas.text(10, PanelBaseline, Format("Segments: %d/%d", SegmentStatSettings.current, SegmentStatSettings.total),
                Colour::White, TextMode::Left);
    ShowPanelWindow(SegmentWindow, *place);
    canvas.showIn(SegmentWindow);
    DrawRunGlyph(ShownRunGlyph);
}

void Disp_DestroySegmentPanel() { Gui_DestroyWindow(SegmentWindow); }

// Acquiring, the triangle blinks; a start wipes the stop square at once and the triangle comes with the blink. Stopped,
// the glyph is steady: the dark triangle while the segments are replayed, else the stop square. Each glyph is drawn
// whole, so what was to be cleared is gone with it.
void Disp_PaintSegmentRunGlyph() {
    if (!SegmentStatSettings.on) {
        ShownRunGlyph = RunGlyph::Unknown;
        return;
    }
    if (Hor_IsRunning()) {
        if (SegRunGlyphState == SegRunGlyph::StopSquare) {
            SegRunGlyphState = SegRunGlyph::RunTriangle;
            DrawRunGlyph(RunGlyph::Unknown);
        }
        ShownRunGlyph = RunGlyph::Acquiring;
        if (RunBlinker.advance()) DrawRunGlyph(RunGlyph::Acquiring);
        return;
    }
    const bool cleared = std::exchange(SegRunGlyphState, SegRunGlyph::Nothing) == SegRunGlyph::RunTriangle;
    const RunGlyph glyph = SegmentStatSettings.playing ? RunGlyph::Replaying : RunGlyph::Stopped;
    const RunGlyph before = std::exchange(ShownRunGlyph, glyph);
    if (cleared || glyph != before) DrawRunGlyph(glyph);

    // Once, as the capture ends: shown on every stopped turn, the box would open again the moment it is closed.
    const bool captureEnded = before == RunGlyph::Acquiring && glyph == RunGlyph::Stopped;
    if (captureEnded && MenuState.bottom == BottomMenu::Segments && SegmentStatSettings.playHintShown == 1) {
        SegmentPlayNotePending = true;
        Msg_Show(Message::SegmentAutoPlayHint, MessageTime::UntilClosed);
    }
}

void Panel_UpdateCounterShown() {
    const bool shown = !Disp_IsSplitLayout() && CanCountTrigger();
    if (std::exchange(CounterBoxFlag, shown) != shown)
        (shown ? PanelPaintFlags : PanelEraseFlags).raise(Panel::Counter);
}

void Panel_PaintCounterBox() {
    if (!CounterBoxFlag || !Panel_IsBadgeRowShown() || DisplayModeState == DisplayMode::Spectrum ||
        Disp_IsSplitLayout())
        return;

    // It shares the first row of badges until the third column is taken.
    constexpr int RowPitch = PanelHeight + 1;
    const GrBox place{643, Gui_GetBadgeStackY() - (Gui_CountBadges() >= 3 ? RowPitch : 0), 132, PanelHeight};
    const PanelCanvas canvas = PanelCanvas::framed(place.width, place.height, SeeThroughColour);
    canvas.glyph(2, 2, FrequencyBadge, Colour::White);
    canvas.text(74, PanelBaseline, CounterText, Colour::White);
    ShowPanelWindow(CounterBoxWindow, place);
    canvas.showIn(CounterBoxWindow);
}

void Panel_DestroyCounterBox() { Gui_DestroyWindow(CounterBoxWindow); }
