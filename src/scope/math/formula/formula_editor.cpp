// The formula editor: a window over the waveform area with the formula and the grid of keywords, which the VARIABLE
// knob walks and the Select key appends; its side menus apply, shorten or clear the formula, and edit VAR1 and VAR2.
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/text.h"
#include "platform/kit/kit.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_control.h"
#include "scope/math/fft_settings.h"
#include "scope/math/formula/formula.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/screen_redraw.h"

namespace {

constexpr GrBox EditorBox{35, 50, 620, 310};
constexpr int BoxLeft = 105, BoxWidth = 505;
constexpr int LabelLeft = 10;
constexpr int GridHeight = 220;
constexpr int GridColumnWidth = 9, GridRowHeight = 22;
constexpr int KeywordBaseline = 16;  // of the first row, from the top of the grid
constexpr int LineHeight = 20;
constexpr int TextTop = 15;

constexpr GrColour Frame = Colour::DarkGrey;
constexpr GrColour GridBackground = Colour::GreyedText;
constexpr GrColour Enabled = Colour::Text;
constexpr GrColour Disabled = Colour::Grey;
constexpr GrColour Highlight = Rgb(0, 102, 204);

// The labels beside the grid, by their baselines in the one-line and in the two-line layout: each stands by the first
// row of keywords it names, Function between its two rows and Measurement in the middle of its four.
struct EditorLabel {
    const char* text;
    int oneLine, twoLines;
};
constexpr EditorLabel Title{N_("Expression"), 30, 42};
constexpr EditorLabel RowLabels[]{{N_("Source"), 56, 76},     {N_("Function"), 86, 106}, {N_("Variable"), 122, 142},
                                  {N_("Operator"), 144, 164}, {N_("Figure"), 166, 186},  {N_("Measurement"), 218, 238}};
constexpr EditorLabel Hint{N_("Press 'Select' when mathematics picked up by 'VARIABLE'."), 300, 300};
// Baselines of the formula's two lines inside the white text box.
constexpr int FirstLineBaseline = 16, SecondLineBaseline = 36;
// The top of a line of the interface font lies this far above its baseline.
constexpr int Ascent = 13;

struct Editor {
    BackedWindow window;
    GcId gc = GcId::None;
    bool open = false;
    bool dirty = false;           // the whole window is drawn again
    bool highlightMoved = false;  // only the selected keyword and the one selected before it
};
Editor FormulaEditor;

// The formulas the window edits: advanced math's, and those that applications add.
std::vector<FormulaEditorTarget> Targets{{SideMenu::MathExpressionEdit, Title.text, &FormulaTokens}};
const FormulaEditorTarget* Shown = &Targets.front();

// The target of the side menu shown, if it is one of the editor's.
const FormulaEditorTarget* WantedTarget() {
    if (Help_IsOpen()) return nullptr;
    const auto target = std::ranges::find(Targets, MenuState.side, &FormulaEditorTarget::menu);
    return target != Targets.end() ? &*target : nullptr;
}

bool EditorWanted() { return WantedTarget() != nullptr; }

// Where a keyword stands in the grid: its row, and its column counted in characters of 9 pixels.
int ColumnOf(TokenCode code) {
    const FormulaKeyword& keyword = FormulaKeywordTable[code];
    int column = keyword.slot;
    for (int before = code - 1; before >= 0 && FormulaKeywordTable[before].row == keyword.row; --before) {
        if (Expr_IsKeywordUnavailable(static_cast<TokenCode>(before))) {
            --column;
            continue;
        }
        column += static_cast<int>(FormulaKeywordTable[before].name.size());
    }
    return column;
}

void DrawText(DrawableId canvas, int x, int y, std::string_view text, GrColour ink, std::optional<GrColour> paper) {
    GrSetGCForeground(FormulaEditor.gc, ink);
    GrSetGCUseBackground(FormulaEditor.gc, paper.has_value());
    if (paper) GrSetGCBackground(FormulaEditor.gc, *paper);
    GrText(canvas, FormulaEditor.gc, x, y, text);
}

void Fill(DrawableId canvas, GrColour colour, GrBox box) {
    GrSetGCForeground(FormulaEditor.gc, colour);
    GrFillRect(canvas, FormulaEditor.gc, box.x, box.y, box.width, box.height);
}

// The formula in its white box, on one line or two.
void Expr_DrawFormulaText(DrawableId canvas) {
    const FormulaEdit& edit = *Shown->edit;
    const int textHeight = edit.twoLines ? 2 * LineHeight : LineHeight;
    Fill(canvas, Colour::White, {BoxLeft, TextTop, BoxWidth, textHeight});
    const auto [first, second] = Expr_FormulaLines(edit);
    DrawText(canvas, BoxLeft + 9, TextTop + FirstLineBaseline - Ascent, first, Colour::Black, std::nullopt);
    if (edit.twoLines)
        DrawText(canvas, BoxLeft + 9, TextTop + SecondLineBaseline - Ascent, second, Colour::Black, std::nullopt);
}

// The grid stands below the formula's one or two lines.
int GridTop(const FormulaEdit& edit) { return TextTop + (edit.twoLines ? 2 * LineHeight : LineHeight) + 5; }

// A keyword in its cell of the grid: grey when it may not follow, on the highlight when the knob has selected it.
void DrawKeyword(DrawableId canvas, const FormulaEdit& edit, int code) {
    const FormulaKeyword& keyword = FormulaKeywordTable[code];
    const bool selected = code == edit.selected;
    DrawText(canvas, BoxLeft + GridColumnWidth * ColumnOf(static_cast<TokenCode>(code)),
             GridTop(edit) + GridRowHeight * keyword.row + KeywordBaseline - Ascent, keyword.name,
             edit.enabled[code] || selected ? Enabled : Disabled, selected ? Highlight : GridBackground);
}

void Expr_DrawEditor() {
    const FormulaEdit& edit = *Shown->edit;
    const DrawableId canvas = FormulaEditor.window.canvas();

    Gui_DrawBevelBox(canvas, Frame, 0, 0, EditorBox.width, EditorBox.height);
    const auto label = [&](const EditorLabel& l) {
        DrawText(canvas, LabelLeft, (edit.twoLines ? l.twoLines : l.oneLine) - Ascent, Translate(l.text), Enabled,
                 std::nullopt);
    };
    label({Shown->title, Title.oneLine, Title.twoLines});
    for (const EditorLabel& row : RowLabels) label(row);
    label(Hint);

    Expr_DrawFormulaText(canvas);

    Fill(canvas, GridBackground, {BoxLeft, GridTop(edit), BoxWidth, GridHeight});
    for (int code = 0; code < KeywordCount; ++code) {
        if (!Expr_IsKeywordUnavailable(static_cast<TokenCode>(code))) DrawKeyword(canvas, edit, code);
    }
    FormulaEditor.window.show();
}

// A step of the knob: the keyword it left loses the highlight, the one it reached takes it.
void Expr_MoveHighlight() {
    const FormulaEdit& edit = *Shown->edit;
    const DrawableId canvas = FormulaEditor.window.canvas();
    for (const TokenCode code : {edit.previous, edit.selected}) {
        if (code < KeywordCount && !Expr_IsKeywordUnavailable(code)) DrawKeyword(canvas, edit, code);
    }
    FormulaEditor.window.show();
}

// An application's formula is read in by its own menu as it opens.
void Expr_OpenEditor(const FormulaEditorTarget& target) {
    Shown = &target;
    if (target.edit == &FormulaTokens)
        Expr_Tokenize(FormulaTokens, std::string_view(AdvancedMathSettings.formula.data()));
    if (FormulaEditor.gc == GcId::None) FormulaEditor.gc = GrNewGC();
    FormulaEditor.window.create(EditorBox);
    FormulaEditor.open = true;
    FormulaEditor.dirty = true;
    Hor_SetEditLed(true);
}

void Expr_CloseEditor() {
    FormulaEditor.window.destroy();
    FormulaEditor.open = false;
    Hor_SetEditLed(false);
    Disp_RequestPanelsRepaint();
    Disp_RequestPopupsHide();
    Gui_RequestScreenRedraw();
}

void Changed() {
    FormulaEditor.dirty = true;
    Menu_RequestSideItemRedraw(1);
}

void Append() {
    if (Expr_AppendKeyword(FormulaTokens, FormulaTokens.selected)) Changed();
}

void StepSelection(int count) {
    Expr_StepKeywordSelection(FormulaTokens, std::clamp(count, -1, 1));
    FormulaEditor.highlightMoved = true;
}

void LeaveEditor() { Menu_GoToSideMenu(SideMenu::MathExpression); }

// The formula of the editor becomes the applied one, and the one that "Recall" brings back.
void Expr_ApplyEditedFormula() {
    const std::string text = Expr_FormulaText(FormulaTokens);
    if (Expr_ApplyFormula(text) != FormulaApplyError::None) return;
    Expr_StoreFormula(text);
    Disp_RequestPanelsRepaint();
    LeaveEditor();
}

void Recall() {
    Expr_ReloadStoredFormula();
    Disp_RequestPanelsRepaint();
    LeaveEditor();
}

// VAR1 or VAR2 of advanced math, by the side menu that edits it.
ExprVariable& EditedVariable() {
    return AdvancedMathSettings.variables[MenuState.side == SideMenu::MathVariable2 ? 1 : 0];
}

constexpr int MantissaKey = 3, ExponentKey = 4;

// Eight characters: sign, two integer digits, point, four decimals. A negative zero has no sign to show and is padded
// with a zero instead.
std::string MantissaText(const ExprVariable& variable) {
    const float magnitude = std::abs(variable.mantissa);
    if (variable.negative && magnitude == 0.0f) return Format("%08.4f", 0.0);
    return Format("%c%07.4f", variable.negative ? '-' : '+', static_cast<double>(magnitude));
}

// The character of the mantissa text under the edited digit: the sign and the two integer digits, then past the point.
int MantissaCursor(const ExprVariable& variable) {
    constexpr int PointPosition = 3;
    return variable.digit < PointPosition ? variable.digit : variable.digit + 1;
}

// A variable on the key that opens it: "M 1.2345" over "E -3".
std::string VariableText(const ExprVariable& variable) {
    const float magnitude = std::abs(variable.mantissa);
    return Format("M %.4f\nE %d", variable.negative ? -magnitude : magnitude, variable.exponent);
}

void MoveDigit(int step) {
    Expr_MoveEditedDigit(EditedVariable(), step);
    Menu_SetKnobKey(MantissaKey);
    Menu_RequestSideItemRedraw(MantissaKey);
}

bool MantissaIdle() { return Menu_KnobKey() != MantissaKey; }

SideMenuDef VariableMenu(SideMenu id, const char* title) {
    return {.id = id,
            .title = title,
            .keys = {{
                {.label = "{left}", .greyed = MantissaIdle, .press = [] { MoveDigit(-1); }},
                {.label = "{right}", .greyed = MantissaIdle, .press = [] { MoveDigit(1); }},
                {.label = N_("Mantissa"),
                 .value = [] { return MantissaText(EditedVariable()); },
                 .valueField = false,
                 .valueCursor = [] { return MantissaCursor(EditedVariable()); },
                 .knob = [](int count) { Expr_StepNumberField(EditedVariable(), false, count); }},
                {.label = N_("Exponent"),
                 .value = [] { return std::to_string(EditedVariable().exponent); },
                 .knob = [](int count) { Expr_StepNumberField(EditedVariable(), true, count); }},
                GoBackKey(SideMenu::MathExpression, ExponentKey),
            }}};
}

}  // namespace

