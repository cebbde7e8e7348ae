// The calibration file loader on any file: its bytes as each of the calibration files, read into the records. What
// it takes must be within the ranges that the front end, the trigger and the temperature compensation index by.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "platform/files.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_tables.h"

namespace {

constexpr CalFileId FirstFile = CalFileId::FrontEnd;
constexpr CalFileId LastFile = CalFileId::LaThreshold;

bool MakeRoot() {
    std::string folder = (std::filesystem::temp_directory_path() / "dso-fuzz-XXXXXX").string();
    return ::mkdtemp(folder.data()) && platform::SetRoot(folder) && platform::MakeFolders("/home/dso") &&
           platform::MakeFolders("/var/tmp");
}

bool TableIndexesHold() {
    const auto count = [](std::int8_t records) { return records >= -1 && records <= std::ssize(TempCompTableA); };
    return BandwidthClass <= Bandwidth::MHz300 && count(TempCompValid.validA) && count(TempCompValid.validB) &&
           std::ranges::all_of(TrigScaleReferences, [](float reference) { return reference >= 0; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool rooted = MakeRoot();
    if (!rooted) std::abort();
    for (auto id = static_cast<int>(FirstFile); id <= static_cast<int>(LastFile); ++id) {
        const auto file = static_cast<CalFileId>(id);
        if (!platform::WriteFile(Cal_FilePath(file), std::span(data, size))) std::abort();
        Cal_ReadWriteFile(file, CalFileAccess::Read);
    }
    if (!TableIndexesHold()) __builtin_trap();
    Cal_ForgetRefusedFiles();
    return 0;
}
