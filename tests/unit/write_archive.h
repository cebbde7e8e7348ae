// Makes a .tgz archive of one file, at a path of the PC.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <string_view>

// Packs the content as a single regular file in a gzip-compressed ustar archive.
inline void WriteArchive(const std::string& path, const char* entryName, std::string_view content = "page") {
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_ustar(writer);
    archive_write_open_filename(writer, path.c_str());
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, entryName);
    archive_entry_set_filetype(entry, AE_IFREG);
    // The ustar header records the size ahead of the data, so it has to be set before the header
    // is written.
    archive_entry_set_size(entry, std::ssize(content));
    archive_write_header(writer, entry);
    archive_write_data(writer, content.data(), content.size());
    archive_entry_free(entry);
    // Freeing the writer also closes it, which finishes the archive.
    archive_write_free(writer);
}
