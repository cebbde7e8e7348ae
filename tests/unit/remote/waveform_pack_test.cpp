// A record's block packs each sample less the ground line as a signed 16-bit word, high byte first, limited to that
// word's range. Packed a vector of samples a step, it is held here against that definition, sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "scope/remote/commands/waveform_transfer.h"

namespace {

std::vector<char> Words(const std::vector<int>& values, int ground) {
    std::vector<char> bytes;
    for (const int value : values) {
        const auto word =
            static_cast<std::uint16_t>(std::clamp<std::int64_t>(std::int64_t{value} - ground, INT16_MIN, INT16_MAX));
        bytes.push_back(static_cast<char>(word >> 8));
        bytes.push_back(static_cast<char>(word & 0xFF));
    }
    return bytes;
}

TEST(WaveformPack, WordsAreTheSamplesLessTheGroundHighByteFirst) {
    std::mt19937 random(11);
    for (const int ground : {128, 0, 255, -40'000, 40'000, INT_MAX, INT_MIN + 1}) {
        const std::size_t length = 1 + random() % 5000;
        std::vector<Code> codes(length);
        std::vector<std::uint8_t> raw(length);
        for (std::size_t i = 0; i < length; ++i) {
            codes[i] = static_cast<Code>(random());
            raw[i] = static_cast<std::uint8_t>(random());
        }
        std::vector<char> packed(2 * length + 1, '#');  // one byte beyond the block stays as it was
        ScpiCmd_PackSamples(codes, ground, packed);
        EXPECT_EQ(std::vector<char>(packed.begin(), packed.end() - 1), Words({codes.begin(), codes.end()}, ground));
        EXPECT_EQ(packed.back(), '#');
        ScpiCmd_PackRawSamples(raw, ground, packed);
        EXPECT_EQ(std::vector<char>(packed.begin(), packed.end() - 1), Words({raw.begin(), raw.end()}, ground));
    }
}

}  // namespace
