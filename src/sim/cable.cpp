/*
 * Creates a pseudo-terminal pair at the first plugIn and links its PC end under the ports folder.
 * Later calls reuse the pair, drop unread bytes at both ends and hand out a new handle.
 */
#include "sim/cable.h"

#include <fcntl.h>
#include <termios.h>

#include <array>
#include <cstdlib>

#include "platform/files.h"

namespace sim {
namespace {

const std::string PortsFolder = "/ports";

}  // namespace

Cable::Cable(const std::string& name) : link_(PortsFolder + "/" + name) { platform::RemoveFile(link_); }

bool Cable::create() {
    instrumentEnd_ = platform::Descriptor(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    const int end = instrumentEnd_.number();
    std::array<char, 64> name{};
    if (::grantpt(end) != 0 || ::unlockpt(end) != 0 || ::ptsname_r(end, name.data(), name.size()) != 0) return false;

    pcEnd_ = platform::Descriptor(::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios mode{};
    if (::tcgetattr(pcEnd_.number(), &mode) != 0) return false;
    ::cfmakeraw(&mode);
    // Raw mode passes binary bytes without echo, line buffering or newline translation.
    return ::tcsetattr(pcEnd_.number(), TCSANOW, &mode) == 0 && platform::MakeFolders(PortsFolder) &&
           ::symlink(name.data(), (platform::RootFolder() + link_).c_str()) == 0;
}

std::optional<platform::Stream> Cable::plugIn() {
    if (!pcEnd_ && !create()) return std::nullopt;
    ::tcflush(instrumentEnd_.number(), TCIFLUSH);
    ::tcflush(pcEnd_.number(), TCIFLUSH);
    // The stream gets a duplicate, so closing it leaves the cable's own end open.
    return platform::Stream(platform::Descriptor(::dup(instrumentEnd_.number())));
}

}  // namespace sim
