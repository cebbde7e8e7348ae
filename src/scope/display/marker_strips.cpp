// Which marker strips and cover windows each layout, display mode and view has.
#include "scope/display/marker_strips.h"

#include "platform/kit/types.h"
#include "scope/display/layout.h"
#include "scope/display/panel_drawing.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/seams/app_view_hooks.h"

namespace {

// The code that the strips and covers were last made for.
LayoutCode StripsCode = static_cast<LayoutCode>(DisplayLayout::Single);

// Compares with the code stored by Disp_ApplyMarkerStrips, not with the current settings, so every
// test built on this one answers for the layout last applied.
bool InScope(DisplayLayout layout) { return StripsCode == static_cast<LayoutCode>(layout); }
// The display mode is read live and counts only under code 0: a split layout or an application
// view fails this test whatever the mode is.
bool InMode(DisplayMode mode) { return InScope(DisplayLayout::Single) && DisplayModeState == mode; }
bool InAppView() {
    return StripsCode >= FirstAppViewCode && StripsCode <= static_cast<LayoutCode>(View::ImpedanceFull);
}

// The histogram views draw their axes inside the plot.
bool HasCovers() {
    return InAppView() && StripsCode != static_cast<LayoutCode>(View::HistogramStrip) &&
           StripsCode != static_cast<LayoutCode>(View::HistogramFull);
}
// Codes 0 and 2 of the scope view are even too, so the answer means something only together with
// HasCovers().
bool IsFullScreenCode() { return StripsCode % 2 == 0; }  // the full-screen views have the even codes
bool HasLowerCovers() { return HasCovers() && !IsFullScreenCode(); }
bool HasFullCovers() { return HasCovers() && IsFullScreenCode(); }

bool HasSingleStrip() { return InMode(DisplayMode::Normal); }
bool HasZoomStrip() { return InMode(DisplayMode::Zoom) || InMode(DisplayMode::Fft); }
bool HasOverviewStrip() { return HasZoomStrip() || (InMode(DisplayMode::Spectrum) && Disp_IsSplitView()); }
bool HasXyStrip() { return InMode(DisplayMode::Xy); }
// An application view under the overview shares this strip with XY, but the histogram view, having
// no covers, gets none.
bool HasXyOverviewStrip() { return HasXyStrip() || HasLowerCovers(); }
// In a mode of the single layout that has no strips of its own (the course viewer) the single strip stays as it is.
bool KeepsSingleStrip() {
    return InScope(DisplayLayout::Single) && !InMode(DisplayMode::Normal) && !HasZoomStrip() && !HasXyStrip() &&
           !InMode(DisplayMode::Spectrum);
}
bool HasDualStrips() { return InScope(DisplayLayout::TwoWindows); }
bool HasQuadStrips() { return InScope(DisplayLayout::FourWindows); }

// Each strip ends at x 22, which leaves column 23 to the frame around a window at x 24. The upper
// strip covers y 15 to 99 and the lower one starts at 100, so the two can be shown together
// without overlapping.
constexpr GrBox FullStrip{3, 18, 20, 401};
constexpr GrBox LowerStrip{3, 100, 20, 321};
constexpr GrBox UpperStrip{3, 15, 20, 85};

// The reference reaches the shared handle itself, so a window made or destroyed through the table
// changes for all its users.
struct Strip {
    DrawableId& window;
    GrBox box;
    bool (*needed)();
};

// The spectrum's strip is not here: its size depends on the view.
const std::array Strips{
    Strip{SingleStripWindow, FullStrip, HasSingleStrip},
    Strip{ZoomStripWindow, LowerStrip, HasZoomStrip},
    Strip{OverviewStripWindow, UpperStrip, HasOverviewStrip},
    Strip{XyStripWindow, LowerStrip, HasXyStrip},
    Strip{XyOverviewStripWindow, UpperStrip, HasXyOverviewStrip},
    Strip{DualStripWindow[0], {3, 15, 20, 241}, HasDualStrips},
    Strip{DualStripWindow[1], {3, 279, 20, 241}, HasDualStrips},
    Strip{QuadStripWindow[0], {0, 15, 17, 241}, HasQuadStrips},
    Strip{QuadStripWindow[1], {397, 15, 17, 241}, HasQuadStrips},
    Strip{QuadStripWindow[2], {0, 279, 17, 241}, HasQuadStrips},
    Strip{QuadStripWindow[3], {397, 279, 17, 241}, HasQuadStrips},
};

// Left, right and bottom of the plot: the order of AppView_DrawArea's layers.
struct Covers {
    std::array<GrBox, 3> boxes;
    std::array<DrawableId*, 3> windows;
};
// The covers stay outside the plot's frame: a plot at y 99, 321 high, has its frame on rows 98 and
// 420, so the sides run from 98 to 420 and the bottom starts at 421. The full-screen set lies 82
// pixels higher, as its plot does.
const Covers LowerCovers{{{{0, 98, 23, 323}, {776, 98, 24, 323}, {0, 421, 800, 25}}},
                         {&AppLeftCoverWindow, &AppRightCoverWindow, &AppBottomCoverWindow}};
const Covers FullCovers{{{{0, 16, 23, 323}, {776, 16, 24, 323}, {0, 339, 800, 25}}},
                        {&FullLeftCoverWindow, &FullRightCoverWindow, &FullBottomCoverWindow}};

// True when the window is new.
bool ShowOnLayoutPage(DrawableId& window, GrBox box) {
    // Mapping is needed for an existing window too, since Disp_HideMarkerStrips or
    // Disp_HideCoverWindows may have unmapped it.
    const bool created = EnsureWindow(window, LayoutPageWindow, box, Colour::ScreenBackground);
    GrMapWindow(window);
    return created;
}

void Destroy(const Covers& covers) {
    for (DrawableId* window : covers.windows) Gui_DestroyWindow(*window);
}

void Show(const Covers& covers) {
    // Axes are drawn only into a cover just made; one that was kept is merely mapped again.
    for (std::size_t layer = 0; layer < covers.windows.size(); ++layer)
        if (ShowOnLayoutPage(*covers.windows[layer], covers.boxes[layer]))
            AppView_DrawArea(*covers.windows[layer], static_cast<int>(layer));
}

}  // namespace

