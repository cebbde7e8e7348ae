// Script applications that the instrument lists as installed, so that they start by their name.
#pragma once

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "system/instrument.h"

// Lists the applications FOLDER/NAME.lua as installed ones, in the installer's list, and switches the instrument off
// and on: the list is read at power-on, and only a listed application starts by its name.
inline void ListScripts(Instrument& scope, const std::vector<std::pair<std::string, std::string>>& apps) {
    constexpr std::size_t RecordBytes = 192, FolderAt = 20, ScriptAt = 120, EnableAt = 181, AppIdAt = 184;
    constexpr int FirstFreeId = 0x100;  // past the instrument's own applications
    std::string list(100 * RecordBytes, '\0');
    for (std::size_t slot = 0; slot < apps.size(); ++slot) {
        const auto& [folder, name] = apps[slot];
        char* record = list.data() + slot * RecordBytes;
        const auto put = [&](std::size_t at, const std::string& text) { text.copy(record + at, text.size()); };
        put(0, name + ".png");
        put(FolderAt, "/home/dso/" + folder);
        put(ScriptAt, name + ".lua");
        record[EnableAt] = 1;
        const int id = FirstFreeId + static_cast<int>(slot);
        record[AppIdAt] = static_cast<char>(id & 0xff);
        record[AppIdAt + 1] = static_cast<char>(id >> 8);
    }
    std::ofstream(scope.path("/home/dso/lua/NewLuaAPPInfo.txt"), std::ios::binary) << list;
    scope.stop();
    scope.start();
}
