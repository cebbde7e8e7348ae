/*
 * Turns a WaveformRecord into LSF or CSV file content, and LSF or Fast CSV content back into a
 * record. Both writers put header text first and then the samples piece by piece, all through the
 * one buffer of SaveTextBuffer, so a sink has to use up or copy its text before it returns, and a
 * false from it ends the writing. The readers parse the header first, since its kind, length and
 * vertical position decide how the samples are read. What the two directions share, the block tag,
 * the data keys and the offset of a code from zero, has to change on both sides together.
 */
#include "scope/storage/waveform_files.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/number_format.h"
#include "base/text.h"
#include "scope/acq/code.h"
#include "scope/storage/waveform_capture.h"

namespace {

constexpr std::string_view LsfDataKey = Save_KeyText(HeaderKey::WaveformDataLine);
constexpr std::string_view CsvDataKey = "Waveform Data,\r\n";
constexpr std::string_view LineEnd = ",\r\n";

// A block tag is "#", the number of digits that follow, then a byte count at two bytes a point:
// 1000 points give 2000 bytes, four digits, so "#42000".
struct ListedTag {
    bool spectrum;
    int points;
    std::string_view tag;
};
// Nine entries fill ten places. The last one is zeroed with an empty tag, which the lookup skips,
// so a time record of 0 points doesn't match it.
constexpr std::array<ListedTag, 10> ListedTags{{
    {false, 1000, "#42000"},
    {false, 10000, "#520000"},
    {false, 100000, "#6200000"},
    {false, 1000000, "#72000000"},
    {true, 999, "#41998"},
    {true, 1000, "#42000"},
    {true, 5000, "#510000"},
    {true, 50000, "#6100000"},
    {true, 500000, "#71000000"},
}};

// strtod needs a terminated string, hence the copy. Text that doesn't begin with a number gives 0.
double NumberOf(std::string_view text) { return std::strtod(std::string(text).c_str(), nullptr); }

// Math that marks the points it has no value for with a zero word.
bool MarksMissingPoints(const WaveformHeader& header) {
    return header.mathOperation == 7 || header.mathOperation == 10;
}

}  // namespace

// Writer and reader both call this, so a changed tag makes files written before it unreadable.
std::string Save_LsfBlockTag(WaveformKind kind, int points) {
    const bool spectrum = IsSpectrum(kind);
    for (const ListedTag& listed : ListedTags) {
        if (listed.spectrum == spectrum && listed.points == points && !listed.tag.empty())
            return std::string(listed.tag);
    }
    // Any other time record gets this fixed tag, whatever its length. Its digits are then no byte
    // count; the reader takes the length from the header and merely compares the tag.
    if (!spectrum) return "#71000000";
    const std::string bytes = std::to_string(2LL * points);
    // An unlisted spectrum length is worked out: 2500 points are 5000 bytes, which gives "#45000".
    return "#" + std::to_string(bytes.size()) + bytes;
}

// The first piece is the header, the data key and the tag together; a record without points ends
// there. False means that the sink refused a piece, with the earlier ones already delivered.
bool Save_FormatLsf(const WaveformRecord& record, const HeaderExtras& extras, const FileSink& sink) {
    const int points = std::clamp(record.memoryLength, 0, MaxWaveformPoints);
    std::string& text = SaveTextBuffer();
    text = Save_FormatHeader(record, extras, HeaderForm::Lsf);
    text += LsfDataKey;
    text += Save_LsfBlockTag(record.kind, points);
    if (!sink(text)) return false;
    const int chunk = Save_RecordChunkPoints(points);
    for (int start = 0; start < points; start += chunk) {
        text.clear();
        for (int point = start; point < std::min(points, start + chunk); ++point) {
            // A sample is written as its low byte and a zero byte, which Recall_DecodeLsf joins
            // again low byte first.
            text += static_cast<char>(record.samples[point] & 0xFF);
            text += '\0';
        }
        if (!sink(text)) return false;
    }
    return true;
}

std::vector<std::uint8_t> Save_EncodeLsf(const WaveformRecord& record, const HeaderExtras& extras) {
    std::vector<std::uint8_t> file;
    // The sink copies the bytes because the next piece overwrites the shared buffer. It accepts
    // every piece, so the result needs no check.
    Save_FormatLsf(record, extras, [&file](std::string_view bytes) {
        file.insert(file.end(), bytes.begin(), bytes.end());
        return true;
    });
    return file;
}

