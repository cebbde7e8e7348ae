// The readout bars: a framed box in the top-left corner of each waveform window that shows cursors, with the times
// of the two cursors at the left and the values there at the right, row by row: 1, 2, their difference, the slope.
#include <algorithm>

#include "scope/core/notes_editor.h"
#include "scope/core/view_code.h"
#include "scope/cursor/cursor.h"
#include "scope/display/display_settings.h"
#include "scope/display/glyphs.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/display/xy_panel.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_settings.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/course_hooks.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/help_viewer.h"

namespace {

constexpr int BarWidth = 232, BarHeight = 84, SplitBarHeight = 72;
constexpr int WideExtra = 56, WideLess = 20;  // one-line readouts of the digital channels and buses
constexpr int LeftColumn = 34, RightColumn = 126;
constexpr int FirstBaseline = 17;

constexpr std::array<WaveArea, 4> ReadoutBits{WaveArea::CursorReadout1, WaveArea::CursorReadout2,
                                              WaveArea::CursorReadout3, WaveArea::CursorReadout4};

std::array<DrawableId, 4> CursorBarWindow{};
// What the first bar shows where it is uncovered, and where its texts are drawn anew.
DrawableId& CursorBarPixmap = Gui_Pixmap300x100;
// The texts of a bar: the window's horizontal readout and its levels.
struct BarTexts {
    std::string timeA, timeB, timeDelta;
    CursorTexts levels;
    bool operator==(const BarTexts&) const = default;
};
BarTexts TextsOf(int bar) {
    const auto b = static_cast<std::size_t>(bar);
    return {CursorTimeTextA[b], CursorTimeTextB[b], CursorTimeTextDelta[b], CursorReadoutTexts[b]};
}
std::array<BarTexts, 4> PaintedTexts;  // what each bar shows

GrBox BarBox(int bar, const CursorSet& set) {
    GrBox box{51, 31, BarWidth, BarHeight};
    switch (DisplaySettings.displayLayout) {
    case DisplayLayout::TwoWindows: box = {36, bar == 0 ? 28 : 292, BarWidth, SplitBarHeight}; break;
    case DisplayLayout::FourWindows:
        box = {bar % 2 == 0 ? 30 : 427, bar < 2 ? 28 : 292, BarWidth, SplitBarHeight};
        break;
    case DisplayLayout::Single: {
        const bool split = DisplayModeState == DisplayMode::Zoom ||
                           (DisplayModeState == DisplayMode::Spectrum && SpectrumSettings.splitView == 1) ||
                           (DisplayModeState == DisplayMode::Fft && MathSettings.fftViewLayout == FftViewLayout::Split);
        if (split) box.y = 112;
        if (DisplayModeState == DisplayMode::Xy)
            box = {25, set.mode == CursorMode::Time ? 27 : 106, BarWidth, BarHeight};
        break;
    }
    }
    if (IsLogicSource(set.source)) {
        box.width += WideExtra;
        box.height -= WideLess;
    }
    return box;
}

const CursorSet* SetOfBar(int bar) {
    if (DisplaySettings.displayLayout == DisplayLayout::Single) return ActiveCursorSet;
    if (DisplaySettings.displayLayout == DisplayLayout::FourWindows)
        return &CursorSets.split[static_cast<std::size_t>(bar)];
    const TraceSource source = DisplaySettings.splitWindowSource[std::clamp(bar, 0, 1)];
    if (IsChannel(source)) return &CursorSets.split[static_cast<std::size_t>(ChannelOf(source))];
    if (IsReference(source)) return &CursorSets.split[static_cast<std::size_t>(ReferenceOf(source))];
    return nullptr;
}

void CloseBar(int bar) {
    if (bar < 0) return;  // no window picked
    DrawableId& window = CursorBarWindow[static_cast<std::size_t>(bar)];
    if (window != DrawableId::None) Gui_DestroyWindow(window);
    PaintedTexts[static_cast<std::size_t>(bar)] = {};
}

// The background of the bars: see-through with a white edge when the working set asks for it, else black.
bool BarIsClear() { return ActiveCursorSet->background != 0; }

// The first bar takes the size of its source's readout: it is made anew when the working set's source changed since it
// was built, or when another module asks for it.
void RebuildFirstBarWhenDue() {
    CursorSet& working = *ActiveCursorSet;
    if (working.barSource == working.source && CursorBarRebuildFlag != 1) return;
    CursorBarRebuildFlag = 0;
    working.barSource = working.source;
    CloseBar(0);
}

// The marks of the two kinds of line, left of the rows of cursor 1 and 2, when both kinds are on.
void DrawLineMarks(DrawableId drawable) {
    constexpr int MarkSize = 10, MarkRadius = 5;
    GrSetGCForeground(Gui_GcDraw, Colour::White);
    GrRect(drawable, Gui_GcDraw, 5, 8, MarkSize, MarkSize);
    GrEllipse(drawable, Gui_GcDraw, 10, Disp_IsSplitLayout() ? 28 : 32, MarkRadius, MarkRadius);
}

// The badges of cursors 1 and 2, beside the column of the lines the knob moves: the only column with one kind of
// line, and the time or the level column with both.
void DrawCursorBadges(DrawableId drawable, const CursorSet& set) {
    int column = 0;
    if (set.mode == CursorMode::TimeAndLevel) column = set.badgeColumn != 0 ? 107 : 15;
    const GrColour colour = Disp_InterfaceColour(ColourId::RedOrange);
    const int second = Disp_IsSplitLayout() ? 23 : 27;
    for (const auto& [cursor, top] : {std::pair{0, 7}, std::pair{1, second}}) {
        GrSetGCForeground(Gui_GcFill1, Colour::Black);
        GrFillRect(drawable, Gui_GcFill1, column + 6, top + 1, 8, 9);
        Disp_DrawGlyph(drawable, Glyphs::CursorBadge(cursor), column + 5, top, colour);
    }
}

}  // namespace

