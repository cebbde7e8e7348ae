// A course stick's bookshelf tree and a course's summary on any text, made into the viewer's browse document: the
// document is either empty or sound JSON, and every picture it names lies in the stick's folder or is the blank one.
#include <cjson/cJSON.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "scope/apps/course/course_viewer.h"

namespace {

constexpr std::string_view Stick = "/home/dso/course";
constexpr std::string_view Summary = "/home/dso/course/bookshelf/1/first/course-summary.json";
constexpr std::string_view BlankPicture = "/home/dso/empty.png";

void MakeRoot() {
    static const bool made = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "dso-fuzz-XXXXXX").string();
        return ::mkdtemp(folder.data()) && platform::SetRoot(folder) &&
               platform::MakeFolders("/home/dso/course/bookshelf/1/first");
    }();
    if (!made) std::abort();
}

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};

// A book holds its pages, and only a page names a picture. A shelf or a book may be titled "filepath" too.
bool PageInside(const cJSON* page) {
    const cJSON* picture = cJSON_GetObjectItemCaseSensitive(page, "filepath");
    if (!cJSON_IsString(picture)) return false;
    const std::string_view path = picture->valuestring;
    return path == BlankPicture || path.starts_with(std::string(Stick) + "/bookshelf/");
}

bool BookInside(const cJSON* book) {
    if (!cJSON_IsArray(book)) return false;
    for (const cJSON* page = book->child; page; page = page->next)
        if (!PageInside(page)) return false;
    return true;
}

// The document holds shelves of books, and books of their own.
bool PicturesInside(const cJSON* document) {
    if (!cJSON_IsObject(document)) return false;
    for (const cJSON* entry = document->child; entry; entry = entry->next) {
        if (!cJSON_IsObject(entry)) {
            if (!BookInside(entry)) return false;
            continue;
        }
        for (const cJSON* book = entry->child; book; book = book->next)
            if (!BookInside(book)) return false;
    }
    return true;
}

}  // namespace

// The input is the tree, then a zero byte, then the summary of the one course on the shelf numbered 1.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MakeRoot();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view tree = input.substr(0, split);
    const std::string_view summary = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    if (!platform::WriteFile(Summary, std::span(reinterpret_cast<const std::uint8_t*>(summary.data()), summary.size())))
        std::abort();

    const std::string browse = FormatJsonForBrowse(tree, Stick);
    if (browse.empty()) return 0;
    const std::unique_ptr<cJSON, JsonDeleter> document(cJSON_ParseWithLength(browse.data(), browse.size()));
    if (!document || !PicturesInside(document.get())) __builtin_trap();
    return 0;
}
