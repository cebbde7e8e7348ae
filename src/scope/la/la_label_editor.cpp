// The label editor of the digital channels, the bus and the analog views: a label menu (the target, a preset, the
// tag's switch), an entry menu, and the full-screen editor that lists every label, shows the text being entered and
// offers the characters on a pad whose highlighted character the VARIABLE knob moves.
#include <algorithm>
#include <array>
#include <string>

#include "base/text.h"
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
#include "scope/ui/source_tags.h"

namespace {

constexpr int MostEntry = 8;
constexpr int PadCharacters = static_cast<int>(LabelCharacterSet.size());  // 65
constexpr std::array<int, 3> PadRowLengths{26, 26, 13};

// The editor: the title frame with the entry row above the body frame with the header row, the list and the pad.
constexpr GrBox EditorBox{25, 4, 629, 424};
constexpr GrBox TitleFrame{0, 0, 629, 33}, EntryRow{5, 5, 480, 24};
constexpr GrBox BodyFrame{0, 39, 629, 385}, HeaderRow{5, 44, 619, 23}, ListFrame{5, 69, 619, 251};
constexpr GrBox List{11, 74, 608, 240}, Pad{5, 324, 248, 53};
constexpr int RowPitch = 16, TextRise = 13, ListRows = 15;
constexpr std::array<int, 2> NameColumns{24, 336}, LabelColumns{136, 448};
constexpr int EntryTextX = 56, EntryHeadX = 8, TextY = 17;

constexpr GrColour FrameColour = Colour::Ivory;
constexpr GrColour BevelColour = Colour::Grey;
constexpr GrColour InsetColour = Colour::DarkGrey;
constexpr GrColour EvenRow = Colour::Grey, OddRow = Rgb(77, 77, 77);
constexpr GrColour EntryInk = Colour::Text;
constexpr GrColour PadColour = Colour::PanelDark;
constexpr GrColour Highlight = Colour::FrameOrange;
constexpr GrColour Ink = Colour::White, HeaderInk = Colour::Black;

struct LabelEditorState {
    bool open = false;
    bool views = false;    // the analog views' editor
    bool pending = false;  // one opening stores at most once
    bool paint = false, close = false;
    std::string entry;
    int highlighted = 0;
    BottomMenu openedFrom = BottomMenu::None;  // the bottom menu whose label menu opened the editor
};
LabelEditorState Editor;
BackedWindow EditorWindow;

LaSettingsRecord& La() { return LaSettingsBlock; }

bool BusContext() { return MenuState.bottom >= BottomMenu::Bus1Uart && MenuState.bottom <= BottomMenu::Bus2Lin; }

int DigitalTarget() { return std::clamp<int>(La().labelChannel, 0, std::max(LaChannelCount.load(), 1) - 1); }
int ViewTarget() { return La().labelView % AnalogViewCount; }

// The shown flag of the label menu's target.
std::uint8_t& ShownFlag(bool views) {
    if (views) return La().viewLabelShown[static_cast<std::size_t>(ViewTarget())];
    if (BusContext()) return La().busLabelShown;
    return La().labelShown[static_cast<std::size_t>(DigitalTarget())];
}

// The preset list's row, kept with the settings.
std::uint8_t& PresetOf(bool views) { return views ? La().viewLabelPreset[0] : La().labelPreset[0]; }

void RaiseTags(bool views) {
    OverlayRefreshBits.raise(views          ? OverlayRefresh::AnalogViewLabels
                             : BusContext() ? OverlayRefresh::BusLabel
                                            : OverlayRefresh::DigitalLabels);
}

// ---- Painting

void Fill(GrBox box, GrColour colour) { Gui_FillBox(EditorWindow.canvas(), colour, box); }
void Text(int x, int y, std::string_view text, GrColour colour) {
    GrSetGCForeground(Gui_GcDraw2, colour);
    Gui_DrawText(EditorWindow.canvas(), Gui_GcDraw2, x, y, text, TextMode::Uncut);
}
void Bevel(GrBox box, GrColour inside, GrColour edge) {
    Fill(box, edge);
    Fill({box.x + 1, box.y + 1, box.width - 2, box.height - 2}, inside);
}

// The list's places: two to a row, the digital channels first, then the bus, A1 and A2.
struct Place {
    std::string name;
    const LabelRecord* label;
};
std::vector<Place> Places() {
    std::vector<Place> places;
    for (int n = 0; n < LaChannelCount; ++n) places.push_back({Format("D%d", n), &DigitalLabelTable[n]});
    places.push_back({"Bus", &DigitalLabelTable[BusLabel]});
    if (LaChannelCount > 0) {
        places.push_back({"A1", &AnalogViewLabelTable[0]});
        places.push_back({"A2", &AnalogViewLabelTable[1]});
    }
    return places;
}

// The place of the label being edited.
int TargetPlace() {
    if (Editor.views) return LaChannelCount + 1 + ViewTarget();
    if (BusContext()) return LaChannelCount;
    return DigitalTarget();
}

GrXy PadPlace(int index) {
    int row = 0;
    while (row < 2 && index >= PadRowLengths[static_cast<std::size_t>(row)]) index -= PadRowLengths[row++];
    return {Pad.x + 9 * (index + 1) - 1, Pad.y + RowPitch * (row + 1)};
}

void PaintEntry() {
    Fill(EntryRow, InsetColour);
    Text(EntryRow.x + EntryHeadX, TextY, Translate(N_("Name:")), EntryInk);
    Text(EntryRow.x + EntryTextX, TextY, Editor.entry, EntryInk);
    const int cursor = EntryRow.x + (static_cast<int>(Editor.entry.size()) + 7) * 8;
    Fill({cursor, EntryRow.y + 4, 8, 16}, Highlight);
}

void PaintPad() {
    Bevel(Pad, PadColour, BevelColour);
    for (int i = 0; i < PadCharacters; ++i) {
        const GrXy at = PadPlace(i);
        if (i == Editor.highlighted) Fill({at.x - 1, at.y - 12, 9, 15}, Highlight);
        Text(at.x, at.y, LabelCharacterSet.substr(static_cast<std::size_t>(i), 1), Ink);
    }
}

void PaintEditor() {
    if (!EditorWindow.exists()) EditorWindow.create(EditorBox);
    Bevel(TitleFrame, FrameColour, BevelColour);
    Bevel(BodyFrame, FrameColour, BevelColour);
    Bevel(HeaderRow, InsetColour, InsetColour);
    for (int column = 0; column < 2; ++column) {
        Text(HeaderRow.x + (column ? 320 : 8), HeaderRow.y + TextY - 5, Translate(N_("FileName")), HeaderInk);
        Text(HeaderRow.x + LabelColumns[static_cast<std::size_t>(column)], HeaderRow.y + TextY - 5,
             Translate(N_("Label Name:")), HeaderInk);
    }
    Text(HeaderRow.x + 304, HeaderRow.y + TextY - 5, "|", HeaderInk);
    Bevel(ListFrame, BevelColour, InsetColour);
    for (int row = 0; row < ListRows; ++row)
        Fill({List.x, List.y + RowPitch * row, List.width, RowPitch}, row % 2 ? OddRow : EvenRow);
    // The files are the labels' record; what was copied onto them since is listed too.
    Label_ReadDigitalWaveLabels();
    Label_ReadDigitalLabels();
    const std::vector<Place> places = Places();
    for (std::size_t p = 0; p < places.size(); ++p) {
        const int x = List.x + NameColumns[p % 2], y = List.y + RowPitch * static_cast<int>(p / 2) + TextRise;
        const bool target = static_cast<int>(p) == TargetPlace();
        if (target) Fill({List.x + LabelColumns[p % 2] - 2, y - 12, 8 * MostEntry + 4, 15}, Highlight);
        Text(x, y, places[p].name, Ink);
        Text(List.x + LabelColumns[p % 2], y, places[p].label->text(), Ink);
    }
    PaintEntry();
    PaintPad();
    EditorWindow.show();
}

// The keys of the label menu and of the keypad menu.
namespace LabelKey {
constexpr int Target = 1, Preset = 2, Edit = 3, Display = 4;  // the fifth goes back
}
namespace KeypadKey {
constexpr int Enter = 1, BackSpace = 2, Save = 4, Cancel = 5;
}

SideMenu LabelMenuOf(bool views) { return views ? SideMenu::AnalogViewEditLabel : SideMenu::DigitalEditLabel; }
SideMenu KeypadMenuOf(bool views) { return views ? SideMenu::AnalogViewLabelKeypad : SideMenu::DigitalLabelKeypad; }

// ---- The entry

void Open(bool views) {
    Menu_RequestListClose();
    Editor = {.open = true, .views = views, .pending = true, .paint = true, .openedFrom = MenuState.bottom};
    Editor.entry = std::string(LabelPresets[static_cast<std::size_t>(PresetOf(views)) % LabelPresets.size()]);
}

void Close() {
    if (!Editor.open) return;
    Editor.open = false;
    Editor.close = true;
}

void Append() {
    if (static_cast<int>(Editor.entry.size()) >= MostEntry) return;
    Editor.entry += LabelCharacterSet[static_cast<std::size_t>(Editor.highlighted)];
    Editor.paint = true;
}

void DeleteLast() {
    if (Editor.entry.empty()) return;
    Editor.entry.pop_back();
    Editor.paint = true;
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
    Close();
}

// ---- The menus

void ToggleShown(bool views) {
    std::uint8_t& shown = ShownFlag(views);
    shown = shown ? 0 : 1;
    RaiseTags(views);
    // The switch moves on to the next channel, as the channel menu's does.
    if (!views && !BusContext() && DigitalTarget() < LaChannelCount - 1) La().labelChannel = DigitalTarget() + 1;
    (views ? La().viewLabelShownKey : La().labelShownKey) = ShownFlag(views);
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
                      key.greyed);
}

