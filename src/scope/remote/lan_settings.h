// The LAN settings: the instrument's name, password, domain and static addresses, the DHCP switch, and the file of
// KEY=value lines that keeps them. Applying them configures the board's network; the PC's is never touched.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t LongestLanText = 15;  // names, passwords and addresses
inline constexpr std::size_t LongestDomain = 29;
inline constexpr std::string_view NetConfPath = "/home/dso/netconf";

struct AddressSet {
    std::string address, dns, gateway, mask;
    bool operator==(const AddressSet&) const = default;
};

struct LanSettingsRecord {
    std::string mac;
    std::string name;  // the host name
    std::string password;
    std::string domain;
    std::string httpPort = "80";
    AddressSet fixed;  // used while DHCP is off
    bool dhcp = true;
    int socketPort = 3000;
    bool operator==(const LanSettingsRecord&) const = default;
};

inline LanSettingsRecord LanSettings;
// What the LAN menu and the commands edit, until Lan_CommitEdits takes it.
inline LanSettingsRecord LanEdit;

// The fields of the edit that Lan_CommitEdits finds invalid.
enum class LanField { None, Address = 2, Dns = 4, Gateway = 5, Mask = 6 };

// "192.0.2.10": four decimal numbers up to 255.
bool Lan_IsValidAddress(std::string_view text);
// A text that a KEY=value line keeps as it is: printable, without blanks and commas, at most `longest` long.
bool Lan_IsStorableText(std::string_view text, std::size_t longest);
// Letters, digits and inner hyphens.
bool Lan_IsValidHostName(std::string_view text);

// The file, and back. Reading keeps what a line does not name; values end at a comma, blank or line end.
std::string Lan_FormatNetConf(const LanSettingsRecord& settings);
LanSettingsRecord Lan_ParseNetConf(std::string_view text, LanSettingsRecord defaults);

// At start-up: reads the file, or makes the defaults from the model and serial number, and configures the board.
void Lan_LoadSettings();
// Takes the texts and the static addresses from the file again, for a switch that must start from what the file
// holds; the DHCP switch stays, and nothing is applied. False when the file cannot be read (nothing changes then).
bool Fill_Ip_Config();

// At start-up, once the settings are restored: the LAN settings, the identification and the socket server.
void Lan_Start();

// Checks the edited static addresses that are filled in (while DHCP is off), and takes the edit: stores, writes and
// applies it.
LanField Lan_CommitEdits();
// Every LAN setting back to its default, stored and applied: the factory's last step before shipping.
void Lan_ResetSettings();
void Lan_SetDhcp(bool on);
// The host name made anew from the model and the serial number, stored and applied: after a new serial number.
void Lan_SetDefaultHostName();
// Keeps the socket port in the file.
void Lan_StoreSocketPort();

// The addresses in force: those that DHCP gave while it is on, else the static ones.
AddressSet Lan_AddressesInForce();
std::string Lan_HostName();
