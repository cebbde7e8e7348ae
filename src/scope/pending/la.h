// The logic analyzer: idle answers until they are built.
#pragma once

struct DisplayRecord;
inline bool La_AnyDigitalChannelOn() { return false; }
inline void La_ApplyDisplayMode() {}
inline void La_PrepareTriggerData() {}
inline void La_PlanMain(int /*column*/, int /*timebase*/) {}
inline void La_PlanZoom(int /*column*/, int /*timebase*/, int /*zoomTimebase*/) {}
inline void La_ApplyMainPosition() {}
inline void La_ApplyZoomPosition() {}
inline void La_SetZoomPosition(int /*points*/) {}
inline void La_NoteHorizontalChange() {}
inline const DisplayRecord* La_HeldRecord() { return nullptr; }
inline void La_SelectTriggerSource(int /*digitalChannel*/) {}
inline float La_ThresholdVolts(int /*digitalChannel*/) { return 0; }
inline bool La_AnyAnalogViewOn() { return false; }
inline void La_Start() {}
inline void La_PollModule() {}
inline void La_ServiceTurn() {}
inline void La_ApplyAllSettings() {}
inline void La_RefreshZoomView() {}
inline void La_RequestSnapshot(int /*segment*/) {}
inline void La_SelectForMenu() {}
inline void La_ClearDigitalTriggerSettings() {}
inline void La_AllDigitalOff() {}
inline void La_DrawPositionMarkers() {}
inline void Ovl_DrawAnalogViewMarkers() {}
// Whether the analog view that the analog-view menu has selected is shown.
inline bool La_IsSelectedAnalogViewShown() { return false; }
inline void La_ApplyModuleAtStart() {}
inline void La_LoadDisplayTable() {}
inline void La_UpdateAnalogViewSlots() {}
inline void La_ServiceSelectionBlink() {}
inline void Label_TrackEditorContext() {}
inline void Label_CloseEditorWindows() {}
inline void Label_ServiceEditor() {}
inline void La_RelayoutDigitalTraces() {}
inline void La_InitModule() {}
inline void La_SelectAcqStages() {}
inline void La_ServeRequests() {}
inline void La_ServeSnapshotRequest() {}
inline void La_RedrawDisplay() {}
inline void La_CopyHorizontalRecord() {}
inline void La_ApplyHorizontal() {}
inline void La_StartStopCapture(bool /*start*/) {}
inline void La_ResetCapture() {}
inline bool La_FetchRecord() { return false; }
inline void La_AcqStep() {}
inline void La_RedrawStoredRecord() {}
inline bool La_PublishDigitalRecord() { return false; }
struct ReadoutBuffer;
struct SegmentRecord;
inline bool La_HasWideProbe() { return false; }
inline void La_PlaceReadout(const SegmentRecord&, const ReadoutBuffer& /*window*/) {}
inline void La_ReadDigitalData(const ReadoutBuffer& /*window*/, int /*length*/) {}
