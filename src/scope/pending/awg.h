// The function generator: idle answers until they are built.
#pragma once

inline bool Awg_SelfTestFailed() { return false; }
inline void Awg_Start() {}
inline void Awg_ResetOutputState() {}
inline void Awg_ApplyAllSettings() {}
inline void Awg_ServiceEditor() {}
inline void Awg_RequestPreview() {}
inline void Awg_LimitBuiltInAmplitudes() {}
