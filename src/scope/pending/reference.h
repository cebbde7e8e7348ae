// The reference waveforms: idle answers until they are built.
#pragma once

#include <string>

#include "platform/board/panel.h"

inline void Ref_ResetSlotHeader(int /*reference*/) {}
inline bool Ref_InfoKeyHook(Key) { return false; }
inline void Ref_CloseInfoWindow() {}
inline bool Ref_ReadOwnFile(int /*reference*/) { return false; }
inline void Ref_ServeInfoOpen() {}
inline void Ref_ServeInfoClose() {}
inline std::string Ref_FormatScale(int /*reference*/) { return {}; }
inline void Ref_HideAll() {}
inline void Acq_RefDisplayNormal() {}
inline void Acq_RefDisplayZoom() {}
inline void Acq_RefDisplayAppView() {}
inline void Acq_ClearRefDisplays() {}
inline void Ref_RecomputeGeometry() {}
inline void Ref_RefreshAll() {}
// Makes the display records of a reference show its record.
inline void Ref_ConvertForDisplay(int /*reference*/) {}
