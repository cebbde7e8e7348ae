// The generator's status badge in the badge row: its label, and for each output its number, a mark of its
// modulation, sweep or burst, and its waveform, bright while the output is on and dark while it is off.
#include <array>
#include <string>

#include "scope/awg/awg_model.h"
#include "scope/display/badge_row.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/badges.h"
#include "scope/ui/menu_state.h"

namespace {

DrawableId BadgeWindow;

// Places within the badge; output 2's are one pitch to the right of output 1's.
constexpr int LabelX = 2, OutputX = 45, OutputPitch = 102, WaveX = 66, PlusY = 9, PlusArm = 2, MarkX = 99;
// The plus sign stands one pixel closer to output 2's label than to output 1's.
constexpr std::array<int, 2> PlusX{91, 192};
constexpr GrColour OffColour = Rgb(51, 51, 51);
constexpr GrColour OnColour = Colour::White;

constexpr std::array<const char*, AwgWaveformCount> WaveNames{"ARB", "SIN", "SQU", "PUL", "RMP", "DC",  "NOI",
                                                              "SNC", "GAU", "LOR", "EXR", "EXF", "HAV", "CAR"};
constexpr std::array<const char*, AwgModTypeCount> ModulationMarks{"AM", "FM", "FSK", "PM", "SUM"};

// The mark of what modulates the output, modulation before sweep before burst; none when nothing does.
std::string MarkOf(const AwgChannelSettings& s) {
    if (s.modulation.on) return ModulationMarks[std::min<int>(s.modulation.type, AwgModTypeCount - 1)];
    if (s.sweep.on) return "SWP";
    if (s.burst.on) return "BST";
    return {};
}

void DrawPlus(const PanelCanvas& canvas, int x, GrColour colour) {
    Gui_FillBox(canvas.drawable(), colour, {x, PlusY, 2 * PlusArm + 1, 1});
    Gui_FillBox(canvas.drawable(), colour, {x + PlusArm, PlusY - PlusArm, 1, 2 * PlusArm + 1});
}

}  // namespace

GrColour Awg_BadgeColourId(std::uint8_t state);

bool Awg_IsArbEditorMenu() {
    return MenuState.bottom == BottomMenu::ArbitraryCh1 || MenuState.bottom == BottomMenu::ArbitraryCh2;
}

// White for an output that is on, dark grey for one that is off.
GrColour Awg_BadgeColourId(std::uint8_t state) { return state == 1 ? OnColour : OffColour; }

void Awg_DrawStatusBadge() {
    if (!Panel_IsBadgeRowShown() || !Awg_IsAnyOutputOn()) return;
    const auto place = Panel_BadgePlace(Badge::Generator);
    if (!place) return;
    const PanelCanvas canvas = PanelCanvas::framed(place->width, place->height, SeeThroughColour);
    canvas.text(LabelX, PanelBaseline, "AWG", Colour::White, TextMode::Left);
    for (int output = 0; output < Awg_OutputCount(); ++output) {
        const AwgChannelSettings& s = Awg_Output(output);
        const GrColour colour = Awg_BadgeColourId(s.on);
        const int shift = output * OutputPitch;
        canvas.text(OutputX + shift, PanelBaseline, std::to_string(output + 1), colour, TextMode::Left);
        canvas.text(WaveX + shift, PanelBaseline, WaveNames[std::min<int>(s.waveform, AwgWaveformCount - 1)], colour,
                    TextMode::Left);
        const std::string mark = MarkOf(s);
        if (mark.empty()) continue;
        DrawPlus(canvas, PlusX[static_cast<std::size_t>(output)], colour);
        canvas.text(MarkX + shift, PanelBaseline, mark, colour, TextMode::Left);
    }
    ShowPanelWindow(BadgeWindow, *place);
    canvas.showIn(BadgeWindow);
}

void Awg_CloseStatusBadge() { Gui_DestroyWindow(BadgeWindow); }
