// Math, FFT and the spectrum view: idle answers until they are built.
#pragma once

inline void Spec_FitToRecordColumn(int /*column*/) {}
inline void Spec_ApplyDeferredSettings() {}
inline void Spec_ServiceScreen() {}
inline void Spec_ShowLimitMessage() {}
inline void Spec_DrawChannelLabel() {}
inline void Spec_DestroyChannelLabel() {}
inline void Spec_ResetDisplayWindow() {}
inline void Spec_RequestScreenRefresh() {}
inline void Spec_ShowStoredTraces() {}
inline void Spec_ReleasePlans() {}
inline void Spec_RestartAveraging() {}
inline void Spec_SetViewFlags(bool /*fftView*/, bool /*waveformShown*/) {}
