// The applications: idle answers until they are built.
#pragma once

#include "platform/board/panel.h"

inline void App_Start() {}
inline bool App_StartThreads() { return true; }
inline void App_PrepareUi() {}
inline void App_ResetState() {}
inline void App_NormaliseRestoredSettings() {}
inline bool App_IsScriptRunning() { return false; }
inline void App_StopScriptOnPanelKey() {}
inline bool App_InfoKeyHook(Key) { return false; }
inline void App_PrepareMenuFromKey() {}
inline void App_ServiceViews() {}
inline void App_PyServiceRequests() {}
inline void App_ServiceLuaWindows() {}
inline void App_ServiceRuns() {}
inline void App_ServiceMenuSwitches() {}
inline bool AppView_PositionKnob(int /*count*/) { return false; }
inline bool AppView_TimebaseKnob(int /*count*/) { return false; }
inline void AppView_ResetOffset() {}
inline void AppView_ReturnToScope() {}
inline bool Dlog_IsTimedSaveBusy() { return false; }
inline bool Dlog_RefuseKeyWhileRecording(Key) { return false; }
inline bool Fra_ViewKeyHook(Key) { return false; }
inline bool Course_IsOpen() { return false; }
inline void Course_KnobStep(int /*count*/) {}
inline bool Mask_IsTestOn() { return false; }
inline void Gng_RequestBeep() {}
inline void Dlog_ClampTimeSettings() {}
inline void Dlog_SplitTimeSettings() {}
inline void App_DrawScriptInfoBar() {}
inline void AppView_Replot() {}
inline void AppView_DrawLayer(int /*layer*/) {}
inline void AppView_RedrawCursors() {}
inline bool Dlog_HoldsRemoteControl() { return false; }
inline bool Fra_IsSweepBusy() { return false; }
