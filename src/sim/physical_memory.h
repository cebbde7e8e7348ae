// The board's contiguous memory for DMA, seen through three device nodes: the allocator, the memory device that maps
// what it hands out, and the translation of an address of the program to a physical one.
#pragma once

#include "sim/board.h"

namespace sim {

void AttachPhysicalMemory(Board& board);

}  // namespace sim
