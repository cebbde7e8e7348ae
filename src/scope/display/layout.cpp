// The windows of the waveform area, their grids and their frames.
#include "scope/display/layout.h"

#include <algorithm>
#include <optional>

#include "base/casts.h"
#include "platform/kit/types.h"
#include "scope/core/view_code.h"
#include "scope/display/marker_strips.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/redraw.h"
#include "scope/display/xy_panel.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_settings.h"
#include "scope/seams/app_view_hooks.h"
#include "scope/seams/course_hooks.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/seams/sweep_hooks.h"
#include "scope/ui/menu_state.h"

namespace {

// ---- Waveform windows

void Show(DrawableId window) {
    GrRaiseWindow(window);
    GrMapWindow(window);
}

bool IsFftCutGrid();

// The grid of a window about to be drawn: the main and the zoom window's is cut anew from the graticule in force
// where an FFT needs gaps for its labels.
const GridImage* ChooseGrid(DrawableId window) {
    if ((window == MainWaveWindow || window == ZoomWaveWindow) && IsFftCutGrid()) Disp_CutFftLabelGaps();
    return Disp_GridOf(window);
}

void DrawOwnGrid(DrawableId window) {
    if (const GridImage* grid = ChooseGrid(window)) Disp_DrawGrid(window, *grid, 0, 0);
}

void ShowWaveWindow(DrawableId& window, GrBox box) {
    EnsureWindow(window, LayoutPageWindow, box);
    Show(window);
    DrawOwnGrid(window);
    Disp_DrawFrameAround(box);
}

// Mapping wipes the twin, so an FFT needs its labels again.
void ShowTraceTwin(DrawableId& twin, GrBox box) {
    EnsureWindow(twin, SecondScreenWindow, box);
    Show(twin);
    if (Disp_IsMathFftShown()) PanelPaintFlags.raise(Panel::Math);
}

const GridImage& Graticule(GridShape shape) { return GraticuleImage(shape, DisplaySettings.graticuleType); }

// Whether the main or the zoom window shows its graticule with gaps for an FFT's labels; the full and the split
// spectrum have grids of their own.
bool IsFftCutGrid() {
    return Disp_IsMathFftShown() && DisplayModeState != DisplayMode::Spectrum && DisplayModeState != DisplayMode::Fft;
}

// The grid of the main or the zoom window, which leave room for the labels of an FFT.
const GridImage& LargeGrid(GridShape shape) {
    if (!Disp_IsMathFftShown()) return Graticule(shape);
    if (!IsFftCutGrid()) return shape == GridShape::Main ? SpectrumGridImage() : SpectrumSplitGridImage();
    return FftScratchImage(shape);
}

// The markers and cursor lines draw into `window` from now on, with the image context of the grids.
void SetOverlayTarget(DrawableId window) {
    OverlayTarget = window;
    OverlayGc = Gui_GcImage;
}

// ---- The scope view

void ShowSingleLayout() {
    if (Disp_IsSplitView()) {
        ShowWaveWindow(OverviewWindow, OverviewBox);
        ShowWaveWindow(ZoomWaveWindow, ZoomWaveBox);
        ShowTraceTwin(ZoomTraceWindow, ZoomWaveBox);
        SetOverlayTarget(MainTimebase.zoomFocus == 1 ? ZoomWaveWindow : OverviewWindow);
    } else if (DisplayModeState == DisplayMode::Xy) {
        ShowWaveWindow(OverviewWindow, OverviewBox);
        ShowWaveWindow(XyWaveWindow, XyWaveBox);
        SetOverlayTarget(XyWaveWindow);
    } else if (DisplayModeState == DisplayMode::Course) {
        Course_ShowViewer(true);
    } else {
        ShowWaveWindow(MainWaveWindow, MainWaveBox);
        ShowTraceTwin(MainTraceWindow, MainWaveBox);
        SetOverlayTarget(MainWaveWindow);
    }
}

std::span<DrawableId> SplitWindows(DisplayLayout layout) {
    if (layout == DisplayLayout::TwoWindows) return DualWaveWindow;
    return QuadWaveWindow;
}

std::span<const GrBox> SplitBoxes(DisplayLayout layout) {
    if (layout == DisplayLayout::TwoWindows) return DualWaveBoxes;
    return QuadWaveBoxes;
}

void ShowSplitLayout(DisplayLayout layout) {
    const std::span<DrawableId> windows = SplitWindows(layout);
    for (std::size_t i = 0; i < windows.size(); ++i) ShowWaveWindow(windows[i], SplitBoxes(layout)[i]);
    SetOverlayTarget(windows[0]);
    Disp_DrawWindowFrames();
}

// ---- The application views

struct AppPlot {
    DrawableId window = DrawableId::None;
    DrawableId twin = DrawableId::None;
};

constexpr int AppViewCount = Index(View::ImpedanceFull) - Index(View::TrendStrip) + 1;
std::array<AppPlot, AppViewCount> AppPlots;

AppPlot& PlotOf(View view) { return ClampedAt(AppPlots, Index(view) - Index(View::TrendStrip)); }

bool IsNyquistView(View view) { return view == View::NyquistStrip || view == View::NyquistFull; }
bool IsBodeView(View view) { return view == View::BodeStrip || view == View::BodeFull; }
bool IsHistogramView(View view) { return view == View::HistogramStrip || view == View::HistogramFull; }
bool IsImpedanceView(View view) { return view == View::ImpedanceStrip || view == View::ImpedanceFull; }
bool IsFraView(View view) { return view >= View::BodeStrip && view <= View::NicholsFull; }
bool IsFullScreen(View view) { return static_cast<int>(view) % 2 == 0; }  // the even codes

const GridImage& AppGrid(View view) {
    if (IsNyquistView(view)) return GraticuleImage(GridShape::Xy, GraticuleType::Full);
    if (IsHistogramView(view)) return HistogramGridImage();
    return IsBodeView(view) || IsImpedanceView(view) ? LineGridImage() : TrendGridImage();
}

void ShowFraPanels(View view, GrBox plot) {
    if (IsBodeView(view)) {
        EnsureWindow(FraLeftSideWindow, MainWindow, {plot.x, plot.y, 70, plot.height});
        EnsureWindow(FraRightSideWindow, MainWindow, {FraRightSideX, plot.y, 53, plot.height});
        Show(FraLeftSideWindow);
        Show(FraRightSideWindow);
    }
    if (!IsFullScreen(view)) {
        // The application maps it while no menu is open.
        EnsureWindow(FraInfoBarWindow, LayoutPageWindow, {16, 443, 784, 38});
        GrRaiseWindow(FraInfoBarWindow);
    }
}

// What a view adds once its plot is shown. The views under an overview bring their plot to the front again, over the
// panels and the information bar that they showed with it.
void ShowViewExtras(View view, DrawableId plot) {
    switch (view) {
    case View::TrendFull:
    case View::DataLogXyFull: AppView_ShowTrendPanels(); break;
    case View::HistogramFull: Dlog_ShowGatingPanel(); break;
    case View::BodeStrip:
        GrRaiseWindow(plot);
        Fra_DrawBodeBackground();
        break;
    case View::BodeFull: Fra_DrawBodeBackground(); break;
    case View::NyquistStrip:
    case View::NicholsStrip: GrRaiseWindow(plot); break;
    case View::ImpedanceStrip:
        GrRaiseWindow(plot);
        Imp_DrawPlotBackground();
        break;
    case View::ImpedanceFull: Imp_DrawPlotBackground(); break;
    default: break;
    }
}

void ShowAppView(View view) {
    const bool fullScreen = IsFullScreen(view);
    GrBox box = IsNyquistView(view) ? XyWaveBox : ZoomWaveBox;
    if (fullScreen) box.y = OverviewBox.y;
    if (!fullScreen) ShowWaveWindow(OverviewWindow, OverviewBox);
    if (IsFraView(view)) ShowFraPanels(view, box);

    AppPlot& plot = PlotOf(view);
    ShowWaveWindow(plot.window, box);
    EnsureWindow(plot.twin, SecondScreenWindow, box, Colour::Black);
    Show(plot.twin);
    SetOverlayTarget(fullScreen || MainTimebase.zoomFocus == 1 ? plot.window : OverviewWindow);

    ShowViewExtras(view, plot.window);
}

void ClearWaveformArea() {
    for (const DrawableId window : {MainWaveWindow, MainTraceWindow, OverviewWindow, ZoomWaveWindow, ZoomTraceWindow,
                                    XyWaveWindow, FraInfoBarWindow})
        GrUnmapWindow(window);
    for (const DrawableId window : DualWaveWindow) GrUnmapWindow(window);
    for (const DrawableId window : QuadWaveWindow) GrUnmapWindow(window);
    for (const AppPlot& plot : AppPlots) {
        GrUnmapWindow(plot.window);
        GrUnmapWindow(plot.twin);
    }
    Disp_HideMarkerStrips();
    if (MenuState.side != SideMenu::DataLogPlotMode) Disp_HideCoverWindows();

    AppView_HideOverlayWindows();
    Dlog_DestroyPopups();
    Gui_DestroyWindow(FraLeftSideWindow);
    Gui_DestroyWindow(FraRightSideWindow);
    Fra_DestroyPopup();
    Course_ShowViewer(false);
    Gui_FillBox(LayoutPageWindow, Colour::ScreenBackground, {0, 0, ScreenWidth, ScreenHeight});
}

void DrawFrame(GrBox window, GrColour colour) {
    GrSetGCForeground(Gui_GcDraw, colour);
    GrRect(LayoutPageWindow, Gui_GcDraw, window.x - 1, window.y - 1, window.width + 2, window.height + 2);
}

// A window made again, shown, holds none of the old grid's pixels. The markers that drew into it draw into the new one.
void MakeWindowAgain(DrawableId& window, GrBox box) {
    const bool overlayTarget = window != DrawableId::None && OverlayTarget == window;
    Gui_DestroyWindow(window);
    EnsureWindow(window, LayoutPageWindow, box);
    GrMapWindow(window);
    if (overlayTarget) OverlayTarget = window;
}

// A window cleared and drawn again: with another graticule type no pixel of the old one stays, by whatever way the
// type was changed.
void RedrawGrid(DrawableId window) {
    const GridImage* grid = ChooseGrid(window);
    if (!grid) return;
    Gui_FillBox(window, SeeThroughColour, {0, 0, grid->width(), grid->height()});
    Disp_DrawGrid(window, *grid, 0, 0);
}

}  // namespace

