// Math, FFT and the spectrum view: idle answers until they are built.
#pragma once

#include <array>
#include <optional>
#include <string>

inline void Math_RescaleByMode() {}
inline void Math_UpdateScaleText() {}
inline void Math_CapRecordLength1M() {}
inline void Math_LimitRecordLength() {}
inline int Fft_GetSourceLengthMode() { return 0; }
inline void Fft_SetLengthMode(int /*mode*/) {}
inline void Fft_SetZoomPosition(int /*points*/) {}
inline void Spec_FitToRecordColumn(int /*column*/) {}
inline void Math_AllocWorkBuffers() {}
inline void Fft_EngineStartup() {}
inline void Math_ToggleDisplay() {}
inline void Spec_ApplyDeferredSettings() {}
inline void Spec_ServiceScreen() {}
inline void Spec_ShowLimitMessage() {}
inline void Spec_DrawInfoBar() {}
inline void Spec_CloseInfoBar() {}
inline void Spec_DrawChannelLabel() {}
inline void Spec_DestroyChannelLabel() {}
inline void Spec_ResetDisplayWindow() {}
inline std::string MathScaleText;
inline std::string FftHzPerDivText;
inline std::string FftZoomHzPerDivText;
inline std::string FftStartText;
inline std::string FftStopText;
inline std::array<std::string, 8> FftGridLabels;
inline float Fft_GetCentreFrequency() { return 0; }
inline int Fft_GetLength() { return 1000; }
inline void Spec_RequestScreenRefresh() {}
inline void Spec_ShowStoredTraces() {}
inline void Fft_LimitSpanIndex() {}
inline void Math_SetDisplay(bool /*on*/) {}
inline bool Math_FftAvailable() { return false; }
inline void Math_InitStages() {}
inline void Math_ProcessStage() {}
inline void Spec_ProcessStage() {}
inline void Acq_MathDisplayNormal() {}
inline void Acq_MathDisplayZoom() {}
inline void Acq_MathDisplayAppView() {}
inline void Acq_BuildMathRecord() {}
inline void Acq_BuildMathRecordZoom() {}
inline void Math_RequestDataRefresh(bool /*layoutChanged*/) {}
inline void Math_PrepareRoll() {}
inline bool Fft_TakeRefreshNotice() { return false; }
inline bool Fft_TakeChangedWhileStopped() { return false; }
inline void Fft_MeasureTone() {}
inline void Spec_ReleasePlans() {}
inline void Spec_RestartAveraging() {}
inline void Spec_SetViewFlags(bool /*fftView*/, bool /*waveformShown*/) {}
inline void Spec_TakeSettings(int /*recordPoints*/, bool /*running*/) {}
