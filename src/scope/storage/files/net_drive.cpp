// The network share: its dialog (side menu MountDrive), mounting it as drive Z:, and its stored settings. The
// password is never written to the settings file and never shown.
#include <array>
#include <string>

#include "base/casts.h"
#include "platform/board/board.h"
#include "platform/files.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/files_service.h"
#include "scope/storage/files/keypad.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/message_box.h"

namespace {

// Store writes this file and Load reads it back at the automatic mount, so the two must agree on
// the form and the order of the fields.
constexpr std::string_view SettingsFile = "/home/dso/VDUserInfo.net";
constexpr std::size_t LongestEntry = 15;

struct ShareSettings {
    bool autoMount = false;
    platform::NetworkShare share;
};

// What the dialog and the remote commands enter for the next mount.
ShareSettings Entered;
// What the settings file holds, with the password of the last mount, which lives in memory only.
platform::NetworkShare Stored;

// Makes one line of the settings file: "abc" becomes "[abc]" and a line feed, and an empty text
// becomes "[]", which Load reads back as an empty field.
std::string Bracketed(std::string_view text) { return "[" + std::string(text) + "]\n"; }

// False when the file could not be written; the share is kept in memory all the same.
bool Store() {
    // The order is the one Load expects: the auto-mount flag, server, path and user. The password
    // has no field here.
    const std::string text = Bracketed(Entered.autoMount ? "1" : "0") + Bracketed(Entered.share.server) +
                             Bracketed(Entered.share.path) + Bracketed(Entered.share.user);
    // Copied before the write, so Fm_StoredRemoteDisk gives the new share, password included, even
    // when the write fails.
    Stored = Entered.share;
    return platform::WriteFile(SettingsFile, AsBytes(text), platform::FileAccess::OwnerOnly);
}

// Fills Entered from the settings file. The fields are collected in a local array first, so a
// missing file or one with fewer than four bracketed fields leaves Entered and Stored as they
// were.
void Load() {
    const auto bytes = platform::ReadFile(SettingsFile, 4096);
    if (!bytes) return;
    const std::string_view text = AsText(*bytes);
    std::array<std::string, 4> fields;
    std::size_t at = 0;
    for (std::string& field : fields) {
        // Without a '[' the second search starts at npos and finds nothing either, so the check
        // below covers both brackets.
        const std::size_t open = text.find('[', at), close = text.find(']', open);
        if (open == std::string_view::npos || close == std::string_view::npos) return;
        // For "[abc]" at the start of the text, open is 0 and close is 4, which takes three
        // characters from position 1. A longer field is cut to the 15 characters that the keypad
        // allows too.
        field = text.substr(open + 1, close - open - 1).substr(0, LongestEntry);
        at = close + 1;
    }
    // Only the exact text "1" turns auto-mount on; an empty field or any other text turns it off.
    Entered.autoMount = fields[0] == "1";
    Entered.share.server = fields[1];
    Entered.share.path = fields[2];
    Entered.share.user = fields[3];
    // The file has no password, so Stored takes the one that Entered already held.
    Stored = Entered.share;
}

// Checks the entries in the order of the dialog's keys and stops at the first that fails, with a
// message naming what to check. An empty user or password is passed on to the system to decide.
bool Mount() {
    Msg_Show(Message::MountingRemoteDisk);
    if (Entered.share.server.empty()) {
        Msg_Show(Message::CheckIpAddress);
        return false;
    }
    if (Entered.share.path.empty()) {
        Msg_Show(Message::CheckPathName);
        return false;
    }
    if (!platform::TheSystem().mountShare(Entered.share, Fm_DriveFolder(Drive::Share))) {
        Msg_Show(Message::CheckUserName);
        return false;
    }
    Fm_SetDriveReady(Drive::Share, true);
    Fm_UpdateStorageInfo();
    // Reached only once the share is mounted, so a failed attempt leaves the settings file and
    // Stored alone.
    Store();
    Msg_Show(Message::Complete);
    return true;
}

void Unmount() {
    platform::TheSystem().unmountShare(Fm_DriveFolder(Drive::Share));
    Fm_SetDriveReady(Drive::Share, false);
    Fm_UpdateStorageInfo();
    Fm_RequestListRefresh();
    Msg_Show(Message::Complete);
}

// Builds one entry key of the dialog. The pointer to member selects the text of Entered.share that
// the key shows and edits, so the four entries share this code. All of them are greyed while the
// share is mounted.
MenuItemRecord EntryKey(const char* label, std::string platform::NetworkShare::*field, std::string_view characters,
                        bool secret = false) {
    return {.label = label,
            .value =
                [field, secret] {
                    const std::string& text = Entered.share.*field;
                    return secret ? std::string(text.size(), '*') : text;
                },
            .greyed = [] { return Fm_IsDriveReady(Drive::Share); },
            .press =
                [label, field, characters, secret] {
                    Fm_OpenKeypad({.title = label,
                                   .text = secret ? std::string{} : Entered.share.*field,
                                   .longest = LongestEntry,
                                   .characters = characters,
                                   .secret = secret,
                                   .mayBeEmpty = true,
                                   .accept = [field](const std::string& text) { Entered.share.*field = text; }});
                }};
}

}  // namespace

