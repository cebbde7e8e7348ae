// Saving and recalling: idle answers until they are built.
#pragma once

inline void Save_ResetChoicesForShortRecord() {}
