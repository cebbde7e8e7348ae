// The report of the generator's calibration: every point of both outputs with its aim code, real code and correction.
#include <span>

#include "base/text.h"
#include "platform/files.h"
#include "scope/awg/awg_cal_procedure.h"
#include "scope/awg/awg_calibration.h"
#include "scope/storage/system_info.h"

namespace {

constexpr const char* LineEnd = "\r\n";

constexpr std::array<const char*, AwgRangeTypes> RangeTitles{
    "Range Type 0 (20mV~159mV), ", "Range Type 1 (160mV~1.59V), ", "Range Type 2 (1.6V~5V), "};
constexpr std::array<const char*, AwgRangeTypes> OffsetTitles{"Ampl Cal (ampl: 20mV~159mV, dco>1V && dco<-1V), ",
                                                              "Ampl Cal (ampl: 160mV~1.59V, dco>1V && dco<-1V), ",
                                                              "Ampl Cal (ampl: 1.6V~5V, dco>1V && dco<-1V), "};
// The rows with eight labels leave a null pointer in the ninth place. The row loop takes its count
// from the amplitude grid and so stops before it; change these labels together with that grid.
constexpr std::array<std::array<const char*, 9>, AwgRangeTypes> AmplitudeLabels{{
    {"0.02", "0.04", "0.06", "0.08", "0.10", "0.12", "0.14", "0.159"},
    {"0.16", "0.20", "0.40", "0.60", "0.80", "1.00", "1.20", "1.40", "1.59"},
    {"1.6", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5", "5.0"},
}};

// A field without a terminator gives all its 20 characters, since the search then ends at the
// field's end.
std::string Text(const std::array<char, 20>& field) {
    return {field.data(), static_cast<std::size_t>(std::ranges::find(field, '\0') - field.begin())};
}

// Collects the text piece by piece. A value brings its own separator, so a row ends in a comma and
// a space before the line end, and end() straight after another end() makes an empty line.
struct Report {
    std::string text;
    void field(const std::string& value) { text += value + ", "; }
    void code(std::int32_t value) { field(Format("%d", value)); }
    void end() { text += LineEnd; }
    void labels(std::initializer_list<const char*> names) {
        for (const char* name : names) field(name);
        end();
    }
};

void DcRows(Report& r, const AwgCalBlock& b, bool setB, int rangeType) {
    const int points = setB ? AwgSetBPoints : AwgSetAPoints;
    for (int p = 0; p < points; ++p) {
        r.field(Format("%.3f", Awg_CalDcPoint(setB, p)));
        // Positive comes first, then negative, to match the _p and _n columns of the heading:
        // seven fields in a row with the voltage.
        for (const bool negative : {false, true}) {
            const AwgCalDcEntry entry = Awg_CalDcEntryOf(b, setB, negative, rangeType, p);
            r.code(entry.aim);
            r.code(entry.real);
            r.code(entry.correction);
        }
        r.end();
    }
}

void AmplitudeRows(Report& r, const AwgCalBlock& b, int amplitudeCase) {
    r.labels({"Ampl", "Aim_Din", "Real_Din", "Offset"});
    // Cases that differ only in the offset set share one amplitude grid: case 4 uses the points of
    // range type 1.
    const int rangeType = amplitudeCase % AwgRangeTypes;
    for (int p = 0; p < static_cast<int>(Awg_CalAmplitudePoints(rangeType).size()); ++p) {
        r.field(AmplitudeLabels[rangeType][p]);
        r.code(b.amplitudeAim[amplitudeCase][p]);
        r.code(b.amplitudeReal[amplitudeCase][p]);
        r.code(b.amplitudeCorrection[amplitudeCase][p]);
        r.end();
    }
}

}  // namespace

// For each output: the identity, then per range type the DC points of set A and set B and the
// amplitudes at small offsets, and last the amplitude cases for offsets beyond 1 V.
std::string Awg_CalReportText() {
    Report r;
    for (int output = 0; output < AwgOutputCount; ++output) {
        const AwgCalBlock& b = AwgCalData[output];
        r.labels({"Model Name", "Serial Number", "Firmware", "Option Version"});
        // Model and serial number are read from the system record now, while firmware and version
        // come from the block and so date from the last calibration reset.
        r.field(std::string(SystemInfoRecord.modelNames[0].view()));
        r.field(std::string(SystemInfoRecord.serialNumber.view()));
        r.field(Text(b.firmware));
        r.field(Text(b.version));
        r.end();
        r.end();
        for (int rangeType = 0; rangeType < AwgRangeTypes; ++rangeType) {
            r.text += Format("GEN %d, ", output + 1);
            r.end();
            r.text += RangeTitles[rangeType];
            r.end();
            r.labels({"DC Offset", "Aim_Din_p", "Real_Din_p", "Offset_p", "Aim_Din_n", "Real_Din_n", "Offset_n"});
            DcRows(r, b, false, rangeType);
            r.end();
            DcRows(r, b, true, rangeType);
            r.end();
            AmplitudeRows(r, b, rangeType);
            r.end();
            // A second empty line parts the range types; the last one has a single line before the
            // offset cases.
            if (rangeType < 2) r.end();
        }
        for (int amplitudeCase = AwgRangeTypes; amplitudeCase < AwgAmplitudeCases; ++amplitudeCase) {
            r.text += OffsetTitles[amplitudeCase - AwgRangeTypes];
            r.end();
            AmplitudeRows(r, b, amplitudeCase);
            // Output 1 gets an empty line after each case and a second after its last, before
            // output 2's part. Output 2 gets none after its last, so the report ends on a data
            // row.
            if (output == 0 || amplitudeCase < AwgAmplitudeCases - 1) r.end();
            if (output == 0 && amplitudeCase == AwgAmplitudeCases - 1) r.end();
        }
    }
    return r.text;
}

void Awg_CalWriteReport() {
    const std::string text = Awg_CalReportText();
    // The bytes are a view of the local text, which has to live until the write returns.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    (void)platform::WriteFile(AwgCalReport, std::span(bytes, text.size()));
}