// Entered mounts what is in memory without reading the file. Any other value loads the file over
// the entries first, and returns false without a message when auto-mount is off or no server is
// stored.
bool Fm_MountRemoteDisk(RemoteDiskMount which) {
    if (which == RemoteDiskMount::Entered) return Mount();
    Load();
    return Entered.autoMount && !Entered.share.server.empty() && Mount();
}

void Fm_UnmountRemoteDisk() {
    // Without a mounted share nothing happens, not even the Complete message.
    if (Fm_IsDriveReady(Drive::Share)) Unmount();
}

bool Fm_SaveRemoteDiskInfo() { return Store(); }

// Callers can change the entries through this reference; the settings file follows only at the
// next successful mount or Fm_SaveRemoteDiskInfo.
platform::NetworkShare& Fm_EnteredRemoteDisk() { return Entered.share; }
const platform::NetworkShare& Fm_StoredRemoteDisk() { return Stored; }
bool Fm_RemoteDiskAutoMount() { return Entered.autoMount; }
void Fm_SetRemoteDiskAutoMount(bool on) { Entered.autoMount = on; }

namespace {

// The page while the share is not mounted, as at start, and the page while it is: its last key mounts what was
// entered, or unmounts the share.
enum class MountPage { Unmounted, Mounted };

SideMenuDef MountMenu(MountPage page) {
    const MenuItemRecord mountKey = page == MountPage::Mounted
                                        ? MenuItemRecord{.label = N_("Unmount"), .press = Unmount}
                                        : MenuItemRecord{.label = N_("Mount"), .press = [] {
                                                             // Set before Mount, because Mount stores the
                                                             // settings and the flag goes into the file with
                                                             // them.
                                                             Entered.autoMount = true;
                                                             Mount();
                                                         }};
    return {.id = SideMenu::MountDrive,
            .title = N_("Mount"),
            .keys = {{
                EntryKey(N_("Server"), &platform::NetworkShare::server, KeypadCharacters::Address),
                EntryKey(N_("Path"), &platform::NetworkShare::path, KeypadCharacters::ShareText),
                EntryKey(N_("User"), &platform::NetworkShare::user, KeypadCharacters::ShareText),
                EntryKey(N_("Password"), &platform::NetworkShare::password, KeypadCharacters::Any, true),
                mountKey,
            }}};
}

}  // namespace

void Fm_RegisterNetDriveMenu() {
    // The selector returns an index into this list, so the two pages must stand in the order of
    // MountPage.
    Menu_RegisterPageVariants(
        SideMenu::MountDrive, {MountMenu(MountPage::Unmounted), MountMenu(MountPage::Mounted)},
        [] { return Index(Fm_IsDriveReady(Drive::Share) ? MountPage::Mounted : MountPage::Unmounted); });
}
