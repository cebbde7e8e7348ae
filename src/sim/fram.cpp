/*
 * Keeps the memory in one file of fixed size that stays open as long as the device. The
 * constructor sizes it before attaching the device to the board, and reads and writes are then cut
 * to that size.
 */
#include "sim/fram.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "platform/board/nodes.h"
#include "platform/files.h"
#include "platform/log.h"

namespace sim {
namespace {

// A position at or past the end gives 0. The test comes first because the unsigned subtraction
// would otherwise wrap and let a write enlarge the file.
std::size_t BytesInside(std::size_t count, std::uint32_t position) {
    return position < platform::FramSize ? std::min<std::size_t>(count, platform::FramSize - position) : 0;
}

}  // namespace

Fram::Fram(Board& board) {
    const std::string path = platform::RootFolder() + "/fram.bin";
    file_ = platform::Descriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file_ || ::ftruncate(file_.number(), platform::FramSize) != 0) {
        platform::Fatal("cannot use %s: %s", path.c_str(), std::strerror(errno));
    }
    board.attach(platform::FramDevice, *this);
}

long Fram::read(std::span<std::uint8_t> bytes, std::uint32_t position) {
    return ::pread(file_.number(), bytes.data(), BytesInside(bytes.size(), position), position);
}

long Fram::write(std::span<const std::uint8_t> bytes, std::uint32_t position) {
    return ::pwrite(file_.number(), bytes.data(), BytesInside(bytes.size(), position), position);
}

}  // namespace sim
