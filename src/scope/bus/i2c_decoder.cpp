// I2C transfers: a start, an address of 7 or 10 bits with its R/W bit, data bytes each with an acknowledge, a stop.
// SDA is read at each rising SCL edge; an SDA edge while SCL is high is a start or a stop.
#include <algorithm>
#include <array>

#include "scope/bus/bus_decoders.h"
#include "scope/storage/setup/bus_identifiers.h"

namespace {

constexpr int BitsPerByte = 8;
constexpr int TenBitMarker = 0xF0;  // 11110xx of a 10-bit address's first byte
constexpr int TenBitMarkerMask = 0xF8;

struct I2cDecoder {
    BusDecodeResult& result;
    bool excludeRw = false;  // the rows show the address without its R/W bit
    bool inFrame = false;
    bool overflow = false;
    int bit = 0;  // of the current byte, 0..8; 8 is the acknowledge
    int byte = 0;
    int byteStart = 0;
    std::array<int, BitsPerByte> bitAt{};  // the clock of each bit of the byte
    int byteIndex = 0;                     // bytes of this packet, the address bytes included
    bool tenBit = false;
    int packetIndex = -1;
    std::size_t segmentMark = 0;  // segments before the open packet

    BusPacket& packet() { return result.packets[static_cast<std::size_t>(packetIndex)]; }
    void add(const BusSegment& segment) {
        if (!Bus_AddSegment(result, 0, segment)) overflow = true;
    }

    void start(int at) {
        const bool repeated = inFrame;
        if (repeated) packet().end = at;
        BusPacket* begun = Bus_BeginPacket(result, at);
        if (!begun) {
            overflow = true;
            return;
        }
        if (repeated) begun->flags.raise(PacketFlag::RepeatedStart);
        packetIndex = static_cast<int>(result.packets.size()) - 1;
        segmentMark = result.segments[0].size();
        add({.start = at, .end = at, .kind = repeated ? BusSegmentKind::I2cRepeatedStart : BusSegmentKind::Start});
        inFrame = true;
        bit = byte = byteIndex = 0;
        tenBit = false;
    }

    void stop(int at) {
        if (!inFrame) return;
        packet().end = at;
        add({.start = at, .end = at, .kind = BusSegmentKind::End});
        inFrame = false;
    }

    // The packet keeps the address with its R/W bit; the row shows it as the bus is set.
    std::uint32_t shown(std::uint32_t address) const { return excludeRw ? address >> 1 : address; }

    void addressByte(int end, bool ack) {
        BusPacket& p = packet();
        if (byteIndex == 0) {
            tenBit = (byte & TenBitMarkerMask) == TenBitMarker;
            p.read = (byte & 1) != 0;
            p.addressBits = tenBit ? I2cTenBitAddressWithRw : I2cSevenBitAddressWithRw;
            // The 10-bit address with the R/W bit below it: a9 a8 from this byte, the rest from the next.
            p.address = tenBit ? static_cast<std::uint32_t>(((byte >> 1) & 0x3) << 9 | (byte & 1))
                               : static_cast<std::uint32_t>(byte);
            p.flags.raise(PacketFlag::Fields);
            if (!tenBit)
                add({.start = byteStart,
                     .end = end,
                     .kind = BusSegmentKind::I2cAddress,
                     .bits = I2cSevenBitAddressWithRw,
                     .value = shown(p.address)});
        } else {
            p.address |= static_cast<std::uint32_t>(byte) << 1;
            add({.start = byteStart,
                 .end = end,
                 .kind = BusSegmentKind::I2cAddress,
                 .bits = I2cTenBitAddressWithRw,
                 .value = shown(p.address)});
        }
        if (!ack) p.flags.raise(PacketFlag::MissingAck);
    }

    void dataByte(int end, bool ack) {
        BusPacket& p = packet();
        add({.start = byteStart,
             .end = end,
             .kind = BusSegmentKind::I2cData,
             .value = static_cast<std::uint32_t>(byte)});
        if (p.dataCount < MaxI2cBytes) {
            result.words.push_back(static_cast<std::uint32_t>(byte));
            ++p.dataCount;
        }
        if (!ack) p.flags.raise(PacketFlag::MissingAck);
    }

    // A rising SCL edge with SDA at `sda`.
    void clock(int at, bool sda) {
        if (!inFrame) return;
        if (bit == 0) byteStart = at;
        if (bit < BitsPerByte) {
            bitAt[static_cast<std::size_t>(bit)] = at;
            byte = (byte << 1) | (sda ? 1 : 0);
            ++bit;
            return;
        }
        const bool ack = !sda;
        const bool address = byteIndex == 0 || (byteIndex == 1 && tenBit);
        // An element ends at the clock of its last bit: the R/W bit is not one of the address's when it is left out.
        const int last = address && byteIndex == 0 && excludeRw ? BitsPerByte - 2 : BitsPerByte - 1;
        const int end = bitAt[static_cast<std::size_t>(last)];
        address ? addressByte(end, ack) : dataByte(end, ack);
        if (!ack) add({.start = at, .end = at, .kind = BusSegmentKind::Error});
        ++byteIndex;
        bit = byte = 0;
    }

    // Drops a transfer that the record ends in.
    void finish() {
        if (!inFrame) return;
        // The earlier parts of a repeated-start chain were complete; only the last one is dropped.
        result.segments[0].resize(segmentMark);
        result.words.resize(static_cast<std::size_t>(packet().data));
        result.packets.pop_back();
    }
};

}  // namespace

void Bus_DecodeI2c(const LineEdges& scl, const LineEdges& sda, BusDecodeResult& result, bool excludeRw) {
    result.clear();
    result.type = BusType::I2c;
    result.lines = 1;
    I2cDecoder decoder{result, excludeRw};
    bool clockLevel = scl.firstLevel;
    bool dataLevel = sda.firstLevel;
    std::size_t c = 0, d = 0;
    while (!decoder.overflow && (c < scl.edges.size() || d < sda.edges.size())) {
        const int clockAt = c < scl.edges.size() ? scl.edges[c] : scl.length;
        const int dataAt = d < sda.edges.size() ? sda.edges[d] : sda.length;
        if (clockAt <= dataAt) {
            clockLevel = !clockLevel;
            ++c;
            // SCL high for a single sample is no clock.
            const bool pulse = c < scl.edges.size() && scl.edges[c] == clockAt + 1;
            if (clockLevel && !pulse) decoder.clock(clockAt, dataLevel);
        } else {
            dataLevel = !dataLevel;
            ++d;
            if (!clockLevel) continue;
            dataLevel ? decoder.stop(dataAt) : decoder.start(dataAt);
        }
    }
    if (decoder.overflow) {
        result.clear();
        result.overflow = true;
        return;
    }
    decoder.finish();
}
