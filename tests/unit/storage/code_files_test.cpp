// HEX and plain-text files of sample codes.
#include "scope/storage/code_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<WaveformRecord> Record(int points) {
    auto record = std::make_unique<WaveformRecord>();
    record->kind = WaveformKind::Ch2;
    record->memoryLength = points;
    record->verticalPosition = -28;  // the zero line at code 100
    record->displayFull = true;
    for (int point = 0; point < points; ++point) record->samples[point] = static_cast<std::uint16_t>(95 + point % 10);
    return record;
}

std::string CsvOf(const WaveformRecord& record, CodeForm form) {
    std::string file;
    Save_WriteCodeCsv(record, form, [&file](std::string_view text, int) {
        file += text;
        return true;
    });
    return file;
}

}  // namespace

TEST(CodeFiles, HexHoldsTheShortHeaderAndEveryCode) {
    const auto record = Record(1250);
    const auto file = Save_EncodeHexFile(*record);
    const std::string head = "Format,5.0K;Source,CH2;Memory Length,1250;Zero Reference,100;Waveform Data;";
    ASSERT_EQ(std::string(file.begin(), file.begin() + static_cast<long>(head.size())), head);
    ASSERT_EQ(file.size(), head.size() + 2 * 1250);
    EXPECT_EQ(file[head.size() + 2 * 1249], 95 + 1249 % 10);
    EXPECT_EQ(file[head.size() + 2 * 1249 + 1], 0);
}

TEST(CodeFiles, PlainTextIsUnsignedOrFromTheZeroLine) {
    const auto record = Record(1250);
    const std::string plain = CsvOf(*record, CodeForm::Plain);
    EXPECT_TRUE(
        plain.starts_with("Format,5.0K,\r\nSource,CH2,\r\nMemory Length,1250,\r\nZero Reference,100,\r\n"
                          "Waveform Data,\r\n95,\r\n96,\r\n"));
    EXPECT_TRUE(plain.ends_with("\r\n104,\r\n"));  // the last point, 1249
    EXPECT_NE(CsvOf(*record, CodeForm::Signed).find("Waveform Data,\r\n-5,\r\n-4,\r\n"), std::string::npos);
}
