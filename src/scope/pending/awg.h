// The function generator: idle answers of its panels, editor and simple module until they are built.
#pragma once

// Served by the generator option.
bool Awg_SelfTestFailed();  // the module's calibration could not be read
void Awg_ServiceRequest();  // the acquisition thread's generator pass

inline void Awg_ServiceEditor() {}
inline void Awg_RequestPreview() {}
inline void Awg_LimitBuiltInAmplitudes() {}
inline void Awg_ServiceInfoPanels() {}
inline void Awg_TrackFgenEntry() {}
inline void Awg_TrackArbEditor() {}
inline void Awg_FgenNumPadService() {}
inline void Awg_CloseEditPopup() {}
inline void Awg_CloseArbEditor() {}
inline bool Awg_FgenNumPadMustClose() { return false; }
inline bool Awg_EditPopupMustClose() { return false; }
inline bool Awg_ArbEditorMustClose() { return false; }
inline void Awg_RequestPopupsRedraw() {}
// What the companion generator's link asks of the generator when it attaches and detaches one.
inline void Awg_SendRemoteMode() {}
inline void Awg_QueryCompanionIdentity() {}
inline void Awg_ResetGenerator() {}
inline void Awg_CloseGenerator() {}
