// dso-package FOLDER ARCHIVE: packs the application folder FOLDER (named as the application) into the gzip-compressed
// tar archive ARCHIVE that the instrument's file manager installs. The Lua script <name>.lua travels as <name>.dll,
// and the scripts, data, texts and the description are scrambled, as the installer expects.
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "scope/script_apps/package_files.h"

namespace {

namespace fs = std::filesystem;

// Takes the ending without its dot; upper and lower case count as different.
bool Scrambled(const std::string& ending) {
    return std::ranges::find(PackageScrambledEndings, ending) != PackageScrambledEndings.end();
}

// The member's name inside the folder, and its bytes as the package carries them.
std::pair<std::string, std::vector<std::uint8_t>> PackedFile(const fs::path& file) {
    std::ifstream input(file, std::ios::binary);
    // The extra brackets keep this from being read as the declaration of a function.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    std::string name = file.filename().string();
    std::string ending = file.extension().string();
    if (!ending.empty()) ending.erase(0, 1);
    // CommandTrans.lua keeps its name. For other scripts the ending changes along with the name,
    // so the test for scrambling below goes by the ending in the package.
    if (ending == "lua" && name != "CommandTrans.lua") {
        name = file.stem().string() + "." + std::string(PackageScriptEnding);
        ending = PackageScriptEnding;
    }
    if (Scrambled(ending)) Fm_ScramblePackageBytes(bytes);
    return {name, bytes};
}

// Null bytes stand for a folder; an empty file needs a vector without elements instead. The header
// carries the size, so that must be set before the header is written. A short count of written
// data is a failure.
bool AddEntry(archive* writer, const std::string& name, const std::vector<std::uint8_t>* bytes) {
    const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), bytes ? AE_IFREG : AE_IFDIR);
    archive_entry_set_perm(entry.get(), bytes ? 0644 : 0755);
    archive_entry_set_size(entry.get(), bytes ? static_cast<la_int64_t>(bytes->size()) : 0);
    if (archive_write_header(writer, entry.get()) != ARCHIVE_OK) return false;
    return !bytes || archive_write_data(writer, bytes->data(), bytes->size()) == static_cast<la_ssize_t>(bytes->size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: dso-package FOLDER ARCHIVE\n", stderr);
        return 2;
    }
    const fs::path folder = fs::path(argv[1]).lexically_normal();
    // A trailing slash leaves the last part empty: apps/demo/ then takes its name, demo, from the
    // parent path.
    const std::string name =
        folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
    std::vector<fs::path> files;
    // Folders inside are not entered, so their files stay out of the package.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // The order of a directory is unspecified; sorting by path makes it the same from run to run.
    std::ranges::sort(files);

    const std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
    archive_write_add_filter_gzip(writer.get());
    archive_write_set_format_pax_restricted(writer.get());
    bool good =
        archive_write_open_filename(writer.get(), argv[2]) == ARCHIVE_OK && AddEntry(writer.get(), name + "/", nullptr);
    for (const fs::path& file : files) {
        const auto [member, bytes] = PackedFile(file);
        // After a failure nothing more is added, so the writer's error text is still that of the
        // failed call.
        good = good && AddEntry(writer.get(), name + "/" + member, &bytes);
    }
    // Closing writes out what is still buffered, so its result counts as well.
    good = good && archive_write_close(writer.get()) == ARCHIVE_OK;
    if (!good) {
        std::fprintf(stderr, "dso-package: cannot write %s: %s\n", argv[2], archive_error_string(writer.get()));
        return 1;
    }
    return 0;
}
