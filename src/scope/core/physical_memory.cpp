#include "scope/core/physical_memory.h"

#include <cstdlib>

#include "platform/log.h"

std::optional<platform::PhysicalBlock> Sys_PhysAlloc(std::size_t size) {
    std::optional<platform::PhysicalBlock> block = platform::TheBoard().allocate(size);
    if (!block) platform::Trace("physmem-ioctl: no contiguous block of %zu bytes", size);
    return block;
}

platform::PhysicalAddress Sys_VirtToPhys(const void* address) {
    return platform::TheBoard().physicalAddressOf(address);
}

void* Sys_AlignedAlloc(std::size_t size) { return std::calloc(size, 1); }
