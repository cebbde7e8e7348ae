// The factory service commands: the self-calibration, and the identity and service data of an instrument. The
// identity commands act only after ZCALib:APASS has been given the service access code.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "base/casts.h"
#include "base/text.h"
#include "platform/board/board.h"
#include "platform/files.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/vertical_cal.h"
#include "scope/remote/commands/families.h"
#include "scope/remote/commands/shapes.h"
#include "scope/remote/identification.h"
#include "scope/remote/lan_settings.h"
#include "scope/storage/system_info.h"
#include "scope/ui/menu.h"

namespace {

constexpr std::string_view LockedReply = "password error";
constexpr std::string_view NetworkFile = "/home/dso/netconf";
constexpr std::string_view MacKey = "MACADDR=";
constexpr std::size_t MacDigits = 12, MacTextLength = 17;  // "00:11:22:33:44:55"
// The service access code is a setting: this file, when it exists, holds it on its first line.
constexpr std::string_view AccessCodeFile = "/home/dso/service_access";
constexpr std::string_view DefaultAccessCode = "kxm947";

bool ServiceUnlocked = false;

// The texts of the factory network disk, which nothing else reads.
struct FactoryDisk {
    FixedText<16> address, path, user, password;
};
FactoryDisk FactoryDiskSettings;

std::string AccessCode() {
    const auto bytes = platform::ReadFile(AccessCodeFile, 256);
    if (!bytes) return std::string(DefaultAccessCode);
    const std::string_view text = AsText(*bytes);
    const std::string_view line = Trim(text.substr(0, text.find('\n')));
    return line.empty() ? std::string(DefaultAccessCode) : std::string(line);
}

void RunSelfCalibration(RemoteInterface&) {
    Menu_CloseAll();
    CalRemoteFlag = true;
    Cal_SpcCalibration(SideMenu::SystemPage1, VerticalKey);
    CalRemoteFlag = false;
    Menu_CloseAll();
}

void Unlock(RemoteInterface& remote) {
    ServiceUnlocked = Scpi_GetStringParam(remote).find(AccessCode()) != std::string_view::npos;
}

// A serial number goes into the boot loader and fixed fields: letters, digits and dashes only.
bool IsSerialNumber(std::string_view text) {
    return !text.empty() && text.size() <= SystemInfoRecord.serialNumber.capacity() &&
           std::ranges::all_of(text, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

void ProgramSerialNumber(RemoteInterface& remote) {
    if (!ServiceUnlocked) return;
    const std::string_view serial = Scpi_GetStringParam(remote);
    if (!IsSerialNumber(serial)) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    const auto before = SystemInfoRecord.serialNumber;
    SystemInfoRecord.serialNumber = serial;
    if (!SysUtil_WriteSystemInfo()) {
        SystemInfoRecord.serialNumber = before;
        return Scpi_SetError(remote, ScpiError::Hardware);
    }
    if (!platform::TheSystem().setBootVariable("SerialNUM", serial)) Scpi_SetError(remote, ScpiError::Hardware);
    Rmt_UpdateIdentification();
    Lan_SetDefaultHostName();
}

void QuerySerialNumber(RemoteInterface& remote) {
    Scpi_Reply(remote, ServiceUnlocked ? SystemInfoRecord.serialNumber.view() : LockedReply);
}

// The network configuration, and where the address follows its key; nothing without such a line.
struct MacLine {
    std::string file;
    std::size_t at;
};
std::optional<MacLine> FindMacLine() {
    const auto bytes = platform::ReadFile(NetworkFile, 64 << 10);
    if (!bytes) return std::nullopt;
    MacLine found{std::string(AsText(*bytes)), 0};
    for (std::size_t line = 0; line < found.file.size();) {
        const std::size_t end = std::min(found.file.find('\n', line), found.file.size());
        const std::size_t key = std::string_view(found.file).substr(line, end - line).find(MacKey);
        if (key != std::string_view::npos) {  // the key may carry a prefix: "NETWORKCONF_MACADDR="
            found.at = line + key + MacKey.size();
            return found;
        }
        line = end + 1;
    }
    return std::nullopt;
}

void QueryMac(RemoteInterface& remote) {
    if (!ServiceUnlocked) return Scpi_Reply(remote, LockedReply);
    const auto line = FindMacLine();
    if (!line) return;
    std::string digits = line->file.substr(line->at, MacTextLength);
    std::erase(digits, ':');
    Scpi_Reply(remote, digits);
}

void ProgramMac(RemoteInterface& remote) {
    if (!ServiceUnlocked) return;
    const std::string_view digits = Scpi_GetStringParam(remote);
    const bool hex = std::ranges::all_of(digits, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (digits.size() != MacDigits || !hex) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    auto line = FindMacLine();
    if (!line) return;
    std::string address;
    for (std::size_t pair = 0; pair < MacDigits; pair += 2) {
        if (pair > 0) address += ':';
        address += ToUpper(digits.substr(pair, 2));
    }
    line->file.replace(line->at, std::min(MacTextLength, line->file.size() - line->at), address);
    if (!platform::WriteFile(NetworkFile, AsBytes(line->file), platform::FileAccess::OwnerOnly)) {
        return Scpi_SetError(remote, ScpiError::Hardware);
    }
    Lan_LoadSettings();  // the settings in force take the new address from the file
}

ScpiCommandDef DiskText(ScpiCommandDef row, FixedText<16>& field) {
    return TextCommand(
        std::move(row), field.capacity(), [&field] { return field.str(); },
        [&field](std::string_view text) { field = text; });
}

// The vertical calibration file as it is stored; nothing when it cannot be read.
std::optional<std::string> VerticalCalibrationBytes() {
    constexpr std::uint64_t Largest = 1 << 16;
    const auto bytes = platform::ReadFile(Cal_FilePath(CalFileId::FrontEnd), Largest);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

bool Cal_ServiceCommandsUnlocked() { return ServiceUnlocked; }

ScpiCommands ScpiCmd_ServiceCommands() {
    ScpiCommands rows{
        {.path = "CALibrate:INTERNal",
         .id = 526,
         .summary = "Runs the signal path compensation",
         .set = RunSelfCalibration},
        {.path = "ZCALib:APASS",
         .id = 176,
         .summary = "Opens the service commands for a text that holds the service access code, closes them otherwise",
         .takes = {TextParam},
         .set = Unlock},
        {.path = "ZCALib:PROG",
         .id = 177,
         .summary = "The serial number: up to 19 letters, digits and dashes",
         .takes = {TextParam},
         .set = ProgramSerialNumber,
         .query = QuerySerialNumber},
        {.path = "ZCALib:MAC",
         .id = 181,
         .summary = "The LAN hardware address, as 12 hexadecimal digits",
         .takes = {TextParam},
         .set = ProgramMac,
         .query = QueryMac},
        {.path = "ZCALib:USBen",
         .id = 178,
         .summary = "Accepted; does nothing",
         .takes = {IntegerParam},
         .set = DoNothing},
        {.path = "ZCALib:RS232en", .id = 179, .summary = "Accepted; does nothing", .set = DoNothing},
        {.path = "ZCALib:CDATa", .id = 180, .summary = "Accepted; does nothing", .set = DoNothing},
        {.path = "FACDisk:MOUNT",
         .id = 533,
         .summary = "Accepted; does nothing",
         .takes = {SwitchParam},
         .set = DoNothing},
        RawQueryCommand({.path = "FACBackup:VERTical",
                         .id = 550,
                         .summary = "The vertical calibration file, as its bytes",
                         .queryTakes = {{.types = ScpiType::Text, .optional = true}}},
                        VerticalCalibrationBytes),
        DiskText({.path = "FACDisk:IPADDress", .id = 529, .summary = "The factory network disk's address"},
                 FactoryDiskSettings.address),
        DiskText({.path = "FACDisk:PATHName", .id = 530, .summary = "The factory network disk's path"},
                 FactoryDiskSettings.path),
        DiskText({.path = "FACDisk:USERName", .id = 531, .summary = "The factory network disk's user"},
                 FactoryDiskSettings.user),
    };
    ScpiCommandDef password = DiskText(
        {.path = "FACDisk:PASSWord", .id = 532, .summary = "The factory network disk's password; it cannot be read"},
        FactoryDiskSettings.password);
    password.query = nullptr;
    rows.push_back(std::move(password));
    return rows;
}
