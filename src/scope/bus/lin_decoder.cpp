// LIN frames: a break, the sync byte 0x55, the protected identifier, up to eight data bytes and the checksum, each byte
// a UART character timed from its own start bit and read at the middles of its bits. A dominant pulse of 250 us to
// 5 ms followed by 1.4 ms of quiet is a wake-up.
#include <algorithm>
#include <optional>

#include "scope/bus/bus_decoders.h"
#include "scope/storage/setup/bus_identifiers.h"

namespace {

constexpr double BreakBits = 12;  // a dominant run this long is a break (13 are sent)
// A response byte's start bit comes within this many bits of the middle of the last stop bit.
constexpr double ByteGapBits = 15;
// The identifier's start bit comes within this many bits of the middle of the sync byte's stop bit.
constexpr double IdentifierGapBits = 1.4 * 10;
constexpr double HeaderBits = 1.4 * 34;           // the longest header, from the break to the identifier's stop bit
constexpr double ResponseBitsPerByte = 1.4 * 10;  // the longest response, its checksum included
// A wake-up: a dominant pulse of 250 us to 5 ms, then at least 1.4 ms at the recessive level.
constexpr double WakeUpShortest = 250e-6, WakeUpLongest = 5e-3, WakeUpQuiet = 1.4e-3;
// The longest rest inside a response: eight recessive data bits, the stop bit and the gap before the next byte.
constexpr double ResponseRestBits = 8 + 1 + ByteGapBits;
constexpr int ByteBits = 8;
constexpr std::uint32_t SyncByte = 0x55;
constexpr int ParityShift = 6;
constexpr int ParityBits = 2;
constexpr int MaxResponseBytes = MaxLinBytes + 1;  // with the checksum
constexpr std::uint8_t FirstClassicId = 60;        // identifiers 60 to 63 always use the classic checksum

struct LinByte {
    int start = 0;  // the start bit's falling edge
    int stop = 0;   // middle of the stop bit
    std::uint32_t value = 0;
    bool framingError = false;  // a dominant stop bit
};

struct LinDecoder {
    const LineEdges& line;
    const LinDecodeSettings& settings;
    BusDecodeResult& result;
    bool overflow = false;
    bool framed = false;  // a frame or a wake-up has been read, so the decoder knows where the bytes lie

    bool recessive() const { return !settings.inverted; }
    int bits(double count) const { return static_cast<int>(count * settings.samplesPerBit); }
    int seconds(double time) const { return static_cast<int>(time * settings.sampleRate); }
    bool isDominant(int sample) const { return Bus_LevelAt(line, sample) != recessive(); }

    // The first edge into level `level` after `from`, or the record length.
    int edgeTo(int from, bool level) const {
        const auto& edges = line.edges;
        for (auto k = std::upper_bound(edges.begin(), edges.end(), from); k != edges.end(); ++k) {
            if (Bus_LevelAt(line, *k) == level) return *k;
        }
        return line.length;
    }

    // The character whose start bit begins at `start`, each bit read at its middle, or nothing when the record ends
    // in it.
    std::optional<LinByte> character(int start) const {
        LinByte byte{.start = start};
        byte.stop = start + bits(1.5 + ByteBits);
        if (byte.stop >= line.length) return std::nullopt;
        for (int bit = 0; bit < ByteBits; ++bit) {
            if (!isDominant(start + bits(1.5 + bit))) byte.value |= 1u << bit;
        }
        byte.framingError = isDominant(byte.stop);
        return byte;
    }

