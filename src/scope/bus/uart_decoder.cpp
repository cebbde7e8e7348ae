// UART frames: a start bit, 5 to 9 data bits sent least significant first, an optional parity bit and a stop bit.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <utility>

#include "scope/bus/bus_decoders.h"

namespace {

// A pulse shorter than this part of a bit is a glitch: it cuts a data field short, and a start bit that is back at
// idle in its middle is no frame at all.
constexpr double GlitchBitFraction = 0.5;
constexpr double HalfBit = 0.5;
// Where the record may begin inside a frame, the start edges that may be its first frame's: those within a frame and
// a bit of the first sample, and the first one after them.
constexpr double FirstFrameBits = 2.5;  // beyond the data and parity bits
// Inside a frame the line rests at its idle level for at most its data and parity bits but one before it leaves it
// again, so a start edge after a longer rest is sure to begin a frame. The margin leaves room for clock error and
// slow edges.
constexpr double SyncMarginBits = 0.5;

struct UartFrame {
    int start = 0;      // the start edge
    int startMark = 0;  // the middle of the start bit, where the frame's start is drawn
    int dataStart = 0;
    int dataEnd = 0;
    int parityAt = -1;
    int stopAt = 0;
    std::uint32_t value = 0;
    bool parityError = false;
    int glitch = -1;  // the sample where the data field was cut, or -1
};

int At(int start, double bits, double samplesPerBit) { return start + static_cast<int>(bits * samplesPerBit); }

// The first glitch strictly inside (from, to): the last sample of a level that the next edge ends within the glitch
// width, or -1.
int Bus_UartFindGlitches(const LineEdges& line, int from, int to, double width) {
    auto edge = std::lower_bound(line.edges.begin(), line.edges.end(), from);
    for (; edge != line.edges.end() && *edge < to; ++edge) {
        const int next = edge + 1 != line.edges.end() ? *(edge + 1) : line.length;
        const int last = next - 1;
        if (next - *edge < width && last > from && last < to) return last;
    }
    return -1;
}

// Reads the frame that starts at `start`, or nothing when the record ends before its stop bit.
std::optional<UartFrame> ReadFrame(const LineEdges& line, int start, const UartDecodeSettings& settings) {
    const double spb = settings.samplesPerBit;
    const int parityBits = settings.parity == UartParity::None ? 0 : 1;
    UartFrame frame{.start = start, .startMark = At(start, HalfBit, spb)};
    frame.stopAt = At(start, HalfBit + 1 + settings.dataBits + parityBits, spb);
    if (frame.stopAt >= line.length) return std::nullopt;
    frame.dataStart = At(start, 1, spb);
    frame.dataEnd = At(start, 1 + settings.dataBits, spb);
    for (int bit = 0; bit < settings.dataBits; ++bit) {
        const bool level = Bus_LevelAt(line, At(start, HalfBit + 1 + bit, spb));
        if (level == settings.idleHigh) frame.value |= 1u << bit;
    }
    if (parityBits) {
        frame.parityAt = At(start, HalfBit + 1 + settings.dataBits, spb);
        const bool parity = Bus_LevelAt(line, frame.parityAt) == settings.idleHigh;
        const bool oddOnes = ((std::popcount(frame.value) + (parity ? 1 : 0)) & 1) != 0;
        frame.parityError = settings.parity == UartParity::Odd ? !oddOnes : oddOnes;
    }
    frame.glitch = Bus_UartFindGlitches(line, frame.dataStart, frame.dataEnd, spb * GlitchBitFraction);
    return frame;
}

// A search for it from `from` on, as if the record began there: the start found, or where the last reading died
// when none was left, so that the search begins again after it (a break or a framing error ends every reading).
struct FirstFrameSearch {
    int first = -1;
    int resume = -1;
};

FirstFrameSearch FindFirstFrame(const LineEdges& line, const UartDecodeSettings& settings, int from) {
    struct Reading {
        int first;       // its first start edge
        int at;          // its next start edge
        int into = -1;   // the reading it has joined
        int joined = 0;  // the start edge where it joined
        bool dead = false;
    };
    const double spb = settings.samplesPerBit;
    const int parityBits = settings.parity == UartParity::None ? 0 : 1;
    const bool active = !settings.idleHigh;
    const auto nextStart = [&](int from) {
        auto edge = std::lower_bound(line.edges.begin(), line.edges.end(), from);
        for (; edge != line.edges.end(); ++edge) {
            if (Bus_LevelAt(line, *edge) == active) return *edge;
        }
        return line.length;
    };
    const auto restedBefore = [&](int start) {
        const auto at = std::lower_bound(line.edges.begin(), line.edges.end(), start);
        const int idleFrom = at == line.edges.begin() ? from : std::max(*(at - 1), from);
        return start - idleFrom >= spb * (settings.dataBits + parityBits - SyncMarginBits);
    };
    std::vector<Reading> readings;
    const int window = from + At(0, settings.dataBits + parityBits + FirstFrameBits, spb);
    for (int start = nextStart(from); start < line.length; start = nextStart(start + 1)) {
        // Every reading comes to a start after a long rest, so none that begins later is needed.
        if (restedBefore(start)) {
            readings.push_back({start, start});
            break;
        }
        readings.push_back({start, start});
        if (start > window) break;
    }
    const auto rootOf = [&](int k) {
        while (readings[static_cast<std::size_t>(k)].into >= 0) k = readings[static_cast<std::size_t>(k)].into;
        return k;
    };
    const auto open = [&](const Reading& r) { return r.into < 0 && !r.dead; };
    int lastDeath = -1;
    for (;;) {
        // The reading furthest behind takes its next frame.
        int behind = -1, left = 0;
        for (std::size_t k = 0; k < readings.size(); ++k) {
            const Reading& r = readings[k];
            if (!open(r)) continue;
            ++left;
            if (r.at < line.length && (behind < 0 || r.at < readings[static_cast<std::size_t>(behind)].at))
                behind = static_cast<int>(k);
        }
        // The last reading must outlive the others: one that fails where they failed (a break) leaves none.
        if (behind < 0 || (left == 1 && readings[static_cast<std::size_t>(behind)].at > lastDeath)) break;
        Reading& r = readings[static_cast<std::size_t>(behind)];
        const int stop = At(r.at, HalfBit + 1 + settings.dataBits + parityBits, spb);
        if (Bus_LevelAt(line, At(r.at, HalfBit, spb)) != active) {
            r.at = nextStart(r.at + 1);  // a spike, as the decoder takes it
        } else if (stop >= line.length) {
            r.at = line.length;
        } else if (Bus_LevelAt(line, stop) == active) {
            r.dead = true;
            lastDeath = std::max(lastDeath, stop);
        } else {
            r.at = nextStart(stop);
        }
        for (std::size_t k = 0; k < readings.size() && !r.dead && r.at < line.length; ++k) {
            Reading& other = readings[k];
            if (static_cast<int>(k) == behind || !open(other) || other.at != r.at) continue;
            r.into = static_cast<int>(k);
            r.joined = r.at;
            break;
        }
    }
    // The reading left, and the last place where another one joined it.
    int root = -1;
    for (std::size_t k = 0; k < readings.size(); ++k) {
        if (open(readings[k])) {
            if (root >= 0) return {.first = line.length};  // readings that never meet: no frame is sure
            root = static_cast<int>(k);
        }
    }
    if (root < 0)
        return lastDeath >= 0 ? FirstFrameSearch{.resume = lastDeath} : FirstFrameSearch{.first = line.length};
    int first = readings[static_cast<std::size_t>(root)].first;
    for (std::size_t k = 0; k < readings.size(); ++k) {
        const Reading& r = readings[k];
        if (r.into >= 0 && !r.dead && rootOf(static_cast<int>(k)) == root) first = std::max(first, r.joined);
    }
    return {.first = first};
}

// The first start edge of the record on which every reading of it agrees, or the record's length. A record that
// begins inside a frame shows the rest of that frame's bits, and a data bit's edge passes for a start edge; so each
// edge that may be the first start begins a reading of frame after frame. A reading whose stop bit is not at the idle
// level is no reading of the line, and two that come to the same start edge read the same from there on. The first
// frame shown is where the readings that are left have all come together.
int Bus_UartFirstFrame(const LineEdges& line, const UartDecodeSettings& settings) {
    FirstFrameSearch search{.resume = line.firstValid};
    while (search.resume >= 0) search = FindFirstFrame(line, settings, search.resume);
    return search.first;
}

struct LineDecoder {
    const LineEdges& line;
    int index;  // decode line
    const UartDecodeSettings& settings;
    BusDecodeResult& result;
    int row = 0;  // the packet of this line's next frame
    int packetEnds = 0;

