// The generator's number popup: while the knob steps a value of a waveform menu, the parameter's name, its value as
// a field of grouped digits with its unit, and how to leave.
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "scope/awg/awg_hooks.h"
#include "scope/awg/awg_mode_menus.h"
#include "scope/awg/awg_model.h"
#include "scope/awg/awg_panel_requests.h"
#include "scope/awg/awg_steps.h"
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

// The parameter of an open parameter menu, or whose key has the knob in an open waveform menu.
std::optional<AwgParam> EditedParam() {
    if (Awg_IsParamMenu(MenuState.side)) return static_cast<AwgParam>(MenuState.side - SideMenu::GeneratorParamFirst);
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

// The digit field of each parameter, in the order of AwgParam.
constexpr std::array<Field, AwgParamCount> Fields{{
    {N_("Frequency"), 8, 1, "Hz"},
    {N_("Amplitude"), 2, 3, "Vpp"},
    {N_("Offset"), 2, 3, "Vdc"},
    {N_("Pulse Width"), 8, 9, "Sec"},
    {N_("Frequency"), 8, 1, "Hz"},
    {N_("Sample Rate"), 9, 1, "Hz"},
    {N_("AM Frequency"), 6, 0, "Hz"},
    {N_("FM Deviation"), 8, 1, "Hz"},
    {N_("FM Frequency"), 6, 0, "Hz"},
    {N_("Hop Frequency"), 8, 1, "Hz"},
    {N_("FSK Rate"), 6, 0, "Hz"},
    {N_("PM Frequency"), 6, 0, "Hz"},
    {N_("SUM Frequency"), 6, 0, "Hz"},
    {N_("Start Frequency"), 8, 1, "Hz"},
    {N_("Stop Frequency"), 8, 1, "Hz"},
    {N_("Sweep Time"), 2, 6, "Sec"},
    {N_("Span"), 9, 1, "Hz"},
    {N_("Center Frequency"), 8, 1, "Hz"},
    {N_("Marker Frequency"), 8, 1, "Hz"},
    {N_("Burst Cycles"), 5, 0, "Cyc"},
    {N_("Burst Period"), 3, 3, "Sec"},
    {N_("Burst Delay"), 1, 9, "Sec"},
    {N_("Frequency Offset"), 9, 1, "Hz"},
    {N_("Frequency Ratio"), 4, 3, ""},
}};

Field FieldOf(AwgParam param) { return Fields[static_cast<int>(param)]; }

// A value of 0 or more leaves the sign's place blank.
std::string ValueText(AwgParam param, double value) {
    const Field field = FieldOf(param);
    return (value < 0 ? " " : "  ") + Awg_GroupedDigits(value, field.whole, field.decimals, field.unit);
}

constexpr int CellWidth = 8;                       // of the fixed interface font
constexpr GrColour CursorFill = Rgb(0, 102, 204);  // the blue under the cursor digit

// The column of the digit of weight 10^exponent in a value text, counted from its decimal point; none when the text
// has no such digit.
std::optional<std::size_t> DigitColumn(const std::string& text, int exponent) {
    const std::size_t point = text.find('.');
    const std::size_t end = text.find(' ', text.find_first_not_of(' '));
    const std::size_t units = point != std::string::npos ? point : end;
    if (units == std::string::npos || units == 0) return std::nullopt;
    int found = exponent >= 0 ? -1 : 0;
    if (exponent >= 0) {
        for (std::size_t i = units; i-- > 0;) {
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) continue;
            if (++found == exponent) return i;
        }
    } else if (point != std::string::npos) {
        for (std::size_t i = point + 1; i < text.size() && text[i] != ' '; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) continue;
            if (--found == exponent) return i;
        }
    }
    return std::nullopt;
}

constexpr GrColour GreyDigit = Rgb(0x64, 0x64, 0x64);

// The columns of the digits finer than the output allows of a frequency-like parameter, which are shown grey.
std::vector<std::size_t> GreyColumns(AwgParam param, const std::string& text) {
    std::vector<std::size_t> columns;
    if (!Awg_ParamIsFrequencyLike(param)) return columns;
    const AwgParam kept = Awg_CurrentParam();
    Awg_SelectParam(param);
    const int limit = Awg_StepDigitLimit();
    Awg_SelectParam(kept);
    // The finest digit that the cursor may reach steps by 10^(7 - (limit - 1)); every finer one is grey.
    for (int exponent = 7 - limit; exponent >= -FieldOf(param).decimals; --exponent) {
        if (const auto column = DigitColumn(text, exponent)) columns.push_back(*column);
    }
    return columns;
}

