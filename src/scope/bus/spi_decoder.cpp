// SPI frames: while the select line is active, each sampling clock edge shifts one bit of MOSI and one of MISO into
// words of 1 to 32 bits. A frame that the record ends in is counted with the words it has.
#include <algorithm>
#include <optional>

#include "scope/bus/bus_decoders.h"

namespace {

// Turns the edges of the clock, select and data lines into packets, one for each stretch of active
// select, in a single forward pass. The search position and the clock iterator only move onward,
// so the clock edges must be in ascending order. Each completed word becomes a segment on its line
// and, up to a limit, an entry in the shared words list that the packet indexes. When a packet or
// segment cannot be added, the whole result is emptied and marked as overflowed.
constexpr int MaxWordBits = 32;

struct SpiLine {
    const LineEdges* edges;
    int index;  // decode line: 0 MOSI, 1 MISO
    std::optional<LineCursor> cursor;
    std::uint32_t word = 0;
};

// Mirrors the low bits of the word and drops those above: with 4 bits, 0001 becomes 1000.
std::uint32_t Reverse(std::uint32_t word, int bits) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < bits; ++i) reversed |= ((word >> i) & 1u) << (bits - 1 - i);
    return reversed;
}

}  // namespace

void Bus_DecodeSpi(const LineEdges& sclk, const LineEdges& ss, const LineEdges* mosi, const LineEdges* miso,
                   const SpiDecodeSettings& settings, BusDecodeResult& result) {
    result.clear();
    result.type = BusType::Spi;
    result.lines = (mosi ? 1 : 0) + (miso ? 1 : 0);
    const int wordBits = std::clamp(settings.wordBits, 1, MaxWordBits);
    std::array<SpiLine, 2> lines{SpiLine{mosi, 0}, SpiLine{miso, 1}};
    for (SpiLine& line : lines) {
        if (line.edges) line.cursor.emplace(*line.edges);
    }
    const bool active = settings.selectActiveHigh;
    LineCursor select(ss);
    auto clockEdge = sclk.edges.begin();
    const auto fail = [&result] {
        result.clear();
        result.overflow = true;
    };
    for (int position = 1;;) {
        // A frame already under way when the record begins has lost its first bits, so it is not read.
        const int begin = select.seekEdgeTo(position, active);
        if (begin >= ss.length) break;
        const int end = select.seekEdgeTo(begin + 1, !active);
        BusPacket* packet = Bus_BeginPacket(result, begin);
        if (!packet) return fail();
        packet->end = end;
        for (const SpiLine& line : lines) {
            if (line.edges && !Bus_AddSegment(result, line.index, {.start = begin, .end = begin})) return fail();
        }
        // The words of MOSI go to the words list first, those of MISO after them.
        std::array<std::vector<std::uint32_t>, 2> words;
        int bit = 0, wordStart = begin;
        // A clock edge on the very sample where the frame begins counts; one at its end does not,
        // as the loop stops before it.
        clockEdge = std::lower_bound(clockEdge, sclk.edges.end(), begin);
        for (; clockEdge != sclk.edges.end() && *clockEdge < end; ++clockEdge) {
            const auto passed = clockEdge - sclk.edges.begin() + 1;
            // The level after this edge follows from how many edges have passed. Starting low, the
            // first edge (passed is 1) leads to high and so is a rising one; the second leads back
            // to low.
            const bool level = sclk.firstLevel != ((passed & 1) != 0);
            if (level != settings.risingClock) continue;
            const int at = *clockEdge;
            if (bit == 0) wordStart = at;
            for (SpiLine& line : lines) {
                // Bits enter from the right, so the first one received ends up highest: 1, 0, 1, 1
                // gives 1011.
                if (line.edges) line.word = (line.word << 1) | (line.cursor->levelAt(at) ? 1u : 0u);
            }
            // A word still short of bits when the frame ends never gets past this, so it yields
            // neither an entry nor a segment.
            if (++bit < wordBits) continue;
            for (SpiLine& line : lines) {
                if (!line.edges) continue;
                const std::uint32_t word = settings.lsbFirst ? Reverse(line.word, wordBits) : line.word;
                auto& list = words[static_cast<std::size_t>(line.index)];
                // Words beyond MaxSpiWords are left out of the list but still get their segment.
                if (static_cast<int>(list.size()) < MaxSpiWords) list.push_back(word);
                const BusSegment segment{.start = wordStart,
                                         .end = at,
                                         .kind = BusSegmentKind::SpiWord,
                                         .bits = static_cast<std::uint8_t>(wordBits),
                                         .value = word};
                if (!Bus_AddSegment(result, line.index, segment)) return fail();
                line.word = 0;
            }
            bit = 0;
        }
        // Drops the bits of an unfinished word, which would otherwise run into the next frame's
        // first word.
        for (SpiLine& line : lines) line.word = 0;
        packet->flags.raise(PacketFlag::Fields);
        // The start index is the list's size before this line's words are appended, so it must be
        // read ahead of the insert.
        packet->data = static_cast<int>(result.words.size());
        packet->dataCount = static_cast<int>(words[0].size());
        result.words.insert(result.words.end(), words[0].begin(), words[0].end());
        packet->miso = static_cast<int>(result.words.size());
        packet->misoCount = static_cast<int>(words[1].size());
        result.words.insert(result.words.end(), words[1].begin(), words[1].end());
        // A frame cut off by the end of the record gets no end mark.
        if (end < ss.length) {
            for (const SpiLine& line : lines) {
                if (line.edges &&
                    !Bus_AddSegment(result, line.index, {.start = end, .end = end, .kind = BusSegmentKind::End}))
                    return fail();
            }
        }
        if (end >= ss.length) break;
        position = end + 1;
    }
}
