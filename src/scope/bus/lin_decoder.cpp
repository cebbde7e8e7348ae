// LIN frames: a break, the sync byte 0x55, the protected identifier, up to eight data bytes and the checksum, each byte
// a UART character timed from its own start bit. A long dominant pulse without a sync byte after it is a wake-up.
#include <algorithm>
#include <optional>

#include "scope/bus/bus_decoders.h"
#include "scope/bus/bus_identifiers.h"

namespace {

constexpr double BreakBits = 11;      // a dominant run this long is a break (13 are sent; 11 are enough to tell it)
constexpr double ByteGapBits = 14;    // a response byte starts within this many bits of the previous stop bit
constexpr double SyncWindowBits = 6;  // after a break, the sync byte's start bit comes within this many bits
constexpr int ByteBits = 8;
constexpr std::uint32_t SyncByte = 0x55;
constexpr int ParityShift = 6;
constexpr int MaxResponseBytes = MaxLinBytes + 1;  // with the checksum

struct LinByte {
    int start = 0;
    int stop = 0;  // middle of the stop bit
    std::uint32_t value = 0;
    bool framingError = false;  // a dominant stop bit
};

struct LinDecoder {
    const LineEdges& line;
    const LinDecodeSettings& settings;
    BusDecodeResult& result;
    bool overflow = false;

    bool recessive() const { return !settings.inverted; }
    int bits(double count) const { return static_cast<int>(count * settings.samplesPerBit); }
    double point() const { return std::clamp(settings.samplePointPercent, 10, 90) / 100.0; }
    bool isDominant(int sample) const { return Bus_LevelAt(line, sample) != recessive(); }

    // The first edge into level `level` after `from`, or the record length.
    int edgeTo(int from, bool level) const {
        const auto& edges = line.edges;
        for (auto k = std::upper_bound(edges.begin(), edges.end(), from); k != edges.end(); ++k) {
            if (Bus_LevelAt(line, *k) == level) return *k;
        }
        return line.length;
    }

    // The character whose start bit begins at `start`, or nothing when the record ends in it.
    std::optional<LinByte> character(int start) const {
        LinByte byte{.start = start};
        const double spb = settings.samplesPerBit;
        byte.stop = start + static_cast<int>((1 + ByteBits + point()) * spb);
        if (byte.stop >= line.length) return std::nullopt;
        for (int bit = 0; bit < ByteBits; ++bit) {
            if (!isDominant(start + static_cast<int>((1 + bit + point()) * spb))) byte.value |= 1u << bit;
        }
        byte.framingError = isDominant(byte.stop);
        return byte;
    }

    void add(const BusSegment& segment) {
        if (!Bus_AddSegment(result, 0, segment)) overflow = true;
    }
    void addByte(const LinByte& byte, BusSegmentKind kind, LinFieldError error = LinFieldError::None) {
        add({.start = byte.start, .end = byte.stop, .kind = kind, .error = error, .value = byte.value});
    }

    bool enhanced(std::uint8_t pid, std::span<const std::uint8_t> data, std::uint8_t checksum) const {
        const std::uint8_t id = pid & LinIdMask;
        if (id == LinDiagnosticRequest || id == LinDiagnosticResponse) return false;
        switch (settings.standard) {
        case LinStandard::V1: return false;
        case LinStandard::V2: return true;
        case LinStandard::Both: return Bus_LinChecksum(data, pid, true) == checksum;
        }
        return false;
    }

