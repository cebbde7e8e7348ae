// CAN 2.0 frames, standard and extended, with bit stuffing, the CRC field, the acknowledge, error and overload frames.
// The bit clock keeps a fractional bit time and re-anchors on every recessive-to-dominant edge, as a controller's
// resynchronisation does, so a node whose clock is off by a per cent stays in step to the end of a long frame.
#include <algorithm>
#include <optional>

#include "scope/bus/bus_decoders.h"

namespace {

constexpr int IdentifierBits = 11;
constexpr int ExtensionBits = 18;
constexpr int DlcBits = 4;
constexpr int CrcBits = 15;
constexpr int StuffRun = 5;  // equal bits after which the sender inserts the opposite one
constexpr int EndOfFrameBits = 7;
constexpr int IdleBits = 6;       // a recessive run this long is found only after a frame's CRC field
constexpr int ErrorIdleBits = 7;  // before looking for the next frame after an error or overload flag
// A dominant first or second intermission bit is an overload flag, the third a start of frame; the bound lies between.
constexpr double OverloadWindowBits = 1.5;
// Each bit is read at its middle; the bus's sample-point setting is the trigger's.
constexpr double BitMiddle = 0.5;

constexpr int Dominant = 0;
constexpr int Recessive = 1;

struct BitClock {
    const LineEdges& line;
    const CanDecodeSettings& settings;
    double samplesPerBit;
    double samplePoint;
    double anchor = 0;  // the start of the bit `count` bits before the next one
    int count = 0;
    int last = 0;  // sample of the last bit read
    std::size_t edge = 0;

    bool dominantAfter(std::size_t k) const {
        const bool level = line.firstLevel != (((k + 1) & 1) != 0);
        return level == settings.dominantHigh;
    }
    bool dominantAt(int sample) const { return Bus_LevelAt(line, sample) == settings.dominantHigh; }

    void syncTo(int start) {
        anchor = start;
        count = 0;
        last = start;
        edge = static_cast<std::size_t>(std::upper_bound(line.edges.begin(), line.edges.end(), start) -
                                        line.edges.begin());
    }
    double bitStart() const { return anchor + count * samplesPerBit; }
    int bitStartSample() const { return static_cast<int>(bitStart()); }

    // The next bit, or nothing at the end of the record. `at` is its sample point.
    std::optional<int> read(int& at) {
        double sample = bitStart() + samplePoint * samplesPerBit;
        const auto& edges = line.edges;
        while (edge < edges.size() && edges[edge] <= last) ++edge;
        for (; edge < edges.size() && edges[edge] < sample; ++edge) {
            if (!dominantAfter(edge)) continue;
            anchor = edges[edge];
            count = 0;
            sample = anchor + samplePoint * samplesPerBit;
        }
        at = static_cast<int>(sample);
        if (at >= line.length) return std::nullopt;
        ++count;
        last = at;
        return dominantAt(at) ? Dominant : Recessive;
    }
};

enum class Outcome { Done, RecordEnd, StuffError, FormError };

struct CanFrameReader {
    BitClock& clock;
    std::vector<std::uint8_t>& crcBits;  // the destuffed bits from the start of frame to the end of the data
    int run = 0;
    int previous = -1;
    int at = 0;
    bool stuffError = false;
    bool recordEnd = false;

    // A destuffed bit of the stuffed part of the frame, or nothing on a stuff error or at the end of the record.
    std::optional<int> bit() {
        std::optional<int> value = clock.read(at);
        if (!value) {
            recordEnd = true;
            return std::nullopt;
        }
        if (run == StuffRun) {
            if (*value == previous) {
                stuffError = true;
                return std::nullopt;
            }
            run = 1;
            previous = *value;
            value = clock.read(at);
            if (!value) {
                recordEnd = true;
                return std::nullopt;
            }
        }
        run = *value == previous ? run + 1 : 1;
        previous = *value;
        return value;
    }
    std::optional<std::uint32_t> field(int bits, bool forCrc = true) {
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i) {
            const std::optional<int> b = bit();
            if (!b) return std::nullopt;
            if (forCrc) crcBits.push_back(static_cast<std::uint8_t>(*b));
            value = (value << 1) | static_cast<std::uint32_t>(*b);
        }
        return value;
    }
    // The stuff bit that may follow the last bit of the CRC. False on a stuff error or at the end of the record.
    bool endStuffing() {
        if (run != StuffRun) return true;
        const std::optional<int> value = clock.read(at);
        if (!value) {
            recordEnd = true;
            return false;
        }
        if (*value == previous) stuffError = true;
        return !stuffError;
    }
    // A fixed-form bit, outside the stuffed part.
    std::optional<int> plain() {
        const std::optional<int> value = clock.read(at);
        if (!value) recordEnd = true;
        return value;
    }
};

