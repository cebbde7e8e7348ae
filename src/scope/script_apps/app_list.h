// The list of script applications (/home/dso/lua/LuaAPPInfo.txt), the list of installed packages beside it, and the
// package description <name>.inf that every application folder holds. UI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

// How the launcher starts an application.
enum class AppKind : std::uint8_t {
    Script = 0,   // 0 to 2 run the Lua script
    BuiltIn = 3,  // starts an application of the instrument by its application id
};

// One slot of a list file: 192 bytes, little-endian, packed. A zero first byte of `iconFile` marks a free slot.
#pragma pack(push, 1)
struct AppListRecord {
    FixedText<20> iconFile;
    FixedText<100> folder;     // absolute: /home/dso/GO_NOGO
    FixedText<20> scriptFile;  // without its last four characters it is the name that the launcher shows
    FixedText<20> helpFile;
    FixedText<20> logFile;
    std::uint8_t kind = 0;  // AppKind
    std::uint8_t enable = 0;
    std::uint8_t removable = 0;  // the Uninstall key may remove it
    std::int8_t variant = 0;     // with the application id, it names a package
    std::uint16_t appId = 0;
    std::uint16_t assetKind = 0;    // of a default application: its built-in help text and icon
    std::uint32_t installTime = 0;  // seconds since 1970

    bool used() const { return !iconFile.empty(); }
    std::string name() const;  // the script file without its ending
};
#pragma pack(pop)
static_assert(sizeof(AppListRecord) == 192 && offsetof(AppListRecord, kind) == 180 &&
              offsetof(AppListRecord, appId) == 184 && offsetof(AppListRecord, installTime) == 188);

inline constexpr std::size_t AppListSlots = 100;
inline constexpr std::size_t AppListFileBytes = AppListSlots * sizeof(AppListRecord);  // 19,200

struct AppListState {
    std::array<AppListRecord, AppListSlots> slots{};
    std::uint8_t count = 0;  // slots 0 .. count - 1 are used
    std::uint16_t selected = 0;
    std::uint16_t drawn = 0;  // the selection when the launcher was last drawn
};
inline AppListState AppList;
// The installed packages, as the installer and the remover keep them.
inline AppListState AppInstallList;

inline constexpr std::string_view AppHomeFolder = "/home/dso";
inline constexpr std::string_view AppListFolder = "/home/dso/lua";
inline constexpr std::string_view AppListFile = "/home/dso/lua/LuaAPPInfo.txt";
inline constexpr std::string_view AppInstallListFile = "/home/dso/lua/NewLuaAPPInfo.txt";

// The application ids that the instrument itself gives meaning to.
enum class AppId : std::uint16_t {
    GoNoGo = 0,
    Voltmeter = 1,
    DataLog = 2,
    DataLogSecond = 3,
    Fra = 4,
    DigitalFilter = 5,
    Mask = 6,
    Course = 8,
    Impedance = 9,
    CanFd = 11,
};

// Reads the list file, adds or refreshes the default applications, then adds the installed packages in memory.
void App_LoadList();
void App_AddDefaultApps(bool listFileExisted);
bool App_SaveList();
// 0 when the default application of this kind is offered on this instrument, 1 otherwise.
int App_DefaultAppOffered(AppId kind);
void App_WriteDefaultAppFile(std::size_t slot, int step);
void App_MergeInstallList();

// The built-in help text and icon of a default application; empty for an asset kind that has none.
struct AppAssets {
    std::string_view helpText;
    std::vector<std::uint8_t> icon;  // an 80 x 60 PNG
};
AppAssets App_DefaultAppAssets(std::uint16_t assetKind);

// A list file's bytes; records whose texts are not terminated within their fields count as free.
void App_DecodeList(std::span<const std::uint8_t> bytes, AppListState& list);
std::vector<std::uint8_t> App_EncodeList(const AppListState& list);
// The used slots moved to the front, in order.
void App_CompactList(AppListState& list);

// The package description, field by field.
inline constexpr std::uint32_t AppCheckWord = 0x4B353030;
struct AppPackageInfo {
    std::uint16_t appId = 0;
    std::int8_t variant = 0;
    std::string folder, iconFile, scriptFile, helpFile, logFile;
    std::uint8_t kind = 0, enable = 0, removable = 0;
    std::string minimumVersion = "V0.00";
};
std::string App_FormatPackageInfo(const AppPackageInfo& info);
// Nothing when a field is missing or malformed, the check word is wrong or a text does not fit its record field.
std::optional<AppPackageInfo> App_ParsePackageInfo(std::string_view text);
