/*
 * Bus accesses go through find, which picks an attached range that holds the whole access; the
 * range then works with an offset from its own base. Bench lines are split into words, and the
 * first word picks a handler from the command table. A first-fit pool hands out Memory blocks at
 * page-aligned physical addresses, which map falls back to when no range answers. Ranges and
 * commands are read without a lock, so they must be in place before other threads use the board;
 * devices and blocks are guarded by lock_.
 */
#include "sim/board.h"

#include <sys/mman.h>

#include <cstring>
#include <ranges>

#include "base/text.h"
#include "platform/log.h"

namespace sim {
namespace {

using platform::PhysicalAddress;

// Where allocated blocks get their physical addresses.
constexpr PhysicalAddress PoolBase = 0x20000000;
constexpr PhysicalAddress PoolEnd = 0x70000000;
constexpr std::size_t PageSize = 4096;

// What a load gives where nothing answers.
constexpr std::uint32_t OpenBus = 0xFFFFFFFF;

}  // namespace

void AddressRange::loadBlock(std::uint32_t offset, std::span<std::uint8_t> bytes, std::uint32_t step) {
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(load(offset, 1));
        // With a step of 0 the offset stays put and the same address is loaded once per byte.
        offset += step;
    }
}

Memory::Memory(std::size_t size) {
    // Anonymous pages read as zero and get real memory at the first write. mmap refuses a size of
    // 0, which would land in Fatal, so allocate turns that size away first.
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED) platform::Fatal("no room for %zu bytes of board memory", size);
    bytes_ = {static_cast<std::uint8_t*>(pages), size};
}

Memory::~Memory() { ::munmap(bytes_.data(), bytes_.size()); }

std::uint32_t Memory::load(std::uint32_t offset, int width) {
    std::uint32_t value = 0;
    // memcpy takes an offset of any alignment. Bytes beyond width stay 0, so on a little-endian
    // host the bytes 34 12 load as 0x1234 at width 2; width must not exceed the 4 bytes of value.
    std::memcpy(&value, &bytes_[offset], width);
    return value;
}

void Memory::store(std::uint32_t offset, int width, std::uint32_t value) {
    std::memcpy(&bytes_[offset], &value, width);
}

std::span<std::uint8_t> Memory::map(std::uint32_t offset, std::size_t size) {
    return offset + size <= bytes_.size() ? bytes_.subspan(offset, size) : std::span<std::uint8_t>{};
}

// A vector promises no order for destroying its elements, so they are popped from the back by
// hand. The other members still exist at this point, so a part's destructor can still detach its
// nodes.
Board::~Board() {
    while (!parts_.empty()) parts_.pop_back();
}

void Board::attach(PhysicalAddress base, std::size_t size, AddressRange& range) {
    mappings_.push_back({base, size, &range});
}

void Board::addCommand(std::string name, CommandHandler handler) { commands_[std::move(name)] = std::move(handler); }

CommandHandler Board::command(std::string_view name) const {
    const auto found = commands_.find(name);
    return found == commands_.end() ? nullptr : found->second;
}

void Board::addCommandFor(std::string name, std::function<bool(Arguments)> claims, CommandHandler handler) {
    CommandHandler& slot = commands_[std::move(name)];
    // The old handler moves into the closure before the closure is assigned to the same slot.
    // Takeovers therefore stack, the latest being asked first; with no earlier command the new
    // handler gets all words, claimed or not.
    slot = [claims = std::move(claims), handler = std::move(handler), earlier = std::move(slot)](Arguments words) {
        if (claims(words) || !earlier) return handler(words);
        return earlier(words);
    };
}

void Board::attach(std::string_view path, platform::Device& device) {
    const std::scoped_lock lock(lock_);
    devices_[std::string(path)] = &device;
}

void Board::detach(std::string_view path) {
    const std::scoped_lock lock(lock_);
    devices_.erase(std::string(path));
}

Reply Board::execute(std::string_view line) {
    const auto words = SplitWords(line);
    if (words.empty()) return Error("empty command");
    const auto command = commands_.find(words[0]);
    if (command != commands_.end()) return command->second(Arguments(words).subspan(1));

    std::string known;
    for (const auto& entry : commands_) known += " " + entry.first;
    return Error("unknown command; there are:" + known);
}

