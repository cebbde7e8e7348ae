// The generator's number popup: while a parameter menu is open, the parameter's name, its value as a field of
// grouped digits with its unit and the knob's digit on blue, and how to leave.
#include "scope/awg/awg_numpad.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "base/text.h"
#include "scope/awg/awg_backend.h"
#include "scope/awg/awg_mode_menus.h"
#include "scope/awg/awg_panel_requests.h"
#include "scope/awg/awg_steps.h"
#include "scope/display/interface_colours.h"
#include "scope/display/panel_drawing.h"
#include "scope/seams/awg_hooks.h"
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
bool AwgNumPadOpen = false;  // from its creation to its close, also while another window has taken it down

int OutputOfMenu() { return MenuState.bottom == BottomMenu::GeneratorCh2 ? 1 : 0; }

// The parameter of the open parameter menu.
std::optional<AwgParam> EditedParam() {
    if (!Awg_IsParamMenu(MenuState.side)) return {};
    return static_cast<AwgParam>(MenuState.side - SideMenu::GeneratorParamFirst);
}

struct Template {
    const char* text;
    int first;
};
struct Layout {
    const char* format;
    Template positive;              // a value of 0 or more; with two templates it drops the sign's place
    Template negative{nullptr, 0};  // none: the positive template serves every value
};

constexpr Layout FrequencyField{"%010.1f", {" ##,###,###.#", 0}};
constexpr Layout CompanionFrequencyField{"%015.6f", {" ##,###,###.###,###", 0}};
constexpr Layout LevelField{"%07.3f", {"  ##.###", 1}, {" ###.###", 0}};
constexpr Layout RateField{"%06.0f", {" ###,###", 0}};
constexpr Layout SignedFrequencyField{"%011.1f", {"  ##,###,###.#", 1}, {" ###,###,###.#", 0}};

// By AwgParam, for the built-in generator.
constexpr std::array<Layout, AwgParamCount> Layouts{{
    FrequencyField,
    LevelField,
    LevelField,
    {"%018.9f", {" ##,###,###.###,###,###", 0}},
    FrequencyField,
    {"%011.1f", {" ###,###,###.#", 0}},
    RateField,
    FrequencyField,
    RateField,
    FrequencyField,
    RateField,
    RateField,
    RateField,
    FrequencyField,
    FrequencyField,
    {"%09.6f", {" ##.###,###", 0}},
    SignedFrequencyField,
    FrequencyField,
    FrequencyField,
    {"%05.0f", {" ##,###", 0}},
    {"%07.3f", {" ###.###", 0}},
    {"%011.9f", {" #.###,###,###", 0}},
    SignedFrequencyField,
    {"%09.3f", {"  #,###.###", 1}},
}};

// The companion generator shows these to the microhertz.
Layout LayoutOf(AwgParam param, bool companion) {
    if (companion) {
        switch (param) {
        case AwgParam::Frequency:
        case AwgParam::ArbFrequency: return CompanionFrequencyField;
        case AwgParam::SampleRate: return {"%016.6f", {" ###,###,###.###,###", 0}};
        case AwgParam::CouplingOffset: return {"%016.6f", {"  ##,###,###.###,###", 1}, {" ###,###,###.###,###", 0}};
        default: break;
        }
    }
    return Layouts[static_cast<int>(param)];
}

struct Naming {
    const char* title;
    const char* unit;
};
constexpr std::array<Naming, AwgParamCount> Namings{{
    {N_("Frequency"), "Hz"}, {N_("Amplitude"), "Vpp"}, {N_("Offset"), "Vdc"},   {N_("Width"), "Sec"},
    {N_("Frequency"), "Hz"}, {N_("Rate"), "Hz"},       {N_("AM Freq"), "Hz"},   {N_("FM Dev"), "Hz"},
    {N_("FM Freq"), "Hz"},   {N_("Hop Freq"), "Hz"},   {N_("FSK Rate"), "Hz"},  {N_("PM Freq"), "Hz"},
    {N_("SUM Freq"), "Hz"},  {N_("Start"), "Hz"},      {N_("Stop"), "Hz"},      {N_("SWP Time"), "Sec"},
    {N_("Span"), "Hz"},      {N_("Center"), "Hz"},     {N_("Frequency"), "Hz"}, {N_("Cycles"), "Cyc"},
    {N_("Period"), "Sec"},   {N_("Delay"), "Sec"},     {N_("Offset"), "Hz"},    {N_("Ratio"), ""},
}};

