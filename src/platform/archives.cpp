// Unpacking: libarchive reads, and the platform's own calls write, so nothing lands outside the target folder.
#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <memory>

#include "base/text.h"
#include "platform/files.h"

namespace platform {
namespace {

constexpr std::uint64_t MostUnpackedBytes = 512 << 20;

bool StaysInside(std::string_view name) {
    return !name.starts_with('/') && std::ranges::count(Split(name, '/'), "..") == 0;
}

bool UnpackFile(archive* reader, const std::string& path, std::uint64_t& unpackedBytes) {
    if (!MakeFolders(path.substr(0, path.rfind('/')))) return false;
    auto file = OutputFile::create(path);
    std::vector<std::uint8_t> chunk(1 << 16);
    while (file && unpackedBytes <= MostUnpackedBytes) {
        const la_ssize_t count = archive_read_data(reader, chunk.data(), chunk.size());
        if (count <= 0) return count == 0 && file->commit();
        if (!file->write(std::span(chunk).first(count))) break;
        unpackedBytes += count;
    }
    return false;
}

bool UnpackEntry(archive* reader, archive_entry* entry, std::string_view folder, std::uint64_t& unpackedBytes) {
    const char* name = archive_entry_pathname(entry);
    errno = EINVAL;
    if (!name || !StaysInside(name) || archive_entry_hardlink(entry)) return false;
    const std::string path = std::string(folder) + "/" + name;
    if (archive_entry_filetype(entry) == AE_IFDIR) return MakeFolders(path);
    return archive_entry_filetype(entry) == AE_IFREG && UnpackFile(reader, path, unpackedBytes);
}

}  // namespace

bool UnpackArchive(std::string_view archivePath, std::string_view folder) {
    const auto packed = ReadFile(archivePath);
    if (!packed || !MakeFolders(folder)) return false;

    // Only filters that are linked in: for some others libarchive would start a program.
    const std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), archive_read_free);
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_filter_bzip2(reader.get());
    archive_read_support_filter_xz(reader.get());
    archive_read_support_format_tar(reader.get());
    archive_read_support_format_zip(reader.get());

    std::uint64_t unpackedBytes = 0;
    archive_entry* entry = nullptr;
    int result = archive_read_open_memory(reader.get(), packed->data(), packed->size());
    while (result == ARCHIVE_OK && (result = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        if (!UnpackEntry(reader.get(), entry, folder, unpackedBytes)) return false;
    }
    errno = EINVAL;
    return result == ARCHIVE_EOF;
}

}  // namespace platform
