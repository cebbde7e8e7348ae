// The CSV exports of the two sweeps and the rows that the remote data reply shares with them.
#pragma once

#include <string>
#include <vector>

#include "scope/apps/sweep/sweep_files.h"

// One data row of the frequency response: "freq,amplitude,gain,phase,", with "?," for a value that is not valid.
std::string Fra_DataRow(const FraResultStore& results, int point);
// The "label,value," rows of the header, as the export and the remote reply write them.
std::vector<std::pair<std::string, std::string>> Fra_HeaderFields(const SweepFileHeader& header, int count);

std::string AppView_ExportFraCsv(const SweepFileHeader& header, const FraResultStore& results);
std::string AppView_ExportImpedanceCsv(const SweepFileHeader& header, const ImpResultStore& results, int deviceType);

// Into the next free "FRA%.4d.CSV" or "IMPED%.4d.CSV" of the current folder; the name written, or none.
std::optional<std::string> Fra_SaveCsv();
std::optional<std::string> Imp_SaveCsv();
// One of the two exports, and the message of where it went or of why it failed. The name written, or none.
std::optional<std::string> Sweep_ExportCsv(std::optional<std::string> (*save)());
