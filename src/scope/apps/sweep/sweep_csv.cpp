/*
 * Turns sweep results into CSV text and writes it to the current folder. The two AppView_Export
 * functions build the whole text in memory, header fields first and then one row per point, and
 * WriteCsv puts it into a file in a single write. Fra_HeaderFields and Fra_DataRow are separate
 * because the remote data reply uses them too, with its own separators. The name functions only
 * choose a file name, so a caller gets a name first and then passes it to the export.
 */
#include "scope/apps/sweep/sweep_csv.h"

#include <cstdio>

#include "base/number_format.h"
#include "platform/files.h"
#include "scope/storage/files/drives.h"
#include "scope/storage/files/file_errors.h"
#include "scope/storage/save_file.h"

namespace {

constexpr std::string_view RowEnd = "\r\n";
constexpr int LevelDecimals = 3;
constexpr int FrequencyDecimals = 3;
constexpr std::array<const char*, 3> DeviceNames{"R", "L", "C"};

std::string Printed(const char* format, double value) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
}

// An invalid value still fills its column with "?", so the columns after it stay in place.
std::string ValueField(float value, bool valid) { return valid ? Printed("%.12e,", double{value}) : "?,"; }

void Field(std::string& csv, std::string_view label, std::string_view text) {
    csv += label;
    csv += ',';
    // An empty text is written as the number 0.
    csv += text.empty() ? std::string_view("0") : text;
    csv += ',';
    csv += RowEnd;
}

void Section(std::string& csv, std::string_view label) {
    csv += label;
    csv += ',';
    csv += RowEnd;
}

// Reads a fixed-size field up to its first zero, or to its full length if it has none, so a
// completely filled field is not overrun. The view points into the header and must not outlive it.
template <std::size_t N>
std::string_view Text(const std::array<char, N>& field) {
    return {field.data(), static_cast<std::size_t>(std::find(field.begin(), field.end(), '\0') - field.begin())};
}

// Nothing is created when the free-space check objects. After that a failed create, write or
// commit counts as the same write error, and success is reported only once the commit has gone
// through.
bool WriteCsv(const std::string& name, const std::string& csv) {
    if (Fm_CheckFreeSpace(SweepSaveReserve)) return false;
    const std::string path = FmCurrentFolder.pathOf(name);
    auto file = platform::OutputFile::create(path);
    if (!file || !file->write(csv) || !file->commit()) {
        Fm_RaiseFileError(path, FileError::Write);
        return false;
    }
    return true;
}

}  // namespace

// Only gain and phase can be marked invalid here. For 1000 Hz, 1 V, a gain of -3 and an invalid
// phase the row is "1.000000e+03,1.00,-3.000000000000e+00,?,", without a line end, which the
// caller adds.
std::string Fra_DataRow(const FraResultStore& results, int point) {
    std::array<char, 64> lead{};
    std::snprintf(lead.data(), lead.size(), "%.6e,%.2f,",
                  double{results.at(static_cast<int>(FraArray::Frequency), point)},
                  double{results.at(static_cast<int>(FraArray::Amplitude), point)});
    const auto gain = static_cast<int>(FraArray::Gain), phase = static_cast<int>(FraArray::Phase);
    return lead.data() + ValueField(results.at(gain, point), results.valid(gain, point)) +
           ValueField(results.at(phase, point), results.valid(phase, point));
}

