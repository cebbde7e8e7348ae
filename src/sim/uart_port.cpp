/*
 * Passes bytes between the instrument and one end of a cable, and keeps the terminal settings that
 * it is given. One mutex covers the line and the settings, so a write that waits for the PC holds
 * up the other calls too. Without a line, reads and writes fail, while the settings can still be
 * set and read.
 */
#include "sim/uart_port.h"

#include <array>
#include <cstring>

#include "base/casts.h"
#include "platform/board/devices.h"

namespace sim {
namespace {

// A PC that reads nothing does not hold the instrument up for longer than this.
constexpr platform::PeerTime WriteStall{200};

}  // namespace

// cable_ is declared before line_, so it is ready to be plugged in here.
UartPort::UartPort(Board& board) : line_(cable_.plugIn()) {
    settings_.c_cflag = B115200 | CS8 | CREAD | CLOCAL;
    board.attach(platform::UartDevice, *this);
}

int UartPort::request(std::uint32_t code, std::span<std::uint8_t> argument) {
    const std::scoped_lock lock(lock_);
    if (argument.size() != sizeof(termios)) return -1;
    if (code == platform::SerialGetRequest) {
        std::memcpy(argument.data(), &settings_, sizeof settings_);
        return 0;
    }
    if (code != platform::SerialSetRequest) return -1;
    std::memcpy(&settings_, argument.data(), sizeof settings_);
    return 0;
}

int UartPort::command(std::uint32_t code, std::uint32_t) {
    if (code != platform::SerialFlushCommand) return -1;
    const std::scoped_lock lock(lock_);
    if (line_) {
        std::array<char, 256> dropped{};
        // Goes on in pieces of up to 256 bytes until nothing waits or receive gives no count.
        while (line_->receive(dropped, platform::PeerTime{0}).value_or(0) > 0) {
        }
    }
    return 0;
}

long UartPort::read(std::span<std::uint8_t> bytes, std::uint32_t) {
    const std::scoped_lock lock(lock_);
    if (!line_) return -1;
    const auto count = line_->receive({reinterpret_cast<char*>(bytes.data()), bytes.size()}, platform::PeerTime{0});
    return count ? static_cast<long>(*count) : 0;
}

long UartPort::write(std::span<const std::uint8_t> bytes, std::uint32_t) {
    const std::scoped_lock lock(lock_);
    if (!line_) return -1;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return line_->send(text, WriteStall) ? std::ssize(bytes) : -1;
}

}  // namespace sim
