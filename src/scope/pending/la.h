// The logic analyzer: idle answers until they are built.
#pragma once

#include "scope/la/la_hooks.h"

struct DisplayRecord;
inline void La_PlanMain(int /*column*/, int /*timebase*/) {}
inline void La_PlanZoom(int /*column*/, int /*timebase*/, int /*zoomTimebase*/) {}
inline void La_ApplyMainPosition() {}
inline void La_ApplyZoomPosition() {}
inline void La_SetZoomPosition(int /*points*/) {}
inline void La_NoteHorizontalChange() {}
inline const DisplayRecord* La_HeldRecord() { return nullptr; }
inline void La_RefreshZoomView() {}
inline void La_RequestSnapshot(int /*segment*/) {}
inline void La_ClearDigitalTriggerSettings() {}
inline void La_DrawPositionMarkers() {}
inline void Ovl_DrawAnalogViewMarkers() {}
inline void La_ServiceSelectionBlink() {}
inline void Label_TrackEditorContext() {}
inline void Label_CloseEditorWindows() {}
inline void Label_ServiceEditor() {}
inline void La_SelectAcqStages() {}
inline void La_ServeRequests() {}
inline void La_ServeSnapshotRequest() {}
inline void La_RedrawDisplay() {}
inline void La_CopyHorizontalRecord() {}
inline void La_ApplyHorizontal() {}
inline void La_StartStopCapture(bool /*start*/) {}
inline void La_ResetCapture() {}
inline bool La_PublishDigitalRecord() { return false; }
struct ReadoutBuffer;
struct SegmentRecord;
inline bool La_HasWideProbe() { return false; }
// The logic-analyzer module, and the clock inputs of the logic trigger and of the logic search.
inline bool Hw_LaModulePresent() { return false; }
inline int La_ModuleModel() { return 0; }  // 8 or 16 inputs; 0 while no module model is known
inline bool La_TriggerClockDefined() { return false; }
inline bool La_SearchPatternDefined() { return false; }