DrawableId AppPlotWindow(View view) { return view == View::Scope ? DrawableId::None : PlotOf(view).window; }
DrawableId AppPlotTwinWindow(View view) { return view == View::Scope ? DrawableId::None : PlotOf(view).twin; }

bool Disp_IsSplitView() {
    return DisplayModeState == DisplayMode::Zoom ||
           (DisplayModeState == DisplayMode::Spectrum && SpectrumSettings.splitView == 1) ||
           (DisplayModeState == DisplayMode::Fft && MathSettings.fftViewLayout == FftViewLayout::Split);
}

bool Disp_IsFullSpectrum() {
    return (DisplayModeState == DisplayMode::Spectrum && SpectrumSettings.splitView != 1) ||
           (DisplayModeState == DisplayMode::Fft && MathSettings.fftViewLayout == FftViewLayout::FullScreen);
}

bool Disp_IsMathFftShown() { return MathSettings.shown && Math_IsFftKind(); }

void Disp_ApplyLayout(LayoutCode code) {
    if (EnsureWindow(LayoutPageWindow, DrawableId::Root, {0, ScreenHeight, ScreenWidth, ScreenHeight},
                     Colour::ScreenBackground))
        GrMapWindow(LayoutPageWindow);
    else
        ClearWaveformArea();

    if (code >= FirstAppViewCode) {
        Gui_DestroyWindow(XyPanelWindow);
        Gui_DestroyWindow(XyWaveWindow);
        if (code <= static_cast<LayoutCode>(View::ImpedanceFull)) ShowAppView(static_cast<View>(code));
    } else if (code == static_cast<LayoutCode>(DisplayLayout::Single)) {
        ShowSingleLayout();
    } else if (code <= static_cast<LayoutCode>(DisplayLayout::FourWindows)) {
        ShowSplitLayout(static_cast<DisplayLayout>(code));
    }
}

