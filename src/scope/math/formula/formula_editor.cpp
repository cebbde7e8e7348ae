// The formula editor: a window over the waveform area with the formula and the grid of keywords, which the VARIABLE
// knob walks and the Select key appends; its side menus apply, shorten or clear the formula, and edit VAR1 and VAR2.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/text.h"
#include "platform/kit/kit.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/run_control.h"
#include "scope/math/fft_settings.h"
#include "scope/math/formula/formula.h"
#include "scope/math/formula/variable_menu.h"
#include "scope/math/math_menus.h"
#include "scope/math/math_settings.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_state.h"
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
constexpr GrColour Highlight = Colour::FrameOrange;  // the kit value 0xff0066cc (0xAABBGGRR)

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

// What the editor's service does on its next turn, in the order in which Expr_ServiceEditor serves it.
enum class EditorRedraw : std::uint16_t {
    Open = 0x01,
    Close = 0x02,  // after a formula is applied
    Text = 0x04,
    ResetTokens = 0x08,
    Highlight = 0x10,
    Append = 0x20,  // the keyword that Select picked, or only the redraw when none is to be appended
    Grid = 0x40,    // the labels and the keyword grid
};

// The formula's box and the keyword grid, for a formula on one line and for one on two.
struct EditorPanes {
    BackedWindow text, grid;
};
constexpr std::array<GrBox, 2> TextBoxes{
    {{BoxLeft, TextTop, BoxWidth, LineHeight}, {BoxLeft, TextTop, BoxWidth, 2 * LineHeight}}};
constexpr std::array<GrBox, 2> GridBoxes{{{BoxLeft, TextTop + LineHeight + 5, BoxWidth, GridHeight},
                                          {BoxLeft, TextTop + 2 * LineHeight + 5, BoxWidth, GridHeight}}};

struct Editor {
    BackedWindow window;
    std::array<EditorPanes, 2> panes;  // one line, two lines
    GcId gc = GcId::None;
    bool open = false;
    Flags<EditorRedraw> redraw;
    bool appendRequest = false;
    Flags<FormulaTarget> pending;  // opened on, not yet applied
};
Editor FormulaEditor;

std::string AdvancedMathFormula() {
    const auto& text = AdvancedMathSettings.formula;
    return {text.data(), ::strnlen(text.data(), text.size())};
}

// The formula of the editor becomes the applied one, and the one that "Recall" brings back.
bool ApplyAdvancedMath(const std::string& text) {
    if (Expr_ApplyFormula(text) != FormulaApplyError::None) return false;
    Expr_StoreFormula(text);
    Disp_RequestPanelsRepaint();
    return true;
}

// The formulas the window edits: advanced math's, and those that applications add.
std::vector<FormulaEditorTarget> Targets{{SideMenu::MathExpressionEdit, Title.text, &FormulaTokens,
                                          FormulaTarget::AdvancedMath, AdvancedMathFormula, ApplyAdvancedMath}};
const FormulaEditorTarget* Shown = &Targets.front();

// The target of the side menu shown, if it is one of the editor's.
const FormulaEditorTarget* WantedTarget() {
    const auto target = std::ranges::find(Targets, MenuState.side, &FormulaEditorTarget::menu);
    return target != Targets.end() ? &*target : nullptr;
}

void DrawText(DrawableId canvas, int x, int baseline, std::string_view text, GrColour ink,
              std::optional<GrColour> paper) {
    GrSetGCForeground(FormulaEditor.gc, ink);
    GrSetGCUseBackground(FormulaEditor.gc, paper.has_value());
    if (paper) GrSetGCBackground(FormulaEditor.gc, *paper);
    Gui_DrawText(canvas, FormulaEditor.gc, x, baseline, text, TextMode::Left);
}

void Fill(DrawableId canvas, GrColour colour, GrBox box) {
    GrSetGCForeground(FormulaEditor.gc, colour);
    GrFillRect(canvas, FormulaEditor.gc, box.x, box.y, box.width, box.height);
}

// The panes of the layout that the formula needs, and of the other one.
int LayoutOf(const FormulaEdit& edit) { return edit.text.twoLines ? 1 : 0; }
EditorPanes& ShownPanes(const FormulaEdit& edit) { return FormulaEditor.panes[LayoutOf(edit)]; }
EditorPanes& OtherPanes(const FormulaEdit& edit) { return FormulaEditor.panes[1 - LayoutOf(edit)]; }

