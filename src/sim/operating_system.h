// The instrument's operating system: calendar clock, boot variables, USB, mounts and network. It changes only the
// simulated board and its root folder. Bench commands: `usb`, `disk`, `network`, `flash`.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <mutex>

#include "sim/board.h"
#include "sim/cable.h"

namespace sim {

class OperatingSystem : public platform::System, public platform::Device {
public:
    explicit OperatingSystem(Board& board);

    std::time_t time() override;
    bool setTime(std::time_t time) override;
    bool setTimeZone(int minutesWest) override;
    int timeZone() override { return minutesWest_; }
    // The PC's memory policy is not the instrument's to change.
    bool allowMemoryOvercommit() override { return false; }
    std::optional<std::string> kernelRelease() override;
    std::optional<std::string> kernelVersion() override;
    std::optional<std::string> bootVariable(std::string_view name) override;
    bool setBootVariable(std::string_view name, std::string_view value) override;
    bool loadUsbFunction(platform::UsbFunction function, const platform::UsbIdentity& identity) override;
    platform::UsbFunction usbFunction() override { return usbFunction_; }
    platform::UsbDeviceState usbDeviceState() override;
    std::optional<platform::Stream> openRemotePort(platform::RemotePort port) override;
    bool setGpibAddress(int address) override;
    bool usbStickPresent() override { return stickPresent_; }
    bool usbStickMounted() override;
    bool mountUsbStick() override;
    void unmountUsbStick() override;
    bool mountShare(const platform::NetworkShare& share, std::string_view mountPoint) override;
    void unmountShare(std::string_view mountPoint) override;
    bool configureNetwork(const platform::NetworkSettings& settings) override;
    platform::NetworkSettings network() override;
    std::vector<platform::UsbHostDevice> usbHostDevices() override;
    std::optional<int> flashPartition(std::string_view name) override;
    bool eraseFlashPartition(int number) override;
    bool writeFlashPartition(int number, std::span<const std::uint8_t> image) override;
    // What answers usbHostDevices: the companions on the bench.
    void setUsbHostDevices(std::function<std::vector<platform::UsbHostDevice>()> devices);

    // The calendar clock and the watchdog.
    int request(std::uint32_t code, std::span<std::uint8_t> argument) override;

private:
    Reply usbCommand(Arguments arguments);
    Reply diskCommand(Arguments arguments);
    Reply networkCommand(Arguments arguments);
    Reply flashCommand(Arguments arguments);

    std::mutex hostLock_;
    std::function<std::vector<platform::UsbHostDevice>()> hostDevices_;
    std::atomic<std::time_t> clockOffset_ = 0;  // from the PC's clock, in seconds
    std::atomic<int> minutesWest_ = 0;          // the kernel's time zone; the PC's stays as it is
    std::atomic<platform::UsbFunction> usbFunction_ = platform::UsbFunction::None;
    std::atomic<bool> stickPresent_ = false;
    std::atomic<bool> hostAttached_ = true;  // the PC at the device port, which configures any function loaded
    std::atomic<bool> hostLeft_ = false;     // since the state was last asked: a pull is never missed
    std::array<Cable, 3> cables_{Cable("usb-serial"), Cable("usb-tmc"), Cable("gpib")};  // by RemotePort
    std::atomic<int> gpibAddress_ = -1;  // what the adapter was last told; -1 before it was told anything

    std::mutex lock_;  // for what follows
    bool stickMounted_ = false;
    std::optional<std::uint64_t> stickFreeBytes_;
    platform::NetworkSettings network_;

    // The logic-analyzer module's configuration partition, kept in memory; a failure can be injected.
    enum class FlashFailure { None, Erase, Write };
    enum class FlashState { Blank, Erased, Written };
    std::vector<std::uint8_t> moduleFlash_;
    FlashState moduleFlashState_ = FlashState::Written;
    FlashFailure flashFailure_ = FlashFailure::None;
};

}  // namespace sim
