// The data log's record as a CSV text for a spreadsheet: the header rows of the record, then the time and the eight
// items of every point.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scope/apps/dlog/record_file.h"
#include "scope/apps/dlog/sample_log.h"

// The text for a record: its header, its record information, its item set and its samples.
std::string Dlog_BuildCsv(const AppFileHeader& header, const DlogRecordInfoRecord& info, const DlogItemSet& items,
                          const DlogLog& log);

// The CSV name of a record file: "CHAR0003.ACP" gives "CHAR0003.CSV".
std::string Dlog_CsvFileName(std::string_view recordName);

// The CSV name of the record in memory; none, after saying so, when no record is loaded or made.
std::optional<std::string> Dlog_CsvExportName();
// Writes the record in memory into the current folder under `name`; false, with the file-error flags raised, when the
// room is short or the write failed.
bool Dlog_ExportCsv(const std::string& name);
