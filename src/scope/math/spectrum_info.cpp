// The spectrum view's info bar under the traces: source and scales, centre frequency, span and resolution bandwidth;
// and the scale labels of its grid.
#include <algorithm>
#include <array>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/text.h"
#include "base/time_format.h"
#include "base/unit_text.h"
#include "scope/core/view_code.h"
#include "scope/display/display_settings.h"
#include "scope/display/glyph.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/fft_levels.h"
#include "scope/math/fft_settings.h"
#include "scope/math/math_menus.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_plan.h"
#include "scope/math/spectrum_process.h"
#include "scope/math/spectrum_settings.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel_settings.h"

namespace {

// Three boxes in the row under the spectrum: the source with the scales, the centre frequency, span and RBW.
constexpr int SourceBoxX = 24, SourceBoxWidth = 250;
// Each box starts one pixel after the one before it ends: 24 + 250 = 274, then 275 + 155 = 430.
constexpr int CentreBoxX = 275, CentreBoxWidth = 155;
constexpr int BandBoxX = 431, BandBoxWidth = 345;
constexpr int InfoRow = 420, SplitInfoRow = 421, RowOverAppMenu = 401;
std::array<DrawableId, 3> SpecInfoBarWindows{};

constexpr GrColour InfoInk = Rgb(255, 175, 0);
constexpr GrColour SourceOffInk = Rgb(51, 51, 51);
constexpr GrColour RbwWarningInk = Rgb(128, 0, 0);

// The source icon of the first box: a pulse on its axis.
constexpr Glyph SourceIcon(R"(
    ..........................
    ..........................
    .........########.........
    .........#......#.........
    .........#......#.........
    .........#......#.........
    .........#......#.........
    .........#......#.........
    .........#......#.........
    .........#......#.........
    .........#......#.........
    ##########......##########
    ..........................
    ..........................
    ..........................
    ..........................)");

// Above the bottom menu while the view's menu is open.
int InfoBarRow() {
    // The open menu is tested first, so it decides the row in the split view as well.
    if (MenuState.pendingBottom != BottomMenu::None) return RowOverAppMenu;
    return SpectrumSettings.splitView ? SplitInfoRow : InfoRow;
}

// The box number is an index into SpecInfoBarWindows: 0 for the source, 1 for the centre, 2 for
// span and RBW.
void ShowBox(std::size_t box, int x, int width, int row, const PanelCanvas& canvas) {
    ShowPanelWindow(SpecInfoBarWindows[box], {x, row, width, PanelHeight});
    canvas.showIn(SpecInfoBarWindows[box]);
}

}  // namespace

