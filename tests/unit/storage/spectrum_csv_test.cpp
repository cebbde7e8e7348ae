/*
 * Runs the spectrum CSV writer on small made-up files and checks the text it passes to a sink. The
 * writer hands over the header first and then the points in chunks, each with a progress value in
 * thousandths, and the sink's return value says whether to go on. The tests cover the number
 * format, the chunking, the progress and a sink that refuses.
 */
#include "scope/storage/spectrum_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text holds accepted pieces only, whereas the count includes a refused one.
struct Written {
    std::string text;
    int pieces = 0;
};

// Refuses the piece with index failAt, counted from 0 for the header; -1 refuses none. The index
// must be one that the file reaches, or the check of the writer's result below fails.
Written Write(const SpectrumCsvFile& file, int failAt = -1) {
    Written out;
    const bool complete = Save_WriteSpectrumCsv(file, [&](std::string_view text, int) {
        if (out.pieces++ == failAt) return false;
        out.text += text;
        return true;
    });
    EXPECT_EQ(complete, failAt < 0);
    return out;
}

// `points` points 10 Hz apart from 1 kHz, with codes at the position's zero plus one division.
SpectrumCsvFile File(std::uint32_t points, std::uint32_t leading, SpectrumUnit unit = SpectrumUnit::DbV) {
    // Leading must not exceed points, because the unsigned difference for valid would wrap.
    SpectrumCsvFile file{.firmware = "V2.06",
                         .time = "28-Dec-26 19:35:46",
                         .unit = unit,
                         .centre = 25e6f,
                         .span = 10e6f,
                         .spacing = 10,
                         .leading = leading,
                         .valid = points - leading};
    for (std::uint32_t k = 0; k < points; ++k) file.freq.push_back(1000 + 10.0f * static_cast<float>(k));
    // Code 128 plus the position is the zero line, and 25 codes make a division: 228 - 128 - 75 =
    // 25 lies one division up. The position of 75 is therefore written as 3 divisions.
    file.columns.push_back({.trace = SpectrumTraceKind::Normal,
                            .codes = std::vector<std::uint16_t>(points, 75 + 128 + 25),
                            .position = 75});
    return file;
}

// The lines after the column names.
int DataLines(const std::string& text) {
    int count = 0;
    for (std::size_t at = text.find("\r\n", text.find("FREQUENCY,")); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++count;
    // The first line end found belongs to the column names, hence the 1 taken off: no points give
    // 0. Without the column names the result is -1, which matches no expected count.
    return count - 1;
}

TEST(SpectrumCsv, HeaderAndRowsWithLeadingPoints) {
    const Written out = Write(File(1000, 200));
    const std::string& text = out.text;
    EXPECT_EQ(text.rfind("Format,5.0K,\r\nFirmware,V2.06,\r\nTime,28-Dec-26 19:35:46,\r\n", 0), 0u);
    for (const char* line :
         {"Memory Length,1.000E+03,\r\n", "Source,CH1,\r\n", "Probe Ratio,1.000E+00,\r\n", "Vertical Unit,dBV,\r\n",
          "Vertical Position,3.000E+00,\r\n", "Vertical Scale,2.000E+01,\r\n", "Horizontal Unit,Hz,\r\n",
          "Horizontal Scale,1.000E+06,\r\n", "Sampling Period,1.000E+01,\r\n", "Center Frequency,2.500E+07,\r\n",
          "Span,1.000E+07,\r\nFREQUENCY,NORM,\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(DataLines(text), 1000);
    // Leading points keep their frequency but have no value. Point 199 lies at 1000 + 199 * 10 =
    // 2990 Hz, and point 200 is the first with a number: one division of 20 dB.
    EXPECT_NE(text.find("\r\n1.000000e+03,nan,\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n2.990000e+03,nan,\r\n"), std::string::npos) << "point 199";
    EXPECT_NE(text.find("\r\n3.000000e+03,2.00e+01,\r\n"), std::string::npos) << "point 200, one division up";
    EXPECT_EQ(out.pieces, 11) << "the header and ten chunks of 100";
}

// The points past the last whole chunk are written too.
TEST(SpectrumCsv, EveryPointOfAPartChunkIsWritten) {
    for (std::uint32_t points : {1001u, 150u, 0u}) {
        const Written out = Write(File(points, 0));
        EXPECT_EQ(DataLines(out.text), static_cast<int>(points)) << points;
    }
    EXPECT_EQ(Write(File(1001, 0)).pieces, 3) << "the header, a chunk of 1000 and the last point";
}

// The bar stands at the share of the chunks written before each one.
TEST(SpectrumCsv, TheBarMovesByTheChunksWrittenBefore) {
    std::vector<int> shown;
    Save_WriteSpectrumCsv(File(1000, 0), [&](std::string_view, int permille) {
        shown.push_back(permille);
        return true;
    });
    // Chunk k of ten, counted from 0, reports k * 100, so the first repeats the header's 0 and the
    // last reports 900, not 1000.
    const std::vector<int> expected{0, 0, 100, 200, 300, 400, 500, 600, 700, 800, 900};  // the header, ten chunks
    EXPECT_EQ(shown, expected);
}

TEST(SpectrumCsv, UnitsScalesAndColumns) {
    SpectrumCsvFile file = File(100, 0, SpectrumUnit::DbM);
    EXPECT_NE(Write(file).text.find("Vertical Unit,dBm,\r\nVertical Position,3.000E+00,\r\nVertical Scale,2.000E+01"),
              std::string::npos);
    file.unit = SpectrumUnit::VoltsRms;
    file.scaleIndex = 5;  // 0.1 V a division
    file.columns.push_back(
        {.trace = SpectrumTraceKind::Average, .codes = std::vector<std::uint16_t>(100, 128), .position = 0});
    const std::string text = Write(file).text;
    EXPECT_NE(text.find("Vertical Unit,V,\r\n"), std::string::npos);
    EXPECT_NE(text.find("FREQUENCY,NORM,AVERAGE,\r\n"), std::string::npos);
    // One division up at 0.1 V gives 1.00e-01; code 128 at position 0 is the zero line itself.
    EXPECT_NE(text.find("\r\n1.000000e+03,1.00e-01,0.00e+00,\r\n"), std::string::npos);
}

TEST(SpectrumCsv, AStoppedSinkStopsTheWriting) {
    // Refusing the header must already make the writer report failure, which Write checks.
    Write(File(1000, 0), 0);
    const Written partial = Write(File(1000, 0), 1);
    // The header writes its exponents with a capital E, so this lower-case number could come only
    // from a data row.
    EXPECT_EQ(partial.text.find("1.000000e+03"), std::string::npos);
}

}  // namespace
