// What the base instrument asks of the generator option: its start, its re-apply after a recall, and its state.
#pragma once

#include <cstdint>

#include "scope/remote/commands/shapes.h"

// At start-up, once the options are known: programs the outputs from the stored settings.
bool Awg_SelfTestFailed();  // the module's calibration could not be read
void Awg_ServiceRequest();  // the acquisition thread's generator pass
// Reads the generator's calibration file; before the settings are restored, whose levels it bounds.
void Awg_CalLoad();
void Awg_Start();
// After a recall or a default setup, before the settings are applied: both outputs off unless "Preset alone" keeps
// them, output 1 current.
void Awg_ResetOutputState();
// The arbitrary points cleared and the back-end programmed afresh; a companion gets "*RST".
void Awg_ResetGenerator();
// The Preset key of the utility page, which the remote preset presses too: the same, with the built-in generator's
// settings back at their defaults whether or not the page is shown.
void Awg_PresetGenerator();
// The companion generator has gone: both outputs off and the generator's menus closed.
void Awg_CloseGenerator();
// The USB port mode changed: a companion that the port powers is told so, and kept within what the port gives.
void Awg_CheckCompanionLimits();
// After a recall: every output of the simple function module from its settings, output 2 first, with levels beyond
// full scale taken back to it first.
void Awg_FgenApplyAll();
// The generator option's back-end programmed afresh from the settings; a companion generator gets "*RST".
void Awg_ResetBackend();
// With `loadDefaults`, while the Preset key runs or the utility page is shown, the settings go back to their
// defaults; the state display and the preset-alone choice are kept. Without, the settings stay and the outputs'
// panel, modulation types and current output follow them.
void Awg_RestoreSettings(bool loadDefaults);
bool Awg_IsAnyOutputOn();
// The arbitrary waveform of the generator menu's output, into the slot or the file its save menu names, with the
// progress box and the message of where it went. True when it was written.
bool Save_ArbWaveform();
// The arbitrary waveform of the generator menu's output, from the slot, channel, reference or file its load menu
// names: ArbRecalled when it was loaded, ArbRecallRefused when it was refused or could not be read.
inline constexpr int ArbRecalled = 0;
inline constexpr int ArbRecallRefused = -1;
int Recall_ArbWaveform();
// While the arbitrary editor's menus are open the badge row shows nothing.
bool Awg_IsArbEditorMenu();
// The info panel over the waveform area, while a generator menu is open and the state display is on: its turn,
// and its closing once the menu is left (or the Close request is raised).
void Awg_PanelService();
bool Awg_PanelMustClose();
void Awg_ClosePanel();
// The generator's badge in the badge row, and its removal.
void Awg_DrawStatusBadge();
void Awg_CloseStatusBadge();
// The number popup of the value that the knob steps in a parameter menu.
bool Awg_NumPadMustClose();
void Awg_NumPadService();
// The simple function module: whether it is fitted, and its output calibration against channel 1 (the output looped
// into channel 1 through 50 ohm).
bool Awg_FgenIsFitted();
void Awg_FgenCalibrateLevels();
// The module's frequency pop-up: opened and closed with its menu, and drawn as its requests ask.
void Awg_FgenEntryVisibility();
void Awg_FgenNumPadService();
bool Awg_FgenNumPadMustClose();
// The arbitrary editor's preview: asked for when its menu opens, drawn in the UI turn, and closed once the editor's
// menus are left.
void Awg_RequestPreview();
void Awg_PreviewService();
bool Awg_ArbEditorMustClose();
void Awg_ClosePreview();
// Whether the arbitrary editor's preview is on the screen, where it covers the waveform windows' corners.
bool Awg_ArbEditorShown();
// The redraw dispatch's turn for the number popup of the parameter menus.
void Awg_NumPadTrigger();
// Another window has closed over the generator's windows: they are drawn again.
void Awg_RequestPopupsRedraw();
// The demonstrations: an XY picture of mode 1 or 2 drawn by the two outputs on channels 1 and 2 (another mode
// changes nothing, and says so), and a spectrum preset on output 1 from the factory defaults (1 AM, 2 FM, 3 FSK, 4 a
// linear sweep), switched on.
enum class AwgXyStart : std::uint8_t { SetUp = 0, NoPictureMode = 1 };
AwgXyStart Awg_StartXYPicture(int mode);
bool Awg_LoadSpectrumPreset(int preset);
// After a recall: the module's levels within what its calibration allows.
void Awg_LimitBuiltInAmplitudes();

ScpiCommands Awg_Commands();

ScpiCommands Awg_FgenCommands();

void Awg_RegisterMenus();
