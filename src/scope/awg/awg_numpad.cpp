// The generator's number popup: while the knob steps a value of a waveform menu, the parameter's name, its value as
// a field of grouped digits with its unit, and how to leave.
#include <optional>
#include <string>

#include "base/text.h"
#include "scope/awg/awg_hooks.h"
#include "scope/awg/awg_model.h"
#include "scope/awg/awg_texts.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/language.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr GrBox PopupPlace{277, 50, 350, 90};
constexpr int TitleY = 4, ValueY = 30, HintY = 60, RowX = 12, RowWidth = 300, RowHeight = 20, TextX = 10;
constexpr GrColour PopupFill = Colour::DarkGrey;
constexpr const char* Hint = N_("Press \"Go Back\" key to exit.");

DrawableId PopupWindow;
std::string ShownText;

int OutputOfMenu() { return MenuState.bottom == BottomMenu::GeneratorCh2 ? 1 : 0; }

// The parameter whose key has the knob in an open waveform menu.
std::optional<AwgParam> EditedParam() {
    if (MenuState.bottom != BottomMenu::GeneratorCh1 && MenuState.bottom != BottomMenu::GeneratorCh2) return {};
    const int first = static_cast<int>(SideMenu::GeneratorWaveformFirst);
    const int side = static_cast<int>(MenuState.side);
    if (side < first || side >= first + AwgWaveformCount) return {};
    const bool still = side - first == static_cast<int>(AwgWaveform::Dc);
    switch (MenuKeyState[MenuState.bottom].knobKey) {
    case 1: return still ? std::nullopt : std::optional(AwgParam::Frequency);
    case 2: return still ? std::nullopt : std::optional(AwgParam::Amplitude);
    case 3: return AwgParam::Offset;
    default: return {};
    }
}

struct Field {
    const char* title;
    int whole, decimals;
    const char* unit;
};

Field FieldOf(AwgParam param) {
    switch (param) {
    case AwgParam::Amplitude: return {N_("Amplitude"), 2, 3, "Vpp"};
    case AwgParam::Offset: return {N_("Offset"), 2, 3, "Vdc"};
    default: return {N_("Frequency"), 8, 1, "Hz"};
    }
}

// A value of 0 or more leaves the sign's place blank.
std::string ValueText(AwgParam param, double value) {
    const Field field = FieldOf(param);
    return (value < 0 ? " " : "  ") + Awg_GroupedDigits(value, field.whole, field.decimals, field.unit);
}

void PaintRow(int y, const std::string& text) {
    const PanelCanvas row(RowWidth, RowHeight, PopupFill);
    row.text(TextX, PanelBaseline, text, Colour::White, TextMode::Left);
    row.showIn(PopupWindow, RowX, y);
}

}  // namespace

bool Awg_NumPadMustClose() { return Gui_WindowExists(PopupWindow) && !EditedParam(); }

void Awg_NumPadService() {
    const auto param = EditedParam();
    if (!param) {
        ShownText.clear();
        return Gui_DestroyWindow(PopupWindow);
    }
    const std::string text = ValueText(*param, Awg_ParamValue(OutputOfMenu(), *param));
    if (Gui_WindowExists(PopupWindow) && text == ShownText) return;
    const bool fresh = !Gui_WindowExists(PopupWindow);
    ShowPanelWindow(PopupWindow, PopupPlace, PopupFill);
    if (fresh) {
        const PanelCanvas frame(PopupPlace.width, PopupPlace.height, PopupFill);
        Gui_DrawBevelBox(frame.drawable(), PopupFill, 0, 0, PopupPlace.width, PopupPlace.height);
        frame.showIn(PopupWindow);
    }
    PaintRow(TitleY, Translate(FieldOf(*param).title));
    PaintRow(ValueY, text);
    PaintRow(HintY, Translate(Hint));
    ShownText = text;
}