void Disp_RedrawGrids(DisplayLayout layout) {
    if (layout != DisplayLayout::Single) {
        const std::span<DrawableId> windows = SplitWindows(layout);
        for (std::size_t i = 0; i < windows.size(); ++i) {
            MakeWindowAgain(windows[i], SplitBoxes(layout)[i]);
            DrawOwnGrid(windows[i]);
        }
        return;
    }
    // Without an FFT the trace twin is wiped with the grid: its labels would stand on the old grid.
    const auto redrawWithTwin = [](DrawableId window, DrawableId twin, GrBox box) {
        RedrawGrid(window);
        if (!Disp_IsMathFftShown()) Gui_FillBox(twin, SeeThroughColour, {0, 0, box.width, box.height});
    };
    // The overview lies above the lower window of the split view and of XY, and of the application views that have
    // one; the scope's single window has none.
    if (Disp_IsSplitView()) {
        redrawWithTwin(ZoomWaveWindow, ZoomTraceWindow, ZoomWaveBox);
    } else if (Disp_IsXyMode()) {
        RedrawGrid(XyWaveWindow);
    } else {
        redrawWithTwin(MainWaveWindow, MainTraceWindow, MainWaveBox);
        if (ViewCode == View::Scope) return;
    }
    RedrawGrid(OverviewWindow);
}

