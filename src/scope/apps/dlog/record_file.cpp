/*
 * Turns the data log in memory into one fixed-size file image and back, and runs the save and
 * recall around it. A save refreshes the shared header, finds a free name, encodes the record and
 * writes it. A recall reads the file into separate objects, checks every section that is later
 * used as an index or text, and only then replaces the header, item set, record and view state.
 * DlogFileHeader and DlogRecordInfo are shared by both directions, so each must fill them before
 * the time texts are formatted.
 */
#include "scope/apps/dlog/record_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/month_names.h"
#include "base/record_fields.h"
#include "platform/files.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/prepared_views.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/save_file.h"
#include "scope/storage/system_info.h"
#include "scope/storage/waveform_keys.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

// Numbers are copied to and from the file as raw memory, without byte swapping.
static_assert(std::endian::native == std::endian::little, "the record file keeps the instrument's byte order");
// Each section is one memory copy of a whole structure, so a changed field size would shift or
// overlap its neighbours. These checks tie the offsets to the types: the item set, for example,
// must fill exactly 448 - 268 = 180 bytes. A failure here means that the file layout has changed,
// not merely a constant.
static_assert(DlogFileOffset::ItemSet - DlogFileOffset::Header == sizeof(AppFileHeader) &&
              DlogFileOffset::SaveMode - DlogFileOffset::ItemSet == sizeof(DlogItemSet) &&
              DlogFileOffset::Expressions - DlogFileOffset::Timing == sizeof(DlogTimeBlock) &&
              DlogFileOffset::RunData - DlogFileOffset::Expressions == sizeof(DlogExpressionsRecord) &&
              DlogFileOffset::Values - DlogFileOffset::RunData == DlogRunDataFileBytes &&
              DlogFileOffset::Times - DlogFileOffset::Values == sizeof(DlogSamples::values) &&
              DlogFileOffset::Flags - DlogFileOffset::Times == sizeof(DlogSamples::times) &&
              DlogFileOffset::End - DlogFileOffset::Flags == sizeof(DlogSamples::flags));