// Draws each box on a canvas of its own and then shows it in its window. It does nothing outside
// the spectrum view, or while the data log, FRA or impedance view is up.
void Spec_DrawInfoBar() {
    if (DisplayModeState != DisplayMode::Spectrum || AppView_IsDataLogView() || AppView_IsFraView() ||
        AppView_IsImpedanceView())
        return;
    // This comes before the layout check, so it runs even in layouts that show no bar. The first
    // box prints MathScaleText further down.
    Math_UpdateScaleText();
    // Only the single-window layout has room for it.
    if (DisplaySettings.displayLayout != DisplayLayout::Single) return;
    const SpectrumSettingsRecord& s = SpectrumSettings;
    const int row = InfoBarRow();
    // A source number beyond the last channel falls back to the last one, which keeps the index
    // into Channels in range.
    const int channel = std::min<int>(s.source, MaxChannels - 1);

    const PanelCanvas source = PanelCanvas::framed(SourceBoxWidth, PanelHeight, SeeThroughColour);
    source.glyph(2, 2, SourceIcon, Disp_InterfaceColour(ColourId::Amber));
    // Only the colon and the channel name dim when the channel is off; the two scale texts keep
    // the normal ink.
    const GrColour sourceInk = Channels[static_cast<std::size_t>(channel)].display ? InfoInk : SourceOffInk;
    source.text(34, PanelBaseline, ":", sourceInk, TextMode::Left);
    source.text(44, PanelBaseline, Format("CH%d", channel + 1), sourceInk, TextMode::Left);
    source.text(120, PanelBaseline, MathScaleText, InfoInk);
    source.text(200, PanelBaseline, FftHzPerDivText, InfoInk);
    ShowBox(0, SourceBoxX, SourceBoxWidth, row, source);

    const PanelCanvas centre = PanelCanvas::framed(CentreBoxWidth, PanelHeight, SeeThroughColour);
    centre.text(20, PanelBaseline, "CF: " + Fmt_SiValue(s.centre, "Hz", 5), InfoInk, TextMode::Left);
    ShowBox(1, CentreBoxX, CentreBoxWidth, row, centre);

    const PanelCanvas band = PanelCanvas::framed(BandBoxWidth, PanelHeight, SeeThroughColour);
    band.text(20, PanelBaseline, "Span: " + Fmt_SiValue(s.span, "Hz", 5), InfoInk, TextMode::Left);
    // The record that the plan could take holds too few samples for this RBW.
    if (SpecEditState && (SpecEditState->flags & SpecRbwOutOfReach))
        band.text(152, PanelBaseline, "!", RbwWarningInk, TextMode::Centred);
    // In the automatic mode this is the nominal span / ratio and not the stored s.rbw: a span of 2
    // MHz at 2000 : 1 reads as 1 kHz.
    band.text(160, PanelBaseline, "RBW: " + Spec_RbwText(), InfoInk, TextMode::Left);
    ShowBox(2, BandBoxX, BandBoxWidth, row, band);
}

// Rebuilds the position, grid and frequency texts from the settings alone. It opens no window and
// draws nothing, so it does not depend on the layout or on the info bar.
void Fft_UpdateSpectrumTexts() {
    const SpectrumSettingsRecord& s = SpectrumSettings;
    // The position is kept in points, 25 to a division, so 50 reads as "2.00Div".
    FftPositionText = Format("%.2fDiv", s.position / 25.0);
    const bool volts = s.unit == SpectrumUnit::VoltsRms;
    // Each unit has its own scale index, so the index must be taken from the field that belongs to
    // the unit in force.
    const float scale =
        volts ? ClampedAt(FftVoltsPerDivision, s.scaleIndexVrms)
              : ClampedAt(FftDbPerDivision, s.unit == SpectrumUnit::DbM ? s.scaleIndexDbm : s.scaleIndexDbv);
    const ChannelSettings& source = Channels[std::min<std::size_t>(s.source, MaxChannels - 1)];
    // The probe type matters only for the rms unit, where a current probe turns volts into
    // amperes; the dB units ignore it.
    const char* unit = !volts                                   ? (s.unit == SpectrumUnit::DbM ? "dBm" : "dBV")
                       : source.probeType == ProbeType::Current ? "A"
                                                                : "V";
    const auto signedText = [](float value, const char* unitText, int digits) {
        // Only values above zero get a plus, so the label of a line at exactly zero carries no
        // sign.
        return (value > 0 ? "+" : "") + Fmt_SiValue(value, unitText, digits);
    };
    constexpr int LinesAboveCentre = 4;
    for (std::size_t line = 0; line < FftGridLabels.size(); ++line) {
        const float divisions = LinesAboveCentre - static_cast<float>(line) - s.position / 25.0f;
        FftGridLabels[line] = signedText(divisions * scale, unit, 4);
    }
    constexpr int FrequencyDigits = 5;
    FftCentreText = signedText(s.centre, "Hz", FrequencyDigits);
    // The start can lie below 0 Hz, as Spec_StartRange allows, so these frequencies are signed
    // too.
    FftStartText = signedText(s.start, "Hz", FrequencyDigits);
    FftStopText = signedText(s.stop, "Hz", FrequencyDigits);
}

// The early returns of Spec_DrawInfoBar close nothing, so boxes already on the screen stay there
// until they are destroyed, as this does for all three.
void Spec_CloseInfoBar() {
    for (DrawableId& window : SpecInfoBarWindows) Gui_DestroyWindow(window);
}
