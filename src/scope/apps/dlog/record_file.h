// The record file of the data log: a finished recording kept whole, with its item set, timing, expressions, running
// statistics and all 10,000 points of all eight items, so that the views, the statistics and the CSV export work on a
// recalled record as on a fresh one. A complete file is always 442,122 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scope/apps/dlog/sample_log.h"
#include "scope/apps/view/app_file_header.h"
#include "scope/math/formula_settings.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/storage/waveform_keys.h"

inline constexpr std::string_view DlogAppName = "CHAR Analysis APP";
inline constexpr std::string_view DlogRecordExtension = ".ACP";
inline constexpr int DlogMostRecordFiles = 9999;  // CHAR0001.ACP .. CHAR9999.ACP

// Where the sections lie in the file.
namespace DlogFileOffset {
inline constexpr std::size_t Header = 0;
inline constexpr std::size_t ItemSet = 268;
inline constexpr std::size_t SaveMode = 448;
inline constexpr std::size_t SampleMode = 449;
inline constexpr std::size_t Timing = 450;
inline constexpr std::size_t Expressions = 486;
inline constexpr std::size_t RunData = 1130;
inline constexpr std::size_t Values = 2122;
inline constexpr std::size_t Times = 322'122;
inline constexpr std::size_t Flags = 362'122;
inline constexpr std::size_t End = 442'122;
}  // namespace DlogFileOffset
inline constexpr std::size_t DlogRecordFileBytes = DlogFileOffset::End;

// What a record file holds besides the run data and the samples.
struct DlogRecordFile {
    AppFileHeader header;
    DlogItemSet items;
    std::uint8_t saveMode = 2;
    std::uint8_t sampleMode = 0;
    DlogTimeBlock timing;
    DlogExpressionsRecord expressions;
};

std::vector<std::uint8_t> Dlog_EncodeRecordFile(const DlogRecordFile& file, const DlogLog& log);

// Fills `file` and `log` from a complete file that this application wrote and whose counts, indices and texts are
// sound. False, and both untouched beyond what the caller must drop anyway, otherwise.
bool Dlog_DecodeRecordFile(std::span<const std::uint8_t> bytes, DlogRecordFile& file, DlogLog& log);

// Whether the fields that the views, the statistics and the export index by lie within their tables.
bool Dlog_IsSoundItemSet(const DlogItemSet& items);
bool Dlog_IsSoundRunData(const DlogRunData& run);

// "CHAR0007.ACP"
std::string Dlog_RecordFileName(int number);

// What the information pop-up and the export show of the last saved or loaded record, apart from the live settings.
struct DlogRecordInfoRecord {
    std::string startText;
    std::string stopText;
    std::uint8_t saveMode = 2;
    std::uint8_t sampleMode = 0;
    DlogTimeBlock timing;
    DlogExpressionsRecord expressions;
};

enum class DlogOrigin : std::uint8_t { None, Recorded, Loaded };
enum class DlogSaveOutcome : std::uint8_t { Failed, Written, None };

// UI thread only.
inline AppFileHeader DlogFileHeader;
inline DlogRecordInfoRecord DlogRecordInfo;
inline DlogOrigin DlogRecordOrigin = DlogOrigin::None;
inline DlogSaveOutcome DlogSaveResult = DlogSaveOutcome::None;
inline std::string DlogLastRecordName;  // without its folder

void Dlog_StampStartTime();
void Dlog_StampStopTime();
void Dlog_FormatRecordTimes();
void Dlog_PrepareFileHeader();
// Into the first free CHAR%.4d.ACP of the current folder; the outcome in DlogSaveResult. Unchanged when the drive
// has no room (its error flag tells it).
void Dlog_SaveRecordFile();
// Reports by message; a file that fails leaves the record in memory as it was.
void Dlog_LoadRecordFile(std::string_view path);