namespace {

// More than four times the 442,122 bytes of a record file.
constexpr std::uint64_t RecordSaveReserve = 2'000'000;

// Of the item set and the measurement descriptors.
constexpr int LastXyRole = 4;
constexpr int LastBinChoice = 2;
constexpr int LastHistDisplay = 2;
constexpr int LastRangeMode = 2;
constexpr int LastMeasSource = 24;                          // D15
constexpr int LastMeasSecondSource = 41;                    // the second source's D15
// Indexed by a measurement's group, each entry being the number of items allowed: group 2 accepts
// items 0 to 12. Group 0 is refused before the lookup.
constexpr std::array<int, 4> MeasIndexCount{0, 16, 13, 9};  // by family: none, voltage, time, two sources
constexpr std::uint8_t LastUnit = 9;                        // "ohm"

template <typename T>
void Put(std::vector<std::uint8_t>& bytes, std::size_t offset, const T& value) {
    // No bounds check: the buffer must already have the full file size, as Dlog_EncodeRecordFile
    // allocates it.
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

template <typename T>
void Take(std::span<const std::uint8_t> bytes, std::size_t offset, T& value) {
    // Reads without a bounds check, so the caller must have compared the size first. Copying also
    // avoids alignment trouble, since sections such as Timing at 450 do not start on a multiple of
    // four.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
}

template <std::size_t N>
bool IsTerminated(const FixedText<N>& text) {
    // A text that fills its field without a zero byte is refused, because code looking for the
    // terminator would run past the field.
    return std::ranges::find(text.bytes, '\0') != text.bytes.end();
}

bool IsSoundTime(const AppFileTime& time) {
    constexpr int LastSecond = 60, LastMinute = 59, LastHour = 23, LastDay = 31;
    // The month counts from 0 and must lie within the table of abbreviations; second 60 leaves
    // room for a leap second.
    return time.month >= 0 && time.month < static_cast<int>(MonthAbbreviations.size()) && time.day >= 0 &&
           time.day <= LastDay && time.hour >= 0 && time.hour <= LastHour && time.minute >= 0 &&
           time.minute <= LastMinute && time.second >= 0 && time.second <= LastSecond;
}

bool IsSoundHeader(const AppFileHeader& header) {
    return header.appName == DlogAppName && IsTerminated(header.formatTag) && IsTerminated(header.model) &&
           IsTerminated(header.serialNumber) && IsTerminated(header.firmware) && IsSoundTime(header.start) &&
           IsSoundTime(header.stop);
}

// An unused slot passes whatever its other fields hold. For the rest the group is checked first,
// since it is the index into MeasIndexCount.
bool IsSoundMeasurement(const DlogItemSet::Measurement& measure) {
    if (measure.item == DlogNoMeasurement) return true;
    if (measure.group == 0 || measure.group >= MeasIndexCount.size()) return false;
    return measure.item < MeasIndexCount[measure.group] && measure.source <= LastMeasSource &&
           measure.secondSource <= LastMeasSecondSource;
}

bool IsSoundExpressions(const DlogExpressionsRecord& expressions) {
    return std::ranges::all_of(expressions.formulas,
                               [](const StoredFormula& text) { return std::ranges::find(text, '\0') != text.end(); });
}

void SetText(FixedText<20>& field, std::string_view text) { field = FixedText<20>(text); }

// Resets cursors, visibility, gate and limits, which were set for the previous record's values.
// The listed members are the whole effect: recordSet is not among them, so a set installed before
// this call stays.
void RestoreViewDefaults() {
    Fields_RestoreDefaults(
        DlogSettings, &DlogSettingsRecord::cursors, &DlogSettingsRecord::trendVisible, &DlogSettingsRecord::xyVisible,
        &DlogSettingsRecord::gateIndex, &DlogSettingsRecord::gateByValue, &DlogSettingsRecord::gatePermille,
        &DlogSettingsRecord::gateValue, &DlogSettingsRecord::limits, &DlogSettingsRecord::histLimitLine);
}

// The first number whose file does not exist, or nothing when all are taken.
std::optional<std::string> FreeRecordName() {
    // The search starts at 1 on every save, so gaps are filled: with 0001 and 0003 present, the
    // next record becomes 0002.
    for (int number = 1; number <= DlogMostRecordFiles; ++number) {
        std::string name = Dlog_RecordFileName(number);
        if (!platform::Stat(FmCurrentFolder.pathOf(name))) return name;
    }
    return std::nullopt;
}

void NoteRecordInfo(std::uint8_t saveMode, std::uint8_t sampleMode, const DlogTimeBlock& timing,
                    const DlogExpressionsRecord& expressions) {
    DlogRecordInfo.saveMode = saveMode;
    DlogRecordInfo.sampleMode = sampleMode;
    DlogRecordInfo.timing = timing;
    DlogRecordInfo.expressions = expressions;
}

}  // namespace

// The image has full size however few samples were taken; the unused tail of each table is written
// too.
std::vector<std::uint8_t> Dlog_EncodeRecordFile(const DlogRecordFile& file, const DlogLog& log) {
    std::vector<std::uint8_t> bytes(DlogRecordFileBytes);
    Put(bytes, DlogFileOffset::Header, file.header);
    Put(bytes, DlogFileOffset::ItemSet, file.items);
    Put(bytes, DlogFileOffset::SaveMode, file.saveMode);
    Put(bytes, DlogFileOffset::SampleMode, file.sampleMode);
    Put(bytes, DlogFileOffset::Timing, file.timing);
    Put(bytes, DlogFileOffset::Expressions, file.expressions);
    Put(bytes, DlogFileOffset::RunData, log.run);
    // The file holds values, times, flags, whereas DlogSamples holds values, flags, times. The
    // three arrays therefore go in one by one and cannot be copied as a single block.
    Put(bytes, DlogFileOffset::Values, log.samples.values);
    Put(bytes, DlogFileOffset::Times, log.samples.times);
    Put(bytes, DlogFileOffset::Flags, log.samples.flags);
    return bytes;
}

bool Dlog_IsSoundItemSet(const DlogItemSet& items) {
    // Checked first, because the item indices further down are measured against this count.
    if (items.itemCount < 1 || items.itemCount > DlogItemCount) return false;
    const auto below = [](std::uint8_t value, int count) { return value < count; };
    // All eight entries are checked, including those beyond itemCount, so raising the count later
    // does not expose an unchecked entry.
    for (int item = 0; item < DlogItemCount; ++item) {
        if (!below(items.source[item], DlogSourceCount) || !below(items.colour[item], DlogItemCount) ||
            !below(items.xyRole[item], LastXyRole + 1) || !IsSoundMeasurement(items.measure[item]))
            return false;
    }
    // These must name an item that is in use: with itemCount 3, index 2 passes and 3 fails
    // although the tables have eight entries.
    for (const std::uint8_t index : {items.currentItem, items.trendItem, items.histItem})
        if (!below(index, items.itemCount)) return false;
    return below(items.xyPair, 2) && items.xyPairCount >= 1 && items.xyPairCount <= 2 &&
           below(items.histRange, LastBinChoice + 1) && below(items.histDisplay, LastHistDisplay + 1) &&
           below(items.trendRangeMode, LastRangeMode + 1) && below(items.xyRangeMode, LastRangeMode + 1) &&
           below(items.histRangeMode, LastRangeMode + 1);
}

bool Dlog_IsSoundRunData(const DlogRunData& run) {
    // A write index equal to DlogMostSamples is allowed: it is the state of a full log, in which
    // AppView_AppendSample refuses further samples.
    if (run.sampleCount > DlogMostSamples || run.writeIndex > DlogMostSamples) return false;
    for (int item = 0; item < DlogItemCount; ++item) {
        // An item cannot have more valid samples than were taken.
        if (run.validCount[item] > run.sampleCount) return false;
        // DlogNoUnit (255) lies outside the unit range but is legal: a reset gives it to every
        // item.
        if (run.unitIndex[item] > LastUnit && run.unitIndex[item] != DlogNoUnit) return false;
    }
    return true;
}

bool Dlog_DecodeRecordFile(std::span<const std::uint8_t> bytes, DlogRecordFile& file, DlogLog& log) {
    // Must stay ahead of the first Take, which relies on the full length.
    if (bytes.size() != DlogRecordFileBytes) return false;
    DlogRecordFile read;
    Take(bytes, DlogFileOffset::Header, read.header);
    Take(bytes, DlogFileOffset::ItemSet, read.items);
    Take(bytes, DlogFileOffset::SaveMode, read.saveMode);
    Take(bytes, DlogFileOffset::SampleMode, read.sampleMode);
    Take(bytes, DlogFileOffset::Timing, read.timing);
    Take(bytes, DlogFileOffset::Expressions, read.expressions);
    DlogRunData run;
    Take(bytes, DlogFileOffset::RunData, run);
    constexpr std::uint8_t LastSampleMode = 2;
    // The sections are judged while they are still in locals. A refusal at this point has changed
    // neither output.
    if (!IsSoundHeader(read.header) || !Dlog_IsSoundItemSet(read.items) || read.sampleMode > LastSampleMode ||
        !IsSoundExpressions(read.expressions) || !Dlog_IsSoundRunData(run))
        return false;
    // Nothing can fail from here on, so the large sample arrays are copied straight into the log
    // without an intermediate copy.
    file = read;
    log.run = run;
    Take(bytes, DlogFileOffset::Values, log.samples.values);
    Take(bytes, DlogFileOffset::Times, log.samples.times);
    Take(bytes, DlogFileOffset::Flags, log.samples.flags);
    return true;
}

std::string Dlog_RecordFileName(int number) {
    // Room for any 32-bit int: 8 fixed characters, up to 11 for the number and the terminator make
    // 20.
    std::array<char, 24> name{};
    std::snprintf(name.data(), name.size(), "CHAR%.4d.ACP", number);
    return name.data();
}

void Dlog_StampStartTime() { DlogFileHeader.start = AppFile_Now(); }

void Dlog_StampStopTime() { DlogFileHeader.stop = AppFile_Now(); }

// The texts are copies, not views of the header: call this again after either time changes.
void Dlog_FormatRecordTimes() {
    DlogRecordInfo.startText = AppFile_TimeText(DlogFileHeader.start);
    DlogRecordInfo.stopText = AppFile_TimeText(DlogFileHeader.stop);
}

// Leaves the start time alone, since it belongs to the recording and is stamped separately by
// Dlog_StampStartTime.
void Dlog_PrepareFileHeader() {
    // Always this application's name, from whichever menu the save comes: a file without it cannot be recalled.
    SetText(DlogFileHeader.appName, DlogAppName);
    SetText(DlogFileHeader.formatTag, WaveformFormatTag);  // the instrument's files share one format tag
    SetText(DlogFileHeader.model, SysUtil_ModelName());
    SetText(DlogFileHeader.serialNumber, SystemInfoRecord.serialNumber.view());
    SetText(DlogFileHeader.firmware, FirmwareVersionText);
    // The header is shared with recall, so these fields may still hold what a loaded file brought;
    // they are cleared before each save.
    DlogFileHeader.inputSource = DlogFileHeader.outputSource = DlogFileHeader.pointsPerDecade = 0;
    DlogFileHeader.reserved1 = 0;
    DlogFileHeader.startFrequency = DlogFileHeader.stopFrequency = 0;
    DlogFileHeader.amplitude = DlogFileHeader.offset = 0;
    // Must come before the formatting, which reads both header times.
    Dlog_StampStopTime();
    Dlog_FormatRecordTimes();
}

void Dlog_SaveRecordFile() {
    // True means that there is too little room. Returning here leaves the header, the record
    // information and DlogSaveResult as they were.
    if (Fm_CheckFreeSpace(RecordSaveReserve)) return;
    Dlog_PrepareFileHeader();
    NoteRecordInfo(DlogSettings.saveMode, DlogSettings.sampleMode, DlogSettings.timing, DlogExpressions);
    // With every number taken the save is refused: no older record is overwritten.
    const std::optional<std::string> name = FreeRecordName();
    if (!name) {
        DlogSaveResult = DlogSaveOutcome::Failed;
        return;
    }
    DlogLastRecordName = *name;
    // Built after Dlog_PrepareFileHeader, so the copied header already carries the new stop time
    // and texts.
    const DlogRecordFile file{.header = DlogFileHeader,
                              .items = DlogSettings.recordSet,
                              .saveMode = DlogSettings.saveMode,
                              .sampleMode = DlogSettings.sampleMode,
                              .timing = DlogSettings.timing,
                              .expressions = DlogExpressions};
    const SaveBusyScope busy;
    const std::vector<std::uint8_t> bytes = Dlog_EncodeRecordFile(file, Dlog_Record());
    DlogSaveResult =
        Save_WriteFile(bytes, *name, SaveDestination::SaveFolder) ? DlogSaveOutcome::Written : DlogSaveOutcome::Failed;
}

void Dlog_LoadRecordFile(std::string_view path) {
    std::optional<std::vector<std::uint8_t>> bytes;
    {
        // The inner block ends the busy state before any message is shown.
        const SaveBusyScope busy;
        // The extra byte keeps an oversized file from passing as a record cut to the right length:
        // it is either refused by the read or arrives with 442,123 bytes, which the decoder
        // rejects.
        bytes = platform::ReadFile(path, DlogRecordFileBytes + 1);
    }
    if (!bytes) {
        // A file larger than any record is no record either; one that cannot be opened is the file layer's to tell.
        if (platform::Stat(path)) {
            Msg_Show(Message::DataLogRecallFailed);
        } else {
            Fm_RaiseFileError(path, FileError::Open);
        }
        return;
    }
    // Read aside and installed only when the whole file is sound, so that a bad file leaves the record on screen.
    const auto file = std::make_unique<DlogRecordFile>();
    // A log takes about 440 KB (320,000 bytes of values, 80,000 of flags, 40,000 of times and the
    // run data), so it is put on the heap rather than the stack.
    const auto log = std::make_unique<DlogLog>();
    // A running recording still owns the log, so the recall is refused before the file is even
    // decoded.
    if (Dlog_IsRunning() || !Dlog_DecodeRecordFile(*bytes, *file, *log)) {
        Msg_Show(Message::DataLogRecallFailed);
        return;
    }
    // The name too only now: a refused file leaves the record in memory with its own name.
    const std::size_t slash = path.find_last_of('/');
    // A path ending in "/CHAR0007.ACP" leaves "CHAR0007.ACP"; one without a slash is taken whole.
    DlogLastRecordName = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
    DlogFileHeader = file->header;
    DlogSettings.recordSet = file->items;
    NoteRecordInfo(file->saveMode, file->sampleMode, file->timing, file->expressions);
    Dlog_InstallRecord(*log);
    Msg_Show(Message::DataLogRecalled);
    DlogRecordOrigin = DlogOrigin::Loaded;
    // The sorted copies belong to the replaced record. Clearing both flags makes the next
    // full-screen view sort again.
    DlogPrepared = {};
    // Needs the header installed above; earlier it would format the previous record's times.
    Dlog_FormatRecordTimes();
    RestoreViewDefaults();
}
