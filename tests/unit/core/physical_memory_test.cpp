// The board's contiguous memory through its three devices: nothing is handed out without them, a missing memory
// device is told apart from a missing allocator, and a block is mapped, translated and given back.
#include "scope/core/physical_memory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/board/nodes.h"
#include "sim/physical_memory.h"

namespace {

using testing::HasSubstr;

// Passes requests on to the board's allocator, counting them.
struct CountingAllocator : platform::Device {
    platform::Device* board = nullptr;
    int requests = 0;
    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        ++requests;
        return board->request(code, argument);
    }
};

class PhysicalMemory : public testing::Test {
protected:
    PhysicalMemory() {
        sim::AttachPhysicalMemory(board);
        counting.board = board.open(platform::PhysMemDevice);
        board.attach(platform::PhysMemDevice, counting);
        platform::InstallBoard(board);
    }

    // What the call printed on the console.
    template <class Call>
    std::string Printed(Call call) {
        testing::internal::CaptureStderr();
        call();
        return testing::internal::GetCapturedStderr();
    }

    sim::Board board{4};
    CountingAllocator counting;
};

TEST_F(PhysicalMemory, NothingIsAskedOfAMissingAllocator) {
    board.detach(platform::PhysMemDevice);
    EXPECT_THAT(Printed([] { EXPECT_EQ(Sys_OpenPhysMem(), -1); }), HasSubstr("physmem-open"));
    board.attach(platform::PhysMemDevice, counting);

    EXPECT_FALSE(Sys_PhysAlloc(4096));
    Sys_PhysFree(nullptr);
    EXPECT_EQ(counting.requests, 0);
}

TEST_F(PhysicalMemory, AMissingMemoryDeviceLeavesBlocksUnmapped) {
    board.detach(platform::MemDevice);
    EXPECT_THAT(Printed([] { EXPECT_EQ(Sys_OpenPhysMem(), -2); }), HasSubstr("mem-open"));
    EXPECT_THAT(Printed([] { EXPECT_FALSE(Sys_PhysAlloc(4096)); }), HasSubstr("mmap"));
}

TEST_F(PhysicalMemory, ABlockIsMappedTranslatedAndGivenBack) {
    ASSERT_EQ(Sys_OpenPhysMem(), 0);
    auto* const block = static_cast<std::uint8_t*>(Sys_PhysAlloc(10'000));
    ASSERT_NE(block, nullptr);
    const platform::PhysicalAddress address = Sys_VirtToPhys(block);
    ASSERT_NE(address, 0u);
    block[9'999] = 0xA5;
    EXPECT_EQ(board.map(address + 9'999, 1)[0], 0xA5);
    EXPECT_EQ(Sys_VirtToPhys(&block[5]), address + 5);

    Sys_PhysFree(block);
    int other = 0;
    EXPECT_EQ(Sys_VirtToPhys(&other), 0u);
    // Neither a block given back already nor memory of another kind reaches the allocator.
    const int requests = counting.requests;
    EXPECT_THAT(Printed([&] { Sys_PhysFree(block); }), HasSubstr("physmem-ioctl"));
    EXPECT_THAT(Printed([&] { Sys_PhysFree(&other); }), HasSubstr("physmem-ioctl"));
    EXPECT_EQ(counting.requests, requests);

    board.detach(platform::VirtToPhysDevice);
    void* const kept = Sys_PhysAlloc(4096);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Sys_VirtToPhys(kept), 0u);

    // A closed allocator refuses what it is asked.
    Sys_ClosePhysMem();
    EXPECT_THAT(Printed([] { EXPECT_FALSE(Sys_PhysAlloc(4096)); }), HasSubstr("physmem-ioctl"));
}

}  // namespace
