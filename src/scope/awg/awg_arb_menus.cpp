// The soft keys of the arbitrary-waveform editor, one bottom menu for each output: create a waveform, clear, scale,
// copy and paste, and edit single points. The knob steps a position or a level; a press carries the operation out.
#include "scope/awg/awg_arb_menus.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/text.h"
#include "scope/awg/awg_arb.h"
#include "scope/awg/awg_backend.h"
#include "scope/display/redraw.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"

namespace {

constexpr float LevelStep = 0.001f;  // V a detent
constexpr std::array<const char*, 5> ShapeNames{N_("Sine"), N_("Square"), N_("Pulse"), N_("Ramp"), N_("Noise")};
constexpr std::uint32_t MostPoints = 16384, FewestPoints = 2;

int OutputOfMenu() { return MenuState.bottom == BottomMenu::ArbitraryCh2 ? 1 : 0; }
AwgEditorSettings& Editor() { return Awg_Output(OutputOfMenu()).editor; }

// A position of the waveform, stepped by the knob: a positive count lowers it.
MenuKey PositionKey(const char* label, std::uint32_t AwgEditorSettings::*field, std::uint32_t most = MostPoints) {
    return {.label = label,
            .value = [field] { return Format("%u", Editor().*field); },
            .knob =
                [field, most](int count) {
                    const auto value = static_cast<std::int64_t>(Editor().*field) - count;
                    Editor().*field = static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 1, most));
                }};
}

// Carries an edit out on the output of the menu, and sends the waveform.
MenuKey ActionKey(const char* label, void (*edit)(int output)) {
    return {.label = label, .press = [edit] {
                const int output = OutputOfMenu();
                Awg_SelectChannel(output);
                edit(output);
                Awg_SendFunction();
            }};
}

SideMenuDef CreateMenu() {
    return {.id = SideMenu::GeneratorArbCreate,
            .title = N_("Create New"),
            .keys = {{PositionKey(N_("Points"), &AwgEditorSettings::newPointCount),
                      {.label = N_("Shape"),
                       .value = [] { return std::string(ShapeNames[std::min<int>(Editor().newShape, 4)]); },
                       .list = FixedList(
                           {N_("Sine"), N_("Square"), N_("Pulse"), N_("Ramp"), N_("Noise")},
                           [] { return int{Editor().newShape}; },
                           [](int row) { Editor().newShape = static_cast<std::uint8_t>(row); })},
                      ActionKey(N_("Create"), Awg_GenerateShape),
                      {},
                      {}}}};
}

SideMenuDef ClearMenu() {
    return {.id = SideMenu::GeneratorArbClear,
            .title = N_("Clear"),
            .keys = {{PositionKey(N_("Start"), &AwgEditorSettings::clearStart),
                      PositionKey(N_("Length"), &AwgEditorSettings::clearLength),
                      ActionKey(N_("Clear"),
                                [](int o) {
                                    Awg_ClearPoints(o, static_cast<int>(Editor().clearStart),
                                                    static_cast<int>(Editor().clearLength));
                                }),
                      ActionKey(N_("Clear All"), Awg_ClearAllPoints),
                      {}}}};
}

SideMenuDef CopyMenu() {
    return {.id = SideMenu::GeneratorArbCopy,
            .title = N_("Copy / Paste"),
            .keys = {{PositionKey(N_("Start"), &AwgEditorSettings::copyStart),
                      PositionKey(N_("Length"), &AwgEditorSettings::copyLength),
                      PositionKey(N_("Paste To"), &AwgEditorSettings::pasteTo),
                      ActionKey(N_("Paste"),
                                [](int o) {
                                    Awg_CopyPoints(o, static_cast<int>(Editor().copyStart),
                                                   static_cast<int>(Editor().copyLength),
                                                   static_cast<int>(Editor().pasteTo));
                                }),
                      {}}}};
}

SideMenuDef ScaleMenu() {
    return {.id = SideMenu::GeneratorArbScale,
            .title = N_("Scale"),
            .keys = {{{.label = N_("Scale"),
                       .value = [] { return Format("%.1f", Editor().scaleTenths / 10.0); },
                       .knob =
                           [](int count) {
                               const int output = OutputOfMenu();
                               Awg_SelectChannel(output);
                               Awg_ScalePoints(output, Editor().scaleTenths - count);
                               Awg_SendFunction();
                           }},
                      {},
                      {},
                      {},
                      {}}}};
}

SideMenuDef PointMenu() {
    return {.id = SideMenu::GeneratorArbPoint,
            .title = N_("Edit Point"),
            .keys = {{PositionKey(N_("Point"), &AwgEditorSettings::editPoint),
                      {.label = N_("Level"),
                       .value = [] { return Format("%.3fV", Awg_PointToVolts(OutputOfMenu(), Editor().editPoint)); },
                       .knob =
                           [](int count) {
                               const int output = OutputOfMenu();
                               Awg_SelectChannel(output);
                               const int point = static_cast<int>(Editor().editPoint);
                               Awg_SetPoint(output, point, Awg_PointToVolts(output, point) - count * LevelStep);
                               Awg_SendFunction();
                           }},
                      ActionKey(N_("Add"), [](int o) { Awg_InsertPoint(o, static_cast<int>(Editor().editPoint)); }),
                      ActionKey(N_("Delete"), [](int o) { Awg_DeletePoint(o, static_cast<int>(Editor().editPoint)); }),
                      {}}}};
}

BottomMenuDef EditorMenu(int output) {
    return {
        .id = output == 0 ? BottomMenu::ArbitraryCh1 : BottomMenu::ArbitraryCh2,
        .keys = {{{.label = N_("Create New"), .opens = SideMenu::GeneratorArbCreate, .knobKey = 1},
                  {.label = N_("Clear"), .opens = SideMenu::GeneratorArbClear, .knobKey = 1},
                  {.label = N_("Copy / Paste"), .opens = SideMenu::GeneratorArbCopy, .knobKey = 1},
                  {.label = N_("Scale"), .opens = SideMenu::GeneratorArbScale, .knobKey = 1},
                  {.label = N_("Edit Point"), .opens = SideMenu::GeneratorArbPoint, .knobKey = 1},
                  {.label = N_("Points"), .note = [] { return Format("%u", Editor().pointCount); }},
                  {.label = N_("Go Back"),
                   .press =
                       [output] { Menu_Open(output == 0 ? BottomMenu::GeneratorCh1 : BottomMenu::GeneratorCh2); }}}},
        .tab = output == 0 ? "A1" : "A2",
        // The badge row gives the editor's picture the room.
        .opened = [] { PanelEraseFlags.raise(Panel::Generator); },
        .closed = [] { PanelPaintFlags.raise(Panel::Generator); }};
}

}  // namespace

void Awg_RegisterArbMenus() {
    for (int output = 0; output < AwgOutputCount; ++output) Menu_Register(EditorMenu(output));
    for (const SideMenuDef& menu : {CreateMenu(), ClearMenu(), CopyMenu(), ScaleMenu(), PointMenu()}) {
        Menu_Register(menu);
    }
}
