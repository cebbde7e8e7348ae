// The generator's status badge in the badge row: its label, and for each output its number, a mark of its
// modulation, sweep or burst, and its waveform, bright while the output is on and dark while it is off.
#include <array>
#include <string>

#include "scope/awg/awg_hooks.h"
#include "scope/awg/awg_model.h"
#include "scope/display/badge_row.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/ui/badges.h"
#include "scope/ui/menu_state.h"

namespace {

DrawableId BadgeWindow;

constexpr int LabelX = 4, OutputX = 42, OutputPitch = 102, WaveX = 16, MarkX = 66;
constexpr GrColour OffColour = Rgb(51, 51, 51);

constexpr std::array<const char*, AwgWaveformCount> WaveNames{"ARB", "SIN", "SQU", "PUL", "RMP", "DC",  "NOI",
                                                              "SNC", "GAU", "LOR", "EXR", "EXF", "HAV", "CAR"};
constexpr std::array<const char*, AwgModTypeCount> ModulationMarks{"+AM", "+FM", "+FSK", "+PM", "+SUM"};

// The mark of what modulates the output, modulation before sweep before burst; none when nothing does.
std::string MarkOf(const AwgChannelSettings& s) {
    if (s.modulation.on) return ModulationMarks[std::min<int>(s.modulation.type, AwgModTypeCount - 1)];
    if (s.sweep.on) return "+SWP";
    if (s.burst.on) return "+BST";
    return {};
}

}  // namespace

bool Awg_IsArbEditorMenu() {
    return MenuState.bottom == BottomMenu::ArbitraryCh1 || MenuState.bottom == BottomMenu::ArbitraryCh2;
}

void Awg_PaintInfoPanel() {
    if (!Panel_IsBadgeRowShown() || !Awg_IsAnyOutputOn()) return;
    const auto place = Panel_BadgePlace(Badge::Generator);
    if (!place) return;
    const PanelCanvas canvas = PanelCanvas::framed(place->width, place->height, SeeThroughColour);
    canvas.text(LabelX, PanelBaseline, "AWG", Colour::White, TextMode::Left);
    for (int output = 0; output < Awg_OutputCount(); ++output) {
        const AwgChannelSettings& s = Awg_Output(output);
        const GrColour colour = s.on ? Colour::White : OffColour;
        const int x = OutputX + output * OutputPitch;
        canvas.text(x, PanelBaseline, std::to_string(output + 1), colour, TextMode::Left);
        canvas.text(x + WaveX, PanelBaseline, WaveNames[std::min<int>(s.waveform, AwgWaveformCount - 1)], colour,
                    TextMode::Left);
        canvas.text(x + MarkX - WaveX, PanelBaseline, MarkOf(s), colour, TextMode::Left);
    }
    ShowPanelWindow(BadgeWindow, *place);
    canvas.showIn(BadgeWindow);
}

void Awg_DestroyInfoPanel() { Gui_DestroyWindow(BadgeWindow); }