std::size_t Panel_PadCursorText(std::string& text, std::size_t capacity) {
    const std::size_t length = text.size();
    const std::size_t width = std::min<std::size_t>(IsLogicSource(ActiveCursorSet->source) ? 21 : 13, capacity);
    if (length > 0 && length < width) text.resize(width, ' ');
    return length;
}

void Panel_DrawCursorTexts(DrawableId drawable, int bar, const CursorSet& set) {
    constexpr std::size_t ShortField = 14, LongField = 21;  // characters the readout texts hold
    const int step = Disp_IsSplitLayout() ? 16 : 20;
    // Each text paints its own background, so that new texts cover the old ones without the frame being drawn again.
    GrSetGCUseBackground(Gui_GcDraw, true);
    GrSetGCBackground(Gui_GcDraw, BarIsClear() ? SeeThroughColour : Colour::Black);
    BarTexts texts = TextsOf(bar);
    CursorTexts& levels = texts.levels;
    const std::array<std::pair<std::string*, std::string*>, 4> rows{{
        {&texts.timeA, &levels.valueA},
        {&texts.timeB, &levels.valueB},
        {&texts.timeDelta, &levels.delta},
        {&levels.slopeLabel, &levels.slope},
    }};
    const int right = IsLogicSource(set.source) ? 112 : RightColumn;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        Panel_PadCursorText(*rows[row].first, ShortField);
        Panel_PadCursorText(*rows[row].second, row < 2 ? LongField : ShortField);
    }
    GrSetGCForeground(Gui_GcDraw, Colour::White);
    Gui_WithFirstLanguageFont([&] {
        for (std::size_t row = 0; row < rows.size(); ++row) {
            Panel_ShowJoulesForVAs(*rows[row].second);
            const int baseline = FirstBaseline + static_cast<int>(row) * step;
            Gui_DrawText(drawable, Gui_GcDraw, LeftColumn, baseline, *rows[row].first, TextMode::Left);
            Gui_DrawText(drawable, Gui_GcDraw, right, baseline, *rows[row].second, TextMode::Left);
        }
    });
    const int deltaRow = FirstBaseline + 2 * step - 10;
    Disp_DrawGlyph(drawable, Glyphs::Delta, 20, deltaRow, Colour::White);
    if (!IsLogicSource(ActiveCursorSet->source)) Disp_DrawGlyph(drawable, Glyphs::Delta, 112, deltaRow, Colour::White);
    GrSetGCUseBackground(Gui_GcDraw, false);
    if (set.mode == CursorMode::Time || set.mode == CursorMode::TimeAndLevel) DrawCursorBadges(drawable, set);
    PaintedTexts[static_cast<std::size_t>(bar)] = TextsOf(bar);
}