    void add(const BusSegment& segment) {
        if (!Bus_AddSegment(result, 0, segment)) overflow = true;
    }
    // A header byte's element begins at the middle of its start bit, a response byte's at the middle of its first
    // data bit; each ends at the middle of its stop bit.
    void addByte(const LinByte& byte, BusSegmentKind kind, LinFieldError error = LinFieldError::None) {
        const bool header = kind == BusSegmentKind::LinSync || kind == BusSegmentKind::LinIdentifier;
        add({.start = byte.start + bits(header ? 0.5 : 1.5),
             .end = byte.stop,
             .kind = kind,
             .error = error,
             .value = byte.value});
    }
    // The identifier of protected identifier `pid`: one element of all eight bits, or the six identifier bits and an
    // element of the two parity bits.
    void addIdentifier(const LinByte& id, LinFieldError error) {
        if (settings.idWithParity) return addByte(id, BusSegmentKind::LinIdentifier, error);
        add({.start = id.start + bits(0.5),
             .end = id.stop - bits(3),
             .kind = BusSegmentKind::LinIdentifier,
             .bits = ParityShift,
             .error = error,
             .value = id.value & LinIdMask});
        add({.start = id.stop - bits(2.5),
             .end = id.stop,
             .kind = BusSegmentKind::LinParity,
             .bits = ParityBits,
             .error = error,
             .value = id.value >> ParityShift});
    }
    // The end of a frame, marked one bit after the middle of its last stop bit. The next frame is looked for from that
    // middle on: its break may fall as soon as the stop bit ends.
    int endFrame(BusPacket& packet, int lastStop) {
        framed = true;
        packet.end = lastStop + bits(1);
        add({.start = packet.end, .end = packet.end, .kind = BusSegmentKind::End});
        return lastStop;
    }

    bool enhanced(std::uint8_t pid, std::span<const std::uint8_t> data, std::uint8_t checksum) const {
        if ((pid & LinIdMask) >= FirstClassicId) return false;
        switch (settings.standard) {
        case LinStandard::V1: return false;
        case LinStandard::V2: return true;
        case LinStandard::Both: return Bus_LinChecksum(data, pid, true) == checksum;
        }
        return false;
    }

    bool hasWakeUpLength(int fall, int rise) const {
        const int low = rise - fall;
        return low >= seconds(WakeUpShortest) && low <= seconds(WakeUpLongest);
    }

    // A dominant pulse of a wake-up's length followed by a wake-up's quiet, which still holds a bit later. Nothing when
    // the record ends in the quiet.
    std::optional<bool> isWakeUp(int fall, int rise) const {
        if (!hasWakeUpLength(fall, rise)) return false;
        const int quietEnd = rise + seconds(WakeUpQuiet) + bits(1);
        if (edgeTo(rise, !recessive()) > quietEnd) return quietEnd < line.length ? std::optional(true) : std::nullopt;
        return false;
    }

    // The checksum byte of a response of `count` bytes, checked, and the time the response took.
    void checksum(BusPacket& packet, std::span<const LinByte> response, int identifierEnd) {
        std::array<std::uint8_t, MaxResponseBytes> data{};
        const auto count = response.size();
        for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<std::uint8_t>(response[i].value);
        const auto bytes = std::span(data).first(count - 1);
        const auto pid = static_cast<std::uint8_t>(packet.identifier);
        const LinByte& last = response.back();
        packet.checksum = static_cast<std::uint8_t>(last.value);
        const bool withId = enhanced(pid, bytes, packet.checksum);
        const bool checksumError = Bus_LinChecksum(bytes, pid, withId) != packet.checksum;
        const bool tooLong = last.stop - identifierEnd >= bits(ResponseBitsPerByte * static_cast<double>(count));
        if (checksumError) packet.flags.raise(PacketFlag::LinChecksumError);
        if (tooLong) packet.flags.raise(PacketFlag::LinFrameTimeError);
        const LinFieldError error = checksumError && tooLong ? LinFieldError::ChecksumAndResponseTime
                                    : checksumError          ? LinFieldError::Checksum
                                    : tooLong                ? LinFieldError::ResponseTime
                                                             : LinFieldError::None;
        addByte(last, BusSegmentKind::LinChecksum, error);
    }

