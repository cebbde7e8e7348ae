// An application package on any bytes, unpacked as the installer unpacks it: whatever the archive names, everything
// it leaves lies inside the folder it is unpacked into, as plain folders and files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "platform/files.h"

namespace {

constexpr std::string_view PackagePath = "/home/dso/package.tar.gz";
constexpr std::string_view Staging = "/var/tmp/staging/app";

std::filesystem::path Root() {
    static const std::filesystem::path root = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "dso-fuzz-XXXXXX").string();
        if (!::mkdtemp(folder.data()) || !platform::SetRoot(folder) || !platform::MakeFolders("/home/dso"))
            std::abort();
        return std::filesystem::path(folder);
    }();
    return root;
}

// Whether every entry under the root is the package, a folder on the way to it or to the staging folder, or a plain
// folder or file inside the staging folder.
bool NothingOutsideStaging(const std::filesystem::path& root) {
    const std::filesystem::path staging = root / std::string(Staging).substr(1);
    const std::filesystem::path package = root / std::string(PackagePath).substr(1);
    std::error_code error;
    for (auto at = std::filesystem::recursive_directory_iterator(root, error);
         !error && at != std::filesystem::recursive_directory_iterator(); at.increment(error)) {
        const std::filesystem::path& path = at->path();
        const auto status = std::filesystem::symlink_status(path);
        const bool inside = path.native().starts_with(staging.native() + "/");
        if (inside) {
            if (!std::filesystem::is_directory(status) && !std::filesystem::is_regular_file(status)) return false;
            continue;
        }
        if (path == package) continue;
        const bool leadsOn = path == staging || staging.native().starts_with(path.native() + "/") ||
                             package.native().starts_with(path.native() + "/");
        if (!leadsOn || !std::filesystem::is_directory(status)) return false;
    }
    return !error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path root = Root();
    if (!platform::WriteFile(PackagePath, std::span(data, size))) std::abort();
    platform::UnpackArchive(PackagePath, Staging);
    if (!NothingOutsideStaging(root)) __builtin_trap();
    if (!platform::RemoveTree("/var/tmp/staging")) std::abort();
    return 0;
}
