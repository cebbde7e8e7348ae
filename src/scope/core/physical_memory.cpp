#include "scope/core/physical_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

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

// The blocks handed out, by their mapped address. The allocator is told a block by its physical address, since the
// mapped one need not fit its 32-bit word.
std::mutex BlocksLock;
std::vector<platform::PhysicalBlock> Blocks;

std::optional<platform::PhysicalAddress> TakeBlock(const void* mapped) {
    const std::scoped_lock lock(BlocksLock);
    const auto block =
        std::ranges::find(Blocks, mapped, [](const platform::PhysicalBlock& b) { return b.bytes.data(); });
    if (block == Blocks.end()) return std::nullopt;
    const platform::PhysicalAddress address = block->address;
    Blocks.erase(block);
    return address;
}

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

void* Sys_PhysAlloc(std::size_t size) {
    if (!PhysMem.allocator) return nullptr;
    std::uint32_t address = static_cast<std::uint32_t>(size);
    if (PhysMem.closed || size > std::numeric_limits<std::uint32_t>::max() ||
        PhysMem.allocator->requestWith(platform::PhysAllocRequest, address) < 0) {
        platform::Trace("physmem-ioctl: no contiguous block of %zu bytes", size);
        return nullptr;
    }
    const std::span<std::uint8_t> bytes =
        PhysMem.memory ? platform::TheBoard().map(address, size) : std::span<std::uint8_t>{};
    if (bytes.empty()) {
        platform::Trace("mmap: cannot map %zu bytes at 0x%08x", size, address);
        return nullptr;
    }
    const std::scoped_lock lock(BlocksLock);
    Blocks.push_back({bytes, address});
    return bytes.data();
}

void Sys_PhysFree(void* block) {
    if (!block) return;
    const std::optional<platform::PhysicalAddress> physical = TakeBlock(block);
    std::uint32_t address = physical.value_or(0);
    if (!physical || !PhysMem.allocator || PhysMem.closed ||
        PhysMem.allocator->requestWith(platform::PhysFreeRequest, address) < 0) {
        platform::Trace("physmem-ioctl: cannot free the block at %p", block);
    }
}

platform::PhysicalAddress Sys_VirtToPhys(const void* address) {
    platform::Device* translation = platform::OpenDevice(platform::VirtToPhysDevice);
    auto word = reinterpret_cast<std::uintptr_t>(address);
    if (!translation || translation->requestWith(platform::VirtToPhysRequest, word) < 0) return 0;
    return static_cast<platform::PhysicalAddress>(word);
}

void* Sys_AlignedAlloc(std::size_t size) { return std::calloc(size, 1); }
