// The logic module's configuration file on any bytes, written into the module's flash partition as the file manager
// writes it: the partition receives exactly what follows the 16-byte header, and a file of no more than the header
// leaves the partition as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/board/board.h"
#include "platform/files.h"
#include "scope/la/la_firmware.h"

namespace {

// Drives the module's firmware update end to end against a board held in memory. Each input is
// written to a file under a temporary root, the fake flash is reset to a known content, and the
// update runs on that file. It reaches the flash through the installed board's system, so the
// result code, the erase count and the bytes left in the vector together show what it did. Board
// and root are made once and shared by all inputs, which is why the flash and the counter must be
// reset before each update.
constexpr std::size_t HeaderBytes = 16;
constexpr std::string_view FilePath = "/home/dso/MODULE.LAP";

// A system with one flash partition, which keeps what is written into it.
class FlashSystem final : public platform::System {
public:
    std::vector<std::uint8_t> flash;
    int erases = 0;

    std::time_t time() override { return 0; }
    bool setTime(std::time_t) override { return false; }
    std::optional<std::string> kernelRelease() override { return {}; }
    std::optional<std::string> kernelVersion() override { return {}; }
    std::optional<std::string> bootVariable(std::string_view) override { return std::nullopt; }
    bool setBootVariable(std::string_view, std::string_view) override { return false; }
    bool loadUsbFunction(platform::UsbFunction, const platform::UsbIdentity&) override { return false; }
    platform::UsbFunction usbFunction() override { return platform::UsbFunction::None; }
    std::optional<platform::Stream> openRemotePort(platform::RemotePort) override { return std::nullopt; }
    bool usbStickPresent() override { return false; }
    bool usbStickMounted() override { return false; }
    bool mountUsbStick() override { return false; }
    void unmountUsbStick() override {}
    bool mountShare(const platform::NetworkShare&, std::string_view) override { return false; }
    void unmountShare(std::string_view) override {}
    bool configureNetwork(const platform::NetworkSettings&) override { return false; }
    platform::NetworkSettings network() override { return {}; }

    // The 3 is an arbitrary handle: erasing and writing ignore the number they are given, so
    // finding the partition depends on the name alone.
    std::optional<int> flashPartition(std::string_view name) override {
        return name == "LA_Firmware" ? std::optional(3) : std::nullopt;
    }
    // Erasing leaves the vector empty, so an erase with no write after it differs from the
    // one-byte content set before the update.
    bool eraseFlashPartition(int) override {
        ++erases;
        flash.clear();
        return true;
    }
    // Replaces the whole content and does not append: an image sent in two calls would leave just
    // the second part and fail the comparison.
    bool writeFlashPartition(int, std::span<const std::uint8_t> image) override {
        flash.assign(image.begin(), image.end());
        return true;
    }
};

// A board of nothing but that system.
class FlashBoard final : public platform::Board {
public:
    FlashSystem system;

    bool decodes(platform::PhysicalAddress, std::size_t) override { return false; }
    std::uint32_t load(platform::PhysicalAddress, int) override { return 0; }
    void store(platform::PhysicalAddress, int, std::uint32_t) override {}
    void loadBlock(platform::PhysicalAddress, std::span<std::uint8_t>, std::uint32_t) override {}
    std::span<std::uint8_t> map(platform::PhysicalAddress, std::size_t) override { return {}; }
    void flush(platform::PhysicalAddress, std::size_t) override {}
    platform::Device* open(std::string_view) override { return nullptr; }
    platform::System& operatingSystem() override { return system; }
};

FlashBoard& Installed() {
    static FlashBoard board;
    // Runs once, at the first input. The order matters: mkdtemp fills in the name inside the
    // string, which then becomes the root under which the folder is made.
    static const bool ready = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "dso-fuzz-XXXXXX").string();
        if (!::mkdtemp(folder.data()) || !platform::SetRoot(folder) || !platform::MakeFolders("/home/dso"))
            return false;
        platform::InstallBoard(board);
        return true;
    }();
    if (!ready) std::abort();
    return board;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FlashBoard& board = Installed();
    if (!platform::WriteFile(FilePath, std::span(data, size))) std::abort();
    // One byte, not none, so that an erase of the untouched partition can be seen.
    const std::vector<std::uint8_t> before = {0xA5};
    board.system.flash = before;
    board.system.erases = 0;

    const FirmwareResult result = La_UpdateModuleFirmware(FilePath);
    // A file of 16 bytes still counts as empty; one of 17 must give an image of one byte.
    if (size <= HeaderBytes) {
        if (result != FirmwareResult::Empty || board.system.erases != 0 || board.system.flash != before)
            __builtin_trap();
        return 0;
    }
    // The subtraction cannot wrap, since sizes up to the header's have returned above.
    const std::span<const std::uint8_t> image(data + HeaderBytes, size - HeaderBytes);
    if (result != FirmwareResult::Written || !std::ranges::equal(board.system.flash, image)) __builtin_trap();
    return 0;
}
