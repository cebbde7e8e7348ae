// The label editor of the digital channels, the bus and the analog views: a label menu (the target, a preset, the
// tag's switch), an entry menu, and the full-screen editor that lists every label, shows the text being entered and
// offers the characters on a pad whose highlighted character the VARIABLE knob moves.
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "base/text.h"
#include "platform/kit/font.h"
#include "scope/cursor/cursor.h"
#include "scope/display/interface_colours.h"
#include "scope/display/label_names.h"
#include "scope/display/overlay/refresh.h"
#include "scope/display/redraw.h"
#include "scope/hw/presence.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/menus/save_menus.h"
#include "scope/storage/setup/la_settings.h"
#include "scope/ui/backed_window.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/message_box.h"
#include "scope/ui/screen_redraw.h"
#include "scope/ui/source_tags.h"

namespace {

constexpr int MostEntry = 8;
constexpr int PadCharacters = static_cast<int>(LabelCharacterSet.size());  // 65
constexpr std::array<int, 3> PadRowLengths{26, 26, 13};

// The editor's sizes, set once when the interface starts (Label_InitEditorGeometry).
struct LabelEditorGeometry {
    std::int16_t listWidth = 0;  // the part of a list row that the names and labels take
    std::int16_t listHeight = 0;
    std::int16_t frameWidth = 0;   // of the title and body frames
    std::int16_t frameHeight = 0;  // of the body frame
    std::int16_t padRow = 0;       // the pad lies this many rows of the list's pitch below the screen's pad line
};
LabelEditorGeometry EditorGeometry;

// The editor's windows: the title frame with the entry row, above the body frame with the header row, the list in its
// frame and the character pad. Each child lies at its place in its parent.
enum class Pane : std::uint8_t { TitleFrame, EntryRow, BodyFrame, ListFrame, HeaderRow, List, Pad };
constexpr int PaneCount = 7;
constexpr int PadWidth = 248, PadHeight = 53;
constexpr int RowPitch = 16, TextRise = 13, BadgeDrop = 2, ListRows = 15;

struct PaneDef {
    std::optional<Pane> parent;  // the root when none
    GrColour bevel;              // of the raised box over the whole window, or of the plain ground of one without
    bool bevelled = true;
};
constexpr std::array<PaneDef, PaneCount> PaneDefs{{
    {std::nullopt, Colour::Grey},
    {Pane::TitleFrame, Colour::DarkGrey},
    {std::nullopt, Colour::Grey},
    {Pane::BodyFrame, Colour::DarkGrey},
    {Pane::BodyFrame, Colour::DarkGrey},
    {Pane::ListFrame, Colour::Grey, false},
    {Pane::BodyFrame, Colour::PanelDark},
}};

GrBox PaneBox(Pane pane) {
    const LabelEditorGeometry& g = EditorGeometry;
    switch (pane) {
    case Pane::TitleFrame: return {25, 4, g.frameWidth, 33};
    case Pane::EntryRow: return {5, 5, 480, 24};
    case Pane::BodyFrame: return {25, 43, g.frameWidth, g.frameHeight};
    case Pane::ListFrame: return {5, 30, 619, 251};
    case Pane::HeaderRow: return {5, 5, 619, 23};
    case Pane::List: return {6, 5, 608, g.listHeight};
    case Pane::Pad: return {5, g.listHeight + 45, PadWidth, PadHeight};
    }
    return {};
}

constexpr std::array<int, 2> NameColumns{24, 336}, LabelColumns{136, 448};
constexpr int EntryTextX = 56, EntryHeadX = 8, TextY = 17;

constexpr GrColour FrameColour = Colour::Grey;      // the title and body frames
constexpr GrColour InsetColour = Colour::DarkGrey;  // the rows and the list set into them
constexpr GrColour EvenRow = Colour::Grey, OddRow = Rgb(77, 77, 77);
constexpr GrColour EntryInk = Colour::Text;
constexpr GrColour PadColour = Colour::PanelDark;
constexpr GrColour Highlight = Colour::FrameOrange;
constexpr GrColour Ink = Colour::White, HeaderInk = Colour::Black;

// What the editor's services do in the next turns: the open request becomes a paint of the editor and of the entry
// row; the editor's paint asks for the pad's.
enum class LabelRequest : std::uint8_t {
    Open = 0x01,
    PaintEditor = 0x02,
    ClearEntryRow = 0x04,
    PaintPad = 0x08,
    Close = 0x10,
};

struct LabelEditorState {
    bool open = false;     // an entry menu is open
    bool context = false;  // the requested bottom menu is the digital menu or a bus menu
    bool views = false;    // the analog views' editor
    bool pending = false;  // one opening stores at most once
    Flags<LabelRequest> requests;
    std::string entry;
    int highlighted = 0;                        // in LabelCharacterSet
    int previous = 0;                           // the character highlighted on the pad now
    BottomMenu savedBottom = BottomMenu::None;  // where the editor was opened from
    SideMenu savedSide = SideMenu::None;
};
LabelEditorState Editor;
std::array<BackedWindow, PaneCount> EditorPanes;

BackedWindow& PaneWindow(Pane pane) { return EditorPanes[static_cast<std::size_t>(pane)]; }

LaSettingsRecord& La() { return LaSettingsBlock; }

// The bus menus, whose label menu edits the bus's label.
bool IsBusMenu(BottomMenu menu) { return menu >= BottomMenu::Bus1Uart && menu <= BottomMenu::Bus2Lin; }
bool BusContext() { return IsBusMenu(MenuState.bottom); }

int DigitalTarget() { return std::clamp<int>(La().labelChannel, 0, std::max(LaChannelCount.load(), 1) - 1); }
int ViewTarget() { return La().labelView % AnalogViewCount; }

// The shown flag of the label menu's target.
std::uint8_t& ShownFlag(bool views) {
    if (views) return LabelShownFlags(ShownLabel::FirstAnalogView + ViewTarget());
    if (BusContext()) return LabelShownFlags(ShownLabel::Bus);
    return LabelShownFlags(ShownLabel::FirstDigital + DigitalTarget());
}

// The preset list's row, kept with the settings.
std::uint8_t& PresetOf(bool views) { return views ? La().viewLabelPreset[0] : La().labelPreset[0]; }

void RaiseTags(bool views) {
    OverlayRefreshBits.raise(views          ? OverlayRefresh::AnalogViewLabels
                             : BusContext() ? OverlayRefresh::BusLabel
                                            : OverlayRefresh::DigitalLabels);
}

// ---- Painting

void Fill(Pane pane, GrBox box, GrColour colour) { Gui_FillBox(PaneWindow(pane).canvas(), colour, box); }
void Text(Pane pane, int x, int y, std::string_view text, GrColour colour) {
    GrSetGCForeground(Gui_GcDraw2, colour);
    Gui_DrawText(PaneWindow(pane).canvas(), Gui_GcDraw2, x, y, text, TextMode::Uncut);
}
void Show(Pane pane) { PaneWindow(pane).show(); }

// A window of the editor with its raised box, or the list with its ground, when it is missing.
void MakePane(Pane pane) {
    BackedWindow& window = PaneWindow(pane);
    if (window.exists()) return;
    const PaneDef& def = PaneDefs[static_cast<std::size_t>(pane)];
    const GrBox box = PaneBox(pane);
    window.create(box, def.parent ? PaneWindow(*def.parent).window() : DrawableId::Root);
    if (def.bevelled)
        Gui_DrawBevelBox(window.canvas(), def.bevel, 0, 0, box.width, box.height);
    else
        Gui_FillBox(window.canvas(), def.bevel, {0, 0, box.width, box.height});
    window.show();
}

// The list's places: two to a row, the digital channels first, then the bus, A1 and A2, each named by its badge.
struct Place {
    std::function<void(DrawableId, int x, int y)> badge;
    const LabelRecord* label;
};
std::vector<Place> Places() {
    std::vector<Place> places;
    for (int n = 0; n < LaChannelCount; ++n)
        places.push_back({[n](DrawableId drawable, int x, int y) { Gui_DrawDigitalLabelTag(drawable, n, x, y); },
                          &DigitalLabelTable[n]});
    places.push_back({Gui_DrawBusMarker, &DigitalLabelTable[BusLabel]});
    if (LaChannelCount > 0) {
        for (int view = 0; view < AnalogViewCount; ++view)
            places.push_back({[view](DrawableId drawable, int x, int y) { Gui_DrawLabelMarker(drawable, view, x, y); },
                              &AnalogViewLabelTable[static_cast<std::size_t>(view)]});
    }
    return places;
}

// The place of the label being edited.
int TargetPlace() {
    if (Editor.views) return LaChannelCount + 1 + ViewTarget();
    if (BusContext()) return LaChannelCount;
    return DigitalTarget();
}

// Column c (from 1) of row r of the pad.
GrXy PadPlace(int index) {
    int row = 0;
    while (row < 2 && index >= PadRowLengths[static_cast<std::size_t>(row)]) index -= PadRowLengths[row++];
    return {9 * (index + 1) - 1, RowPitch * (row + 1)};
}

// One character on its cell of the pad's ground or of the highlight.
void PaintPadCharacter(int index, bool highlighted) {
    const GrXy at = PadPlace(index);
    Fill(Pane::Pad, {at.x, at.y - TextRise, CellWidth, RowPitch}, highlighted ? Highlight : PadColour);
    Text(Pane::Pad, at.x, at.y, LabelCharacterSet.substr(static_cast<std::size_t>(index), 1), Ink);
}

// The entry row's cells from x 8 on, blank: 58 of them.
void BlankEntryRow() {
    constexpr int EntryCells = 58;
    Fill(Pane::EntryRow, {EntryHeadX, TextY - TextRise, EntryCells * CellWidth, RowPitch}, InsetColour);
}

// The cursor block in the cell after the entry.
void PaintEntryCursor() {
    const int cursor = (static_cast<int>(Editor.entry.size()) + 7) * CellWidth;
    Fill(Pane::EntryRow, {cursor, TextY - TextRise, CellWidth, RowPitch}, Highlight);
}

// The head, the text entered so far and the cursor block after it.
void PaintEntryRow() {
    BlankEntryRow();
    Text(Pane::EntryRow, EntryHeadX, TextY, Translate(N_("Name:")), EntryInk);
    Text(Pane::EntryRow, EntryTextX, TextY, Editor.entry, EntryInk);
    PaintEntryCursor();
}

// The windows of the editor that are missing, but the pad; the list while an entry menu is open.
void Label_CreateEditorWindows() {
    for (const Pane pane : {Pane::TitleFrame, Pane::EntryRow, Pane::BodyFrame, Pane::ListFrame, Pane::HeaderRow})
        MakePane(pane);
    if (Editor.open) MakePane(Pane::List);
}

void Label_DrawListStripes() {
    if (!PaneWindow(Pane::List).exists()) return;
    const GrBox list = PaneBox(Pane::List);
    for (int row = 0; row < ListRows; ++row)
        Fill(Pane::List, {0, RowPitch * row, list.width, RowPitch}, row % 2 ? OddRow : EvenRow);
}

void Label_ClearEntryRow() {
    Label_CreateEditorWindows();
    BlankEntryRow();
    Show(Pane::EntryRow);
}

// The list of every label, the target's marked, under the column heads; the pad follows.
void Label_DrawEditor() {
    Label_CreateEditorWindows();
    Label_DrawListStripes();
    for (int column = 0; column < 2; ++column) {
        Text(Pane::HeaderRow, column ? 320 : 8, TextY, Translate(N_("FileName")), HeaderInk);
        Text(Pane::HeaderRow, LabelColumns[static_cast<std::size_t>(column)], TextY, Translate(N_("Label Name:")),
             HeaderInk);
    }
    Text(Pane::HeaderRow, 304, TextY, "|", HeaderInk);
    Show(Pane::HeaderRow);
    // The files are the labels' record; what was copied onto them since is listed too.
    Label_ReadDigitalWaveLabels();
    Label_ReadDigitalLabels();
    if (!PaneWindow(Pane::List).exists()) return;
    const std::vector<Place> places = Places();
    for (std::size_t p = 0; p < places.size(); ++p) {
        const int top = RowPitch * static_cast<int>(p / 2);
        const int x = LabelColumns[p % 2];
        // The target's text stands on orange; without a text, three blanks do.
        if (static_cast<int>(p) == TargetPlace()) {
            constexpr int BlankCells = 3;
            const int cells = places[p].label->empty() ? BlankCells : GrTextCells(places[p].label->text());
            Fill(Pane::List, {x, top, CellWidth * cells, RowPitch}, Highlight);
        }
        places[p].badge(PaneWindow(Pane::List).canvas(), NameColumns[p % 2], top + BadgeDrop);
        Text(Pane::List, x, top + TextRise, places[p].label->text(), Ink);
    }
    Show(Pane::List);
    Editor.requests.raise(LabelRequest::PaintPad);
}

// The entry row and the pad, with its first character highlighted.
void Label_DrawCharacterPad() {
    Label_CreateEditorWindows();
    MakePane(Pane::Pad);
    PaintEntryRow();
    Show(Pane::EntryRow);
    for (int i = 0; i < PadCharacters; ++i) PaintPadCharacter(i, i == 0);
    Editor.highlighted = Editor.previous = 0;
    Show(Pane::Pad);
}

void RepaintEntryRow() {
    if (!PaneWindow(Pane::EntryRow).exists()) return;
    PaintEntryRow();
    Show(Pane::EntryRow);
}

// The keys of the label menu and of the keypad menu.
namespace LabelKey {
constexpr int Target = 1, Preset = 2, Edit = 3, Display = 4, Back = 5;
}
namespace KeypadKey {
constexpr int Enter = 1, BackSpace = 2, Save = 4, Cancel = 5;
}

SideMenu LabelMenuOf(bool views) { return views ? SideMenu::AnalogViewEditLabel : SideMenu::DigitalEditLabel; }
SideMenu KeypadMenuOf(bool views) { return views ? SideMenu::AnalogViewLabelKeypad : SideMenu::DigitalLabelKeypad; }

// ---- The entry

void Open(bool views) {
    Menu_RequestListClose();
    Editor = {.open = true,
              .context = true,
              .views = views,
              .pending = true,
              .requests = LabelRequest::Open,
              .savedBottom = MenuState.bottom,
              .savedSide = LabelMenuOf(views)};
    // The preset comes into the entry once, as the editor opens: a repaint keeps what was typed since.
    Editor.entry = std::string(LabelPresets[static_cast<std::size_t>(PresetOf(views)) % LabelPresets.size()]);
}

// Back to the label menu, which the key opens: every panel is painted again, the cursor bars and the search result
// with them, and the windows go in the next turn. The requests are raised on top of what is pending, so that no other
// request is lost.
void CloseEditor() {
    if (Editor.open) {
        Disp_RequestPanelsRepaint();
        Disp_RequestAllPanelsPaint();
    }
    Label_RequestEditorClose();
}

void Label_CloseDigitalEditor() { CloseEditor(); }
void Label_CloseAnalogViewEditor() { CloseEditor(); }

// The highlighted character at the end of the entry, which holds up to eight.
void Label_AppendCharacter() {
    if (static_cast<int>(Editor.entry.size()) >= MostEntry) return;
    Editor.entry += LabelCharacterSet[static_cast<std::size_t>(Editor.highlighted)];
    RepaintEntryRow();
}

void Label_DeleteCharacter() {
    if (Editor.entry.empty()) return;
    Editor.entry.pop_back();
    RepaintEntryRow();
}

// Stores the entry into the label being edited and its file: 0 when stored, or when this opening stored already
// (a second store writes nothing), -1 when the entry is empty.
constexpr int Stored = 0, EntryEmpty = -1;

int StoreEntry(bool views) {
    if (Editor.entry.empty()) return EntryEmpty;
    if (!std::exchange(Editor.pending, false)) return Stored;
    if (views)
        Label_WriteAnalogView(ViewTarget(), Editor.entry);
    else
        Label_WriteDigital(BusContext() ? BusLabel : DigitalTarget(), Editor.entry);
    return Stored;
}

int Label_StoreDigitalLabel() { return StoreEntry(false); }
int Label_StoreAnalogViewLabel() { return StoreEntry(true); }

void SaveKey(bool views) {
    const int result = views ? Label_StoreAnalogViewLabel() : Label_StoreDigitalLabel();
    if (result == EntryEmpty) return Msg_Show(Message::EditFileNameFirst);
    ShownFlag(views) = 1;
    (views ? La().viewLabelShownKey : La().labelShownKey) = 1;
    RaiseTags(views);
    // The cursor bar of the window is built anew over the label that appeared.
    Panel_RequestCursorBarRebuild();
    views ? Label_CloseAnalogViewEditor() : Label_CloseDigitalEditor();
}

// ---- The menus

// A list key's press pulls its list up or takes it down, and hands the knob on as any list key does.
void ToggleList(int key) {
    Menu_ToggleSideList(key);
    Menu_AssignKnobForListKey(key);
}

// The target key: the channel list (a bus menu's label menu has the bus alone), or the other analog view. The Display
// key then tells the target's shown flag.
void PressTargetKey(bool views) {
    if (views) {
        La().labelView = static_cast<std::uint8_t>(1 - ViewTarget());
        La().viewLabelShownKey = ShownFlag(true);
    } else {
        if (!BusContext()) ToggleList(LabelKey::Target);
        La().labelShownKey = ShownFlag(false);
    }
    Menu_RequestSideItemRedraw(LabelKey::Display);
}

// Back to the menu that the label menu was opened from; under a bus's menu there is none.
void GoBackFromLabelMenu(bool views) {
    if (!views && BusContext()) return;
    if (Menu_IsListShown()) Menu_RequestListClose();
    Menu_GoToSideMenu(views ? SideMenu::DigitalAnalogView : SideMenu::DigitalChannels);
}

void ToggleShown(bool views) {
    std::uint8_t& shown = ShownFlag(views);
    shown = shown ? 0 : 1;
    RaiseTags(views);
    // The switch moves on to the next channel, as the channel menu's does.
    if (!views && !BusContext() && DigitalTarget() < LaChannelCount - 1) La().labelChannel = DigitalTarget() + 1;
    (views ? La().viewLabelShownKey : La().labelShownKey) = ShownFlag(views);
    Panel_RequestCursorBarRebuild();
    if (Menu_IsListShown()) Menu_RequestListRedraw();
    if (!views) Menu_RequestSideItemRedraw(LabelKey::Target);
    Menu_RequestSideItemRedraw(LabelKey::Display);
}

// The target of the digital label menu shows its label, if it has one, under its mark: the bus's arrow or the
// channel's source box, which stands alone in the middle of the key while there is no label.
const LabelRecord& TargetLabel() {
    return DigitalLabelTable[static_cast<std::size_t>(BusContext() ? BusLabel : DigitalTarget())];
}

std::string TargetLabelText() {
    const LabelRecord& label = TargetLabel();
    return label.empty() ? Menu_SourceBoxRoom() : std::string(label.text());
}

constexpr int MarkX = 55, MarkAloneY = 41, BoxAboveLabelY = 30, ArrowAboveLabelY = 32;

void DrawTargetMark(const MenuCanvas& key) {
    const bool labelled = !TargetLabel().empty();
    if (BusContext())
        return Gui_DrawBusMarker(key.drawable, key.x + MarkX, key.y + (labelled ? ArrowAboveLabelY : MarkAloneY));
    Gui_DrawSourceBox(key.drawable, DigitalTarget(), key.x + MarkX, key.y + (labelled ? BoxAboveLabelY : MarkAloneY),
                      GreyedIf(key.greyed));
}

// The analog waveform's label, as the digital channel's: its text under the waveform's marker, or the marker alone.
const LabelRecord& ViewLabel() { return AnalogViewLabelTable[static_cast<std::size_t>(ViewTarget())]; }

void DrawViewMark(const MenuCanvas& key) {
    const bool labelled = !ViewLabel().empty();
    Gui_DrawLabelMarker(key.drawable, ViewTarget(), key.x + MarkX, key.y + (labelled ? ArrowAboveLabelY : MarkAloneY));
}

MenuItemRecord TargetKey(SideMenu id, bool views) {
    const auto press = [id] { Label_EditorMenuKey(id, LabelKey::Target); };
    if (views)
        return {.label = N_("Select"),
                .value = [] { return ViewLabel().empty() ? Menu_SourceBoxRoom() : std::string(ViewLabel().text()); },
                .valueField = [] { return !ViewLabel().empty(); },
                .draw = DrawViewMark,
                .press = press};
    return {.label = N_("Select"),
            .value = TargetLabelText,
            .valueField = [] { return !TargetLabel().empty(); },
            .draw = DrawTargetMark,
            .press = press,
            .list = {.count = [] { return BusContext() ? 0 : LaChannelCount.load(); },
                     .index = DigitalTarget,
                     .text = [](int row) { return Format("D%d", row); }}};
}

// The knob moves the open list one entry a turn: the target channel, whose shown flag the Display key then tells, or
// the preset. The analog-view menu's target is a key, not a list.
void StepLabelMenuList(bool views, int count) {
    switch (Menu_ListKey()) {
    case LabelKey::Target:
        if (Menu_TurnOpenList(LabelKey::Target, count,
                              [](int row) { La().labelChannel = static_cast<std::uint8_t>(row); }))
            Menu_RequestSideItemRedraw(LabelKey::Display);
        break;
    case LabelKey::Preset:
        Menu_TurnOpenList(LabelKey::Preset, count,
                          [views](int row) { PresetOf(views) = static_cast<std::uint8_t>(row); });
        break;
    default: break;
    }
}

// Under a bus's menu the digital label menu is that menu's own page, with nothing to go back to: its key is blank.
MenuItemRecord GoBackFromLabels(SideMenu id, bool views) {
    MenuItemRecord key{.label = N_("Go Back"), .press = [id] { Label_EditorMenuKey(id, LabelKey::Back); }};
    if (!views) key.hidden = BusContext;
    return key;
}

SideMenuDef LabelMenu(SideMenu id, SideMenu entry, bool views) {
    return {.id = id,
            .title = N_("Edit Label"),
            .keys = {{TargetKey(id, views),
                      {.label = N_("Preset"),
                       .value =
                           [views] {
                               return std::string(
                                   LabelPresets[static_cast<std::size_t>(PresetOf(views)) % LabelPresets.size()]);
                           },
                       .press = [id] { Label_EditorMenuKey(id, LabelKey::Preset); },
                       .list = Save_LabelPresetList([views] { return int{PresetOf(views)}; })},
                      {.label = N_("Edit Character"),
                       .press = [id] { Label_EditorMenuKey(id, LabelKey::Edit); },
                       .opens = entry},
                      {.label = N_("Display"),
                       .choices = N_("On|Off"),
                       .choice = [views] { return ShownFlag(views) ? 0 : 1; },
                       .press = [id] { Label_EditorMenuKey(id, LabelKey::Display); }},
                      GoBackFromLabels(id, views)}},
            .knob = [views](int count) { StepLabelMenuList(views, count); }};
}

SideMenuDef EntryMenu(SideMenu id, SideMenu label) {
    return {.id = id,
            .title = N_("Keypad"),
            .keys = {{{.label = N_("Enter Char"), .press = [id] { Label_EditorMenuKey(id, KeypadKey::Enter); }},
                      {.label = N_("Back Space"), .press = [id] { Label_EditorMenuKey(id, KeypadKey::BackSpace); }},
                      {},
                      {.label = N_("Save Now"),
                       .press = [id] { Label_EditorMenuKey(id, KeypadKey::Save); },
                       .opens = [label] { return Editor.requests.test(LabelRequest::Close) ? label : SideMenu::None; }},
                      {.label = N_("Cancel"),
                       .press = [id] { Label_EditorMenuKey(id, KeypadKey::Cancel); },
                       .opens = label}}},
            .knob = Label_StepCharacter,
            .select = [id] { Label_EditorMenuKey(id, KeypadKey::Enter); },
            .editLed = true};
}

}  // namespace

