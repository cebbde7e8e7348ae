// Math, FFT and the spectrum view: idle answers until they are built.
#pragma once

inline void Math_RescaleByMode() {}
inline void Math_UpdateScaleText() {}
inline void Math_CapRecordLength1M() {}
inline void Math_LimitRecordLength() {}
inline int Fft_GetSourceLengthMode() { return 0; }
inline void Fft_SetLengthMode(int /*mode*/) {}
inline void Fft_SetZoomPosition(int /*points*/) {}
inline void Spec_FitToRecordColumn(int /*column*/) {}
inline void Expr_RequestRescale() {}
inline int Expr_ResultUnitCode() { return 0; }
inline void Math_AllocWorkBuffers() {}
inline void Fft_EngineStartup() {}
inline void Math_ToggleDisplay() {}
inline void Expr_CompileStoredFormula() {}
inline void Expr_ResetEditor() {}
inline void Spec_ApplyDeferredSettings() {}
inline void Spec_ServiceScreen() {}
inline void Spec_ShowLimitMessage() {}
