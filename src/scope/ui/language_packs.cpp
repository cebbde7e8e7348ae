/*
 * Installs a language's archive by unpacking it into a folder beside the target, stamping it with
 * the language and then exchanging the two by renaming. The target keeps its old contents until
 * the new ones are complete. Label pictures of all languages share one folder, so the stamp tells
 * whose they are.
 */
#include "scope/ui/language_packs.h"

#include <functional>

#include "base/text.h"
#include "platform/files.h"
#include "platform/log.h"
#include "scope/ui/message_box.h"

namespace {

// One byte: the language whose archive a folder was filled from.
std::string StampOf(std::string_view folder) { return std::string(folder) + "/.language"; }

bool Swap(const std::string& fresh, const std::string& folder) {
    const std::string old = folder + ".old";
    // A leftover .old is removed first to free the name. On a first install there is no folder to
    // move away.
    if (!platform::RemoveTree(old) || (platform::IsFolder(folder) && !platform::Rename(folder, old))) return false;
    if (platform::Rename(fresh, folder)) return true;
    // Puts the previous folder back when the new one could not take its place.
    platform::Rename(old, folder);
    return false;
}

// Progress in thousandths after each of the steps: the old files gone, the archive found, unpacked, put in place.
using InstallProgress = std::function<void(int thousandths)>;

bool Install(
    const std::string& archive, const std::string& folder, Language language,
    const InstallProgress& progress = [](int) {}) {
    const std::string aside = folder + ".new";
    const std::array stamp{static_cast<std::uint8_t>(language)};
    // Each step runs only if the one before it succeeded, while the progress still runs on to
    // 1000.
    const bool cleared = platform::RemoveTree(aside) && platform::MakeFolders(aside);
    progress(300);
    const bool found = cleared && platform::IsFile(archive);
    progress(500);
    const bool unpacked = found && platform::UnpackArchive(archive, aside);
    progress(700);
    // The stamp is written before the exchange, so the folder does not appear under its final name
    // without it.
    const bool installed = unpacked && platform::WriteFile(StampOf(aside), stamp) && Swap(aside, folder);
    progress(1000);
    // A missing archive is not logged, since a language need not have one.
    if (found && !installed) platform::Trace("[%s] %s could not be installed", __func__, archive.c_str());
    platform::RemoveTree(installed ? folder + ".old" : aside);
    return installed;
}

}  // namespace

std::string HelpPictureFolder(Language language) { return Format("/home/dso/help/%d", static_cast<int>(language)); }

bool Menu_UnpackMenuBitmaps(Language language) {
    return Install(Format("/home/dso/menu/%d.tgz", static_cast<int>(language)), LabelFolder, language);
}

bool Help_InstallLanguagePack(Language language) {
    return Install(Format("/home/dso/help_tgz/%d.tgz", static_cast<int>(language)), "/home/dso/help", language,
                   [](int thousandths) { Msg_ShowProgress(thousandths); });
}

bool Menu_LabelFolderSuits(Language language) {
    const auto stamp = platform::ReadFile(StampOf(LabelFolder), 1);
    // A folder without a stamp suits every language.
    return !stamp || *stamp == std::vector{static_cast<std::uint8_t>(language)};
}
