// The request word of the generator's info panel: any generator code raises bits, only the panel's service takes them.
#pragma once

#include <array>
#include <cstdint>

#include "base/flags.h"
#include "scope/ui/menu_ids.h"

enum class AwgPanel : std::uint32_t {
    Create = 0x1,
    Close = 0x2,
    TitleOutput1 = 0x4,
    TitleOutput2 = 0x8,
    ParamsOutput1 = 0x10,
    ParamsOutput2 = 0x20,
    ShapeOutput1 = 0x40,  // the duty or symmetry line
    ShapeOutput2 = 0x80,
    PrepareLowerArea = 0x100,
    WavePictureOutput1 = 0x200,
    WavePictureOutput2 = 0x400,
    ModeOutput1 = 0x800,  // the lines of the modulation, sweep or burst
    ModeOutput2 = 0x1000,
    ClearLowerArea = 0x20000,
    CouplingLines = 0x40000,
};

// What the lower half of an output's column shows, by the side menu that the user works in; the coupling lines take
// both columns while the utility menu is open.
enum class AwgPanelItem : std::int16_t {
    None = -1,
    OutputSetup = 232,
    Waveform = 233,
    Coupling = 250,
    Modulation = 267,
    Burst = 274,
    Sweep = 278,
};
struct AwgPanelItemsRecord {
    AwgPanelItem edited = AwgPanelItem::None;
    std::array<AwgPanelItem, 2> outputs{AwgPanelItem::OutputSetup, AwgPanelItem::OutputSetup};
};
inline AwgPanelItemsRecord AwgPanelItems;

void Awg_SetEditedItem(AwgPanelItem item);
void Awg_SetChannelPanelItem(int output, AwgPanelItem item);
// Raises what the items call for.
void Awg_RequestPanelRedraw();
// The panel again in the layout that the state calls for.
void Awg_RefitPanel(bool narrow);
// The entry action of the generator's menus: opening one of them, while the panel is shown, points the panel at what
// the side menu that the menu brings back edits (for the current output, or the coupling lines). A parameter's page
// that comes back brings its number pop-up back, panel or not.
void Awg_EnterGeneratorMenu(BottomMenu menu);

inline FlagWord<AwgPanel> AwgPanelRequest;
