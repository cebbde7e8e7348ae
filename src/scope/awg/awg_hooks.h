// What the base instrument asks of the generator option: its start, its re-apply after a recall, and its state.
#pragma once

// At start-up, once the options are known: programs the outputs from the stored settings.
void Awg_Start();
// After a recall or a default setup, before the settings are applied.
void Awg_ResetOutputState();
// Programs both outputs from the settings, as after a recall.
void Awg_ApplyAllSettings();
bool Awg_IsAnyOutputOn();
// While the arbitrary editor's menus are open the badge row shows nothing.
bool Awg_IsArbEditorMenu();
// The generator's badge in the badge row, and its removal.
void Awg_PaintInfoPanel();
void Awg_DestroyInfoPanel();
// The number popup of the value that the knob steps in a waveform menu.
bool Awg_NumPadMustClose();
void Awg_NumPadService();