struct CanDecoder {
    const LineEdges& line;
    const CanDecodeSettings& settings;
    BusDecodeResult& result;
    BitClock clock;
    std::vector<std::uint8_t> crcBits;
    bool overflow = false;

    CanDecoder(const LineEdges& l, const CanDecodeSettings& s, BusDecodeResult& r)
        : line(l), settings(s), result(r), clock{l, s, s.samplesPerBit, BitMiddle} {
        crcBits.reserve(128);
    }

    void add(const BusSegment& segment) {
        if (!Bus_AddSegment(result, 0, segment)) overflow = true;
    }
    int bits(double count) const { return static_cast<int>(count * settings.samplesPerBit); }

    // The first recessive-to-dominant edge at or after `from` that follows `idleBits` of recessive level.
    int findStart(int from, int idleBits) const {
        const auto& edges = line.edges;
        auto k = static_cast<std::size_t>(std::lower_bound(edges.begin(), edges.end(), from) - edges.begin());
        for (; k < edges.size(); ++k) {
            if (!clock.dominantAfter(k)) continue;
            const int recessiveFrom = k == 0 ? line.firstValid : edges[k - 1];
            if (edges[k] - recessiveFrom >= bits(idleBits)) return edges[k];
        }
        return line.length;
    }
    // Where the dominant level at or after `from` ends.
    int dominantEnd(int from) const {
        const auto& edges = line.edges;
        auto k = std::upper_bound(edges.begin(), edges.end(), from);
        if (!clock.dominantAt(from)) {
            if (k == edges.end()) return line.length;
            ++k;
        }
        return k == edges.end() ? line.length : *k;
    }

