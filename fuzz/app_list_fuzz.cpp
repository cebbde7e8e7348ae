// The application list file and a package's description on any bytes. Every used record of a list must have
// terminated texts within their fields, and must be written and read back the same; a description that is taken
// must fit the list's record and give the same description when formatted and read again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "scope/script_apps/app_list.h"

namespace {

bool SameList(const AppListState& a, const AppListState& b) {
    if (a.count != b.count) return false;
    for (int slot = 0; slot < a.count; ++slot)
        if (a.slots[slot].folder.view() != b.slots[slot].folder.view() ||
            a.slots[slot].scriptFile.view() != b.slots[slot].scriptFile.view() ||
            a.slots[slot].appId != b.slots[slot].appId)
            return false;
    return true;
}

bool SameInfo(const AppPackageInfo& a, const AppPackageInfo& b) {
    return a.appId == b.appId && a.variant == b.variant && a.folder == b.folder && a.iconFile == b.iconFile &&
           a.scriptFile == b.scriptFile && a.helpFile == b.helpFile && a.logFile == b.logFile && a.kind == b.kind &&
           a.enable == b.enable && a.removable == b.removable && a.minimumVersion == b.minimumVersion;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static AppListState list, again;
    list = {};
    App_DecodeList(std::span(data, size), list);
    App_CompactList(list);
    again = {};
    App_DecodeList(App_EncodeList(list), again);
    App_CompactList(again);
    if (!SameList(list, again)) __builtin_trap();

    if (const auto info = App_ParsePackageInfo(std::string_view(reinterpret_cast<const char*>(data), size))) {
        const auto back = App_ParsePackageInfo(App_FormatPackageInfo(*info));
        if (!back || !SameInfo(*info, *back)) __builtin_trap();
    }
    return 0;
}
