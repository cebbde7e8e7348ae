// Memory for the large buffers: physically contiguous blocks of the board, which the FPGA fills by DMA and is told the
// address of, and the plain heap blocks of the sample records.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/board/board.h"

// A zeroed block of the board's contiguous memory, kept for the life of the process; nothing when the board has no
// room left, which is traced.
std::optional<platform::PhysicalBlock> Sys_PhysAlloc(std::size_t size);

// The physical address of a byte of a block of Sys_PhysAlloc; 0 for any other byte.
platform::PhysicalAddress Sys_VirtToPhys(const void* address);

// A zeroed heap block, aligned for any of the sample types; null when there is no memory. The caller frees it with
// std::free. The pages are only taken once they are written, so an unused buffer costs nothing.
void* Sys_AlignedAlloc(std::size_t size);
