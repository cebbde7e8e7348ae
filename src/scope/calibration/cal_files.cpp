#include "scope/calibration/cal_files.h"

#include <algorithm>
#include <span>
#include <vector>

#include "base/casts.h"
#include "base/text.h"
#include "platform/files.h"
#include "scope/calibration/cal_tables.h"

namespace {

struct CalFile {
    std::string_view path;
    std::vector<std::span<std::uint8_t>> records;  // in file order
};

template <class... Records>
CalFile FileOf(std::string_view path, Records&... records) {
    return {path, {BytesOf(records)...}};
}

CalFile Describe(CalFileId id) {
    switch (id) {
    case CalFileId::FrontEnd:
        return FileOf("/home/dso/ap.dat", CalFileStamp, StateControlPresets, AuxScaleWords, CoreCalTables,
                      ZeroCalTables);
    case CalFileId::Trigger: return FileOf("/home/dso/trigK5.dat", TrigLevelCalTables, TrigScaleReferences);
    case CalFileId::CalLevels: return FileOf("/home/dso/CalLv.dat", CalLevelTable);
    case CalFileId::Bandwidth: return FileOf("/home/dso/bwconf", BandwidthClass);
    case CalFileId::AdcPhase: return FileOf("/home/dso/ADaPhase", AdcPhase);
    case CalFileId::VerticalTemps: return FileOf("/home/dso/VCal_T.dat", VerticalCalTemps);
    case CalFileId::TempCompensation:
        return FileOf("/home/dso/TCompensate.dat", TempCompState, TempCompTableA, TempCompTableB, TempCompValid);
    case CalFileId::Spc: return FileOf("/home/dso/SPC.dat", SpcFileHeader, SpcTables);
    case CalFileId::LaDeskew: return FileOf("/home/dso/LA_Deskew.dat", LaDeskewData);
    case CalFileId::LaDeskewOffset: return FileOf("/home/dso/LA_Deskew_Offset.dat", LaDeskewOffsetData);
    case CalFileId::LaThreshold: return FileOf("/var/tmp/LA_Threshold.dat", LaThresholdData);
    }
    return {};
}

// These bytes index tables, so a damaged file must not bring in just any value.
void LimitIndexes() {
    if (BandwidthClass > Bandwidth::MHz300) BandwidthClass = Bandwidth::MHz70;
    for (std::int8_t* count : {&TempCompValid.validA, &TempCompValid.validB}) {
        if (*count < 0 || *count > std::ssize(TempCompTableA)) *count = -1;
    }
}

bool Read(const CalFile& file) {
    if (!platform::IsFile(file.path)) return true;
    const auto bytes = platform::ReadFile(file.path);
    std::size_t size = 0;
    for (const auto record : file.records) size += record.size();
    if (!bytes || bytes->size() < size) return false;

    auto next = bytes->begin();
    for (const auto record : file.records) {
        std::copy_n(next, record.size(), record.begin());
        next += std::ssize(record);
    }
    LimitIndexes();
    return true;
}

bool Write(const CalFile& file) {
    std::vector<std::uint8_t> bytes;
    for (const auto record : file.records) bytes.insert(bytes.end(), record.begin(), record.end());
    return platform::WriteFile(file.path, bytes);
}

}  // namespace

std::string_view Cal_FilePath(CalFileId id) { return Describe(id).path; }

bool Cal_ReadWriteFile(CalFileId id, CalFileAccess access) {
    const CalFile file = Describe(id);
    return access == CalFileAccess::Read ? Read(file) : Write(file);
}

bool Cal_WriteVerticalStatus(std::string_view text, int code) {
    return platform::WriteFile("/home/dso/CalVerticalInfo.DAT", AsBytes(Format("%d ", code).append(text)));
}