// The formula in its white box, on one line or two.
void Expr_DrawFormulaText() {
    const FormulaEdit& edit = *Shown->edit;
    const BackedWindow& pane = ShownPanes(edit).text;
    if (edit.text.relayout) OtherPanes(edit).text.hide();
    const GrBox box = TextBoxes[LayoutOf(edit)];
    Fill(pane.canvas(), Colour::White, {0, 0, box.width, box.height});
    DrawText(pane.canvas(), 9, FirstLineBaseline, edit.text.line1, Colour::Black, std::nullopt);
    if (edit.text.twoLines)
        DrawText(pane.canvas(), 9, SecondLineBaseline, edit.text.line2, Colour::Black, std::nullopt);
    pane.show();
}

// A keyword at the column the grid recorded for it.
void PaintKeyword(DrawableId grid, const FormulaEdit& edit, TokenCode code, GrColour ink, GrColour paper) {
    const FormulaKeyword& keyword = FormulaKeywordTable[code];
    DrawText(grid, GridColumnWidth * edit.columns[code], GridRowHeight * keyword.row + KeywordBaseline, keyword.name,
             ink, paper);
}

// The frame and the labels, which move with the layout, are drawn when it changes; the grid every time.
void Expr_DrawEditor() {
    FormulaEdit& edit = *Shown->edit;
    const EditorPanes& panes = ShownPanes(edit);
    if (edit.text.relayout) {
        OtherPanes(edit).grid.hide();
        const DrawableId canvas = FormulaEditor.window.canvas();
        Gui_DrawBevelBox(canvas, Frame, 0, 0, EditorBox.width, EditorBox.height);
        const auto label = [&](const EditorLabel& l) {
            DrawText(canvas, LabelLeft, edit.text.twoLines ? l.twoLines : l.oneLine, Translate(l.text), Enabled,
                     std::nullopt);
        };
        label({Shown->title, Title.oneLine, Title.twoLines});
        for (const EditorLabel& row : RowLabels) label(row);
        label(Hint);
        FormulaEditor.window.show();
        edit.text.relayout = false;
    }

    const DrawableId grid = panes.grid.canvas();
    Gui_DrawStyleBox(grid, BoxStyle::DimGrey, 0, 0, BoxWidth, GridHeight);
    // Every keyword on the grid's paper, then the selected one, which the visit may have moved, on the highlight.
    Expr_UpdateAllowedKeywords(edit, [&](TokenCode code, bool enabled) {
        PaintKeyword(grid, edit, code, enabled ? Enabled : Disabled, GridBackground);
    });
    if (edit.selected < KeywordCount && !Expr_IsKeywordUnavailable(edit.selected))
        PaintKeyword(grid, edit, edit.selected, Enabled, Highlight);
    panes.grid.show();
}

// A step of the knob: the keyword it left loses the highlight, the one it reached takes it. Both are drawn in the
// light ink, whether or not the one left may follow.
void Expr_MoveHighlight() {
    const FormulaEdit& edit = *Shown->edit;
    const EditorPanes& panes = ShownPanes(edit);
    const auto paint = [&](TokenCode code, GrColour paper) {
        if (code < KeywordCount && !Expr_IsKeywordUnavailable(code))
            PaintKeyword(panes.grid.canvas(), edit, code, Enabled, paper);
    };
    paint(edit.previous, GridBackground);
    paint(edit.selected, Highlight);
    panes.grid.show();
}

// Reads the target's formula in, as the editor opens on it: a key that edits the formula afterwards, even in the same
// turn, edits what was read.
void ReadInTarget(const FormulaEditorTarget& target) {
    FormulaEditor.pending.clear();
    Expr_Tokenize(*target.edit, target.storedText());
    Expr_UpdateAllowedKeywords(*target.edit);
    FormulaEditor.pending.raise(target.bit);
}

