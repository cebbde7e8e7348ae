/*
 * Answers the program's operating-system calls from state held here and from files under the root
 * folder, so that the PC's own clock, zone and network stay untouched. The constructor prepares
 * the folders, restores the clock offset, then attaches to the board as the system and as the
 * clock and watchdog devices. Bench commands set the conditions, such as a stick, a cable or a
 * flash failure, that later platform calls meet. Mount, network and flash state is shared under
 * one lock that is not recursive; single flags and numbers are atomics, and the list of USB host
 * devices has its own lock.
 */
#include "sim/operating_system.h"

#include <cstring>

#include "base/casts.h"
#include "base/text.h"
#include "platform/board/nodes.h"
#include "platform/files.h"

namespace sim {
namespace {

using platform::RtcTime;

constexpr std::string_view BootVariableFolder = "/boot/env";
constexpr std::string_view ClockOffsetFile = "/boot/rtc-offset";
constexpr std::string_view InternalDisk = "/home/dso";
constexpr std::string_view VolatileFolder = "/var/tmp";
constexpr std::string_view StandardFolders[] = {
    BootVariableFolder, InternalDisk, VolatileFolder, "/var/log", "/dev", "/root", platform::UsbMountPoint};

// What the bench's DHCP server hands out: addresses reserved for documentation.
const platform::NetworkSettings Lease{
    .address = "192.0.2.10", .netmask = "255.255.255.0", .gateway = "192.0.2.1", .dns = "192.0.2.1"};

// None means that the file could not be read; an empty file gives empty text. Trimming lets a
// hand-edited file end in a line break.
std::optional<std::string> ReadText(std::string_view path) {
    const auto bytes = platform::ReadFile(path);
    return bytes ? std::optional(std::string(Trim(AsText(*bytes)))) : std::nullopt;
}

std::string BootVariablePath(std::string_view name) {
    return std::string(BootVariableFolder) + "/" + std::string(name);
}

// The fields keep the counts of std::tm: months from 0 and years from 1900, so March 2024 is month
// 2, year 124. The calendar is local to the PC's zone here and in FromRtcTime, so the zone cancels
// out when a time is set and read back.
RtcTime ToRtcTime(std::time_t time) {
    std::tm t{};
    ::localtime_r(&time, &t);
    return {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year, t.tm_wday, t.tm_yday, 0};
}

std::time_t FromRtcTime(const RtcTime& rtc) {
    // The final -1 leaves it to mktime to find out whether summer time applies on that date; a
    // fixed 0 would shift summer times by an hour. A date that mktime cannot represent comes back
    // as -1, which setTime refuses as negative.
    std::tm t{rtc.second, rtc.minute, rtc.hour, rtc.day, rtc.month, rtc.year, 0, 0, -1};
    return std::mktime(&t);
}

}  // namespace

OperatingSystem::OperatingSystem(Board& board) {
    // Removal comes before the folders are made: the volatile folder is one of them, and so it
    // exists but is empty at every start. The other folders keep their contents.
    platform::RemoveTree(VolatileFolder);
    for (const std::string_view folder : StandardFolders) platform::MakeFolders(folder);
    unmountUsbStick();
    // Without a usable number in the file the offset is 0 and the instrument shows the PC's time.
    clockOffset_ = ParseInteger(ReadText(ClockOffsetFile).value_or("")).value_or(0);

    board.attach(*this);
    board.attach(platform::RtcDevice, *this);
    board.attach(platform::WatchdogDevice, *this);
    board.addCommand("usb", [this](Arguments arguments) { return usbCommand(arguments); });
    board.addCommand("disk", [this](Arguments arguments) { return diskCommand(arguments); });
    board.addCommand("network", [this](Arguments arguments) { return networkCommand(arguments); });
    board.addCommand("flash", [this](Arguments arguments) { return flashCommand(arguments); });
}

// Keeping an offset instead of a time lets the clock run on by itself, also between two runs of
// the simulator.
std::time_t OperatingSystem::time() { return std::time(nullptr) + clockOffset_; }

bool OperatingSystem::setTime(std::time_t time) {
    const std::time_t offset = time - std::time(nullptr);
    // The file is written before the running offset changes, so a failed write leaves the clock as
    // it was. With the PC at 1000, setting 1600 stores 600, and 50 seconds later time() gives
    // 1650.
    if (time < 0 || !platform::WriteFile(ClockOffsetFile, AsBytes(std::to_string(offset)))) return false;
    clockOffset_ = offset;
    return true;
}

bool OperatingSystem::setTimeZone(int minutesWest) {
    // The kernel takes a zone within a day of Greenwich.
    constexpr int MinutesPerDay = 24 * 60;
    // Both ends are excluded, so -1439 to 1439 minutes pass.
    if (minutesWest <= -MinutesPerDay || minutesWest >= MinutesPerDay) return false;
    minutesWest_ = minutesWest;
    return true;
}

int OperatingSystem::request(std::uint32_t code, std::span<std::uint8_t> argument) {
    // The watchdog is answered before the size check, as its argument is not looked at.
    if (code == platform::WatchdogRequest) return 0;
    // One buffer serves both directions: a read copies out the present time, while a set
    // overwrites it with the caller's. The size check precedes either copy, so a short argument
    // fails without being touched.
    RtcTime rtc = ToRtcTime(time());
    if (argument.size() < sizeof rtc) return -1;
    if (code == platform::RtcReadRequest) {
        std::memcpy(argument.data(), &rtc, sizeof rtc);
        return 0;
    }
    std::memcpy(&rtc, argument.data(), sizeof rtc);
    // A code that is neither read nor set fails here before setTime is reached.
    return code == platform::RtcSetRequest && setTime(FromRtcTime(rtc)) ? 0 : -1;
}

std::optional<std::string> OperatingSystem::kernelRelease() { return "1.0.0-sim"; }

std::optional<std::string> OperatingSystem::kernelVersion() { return "#1 simulated board"; }

std::optional<std::string> OperatingSystem::bootVariable(std::string_view name) {
    return ReadText(BootVariablePath(name));
}

bool OperatingSystem::setBootVariable(std::string_view name, std::string_view value) {
    // The name becomes a file name, and a slash would make it a path into another folder. Outer
    // blanks of a value are stored but do not come back, since ReadText trims.
    if (name.find('/') != name.npos || HasControlCharacters(value)) return false;
    return platform::WriteFile(BootVariablePath(name), AsBytes(value));
}

// One function is loaded at a time: a new one replaces the last and thereby decides which remote
// port can open. The identity is ignored.
bool OperatingSystem::loadUsbFunction(platform::UsbFunction function, const platform::UsbIdentity&) {
    usbFunction_ = function;
    return true;
}

std::optional<platform::Stream> OperatingSystem::openRemotePort(platform::RemotePort port) {
    using enum platform::UsbFunction;
    // Indexed by RemotePort, in the same order as cables_. The third port, GPIB, opens while no
    // function is loaded, so loading Serial or Tmc closes it to new openings.
    constexpr std::array FunctionOfPort{Serial, Tmc, None};
    return usbFunction_ == FunctionOfPort[Index(port)] ? cables_[Index(port)].plugIn() : std::nullopt;
}

// The adapter is there while the port has no function of its own loaded, as for its command stream.
bool OperatingSystem::setGpibAddress(int address) {
    // Negative addresses are refused because -1 stands for an adapter that was told nothing yet.
    if (usbFunction_ != platform::UsbFunction::None || address < 0) return false;
    gpibAddress_ = address;
    return true;
}

bool OperatingSystem::usbStickMounted() {
    const std::scoped_lock lock(lock_);
    return stickMounted_;
}

bool OperatingSystem::mountUsbStick() {
    const std::scoped_lock lock(lock_);
    // Mounting without a stick is no special case: the flag becomes false, the volume is published
    // as absent and the caller gets false.
    stickMounted_ = stickPresent_;
    platform::SetVolume(platform::UsbMountPoint, {stickMounted_, stickFreeBytes_});
    return stickMounted_;
}

void OperatingSystem::unmountUsbStick() {
    // The lock is taken here, so a caller that already holds it would deadlock. The free-space
    // limit survives, and applies again at the next mount.
    const std::scoped_lock lock(lock_);
    stickMounted_ = false;
    platform::SetVolume(platform::UsbMountPoint, {.present = false});
}

// Whatever server is named, the share is played by the mount point's own folder.
bool OperatingSystem::mountShare(const platform::NetworkShare& share, std::string_view mountPoint) {
    if (share.server.empty() || share.path.empty()) return false;
    platform::SetVolume(mountPoint, {});
    return platform::MakeFolders(mountPoint);
}

void OperatingSystem::unmountShare(std::string_view mountPoint) { platform::SetVolume(mountPoint, {.present = false}); }

bool OperatingSystem::configureNetwork(const platform::NetworkSettings& settings) {
    const std::scoped_lock lock(lock_);
    network_ = settings;
    return true;
}

platform::NetworkSettings OperatingSystem::network() {
    const std::scoped_lock lock(lock_);
    // Static settings go back as configured. Under DHCP the addresses come from the lease, and the
    // configured host and domain names are carried over into it.
    if (!network_.dhcp) return network_;
    platform::NetworkSettings leased = Lease;
    leased.hostName = network_.hostName;
    leased.domainName = network_.domainName;
    return leased;
}

// The stick at the host port, or the PC's cable at the device port; or what the GPIB adapter was told.
Reply OperatingSystem::usbCommand(Arguments arguments) {
    if (arguments.size() != 1) return Error("usage: usb insert|remove|attach|detach|gpib");
    if (arguments[0] == "gpib") {
        // Read once, so that the test and the printed address agree even if the instrument sets a
        // new one in between.
        const int address = gpibAddress_;
        return Ok(address < 0 ? std::string("none") : "address=" + std::to_string(address));
    }
    if (arguments[0] == "attach" || arguments[0] == "detach") {
        hostAttached_ = arguments[0] == "attach";
        if (!hostAttached_) hostLeft_ = true;
        return Ok();
    }
    if (arguments[0] != "insert" && arguments[0] != "remove")
        return Error("usage: usb insert|remove|attach|detach|gpib");
    // Inserting just makes the stick present; the instrument has to mount it. On removal the flag
    // falls before the unmount, so a mount that slips in between is undone and a later one finds
    // no stick.
    stickPresent_ = arguments[0] == "insert";
    if (!stickPresent_) unmountUsbStick();
    return Ok();
}

// The PC configures whatever function is loaded as soon as the port is attached. A pull shows once however short it
// was, so that the instrument's poll sees every plug.
platform::UsbDeviceState OperatingSystem::usbDeviceState() {
    using enum platform::UsbDeviceState;
    // The exchange stands first so that each poll uses up the pull, even while the cable is still
    // out. Detach and attach between two polls give NotAttached once, then Powered or Configured;
    // if a poll came while it was out, the first poll after attaching already shows the plug.
    if (hostLeft_.exchange(false) || !hostAttached_) return NotAttached;
    return usbFunction_ == platform::UsbFunction::None ? Powered : Configured;
}

Reply OperatingSystem::diskCommand(Arguments arguments) {
    const Reply usage = Error("usage: disk internal|usb FREE_BYTES|unlimited");
    if (arguments.size() != 2) return usage;
    // No value means unlimited.
    std::optional<std::uint64_t> freeBytes;
    if (arguments[1] != "unlimited") {
        const auto count = ParseInteger(arguments[1]);
        if (!count || *count < 0) return usage;
        freeBytes = *count;
    }
    if (arguments[0] == "internal") {
        platform::SetVolume(InternalDisk, {.freeBytes = freeBytes});
        return Ok();
    }
    if (arguments[0] != "usb") return usage;
    const std::scoped_lock lock(lock_);
    stickFreeBytes_ = freeBytes;
    // Published with the mount state as it is, so setting a limit does not mount the stick. For an
    // unmounted one the limit waits in stickFreeBytes_ for mountUsbStick.
    platform::SetVolume(platform::UsbMountPoint, {stickMounted_, stickFreeBytes_});
    return Ok();
}

namespace {

constexpr std::string_view ModuleFlashName = "LA_Firmware";
constexpr int ModuleFlashNumber = 3;
// 8 << 20 is 8,388,608 bytes; an image of exactly that size still fits.
constexpr std::size_t ModuleFlashBytes = 8 << 20;  // the largest image the module update takes

}  // namespace

// The number given here is what erase and write expect; they refuse any other.
std::optional<int> OperatingSystem::flashPartition(std::string_view name) {
    if (name != ModuleFlashName) return std::nullopt;
    return ModuleFlashNumber;
}

bool OperatingSystem::eraseFlashPartition(int number) {
    const std::scoped_lock lock(lock_);
    // An injected erase failure returns before anything changes, so the old image and its state
    // remain.
    if (number != ModuleFlashNumber || flashFailure_ == FlashFailure::Erase) return false;
    moduleFlash_.clear();
    moduleFlashState_ = FlashState::Erased;
    return true;
}

// Only an erased partition takes an image, and only one that fits.
bool OperatingSystem::writeFlashPartition(int number, std::span<const std::uint8_t> image) {
    const std::scoped_lock lock(lock_);
    if (number != ModuleFlashNumber || moduleFlashState_ != FlashState::Erased || image.size() > ModuleFlashBytes)
        return false;
    // The erase has already emptied the contents, and the state falls to Blank, so a retry must
    // erase again first. The injected failure stays in force until the bench sends fail=none or
    // another failure.
    if (flashFailure_ == FlashFailure::Write) {
        moduleFlashState_ = FlashState::Blank;
        return false;
    }
    moduleFlash_.assign(image.begin(), image.end());
    moduleFlashState_ = FlashState::Written;
    return true;
}

Reply OperatingSystem::flashCommand(Arguments arguments) {
    const std::scoped_lock lock(lock_);
    if (arguments.empty()) {
        // In the order of FlashState, whose value is the index.
        constexpr std::array States{"blank", "erased", "written"};
        // Cannot overflow: the largest image filled with 255 sums to 2,139,095,040, which fits 32
        // bits. Before any update the partition reports written with bytes=0 and sum=0.
        std::uint32_t sum = 0;
        for (const std::uint8_t byte : moduleFlash_) sum += byte;
        return Ok(Format("%s mtd%d %s bytes=%zu sum=%u", std::string(ModuleFlashName).c_str(), ModuleFlashNumber,
                         States[static_cast<std::size_t>(moduleFlashState_)], moduleFlash_.size(), sum));
    }
    static constexpr std::pair<std::string_view, FlashFailure> Failures[] = {
        {"fail=none", FlashFailure::None}, {"fail=erase", FlashFailure::Erase}, {"fail=write", FlashFailure::Write}};
    for (const auto& [word, failure] : Failures) {
        if (arguments.size() == 1 && arguments[0] == word) {
            flashFailure_ = failure;
            return Ok();
        }
    }
    return Error("usage: flash [fail=none|erase|write]");
}

Reply OperatingSystem::networkCommand(Arguments arguments) {
    if (!arguments.empty()) return Error("usage: network");
    // Asked through network(), so the bench sees the leased addresses just as the instrument does.
    // That call takes the lock itself, so it must not be held here.
    const platform::NetworkSettings now = network();
    return Ok(Format("%s address=%s netmask=%s gateway=%s dns=%s host=%s domain=%s", now.dhcp ? "dhcp" : "static",
                     now.address.c_str(), now.netmask.c_str(), now.gateway.c_str(), now.dns.c_str(),
                     now.hostName.c_str(), now.domainName.c_str()));
}

}  // namespace sim

namespace sim {

std::vector<platform::UsbHostDevice> OperatingSystem::usbHostDevices() {
    // The callback runs under hostLock_, so it must not call back into this method or
    // setUsbHostDevices.
    const std::scoped_lock lock(hostLock_);
    return hostDevices_ ? hostDevices_() : std::vector<platform::UsbHostDevice>{};
}

void OperatingSystem::setUsbHostDevices(std::function<std::vector<platform::UsbHostDevice>()> devices) {
    // Waits for a running callback to end. Once this returns, the former callback is no longer
    // called, and what it refers to may go.
    const std::scoped_lock lock(hostLock_);
    hostDevices_ = std::move(devices);
}

}  // namespace sim