namespace {

// A bar's window is made at its first paint; the first bar shows the cursor bar pixmap wherever it is uncovered.
void MakeBarWindow(int bar, GrBox box) {
    DrawableId& window = CursorBarWindow[static_cast<std::size_t>(bar)];
    // An existing bar keeps its place and size: a change of layout or source closes it first.
    if (Gui_WindowExists(window)) return;
    // A child of the root, as the label tags: it stands over the pages.
    window = GrNewWindowEx(DrawableId::Root, box, bar == 0 ? SeeThroughColour : Colour::Black);
    GrMapWindow(window);
    if (bar == 0) GrSetBackgroundPixmap(window, CursorBarPixmap);
}

// The edges round the frame's corners stay see-through; the frame is see-through or black inside.
void DrawBarFrame(DrawableId drawable, int width, int height) {
    constexpr int Edge = 5;
    Gui_FillBox(drawable, SeeThroughColour, {0, 0, Edge, height});
    Gui_FillBox(drawable, SeeThroughColour, {width - Edge + 1, 0, Edge, height});
    Gui_DrawStyleBox(drawable, BarIsClear() ? BoxStyle::ClearWhiteEdge : BoxStyle::BlackWhiteEdge, 0, 0, width, height);
}

}  // namespace

void Panel_PaintCursorBar(int bar, const CursorSet* set) {
    if (!set || Awg_ArbEditorShown()) return;
    const GrBox box = BarBox(bar, *set);
    if (bar == 0) RebuildFirstBarWhenDue();
    MakeBarWindow(bar, box);
    DrawBarFrame(ScratchPixmap, box.width, box.height);
    if (set->mode == CursorMode::TimeAndLevel) DrawLineMarks(ScratchPixmap);
    Panel_DrawCursorTexts(ScratchPixmap, bar, *set);
    GrCopyArea(CursorBarWindow[static_cast<std::size_t>(bar)], Gui_GcCopy, 0, 0, box.width, box.height, ScratchPixmap,
               0, 0);
}