void Expr_ResetEditor() {
    Expr_ClearFormula(FormulaTokens);
    FormulaTokens.selected = Token::Ch1;
    Expr_CompileStoredFormula();
}

void Expr_WatchEditor() {
    if (Help_IsOpen()) return;
    const FormulaEditorTarget* wanted = WantedTarget();
    if (FormulaEditor.open && wanted != Shown) Expr_CloseEditor();
    if (wanted && !FormulaEditor.open) Expr_OpenEditor(*wanted);
}

void Expr_AddEditorTarget(const FormulaEditorTarget& target) {
    const FormulaEditorTarget* shown = Shown;
    const auto index = shown - Targets.data();
    Targets.push_back(target);
    Shown = &Targets[static_cast<std::size_t>(index)];
}

void Expr_RequestEditorRedraw() { FormulaEditor.dirty = true; }

void Expr_ServiceEditor() {
    if (!FormulaEditor.open) return;
    if (std::exchange(FormulaEditor.dirty, false)) {
        FormulaEditor.highlightMoved = false;
        Expr_DrawEditor();
    } else if (std::exchange(FormulaEditor.highlightMoved, false)) {
        Expr_MoveHighlight();
    }
}

// The help viewer stands over the editor without closing it.
void Expr_ServiceEditorClose() {
    if (Help_IsOpen()) return;
    if (FormulaEditor.open && !EditorWanted()) Expr_CloseEditor();
}

