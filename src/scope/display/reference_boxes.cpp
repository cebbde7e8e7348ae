// The boxes of the shown reference waveforms: in one row, or each in its window of a split layout.
#include "platform/kit/types.h"
#include "scope/display/badge_row.h"
#include "scope/display/display_settings.h"
#include "scope/display/glyphs.h"
#include "scope/display/panel_drawing.h"
#include "scope/measure/measure.h"
#include "scope/seams/script_hooks.h"
#include "scope/storage/reference/reference.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/waveform_record.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/split_windows.h"

namespace {

constexpr int RowWidth = 751, SplitBoxWidth = 140;
constexpr int RowPitch = 186;
constexpr int DualLeft = 27;
constexpr std::array<int, 2> QuadLefts{20, 417};

DrawableId RefRowWindow;
// The boxes of the split layouts: those of the two window slots of the two-window layout, then those of REF1..REF4 in
// the four-window layout.
constexpr int SlotBoxes = 2;
std::array<DrawableId, SlotBoxes + MaxReferences> RefBoxWindow;

DrawableId& SlotBoxWindow(int slot) { return RefBoxWindow[static_cast<std::size_t>(slot)]; }
DrawableId& ReferenceBoxWindow(int reference) { return RefBoxWindow[static_cast<std::size_t>(SlotBoxes + reference)]; }

// In the single layout a channel's record can be rescaled after it was stored. A channel's stored scale text ends in
// its unit already, which it is not given twice.
std::string ScaleText(int reference) {
    const WaveformRecord& record = RefRecords[reference];
    const bool inVolts = record.kind <= WaveformKind::Ch4 || record.kind == WaveformKind::Template;
    const std::string unit = record.verticalUnit.str();
    if (inVolts && !Disp_IsSplitLayout()) return Ref_FormatScale(reference) + unit;
    const std::string scale = record.verticalScale.str();
    return scale.ends_with(unit) ? scale : scale + unit;
}

// Composes a box `width` wide in the scratch pixmap, see-through round its corners, and copies it into its window.
template <typename Draw>
void ComposeBox(DrawableId window, int width, Draw draw) {
    Gui_FillBox(ScratchPixmap, SeeThroughColour, {0, 0, width, PanelHeight});
    Gui_DrawStyleBox(ScratchPixmap, BoxStyle::BlackWhiteEdge, 0, 0, width, PanelHeight);
    draw(ScratchPixmap);
    GrCopyArea(window, Gui_GcCopy, 0, 0, width, PanelHeight, ScratchPixmap, 0, 0);
}

// The box of a split layout's window at its lower left: at the foot of the window, or over its measurement bar there.
GrXy SplitPlace(int waveWindow, int left, int row) {
    const int foot = row == 0 ? UpperFootY : Panel_LowerFootY(MenuState.pendingBottom != BottomMenu::None);
    return {left, Panel_MeasBarY(waveWindow) == foot ? foot - PanelHeight : foot};
}

}  // namespace

// In the single layout each reference has its place in the row; in a split layout the box is its window's own.
void Panel_DrawRefBox(DrawableId drawable, int reference) {
    const int x = Disp_IsSplitLayout() ? 0 : reference * RowPitch;
    Disp_DrawGlyph(drawable, Glyphs::ReferenceBadge(reference), x + 2, 2, Colour::Reference);
    GrSetGCForeground(Gui_GcDraw, Colour::Reference);
    Gui_DrawText(drawable, Gui_GcDraw, x + 46, PanelBaseline, ScaleText(reference), TextMode::Centred);
    Gui_DrawText(drawable, Gui_GcDraw, x + 100, PanelBaseline, RefRecords[reference].horizontalScale,
                 TextMode::Centred);
}

namespace {

void PaintRow() {
    if (!Ref_AnyShown()) return Panel_DestroyRefBoxes();

    // The menu and the measurements each push the row up.
    constexpr std::array Rows{401, 380, 340};
    const int below = int{MenuState.pendingBottom != BottomMenu::None} + int{Panel_MeasBarY(0).has_value()};
    const GrBox place{24, Rows[below], RowWidth, PanelHeight};
    ShowPanelWindow(RefRowWindow, place);
    ComposeBox(RefRowWindow, RowWidth, [](DrawableId scratch) {
        for (int reference = 0; reference < MaxReferences; ++reference)
            if (RefShown(reference)) Panel_DrawRefBox(scratch, reference);
    });
}

void PaintInWindow(DrawableId& window, TraceSource source, GrXy corner) {
    if (!IsReference(source) || !RefShown(ReferenceOf(source))) return Gui_DestroyWindow(window);

    // Put where the window's foot is free now, also when the box exists: the bottom menu, the box bar and a
    // measurement bar come and go over the foot of a lower window, and a box left where it was made would stand under
    // them.
    ShowPanelWindow(window, {corner.x, corner.y, SplitBoxWidth, PanelHeight});
    ComposeBox(window, SplitBoxWidth,
               [reference = ReferenceOf(source)](DrawableId scratch) { Panel_DrawRefBox(scratch, reference); });
}

}  // namespace

// The row is wider than the scratch pixmap: while the boxes are composed it is a pixmap as wide as the row, over the
// same memory.
void Panel_PaintRefBoxes() {
    if (!Panel_IsBadgeRowShown() || App_IsScriptRunning()) return;
    const ScratchPixmapShape rowShaped(RowWidth, PanelHeight);
    if (!Disp_IsSplitLayout()) return PaintRow();
    // Each split layout has boxes of its own: those of the other one go.
    const bool twoWindows = DisplaySettings.displayLayout == DisplayLayout::TwoWindows;
    for (int slot = 0; slot < SlotBoxes; ++slot) {
        if (twoWindows)
            PaintInWindow(SlotBoxWindow(slot), Menu_GetShownRefOfSlot(slot), SplitPlace(slot, DualLeft, slot));
        else
            Gui_DestroyWindow(SlotBoxWindow(slot));
    }
    // In four windows the window of REF n is the n-th, two in a row.
    for (int reference = 0; reference < MaxReferences; ++reference) {
        if (!twoWindows)
            PaintInWindow(ReferenceBoxWindow(reference), ReferenceSource(reference),
                          SplitPlace(reference, QuadLefts[static_cast<std::size_t>(reference % 2)], reference / 2));
        else
            Gui_DestroyWindow(ReferenceBoxWindow(reference));
    }
}

void Panel_DestroyRefBoxes() {
    Gui_DestroyWindow(RefRowWindow);
    for (DrawableId& window : RefBoxWindow) Gui_DestroyWindow(window);
}
