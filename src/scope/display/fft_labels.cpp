// The scale labels of the FFT and the spectrum, and the FFT's centre-frequency box.
#include "scope/display/fft_labels.h"

#include <algorithm>
#include <utility>

#include "base/casts.h"
#include "base/time_format.h"
#include "base/unit_text.h"
#include "scope/cursor/cursor.h"
#include "scope/display/badge_row.h"
#include "scope/display/glyphs.h"
#include "scope/display/grid_band.h"
#include "scope/display/info_strip.h"
#include "scope/display/layout.h"
#include "scope/display/panel_drawing.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_settings.h"
#include "scope/math/fft_span.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_settings.h"

namespace {

bool IsSpectrumView() { return DisplayModeState == DisplayMode::Spectrum; }

// Labels in another unit may be shorter than those they replace.
bool TakeUnitChange() {
    static FftUnit fftUnit;
    static SpectrumUnit spectrumUnit;
    if (IsSpectrumView()) return std::exchange(spectrumUnit, SpectrumSettings.unit) != SpectrumSettings.unit;
    return std::exchange(fftUnit, MathSettings.fftUnit) != MathSettings.fftUnit;
}

enum class LabelBox : bool { None, SeeThrough };

// The FFT's labels are set into a see-through box this far below its top: the corners' three rows, the levels' five.
constexpr int CornerInset = 3, LevelInset = 5;

// The spectrum's labels go into the pixmap that its traces are drawn in; the FFT's lie alone on the trace page.
// A level label on a see-through box clears the trace from under its letters.
void DrawLabel(std::string_view text, int x, int y, GrColour colour, LabelBox box = LabelBox::None) {
    const int inset = box == LabelBox::SeeThrough ? LevelInset : CornerInset;
    const bool split = Disp_IsSplitView();
    GrSetGCForeground(Gui_GcDraw2, colour);
    GrSetGCBackground(Gui_GcDraw2, SeeThroughColour);
    GrSetGCUseBackground(Gui_GcDraw2, box == LabelBox::SeeThrough);
    if (IsSpectrumView()) {
        Gui_DrawTextAuxFont(split ? Gui_PixmapWave750x321 : Gui_PixmapWave750x401, Gui_GcDraw2, text, x, y);
    } else {
        const PanelCanvas canvas(75, PanelHeight, SeeThroughColour);
        Gui_DrawTextAuxFont(canvas.drawable(), Gui_GcDraw2, text, 0, inset);
        canvas.showIn(split ? ZoomTraceWindow : MainTraceWindow, x, y - inset);
    }
    GrSetGCUseBackground(Gui_GcDraw2, false);
}

// The first row of the wave window that the panels stacked over the foot of the grid cover.
int FirstCoveredRow(GrBox window) {
    int top = window.height;
    for (const Badge kind : {Badge::Math, Badge::Voltmeter, Badge::Generator, Badge::Segments, Badge::Search,
                             Badge::DataLog, Badge::Multimeter, Badge::PowerSupply}) {
        if (const auto place = Panel_BadgePlace(kind)) top = std::min(top, place->y - window.y);
    }
    return top;
}

std::string FrequencyText(float hertz, int width) {
    constexpr int HertzPrefix = 2;
    const auto [mantissa, prefix] = Hor_FormatMantissa(hertz, width, HertzPrefix);
    return mantissa + UnitText(UnitRow::Microhertz, prefix);
}

// The frequency of the centre point, which the box tells in whole points: the centre of the band less one, cut to its
// point; 0 before the transform length gives a band.
float CentreFrequency() {
    const bool band = MathSettings.fftLengthMode == FftMode1000 || !FftSpanMain.table.empty();
    if (!band) return 0;
    const int point = static_cast<int>(Fft_CentreOffset() + static_cast<float>(MathSettings.fftHorizontalPosition)) - 1;
    return static_cast<float>(point) * Cursor_GetFftHzPerPoint();
}

}  // namespace

void Panel_PaintFftScaleLabels() {
    if (ViewCode != View::Scope || !Disp_IsMathFftShown() || DisplayModeState == DisplayMode::Xy) return;
    // The spectrum view notes its unit before its scale text is made; the math FFT after.
    const bool spectrumUnitChanged = IsSpectrumView() && TakeUnitChange();
    Math_UpdateScaleText();
    const bool unitChanged = IsSpectrumView() ? spectrumUnitChanged : TakeUnitChange();

    const bool split = Disp_IsSplitView();
    const DrawableId target = split ? ZoomTraceWindow : MainTraceWindow;
    const GrBox wave = split ? ZoomWaveBox : MainWaveBox;
    // A level label stands this far above its grid line; one that the panels would cover stands higher, clear of
    // them, and leaves its old place when they move.
    constexpr int LabelHeight = 16, AboveLine = 7;
    const int lowest = FirstCoveredRow(wave) - LabelHeight;
    static int lastLowest = 0;
    GrUnmapWindow(split ? MainTraceWindow : ZoomTraceWindow);
    if (unitChanged || std::exchange(lastLowest, lowest) != lowest) GrUnmapWindow(target);
    GrMapWindow(target);

    const GrColour corners = IsSpectrumView() ? Disp_InterfaceColour(ColourId::Amber) : Colour::Math;
    if (IsSpectrumView()) Fft_UpdateTexts();
    DrawLabel(FftStartText, 10, 1, corners);
    // The stop frequency starts at its column, or further left where its text would run past the wave area's edge.
    constexpr int StopLabelX = 685, RightMargin = 2;
    const int stopEnd = wave.width - RightMargin;
    DrawLabel(FftStopText, std::min(StopLabelX, stopEnd - Gui_TextWidthAuxFont(FftStopText)), 1, corners);
    const int divisionHeight = wave.height / static_cast<int>(FftGridLabels.size());
    for (int line = 1; line < std::ssize(FftGridLabels); line += 2) {
        DrawLabel(FftGridLabels[static_cast<std::size_t>(line)], 10,
                  std::min(divisionHeight * line - AboveLine, lowest), Colour::White, LabelBox::SeeThrough);
    }

    Panel_PaintFftCenterBox();
}

void Panel_PaintFftCenterBox() {
    if (DisplayModeState != DisplayMode::Fft || !Disp_IsSplitView()) return;
    const PanelCanvas canvas = PanelCanvas::framed(TimebaseBoxPlace.width, 39, Colour::ScreenBackground);
    canvas.glyph(21, 3, Glyphs::HorizontalBadge, Colour::White);
    canvas.text(41, 16, FrequencyText(PointsPerDivision * Cursor_GetFftHzPerPoint(), 4), Colour::White, TextMode::Left);
    canvas.text(21, 33, "CF:" + FrequencyText(CentreFrequency(), 5), Colour::White, TextMode::Left);
    canvas.showIn(InfoStripWindow, TimebaseBoxPlace.x, TimebaseBoxPlace.y);
    Disp_DrawStripSeparators();
}