void Expr_RegisterMenus() {
    Menu_Register(SideMenuDef{
        .id = SideMenu::MathExpression,
        .title = N_("Advanced Math"),
        .keys = {{
            {.label = N_("Edit f(x)"), .opens = SideMenu::MathExpressionEdit},
            {.label = N_("VAR1"),
             .value = [] { return VariableText(AdvancedMathSettings.variables[0]); },
             .opens = SideMenu::MathVariable1,
             .knobKey = MantissaKey},
            {.label = N_("VAR2"),
             .value = [] { return VariableText(AdvancedMathSettings.variables[1]); },
             .opens = SideMenu::MathVariable2,
             .knobKey = MantissaKey},
            {.label = N_("Position"),
             .value = [] { return Math_PositionText(MathSettings.position); },
             .drawValue = Math_DrawPositionValue,
             .knob = Math_StepPosition},
            {.label = N_("Unit/div"),
             .value = Math_ScaleValueText,
             .drawValue = Math_DrawScaleValue,
             .knob = [](int count) { Expr_StepAdvScaleIndex(std::clamp(count, -1, 1)); }},
        }},
        .opened = Expr_CompileStoredFormula,
    });
    Menu_Register(SideMenuDef{
        .id = SideMenu::MathExpressionEdit,
        .title = N_("Edit f(x)"),
        .keys = {{
            {.label = N_("Apply"),
             .greyed = [] { return !Expr_IsComplete(FormulaTokens); },
             .press = Expr_ApplyEditedFormula},
            {.label = N_("Backspace"),
             .press =
                 [] {
                     Expr_DeleteLastKeyword(FormulaTokens);
                     Changed();
                 }},
            {.label = N_("Clear"),
             .press =
                 [] {
                     Expr_ClearFormula(FormulaTokens);
                     Changed();
                 }},
            {.label = N_("Recall"), .press = Recall},
            GoBackKey(SideMenu::MathExpression, ExponentKey),
        }},
        .knob = StepSelection,
        .select = Append,
        .editLed = true,
    });
    Menu_Register(VariableMenu(SideMenu::MathVariable1, N_("Variable 1")));
    Menu_Register(VariableMenu(SideMenu::MathVariable2, N_("Variable 2")));
}