constexpr int LastGreySlot = 9;  // the slots of the frequency-like fields that the step limit may grey

// The column of digit slot `slot` in a template: the '#' that takes it, or for a slot that the template drops (the
// sign's place of a positive value), the blank before the first '#'. Slots count the printed characters without the
// point.
std::optional<int> ColumnOf(const Template& t, int slot) {
    const std::string_view text = t.text;
    const int first = static_cast<int>(text.find('#'));
    if (slot < t.first) return first - (t.first - slot);
    int seen = t.first - 1;
    for (std::size_t column = 0; column < text.size(); ++column) {
        if (text[column] == '#' && ++seen == slot) return static_cast<int>(column);
    }
    return std::nullopt;
}

struct PrintedLine {
    std::string text;
    Template used;
    std::string printed;
};

PrintedLine Compose(AwgParam param, double value, bool companion) {
    const Layout layout = LayoutOf(param, companion);
    const Template used = value < 0 && layout.negative.text ? layout.negative : layout.positive;
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), layout.format, value);
    const std::string printed = buffer.data();
    std::string text;
    std::size_t next = static_cast<std::size_t>(used.first);
    for (const char c : std::string_view(used.text)) {
        if (c != '#') {
            text += c;
            continue;
        }
        if (next < printed.size() && printed[next] == '.') ++next;
        text += next < printed.size() ? printed[next++] : ' ';
    }
    return {text + " " + Namings[static_cast<int>(param)].unit, used, printed};
}

int SlotCount(const std::string& printed) {
    return static_cast<int>(printed.size()) - (printed.find('.') != std::string::npos ? 1 : 0);
}

}  // namespace

AwgNumPadLine Awg_NumPadLine(AwgParam param, double value, bool companion, int cursorSlot,
                             std::optional<int> highestDigit) {
    const PrintedLine line = Compose(param, value, companion);
    AwgNumPadLine result{.text = line.text};
    result.cursorColumn = ColumnOf(line.used, cursorSlot);
    if (highestDigit) {
        // The span's field begins with the sign's place, so its slots lie one further on.
        const int shift = param == AwgParam::SweepSpan ? 1 : 0;
        const int last = std::min(LastGreySlot + shift, SlotCount(line.printed) - 1);
        for (int slot = *highestDigit + shift; slot <= last; ++slot) {
            if (const auto column = ColumnOf(line.used, slot)) result.greyColumns.push_back(*column);
        }
    }
    return result;
}

const char* Awg_NumPadTitle(AwgParam param) { return Namings[static_cast<int>(param)].title; }

namespace {

constexpr int CellWidth = 8;                       // of the fixed interface font
constexpr GrColour CursorFill = Rgb(0, 102, 204);  // the blue under the cursor digit
constexpr GrColour GreyDigit = Rgb(0x64, 0x64, 0x64);

// The line of a parameter of the output whose menu is open, at its cursor digit.
AwgNumPadLine LineOf(AwgParam param) {
    const bool companion = AwgBackend == AwgBackendKind::Companion;
    const AwgParam kept = Awg_CurrentParam();
    Awg_SelectParam(param);
    const int slot = Awg_StepDigitPtr(param);
    const std::optional<int> highest =
        Awg_ParamIsFrequencyLike(param) ? std::optional(Awg_StepDigitLimit()) : std::nullopt;
    Awg_SelectParam(kept);
    return Awg_NumPadLine(param, Awg_ParamValue(OutputOfMenu(), param), companion, slot, highest);
}

void PaintCell(const PanelCanvas& row, const std::string& text, int column, GrColour fill, GrColour ink) {
    if (column < 0 || static_cast<std::size_t>(column) >= text.size()) return;
    const int x = TextX + column * CellWidth;
    Gui_FillBox(row.drawable(), fill, {x, 0, CellWidth, RowHeight});
    row.text(x, PanelBaseline, text.substr(static_cast<std::size_t>(column), 1), ink, TextMode::Left);
}

void PaintRow(int y, const AwgNumPadLine& line) {
    const PanelCanvas row(RowWidth, RowHeight, PopupFill);
    row.text(TextX, PanelBaseline, line.text, Colour::White, TextMode::Left);
    for (const int column : line.greyColumns) PaintCell(row, line.text, column, PopupFill, GreyDigit);
    if (line.cursorColumn) PaintCell(row, line.text, *line.cursorColumn, CursorFill, Colour::White);
    row.showIn(PopupWindow, RowX, y);
}

}  // namespace

