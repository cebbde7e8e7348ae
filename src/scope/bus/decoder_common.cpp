/*
 * Holds what several bus decoders share: bounded appends of segments and packets to a result, and
 * the check values of CAN and LIN.
 */
#include "scope/bus/bus_decoders.h"
#include "scope/storage/setup/bus_identifiers.h"

bool Bus_AddSegment(BusDecodeResult& result, int line, const BusSegment& segment) {
    auto& segments = result.segments[static_cast<std::size_t>(line)];
    if (static_cast<int>(segments.size()) >= MaxBusSegments - 1) return false;
    segments.push_back(segment);
    return true;
}

// Returns null, with nothing added, once MaxBusPackets - 1 packets are held.
BusPacket* Bus_BeginPacket(BusDecodeResult& result, int start) {
    if (static_cast<int>(result.packets.size()) >= MaxBusPackets - 1) return nullptr;
    BusPacket& packet = result.packets.emplace_back();
    packet.flags = PacketFlag::Begun;
    packet.start = start;
    packet.end = start;
    // The packet's words start at the current end of the shared word list.
    packet.data = static_cast<int>(result.words.size());
    return &packet;
}

std::uint16_t Bus_CanCrc15(std::span<const std::uint8_t> bits) {
    constexpr std::uint16_t Polynomial = 0x4599;
    constexpr std::uint16_t Mask = 0x7FFF;
    std::uint16_t crc = 0;
    for (const std::uint8_t bit : bits) {
        // With crc 0 and a first bit of 1, the shift leaves 0 and the XOR gives 0x4599.
        const bool top = ((crc >> 14) & 1) != (bit != 0);
        crc = static_cast<std::uint16_t>((crc << 1) & Mask);
        if (top) crc ^= Polynomial;
    }
    return crc;
}

std::uint8_t Bus_LinProtectedId(std::uint8_t id) {
    const auto bit = [id](int n) { return (id >> n) & 1; };
    // p1 starts from 1, so it is inverted: id 0 gives p0 = 0 and p1 = 1.
    const int p0 = bit(0) ^ bit(1) ^ bit(2) ^ bit(4);
    const int p1 = 1 ^ bit(1) ^ bit(3) ^ bit(4) ^ bit(5);
    return static_cast<std::uint8_t>((id & LinIdMask) | (p0 << LinIdBits) | (p1 << (LinIdBits + 1)));
}

std::uint8_t Bus_LinChecksum(std::span<const std::uint8_t> data, std::uint8_t protectedId, bool enhanced) {
    unsigned sum = enhanced ? protectedId : 0;
    for (const std::uint8_t byte : data) {
        sum += byte;
        // Adds the carry back in: 0xF0 + 0x20 = 0x110 becomes 0x11.
        if (sum > 0xFF) sum -= 0xFF;
    }
    return static_cast<std::uint8_t>(~sum & 0xFF);
}
