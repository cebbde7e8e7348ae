// Memory for the large buffers: physically contiguous blocks of the board, which the FPGA fills by DMA and is told the
// address of, and the plain heap blocks of the sample records.
#pragma once

#include <cstddef>

#include "platform/board/board.h"

// Opens the allocator and the memory device, before any block is asked for. 0 when both are open; -1 without the
// allocator, -2 without the memory device (the allocator stays open). Either failure is traced, and blocks are then
// refused.
int Sys_OpenPhysMem();
// Closes both; a block asked for afterwards is refused.
void Sys_ClosePhysMem();

// A zeroed block of the board's contiguous memory, mapped; null, traced, when the devices are not open or the board
// has no room left. Its physical address is Sys_VirtToPhys of its first byte.
void* Sys_PhysAlloc(std::size_t size);
// Gives a block of Sys_PhysAlloc back to the allocator; null is ignored. Its bytes are not to be used afterwards.
void Sys_PhysFree(void* block);

// The physical address of a byte of a block of Sys_PhysAlloc; 0 for any other byte, or without the translation device.
platform::PhysicalAddress Sys_VirtToPhys(const void* address);

// A zeroed heap block, aligned for any of the sample types; null when there is no memory. The caller frees it with
// std::free. The pages are only taken once they are written, so an unused buffer costs nothing.
void* Sys_AlignedAlloc(std::size_t size);