    // Decodes the frame whose break falls at `fall` and rises at `rise`. Returns where to go on, or nothing when the
    // record ends in the frame.
    std::optional<int> frame(int fall, int rise) {
        const std::size_t segmentMark = result.segments[0].size();
        const std::size_t wordMark = result.words.size();
        const auto drop = [&]() -> std::optional<int> {
            result.segments[0].resize(segmentMark);
            result.words.resize(wordMark);
            result.packets.pop_back();
            return std::nullopt;
        };
        BusPacket* packet = Bus_BeginPacket(result, fall);
        if (!packet) {
            overflow = true;
            return std::nullopt;
        }
        add({.start = fall, .end = fall});
        const std::optional<bool> wakeUp = isWakeUp(fall, rise);
        if (!wakeUp) return drop();
        if (*wakeUp) {
            packet->flags.raise(PacketFlag::LinWakeUp);
            add({.start = fall + bits(1), .end = rise, .kind = BusSegmentKind::LinWakeUp});
            packet->end = rise + bits(1);
            add({.start = packet->end, .end = packet->end, .kind = BusSegmentKind::End});
            framed = true;
            return packet->end;
        }
        // A pulse of a wake-up's length that is too short for a break and lacks the quiet is neither.
        if (rise - fall < bits(BreakBits)) {
            drop();
            return rise;
        }
        add({.start = fall + bits(1), .end = rise - bits(0.5), .kind = BusSegmentKind::LinBreak});
        const int syncStart = edgeTo(rise, !recessive());
        const std::optional<LinByte> sync = syncStart < line.length ? character(syncStart) : std::nullopt;
        if (!sync) return drop();
        const bool syncError = sync->value != SyncByte;
        if (syncError) packet->flags.raise(PacketFlag::LinSyncError);
        addByte(*sync, BusSegmentKind::LinSync, syncError ? LinFieldError::Sync : LinFieldError::None);
        // A header whose identifier does not follow in time ends after its sync byte.
        const int idLimit = sync->stop + bits(IdentifierGapBits);
        const int idStart = edgeTo(sync->stop, !recessive());
        if (idStart > idLimit) return idLimit < line.length ? std::optional(endFrame(*packet, sync->stop)) : drop();
        const std::optional<LinByte> id = idStart < line.length ? character(idStart) : std::nullopt;
        if (!id) return drop();
        const auto pid = static_cast<std::uint8_t>(id->value);
        packet->identifier = pid;
        packet->parityBits = static_cast<std::uint8_t>(pid >> ParityShift);
        packet->flags.raise(PacketFlag::Fields);
        const bool parityError = Bus_LinProtectedId(pid & LinIdMask) != pid;
        if (parityError) packet->flags.raise(PacketFlag::LinParityError);
        addIdentifier(*id, parityError ? LinFieldError::Parity : LinFieldError::None);
        const int identifierEnd = id->stop + bits(1);
        if (id->stop + bits(1.5) - fall >= bits(HeaderBits)) {
            packet->flags.raise(PacketFlag::LinHeaderTimeError);
            add({.start = id->stop,
                 .end = identifierEnd,
                 .kind = BusSegmentKind::LinHeaderTime,
                 .error = LinFieldError::HeaderTime});
        }
        // The response: bytes while each follows the last closely and none is a break.
        std::array<LinByte, MaxResponseBytes> response;
        std::size_t count = 0;
        int last = id->stop;
        bool framing = id->framingError;
        while (count < response.size() && !framing) {
            const int next = edgeTo(last, !recessive());
            if (next >= line.length) {
                if (line.length - last <= bits(ByteGapBits)) return drop();
                break;
            }
            if (next - last > bits(ByteGapBits)) break;
            // A break ahead ends the response.
            const int up = edgeTo(next, recessive());
            if (up - next >= bits(BreakBits)) break;
            // The record ends in a dominant run too short to tell a break from a byte: the response may go on.
            if (up >= line.length) return drop();
            const std::optional<LinByte> byte = character(next);
            if (!byte) return drop();
            response[count++] = *byte;
            framing = byte->framingError;
            last = byte->stop;
        }
        if (count == 0) return endFrame(*packet, id->stop);
        const auto bytes = std::span(response).first(count);
        for (const LinByte& byte : bytes.first(count - 1)) {
            result.words.push_back(byte.value);
            addByte(byte, BusSegmentKind::LinData);
        }
        packet->dataCount = static_cast<int>(count) - 1;
        checksum(*packet, bytes, identifierEnd);
        return endFrame(*packet, last);
    }

    // Whether a dominant pulse shorter than a break may be a wake-up. A record that begins inside a response shows
    // the dominant bits of its bytes; until a frame has been read they are told from a wake-up only by a rest before
    // them that no response has.
    bool mayBeWakeUp(int fall, int rise, int restFrom) const {
        return hasWakeUpLength(fall, rise) && (framed || fall - restFrom >= bits(ResponseRestBits));
    }

    void run() {
        const bool dominant = !recessive();
        int restFrom = 0;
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
            // A wake-up need not be as long as a break.
            if (end - start < bits(BreakBits) && !mayBeWakeUp(start, end, restFrom)) {
                position = restFrom = end;
                continue;
            }
            const std::optional<int> after = frame(start, end);
            if (!after) return;
            position = restFrom = *after;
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