void Label_EditorMenuKey(SideMenu menu, int key) {
    const bool views = menu == LabelMenuOf(true) || menu == KeypadMenuOf(true);
    if (menu == LabelMenuOf(views)) {
        switch (key) {
        case LabelKey::Target: return PressTargetKey(views);
        case LabelKey::Preset: return ToggleList(LabelKey::Preset);
        case LabelKey::Edit: return Open(views);
        case LabelKey::Display: return ToggleShown(views);
        case LabelKey::Back: return GoBackFromLabelMenu(views);
        default: return;
        }
    } else if (menu == KeypadMenuOf(views)) {
        switch (key) {
        case KeypadKey::Enter: return Label_AppendCharacter();
        case KeypadKey::BackSpace: return Label_DeleteCharacter();
        case KeypadKey::Save: return SaveKey(views);
        case KeypadKey::Cancel: return views ? Label_CloseAnalogViewEditor() : Label_CloseDigitalEditor();
        default: return;
        }
    }
}

void Label_StepCharacter(int steps) {
    if (steps == 0) return;
    // A turn back moves the highlight on to the next character, a turn forward back to the one before; one a turn.
    const int step = steps > 0 ? -1 : 1;
    Editor.highlighted = (Editor.highlighted + step + PadCharacters) % PadCharacters;
    if (Editor.highlighted == Editor.previous || !PaneWindow(Pane::Pad).exists()) return;
    PaintPadCharacter(Editor.previous, false);
    PaintPadCharacter(Editor.highlighted, true);
    Editor.previous = Editor.highlighted;
    Show(Pane::Pad);
}