    BusPacket* packetFor(int start) {
        if (row < static_cast<int>(result.packets.size())) {
            // A row that both lines fill is timed by its Rx frame, the second line decoded.
            BusPacket& packet = result.packets[static_cast<std::size_t>(row)];
            packet.start = start;
            return &packet;
        }
        return Bus_BeginPacket(result, start);
    }

    // False on an overflow.
    bool add(const UartFrame& frame, bool endsPacket, BusPacket& packet) {
        const int bits = settings.dataBits;
        const bool glitch = frame.glitch >= 0;
        const auto data = glitch ? BusSegmentKind::UartGlitchData : BusSegmentKind::UartData;
        bool room = Bus_AddSegment(result, index, {.start = frame.startMark, .end = frame.startMark}) &&
                    Bus_AddSegment(result, index,
                                   {.start = frame.dataStart,
                                    .end = glitch ? frame.glitch : frame.dataEnd,
                                    .kind = data,
                                    .bits = static_cast<std::uint8_t>(bits),
                                    .value = frame.value});
        if (room && frame.parityAt >= 0) {
            const auto kind = frame.parityError ? BusSegmentKind::Error : BusSegmentKind::UartParityOk;
            room = Bus_AddSegment(result, index, {.start = frame.parityAt, .end = frame.parityAt, .kind = kind});
        }
        if (room && endsPacket) {
            room = Bus_AddSegment(result, index,
                                  {.start = frame.stopAt, .end = frame.stopAt, .kind = BusSegmentKind::End});
        }
        packet.flags.raise(PacketFlag::Fields);
        if (frame.parityError) packet.flags.raise(PacketFlag::ParityError);
        if (glitch) packet.flags.raise(PacketFlag::Glitch);
        packet.lineValue[static_cast<std::size_t>(index)] = frame.value;
        packet.lineHas[static_cast<std::size_t>(index)] = true;
        packet.end = std::max(packet.end, frame.stopAt);
        return room;
    }

