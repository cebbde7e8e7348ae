// The deskew files: where a kind's delays lie, what the format word says, and the checksum over both.
#include <gtest/gtest.h>

#include "scope/la/la_deskew_file.h"

namespace {

using File = std::array<std::uint8_t, DeskewFileBytes>;

// Stores the low byte first and keeps only the low 16 bits, so -20 goes in as 0xEC, 0xFF. `at`
// counts bytes, not words, and `at + 1` must still lie in the file.
void PutWord(File& file, std::size_t at, int value) {
    file[at] = static_cast<std::uint8_t>(value);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

TEST(DeskewFile, ChecksumTakesFineBytesSignedAndCoarseWordsWhole) {
    File file{};
    EXPECT_EQ(La_DeskewChecksum(file), 0);
    // Read unsigned, this byte would give 0x00FF instead.
    file[DeskewFineAt + 5] = 0xFF;  // -1
    EXPECT_EQ(La_DeskewChecksum(file), 0xFFFF);
    // The sum wraps at 16 bits: 0xFFFF + 0xFFFF = 0x1FFFE, kept as 0xFFFE.
    PutWord(file, DeskewCoarseAt + 2 * 7, -1);
    EXPECT_EQ(La_DeskewChecksum(file), 0xFFFE);
    file[0] = 'A';
    PutWord(file, DeskewVersionAt, 3);
    // The cast wraps the expected value the same way: 0xFFFE + 0x41 + 3 = 0x10042, kept as 0x0042.
    EXPECT_EQ(La_DeskewChecksum(file), static_cast<std::uint16_t>(0xFFFE + 'A' + 3));
    // Neither the flag, the format nor the checksum itself count.
    file[DeskewFlagAt] = 1;
    PutWord(file, DeskewFormatAt, 0x800C);
    PutWord(file, DeskewChecksumAt, 0x1234);
    EXPECT_EQ(La_DeskewChecksum(file), static_cast<std::uint16_t>(0xFFFE + 'A' + 3));
}

TEST(DeskewFile, DelaysOfAKindAddTheirOffsetsAndTheFormatGivesTheProbe) {
    File tables{}, offsets{};
    const int t = 7;
    const auto kind = static_cast<std::size_t>(DeskewKind::PulseWidth);
    // A kind has 48 coarse words, two groups of 24 timebases, hence the factor 2 for bytes.
    PutWord(tables, DeskewCoarseAt + 2 * (kind * 48 + t), -20);
    PutWord(offsets, DeskewCoarseAt + 2 * (kind * 48 + t), 3);
    PutWord(tables, DeskewCoarseAt + 2 * (kind * 48 + 24 + t), 99);  // the second group's is not programmed
    // Fine delays take one byte each, 24 timebases a channel, so 16 channels fill a kind's 384
    // bytes.
    tables[DeskewFineAt + kind * 384 + 9 * 24 + t] = 12;
    offsets[DeskewFineAt + kind * 384 + 9 * 24 + t] = 0xFE;  // -2
    const DeskewDelays delays = La_DeskewDelaysOf(tables, offsets, DeskewKind::PulseWidth, t);
    EXPECT_EQ(delays.coarse, -17);
    EXPECT_EQ(delays.fine[9], 10);
    EXPECT_EQ(delays.fine[8], 0);
    EXPECT_EQ(La_DeskewDelaysOf(tables, offsets, DeskewKind::Edge, t).coarse, 0);

    EXPECT_EQ(La_DeskewChannels(tables), 0);
    PutWord(tables, DeskewFormatAt, 0x000C);
    EXPECT_EQ(La_DeskewChannels(tables), 8);
    // Only the top bit differs from the eight-channel word.
    PutWord(tables, DeskewFormatAt, 0x800C);
    EXPECT_EQ(La_DeskewChannels(tables), 16);
}

}  // namespace
