/*
 * Packs the live setup records into an image and unpacks them again, checking the bytes, the
 * header and the checksum against fixed expectations. The fixture tests work on the live blocks
 * that the program itself uses, so a byte written by unpacking shows up in the next packed image.
 * The registry tests check the layout behind this: where each listed block begins, how long the
 * used part is and which registrations are dropped.
 */
#include "scope/storage/setup_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <ranges>

#include "base/byte_order.h"
#include "scope/horizontal/run_state.h"

namespace {

// One block as a sparse list of byte offsets and 32-bit values; a word that is not listed is
// expected to be zero.
struct FactoryBlock {
    std::size_t size;
    std::vector<std::pair<std::size_t, std::uint32_t>> words;
};

const std::vector<FactoryBlock> FactoryBlocks{
#include "factory_blocks.inc"
};

// The live records and the run state are globals that outlast a test, so the defaults are unpacked
// on both sides of each one, also when an assertion leaves it early.
class SetupImageTest : public testing::Test {
    void SetUp() override { Setup_UnpackDefaults(); }
    void TearDown() override { Setup_UnpackDefaults(); }
};

TEST_F(SetupImageTest, TheDefaultsAreTheFactoryImageByteForByte) {
    ASSERT_EQ(FactoryBlocks.size(), SetupBlockCount);
    ASSERT_EQ(Setup_Blocks().size(), SetupBlockCount);
    const SetupImage image = Setup_PackImage();
    std::span rest = std::span(Setup_UsedBytes(image)).subspan(SetupHeaderSize);
    for (std::size_t number = 0; const FactoryBlock& block : FactoryBlocks) {
        // Fatal on purpose: with a wrong size, every later block would be compared at a shifted
        // place.
        ASSERT_EQ(Setup_Blocks()[number].live.size(), block.size) << "block " << number;
        std::vector<std::uint32_t> words(block.size / 4);
        // Offsets count bytes, so offset 8 fills words[2].
        for (const auto& [offset, value] : block.words) words[offset / 4] = value;
        for (std::size_t offset = 0; offset < block.size; offset += 4) {
            EXPECT_EQ(LoadLittleEndian<std::uint32_t>(rest.subspan(offset)), words[offset / 4])
                << "block " << number << ", offset " << offset;
        }
        rest = rest.subspan(block.size);
        ++number;
    }
    // The blocks end at 13,228, which leaves 40 zero bytes up to the used length of 13,268.
    EXPECT_EQ(std::vector(rest.begin(), rest.end()), std::vector<std::uint8_t>(40));
    EXPECT_TRUE(std::ranges::all_of(std::span(image).subspan(SetupUsedLength), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(SetupImageTest, TheHeaderHoldsChecksumCheckWordAndRunState) {
    RunState = RunMode::Stopped;
    WindowRunBits = 0x5;
    const SetupImage image = Setup_PackImage();

    const auto used = Setup_UsedBytes(image);
    EXPECT_EQ(image.size(), 15'000u);
    EXPECT_EQ(used.size(), 13'268u);
    // After the check word, byte 8 is 1 for a stopped scope and byte 9 holds the window run bits.
    EXPECT_EQ(std::vector(&image[4], &image[12]), (std::vector<std::uint8_t>{'0', '0', '5', 'K', 1, 5, 0, 0}));
    // The stored word is the negated sum of the bytes from 8 on, modulo 2^32: bytes adding up to 6
    // would store 0xFFFFFFFA. The check word at bytes 4 to 7 is not part of the sum.
    EXPECT_EQ(std::accumulate(used.begin() + 8, used.end(), LoadLittleEndian<std::uint32_t>(image)), 0u);
}

// Two blocks that shared a record, or overlapped, would not get their own bytes back.
TEST_F(SetupImageTest, EveryByteSurvivesUnpackingAndPacking) {
    SetupImage image = Setup_PackImage();
    std::mt19937 random(1);
    // Only the block area is randomised, so the check word stays valid; the fixed seed makes a
    // failure repeatable.
    for (std::uint8_t& byte : std::span(image).subspan(SetupHeaderSize, SetupBlockBytes)) byte = random() % 256;
    image[8] = 1;
    image[9] = 0xA;

    // The checksum is stale after the random fill, yet the image is accepted: unpacking does not
    // verify it, so a caller that needs this runs Setup_ImageChecksum first. The comparison below
    // skips the first four bytes because packing computes a new checksum.
    ASSERT_TRUE(Setup_UnpackImage(image));
    EXPECT_TRUE(Hor_IsStopped());
    EXPECT_TRUE(std::ranges::equal(std::span(image).subspan(4), std::views::drop(Setup_PackImage(), 4)));
}

TEST_F(SetupImageTest, DamagedImagesAreRefused) {
    SetupImage good = Setup_PackImage();
    EXPECT_TRUE(Setup_ImageChecksum(good, ChecksumStep::Verify));
    SetupImage zeros{};
    // All zeros would add up correctly, since the stored word is zero too, so Verify has to refuse
    // this image on its own account.
    EXPECT_FALSE(Setup_ImageChecksum(zeros, ChecksumStep::Verify));

    // The checksum covers the used length to its last byte, and nothing beyond it.
    SetupImage beyond = good;
    ++beyond[SetupUsedLength];
    EXPECT_TRUE(Setup_ImageChecksum(beyond, ChecksumStep::Verify));
    SetupImage damaged = good;
    ++damaged[SetupUsedLength - 1];
    EXPECT_FALSE(Setup_ImageChecksum(damaged, ChecksumStep::Verify));
    Setup_ImageChecksum(damaged, ChecksumStep::Store);
    EXPECT_TRUE(Setup_ImageChecksum(damaged, ChecksumStep::Verify));

    SetupImage foreign = good;
    foreign[7] = 'L';
    // A changed block byte would show in the next packed image if the refused one had reached the
    // live records.
    foreign[SetupHeaderSize] = 0;
    EXPECT_FALSE(Setup_UnpackImage(foreign));
    EXPECT_EQ(Setup_PackImage(), good);
}

// Setup files of every instrument lay their blocks out this way; the used length counts the first block twice.
TEST(SetupRegistry, LaysTheBlocksOutAsSetupFilesDo) {
    const std::span<const SetupBlock> blocks = Setup_Blocks();
    ASSERT_EQ(blocks.size(), SetupBlockCount);
    const std::pair<std::size_t, std::size_t> numberAndOffset[] = {
        {1, 12}, {5, 156}, {12, 520}, {20, 2152}, {42, 2884}, {54, 3744}, {84, 7928}, {85, 8732},
    };
    // The table numbers blocks from 1, the span from 0. Blocks 1 to 4 together take 156 - 12 = 144
    // bytes.
    for (const auto& [number, offset] : numberAndOffset) EXPECT_EQ(blocks[number - 1].offset, offset) << number;
    EXPECT_EQ(blocks.back().offset + blocks.back().live.size(), SetupHeaderSize + SetupBlockBytes);
    EXPECT_EQ(Setup_UsedLength(), 13'268u);
    EXPECT_EQ(Setup_UsedLength(), SetupUsedLength);
}

TEST(SetupRegistry, DropsBlocksItCannotLayOut) {
    std::array<std::uint8_t, 8> word{};
    std::array<std::uint8_t, 6> odd{};
    std::array<std::uint8_t, SetupImageCapacity> huge{};

    SetupRegistry registry;
    Setup_RegisterBlock(registry, word, word);
    // Dropped, as 6 bytes are not whole 32-bit words; the next call is dropped because its two
    // spans differ in length.
    Setup_RegisterBlock(registry, odd, odd);
    Setup_RegisterBlock(registry, word, std::span(odd).first(4));
    Setup_RegisterBlock(registry, huge, huge);
    ASSERT_EQ(registry.blocks.size(), 2u);
    // The dropped calls moved nothing: the large block follows the first one directly, at 12 + 8 =
    // 20.
    EXPECT_EQ(registry.blocks[1].offset, SetupHeaderSize + word.size());
    // The used length counts a block once the next one comes, so the large block stops only the one after that.
    Setup_RegisterBlock(registry, word, word);
    Setup_RegisterBlock(registry, word, word);
    EXPECT_EQ(registry.blocks.size(), 3u);

    SetupRegistry full;
    for (std::size_t n = 0; n < SetupBlockCapacity + 1; ++n) Setup_RegisterBlock(full, word, word);
    EXPECT_EQ(full.blocks.size(), SetupBlockCapacity);
}

}  // namespace
