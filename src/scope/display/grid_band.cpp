// The bottom rows of the grid, and the notches of the information strip that may cover them.
#include "scope/display/grid_band.h"

#include <optional>

#include "platform/kit/types.h"
#include "scope/display/glyphs.h"
#include "scope/display/info_strip.h"
#include "scope/display/layout.h"
#include "scope/display/panel_drawing.h"
#include "scope/horizontal/horizontal_settings.h"

namespace {

constexpr GrBox Band{0, 0, 751, 20};

// The window whose bottom rows the strip can cover, and the first of those rows.
struct BandPlace {
    DrawableId window;
    GrBox box;
    int row;
};

bool IsViewWithBand() {
    return ViewCode == View::TrendStrip || ViewCode == View::DataLogXyStrip || ViewCode == View::HistogramStrip ||
           ViewCode == View::ImpedanceStrip;
}

std::optional<BandPlace> FindBandPlace() {
    constexpr int LowerWindowRow = 302;
    constexpr int MainWindowRow = 383;
    if (IsViewWithBand()) return BandPlace{AppPlotWindow(ViewCode), ZoomWaveBox, LowerWindowRow};
    if (ViewCode != View::Scope || Disp_IsSplitLayout()) return std::nullopt;
    if (Disp_IsSplitView()) return BandPlace{ZoomWaveWindow, ZoomWaveBox, LowerWindowRow};
    if (DisplayModeState == DisplayMode::Xy) return BandPlace{XyWaveWindow, XyWaveBox, LowerWindowRow};
    return BandPlace{MainWaveWindow, MainWaveBox, MainWindowRow};
}

bool StripCoversGrid() {
    if (ViewCode != View::Scope) return IsViewWithBand() || ViewCode == View::BodeStrip;
    return DisplayModeState != DisplayMode::Xy && Gui_GetWindowInfo(InfoStripWindow, WindowInfo::Y) == InfoStripRaisedY;
}

// The gap that the rounded corners of two neighbouring boxes leave; the first notch is a column wider at its foot.
// Its last row lies on the window's frame.
constexpr Glyph NotchTop(R"(
    ##########
    ..######..
    ...####...
    ...###....
    ....##....
    ....##....
    ....##....
    ....##....
    ....##....
    ....##....
    ....##....
    ....##....
    ....##....
    ....##....
    ....##....
    ....##....)");
constexpr Glyph WideFoot("...####...");
constexpr Glyph NarrowFoot("...###....");
struct NotchPlace {
    int x;
    const Glyph& foot;
};
constexpr std::array<NotchPlace, 2> Notches{{{416, WideFoot}, {570, NarrowFoot}}};

}  // namespace

void Disp_ClearGridBand() { Gui_FillBox(Gui_Pixmap751x20, SeeThroughColour, Band); }

void Disp_RedrawGridBand() {
    Disp_ClearGridBand();
    // The impedance plot's grid is its own drawing, not an image: the rows come from the plot's kept background, which
    // ends a row short of the band.
    if (ViewCode == View::ImpedanceStrip) {
        constexpr int ImpedanceBandRow = 302;
        GrCopyArea(Gui_Pixmap751x20, Gui_GcCopy, 0, 0, Band.width, Band.height, Gui_PixmapPlot[ImpedanceBackgroundPlot],
                   0, ImpedanceBandRow);
        return;
    }
    const auto place = FindBandPlace();
    if (!place) return;
    if (const GridImage* grid = Disp_GridOf(place->window)) Disp_DrawGrid(Gui_Pixmap751x20, *grid, 0, -place->row);
}

void Disp_RedrawAreaFrame() {
    const auto place = FindBandPlace();
    if (!place) return;
    Disp_DrawFrameAround(place->box);
    GrCopyArea(place->window, Gui_GcCopy, 0, place->row, place->box.width, Band.height, Gui_Pixmap751x20, 0, 0);
}

void Disp_DrawStripSeparators() {
    const bool overGrid = StripCoversGrid();
    const GrColour inside = overGrid ? SeeThroughColour : Colour::ScreenBackground;
    for (const auto& [x, foot] : Notches) {
        Disp_DrawGlyph(InfoStripWindow, NotchTop, x, 0, inside);
        Disp_DrawGlyph(InfoStripWindow, foot, x, NotchTop.height(), inside);
        Disp_DrawGlyph(InfoStripWindow, foot, x, NotchTop.height() + 1,
                       overGrid ? Colour::DarkGrey : Colour::ScreenBackground);
    }
}