namespace {

// The area that a text refresh takes from a bar and gives back; in the split windows it is taller than the bar, and
// the window cuts it.
GrXy RefreshArea() {
    if (IsLogicSource(ActiveCursorSet->source)) return {BarWidth + WideExtra, BarHeight - WideLess};
    return {BarWidth, BarHeight};
}

// Draws a bar's texts anew over what its window shows: the single window's in the cursor bar pixmap, the split
// windows' in the scratch pixmap.
void RedrawBarTexts(int bar, const CursorSet& set) {
    const DrawableId window = CursorBarWindow[static_cast<std::size_t>(bar)];
    if (!Gui_WindowExists(window)) return;  // its paint request makes it
    const GrXy area = RefreshArea();
    const DrawableId pixmap = DisplaySettings.displayLayout == DisplayLayout::Single ? CursorBarPixmap : ScratchPixmap;
    GrCopyArea(pixmap, Gui_GcCopy, 0, 0, area.x, area.y, window, 0, 0);
    Panel_DrawCursorTexts(pixmap, bar, set);
    GrCopyArea(window, Gui_GcCopy, 0, 0, area.x, area.y, pixmap, 0, 0);
}

// The time lines read the traces, which change: their readout stays due, and the refresh of the cursors recomputes
// it twice a second. Meanwhile the texts are drawn again only when they changed.
void RefreshTexts(int bar) {
    const WaveArea bit = ReadoutBits[static_cast<std::size_t>(bar)];
    const CursorSet* set = SetOfBar(bar);
    const bool xy = DisplaySettings.displayLayout == DisplayLayout::Single && DisplayModeState == DisplayMode::Xy;
    if (xy || !set || set->mode != CursorMode::Time) WaveAreaRequestFlags.take(bit);
    if (!set || set->mode == CursorMode::Off) return;
    // The XY view's readout is the value table of its panel.
    if (xy) {
        if (Gui_WindowExists(XyPanelWindow)) Panel_DrawXyValues();
        return;
    }
    if (PaintedTexts[static_cast<std::size_t>(bar)] != TextsOf(bar)) RedrawBarTexts(bar, *set);
}

// A window whose source has no cursor set shows no bar. A set that is off is not painted; its bar, if any, goes
// with the close request that turned it off.
void PaintOrClose(int bar) {
    if (bar < 0 || bar >= Disp_WaveWindowCount()) return;  // no window picked
    const CursorSet* set = SetOfBar(bar);
    if (!set) return CloseBar(bar);
    if (set->mode != CursorMode::Off) Panel_PaintCursorBar(bar, set);
}

int BarCount() { return Disp_WaveWindowCount(); }

// The full-screen views and editors that cover the waveform windows.
bool BarsCovered() {
    return Help_IsOpen() || NotesEditorOpenFlag || Course_IsOpen() || AppView_IsDataLogView() || AppView_IsFraView() ||
           AppView_IsImpedanceView();
}

}  // namespace

void Panel_RefreshCursorBarTexts() {
    if (Awg_ArbEditorShown()) return;
    for (int bar = 0; bar < BarCount(); ++bar) {
        if (WaveAreaRequestFlags.test(ReadoutBits[static_cast<std::size_t>(bar)])) RefreshTexts(bar);
    }
}

void Disp_UpdateWindowInfoBars() {
    if (BarsCovered()) return;
    if (DisplaySettings.displayLayout == DisplayLayout::Single && DisplayModeState == DisplayMode::Xy) {
        if (WaveAreaRequestFlags.take(WaveArea::XyPanel)) {
            if (ActiveCursorSet->mode != CursorMode::Off) Panel_DrawXyPanel();
        } else if (WaveAreaRequestFlags.take(WaveArea::XyValues)) {
            if (ActiveCursorSet->mode != CursorMode::Off) Panel_DrawXyValues();
        } else if (WaveAreaRequestFlags.take(WaveArea::XySourceTags)) {
            if (ActiveCursorSet->mode != CursorMode::Off) Panel_DrawXySourceTags();
        }
    } else if (WaveAreaRequestFlags.take(WaveArea::PaintCursorBar)) {
        // The bar of the selected window, or else every bar: one request a turn, the other waits for the next.
        PaintOrClose(SelectedWaveWindow());
    } else if (WaveAreaRequestFlags.take(WaveArea::PaintAllCursorBars)) {
        for (int bar = 0; bar < BarCount(); ++bar) PaintOrClose(bar);
    }
    Panel_RefreshCursorBarTexts();
}

void Panel_RequestCursorBarRebuild() {
    CursorBarRebuildFlag = 1;
    WaveAreaRequestFlags.raise(WaveArea::PaintCursorBar | WaveArea::CloseCursorBar);
}

void Disp_ProcessWindowCloseRequests() {
    if (WaveAreaRequestFlags.take(WaveArea::CloseCursorBar)) CloseBar(SelectedWaveWindow());
    if (WaveAreaRequestFlags.take(WaveArea::CloseAllCursorBars)) {
        for (int bar = 0; bar < 4; ++bar) CloseBar(bar);
    }
    if (WaveAreaRequestFlags.take(WaveArea::CloseXyPanel)) Gui_DestroyWindow(XyPanelWindow);
}