// Makes the window with its four panes, which its first drawing shows.
void Expr_OpenEditor(const FormulaEditorTarget& /*target*/) {
    Hor_SetEditLed(true);
    KnobEditorShown = true;
    if (FormulaEditor.gc == GcId::None) FormulaEditor.gc = GrNewGC();
    FormulaEditor.window.create(EditorBox);
    Gui_DrawBevelBox(FormulaEditor.window.canvas(), Frame, 0, 0, EditorBox.width, EditorBox.height);
    FormulaEditor.window.show();
    for (int layout = 0; layout < 2; ++layout) {
        for (auto [pane, box] : {std::pair{&FormulaEditor.panes[layout].text, TextBoxes[layout]},
                                 std::pair{&FormulaEditor.panes[layout].grid, GridBoxes[layout]}}) {
            pane->create(box, FormulaEditor.window.window());
            Fill(pane->canvas(), Frame, {0, 0, box.width, box.height});
        }
    }
}

// After a formula is applied the window goes at once, while the editor stays open until its menu is left; when the
// menu is left, it closes.
enum class EditorClose { AfterApply, MenuLeft };

void DestroyWindows() {
    for (EditorPanes& panes : FormulaEditor.panes) {
        panes.text.destroy();
        panes.grid.destroy();
    }
    FormulaEditor.window.destroy();
}

void Expr_CloseEditor(EditorClose form) {
    if (form == EditorClose::AfterApply) {
        if (!FormulaEditor.redraw.take(EditorRedraw::Close)) return;
    } else {
        FormulaEditor.open = false;
        Disp_RequestPopupsHide();
    }
    DestroyWindows();
    KnobEditorShown = false;
    Shown->edit->text.relayout = false;
    Hor_SetEditLed(false);
    Gui_RequestScreenRedraw(ScreenRedraw::WithoutDialogs);
}

// The shown formula's list emptied, with nothing to append, to be read in again and drawn.
void Expr_ResetTokenList() {
    Expr_EmptyTokenList(*Shown->edit);
    FormulaEditor.appendRequest = false;
    Expr_RequestEditorRedraw();
}

void AppendSelectedKeyword(bool append) { Expr_AppendKeyword(*Shown->edit, append); }

void StepSelection(int count) { Expr_StepKeywordSelection(FormulaTokens, std::clamp(count, -1, 1)); }

void LeaveEditor() { Menu_GoToSideMenu(SideMenu::MathExpression); }

void Recall() {
    Expr_ReloadStoredFormula();
    Disp_RequestPanelsRepaint();
    LeaveEditor();
}

// VAR1 or VAR2 of advanced math, by the side menu that edits it.
ExprVariable& VariableOf(SideMenu menu) {
    return AdvancedMathSettings.variables[menu == SideMenu::MathVariable2 ? 1 : 0];
}

constexpr int MantissaKey = VariableMantissaKey, ExponentKey = VariableExponentKey;
constexpr int ApplyKey = 1, BackspaceKey = 2, ClearKey = 3, RecallKey = 4;
constexpr int DigitLeftKey = 1, DigitRightKey = 2;

bool MantissaIdle() { return Menu_KnobKey() != MantissaKey; }

}  // namespace

SideMenuDef Expr_VariableMenu(SideMenu id, const char* title, VariableOfMenu variable, VariableKeyHandler press,
                              MenuItemRecord back) {
    const auto key = [id, press](int which) { return [id, press, which] { press(id, which); }; };
    const auto edited = [id, variable]() -> ExprVariable& { return variable(id); };
    return {.id = id,
            .title = title,
            .keys = {{
                {.label = "{left}", .greyed = MantissaIdle, .press = key(DigitLeftKey)},
                {.label = "{right}", .greyed = MantissaIdle, .press = key(DigitRightKey)},
                {.label = N_("Mantissa"),
                 .value = [edited] { return Expr_MantissaText(edited()); },
                 .valueField = false,
                 .valueCursor = [edited] { return Expr_MantissaCursor(edited()); },
                 .press = key(MantissaKey),
                 .knob = [edited](int count) { Expr_StepNumberField(edited(), false, count); }},
                {.label = N_("Exponent"),
                 .value = [edited] { return std::to_string(edited().exponent); },
                 .press = key(ExponentKey),
                 .knob = [edited](int count) { Expr_StepNumberField(edited(), true, count); }},
                std::move(back),
            }}};
}

void Expr_FormulaMenuKey(int key) {
    switch (key) {
    case ApplyKey:
        if (Expr_ApplyEditedFormula()) LeaveEditor();
        return;
    case BackspaceKey: return Expr_DeleteLastKeyword(FormulaTokens);
    case ClearKey: return Expr_ClearFormula(FormulaTokens);
    case RecallKey: return Recall();
    default: return;
    }
}

