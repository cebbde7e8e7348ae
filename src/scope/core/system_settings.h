// The stored settings of the instrument as a whole: language, interfaces, hardcopy key, probe compensation output.
// Switches are bytes (0 or 1) and not bools, because a recalled file may hold anything.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class Language : std::uint8_t {
    English,
    TraditionalChinese,
    SimplifiedChinese,
    Korean,
    Japanese,
    Polish,
    French,
    Spanish,
    Russian,
    German,
    Portuguese,
    Italian,
};
inline constexpr int LanguageCount = 12;

// The role of the rear USB port.
enum class UsbPortMode : std::uint8_t {
    Computer,        // remote control, as the device class says
    Printer,         // PictBridge client
    GpibAdapter,     // host of a USB-to-GPIB adapter
    UsbPower,        // host, powering a companion generator
    FirmwareUpdate,  // set by a firmware update to take the function away: served as the adapter's host
};

enum class UsbDeviceClass : std::uint8_t { Serial, Tmc };

enum class CommandSet : std::uint8_t { Native = 1, Alternative1, Alternative2 };

enum class AutosetFitMode : std::uint8_t { FitScreen, AcPriority };

enum class AutorangeAxes : std::uint8_t { Both, Vertical, Horizontal };

enum class HardcopyMode : std::uint8_t { Print, Save };

enum class SerialParity : std::uint32_t { None, Odd, Even };

inline constexpr std::uint16_t DefaultSocketPort = 3000;

#pragma pack(push, 4)

struct SystemSettingsRecord {
    UsbPortMode usbPortMode = UsbPortMode::Computer;
    UsbDeviceClass usbDeviceClass = UsbDeviceClass::Serial;
    Language language = Language::English;
    AutosetFitMode fitModeSetting = AutosetFitMode::FitScreen;
    AutorangeAxes autorangeSetting = AutorangeAxes::Both;
    std::uint8_t autosetDisabled = 0;
    std::uint8_t splitRunAll = 0;       // run control acts on all split windows together
    std::uint8_t buzzerEnabled = 0;     // beep on a limit violation and on a print
    std::uint8_t reservedOptions = 0;   // bit 0 survives the default setup
    std::uint8_t passFailInverted = 0;  // polarity of the rear pass/fail output
    std::uint8_t reserved10 = 0;
    std::uint8_t reservedKept = 0;  // survives the default setup
    CommandSet commandSetMode = CommandSet::Native;
    std::uint8_t altReplyHeaderFlag = 1;  // the alternative command sets repeat the command in a reply
    std::uint8_t reservedTransient = 0;   // cleared by a recall
    std::uint8_t reserved15 = 0;
    std::uint16_t fineScaleMode = 0;  // autoset picks fine vertical scales
    std::array<std::uint8_t, 116> reserved18{};
    std::uint8_t socketServerOn = 1;
    std::uint8_t reserved135 = 0;
    std::uint16_t socketPort = DefaultSocketPort;      // the port in use
    std::uint16_t socketPortEdit = DefaultSocketPort;  // the port being chosen in the menu
    std::uint16_t reserved140 = 0;
    std::uint8_t dateShown = 1;
    std::uint8_t statusBarOptions = 0;  // StatusBarDate
};
static_assert(sizeof(SystemSettingsRecord) == 144);
static_assert(offsetof(SystemSettingsRecord, commandSetMode) == 12);
static_assert(offsetof(SystemSettingsRecord, socketServerOn) == 134);
static_assert(offsetof(SystemSettingsRecord, dateShown) == 142);

inline constexpr std::uint8_t LastGpibAddress = 29;

struct GpibSettingsRecord {
    std::uint8_t address = 8;  // position in the menu's list, which shows it plus 1; up to LastGpibAddress
    std::array<std::uint8_t, 11> reserved{};
};
static_assert(sizeof(GpibSettingsRecord) == 12);

struct SerialSettingsRecord {
    std::uint32_t baudIndex = 3;  // into SerialBaudRates
    std::uint32_t twoStopBits = 0;
    SerialParity parity = SerialParity::None;
    std::uint32_t reserved = 0;
};
static_assert(sizeof(SerialSettingsRecord) == 16);

struct HardcopySettingsRecord {
    std::uint8_t reserved0 = 0;
    HardcopyMode mode = HardcopyMode::Save;
    std::uint8_t flags = 0;  // HardcopyPrinterReady, HardcopyBmpSnapshot
    std::uint8_t printInkSaver = 1;
    std::array<std::uint8_t, 12> reserved4{};
};
static_assert(sizeof(HardcopySettingsRecord) == 16);

// The square wave on the front panel's compensation terminal, and the demo output that shares its divider.
struct ProbeCompSettingsRecord {
    std::uint8_t frequencyChoice = 0;  // of the demo output; 0 is the user's own frequency
    std::uint8_t outputKind = 0;
    std::uint16_t frequencyKhz = 1;  // 1..200
    std::uint16_t dutyPercent = 50;  // 5..95
    std::array<std::uint8_t, 10> reserved{};
};
static_assert(sizeof(ProbeCompSettingsRecord) == 16);

#pragma pack(pop)

inline constexpr std::uint8_t StatusBarDate = 1;
inline constexpr std::uint8_t HardcopyPrinterReady = 1;
inline constexpr std::uint8_t HardcopyBmpSnapshot = 2;
inline constexpr std::array SerialBaudRates{2400, 4800, 9600, 19200, 38400, 57600, 115200};

// The default setup keeps the interface switches as they are, so a new instrument starts with its socket closed.
inline constinit SystemSettingsRecord SystemSettings{.altReplyHeaderFlag = 0, .socketServerOn = 0};
inline constinit GpibSettingsRecord GpibSettings;
inline constinit SerialSettingsRecord SerialSettings;
inline constinit HardcopySettingsRecord HardcopySettings;
inline constinit ProbeCompSettingsRecord ProbeCompSettings;

inline constexpr Language& UiLanguage = SystemSettings.language;

// What a teacher has switched off for a class. A locked key only shows a message.
struct EducationLockState {
    bool measurement = false;
    bool cursor = false;
    bool autoset = false;
    bool fixedMeasurements = false;  // the default setup switches four standard measurements on
};
inline EducationLockState EducationLocks;