// The analog waveform's label, as the digital channel's: its text under the waveform's marker, or the marker alone.
const LabelRecord& ViewLabel() { return AnalogViewLabelTable[static_cast<std::size_t>(ViewTarget())]; }

void DrawViewMark(const MenuCanvas& key) {
    const bool labelled = !ViewLabel().empty();
    Gui_DrawLabelMarker(key.drawable, ViewTarget(), key.x + MarkX, key.y + (labelled ? ArrowAboveLabelY : MarkAloneY));
}

MenuKey TargetKey(bool views) {
    if (views)
        return {.label = N_("Select"),
                .value = [] { return ViewLabel().empty() ? Menu_SourceBoxRoom() : std::string(ViewLabel().text()); },
                .valueField = [] { return !ViewLabel().empty(); },
                .draw = DrawViewMark,
                .press = [] { La().labelView = static_cast<std::uint8_t>(1 - ViewTarget()); }};
    return {.label = N_("Select"),
            .value = TargetLabelText,
            .valueField = [] { return !TargetLabel().empty(); },
            .draw = DrawTargetMark,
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
MenuKey GoBackFromLabels(SideMenu back, bool views) {
    MenuKey key = GoBackKey([back] { return BusContext() ? SideMenu::None : back; });
    if (!views) key.hidden = BusContext;
    return key;
}

SideMenuDef LabelMenu(SideMenu id, SideMenu entry, SideMenu back, bool views) {
    return {.id = id,
            .title = N_("Edit Label"),
            .keys = {{TargetKey(views),
                      {.label = N_("Preset"),
                       .value =
                           [views] {
                               return std::string(
                                   LabelPresets[static_cast<std::size_t>(PresetOf(views)) % LabelPresets.size()]);
                           },
                       .list = Save_LabelPresetList([views] { return int{PresetOf(views)}; })},
                      {.label = N_("Edit Character"),
                       .press = [id] { Label_EditorMenuKey(id, LabelKey::Edit); },
                       .opens = entry},
                      {.label = N_("Display"),
                       .choices = N_("On|Off"),
                       .choice = [views] { return ShownFlag(views) ? 0 : 1; },
                       .press = [id] { Label_EditorMenuKey(id, LabelKey::Display); }},
                      GoBackFromLabels(back, views)}},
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
                       .opens = [label] { return Editor.open ? SideMenu::None : label; }},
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
        if (key == LabelKey::Edit) Open(views);
        if (key == LabelKey::Display) ToggleShown(views);
    } else if (menu == KeypadMenuOf(views)) {
        switch (key) {
        case KeypadKey::Enter: return Append();
        case KeypadKey::BackSpace: return DeleteLast();
        case KeypadKey::Save: return SaveKey(views);
        case KeypadKey::Cancel: return Close();
        default: return;
        }
    }
}

void Label_StepCharacter(int steps) {
    if (steps == 0) return;
    // The knob's count comes inverted: a turn back moves the highlight on to the next character.
    const int step = steps > 0 ? 1 : -1;
    Editor.highlighted = (Editor.highlighted + step + PadCharacters) % PadCharacters;
    Editor.paint = true;
}

void Label_RegisterEditorMenus() {
    Menu_Register(LabelMenu(LabelMenuOf(false), KeypadMenuOf(false), SideMenu::DigitalChannels, false));
    Menu_Register(EntryMenu(KeypadMenuOf(false), LabelMenuOf(false)));
    Menu_Register(LabelMenu(LabelMenuOf(true), KeypadMenuOf(true), SideMenu::DigitalAnalogView, true));
    Menu_Register(EntryMenu(KeypadMenuOf(true), LabelMenuOf(true)));
}

const std::string& Label_EntryText() { return Editor.entry; }
bool Label_IsEditorOpen() { return Editor.open; }

void Label_TrackEditorContext() {
    if (!Editor.open) return;
    // Store and Cancel close it themselves; any other way out of the label menus ends it too.
    constexpr std::array LabelMenus{SideMenu::DigitalEditLabel, SideMenu::DigitalLabelKeypad,
                                    SideMenu::AnalogViewEditLabel, SideMenu::AnalogViewLabelKeypad};
    if (std::ranges::find(LabelMenus, MenuState.side) != LabelMenus.end()) return;
    Close();
    Label_RestoreEditorMenu();
}

void Label_RestoreEditorMenu() {
    // The keypad is of no use without the editor: coming back shows the label menu.
    SideMenu& remembered = MenuKeyState[Editor.openedFrom].side;
    if (remembered == KeypadMenuOf(Editor.views)) remembered = LabelMenuOf(Editor.views);
}

void Label_RequestEditorClose() { Close(); }

void Label_CloseEditorWindows() {
    if (!std::exchange(Editor.close, false)) return;
    if (!EditorWindow.exists()) return;
    EditorWindow.destroy();
    Disp_RequestPanelsRepaint();
    Disp_RequestPopupsHide();
}

void Label_ServiceEditor() {
    if (!Editor.open || !std::exchange(Editor.paint, false)) return;
    PaintEditor();
}