void Expr_VarMenuKey(SideMenu menu, int key) { Expr_PressVariableKey(VariableOf(menu), key); }

void Expr_PressVariableKey(ExprVariable& variable, int key) {
    switch (key) {
    case DigitLeftKey:
    case DigitRightKey:
        if (Menu_KnobKey() != MantissaKey) return;
        Expr_MoveEditedDigit(variable, key == DigitLeftKey ? -1 : 1);
        Menu_RequestSideItemRedraw(MantissaKey);
        return;
    case MantissaKey:
    case ExponentKey:
        variable.exponentSelected = key == ExponentKey;
        Menu_SetKnobKey(key);
        for (int redrawn : {MantissaKey, ExponentKey}) Menu_RequestSideItemRedraw(redrawn);
        return;
    default: return;
    }
}

// Eight characters: sign, two integer digits, point, four decimals. A negative zero has no sign to show and is padded
// with a zero instead.
std::string Expr_MantissaText(const ExprVariable& variable) {
    const float magnitude = std::abs(variable.mantissa);
    if (variable.negative && magnitude == 0.0f) return Format("%08.4f", 0.0);
    return Format("%c%07.4f", variable.negative ? '-' : '+', static_cast<double>(magnitude));
}

// The sign and the two integer digits, then the digits past the point.
int Expr_MantissaCursor(const ExprVariable& variable) {
    constexpr int PointPosition = 3;
    return variable.digit < PointPosition ? variable.digit : variable.digit + 1;
}

std::string Expr_VariableText(const ExprVariable& variable) {
    const float magnitude = std::abs(variable.mantissa);
    return Format("M %.4f\nE %d", variable.negative ? -magnitude : magnitude, variable.exponent);
}

void Expr_ResetEditor() {
    Expr_ClearFormula(FormulaTokens);
    FormulaTokens.selected = Token::Ch1;
    Expr_CompileStoredFormula();
}

// The window follows the menus: it opens on a target's side menu unless a formula was just applied, and closes when
// that menu is left. The help viewer stands over it without opening or closing it.
void Expr_WatchEditor() {
    if (Help_IsOpen()) return;
    const FormulaEditorTarget* wanted = WantedTarget();
    const bool shouldBeOpen =
        wanted && !FormulaEditor.redraw.test(EditorRedraw::Close) && (!FormulaEditor.open || wanted == Shown);
    if (shouldBeOpen && !FormulaEditor.open) {
        Shown = wanted;
        FormulaEditor.open = true;
        Expr_ResetTokenList();
        ReadInTarget(*Shown);
        FormulaEditor.redraw.raise(EditorRedraw::Open | EditorRedraw::Text);
    } else if (!shouldBeOpen && FormulaEditor.open) {
        Expr_CloseEditor(EditorClose::MenuLeft);
        Disp_RequestPanelsRepaint();
    }
}

void Expr_AddEditorTarget(const FormulaEditorTarget& target) {
    const FormulaEditorTarget* shown = Shown;
    const auto index = shown - Targets.data();
    Targets.push_back(target);
    Shown = &Targets[static_cast<std::size_t>(index)];
}

void Expr_RequestEditorRedraw() { FormulaEditor.redraw.raise(EditorRedraw::Text | EditorRedraw::Grid); }

void Expr_RequestHighlightMove() { FormulaEditor.redraw.raise(EditorRedraw::Highlight); }

void Expr_RequestKeywordAppend(FormulaEdit& edit) {
    if (!FormulaEditor.open || Shown->edit != &edit) {
        Expr_AppendKeyword(edit, true);
        return;
    }
    FormulaEditor.appendRequest = true;
    FormulaEditor.redraw.raise(EditorRedraw::Append);
}

