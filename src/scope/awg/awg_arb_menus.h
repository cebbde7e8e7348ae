// The menus of the arbitrary-waveform editor.
#pragma once

void Awg_RegisterArbMenus();
