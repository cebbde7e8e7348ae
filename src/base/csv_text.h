// Builds the text of a CSV export. Every field, the last of a line too, is followed by a comma.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The CSV text being built: it points at the caller's text, which owns the characters and may grow between fields
// too. The length written so far is the text's size. One export at a time builds into a text.
struct CsvTextBuffer {
    std::string& text;
};

// Appends the field and its comma; returns the length of the field, without the comma.
inline std::size_t Fmt_CsvAddField(CsvTextBuffer csv, std::string_view field) {
    csv.text.append(field).push_back(',');
    return field.size();
}

inline void Fmt_CsvEndLine(CsvTextBuffer csv) { csv.text.append("\r\n"); }