// A header fault is reported ahead of a missing data key. Until the tag and the size have been
// checked nothing is written to `out`, so a refused file leaves it as it was.
ParsedHeader Recall_DecodeLsf(std::span<const std::uint8_t> file, WaveformRecord& out) {
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    const std::size_t data = text.find(LsfDataKey);
    ParsedHeader parsed =
        Recall_ParseHeader(text.substr(0, data == std::string_view::npos ? text.size() : data), KeyStyle::Lsf);
    if (parsed.fault != HeaderFault::None) return parsed;
    const auto refuse = [&parsed] {
        parsed.fault = HeaderFault::BadValue;
        parsed.missingKey = LsfDataKey.substr(0, LsfDataKey.size() - 1);
        return parsed;
    };
    if (data == std::string_view::npos) return refuse();

    // The samples follow the tag that the writer gives the record's kind and length. A file that carries another tag
    // would be read from the wrong byte, so it is refused.
    const std::size_t points = static_cast<std::size_t>(parsed.header.memoryLength);
    const std::string tag = Save_LsfBlockTag(parsed.header.kind, parsed.header.memoryLength);
    std::size_t at = data + LsfDataKey.size();
    if (text.substr(at, tag.size()) != tag) return refuse();
    at += tag.size();
    // Bytes after the last sample are ignored; too few refuse the file.
    if (at > text.size() || text.size() - at < 2 * points) return refuse();

    static_cast<WaveformHeader&>(out) = parsed.header;
    // Clears the samples past the new length too, which would otherwise stay from the record held
    // before.
    std::ranges::fill(out.samples, 0);
    const std::uint8_t* in = file.data() + at;
    for (std::size_t point = 0; point < points; ++point) {
        out.samples[point] = static_cast<std::uint16_t>(in[2 * point] | (in[2 * point + 1] << 8));
    }
    return parsed;
}

namespace {

// The exact but slower conversion, with the same layout as the quick path of Save_AppendTime: 0
// gives "0.000000e+00,".
void AppendScientific(std::string& text, double value) {
    std::array<char, 32> digits{};
    const auto result =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::scientific, 6);
    text.append(digits.data(), result.ptr);
    text += ',';
}

}  // namespace

// Appends a time with six decimals and a comma, quickly for the usual range. `decade` carries the
// power of ten from one call to the next, as neighbouring times mostly share it. For 0.0015 the
// decade is -3, the scaled value 0.0015 * 10^9 = 1500000, and the text "1.500000e-03,".
void Save_AppendTime(std::string& text, double value, int& decade) {
    // 10^-22 .. 10^22; those from 10^0 on are exact.
    static const std::array<double, 45> Powers = [] {
        std::array<double, 45> powers{};
        for (int exponent = -22; exponent <= 22; ++exponent) {
            powers[static_cast<std::size_t>(exponent + 22)] = std::pow(10.0, exponent);
        }
        return powers;
    }();
    const auto power = [](int exponent) { return Powers[static_cast<std::size_t>(exponent + 22)]; };
    constexpr int Decimals = 6;
    int& exponent = decade;
    const double magnitude = std::abs(value);
    // Written as a negation so that NaN takes the exact path as well, along with zero and sizes
    // outside the range. The limits also keep the exponents used below inside the table.
    if (!(magnitude >= 1e-15 && magnitude < 1e6)) return AppendScientific(text, value);
    // The logarithm is taken only when the value has left the decade of the previous one.
    if (magnitude < power(exponent) || magnitude >= power(exponent + 1)) {
        exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    }
    const double scaled = magnitude * power(Decimals - exponent);
    const double whole = std::floor(scaled);
    // Near a tie, or off by a decade, only the exact conversion knows the digits.
    if (std::abs(scaled - whole - 0.5) < 1e-6 || whole < 1e6 || whole >= 1e7 - 1) return AppendScientific(text, value);
    // `whole` lies between 1000000 and 9999998 here, so rounding up still leaves seven digits.
    auto mantissa = static_cast<std::uint32_t>(scaled - whole >= 0.5 ? whole + 1 : whole);

    // The longest text takes 14 characters: sign, digit, point, six decimals, "e", its sign, two
    // digits and the comma.
    std::array<char, 16> out{};
    std::size_t size = 0;
    if (value < 0) out[size++] = '-';
    std::array<char, Decimals + 1> digits{};
    for (int place = Decimals; place >= 0; --place) {
        digits[static_cast<std::size_t>(place)] = static_cast<char>('0' + mantissa % 10);
        mantissa /= 10;
    }
    out[size++] = digits[0];
    out[size++] = '.';
    for (int place = 1; place <= Decimals; ++place) out[size++] = digits[static_cast<std::size_t>(place)];
    out[size++] = 'e';
    out[size++] = exponent < 0 ? '-' : '+';
    const int exponentSize = std::abs(exponent);
    out[size++] = static_cast<char>('0' + exponentSize / 10);
    out[size++] = static_cast<char>('0' + exponentSize % 10);
    out[size++] = ',';
    text.append(out.data(), size);
}

