/*
 * Loads the instrument's identity and its function modules from two files into the header's
 * globals. The identity is copied in as a byte image, or replaced by a plain model, and its series
 * text then selects the variant. The module list is parsed into entries, which a second step turns
 * into switches and a default memory depth. Order matters: serial number and version are laid over
 * an already loaded record, and the switches are filled from a list already read.
 */
#include "scope/storage/system_info.h"

#include <limits>

#include "base/casts.h"
#include "platform/board/board.h"
#include "platform/files.h"
#include "platform/log.h"
#include "scope/calibration/cal_tables.h"
#include "scope/core/model.h"

namespace {

constexpr const char* SystemInfoPath = "/home/dso/SYSINFO.FIX";
constexpr const char* ModuleListPath = "/home/dso/FunModuleInfo.txt";

// In the order of ModelVariant, from Plain on.
constexpr std::array SeriesNames{"K2", "K2MS", "K2MSG", "K2MD", "K2MDG", "K2MDM", "K2MDP", "K2MDX", "K2HD", "K2EDU"};

ModelVariant VariantOf(std::string_view series) {
    const auto found = std::ranges::find(SeriesNames, series);
    if (found == SeriesNames.end()) return ModelVariant::Unknown;
    // "K2HD" is at index 8, and eight places after Plain is K2hd; a reordered name would select
    // another variant.
    return Nth(ModelVariant::Plain, static_cast<int>(found - SeriesNames.begin()));
}

SystemInfo UnprogrammedIdentity() {
    SystemInfo info{.manufacturer = OwnBrand, .series = SeriesNames.front()};
    info.modelNames.fill(SeriesNames.front());
    return info;
}

}  // namespace

void SysUtil_ReadSystemInfo() {
    const auto bytes = platform::ReadFile(SystemInfoPath);
    // The file is an image of the struct, so any length but 1990 bytes counts as damaged.
    if (bytes && bytes->size() == sizeof SystemInfoRecord) {
        std::ranges::copy(*bytes, BytesOf(SystemInfoRecord).begin());
    } else {
        platform::Trace("%s is missing or damaged", SystemInfoPath);
        SystemInfoRecord = UnprogrammedIdentity();
    }
    SysUtil_ModelVariant = VariantOf(SystemInfoRecord.series);
}

void SysUtil_ReadSerialAndBrand() {
    // The boot loader's copy of the serial number outlives an erased storage.
    if (const auto serial = platform::TheSystem().bootVariable("SerialNUM")) SystemInfoRecord.serialNumber = *serial;
    SystemInfoRecord.version = FirmwareVersionText;
}

bool SysUtil_WriteSystemInfo() { return platform::WriteFile(SystemInfoPath, BytesOf(SystemInfoRecord)); }

void SysUtil_ReadModuleList() {
    FunctionModuleList.clear();
    const auto bytes = platform::ReadFile(ModuleListPath);
    if (!bytes) return;
    for (const std::string_view line : Split(AsText(*bytes), '\n')) {
        const std::string_view text = Trim(line);
        const auto words = SplitWords(text);
        const auto number = words.empty() ? std::nullopt : ParseInteger(words.front());
        // The range is checked before the cast to int narrows the number; a blank line has no
        // words and ends here too.
        if (!number || *number < 0 || *number > std::numeric_limits<int>::max()) continue;
        const std::string_view name = Trim(text.substr(words.front().size()));
        FunctionModuleList.push_back({static_cast<int>(*number), std::string(name)});
    }
}

void SysUtil_ReadInstalledModules() {
    // Cleared first, so a module gone from the list is switched off when this runs again.
    InstalledModules = {};
    InstalledModules[FunctionModule::Base] = true;
    for (const ModuleListEntry& entry : FunctionModuleList) {
        // Only the upper bound is tested, 54 being the last number that fits;
        // SysUtil_ReadModuleList has already dropped negative ones.
        if (std::cmp_less(entry.number, ModuleSet::Count))
            InstalledModules[static_cast<FunctionModule>(entry.number)] = true;
    }
    Save_DefaultRecordLength =
        InstalledModules[FunctionModule::LongDefaultRecord] ? RecordLength::Points10M : RecordLength::Points10k;
}

std::string_view SysUtil_ModelName() {
    // Four-channel names follow the four two-channel ones: class 2 gives index 2, or 6 with four
    // channels.
    const int index = Index(BandwidthClass) + (Sys_IsFourChannelModel() ? BandwidthClassCount : 0);
    return ClampedAt(SystemInfoRecord.modelNames, index);
}
