// The file manager's drives, names and error flags: the least that saving and recalling need until the file manager
// is built. It replaces this file.
#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "platform/board/board.h"
#include "platform/board/system.h"
#include "scope/storage/files/browser.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/files/file_names.h"
#include "scope/storage/files/keypad.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

constexpr std::array<std::string_view, 4> DriveFolders{"/home/dso/Disk", platform::UsbMountPoint, "/tmp/remote",
                                                       "/home/dso/httpd/exchange"};
constexpr std::array<std::string_view, 4> DriveLabels{"Disk:", "USB:", "Z:", "Web:"};

std::size_t DriveIndex(Drive drive) { return static_cast<std::size_t>(drive); }

constexpr std::array<std::string_view, 11> Extensions{".LSF", ".CSV", ".SET", ".PNG", ".BMP", ".HEX",
                                                      ".UAW", ".ACP", ".FRD", ".MSK", ""};

struct NameRule {
    std::string_view prefix;
    FileKind kind;
    bool folder = false;
};
constexpr std::array<NameRule, 12> NameRules{{{"DS", FileKind::Lsf},
                                              {"DS", FileKind::Csv},
                                              {"DS", FileKind::Set},
                                              {"DS", FileKind::Png},
                                              {"DS", FileKind::Bmp},
                                              {"DS", FileKind::Hex},
                                              {"DS", FileKind::Uaw},
                                              {"DS", FileKind::Msk},
                                              {"ALL", FileKind::Csv},
                                              {"ALL", FileKind::Other, true},
                                              {"MSK", FileKind::Other, true},
                                              {"LOG", FileKind::Other, true}}};

std::string NumberedName(const NameRule& rule, int number) {
    std::array<char, 16> digits{};
    std::snprintf(digits.data(), digits.size(), "%04d", number);
    return std::string(rule.prefix) + digits.data() + std::string(rule.folder ? "" : Fm_Extension(rule.kind));
}

std::map<SaveName, std::string>& SuggestedNames() {
    static std::map<SaveName, std::string> names;
    return names;
}

std::map<FileKind, std::string>& RecallNames() {
    static std::map<FileKind, std::string> names;
    return names;
}

}  // namespace

std::string_view Fm_DriveFolder(Drive drive) { return DriveFolders[DriveIndex(drive)]; }
std::string_view Fm_DriveLabel(Drive drive) { return DriveLabels[DriveIndex(drive)]; }

bool Fm_IsDriveReady(Drive drive) {
    if (drive != Drive::Usb) return drive != Drive::Share || platform::IsFolder(Fm_DriveFolder(drive));
    platform::System& system = platform::TheSystem();
    return system.usbStickPresent() && (platform::IsFolder(platform::UsbMountPoint) || system.mountUsbStick());
}

void Fm_SetDriveReady(Drive, bool) {}

std::string FileLocation::path() const { return std::string(Fm_DriveFolder(drive)) + folders; }
std::string FileLocation::shown() const { return std::string(Fm_DriveLabel(drive)) + (folders.empty() ? "" : folders); }
std::string FileLocation::pathOf(std::string_view name) const { return path() + "/" + std::string(name); }
std::string FileLocation::shownPathOf(std::string_view name) const { return shown() + "/" + std::string(name); }
FileLocation FileLocation::child(std::string_view name) const { return {drive, folders + "/" + std::string(name)}; }
FileLocation FileLocation::parent() const {
    const auto slash = folders.rfind('/');
    return {drive, slash == std::string::npos ? std::string{} : folders.substr(0, slash)};
}

std::optional<std::uint64_t> Fm_FreeSpace(Drive drive) { return platform::FreeSpace(Fm_DriveFolder(drive)); }

bool Fm_CheckFreeSpace(std::uint64_t bytes) {
    const Drive drive = FmCurrentFolder.drive;
    if (drive != Drive::Disk && drive != Drive::Usb) return false;
    const auto free = Fm_FreeSpace(drive);
    if (!free || *free >= bytes) return false;
    FileErrorFlags.raise(drive == Drive::Usb ? FileError::UsbFull : FileError::DiskFull);
    return true;
}

void Fm_RaiseFileError(std::string_view path, FileError otherwise) {
    if (errno != ENOSPC) return FileErrorFlags.raise(otherwise);
    FileErrorFlags.raise(path.starts_with(platform::UsbMountPoint) ? FileError::UsbFull : FileError::DiskFull);
}

bool Fm_ShowFileErrorMessage() {
    static constexpr std::array<std::pair<FileError, Message>, 5> Messages{{
        {FileError::DiskFull, Message::DiskFull},
        {FileError::UsbFull, Message::UsbDiskFull},
        {FileError::Open, Message::OpenFileError},
        {FileError::Write, Message::WriteFileError},
        {FileError::NeedsOtherDrive, Message::SaveToExternalDisk},
    }};
    const auto first =
        std::ranges::find_if(Messages, [](const auto& entry) { return FileErrorFlags.test(entry.first); });
    FileErrorFlags.clear();
    if (first == Messages.end()) return false;
    Msg_Show(first->second);
    return true;
}

std::string_view Fm_Extension(FileKind kind) { return Extensions[static_cast<std::size_t>(kind)]; }

FileKind Fm_KindOf(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return FileKind::Other;
    std::string extension(name.substr(dot));
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::toupper(c); });
    for (std::size_t kind = 0; kind + 1 < Extensions.size(); ++kind) {
        if (Extensions[kind] == extension) return static_cast<FileKind>(kind);
    }
    return FileKind::Other;
}

std::string& Fm_SuggestedName(SaveName which) {
    std::string& name = SuggestedNames()[which];
    if (name.empty()) name = NumberedName(NameRules[static_cast<std::size_t>(which)], 1);
    return name;
}

void Fm_UpdateDefaultFileName(SaveName which) {
    const NameRule& rule = NameRules[static_cast<std::size_t>(which)];
    for (int number = 1; number <= 9999; ++number) {
        std::string name = NumberedName(rule, number);
        if (!platform::Stat(FmCurrentFolder.pathOf(name))) {
            SuggestedNames()[which] = std::move(name);
            return;
        }
    }
}

void Fm_UpdateDefaultFolderNames() {
    for (SaveName which : {SaveName::AllCsv, SaveName::AllFolder, SaveName::MaskFolder, SaveName::LogFolder}) {
        Fm_UpdateDefaultFileName(which);
    }
}

std::string& Fm_RecallName(FileKind kind) { return RecallNames()[kind]; }

void Fm_SelectNewestFile(FileKind kind) {
    const auto files = platform::ListFolder(FmCurrentFolder.path());
    if (!files) return;
    const platform::FileInfo* newest = nullptr;
    for (const platform::FileInfo& file : *files) {
        if (!file.isFolder && Fm_KindOf(file.name) == kind && (!newest || file.modified >= newest->modified)) {
            newest = &file;
        }
    }
    if (newest) Fm_RecallName(kind) = newest->name;
}

bool Fm_IsValidName(std::string_view name) {
    if (name.empty() || name.size() > LongestFileName || name.front() == '.') return false;
    return std::ranges::none_of(name, [](unsigned char c) {
        return c < 0x20 || c == 0x7F ||
               std::string_view("/\\*?\"<>|:").find(static_cast<char>(c)) != std::string_view::npos;
    });
}

// Until the keypad is built, a name is taken as it is suggested.
void Fm_OpenKeypad(KeypadRequest request) {
    if (request.accept) request.accept(request.text);
}
bool Fm_IsKeypadOpen() { return false; }
bool Fm_KeypadType(char) { return false; }

void Fm_OpenBrowser(BrowserRequest) {}
