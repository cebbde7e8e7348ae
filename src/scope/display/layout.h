// The waveform area: which windows the layout, display mode and view need, with their grids, frames and marker strips.
// A window is made when it is first needed; until then its handle is None, which the kit ignores. UI thread only.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kit/types.h"
#include "scope/core/view_code.h"
#include "scope/display/display_settings.h"
#include "scope/display/grid_image.h"
#include "scope/horizontal/horizontal_settings.h"

// Whether the screen shows the XY plot, with the time traces in the overview above it.
inline bool Disp_IsXyMode() { return DisplayModeState == DisplayMode::Xy; }

// ---- Geometry, in screen pixels

inline constexpr GrBox MainWaveBox{24, 18, 751, 401};
inline constexpr GrBox OverviewBox{24, 17, 751, 80};
inline constexpr GrBox ZoomWaveBox{24, 99, 751, 321};
inline constexpr GrBox XyWaveBox{24, 99, 321, 321};
inline constexpr std::array<GrBox, 2> DualWaveBoxes{{{24, 15, 751, 241}, {24, 279, 751, 241}}};
inline constexpr std::array<GrBox, MaxWaveWindows> QuadWaveBoxes{
    {{18, 15, 376, 241}, {415, 15, 376, 241}, {18, 279, 376, 241}, {415, 279, 376, 241}}};

// ---- Windows

// The page between the overlay page and the trace page. It holds the grids, the strips and the information boxes.
inline DrawableId LayoutPageWindow;

// The waveform windows are see-through but for their grid.
inline DrawableId MainWaveWindow;
inline DrawableId OverviewWindow;  // the low window above a zoom, XY, spectrum or application plot
inline DrawableId ZoomWaveWindow;
inline DrawableId XyWaveWindow;
inline std::array<DrawableId, 2> DualWaveWindow;
inline std::array<DrawableId, MaxWaveWindows> QuadWaveWindow;

// Behind MainWaveWindow and ZoomWaveWindow on the trace page, for the traces and labels that the program draws.
inline DrawableId MainTraceWindow;
inline DrawableId ZoomTraceWindow;

// The window or pixmap that the markers and cursor lines draw into, with OverlayGc.
inline DrawableId OverlayTarget;

// The strips left of the waveform windows, for the position markers.
inline DrawableId SingleStripWindow;
inline DrawableId ZoomStripWindow;
inline DrawableId OverviewStripWindow;
inline DrawableId SpectrumStripWindow;
inline DrawableId XyStripWindow;
inline DrawableId XyOverviewStripWindow;
inline std::array<DrawableId, 2> DualStripWindow;
inline std::array<DrawableId, MaxWaveWindows> QuadStripWindow;

// The covers around the plot of an application view, on which the view draws its axes: left, right and bottom of a
// plot under an overview, and of a full-screen plot.
inline DrawableId AppLeftCoverWindow;
inline DrawableId AppRightCoverWindow;
inline DrawableId AppBottomCoverWindow;
inline DrawableId FullLeftCoverWindow;
inline DrawableId FullRightCoverWindow;
inline DrawableId FullBottomCoverWindow;

// The plot of an application view, and its black twin on the trace page. None for the scope view.
DrawableId AppPlotWindow(View view);
DrawableId AppPlotTwinWindow(View view);

// The scale panels over the ends of a Bode plot, and the bar under the frequency-response plots.
inline DrawableId FraLeftSideWindow;
inline DrawableId FraRightSideWindow;
// The left edge of FraRightSideWindow, at the right end of a Bode plot.
inline int FraRightSideX = 723;
inline DrawableId FraInfoBarWindow;

// ---- What the scope view shows

// The overview above a large lower window: zoom, or a spectrum or FFT together with its waveform.
bool Disp_IsSplitView();

// A spectrum without its waveform window, or the FFT in its full-screen layout: a view with neither level nor
// position markers.
bool Disp_IsFullSpectrum();

bool Disp_IsMathFftShown();

// ---- Building the area

// What the area is built for: the split layout (0, 1 or 2) in the scope view, else the character of the application
// view ('3' to '@', 51 to 64). The display mode refines code 0.
using LayoutCode = std::uint8_t;
inline constexpr LayoutCode FirstAppViewCode = static_cast<LayoutCode>(View::TrendStrip);
constexpr LayoutCode Disp_LayoutCodeOf(View view, DisplayLayout splitLayout) {
    return view == View::Scope ? static_cast<LayoutCode>(splitLayout) : static_cast<LayoutCode>(view);
}
inline LayoutCode Disp_CurrentLayoutCode() { return Disp_LayoutCodeOf(ViewCode, DisplaySettings.displayLayout); }

// Shows the windows of the code with their grids and frames, and hides all others. Other codes leave the area empty.
void Disp_ApplyLayout(LayoutCode code);

// Makes the marker strips and cover windows that the code needs, and destroys the others. Other codes change nothing.
void Disp_ApplyMarkerStrips(LayoutCode code);

// Draws the grids of the split layout's windows again after a change of graticule type or intensity. Markers drawn
// over them are lost.
void Disp_RedrawGrids(DisplayLayout layout);

// The frames of a split layout, the selected one in orange.
void Disp_DrawWindowFrames();

// The grey frame just outside a waveform window.
void Disp_DrawFrameAround(GrBox window);

// The grid that belongs in a waveform or plot window just now, FFT label gaps included; null for other windows.
const GridImage* Disp_GridOf(DrawableId window);

// Draws the grid's pixels in GraticuleColour and leaves the others alone.
void Disp_DrawGrid(DrawableId drawable, const GridImage& grid, int x, int y);
