#include "scope/core/physical_memory.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/board/nodes.h"
#include "platform/log.h"

namespace {

// Null until opened. Closing keeps them, as closed descriptors, which refuse every request.
struct PhysMemDevices {
    platform::Device* allocator = nullptr;
    platform::Device* memory = nullptr;
    bool closed = false;
};
PhysMemDevices PhysMem;

}  // namespace

int Sys_OpenPhysMem() {
    PhysMem = {.allocator = platform::OpenDevice(platform::PhysMemDevice)};
    if (!PhysMem.allocator) {
        platform::Trace("physmem-open: no such device");
        return -1;
    }
    PhysMem.memory = platform::OpenDevice(platform::MemDevice);
    if (!PhysMem.memory) {
        platform::Trace("mem-open: no such device");
        return -2;
    }
    return 0;
}

void Sys_ClosePhysMem() { PhysMem.closed = true; }

std::optional<platform::PhysicalBlock> Sys_PhysAlloc(std::size_t size) {
    if (!PhysMem.allocator) return std::nullopt;
    std::uint32_t address = static_cast<std::uint32_t>(size);
    if (PhysMem.closed || size > std::numeric_limits<std::uint32_t>::max() ||
        PhysMem.allocator->requestWith(platform::PhysAllocRequest, address) < 0) {
        platform::Trace("physmem-ioctl: no contiguous block of %zu bytes", size);
        return std::nullopt;
    }
    const std::span<std::uint8_t> bytes =
        PhysMem.memory ? platform::TheBoard().map(address, size) : std::span<std::uint8_t>{};
    if (bytes.empty()) {
        platform::Trace("mmap: cannot map %zu bytes at 0x%08x", size, address);
        return std::nullopt;
    }
    return platform::PhysicalBlock{bytes, address};
}

void Sys_PhysFree(const platform::PhysicalBlock* block) {
    if (!block) return;
    std::uint32_t address = block->address;
    if (!PhysMem.allocator || PhysMem.closed ||
        PhysMem.allocator->requestWith(platform::PhysFreeRequest, address) < 0) {
        platform::Trace("physmem-ioctl: cannot free the block at 0x%08x", block->address);
    }
}

platform::PhysicalAddress Sys_VirtToPhys(const void* address) {
    platform::Device* translation = platform::OpenDevice(platform::VirtToPhysDevice);
    auto word = reinterpret_cast<std::uintptr_t>(address);
    if (!translation || translation->requestWith(platform::VirtToPhysRequest, word) < 0) return 0;
    return static_cast<platform::PhysicalAddress>(word);
}

void* Sys_AlignedAlloc(std::size_t size) { return std::calloc(size, 1); }