// The pieces of the popup: its window and frame, and its three rows for the parameter (the value with the cursor's
// digit on blue and the finer digits grey, the title, the hint).
void Awg_OpenNumPad();
void Awg_DrawNumPadValue(AwgParam param, const AwgNumPadLine& line);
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

void Awg_DrawNumPadValue(AwgParam param, const AwgNumPadLine& line) {
    PaintRow(ValueY, line);
    PaintRow(TitleY, {.text = Translate(Awg_NumPadTitle(param))});
    PaintRow(HintY, {.text = Translate(Hint)});
}

void Awg_DrawNumPadForParam(AwgParam param) { Awg_DrawNumPadValue(param, LineOf(param)); }

// Once no parameter menu is shown, the popup that is still up is closed.
bool Awg_NumPadMustClose() {
    if (Gui_WindowExists(PopupWindow) && !EditedParam()) AwgNumPadRequest.raise(PopupStep::Close);
    return AwgNumPadRequest.test(PopupStep::Close);
}

namespace {

// What is drawn: the value, where the cursor stands and which digits are grey.
std::string Fingerprint(const AwgNumPadLine& line) {
    std::string shown = line.text + '|' + std::to_string(line.cursorColumn.value_or(-1));
    for (const int column : line.greyColumns) shown += ',' + std::to_string(column);
    return shown;
}

}  // namespace

void Awg_NumPadService() {
    using enum PopupStep;
    if (AwgNumPadRequest.test(Close)) {
        ShownText.clear();
        AwgNumPadOpen = false;
        AwgNumPadRequest.clear();
        return Gui_DestroyWindow(PopupWindow);
    }
    const auto param = EditedParam();
    if (!param || !Awg_IsGeneratorMenu(MenuState.bottom)) return;
    const AwgNumPadLine line = LineOf(*param);
    const std::string shown = Fingerprint(line);
    // An open popup that another window took down comes back; a value changed by any means is drawn again.
    if (AwgNumPadOpen && !Gui_WindowExists(PopupWindow)) AwgNumPadRequest.raise(PopupOpening);
    if (shown != ShownText) AwgNumPadRequest.raise(Draw);
    if (AwgNumPadRequest.take(Create)) {
        Awg_OpenNumPad();
        AwgNumPadOpen = true;
    }
    AwgNumPadRequest.take(NoStep);
    if (AwgNumPadRequest.take(Draw) && Gui_WindowExists(PopupWindow)) {
        Awg_DrawNumPadValue(*param, line);
        ShownText = shown;
    }
}

// The popup opens with a parameter menu of an output, however it came to be shown, and closes when it is left.
void Awg_NumPadTrigger() {
    static bool open = false;
    const bool wanted = EditedParam().has_value();
    if (wanted != open) AwgNumPadRequest.raise(wanted ? PopupOpening : PopupStep::Close);
    open = wanted;
}

void Awg_RequestPopupsRedraw() {
    ShownText.clear();
    AwgPanelRequest.raise(Flags<AwgPanel>(AwgPanel::TitleOutput1) | AwgPanel::TitleOutput2 | AwgPanel::ParamsOutput1 |
                          AwgPanel::ParamsOutput2);
    Awg_RequestPanelRedraw();
    Awg_RequestPreview();
}