void PaintRow(int y, const std::string& text, std::optional<std::size_t> cursor = std::nullopt,
              const std::vector<std::size_t>& grey = {}) {
    const PanelCanvas row(RowWidth, RowHeight, PopupFill);
    row.text(TextX, PanelBaseline, text, Colour::White, TextMode::Left);
    for (const std::size_t column : grey) {
        const int x = TextX + static_cast<int>(column) * CellWidth;
        Gui_FillBox(row.drawable(), PopupFill, {x, 0, CellWidth, RowHeight});
        row.text(x, PanelBaseline, text.substr(column, 1), GreyDigit, TextMode::Left);
    }
    if (cursor) {
        const int x = TextX + static_cast<int>(*cursor) * CellWidth;
        Gui_FillBox(row.drawable(), CursorFill, {x, 0, CellWidth, RowHeight});
        row.text(x, PanelBaseline, text.substr(*cursor, 1), Colour::White, TextMode::Left);
    }
    row.showIn(PopupWindow, RowX, y);
}

}  // namespace

// The pieces of the popup: its window and frame, and its three rows for the parameter (the value with the cursor's
// digit on blue, the title, the hint).
void Awg_OpenNumPad();
void Awg_DrawNumPadValue(AwgParam param, const std::string& text);
void Awg_DrawNumPadForParam(AwgParam param);

void Awg_OpenNumPad() {
    const bool fresh = !Gui_WindowExists(PopupWindow);
    ShowPanelWindow(PopupWindow, PopupPlace, PopupFill);
    if (!fresh) return;
    const PanelCanvas frame(PopupPlace.width, PopupPlace.height, PopupFill);
    Gui_DrawBevelBox(frame.drawable(), PopupFill, 0, 0, PopupPlace.width, PopupPlace.height);
    constexpr int RuleY = 25, RuleLeft = 15, RuleRight = 334;
    Gui_FillBox(frame.drawable(), Colour::White, {RuleLeft, RuleY, RuleRight - RuleLeft + 1, 1});
    frame.showIn(PopupWindow);
}

void Awg_DrawNumPadValue(AwgParam param, const std::string& text) {
    PaintRow(ValueY, text, DigitColumn(text, Awg_StepExponent(param)), GreyColumns(param, text));
    PaintRow(TitleY, Translate(FieldOf(param).title));
    PaintRow(HintY, Translate(Hint));
}

void Awg_DrawNumPadForParam(AwgParam param) {
    Awg_DrawNumPadValue(param, ValueText(param, Awg_ParamValue(OutputOfMenu(), param)));
}

bool Awg_NumPadMustClose() { return Gui_WindowExists(PopupWindow) && !EditedParam(); }

void Awg_NumPadService() {
    const auto param = EditedParam();
    if (!param) {
        ShownText.clear();
        return Gui_DestroyWindow(PopupWindow);
    }
    const std::string text = ValueText(*param, Awg_ParamValue(OutputOfMenu(), *param)) +
                             std::to_string(Awg_StepExponent(*param));  // the cursor too
    if (Gui_WindowExists(PopupWindow) && text == ShownText) return;
    Awg_OpenNumPad();
    Awg_DrawNumPadForParam(*param);
    ShownText = text;
}

// The popup opens with a parameter menu of an output and closes with it; the service draws it afresh.
void Awg_NumPadTrigger() {
    static bool open = false;
    const bool wanted = EditedParam().has_value();
    if (wanted != open) ShownText.clear();
    open = wanted;
}

void Awg_RequestPopupsRedraw() {
    ShownText.clear();
    AwgPanelRequest.raise(Flags<AwgPanel>(AwgPanel::TitleOutput1) | AwgPanel::TitleOutput2 | AwgPanel::ParamsOutput1 |
                          AwgPanel::ParamsOutput2);
    Awg_RequestPanelRedraw();
    Awg_RequestPreview();
}
