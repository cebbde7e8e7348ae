/*
 * Turns the data log's record into CSV text and writes it to the save folder. The text is built
 * whole in memory: header rows first, then the column names, then one row for each point, with
 * every item's column present even where a value is invalid. The export first checks for room,
 * then builds from the record in memory and writes in one go; its file name is derived separately
 * from the record's name.
 */
#include "scope/apps/dlog/dlog_csv.h"

#include <array>
#include <cstdio>
#include <span>

#include "base/csv_text.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/item_names.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/save_file.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace {

// The room asked for is the same for every record, whatever its length.
constexpr std::uint64_t ExportReserve = 2'000'000;
constexpr std::array<std::string_view, 3> ConditionNames{"Timestamp", "Trigger'd", "User Select"};
// The dot and three letters, as in ".ACP".
constexpr std::size_t ExtensionLength = 4;
// Items with source 5 or 6 record the first or second expression; their formulas are then listed
// in the header.
constexpr int Expression1Source = 5;
constexpr int Expression2Source = 6;
// The time takes up to 13 characters with its comma and each value up to 20, so 13 + 8 * 20 = 173,
// which leaves two for the line end.
constexpr std::size_t BytesPerPoint = 175;  // the time and eight values, at most

// "label,text," or, for an empty text, "label,0,", then the line end.
void AddRow(CsvTextBuffer csv, std::string_view label, std::string_view text) {
    // The label already ends in its comma, so callers pass "Format," and not "Format".
    csv.text.append(label);
    Fmt_CsvAddField(csv, text.empty() ? std::string_view("0") : text);
    Fmt_CsvEndLine(csv);
}

std::string ClockText(int hours, int minutes, int seconds, int millis) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d:%02d.%03ds", hours, minutes, seconds, millis);
    return text.data();
}

// The format must take exactly one double and brings the trailing comma itself.
void AddNumber(CsvTextBuffer csv, const char* format, double value) {
    std::array<char, 48> number{};
    std::snprintf(number.data(), number.size(), format, value);
    csv.text.append(number.data());
}

bool UsesSource(const DlogItemSet& items, int source) {
    // Items past itemCount are ignored even if their source matches. The second bound keeps a
    // larger count from reading beyond the arrays.
    for (int item = 0; item < items.itemCount && item < DlogItemCount; ++item)
        if (items.source[item] == source) return true;
    return false;
}

}  // namespace

std::string Dlog_BuildCsv(const AppFileHeader& header, const DlogRecordInfoRecord& info, const DlogItemSet& items,
                          const DlogLog& log) {
    // Each item has room for DlogMostSamples values, so a higher count would run into the next
    // item's samples.
    const std::uint32_t points = std::min(log.run.sampleCount, DlogMostSamples);
    std::string text;
    text.reserve(points * BytesPerPoint + 2048);
    const CsvTextBuffer csv{text};
    AddRow(csv, "Format,", header.formatTag.view());
    AddRow(csv, "Firmware,", header.firmware.view());
    AddRow(csv, "APP Name,", header.appName.view());
    AddRow(csv, "Start Time,", info.startText);
    AddRow(csv, "Stop Time,", info.stopText);
    AddRow(csv, "Total Points,", std::to_string(points));
    // The remainder keeps an unexpected mode number within the three names.
    AddRow(csv, "Condition,", ConditionNames[info.sampleMode % ConditionNames.size()]);
    const DlogTimeBlock& t = info.timing;
    AddRow(csv, "Duration,", ClockText(t.durationHours, t.durationMinutes, t.durationSeconds, t.durationMillis));
    // User-selected points have no fixed interval, so the row is left out. The number of header
    // rows therefore varies, and "Record Data," marks where they end.
    if (static_cast<DlogSampleMode>(info.sampleMode) != DlogSampleMode::UserSelect)
        AddRow(csv, "Interval,",
               ClockText(t.interval.hours, t.interval.minutes, t.interval.seconds, t.interval.millis));
    // The label of the first expression reads "Expressionl": readers of these files know it so.
    if (UsesSource(items, Expression1Source)) AddRow(csv, "Expressionl,", info.expressions.formulas[0].data());
    if (UsesSource(items, Expression2Source)) AddRow(csv, "Expression2,", info.expressions.formulas[1].data());
    text.append("Record Data,");
    Fmt_CsvEndLine(csv);

    text.append("Time,");
    for (int item = 0; item < DlogItemCount; ++item) {
        const int source = items.source[item];
        // Sources below the first measurement source are named by the source itself, the others by
        // the measurement chosen for the item. This loop adds no comma of its own.
        text.append(source < DlogFirstMeasurementSource ? Dlog_CsvSourceName(source)
                                                        : Dlog_CsvMeasurementName(items.measure[item]));
    }
    Fmt_CsvEndLine(csv);

    for (std::uint32_t point = 0; point < points; ++point) {
        // Times are written in milliseconds as logged, so 1500 becomes "1.500000e+03,".
        AddNumber(csv, "%.6e,", static_cast<double>(log.samples.times[point]));
        for (int item = 0; item < DlogItemCount; ++item) {
            const std::size_t at = static_cast<std::size_t>(item) * DlogMostSamples + point;
            if (log.samples.flags[at] == DlogInvalid) {
                // The mark fills the place of the missing value, so the later items stay in their
                // columns.
                text.append("?,");
            } else {
                AddNumber(csv, "%.12e,", static_cast<double>(log.samples.values[at]));
            }
        }
        Fmt_CsvEndLine(csv);
    }
    return text;
}

std::string Dlog_CsvFileName(std::string_view recordName) {
    // A name shorter than an extension gives an empty result, which Dlog_CsvExportName treats like
    // a missing record. The last four characters are cut without looking at what they are.
    if (recordName.size() < ExtensionLength) return {};
    return Save_AppendCsvExtension(recordName.substr(0, recordName.size() - ExtensionLength));
}

std::optional<std::string> Dlog_CsvExportName() {
    std::string name = Dlog_CsvFileName(DlogLastRecordName);
    if (DlogRecordOrigin != DlogOrigin::None && !name.empty()) return name;
    Msg_Show(Message::SelectionNotAvailable);
    return std::nullopt;
}

bool Dlog_ExportCsv(const std::string& name) {
    // A true result means that the room is short. Checking first avoids building the large text
    // for nothing.
    if (Fm_CheckFreeSpace(ExportReserve)) return false;
    const std::string csv = Dlog_BuildCsv(DlogFileHeader, DlogRecordInfo, DlogSettings.recordSet, Dlog_Record());
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size());
    return Save_WriteFile(bytes, name, SaveDestination::SaveFolder);
}
