// Autoset and autoranging: idle answers until they are built.
#pragma once

enum class ManualChange { Horizontal = 1, Vertical = 2, Any = 3 };
inline void Autorange_Cancel(ManualChange) {}
inline void Autorange_CheckTimebaseLimit() {}
