// Actions on the instrument's operating system. They are typed calls that the board answers; none reaches the PC.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sockets.h"

namespace platform {

inline constexpr std::string_view UsbMountPoint = "/mnt/usb";

// What the USB device port presents to a host.
enum class UsbFunction { None, Serial, Tmc, GadgetFs };

// Where the USB device port stands with the host that it is plugged into, as its controller reports it. A host that
// lets go of the port and takes it again has enumerated the function anew.
enum class UsbDeviceState { NotAttached, Attached, Powered, Default, Addressed, Configured, Suspended };

// The byte streams of the rear USB port that carry remote commands.
enum class RemotePort { UsbSerial, UsbTmc, Gpib };

struct UsbIdentity {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string serialNumber, manufacturer, product;
};

// A device on the instrument's USB host port, and the ttyACM port of its serial function: -1 without one.
struct UsbHostDevice {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int acmPort = -1;
};

struct NetworkSettings {
    bool dhcp = true;
    std::string address, netmask, gateway, dns;
    std::string hostName, domainName;
};

struct NetworkShare {
    std::string server, path, user, password;
};

class System {
public:
    virtual ~System() = default;

    // Calendar time. Setting it moves the instrument's clock only.
    virtual std::time_t time() = 0;
    virtual bool setTime(std::time_t time) = 0;
    // The kernel's time zone, in minutes west of Greenwich, which it stamps file times with on disks that keep local
    // time. It moves no clock. A system that has no say declines.
    virtual bool setTimeZone(int /*minutesWest*/) { return false; }
    virtual int timeZone() { return 0; }

    // Lets allocations reserve more memory than is free, as the instrument's large record buffers assume; true when
    // granted. A system that has no say declines.
    virtual bool allowMemoryOvercommit() { return false; }

    // What "uname -r" and "uname -v" say; none when the system cannot be asked.
    virtual std::optional<std::string> kernelRelease() = 0;
    virtual std::optional<std::string> kernelVersion() = 0;

    // Variables of the boot loader, such as the serial number. They survive a restart.
    virtual std::optional<std::string> bootVariable(std::string_view name) = 0;
    virtual bool setBootVariable(std::string_view name, std::string_view value) = 0;

    // Replaces whatever function the port had.
    virtual bool loadUsbFunction(UsbFunction function, const UsbIdentity& identity) = 0;
    virtual UsbFunction usbFunction() = 0;
    virtual UsbDeviceState usbDeviceState() { return UsbDeviceState::NotAttached; }
    // Nothing unless the port has that role: its function is loaded, or for the adapter none is.
    virtual std::optional<Stream> openRemotePort(RemotePort port) = 0;
    // The address at which the GPIB adapter on the device port answers the bus's controller, in the form of the
    // settings (0 is the first address). False when the port has no adapter.
    virtual bool setGpibAddress(int /*address*/) { return false; }

    // The stick appears at UsbMountPoint while it is plugged in and mounted. The system unmounts a stick that is
    // pulled, by itself and at once.
    virtual bool usbStickPresent() = 0;
    virtual bool usbStickMounted() = 0;
    virtual bool mountUsbStick() = 0;
    virtual void unmountUsbStick() = 0;

    virtual bool mountShare(const NetworkShare& share, std::string_view mountPoint) = 0;
    virtual void unmountShare(std::string_view mountPoint) = 0;

    // The devices on the USB host port, in the order of the bus.
    virtual std::vector<UsbHostDevice> usbHostDevices() { return {}; }

    // The flash partitions, by the name in the partition table: the number of the partition's devices, none
    // without one. A partition is erased whole, then written from its start.
    virtual std::optional<int> flashPartition(std::string_view /*name*/) { return std::nullopt; }
    virtual bool eraseFlashPartition(int /*number*/) { return false; }
    virtual bool writeFlashPartition(int /*number*/, std::span<const std::uint8_t> /*image*/) { return false; }

    virtual bool configureNetwork(const NetworkSettings& settings) = 0;
    // The settings in force, with what DHCP gave.
    virtual NetworkSettings network() = 0;
};

}  // namespace platform