void Label_InitEditorGeometry() {
    EditorGeometry = {.listWidth = 576, .listHeight = 240, .frameWidth = 629, .frameHeight = 385, .padRow = 15};
}

void Label_RegisterEditorMenus() {
    Menu_Register(LabelMenu(LabelMenuOf(false), KeypadMenuOf(false), false));
    Menu_Register(EntryMenu(KeypadMenuOf(false), LabelMenuOf(false)));
    Menu_Register(LabelMenu(LabelMenuOf(true), KeypadMenuOf(true), true));
    Menu_Register(EntryMenu(KeypadMenuOf(true), LabelMenuOf(true)));
}

const std::string& Label_EntryText() { return Editor.entry; }
bool Label_IsEditorOpen() { return Editor.open; }

namespace {

// The bottom menus whose label menu the editor serves: the digital menu and the bus menus.
bool IsLabelContext(BottomMenu menu) { return menu == BottomMenu::LogicAnalyzer || IsBusMenu(menu); }

// The windows go in the next close pass, and nothing is painted into them before.
void RaiseCloseRequest() {
    Editor.requests.clear(LabelRequest::Open | LabelRequest::PaintEditor | LabelRequest::ClearEntryRow |
                          LabelRequest::PaintPad);
    Editor.requests.raise(LabelRequest::Close);
}

// Whether the editor's context holds this turn: the requested bottom menu is one of its own and is current.
bool ContextHolds() {
    const BottomMenu requested = MenuState.pendingBottom;
    return IsLabelContext(requested) && requested == MenuState.bottom;
}

}  // namespace