bool Expr_ApplyEditedFormula() {
    // The keys of a target's menu edit that target, whether or not the window has read it in yet; a target left
    // before without an apply is no longer pending, so that its abandoned edit is not applied with this one.
    if (const FormulaEditorTarget* keyed = WantedTarget(); keyed && !FormulaEditor.pending.test(keyed->bit)) {
        FormulaEditor.pending.clear();
        FormulaEditor.pending.raise(keyed->bit);
    }
    bool applied = true;
    for (const FormulaEditorTarget& target : Targets) {
        if (!FormulaEditor.pending.test(target.bit)) continue;
        FormulaEdit& edit = *target.edit;
        if (!Expr_IsComplete(edit) || !target.apply(Expr_FormulaText(edit))) {
            applied = false;
            continue;
        }
        // What the edit was in the middle of (a number, a measurement's arguments) and its layout start afresh.
        edit.number = {};
        edit.measure = {};
        edit.text.width = FormulaCharWidth;
        Expr_FormulaApplied(target.bit);
    }
    return applied;
}

void Expr_FormulaApplied(FormulaTarget target) {
    if (FormulaEditor.pending.take(target) && FormulaEditor.open) FormulaEditor.redraw.raise(EditorRedraw::Close);
}

void Expr_ServiceEditor() {
    if (!FormulaEditor.open) return;
    Flags<EditorRedraw>& redraw = FormulaEditor.redraw;
    if (redraw.take(EditorRedraw::Open)) Expr_OpenEditor(*Shown);
    if (!FormulaEditor.window.exists()) return;  // closed after an apply
    if (redraw.take(EditorRedraw::Append)) AppendSelectedKeyword(std::exchange(FormulaEditor.appendRequest, false));
    if (redraw.take(EditorRedraw::Text)) Expr_DrawFormulaText();
    if (redraw.take(EditorRedraw::Grid)) {
        redraw.clear(EditorRedraw::Highlight);  // the grid draws the highlight where it stands
        Expr_DrawEditor();
    }
    if (redraw.take(EditorRedraw::Highlight)) Expr_MoveHighlight();
}

// The window goes once a formula is applied, whatever the menu does next.
void Expr_ServiceEditorClose() {
    if (Help_IsOpen()) return;
    Expr_CloseEditor(EditorClose::AfterApply);
}

void Expr_RegisterMenus() {
    Menu_Register(SideMenuDef{
        .id = SideMenu::MathExpression,
        .title = N_("Advanced Math"),
        .keys = {{
            {.label = N_("Edit f(x)"), .opens = SideMenu::MathExpressionEdit},
            {.label = N_("VAR1"),
             .value = [] { return Expr_VariableText(AdvancedMathSettings.variables[0]); },
             .opens = SideMenu::MathVariable1,
             .knobKey = MantissaKey},
            {.label = N_("VAR2"),
             .value = [] { return Expr_VariableText(AdvancedMathSettings.variables[1]); },
             .opens = SideMenu::MathVariable2,
             .knobKey = MantissaKey},
            {.label = N_("Position"),
             .value = [] { return Math_PositionText(MathSettings.position); },
             .drawValue = Math_PaintPositionItem,
             .knob = Math_StepPosition},
            {.label = N_("Unit/div"),
             .value = Math_ScaleValueText,
             .drawValue = Math_PaintScaleItem,
             .knob = Math_StepScale},
        }},
    });
    Menu_Register(SideMenuDef{
        .id = SideMenu::MathExpressionEdit,
        .title = N_("Edit f(x)"),
        .keys = {{
            {.label = N_("Apply"),
             .greyed = [] { return !Expr_IsComplete(FormulaTokens); },
             .press = [] { Expr_FormulaMenuKey(ApplyKey); }},
            {.label = N_("Backspace"), .press = [] { Expr_FormulaMenuKey(BackspaceKey); }},
            {.label = N_("Clear"), .press = [] { Expr_FormulaMenuKey(ClearKey); }},
            {.label = N_("Recall"), .press = [] { Expr_FormulaMenuKey(RecallKey); }},
            GoBackKey(SideMenu::MathExpression, ExponentKey),
        }},
        .knob = StepSelection,
        .select = [] { Expr_RequestKeywordAppend(FormulaTokens); },
        .editLed = true,
    });
    for (const auto& [menu, title] :
         {std::pair{SideMenu::MathVariable1, N_("Variable 1")}, std::pair{SideMenu::MathVariable2, N_("Variable 2")}}) {
        Menu_Register(Expr_VariableMenu(menu, title, VariableOf, Expr_VarMenuKey,
                                        GoBackKey(SideMenu::MathExpression, ExponentKey)));
    }
}
