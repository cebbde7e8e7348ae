// The CSV exports of the two sweeps and the rows that the remote data reply shares with them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scope/apps/sweep/sweep_files.h"

// One data row of the frequency response: "freq,amplitude,gain,phase,", with "?," for a value that is not valid.
std::string Fra_DataRow(const FraResultStore& results, int point);
// The "label,value," rows of the header, as the export and the remote reply write them.
std::vector<std::pair<std::string, std::string>> Fra_HeaderFields(const SweepFileHeader& header, int count);

std::string AppView_ExportFraCsv(const SweepFileHeader& header, const FraResultStore& results);
std::string AppView_ExportImpedanceCsv(const SweepFileHeader& header, const ImpResultStore& results, int deviceType);

// The next free "FRA%.4d.CSV" or "IMPED%.4d.CSV" of the current folder, by its prefix; none, with the write error
// raised, when every number is taken: no older export is overwritten.
std::optional<std::string> Sweep_CsvExportName(std::string_view prefix);
// The impedance record's own name with ".CSV" in place of its extension; a sweep not saved yet is numbered.
std::optional<std::string> Imp_CsvExportName();
// The export of the result under `name` in the current folder; false, with the file-error flags raised, when it could
// not be written.
bool Fra_ExportCsv(const std::string& name);
bool Imp_ExportCsv(const std::string& name);
