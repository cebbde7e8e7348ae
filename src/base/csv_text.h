// Builds the text of a CSV export. Every field, the last of a line too, is followed by a comma.
#pragma once

#include <string>
#include <string_view>

inline void Fmt_CsvAddField(std::string& csv, std::string_view field) { csv.append(field).push_back(','); }

inline void Fmt_CsvEndLine(std::string& csv) { csv.append("\r\n"); }
