/*
 * Reads a gettext catalogue from memory into a map, checking each offset against the file size
 * before any bytes are copied. One text out of bounds rejects the whole catalogue.
 */
#include "scope/ui/catalogue.h"

#include <cstring>

namespace {

constexpr std::uint32_t Magic = 0x950412DE;

struct Header {
    std::uint32_t magic, revision, count, originals, translations;
};

struct TextPlace {
    std::uint32_t length, offset;
};

template <class Record>
std::optional<Record> RecordAt(std::span<const std::uint8_t> file, std::uint64_t offset) {
    if (offset + sizeof(Record) > file.size()) return {};
    Record record;
    // Copied rather than cast, since the offset may not be aligned for the record.
    std::memcpy(&record, file.data() + offset, sizeof record);
    return record;
}

std::optional<std::string> TextAt(std::span<const std::uint8_t> file, std::uint64_t table, std::uint64_t index) {
    const auto place = RecordAt<TextPlace>(file, table + index * sizeof(TextPlace));
    // Added in 64 bits, as a large offset plus length could wrap in 32 and pass the check.
    if (!place || std::uint64_t{place->offset} + place->length > file.size()) return {};
    const auto bytes = file.subspan(place->offset, place->length);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::optional<Catalogue> ParseCatalogue(std::span<const std::uint8_t> file) {
    const auto header = RecordAt<Header>(file, 0);
    if (!header || header->magic != Magic) return {};
    Catalogue catalogue;
    // Both tables share the index. Untranslated texts are left out, so a lookup finds no entry for
    // them.
    for (std::uint32_t index = 0; index < header->count; ++index) {
        auto english = TextAt(file, header->originals, index);
        auto translation = TextAt(file, header->translations, index);
        if (!english || !translation) return {};
        // The empty text stands for the catalogue's own description.
        if (!english->empty() && !translation->empty()) catalogue.emplace(std::move(*english), std::move(*translation));
    }
    return catalogue;
}
