// The spectrum view's line of settings on the top row: centre, span, resolution bandwidth and vertical scale.
#include "base/casts.h"
#include "base/number_format.h"
#include "base/text.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/fft_levels.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_plan.h"
#include "scope/math/spectrum_settings.h"

namespace {

constexpr GrBox InfoBarPlace{122, 0, 425, PanelHeight};  // between the logo and the trigger state
DrawableId InfoBarWindow;

std::string ScaleText() {
    const SpectrumSettingsRecord& s = SpectrumSettings;
    switch (s.unit) {
    case SpectrumUnit::VoltsRms: return Fmt_SiValue(ClampedAt(FftVoltsPerDivision, s.scaleIndexVrms), "V", 3) + "/div";
    case SpectrumUnit::DbM: return Format("%gdBm/div", ClampedAt(FftDbPerDivision, s.scaleIndexDbm));
    default: return Format("%gdBV/div", ClampedAt(FftDbPerDivision, s.scaleIndexDbv));
    }
}

}  // namespace

void Spec_DrawInfoBar() {
    if (DisplayModeState != DisplayMode::Spectrum) return;
    const SpectrumSettingsRecord& s = SpectrumSettings;
    const PanelCanvas canvas(InfoBarPlace.width, InfoBarPlace.height, SeeThroughColour);
    const GrColour colour = Disp_InterfaceColour(ColourId::Amber);
    canvas.text(0, TopRowBaseline, "CF:" + Fmt_SiValue(s.centre, "Hz", 4), colour, TextMode::Left);
    canvas.text(115, TopRowBaseline, "Span:" + Fmt_SiValue(s.span, "Hz", 4), colour, TextMode::Left);
    // The record that the plan could take holds too few samples for this RBW.
    if (SpecRecordShortOfRbw) canvas.text(227, TopRowBaseline, "!", Colour::Red, TextMode::Left);
    canvas.text(233, TopRowBaseline, "RBW:" + Spec_GetRbwReadout(), colour, TextMode::Left);
    canvas.text(343, TopRowBaseline, ScaleText(), colour, TextMode::Left);
    ShowPanelWindow(InfoBarWindow, InfoBarPlace);
    canvas.showIn(InfoBarWindow);
}

SpecScaleTexts Spec_ScaleTexts() {
    const SpectrumSettingsRecord& s = SpectrumSettings;
    SpecScaleTexts texts{.start = Fmt_SiValue(s.centre - s.span / 2, "Hz", 4),
                         .stop = Fmt_SiValue(s.centre + s.span / 2, "Hz", 4)};
    const bool volts = s.unit == SpectrumUnit::VoltsRms;
    const float scale =
        volts ? ClampedAt(FftVoltsPerDivision, s.scaleIndexVrms)
              : ClampedAt(FftDbPerDivision, s.unit == SpectrumUnit::DbM ? s.scaleIndexDbm : s.scaleIndexDbv);
    constexpr int LinesAboveCentre = 4;
    for (std::size_t line = 0; line < texts.grid.size(); ++line) {
        const float divisions = LinesAboveCentre - static_cast<float>(line) - s.position / 25.0f;
        const float value = divisions * scale;
        texts.grid[line] = (value > 0 ? "+" : "") + Fmt_SiValue(value, volts ? "V" : "dB", 4);
    }
    return texts;
}

void Spec_CloseInfoBar() { Gui_DestroyWindow(InfoBarWindow); }