const Board::Mapping* Board::find(PhysicalAddress address, std::size_t size) const {
    for (auto mapping = mappings_.rbegin(); mapping != mappings_.rend(); ++mapping) {
        // Comparing the distance from base avoids computing an end address that could wrap. An
        // access that sticks out of a newer range can still land in an older one that holds it
        // whole.
        if (address >= mapping->base && address - mapping->base + size <= mapping->size) return &*mapping;
    }
    return nullptr;
}

bool Board::decodes(PhysicalAddress address, std::size_t size) { return find(address, size) != nullptr; }

std::uint32_t Board::load(PhysicalAddress address, int width) {
    const Mapping* mapping = find(address, width);
    return mapping ? mapping->range->load(address - mapping->base, width) : OpenBus;
}

void Board::store(PhysicalAddress address, int width, std::uint32_t value) {
    if (const Mapping* mapping = find(address, width)) mapping->range->store(address - mapping->base, width, value);
}

void Board::loadBlock(PhysicalAddress address, std::span<std::uint8_t> bytes, std::uint32_t step) {
    if (bytes.empty()) return;
    // The range must reach from the first byte to the last one read: 4 bytes at step 2 need 3 * 2
    // + 1 = 7. An empty span has left already, as its size - 1 would wrap.
    if (const Mapping* mapping = find(address, (bytes.size() - 1) * step + 1)) {
        mapping->range->loadBlock(address - mapping->base, bytes, step);
    } else {
        std::ranges::fill(bytes, static_cast<std::uint8_t>(OpenBus));
    }
}

void Board::flush(PhysicalAddress address, std::size_t size) {
    if (const Mapping* mapping = find(address, size)) mapping->range->flush(address - mapping->base, size);
}

std::span<std::uint8_t> Board::map(PhysicalAddress address, std::size_t size) {
    if (const Mapping* mapping = find(address, size)) return mapping->range->map(address - mapping->base, size);

    const std::scoped_lock lock(lock_);
    // upper_bound gives the first block above the address, so only the one before it can hold the
    // address.
    auto block = blocks_.upper_bound(address);
    if (block == blocks_.begin()) return {};
    --block;
    return block->second->map(address - block->first, size);
}

std::optional<platform::PhysicalBlock> Board::allocate(std::size_t size) {
    const std::scoped_lock lock(lock_);
    std::size_t address = PoolBase;
    for (const auto& [base, block] : blocks_) {
        // blocks_ is ordered by address, so the first gap that is large enough wins. After a block
        // the search goes on at the next page: 5000 bytes at 0x20000000 end at 0x20001388, and the
        // next try is 0x20002000.
        if (address + size <= base) break;
        address = (base + block->bytes().size() + PageSize - 1) / PageSize * PageSize;
    }
    if (size == 0 || size > PoolEnd - address) return std::nullopt;
    const auto& block = blocks_[address] = std::make_unique<Memory>(size);
    return platform::PhysicalBlock{block->bytes(), static_cast<PhysicalAddress>(address)};
}

void Board::release(const void* block) {
    const std::scoped_lock lock(lock_);
    std::erase_if(blocks_, [block](const auto& entry) { return entry.second->bytes().data() == block; });
}

bool Board::releaseAt(PhysicalAddress address) {
    const std::scoped_lock lock(lock_);
    return blocks_.erase(address) != 0;
}

PhysicalAddress Board::physicalAddressOf(const void* byte) {
    const std::scoped_lock lock(lock_);
    for (const auto& [base, block] : blocks_) {
        const auto offset =
            reinterpret_cast<std::uintptr_t>(byte) - reinterpret_cast<std::uintptr_t>(block->bytes().data());
        // The difference is unsigned, so a pointer below the block becomes a huge offset and one
        // comparison covers both ends.
        if (offset < block->bytes().size()) return base + static_cast<PhysicalAddress>(offset);
    }
    return 0;
}

platform::Device* Board::open(std::string_view path) {
    const std::scoped_lock lock(lock_);
    const auto device = devices_.find(path);
    return device == devices_.end() ? nullptr : device->second;
}

}  // namespace sim