std::string Save_CsvHeader(const WaveformHeader& header, const HeaderExtras& extras, CsvForm form) {
    std::string text =
        Save_FormatHeader(header, extras, form == CsvForm::Fast ? HeaderForm::CsvFast : HeaderForm::CsvDetail);
    // The mode line has to stand before the data key, because Recall_DecodeCsv looks for it in the
    // text ahead of that key.
    text += form == CsvForm::Fast ? "Mode,Fast,\r\n" : "Mode,Detail,\r\n";
    text += CsvDataKey;
    return text;
}

// Prepares the text of all 256 codes once, so that writing a point is a table lookup. Zero is the
// code CentreCode + verticalPosition: Fast gives the distance from it in codes, Detail the
// distance in divisions times the scale. With a scale of 0.5, a code CodesPerDivision above zero
// reads "5.00e-01".
CsvLines Save_CsvLines(const WaveformHeader& header, CsvForm form, std::string_view valueEnd) {
    CsvLines lines{.form = form, .marksMissing = MarksMissingPoints(header)};
    const double scale = NumberOf(Save_ScaleField(header));
    for (int code = 0; code < 256; ++code) {
        const int fromZero = code - header.verticalPosition - CentreCode;
        lines.codeTexts[static_cast<std::size_t>(code)] =
            (form == CsvForm::Fast ? std::to_string(fromZero)
                                   : Format("%.2e", fromZero / static_cast<double>(CodesPerDivision) * scale)) +
            std::string(valueEnd);
    }
    if (IsSpectrum(header.kind)) {
        const double factor = header.displayStep != 0 ? header.displayStep : 1;
        // For a spectrum the step is a frequency: 1000 Hz a division with a displayStep of 2 gives
        // 1000 / 100 / 2 = 5 Hz a point.
        lines.timeStep = NumberOf(Fmt_SiTextToExponent(header.horizontalScale.view())) / 100 / factor;
        // An FFT capture sets a displayStep above 0, so this start offset concerns headers filled
        // in another way.
        if (header.displayStep == 0 && header.horizontalBase > 0) {
            lines.firstTime =
                header.horizontalBase * (NumberOf(Fmt_SiTextToExponent(header.horizontalOldScale.view())) / 100);
        }
    } else {
        lines.timeStep = Save_SamplingPeriod(header, HeaderForm::CsvDetail);
        const double position = NumberOf(Fmt_SiTextToExponent(header.horizontalPositionText.view()));
        // Point memoryLength / 2, rounded down, falls on the position. 1000 points of 1 us around
        // position 0 run from -500 us to 499 us.
        lines.firstTime = position - (header.memoryLength / 2) * lines.timeStep;
    }
    return lines;
}

// `firstPoint` is the place of codes[0] in the whole record. Each time is computed from the
// point's number instead of being added up, so pieces join without a jump and rounding errors
// don't accumulate.
void Save_AppendCsvPoints(std::string& text, const CsvLines& lines, std::span<const std::uint16_t> codes,
                          std::int64_t firstPoint) {
    static const std::string missing = "nan" + std::string(LineEnd);
    int decade = 0;
    for (std::size_t index = 0; index < codes.size(); ++index) {
        if (lines.form == CsvForm::Detail) {
            const auto point = static_cast<double>(firstPoint + static_cast<std::int64_t>(index));
            Save_AppendTime(text, lines.firstTime + point * lines.timeStep, decade);
        }
        const std::uint16_t word = codes[index];
        // The mask keeps the lookup within the 256 texts. A zero word is an ordinary code unless
        // the math operation marks missing points.
        text += lines.marksMissing && word == 0 ? missing : lines.codeTexts[word & 0xFF];
    }
}

// Empty points keep their lines, and in Detail their times, so that a line's place still tells its
// point number.
void Save_AppendCsvEmptyPoints(std::string& text, const CsvLines& lines, int count, std::int64_t firstPoint) {
    static const std::string empty = "Null" + std::string(LineEnd);
    int decade = 0;
    for (std::int64_t point = firstPoint; point < firstPoint + count; ++point) {
        if (lines.form == CsvForm::Detail)
            Save_AppendTime(text, lines.firstTime + static_cast<double>(point) * lines.timeStep, decade);
        text += empty;
    }
}

