/*
 * Keeps two records, the settings taken and a copy for editing, in step with a text file and the
 * board's network. At start-up the file is parsed over the defaults and the result goes to both
 * records. A change to the settings updates the records, then writes the file, and then configures
 * the board unless only the socket port changed. The socket port belongs to SystemSettings: after
 * each parse its value replaces the file's.
 */
#include "scope/remote/lan_settings.h"

#include <algorithm>
#include <array>
#include <span>

#include "base/casts.h"
#include "base/text.h"
#include "platform/board/board.h"
#include "platform/board/system.h"
#include "platform/files.h"
#include "platform/log.h"
#include "scope/core/system_settings.h"
#include "scope/remote/identification.h"
#include "scope/remote/lan_server.h"
#include "scope/storage/system_info.h"
#include "scope/ui/message_box.h"

namespace {

constexpr std::size_t LongestValue = 64;
constexpr std::size_t HostNameSerialDigits = 5;
constexpr std::size_t NetConfLongest = 64 * 1024;

// The lines of the file, by the field that each keeps.
struct TextKey {
    std::string_view key;
    std::string LanSettingsRecord::*text;
};
// Writing and parsing both walk this table, so a row added here is stored and read back. The keys
// must stay string literals, because their data() is printed with %s and needs the closing null.
constexpr std::array TextKeys{
    TextKey{"NETWORKCONF_MACADDR", &LanSettingsRecord::mac},
    TextKey{"NETWORKCONF_HOSTNAME", &LanSettingsRecord::name},
    TextKey{"NETWORKCONF_PASSWORD", &LanSettingsRecord::password},
    TextKey{"NETWORKCONF_DOMAIN", &LanSettingsRecord::domain},
    TextKey{"NETWORKCONF_HTTPPORT", &LanSettingsRecord::httpPort},
};
struct AddressKey {
    std::string_view key;
    std::string AddressSet::*text;
};
constexpr std::array AddressKeys{
    AddressKey{"NETWORKCONF_IPADDR", &AddressSet::address},
    AddressKey{"NETWORKCONF_DNS", &AddressSet::dns},
    AddressKey{"NETWORKCONF_GATEWAY", &AddressSet::gateway},
    AddressKey{"NETWORKCONF_NETMASK", &AddressSet::mask},
};
constexpr std::string_view DhcpKey = "NETWORKCONF_DHCP";
constexpr std::string_view SocketPortKey = "SocketPort";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A value as a line of the file holds it: up to a comma, blank or line end, and no longer than the file allows.
std::string ValueOf(std::string_view text) {
    // With no stop character find_first_of gives npos, which min turns into the full length.
    // "80,8080" yields "80", and a value that starts with a blank yields an empty text.
    text = text.substr(0, std::min(text.find_first_of(", \t\r\n"), text.size()));
    return std::string(text.substr(0, LongestValue));
}

// A locally administered address, the same for every power-on of one instrument.
std::string DefaultMac(std::string_view serial) {
    // 32-bit FNV-1a over the serial number, of which the low 24 bits fill the last three bytes. An
    // empty serial leaves the start value 0x811C9DC5 and so gives 02:00:5E:1C:9D:C5.
    std::uint32_t hash = 2166136261u;
    for (const char c : serial) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return Format("02:00:5E:%02X:%02X:%02X", hash >> 16 & 0xFF, hash >> 8 & 0xFF, hash & 0xFF);
}

LanSettingsRecord Defaults() {
    const std::string serial = SystemInfoRecord.serialNumber.str();
    std::string name(SysUtil_ModelName());
    // Appends the last five characters of the serial number: "AB123456" adds "23456". The min
    // keeps the subtraction from wrapping below zero when the serial is shorter, and then all of
    // it is added.
    name += serial.substr(serial.size() - std::min(serial.size(), HostNameSerialDigits));
    std::erase_if(name, [](char c) { return !IsLetterOrDigit(c) && c != '-'; });
    return {.mac = DefaultMac(serial), .name = name.substr(0, LongestLanText)};
}

bool WriteNetConf() {
    const std::string text = Lan_FormatNetConf(LanSettings);
    // It holds the password.
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const bool written = platform::WriteFile(NetConfPath, bytes, platform::FileAccess::OwnerOnly);
    if (!written) platform::Trace("[Lan] %s could not be written", NetConfPath.data());
    return written;
}

void Apply() {
    // The static addresses are passed on only while DHCP is off. A refusal is only traced; the
    // records and the file keep the new values.
    platform::NetworkSettings settings{
        .dhcp = LanSettings.dhcp, .hostName = LanSettings.name, .domainName = LanSettings.domain};
    if (!LanSettings.dhcp) {
        settings.address = LanSettings.fixed.address;
        settings.netmask = LanSettings.fixed.mask;
        settings.gateway = LanSettings.fixed.gateway;
        settings.dns = LanSettings.fixed.dns;
    }
    if (!platform::TheSystem().configureNetwork(settings)) platform::Trace("[Lan] the network refused its settings");
}

}  // namespace

bool Lan_IsValidAddress(std::string_view text) {
    const auto parts = Split(text, '.');
    return parts.size() == 4 && std::ranges::all_of(parts, [](std::string_view part) {
               // The digit test keeps out signs and blanks, and value_or(256) makes a failed parse
               // fail the range check too. Leading zeros pass: "010" counts as 10.
               return !part.empty() && part.size() <= 3 && std::ranges::all_of(part, IsDigit) &&
                      ParseInteger(part).value_or(256) <= 255;
           });
}

bool Lan_IsStorableText(std::string_view text, std::size_t longest) {
    // Commas and blanks would cut the value short when ValueOf reads it back. An empty text
    // passes.
    return text.size() <= longest && std::ranges::all_of(text, [](char c) { return c > ' ' && c <= '~' && c != ','; });
}

