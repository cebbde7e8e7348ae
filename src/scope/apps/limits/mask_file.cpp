/*
 * Turns the areas of a user mask into comma-ended text and back. Encoding writes the format, the
 * number of areas and then, for each area with enough points, its number, its point count and the
 * points in divisions. Decoding reads the same order through one FieldReader, whose position
 * carries over from field to field, and gives up at the first field that does not fit. It fills a
 * copy, so a bad file leaves the caller's areas as they were.
 */
#include "scope/apps/limits/mask_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "scope/storage/waveform_keys.h"

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view FormatLabel = "Format,";
constexpr std::string_view TotalLabel = "Total Area Number,";
constexpr std::string_view AreaLabel = "Area Number,";
constexpr std::string_view PointsLabel = "Points Number,";
constexpr int MostListedAreas = 9;  // what a file may claim; more than the eight that are kept
constexpr int HalfWidth = 500;
constexpr int HalfHeight = 100;
constexpr std::size_t LongestField = 39;

std::string Fixed2(double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.2f", value);
    return text.data();
}

int CountUsed(const MaskArea& area) {
    return static_cast<int>(std::ranges::count_if(area.points, [](const MaskPoint& p) { return p.used == 1; }));
}

// Reads comma-ended fields; every read of a field that has no comma before the end of the text fails.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : text_(text) {}

    // The field after the next comma: a label's value.
    std::optional<std::string_view> value() {
        // Whatever stands before the comma is skipped without being compared, so the order of the
        // fields decides their meaning, not the wording of the labels.
        const std::size_t comma = text_.find(',', at_);
        if (comma == std::string_view::npos) return std::nullopt;
        at_ = comma + 1;
        return field();
    }

    // The next field, after any line ends.
    std::optional<std::string_view> field() {
        while (at_ < text_.size() && (text_[at_] == '\r' || text_[at_] == '\n')) ++at_;
        const std::size_t comma = text_.find(',', at_);
        // A field of 39 characters passes and one of 40 fails.
        if (comma == std::string_view::npos || comma - at_ > LongestField) return std::nullopt;
        const std::string_view found = text_.substr(at_, comma - at_);
        at_ = comma + 1;
        return found;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

std::optional<int> Whole(std::optional<std::string_view> field) {
    // Three digits at most keep the sum far from overflow. Signs and blanks are refused, while
    // "008" reads as 8.
    if (!field || field->empty() || field->size() > 3) return std::nullopt;
    int value = 0;
    for (const char c : *field) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Divisions as text, to the stored unit, truncated toward zero.
std::optional<int> Stored(std::optional<std::string_view> field, double unit, int limit) {
    if (!field) return std::nullopt;
    // strtod needs a terminated string, which a view into the file does not give.
    const std::string text(*field);
    char* end = nullptr;
    const double divisions = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(divisions)) return std::nullopt;
    // A position past the limit is moved to the edge and not refused: an x of 7.00 divisions
    // becomes 500 columns.
    return Mask_TruncateToUnits(divisions, unit, limit);
}

}  // namespace

int Mask_TruncateToUnits(double divisions, double unit, int limit) {
    // Decimal input such as 0.29 lies just below its value in binary; it still means 29 hundredths.
    constexpr double DecimalSlack = 1e-6;
    const double units = divisions / unit;
    // The slack follows the sign, so it pushes away from zero: 0.29 / 0.01 comes out just under 29
    // and is kept as 29, and -0.29 as -29. Clamping before the cast keeps the value within int.
    const double clamped = std::clamp(units + std::copysign(DecimalSlack, units), -double(limit), double(limit));
    return static_cast<int>(std::trunc(clamped));
}

std::optional<std::string> Mask_EncodeFile(const MaskAreas& areas) {
    // The area lines are gathered first because the total that stands before them is known only
    // after the loop.
    std::string areaLines;
    int written = 0;
    for (int area = 0; area < MaskAreaCount; ++area) {
        const int used = CountUsed(areas[area]);
        // Skipped areas do not renumber the rest: if only area 3 qualifies, the total is 1 and its
        // line still says 3.
        if (used < MinPolygonPoints) continue;
        ++written;
        areaLines += std::string(AreaLabel) + std::to_string(area + 1) + "," + std::string(LineEnd);
        areaLines += std::string(PointsLabel) + std::to_string(used) + "," + std::string(LineEnd);
        for (const MaskPoint& point : areas[area].points) {
            // Unused points leave no gap in the file, so points 1, 3 and 4 load again as 1, 2 and
            // 3.
            if (point.used != 1) continue;
            areaLines += Fixed2(static_cast<float>(point.x) * DivisionsPerColumn) + "," +
                         Fixed2(static_cast<float>(point.y) * DivisionsPerCode) + "," + std::string(LineEnd);
        }
    }
    if (written == 0) return std::nullopt;
    return std::string(FormatLabel) + std::string(WaveformFormatTag) + "," + std::string(LineEnd) +
           std::string(TotalLabel) + std::to_string(written) + "," + std::string(LineEnd) + areaLines;
}

std::optional<MaskAreas> Mask_DecodeFile(std::string_view text, const MaskAreas& before) {
    if (text.size() > LongestMaskFile) return std::nullopt;
    FieldReader reader(text);
    const auto tag = reader.value();
    // The tag may stand anywhere within the field.
    if (!tag || tag->find(WaveformFormatTag) == std::string_view::npos) return std::nullopt;
    const auto total = Whole(reader.value());
    if (!total || *total > MostListedAreas) return std::nullopt;

    MaskAreas areas = before;
    // Only the points are cleared; anything else an area holds is carried over from the areas
    // passed in.
    for (MaskArea& area : areas) area.points = {};
    for (int listed = 0; listed < *total; ++listed) {
        const auto number = Whole(reader.value());
        if (!number || *number < 1 || *number > MaskAreaCount) return std::nullopt;
        const auto points = Whole(reader.value());
        if (!points || *points > MaskPointsPerArea) return std::nullopt;
        MaskArea& area = areas[*number - 1];
        for (int p = 0; p < *points; ++p) {
            // x and y are read in separate statements because each read moves the reader on.
            const auto x = Stored(reader.field(), DivisionsPerColumn, HalfWidth);
            const auto y = Stored(reader.field(), DivisionsPerCode, HalfHeight);
            if (!x || !y) return std::nullopt;
            area.points[p] = {.x = static_cast<std::int16_t>(*x), .y = static_cast<std::int16_t>(*y), .used = 1};
        }
    }
    return areas;
}
