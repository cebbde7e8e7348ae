// The names of the data log's items: the plain name of a fixed source, and for a measurement item the measured
// source(s) and the measurement's name, from the item's stored descriptor once a record is in memory and from the
// selected-measurement list before. Also the column names of the CSV export.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scope/measure/measure_settings.h"
#include "scope/seams/dlog_hooks.h"
#include "scope/storage/setup/dlog_settings.h"

inline constexpr int DlogFirstMeasurementSource = 11;  // Meas_1; the codes below name fixed sources

// What a measurement item measured: {measurement index, family, first source, second source}.
using DlogMeasDescriptor = DlogItemSet::Measurement;

// Which item set a name comes from.
enum class DlogSet : std::uint8_t { Live, Record };

// "CH1" .. "DMM" by source code 0..10; empty for the others.
std::string_view Dlog_ShortSourceName(int source);

// The item's name in the set that the current view shows: the record set in the full-screen views.
std::string Dlog_ItemName(int item);
std::string Dlog_MeasurementItemName(int item, DlogSet set);
// What a measurement item measures: the stored descriptor once a record is in memory, the list entry before; none
// when the list has no entry for it.
std::optional<DlogMeasDescriptor> Dlog_MeasurementItemDescriptor(int item, DlogSet set);
// A measurement item on a side key: the measured sources' coloured pictures above the measurement's name.
std::string Dlog_MeasurementKeyText(const DlogMeasDescriptor& measure);
std::string Dlog_ItemMeasurementName(int item, DlogSet set);
// Entry n of the list, or nothing when the list is shorter.
std::string Dlog_MeasListEntryName(const MeasList& list, int n);
std::string Dlog_MeasEntryName(const MeasListEntry& entry);
// "CH1\CH2 FRR", "D3 +Width"; only the source part for a family without names.
std::string Dlog_MeasDescriptorName(const DlogMeasDescriptor& measure);

// The four values of a list entry in a descriptor's order.
DlogMeasDescriptor Dlog_DescriptorOf(const MeasListEntry& entry);

// The measurement's own name in the interface language, or empty when the descriptor names none.
std::string Dlog_MeasurementName(const DlogMeasDescriptor& measure);

// A text longer than n characters is cut to n - 1, the last two made dots. Returns the length it had.
std::size_t Dlog_ShortenText(std::string& text, std::size_t n);

// The descriptor of list entry `position` into the current item of the live set; nothing without that entry.
void Dlog_CopyMeasDescriptor(const MeasList& list, int position);

// The export's column names, each with its comma.
std::string Dlog_CsvSourceName(int source);
std::string Dlog_CsvMeasurementName(const DlogMeasDescriptor& measure);