bool Lan_IsValidHostName(std::string_view text) {
    return !text.empty() && text.size() <= LongestLanText && text.front() != '-' && text.back() != '-' &&
           std::ranges::all_of(text, [](char c) { return IsLetterOrDigit(c) || c == '-'; });
}

std::string Lan_FormatNetConf(const LanSettingsRecord& settings) {
    std::string text;
    for (const TextKey& key : TextKeys) text += Format("%s=%s\n", key.key.data(), (settings.*key.text).c_str());
    for (const AddressKey& key : AddressKeys)
        text += Format("%s=%s\n", key.key.data(), (settings.fixed.*key.text).c_str());
    text += Format("%s=%d\n", DhcpKey.data(), settings.dhcp ? 1 : 0);
    text += Format("%s=%d\n", SocketPortKey.data(), settings.socketPort);
    return text;
}

LanSettingsRecord Lan_ParseNetConf(std::string_view text, LanSettingsRecord settings) {
    // Lines without an equals sign are skipped, and the last of several lines with the same key
    // wins. Only the first equals sign splits a line, so a value may contain more of them.
    for (const std::string_view line : Split(text, '\n')) {
        const auto equals = line.find('=');
        if (equals == line.npos) continue;
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string value = ValueOf(line.substr(equals + 1));
        for (const TextKey& entry : TextKeys) {
            if (key == entry.key) settings.*entry.text = value;
        }
        for (const AddressKey& entry : AddressKeys) {
            if (key == entry.key) settings.fixed.*entry.text = value;
        }
        // Anything but "0" switches DHCP on, even an empty value.
        if (key == DhcpKey) settings.dhcp = value != "0";
        if (key == SocketPortKey)
            settings.socketPort = static_cast<int>(ParseInteger(value).value_or(settings.socketPort));
    }
    if (settings.mac.empty()) platform::Trace("NETWORKCONF_MACADDR empty");
    return settings;
}

void Lan_LoadSettings() {
    const auto file = platform::ReadFile(NetConfPath, NetConfLongest);
    // Parsing over the defaults gives a value to each setting that the file leaves out.
    LanSettings = file ? Lan_ParseNetConf(AsText(*file), Defaults()) : Defaults();
    LanSettings.socketPort = SystemSettings.socketPort;
    LanEdit = LanSettings;
    if (!file) WriteNetConf();
    Apply();
}

bool Fill_Ip_Config() {
    const auto file = platform::ReadFile(NetConfPath, NetConfLongest);
    if (!file) return false;
    // Parsing overwrites the switch, so it is saved here and put back afterwards. Edits not yet
    // committed are lost, as LanEdit is replaced too.
    const bool dhcp = LanSettings.dhcp;
    LanSettings = Lan_ParseNetConf(AsText(*file), LanSettings);
    LanSettings.dhcp = dhcp;
    LanSettings.socketPort = SystemSettings.socketPort;
    LanEdit = LanSettings;
    return true;
}

LanField Lan_CommitEdits() {
    // The first invalid field in this order is reported and returned before anything is stored, so
    // LanSettings and the file stay as they were and the edit can be corrected.
    if (!LanEdit.dhcp) {
        const std::pair<const std::string&, LanField> checks[] = {{LanEdit.fixed.address, LanField::Address},
                                                                  {LanEdit.fixed.dns, LanField::Dns},
                                                                  {LanEdit.fixed.gateway, LanField::Gateway},
                                                                  {LanEdit.fixed.mask, LanField::Mask}};
        for (const auto& [text, field] : checks) {
            // A field left empty is not in use yet.
            if (text.empty() || Lan_IsValidAddress(text)) continue;
            Msg_Show(Message::SettingError, "\"" + text + "\"");
            return field;
        }
    }
    LanSettings = LanEdit;
    LanSettings.socketPort = SystemSettings.socketPort;
    WriteNetConf();
    Apply();
    Msg_Show(Message::Complete);
    return LanField::None;
}

// DHCP comes back on, the HTTP port returns to 80, and the password, domain and static addresses
// become empty. The socket port is kept.
void Lan_ResetSettings() {
    LanSettings = Defaults();
    LanSettings.socketPort = SystemSettings.socketPort;
    LanEdit = LanSettings;
    WriteNetConf();
    Apply();
}

void Lan_SetDhcp(bool on) {
    // The switch goes into both records, or a later commit of LanEdit would bring the old one
    // back. Other pending edits stay pending.
    LanSettings.dhcp = LanEdit.dhcp = on;
    WriteNetConf();
    Apply();
}

void Lan_SetDefaultHostName() {
    LanSettings.name = LanEdit.name = Defaults().name;
    WriteNetConf();
    Apply();
}

// The board is not configured again, since the network settings passed to it hold no socket port.
void Lan_StoreSocketPort() {
    LanSettings.socketPort = LanEdit.socketPort = SystemSettings.socketPort;
    WriteNetConf();
}

AddressSet Lan_AddressesInForce() {
    if (!LanSettings.dhcp) return LanSettings.fixed;
    const platform::NetworkSettings leased = platform::TheSystem().network();
    // The order is that of AddressSet's members: address, dns, gateway, mask.
    return {leased.address, leased.dns, leased.gateway, leased.netmask};
}

std::string Lan_HostName() { return platform::TheSystem().network().hostName; }

// Loading copies the socket port before the server starts, because the start may replace it in
// SystemSettings with a port reserved on the command line.
void Lan_Start() {
    Lan_LoadSettings();
    Rmt_UpdateIdentification();
    Lan_StartSocketServer();
}
