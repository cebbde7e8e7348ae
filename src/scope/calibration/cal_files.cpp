#include "scope/calibration/cal_files.h"

#include <algorithm>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "base/casts.h"
#include "base/text.h"
#include "platform/files.h"
#include "scope/calibration/cal_tables.h"

namespace {

// Whether the records, as a file has just filled them, hold values that the instrument can use.
using SoundCheck = bool (*)();
// What a record needs once a file has filled it.
using FileFixup = void (*)();

// The bytes of one record: a file is its blocks one after the other.
using CalFileBlock = std::span<std::uint8_t>;

struct CalFile {
    std::string_view path;
    std::vector<CalFileBlock> blocks;  // in file order
    SoundCheck sound = nullptr;        // none for the files that only their module interprets
    FileFixup fixup = nullptr;

    CalFile checkedBy(SoundCheck check) && {
        sound = check;
        return std::move(*this);
    }
    CalFile fixedBy(FileFixup fix) && {
        fixup = fix;
        return std::move(*this);
    }
};

template <class... Records>
CalFile FileOf(std::string_view path, Records&... records) {
    return {path, {BytesOf(records)...}};
}

template <class T>
bool InRange(T value, T first, T last) {
    return value >= first && value <= last;  // NaN is within no range
}

bool AllZero(std::span<const std::uint8_t> bytes) {
    return std::ranges::all_of(bytes, [](std::uint8_t byte) { return byte == 0; });
}

// ---- The ranges of the records, by file

// Converter trims are nine bits; the position steps of a scale are positive for positive positions and negative for
// negative ones.
bool FrontEndSound() {
    constexpr std::uint16_t LargestTrim = 511;
    constexpr std::int32_t LargestPositionStep = 1'000'000;  // six times the coarsest scale's default
    for (const CoreCalTable& table : CoreCalTables)
        for (const CoreCal& scale : table)
            if (std::ranges::max(scale.offset) > LargestTrim || std::ranges::max(scale.gain) > LargestTrim)
                return false;
    for (const ZeroCalTable& table : ZeroCalTables)
        for (const ZeroCal& scale : table)
            if (!InRange(scale.step, 1, LargestPositionStep) || !InRange(scale.stepN, -LargestPositionStep, -1))
                return false;
    return true;
}

bool TriggerSound() {
    constexpr float LargestScaleReference = 1000;
    return std::ranges::all_of(TrigScaleReferences,
                               [](float reference) { return InRange(reference, 0.0f, LargestScaleReference); });
}

// The levels come in pairs of a positive and a negative one.
bool CalLevelsSound() {
    for (int level = 0; level < CalIdleLevel; ++level) {
        const std::int16_t code = CalLevelTable[level];
        if (level % 2 == 0 ? code < 0 : code > 0) return false;
    }
    return true;
}

// A class that the factory key cannot set reads as the first one.
void FixBandwidthClass() {
    if (BandwidthClass > Bandwidth::MHz300) BandwidthClass = Bandwidth::MHz70;
}

bool VerticalTempsSound() {
    return std::ranges::all_of(VerticalCalTemps,
                               [](const VerticalCalTemp& temps) { return AllZero(BytesOf(temps.spare)); });
}

bool TempCompensationSound() {
    constexpr auto Records = static_cast<std::int8_t>(std::tuple_size_v<TempCompTable>);
    const auto count = [](std::int8_t records) { return InRange<std::int8_t>(records, -1, Records); };
    const auto offsets = [](const TempCompTable& table) {
        return std::ranges::all_of(table, [](const TempCompRecord& record) {
            return std::ranges::all_of(record.offset, [](std::int16_t offset) {
                return InRange<std::int16_t>(offset, -MaxTempCompOffset, MaxTempCompOffset);
            });
        });
    };
    return TempCompState.enabled <= 1 && count(TempCompState.collectedA) && count(TempCompState.collectedB) &&
           count(TempCompValid.validA) && count(TempCompValid.validB) && offsets(TempCompTableA) &&
           offsets(TempCompTableB);
}

bool SpcSound() { return AllZero(SpcFileHeader.spare); }

CalFile Describe(CalFileId id) {
    switch (id) {
    case CalFileId::FrontEnd:
        return FileOf("/home/dso/ap.dat", CalFileStamp, StateControlPresets, AuxScaleWords, CoreCalTables,
                      ZeroCalTables)
            .checkedBy(FrontEndSound);
    case CalFileId::Trigger:
        return FileOf("/home/dso/trigK5.dat", ExtTrigCalTable, TrigScaleReferences).checkedBy(TriggerSound);
    case CalFileId::CalLevels: return FileOf("/home/dso/CalLv.dat", CalLevelTable).checkedBy(CalLevelsSound);
    case CalFileId::Bandwidth: return FileOf("/home/dso/bwconf", BandwidthClass).fixedBy(FixBandwidthClass);
    case CalFileId::AdcPhase: return FileOf("/home/dso/ADaPhase", AdcPhase);
    case CalFileId::VerticalTemps:
        return FileOf("/home/dso/VCal_T.dat", VerticalCalTemps).checkedBy(VerticalTempsSound);
    case CalFileId::TempCompensation:
        return FileOf("/home/dso/TCompensate.dat", TempCompState, TempCompTableA, TempCompTableB, TempCompValid)
            .checkedBy(TempCompensationSound);
    case CalFileId::Spc: return FileOf("/home/dso/SPC.dat", SpcFileHeader, SpcTables).checkedBy(SpcSound);
    case CalFileId::LaDeskew: return FileOf("/home/dso/LA_Deskew.dat", LaDeskewData);
    case CalFileId::LaDeskewOffset: return FileOf("/home/dso/LA_Deskew_Offset.dat", LaDeskewOffsetData);
    case CalFileId::LaThreshold: return FileOf("/var/tmp/LA_Threshold.dat", LaThresholdData);
    }
    return {};
}

std::vector<CalFileId> Refused;

void Refuse(CalFileId id) {
    if (std::ranges::find(Refused, id) == Refused.end()) Refused.push_back(id);
}

std::size_t SizeOf(const CalFile& file) {
    std::size_t size = 0;
    for (const CalFileBlock block : file.blocks) size += block.size();
    return size;
}

void Fill(const CalFile& file, std::span<const std::uint8_t> bytes) {
    for (const CalFileBlock block : file.blocks) {
        std::ranges::copy(bytes.first(block.size()), block.begin());
        bytes = bytes.subspan(block.size());
    }
}

// A file that cannot be opened is tried twice more before the call gives up.
constexpr int OpenAttempts = 3;

template <class Access>
auto WithRetries(Access access) {
    auto result = access();
    for (int attempt = 1; attempt < OpenAttempts && !result; ++attempt) result = access();
    return result;
}

// The first `size` bytes of a file, fewer when it is shorter.
std::optional<std::vector<std::uint8_t>> ReadStart(std::string_view path, std::size_t size) {
    auto input = platform::InputFile::open(path);
    if (!input) return std::nullopt;
    std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(input->size(), size));
    const auto count = input->read(bytes);
    if (!count) return std::nullopt;
    bytes.resize(*count);
    return bytes;
}