// "AWG Setup" and "Record Data" are titles without a value. The export and the remote reply
// recognise them by these exact labels, so a change of wording has to be made there as well.
std::vector<std::pair<std::string, std::string>> Fra_HeaderFields(const SweepFileHeader& header, int count) {
    // Channels are stored from 0, so index 0 is written as CH1.
    const auto channel = [](int index) { return "CH" + std::to_string(index + 1); };
    return {
        {"Format", std::string(Text(header.format))},
        {"Firmware", std::string(Text(header.firmware))},
        {"APP Name", std::string(Text(header.application))},
        {"Input Source", channel(header.inputChannel)},
        {"Output Source", channel(header.outputChannel)},
        {"Total Points", std::to_string(count)},
        {"Points/Decade", std::to_string(PointsPerDecade[header.pointsPerDecadeIndex % PointsPerDecade.size()])},
        {"AWG Setup", ""},
        {"Start Freq", Fmt_SiNumber(header.startFrequency, FrequencyDecimals) + "Hz"},
        {"Stop Freq", Fmt_SiNumber(header.stopFrequency, FrequencyDecimals) + "Hz"},
        {"Ampl", Fmt_SiNumber(header.amplitude, LevelDecimals, SiRange::Micro) + "V"},
        {"Offset", Fmt_SiNumber(header.offset, LevelDecimals, SiRange::Micro) + "V"},
        {"Record Data", ""},
    };
}

std::string AppView_ExportFraCsv(const SweepFileHeader& header, const FraResultStore& results) {
    std::string csv;
    const int count = std::clamp(results.block.count, 0, SweepCapacity);
    for (const auto& [label, text] : Fra_HeaderFields(header, count)) {
        if (label == "AWG Setup" || label == "Record Data") {
            Section(csv, label);
        } else {
            Field(csv, label, text);
        }
    }
    csv += "Frequency,Amplitude,Gain,Phase,";
    csv += RowEnd;
    for (int point = 0; point < count; ++point) {
        csv += Fra_DataRow(results, point);
        csv += RowEnd;
    }
    return csv;
}

std::string AppView_ExportImpedanceCsv(const SweepFileHeader& header, const ImpResultStore& results, int deviceType) {
    std::string csv;
    const int count = std::clamp(results.block.count, 0, SweepCapacity);
    // The type indexes the device names, so it is held to 0, 1 or 2. For 2 the column line becomes
    // "Frequency,C,ESR,D,Z,Theta,"; the other two types have Q in place of D.
    const int type = std::clamp(deviceType, 0, 2);
    Field(csv, "Format", Text(header.format));
    Field(csv, "Firmware", Text(header.firmware));
    Field(csv, "APP Name", Text(header.application));
    Field(csv, "Total Points", std::to_string(count));
    Field(csv, "DUT Type", DeviceNames[static_cast<std::size_t>(type)]);
    Section(csv, "Record Data");
    csv += std::string("Frequency,") + DeviceNames[static_cast<std::size_t>(type)] + ",ESR," + (type == 2 ? "D" : "Q") +
           ",Z,Theta,";
    csv += RowEnd;
    for (int point = 0; point < count; ++point) {
        csv += Printed("%.6e,", double{results.at(0, point)});
        // Array 0 is the frequency, already written with fewer digits, so the loop starts at 1.
        // The order of the arrays must match the column titles above.
        for (int array = 1; array < ImpArrayCount; ++array) {
            csv += ValueField(results.at(array, point), results.valid(array, point));
        }
        csv += RowEnd;
    }
    return csv;
}

std::optional<std::string> Sweep_CsvExportName(std::string_view prefix) {
    auto name = Sweep_NextRecordName(FmCurrentFolder.path(), prefix, ".CSV");
    if (!name) FileErrorFlags.raise(FileError::Write);
    return name;
}

std::optional<std::string> Imp_CsvExportName() {
    // An unsaved sweep has no record name yet: its export is numbered as the frequency response's is.
    if (ImpRecordName.empty()) return Sweep_CsvExportName("IMPED");
    // Only the part from the last dot on is dropped. For a name without a dot rfind gives npos,
    // and substr then keeps the whole name.
    return Save_AppendCsvExtension(std::string_view(ImpRecordName).substr(0, ImpRecordName.rfind('.')));
}

bool Fra_ExportCsv(const std::string& name) { return WriteCsv(name, AppView_ExportFraCsv(FraFileHeader, FraResults)); }

bool Imp_ExportCsv(const std::string& name) {
    return WriteCsv(name, AppView_ExportImpedanceCsv(ImpFileHeader, ImpResults, ImpSettings.pages[1].deviceType));
}