// The windows are only unmapped and keep their handles, so Disp_ApplyMarkerStrips can map them
// again.
void Disp_HideMarkerStrips() {
    for (const Strip& strip : Strips) GrUnmapWindow(strip.window);
    GrUnmapWindow(SpectrumStripWindow);
}

void Disp_HideCoverWindows() {
    for (const Covers* covers : {&LowerCovers, &FullCovers})
        for (const DrawableId* window : covers->windows) GrUnmapWindow(*window);
}

void Disp_ApplyMarkerStrips(LayoutCode code) {
    const bool known = code <= static_cast<LayoutCode>(DisplayLayout::FourWindows) ||
                       (code >= FirstAppViewCode && code <= static_cast<LayoutCode>(View::ImpedanceFull));
    if (!known) return;
    // Must come before the tests below, which all read it.
    StripsCode = code;
    // The handle's address picks out the single strip, because handle values can coincide, as when
    // several are None.
    for (const Strip& strip : Strips)
        if (!strip.needed() && !(&strip.window == &SingleStripWindow && KeepsSingleStrip()))
            Gui_DestroyWindow(strip.window);
    // Made anew each time, as its box differs between the split and the full spectrum.
    Gui_DestroyWindow(SpectrumStripWindow);
    Destroy(LowerCovers);
    // Full covers survive a change between two full-screen views that both have covers; the lower
    // ones never outlast a call.
    if (!HasFullCovers()) Destroy(FullCovers);

    for (const Strip& strip : Strips)
        if (strip.needed()) ShowOnLayoutPage(strip.window, strip.box);
    if (InMode(DisplayMode::Spectrum))
        ShowOnLayoutPage(SpectrumStripWindow, Disp_IsSplitView() ? LowerStrip : FullStrip);
    if (HasLowerCovers()) Show(LowerCovers);
    if (HasFullCovers()) Show(FullCovers);
}

DrawableId Disp_CoverWindow(int layer, bool fullScreen) {
    // Layers outside 0 to 2 give None. The result is a copy of the handle, so ask again after the
    // next Disp_ApplyMarkerStrips.
    if (layer < 0 || layer >= static_cast<int>(FullCovers.windows.size())) return DrawableId::None;
    return *(fullScreen ? FullCovers : LowerCovers).windows[static_cast<std::size_t>(layer)];
}