// A file is read for as many bytes as its records hold; more that follow are not looked at. The records keep what they
// held unless the file has all of their bytes: a short one would leave them half old and half new.
// A file is read for as many bytes as its records hold; more that follow are not looked at. The records keep what they
// held unless the file has all of their bytes, and its values are sound: a short file would leave them half old and
// half new, and a count or a reference out of its range would be indexed or divided by.
bool Read(CalFileId id, const CalFile& file) {
    if (!platform::IsFile(file.path)) return true;
    const std::size_t size = SizeOf(file);
    const auto bytes = WithRetries([&] { return ReadStart(file.path, size); });
    if (!bytes || bytes->size() != size) {
        Refuse(id);
        return false;
    }
    std::vector<std::uint8_t> held;
    for (const CalFileBlock block : file.blocks) held.insert(held.end(), block.begin(), block.end());
    Fill(file, *bytes);
    if (file.fixup) file.fixup();
    if (!file.sound || file.sound()) return true;
    Fill(file, held);
    Refuse(id);
    return false;
}

bool Write(const CalFile& file) {
    std::vector<std::uint8_t> bytes;
    for (const CalFileBlock block : file.blocks) bytes.insert(bytes.end(), block.begin(), block.end());
    return WithRetries([&] { return platform::WriteFile(file.path, bytes); });
}

}  // namespace

std::string_view Cal_FilePath(CalFileId id) { return Describe(id).path; }

std::string_view Cal_FileName(CalFileId id) {
    const std::string_view path = Cal_FilePath(id);
    return path.substr(path.rfind('/') + 1);
}

std::span<const CalFileId> Cal_RefusedFiles() { return Refused; }

void Cal_ForgetRefusedFiles() { Refused.clear(); }

bool Cal_ReadWriteFile(CalFileId id, CalFileAccess access) {
    const CalFile file = Describe(id);
    switch (access) {
    case CalFileAccess::Read: return Read(id, file);
    case CalFileAccess::Write: return Write(file);
    case CalFileAccess::Rewrite: return !platform::IsFile(file.path) || Write(file);
    }
    return false;
}

bool Cal_WriteVerticalStatus(std::string_view text, int code) {
    return platform::WriteFile("/home/dso/CalVerticalInfo.DAT", AsBytes(Format("%d ", code).append(text)));
}