bool Save_FormatCsv(const WaveformRecord& record, const HeaderExtras& extras, CsvForm form, const CsvSink& sink) {
    const int points = std::clamp(record.memoryLength, 0, MaxWaveformPoints);
    std::string& text = SaveTextBuffer();
    text = Save_CsvHeader(record, extras, form);
    if (!sink(text, 0)) return false;

    const CsvLines lines = Save_CsvLines(record, form);
    // A roll record that has not filled the screen holds its points at the end.
    const bool filling = record.horizontalMode == WaveformTimeMode::Roll && !record.displayFull;
    // With 1000 points and a displayLastDot of 300, the first held point is 700: 700 "Null" lines
    // come before the 300 values.
    const int firstHeld = filling ? points - std::clamp(static_cast<int>(record.displayLastDot), 0, points) : 0;
    const std::span<const std::uint16_t> samples(record.samples.data(), static_cast<std::size_t>(points));

    const int chunk = Save_RecordChunkPoints(points);
    const int chunks = (points + chunk - 1) / chunk;
    for (int index = 0; index < chunks; ++index) {
        text.clear();
        const int start = index * chunk;
        const int end = std::min(points, start + chunk);
        // Splits a piece into its empty and its held part. In that example, pieces of 500 would
        // hold 500 empty points, then 200 empty ones and 300 values.
        const int point = std::clamp(firstHeld, start, end);
        Save_AppendCsvEmptyPoints(text, lines, point - start, start);
        Save_AppendCsvPoints(text, lines,
                             samples.subspan(static_cast<std::size_t>(point), static_cast<std::size_t>(end - point)),
                             point);
        if (!sink(text, Save_CsvChunkProgress(index, chunks))) return false;
    }
    return true;
}

namespace {

// The last-dot addresses are only ever lowered, so the 0 that a roll record keeps in
// waveformLastDot survives.
void ShortenRecord(WaveformRecord& record, int points) {
    const auto held = static_cast<std::uint32_t>(points);
    record.memoryLength = points;
    record.displayLastDot = std::min(record.displayLastDot, held);
    record.waveformLastDot = std::min(record.waveformLastDot, held);
}

}  // namespace

// Reads the Fast form; any other is refused under the Mode key, even when the data key is missing
// too. Once the samples are being read a refusal leaves `out` partly overwritten, so the returned
// fault decides whether it may be used.
ParsedHeader Recall_DecodeCsv(std::string_view file, WaveformRecord& out) {
    const std::size_t data = file.find(CsvDataKey);
    ParsedHeader parsed =
        Recall_ParseHeader(file.substr(0, data == std::string_view::npos ? file.size() : data), KeyStyle::Csv);
    if (parsed.fault != HeaderFault::None) return parsed;
    const auto refuse = [&parsed](std::string_view why) {
        parsed.fault = HeaderFault::BadValue;
        parsed.missingKey = why;
        return parsed;
    };
    const std::string_view head = file.substr(0, data);
    if (head.find("\nMode,Fast,\r\n") == std::string_view::npos) return refuse(Save_KeyText(HeaderKey::Mode));
    if (data == std::string_view::npos) return refuse(Save_KeyText(HeaderKey::WaveformData));

    static_cast<WaveformHeader&>(out) = parsed.header;
    std::ranges::fill(out.samples, 0);
    const int points = parsed.header.memoryLength;
    std::size_t at = data + CsvDataKey.size();
    int point = 0;
    for (; point < points; ++point) {
        const std::size_t end = file.find(LineEnd, at);
        // A last line without its line end is not counted as a point.
        if (end == std::string_view::npos) break;
        if (end - at > LongestCsvValue) return refuse(Save_KeyText(HeaderKey::WaveformData));
        const std::string_view line = file.substr(at, end - at);
        at = end + LineEnd.size();
        // The point counts but keeps the 0 from the fill above, so "nan" comes back as the zero
        // word it was written from.
        if (line == "nan" || line == "Null") continue;
        int value = 0;
        const auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        // Reverses the offset of Save_CsvLines: with a verticalPosition of 10, the value -10 is
        // CentreCode again.
        const int code = value + parsed.header.verticalPosition + CentreCode;
        if (error != std::errc{} || stop != line.data() + line.size() || code < 0 || code > MaxCode) {
            return refuse(Save_KeyText(HeaderKey::WaveformData));
        }
        out.samples[point] = static_cast<std::uint16_t>(code);
    }
    // Files of a record whose length is no whole number of the writer's pieces end before their count; the record is
    // as long as the points they hold.
    if (point < points) ShortenRecord(out, point);
    return parsed;
}
