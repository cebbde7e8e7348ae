// Who this instrument is: the factory's identity record, and the function modules that are installed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "scope/horizontal/acquire_settings.h"

inline constexpr std::string_view OwnBrand = "Ostrivel";
inline constexpr std::string_view FirmwareVersionText = "V2.06";

inline constexpr int BandwidthClassCount = 4;
inline constexpr int QrBankCount = 2;
inline constexpr int QrCodesPerBank = 6;

// The content of /home/dso/SYSINFO.FIX.
struct SystemInfo {
    FixedText<30> manufacturer;
    std::array<FixedText<20>, 2 * BandwidthClassCount> modelNames;  // by bandwidth class: two channels, then four
    FixedText<20> series;                                           // decides SysUtil_ModelVariant
    std::array<std::uint8_t, 180> reserved{};
    FixedText<20> serialNumber;
    FixedText<20> version;  // of the running firmware, whatever the file says
    std::array<std::array<FixedText<100>, QrCodesPerBank>, QrBankCount> qrTexts;
    std::array<std::array<FixedText<30>, QrCodesPerBank>, QrBankCount> qrCaptions;
};
static_assert(sizeof(SystemInfo) == 1990 && offsetof(SystemInfo, serialNumber) == 390);

inline SystemInfo SystemInfoRecord;

// The product series. Later ones offer more measurements, help pages and applications.
enum class ModelVariant : std::uint8_t {
    Unknown,
    Plain,
    MixedSignal,
    MixedSignalGenerator,
    MixedDomain,
    MixedDomainGenerator,
    MixedDomainMeter,
    MixedDomainSupply,
    MixedDomainComplete,
    K2hd,  // its external trigger input shares a converter with a channel
    Education,
};
inline ModelVariant SysUtil_ModelVariant = ModelVariant::Unknown;

inline bool SysUtil_IsK2hd() { return SysUtil_ModelVariant == ModelVariant::K2hd; }

enum class FunctionModule : std::uint8_t {
    Base = 5,
    UsbKeyboard = 7,  // with the project notes
    QuickSaveChoice = 16,
    GpibAdapter = 24,
    CompanionLink = 29,
    AdvancedMath = 34,
    FftSplitView = 38,
    FftFullView = 41,
    WideAutoset = 42,  // searches lower scales and frequencies
    DefaultMeasurements = 43,
    FineScaleKey = 49,
    LongDefaultRecord = 54,
};

// InstalledModules[FunctionModule::AdvancedMath]
struct ModuleSet {
    static constexpr std::size_t Count = 55;
    std::array<bool, Count> installed{};

    bool& operator[](FunctionModule module) { return installed[static_cast<std::size_t>(module)]; }
};
inline ModuleSet InstalledModules;

// The memory depth that the default setup chooses: 10k points, or 10M once the long-record module is found.
inline RecordLength Save_DefaultRecordLength = RecordLength::Points10k;

// Loads SystemInfoRecord and finds the variant. A missing or damaged file leaves a plain model without a serial number.
void SysUtil_ReadSystemInfo();
// Completes the identity that the screen and the remote interfaces show: the serial number that the boot loader keeps,
// and this firmware's version.
void SysUtil_ReadSerialAndBrand();

// Stores SystemInfoRecord; false when the file cannot be written.
bool SysUtil_WriteSystemInfo();

// A line of /home/dso/FunModuleInfo.txt, the list of the function modules that are installed.
struct ModuleListEntry {
    int number = 0;
    std::string name;
    bool operator==(const ModuleListEntry&) const = default;
};
inline std::vector<ModuleListEntry> FunctionModuleList;

// Reads FunctionModuleList: a module number and its name on each line. Lines without a number are skipped; without
// the file the list is empty.
void SysUtil_ReadModuleList();
// Fills InstalledModules from FunctionModuleList, the base module always; numbers beyond the set are ignored. Sets
// Save_DefaultRecordLength by what it found.
void SysUtil_ReadInstalledModules();

// The name for this bandwidth class and channel count.
std::string_view SysUtil_ModelName();
