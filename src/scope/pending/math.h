// Math, FFT and the spectrum view: idle answers until they are built.
#pragma once

inline void Math_AllocWorkBuffers() {}
inline void Math_PrepareRoll() {}
