// The LAN settings, the calendar clock and the socket server.
#include <algorithm>
#include <ctime>

#include "base/text.h"
#include "scope/core/date_time_menu.h"
#include "scope/core/system_settings.h"
#include "scope/display/redraw.h"
#include "scope/display/top_row.h"
#include "scope/remote/commands/families.h"
#include "scope/remote/lan_server.h"
#include "scope/remote/lan_settings.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/files_service.h"

namespace {

constexpr int LowestSocketPort = 1024;
constexpr int HighestSocketPort = 32767;
// The password can be set but not read: its query shows only this.
constexpr std::string_view HiddenPassword = "********";

// A text of the edit that the LAN menu's Apply takes. `valid` refuses what a KEY=value line would not keep.
template <class Check>
ScpiCommandDef LanTextCommand(ScpiCommandDef row, std::size_t longest, std::string LanSettingsRecord::*field,
                              Check valid) {
    row.header = ReplyHeader::InAlternativeSets;
    row.takes = {TextParam};
    row.query = [field](RemoteInterface& remote) { Scpi_Reply(remote, LanSettings.*field); };
    row.set = [=](RemoteInterface& remote) {
        const std::string_view text = Scpi_GetStringParam(remote);
        if (text.size() > longest) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
        if (!valid(text)) return Scpi_SetError(remote, ScpiError::IllegalParameterValue);
        LanEdit = LanSettings;
        LanEdit.*field = std::string(text);
        ScpiCmd_Finish(remote, Lan_CommitEdits() == LanField::None ? ScpiError::None : ScpiError::SettingsConflict);
    };
    return row;
}

// A static address: the query replies the one in force, which DHCP may have given.
ScpiCommandDef AddressCommand(ScpiCommandDef row, std::string AddressSet::*field) {
    row.header = ReplyHeader::InAlternativeSets;
    row.takes = {TextParam};
    row.query = [field](RemoteInterface& remote) { Scpi_Reply(remote, Lan_AddressesInForce().*field); };
    row.set = [field](RemoteInterface& remote) {
        const std::string_view text = Scpi_GetStringParam(remote);
        if (text.size() > LongestLanText) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
        if (!Lan_IsStorableText(text, LongestLanText)) return Scpi_SetError(remote, ScpiError::IllegalParameterValue);
        LanEdit = LanSettings;
        LanEdit.fixed.*field = std::string(text);
        ScpiCmd_Finish(remote, Lan_CommitEdits() == LanField::None ? ScpiError::None : ScpiError::SettingsConflict);
    };
    return row;
}

bool StorableLanText(std::string_view text) { return Lan_IsStorableText(text, LongestLanText); }
bool StorableDomain(std::string_view text) { return Lan_IsStorableText(text, LongestDomain); }

// YYYYMMDDhhmmss, all digits, each field in its range; day 0 is the last of the month before, as the calendar counts.
std::optional<std::tm> ParseDate(std::string_view text) {
    constexpr std::size_t Length = 14;
    if (text.size() < Length ||
        !std::ranges::all_of(text.substr(0, Length), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto number = [text](std::size_t at, std::size_t digits) {
        return static_cast<int>(*ParseInteger(text.substr(at, digits)));
    };
    std::tm time{.tm_sec = number(12, 2),
                 .tm_min = number(10, 2),
                 .tm_hour = number(8, 2),
                 .tm_mday = number(6, 2),
                 .tm_mon = number(4, 2) - 1,
                 .tm_year = number(0, 4) - 1900,
                 .tm_isdst = -1};
    if (time.tm_mon < 0 || time.tm_mon > 11 || time.tm_mday > 31 || time.tm_hour > 23 || time.tm_min > 59 ||
        time.tm_sec > 59)
        return std::nullopt;
    return time;
}

void SetDate(RemoteInterface& remote) {
    const auto time = Scpi_GetParamCount(remote) > 0 ? ParseDate(Scpi_GetStringParam(remote)) : std::nullopt;
    if (!time) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    Sys_DateTimeBeingSet() = *time;
    if (!Disp_SetDateTime(0, 0)) return Scpi_SetError(remote, ScpiError::Hardware);
    Disp_SyncClockFromRtc();
    ScpiCmd_Finish(remote);
}

ScpiError SetSocketServer(bool on) { return Lan_SetSocketServer(on) ? ScpiError::None : ScpiError::Execution; }

// The new port is taken when the server next starts; the clients of the old one end now.
// A port outside the range is pulled into it; a fraction is cut off.
void SetSocketPort(RemoteInterface& remote) {
    const double port = std::clamp<double>(Scpi_GetRealParam(remote), LowestSocketPort, HighestSocketPort);
    SystemSettings.socketPort = SystemSettings.socketPortEdit = static_cast<std::uint16_t>(port);
    Lan_EndSocketClients();
    Lan_StoreSocketPort();
    ScpiCmd_Finish(remote);
}

void ReplyNothing(RemoteInterface&) {}

// The share's texts: 15 characters at most. The brackets would break the fields of the settings file, which keeps
// every text but the password.
constexpr std::size_t LongestShareText = 15;

ScpiCommandDef ShareTextCommand(ScpiCommandDef row, std::string platform::NetworkShare::*field) {
    const bool kept = field != &platform::NetworkShare::password;
    return TextCommand(
        std::move(row), LongestShareText, [field] { return Fm_StoredRemoteDisk().*field; },
        [field, kept](std::string_view text) {
            if (kept && text.find_first_of("[]") != std::string_view::npos) return ScpiError::IllegalParameterValue;
            Fm_EnteredRemoteDisk().*field = std::string(text);
            return ScpiError::None;
        });
}

// An entered text that is empty is taken from the stored share; false when the stored one is empty too.
bool TakeFromStored(std::string platform::NetworkShare::*field) {
    std::string& entered = Fm_EnteredRemoteDisk().*field;
    if (entered.empty()) entered = Fm_StoredRemoteDisk().*field;
    return !entered.empty();
}

ScpiError MountShare(bool on) {
    if (!on) {
        Fm_UnmountRemoteDisk();
        return ScpiError::None;
    }
    const bool named = TakeFromStored(&platform::NetworkShare::server) && TakeFromStored(&platform::NetworkShare::path);
    if (!named) return ScpiError::SettingsConflict;
    TakeFromStored(&platform::NetworkShare::user);
    TakeFromStored(&platform::NetworkShare::password);
    return Fm_MountRemoteDisk(RemoteDiskMount::Entered) ? ScpiError::None : ScpiError::SettingsConflict;
}

// Keeps the switch with the entered share, even when the switch does not change; a text left empty keeps the stored
// one rather than erasing it.
ScpiCommandDef AutoMountCommand(ScpiCommandDef row) {
    row = SwitchCommand(std::move(row), Fm_RemoteDiskAutoMount, Fm_SetRemoteDiskAutoMount);
    row.set = [](RemoteInterface& remote) {
        for (auto field : {&platform::NetworkShare::server, &platform::NetworkShare::path,
                           &platform::NetworkShare::user, &platform::NetworkShare::password})
            TakeFromStored(field);
        Fm_SetRemoteDiskAutoMount(Scpi_GetSwitchParam(remote));
        ScpiCmd_Finish(remote, Fm_SaveRemoteDiskInfo() ? ScpiError::None : ScpiError::MassStorage);
    };
    return row;
}

}  // namespace

ScpiCommands ScpiCmd_NetworkCommands() {
    const auto choice = [](ScpiChoices choices) { return std::vector{ChoiceParam(std::move(choices))}; };
    return {
        SwitchCommand(
            {.path = "ETHERnet:DHCP", .id = 213, .summary = "Addresses from a DHCP server"},
            [] { return LanSettings.dhcp; },
            [](bool on) {
                Lan_SetDhcp(on);
                Disp_RequestFullRepaint();
            }),
        {.path = "ETHERnet:UPSTA",
         .id = 503,
         .summary = "Accepted and ignored",
         .takes = choice({{"SYNC", 0}}),
         .set = DoNothing,
         .query = ReplyNothing},
        AddressCommand({.path = "ETHERnet:IPADDress", .id = 537, .summary = "IP address"}, &AddressSet::address),
        AddressCommand({.path = "ETHERnet:DNS:IPADDress", .id = 538, .summary = "DNS server"}, &AddressSet::dns),
        LanTextCommand({.path = "ETHERnet:DOMAINname|ETHERnet:DOMainname", .id = 539, .summary = "Domain"},
                       LongestDomain, &LanSettingsRecord::domain, StorableDomain),
        {.path = "ETHERnet:ENET:ADDRess|ETHERnet:ENETADDress",
         .id = 540,
         .summary = "MAC address",
         .header = ReplyHeader::InAlternativeSets,
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, LanSettings.mac); }},
        AddressCommand({.path = "ETHERnet:GATEWay:IPADDress|ETHERnet:GATEWay", .id = 541, .summary = "Gateway"},
                       &AddressSet::gateway),
        {.path = "ETHERnet:HTTPPort",
         .id = 542,
         .summary = "Port of the web page",
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, LanSettings.httpPort); }},
        LanTextCommand({.path = "ETHERnet:NAME", .id = 543, .summary = "The instrument's host name"}, LongestLanText,
                       &LanSettingsRecord::name, Lan_IsValidHostName),
        {.path = "ETHERnet:PASSWord",
         .id = 544,
         .summary = "Password; its query shows asterisks",
         .takes = {TextParam},
         .set = LanTextCommand({}, LongestLanText, &LanSettingsRecord::password, StorableLanText).set,
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, HiddenPassword); }},
        {.path = "ETHERnet:PING",
         .id = 545,
         .summary = "Accepted and ignored",
         .takes = choice({{"EXECute", 0}}),
         .set = DoNothing},
        {.path = "ETHERnet:PING:STATUS", .id = 546, .summary = "Accepted and ignored", .query = ReplyNothing},
        AddressCommand({.path = "ETHERnet:SUBNETMask", .id = 547, .summary = "Subnet mask"}, &AddressSet::mask),
        {.path = "ETHERnet:HOSTName",
         .id = 801,
         .summary = "The host name in force; it is set by ETHERnet:NAME",
         .takes = {TextParam},
         .set = [](RemoteInterface& remote) { Scpi_SetError(remote, ScpiError::SettingsConflict); },
         .query = [](RemoteInterface& remote) { Scpi_Reply(remote, Lan_HostName()); }},
        // Every form sets: DATE? has no date, so it is refused as one that is too short.
        {.path = "DATE",
         .id = 214,
         .summary = "Sets the clock: YYYYMMDDhhmmss",
         .takes = {TextParam},
         .queryTakes = {OptionalParam(TextParam)},
         .set = SetDate,
         .query = SetDate},
        {.path = "TIMe",
         .id = 215,
         .summary = "Accepted and ignored",
         .takes = {TextParam},
         .set = DoNothing,
         .query = ReplyNothing},
        ShareTextCommand({.path = "REMOTEDisk:IPADDress",
                          .id = 504,
                          .summary = "Server of the network share, for the next mount; the query replies the kept one"},
                         &platform::NetworkShare::server),
        ShareTextCommand(
            {.path = "REMOTEDisk:PATHName", .id = 505, .summary = "Shared folder of the network share, likewise"},
            &platform::NetworkShare::path),
        ShareTextCommand(
            {.path = "REMOTEDisk:USERName", .id = 506, .summary = "User name of the network share, likewise"},
            &platform::NetworkShare::user),
        {.path = "REMOTEDisk:PASSWord",
         .id = 507,
         .summary = "Password of the network share, for the next mount; it cannot be read",
         .takes = {TextParam},
         .set = ShareTextCommand({}, &platform::NetworkShare::password).set},
        SwitchCommand(
            {.path = "REMOTEDisk:MOUNT",
             .id = 508,
             .summary = "Mounts the entered share as drive Z:, and keeps it once mounted"},
            [] { return Fm_IsDriveReady(Drive::Share); }, MountShare),
        AutoMountCommand({.path = "REMOTEDisk:AUTOMount",
                          .id = 509,
                          .summary = "Mounts the share at power-on; keeps the entered share"}),
        SwitchCommand(
            {.path = "SOCKETServer:STATe", .id = 799, .summary = "The LAN socket for remote control"},
            [] { return SystemSettings.socketServerOn != 0; }, SetSocketServer),
        {.path = "SOCKETServer:PORT",
         .id = 800,
         .summary = "Its port, 1024 to 32767; taken when it next opens, and its clients end now",
         .takes = {RealParam},
         .set = SetSocketPort,
         .query = [](RemoteInterface& remote) { Scpi_ReplyInteger(remote, SystemSettings.socketPort); }},
    };
}