void Disp_DrawWindowFrames() {
    if (!Disp_IsSplitLayout()) return;
    int window = 0;
    for (const GrBox& box : SplitBoxes(DisplaySettings.displayLayout))
        DrawFrame(box, window++ == SelectedWaveWindow() ? Colour::Selection : Colour::DarkGrey);
}

void Disp_DrawFrameAround(GrBox window) { DrawFrame(window, Colour::DarkGrey); }

const GridImage* Disp_GridOf(DrawableId window) {
    if (window == DrawableId::None) return nullptr;
    if (window == MainWaveWindow) return &LargeGrid(GridShape::Main);
    if (window == ZoomWaveWindow) return &LargeGrid(GridShape::Zoom);
    if (window == OverviewWindow) return &OverviewGridImage();
    if (window == XyWaveWindow) return &Graticule(GridShape::Xy);
    if (std::ranges::count(DualWaveWindow, window) > 0) return &Graticule(GridShape::Dual);
    if (std::ranges::count(QuadWaveWindow, window) > 0) return &Graticule(GridShape::Quad);
    for (int code = FirstAppViewCode; code <= static_cast<int>(View::ImpedanceFull); ++code)
        if (window == AppPlotWindow(static_cast<View>(code))) return &AppGrid(static_cast<View>(code));
    return nullptr;
}

void Disp_DrawGrid(DrawableId drawable, const GridImage& grid, int x, int y) {
    constexpr std::uint8_t GridIndex = 1;
    MWIMAGEHDR image = GrNewImage(grid.width(), grid.height());
    image.bits.assign(grid.bits().begin(), grid.bits().end());
    GrDrawImageBits(drawable, Gui_GcImage, x, y, Disp_SetImagePaletteEntry(image, GridIndex, GraticuleColour));
    grid.markRecoloured();
}