    // Decodes the frame whose break begins at `breakStart` and ends at `breakEnd`. Returns where to go on, or nothing
    // when the record ends in the frame.
    std::optional<int> frame(int breakStart, int breakEnd) {
        const std::size_t segmentMark = result.segments[0].size();
        const std::size_t wordMark = result.words.size();
        const auto drop = [&]() -> std::optional<int> {
            result.segments[0].resize(segmentMark);
            result.words.resize(wordMark);
            result.packets.pop_back();
            return std::nullopt;
        };
        BusPacket* packet = Bus_BeginPacket(result, breakStart);
        if (!packet) {
            overflow = true;
            return std::nullopt;
        }
        add({.start = breakStart, .end = breakStart});
        add({.start = breakStart, .end = breakEnd, .kind = BusSegmentKind::LinBreak});
        const int syncStart = edgeTo(breakEnd, !recessive());
        if (syncStart >= line.length) return drop();
        const std::optional<LinByte> sync =
            syncStart - breakEnd <= bits(SyncWindowBits) ? character(syncStart) : std::nullopt;
        if (syncStart - breakEnd > bits(SyncWindowBits) || (sync && sync->value != SyncByte)) {
            if (!sync && syncStart - breakEnd <= bits(SyncWindowBits)) return drop();
            // No sync byte follows: the long pulse was a wake-up, or the sync is wrong.
            if (syncStart - breakEnd > bits(SyncWindowBits)) {
                result.segments[0].resize(segmentMark);
                packet->flags.raise(PacketFlag::LinWakeUp);
                packet->end = breakEnd;
                add({.start = breakStart, .end = breakEnd, .kind = BusSegmentKind::LinWakeUp});
                return breakEnd;
            }
            packet->flags.raise(PacketFlag::LinSyncError);
            addByte(*sync, BusSegmentKind::LinSync, LinFieldError::Sync);
            packet->end = sync->stop;
            return sync->stop;
        }
        if (!sync) return drop();
        addByte(*sync, BusSegmentKind::LinSync);
        const int idStart = edgeTo(sync->stop, !recessive());
        if (idStart >= line.length) return drop();
        const std::optional<LinByte> id = character(idStart);
        if (!id) return drop();
        const auto pid = static_cast<std::uint8_t>(id->value);
        packet->identifier = pid;
        packet->parityBits = static_cast<std::uint8_t>(pid >> ParityShift);
        packet->flags.raise(PacketFlag::Fields);
        const bool parityError = Bus_LinProtectedId(pid & LinIdMask) != pid;
        if (parityError) packet->flags.raise(PacketFlag::LinParityError);
        addByte(*id, BusSegmentKind::LinIdentifier, parityError ? LinFieldError::Parity : LinFieldError::None);
        packet->end = id->stop;
        // The response: bytes while each follows the last closely and none is a break.
        std::array<LinByte, MaxResponseBytes> response;
        int count = 0;
        int last = id->stop;
        bool framing = id->framingError;
        while (count < MaxResponseBytes && !framing) {
            const int next = edgeTo(last, !recessive());
            if (next >= line.length) {
                if (line.length - last <= bits(ByteGapBits)) return drop();
                break;
            }
            if (next - last > bits(ByteGapBits)) break;
            // A break ahead ends the response.
            const int rise = edgeTo(next, recessive());
            if (rise - next >= bits(BreakBits)) break;
            // The record ends in a dominant run too short to tell a break from a byte: the response may go on.
            if (rise >= line.length) return drop();
            const std::optional<LinByte> byte = character(next);
            if (!byte) return drop();
            response[static_cast<std::size_t>(count++)] = *byte;
            framing = byte->framingError;
            last = byte->stop;
        }
        if (count > 0) {
            std::array<std::uint8_t, MaxResponseBytes> data{};
            for (int i = 0; i < count; ++i)
                data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(response[i].value);
            const int dataCount = count - 1;
            const auto bytes = std::span(data).first(static_cast<std::size_t>(dataCount));
            for (int i = 0; i < dataCount; ++i) {
                result.words.push_back(data[static_cast<std::size_t>(i)]);
                addByte(response[static_cast<std::size_t>(i)], BusSegmentKind::LinData);
            }
            packet->dataCount = dataCount;
            const LinByte& checksum = response[static_cast<std::size_t>(count - 1)];
            packet->checksum = static_cast<std::uint8_t>(checksum.value);
            const bool withId = enhanced(pid, bytes, packet->checksum);
            const bool checksumError = Bus_LinChecksum(bytes, pid, withId) != packet->checksum;
            if (checksumError) packet->flags.raise(PacketFlag::LinChecksumError);
            addByte(checksum, BusSegmentKind::LinChecksum,
                    checksumError ? LinFieldError::Checksum : LinFieldError::None);
            packet->end = checksum.stop;
        }
        add({.start = packet->end, .end = packet->end, .kind = BusSegmentKind::End});
        return packet->end;
    }

    void run() {
        const bool dominant = !recessive();
        for (int position = 0; !overflow;) {
            const int fall = position == 0 && line.firstLevel == dominant ? edgeTo(0, recessive()) : -1;
            // A dominant run at the very start of the record may be a break cut short; look past it.
            if (fall >= 0) {
                position = fall;
                continue;
            }
            const int start = edgeTo(position, dominant);
            if (start >= line.length) return;
            const int end = edgeTo(start, recessive());
            if (end >= line.length) return;
            if (end - start < bits(BreakBits)) {
                position = end;
                continue;
            }
            const std::optional<int> after = frame(start, end);
            if (!after) return;
            position = *after;
        }
    }
};

}  // namespace

void Bus_DecodeLin(const LineEdges& line, const LinDecodeSettings& settings, BusDecodeResult& result) {
    result.clear();
    result.type = BusType::Lin;
    result.lines = 1;
    if (settings.samplesPerBit < 1) return;
    LinDecoder decoder{line, settings, result};
    decoder.run();
    if (decoder.overflow) {
        result.clear();
        result.overflow = true;
    }
}