    // Reads one frame from its start of frame. Returns where to look for the next one and the idle it needs.
    struct Next {
        int from;
        int idleBits;
        bool afterFrame;
    };
    std::optional<Next> frame(int start) {
        const std::size_t segmentMark = result.segments[0].size();
        const std::size_t wordMark = result.words.size();
        BusPacket* packet = Bus_BeginPacket(result, start);
        if (!packet) {
            overflow = true;
            return std::nullopt;
        }
        const auto drop = [&] {
            result.segments[0].resize(segmentMark);
            result.words.resize(wordMark);
            result.packets.pop_back();
        };
        crcBits.clear();
        clock.syncTo(start);
        CanFrameReader reader{clock, crcBits};
        // The start of frame counts only when it is still dominant at its sample point.
        if (reader.bit() != Dominant) {
            drop();
            return reader.recordEnd ? std::nullopt : std::optional<Next>({start + 1, IdleBits, false});
        }
        crcBits.push_back(Dominant);
        add({.start = start, .end = start});
        const auto stuffError = [&](BusPacket& p) -> std::optional<Next> {
            if (reader.recordEnd) {
                drop();
                return std::nullopt;
            }
            // The frame is lost: its row names the error in place of the identifier.
            p.flags = Flags<PacketFlag>(PacketFlag::Begun) | PacketFlag::StuffError;
            p.end = reader.at;
            // The element spans the error flag that follows, so that its name has room.
            const int flagEnd = dominantEnd(reader.at);
            add({.start = reader.at, .end = flagEnd, .kind = BusSegmentKind::CanStuffError});
            return Next{flagEnd, ErrorIdleBits, false};
        };
        const int idStart = clock.bitStartSample();
        std::optional<std::uint32_t> id = reader.field(IdentifierBits);
        std::optional<std::uint32_t> rtr = id ? reader.field(1) : std::nullopt;
        std::optional<std::uint32_t> ide = rtr ? reader.field(1) : std::nullopt;
        if (!ide) return stuffError(*packet);
        std::uint32_t identifier = *id;
        if (*ide) {
            const std::optional<std::uint32_t> extension = reader.field(ExtensionBits);
            rtr = extension ? reader.field(1) : std::nullopt;
            if (!rtr || !reader.field(1)) return stuffError(*packet);  // r1
            identifier = identifier << ExtensionBits | *extension;
        }
        const int idEnd = reader.at;
        if (!reader.field(1)) return stuffError(*packet);  // r0
        packet->identifier = identifier;
        packet->extended = *ide != 0;
        packet->flags.raise(PacketFlag::Fields);
        if (*rtr) packet->flags.raise(PacketFlag::RemoteFrame);
        const auto idBits = static_cast<std::uint8_t>(*ide ? IdentifierBits + ExtensionBits : IdentifierBits);
        add({.start = idStart,
             .end = idEnd,
             .kind = BusSegmentKind::CanIdentifier,
             .bits = idBits,
             .value = identifier});
        const int dlcStart = clock.bitStartSample();
        const std::optional<std::uint32_t> dlc = reader.field(DlcBits);
        if (!dlc) return stuffError(*packet);
        packet->dlc = static_cast<std::uint8_t>(*dlc);
        add({.start = dlcStart, .end = reader.at, .kind = BusSegmentKind::CanDlc, .bits = DlcBits, .value = *dlc});
        const int bytes = *rtr ? 0 : std::min<int>(static_cast<int>(*dlc), MaxCanBytes);
        for (int i = 0; i < bytes; ++i) {
            const int byteStart = clock.bitStartSample();
            const std::optional<std::uint32_t> byte = reader.field(8);
            if (!byte) return stuffError(*packet);
            result.words.push_back(*byte);
            ++packet->dataCount;
            add({.start = byteStart, .end = reader.at, .kind = BusSegmentKind::CanData, .value = *byte});
        }
        const int crcStart = clock.bitStartSample();
        const std::optional<std::uint32_t> crc = reader.field(CrcBits, false);
        if (!crc || !reader.endStuffing()) return stuffError(*packet);
        packet->crc = static_cast<std::uint16_t>(*crc);
        add({.start = crcStart, .end = reader.at, .kind = BusSegmentKind::CanCrc, .bits = CrcBits, .value = *crc});
        // The delimiters and the end of frame: a dominant bit there is an error flag, except in the acknowledge slot.
        const auto formError = [&](BusPacket& p) -> std::optional<Next> {
            p.flags = Flags<PacketFlag>(PacketFlag::Begun) | CanErrorFrame;
            p.end = reader.at;
            const int flagEnd = dominantEnd(reader.at);
            add({.start = reader.at, .end = flagEnd, .kind = BusSegmentKind::CanErrorFrame});
            return Next{flagEnd, ErrorIdleBits, false};
        };
        const std::optional<int> crcDelimiter = reader.plain();
        if (!crcDelimiter) return drop(), std::nullopt;
        if (*crcDelimiter == Dominant) return formError(*packet);
        const std::optional<int> ack = reader.plain();
        if (!ack) return drop(), std::nullopt;
        if (*ack == Recessive) {
            packet->flags.raise(PacketFlag::MissingAck);
            add({.start = reader.at, .end = reader.at, .kind = BusSegmentKind::Error});
        }
        for (int i = 0; i < 1 + EndOfFrameBits; ++i) {
            const std::optional<int> b = reader.plain();
            if (!b) return drop(), std::nullopt;
            if (*b == Dominant) return formError(*packet);
        }
        const int end = static_cast<int>(clock.bitStart());
        packet->end = end;
        add({.start = end, .end = end, .kind = BusSegmentKind::End});
        return Next{end, 0, true};
    }

    void overload(int at) {
        BusPacket* packet = Bus_BeginPacket(result, at);
        if (!packet) {
            overflow = true;
            return;
        }
        packet->flags.raise(PacketFlag::Overload);
        add({.start = at, .end = dominantEnd(at), .kind = BusSegmentKind::CanOverload});
    }

    void run() {
        Next next{0, IdleBits, false};
        while (!overflow) {
            const int start = findStart(next.from, next.idleBits);
            if (start >= line.length) return;
            // A dominant first or second intermission bit is an overload flag; the third is a start of frame.
            if (next.afterFrame && start < next.from + bits(OverloadWindowBits)) {
                overload(start);
                next = {dominantEnd(start), ErrorIdleBits, false};
                continue;
            }
            const std::optional<Next> after = frame(start);
            if (!after) return;
            next = *after;
        }
    }
};

}  // namespace

void Bus_DecodeCan(const LineEdges& line, const CanDecodeSettings& settings, BusDecodeResult& result) {
    result.clear();
    result.type = BusType::Can;
    result.lines = 1;
    if (settings.samplesPerBit < 1) return;
    CanDecoder decoder(line, settings, result);
    decoder.run();
    if (decoder.overflow) {
        result.clear();
        result.overflow = true;
    }
}