    // Whether the line came back to idle only a glitch before the start edge at `start`: then it is no start.
    bool startsOnGlitch(int start) const {
        const auto at = std::lower_bound(line.edges.begin(), line.edges.end(), start);
        return at != line.edges.begin() && start - *(at - 1) < settings.samplesPerBit * GlitchBitFraction;
    }

    // A start that falls on a glitch: its mark, and a row of its own that says so. False on an overflow.
    bool addGlitchStart(int start, BusPacket* open) {
        BusPacket* packet = open ? open : packetFor(start);
        if (!packet) return false;
        packet->flags.raise(PacketFlag::Glitch);
        if (!open) packet->lineHas[static_cast<std::size_t>(index)] = false;
        ++row;
        return Bus_AddSegment(result, index, {.start = start, .end = start, .kind = BusSegmentKind::Error});
    }

    // False on an overflow.
    bool run() {
        const bool active = !settings.idleHigh;
        LineCursor cursor(line);
        BusPacket* packet = nullptr;
        for (int position = Bus_UartFirstFrame(line, settings);;) {
            const int start = cursor.seekEdgeTo(position, active);
            if (start >= line.length) break;
            // A spike from idle that is gone again by the middle of its start bit.
            const int middle = At(start, HalfBit, settings.samplesPerBit);
            if (middle >= line.length) break;
            if (Bus_LevelAt(line, middle) != active) {
                position = start + 1;
                continue;
            }
            if (startsOnGlitch(start)) {
                if (!addGlitchStart(start, packet)) return false;
                packet = nullptr;
                position = start + 1;
                continue;
            }
            const std::optional<UartFrame> frame = ReadFrame(line, start, settings);
            if (!frame) break;
            if (!packet) packet = packetFor(start);
            if (!packet) return false;
            const bool endsPacket = !settings.packetView || frame->value == settings.endCharacter;
            if (endsPacket && settings.packetView && ++packetEnds > MaxUartPacketEnds) return false;
            if (!add(*frame, endsPacket, *packet)) return false;
            if (endsPacket) {
                packet = nullptr;
                ++row;
            }
            position = frame->stopAt;
        }
        // A packet of the packet view that the record ends in the middle of stays, without its end mark.
        return true;
    }
};

}  // namespace

UartLineAssignment Bus_AssignUartLines(bool txOn, bool rxOn) {
    if (txOn && rxOn) return {.tx = 0, .rx = 1, .lines = 2};
    if (txOn) return {.tx = 0, .rx = 1, .lines = 1};
    if (rxOn) return {.tx = 1, .rx = 0, .lines = 1};
    return {};
}

void Bus_DecodeUart(const LineEdges* tx, const LineEdges* rx, const UartDecodeSettings& settings,
                    BusDecodeResult& result, bool txAssigned) {
    result.clear();
    result.type = BusType::Uart;
    // Rx is the second line whenever Tx has a source, also one that gave no samples.
    const UartLineAssignment assigned = Bus_AssignUartLines(tx || txAssigned, rx != nullptr);
    result.lines = std::max(assigned.lines, 1);
    const std::array<std::pair<const LineEdges*, int>, 2> lines{{{tx, assigned.tx}, {rx, assigned.rx}}};
    for (const auto& [line, index] : lines) {
        if (line && !LineDecoder{*line, index, settings, result}.run()) {
            result.clear();
            result.overflow = true;
            return;
        }
    }
}
