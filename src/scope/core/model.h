// What the board's straps say about this instrument. Written once at start-up, before any other thread runs.
#pragma once

// 2 or 4. Every per-channel loop runs to this count.
inline int Sys_AnalogChannelCount = 4;

inline bool Sys_IsFourChannelModel() { return Sys_AnalogChannelCount == 4; }

// The board variant whose strap bit is clear; it selects other acquisition control images and stages.
inline bool Sys_BoardVariantFlag = false;

// The FPGA has the register block of the plug-in module, so a module may be probed for.
inline bool Sys_HasPeripheralBlock = false;

// Reads the straps and the factory bandwidth class.
void Sys_ReadHardwareStraps();