void Label_TrackEditorContext() {
    if (Editor.context) {
        if (ContextHolds()) return;
        // The windows go even where the disk service has ended the open flag first. Whatever menu was asked for, the
        // bottom menu that the editor was opened from is to come back with the label menu: its keypad is of no use
        // without the editor.
        Editor.context = false;
        RaiseCloseRequest();
        Label_RestoreEditorMenu();
        Disp_RequestPopupsHide();
    } else if (IsLabelContext(MenuState.pendingBottom)) {
        Editor.context = true;
        Editor.requests.clear(LabelRequest::Close);
        Disp_RequestPopupsHide();
    }
}

void Label_RestoreEditorMenu() {
    Label_RequestEditorClose();
    Editor.open = false;
    if (Editor.savedBottom == BottomMenu::None) return;
    // The keypad is of no use without the editor: coming back shows the label menu.
    SideMenu& remembered = MenuKeyState[Editor.savedBottom].side;
    if (remembered == KeypadMenuOf(Editor.views)) remembered = Editor.savedSide;
}

void Label_RequestEditorClose() {
    if (Editor.open) RaiseCloseRequest();
}

void Label_ClearEditorOpen() { Editor.open = false; }

void Label_RequestEditorRepaint() {
    if (Editor.open) Editor.requests.raise(LabelRequest::PaintEditor | LabelRequest::PaintPad);
}

