/*
 * Carries text exchanges over a serial device by polling for one byte at a time. Opening a port
 * flushes it and remembers its settings, but new settings take effect only once the caller builds
 * and applies them. Closing puts the remembered settings back and clears the device pointer that
 * the other calls use, so it must come last.
 */
#include "scope/calibration/serial_port.h"

#include <array>
#include <cstring>

#include "base/casts.h"
#include "platform/board/devices.h"
#include "platform/clock.h"

namespace {

constexpr auto ByteTimeout = 500ms;
constexpr int ApplyAttempts = 4;

tcflag_t CharacterSize(int dataBits) {
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

// The time limit starts afresh for each byte, so a slow but steady reply can take far longer than
// 500 ms in total.
std::optional<char> ReadByte(SerialPort& port) {
    const auto start = platform::Now();
    for (;;) {
        std::array<std::uint8_t, 1> byte{};
        if (port.device->read(byte) == 1) return static_cast<char>(byte[0]);
        if (platform::Now() - start >= ByteTimeout) return std::nullopt;
        platform::Sleep(1ms);
    }
}

}  // namespace

termios Cal_SerialMakeTermios(speed_t baud, int dataBits, int parity, int stopBits) {
    termios settings{};
    settings.c_cflag = baud | CharacterSize(dataBits) | CREAD | CLOCAL;
    if (stopBits == 2) settings.c_cflag |= CSTOPB;
    // Any nonzero parity other than 1 ends up even, because PARENB without PARODD means even.
    if (parity != 0) settings.c_cflag |= PARENB;
    if (parity == 1) settings.c_cflag |= PARODD;
    settings.c_iflag = IGNPAR;
    // VTIME counts tenths of a second, so 5 is 0.5 s; with VMIN 0 a read may return no bytes.
    settings.c_cc[VTIME] = 5;
    settings.c_cc[VMIN] = 0;
    return settings;
}

std::optional<SerialPort> Cal_SerialOpen(std::string_view path) {
    platform::Device* device = platform::OpenDevice(path);
    if (!device) return std::nullopt;
    SerialPort port{device};
    device->command(platform::SerialFlushCommand, TCIOFLUSH);
    // If this query fails, saved stays empty and closing leaves the settings alone.
    if (termios saved{}; device->requestWith(platform::SerialGetRequest, saved) == 0) port.saved = saved;
    return port;
}

bool Cal_SerialApply(SerialPort& port, const termios& settings) {
    termios copy = settings;
    for (int attempt = 0; attempt < ApplyAttempts; ++attempt) {
        if (port.device->requestWith(platform::SerialSetRequest, copy) == 0) return true;
        platform::Sleep(10ms);
    }
    return false;
}

void Cal_SerialClose(SerialPort& port) {
    if (port.saved) port.device->requestWith(platform::SerialSetRequest, *port.saved);
    port.device = nullptr;
}

void Cal_SerialFlush(SerialPort& port, int a, int b) {
    if (a == b) return;
    platform::Sleep(100ms);
    port.device->command(platform::SerialFlushCommand, TCIOFLUSH);
    platform::Sleep(100ms);
}

bool Cal_SerialSend(SerialPort& port, std::string_view text) {
    return port.device->write(AsBytes(text)) == std::ssize(text);
}

std::string Cal_SerialReadLine(SerialPort& port, std::chrono::milliseconds wait, std::size_t longest) {
    if (wait > 0ms) platform::Sleep(wait);
    std::string line;
    while (const auto byte = ReadByte(port)) {
        // With longest 100, a 120-byte line returns its first 100 bytes, without the line feed.
        if (line.size() < longest) line += *byte;
        if (*byte == '\n') break;
    }
    return line;
}
