// The reference waveforms: idle answers until they are built.
#pragma once

// Reads the reference's own file back into its slot, as a recall does. False when it could not.
inline bool Ref_ReadOwnFile(int /*reference*/) { return false; }