void Label_PollEditorOpen() {
    if (Editor.requests.take(LabelRequest::Open))
        Editor.requests.raise(LabelRequest::PaintEditor | LabelRequest::ClearEntryRow);
}

void Label_CloseEditorWindows() {
    if (!Editor.requests.take(LabelRequest::Close)) return;
    // The children before their parents; the pad gives back the screen area it saved.
    for (const Pane pane :
         {Pane::Pad, Pane::List, Pane::HeaderRow, Pane::ListFrame, Pane::BodyFrame, Pane::EntryRow, Pane::TitleFrame})
        PaneWindow(pane).destroy();
    // The cursor bars that the editor covered are painted again.
    WaveAreaRequestFlags.raise(WaveArea::PaintAllCursorBars);
    DialogOpenFlag = false;
    Disp_RequestPopupsHide();
    Gui_RequestScreenRedraw(ScreenRedraw::Everything);
}

void Label_ServiceEditor() {
    if (Editor.requests.take(LabelRequest::ClearEntryRow)) {
        Label_ClearEntryRow();
        DialogOpenFlag = true;
    }
    if (Editor.requests.take(LabelRequest::PaintEditor)) {
        Label_DrawEditor();
        Disp_RequestPopupsHide();
        DialogOpenFlag = true;
    }
    if (Editor.requests.take(LabelRequest::PaintPad)) Label_DrawCharacterPad();
}
