// Builds the text of a CSV export. Every field, the last of a line too, is followed by a comma.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends the field and its comma; returns the length of the field, without the comma.
inline std::size_t Fmt_CsvAddField(std::string& csv, std::string_view field) {
    csv.append(field).push_back(',');
    return field.size();
}

inline void Fmt_CsvEndLine(std::string& csv) { csv.append("\r\n"); }
