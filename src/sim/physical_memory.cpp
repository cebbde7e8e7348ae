/*
 * Three devices attach themselves to the board and answer for its memory by physical address: one
 * allocates and releases blocks, one is there just to be opened, and one turns an address of the
 * program into a physical one. The argument of a request serves both ways: Take reads a word out
 * of it, the board does the work, and Give writes a result over the same bytes. A request that
 * fails returns -1 and leaves the argument as it was.
 */
#include "sim/physical_memory.h"

#include <cstring>

#include "platform/board/nodes.h"

namespace sim {
namespace {

template <class Word>
bool Take(std::span<const std::uint8_t> argument, Word& word) {
    // Give copies without a check of its own and relies on this one.
    if (argument.size() != sizeof word) return false;
    std::memcpy(&word, argument.data(), sizeof word);
    return true;
}

template <class Word>
void Give(std::span<std::uint8_t> argument, Word word) {
    std::memcpy(argument.data(), &word, sizeof word);
}

// Hands out blocks of the board's pool by their physical address, and takes them back.
class Allocator final : public platform::Device {
public:
    explicit Allocator(Board& board) : board_(board) { board.attach(platform::PhysMemDevice, *this); }

    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        std::uint32_t word = 0;
        if (!Take(argument, word)) return -1;
        if (code == platform::PhysAllocRequest) {
            const auto block = board_.allocate(word);
            if (!block) return -1;
            Give(argument, block->address);
            return 0;
        }
        if (code == platform::PhysFreeRequest) return board_.releaseAt(word) ? 0 : -1;
        return -1;
    }

private:
    Board& board_;
};

// Only opened: what it maps is what Board::map gives at a physical address.
class MemoryDevice final : public platform::Device {
public:
    explicit MemoryDevice(Board& board) { board.attach(platform::MemDevice, *this); }
};

class Translation final : public platform::Device {
public:
    explicit Translation(Board& board) : board_(board) { board.attach(platform::VirtToPhysDevice, *this); }

    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        std::uintptr_t word = 0;
        if (code != platform::VirtToPhysRequest || !Take(argument, word)) return -1;
        const platform::PhysicalAddress physical = board_.physicalAddressOf(reinterpret_cast<const void*>(word));
        // 0 stands for an address that has no physical counterpart.
        if (physical == 0) return -1;
        // Widened to the type that Take read, so that the answer fills the whole argument.
        Give(argument, std::uintptr_t{physical});
        return 0;
    }

private:
    Board& board_;
};

}  // namespace

void AttachPhysicalMemory(Board& board) {
    board.add<Allocator>(board);
    board.add<MemoryDevice>(board);
    board.add<Translation>(board);
}

}  // namespace sim
