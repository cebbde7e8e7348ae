// The function generator: idle answers of its panels, editor and simple module until they are built.
#pragma once

#include "scope/awg/awg_hooks.h"

inline void Awg_ServiceEditor() {}
inline void Awg_RequestPreview() {}
inline void Awg_LimitBuiltInAmplitudes() {}
inline void Awg_TrackArbEditor() {}
inline void Awg_CloseArbEditor() {}
inline bool Awg_ArbEditorMustClose() { return false; }
inline void Awg_RequestPopupsRedraw() {}
