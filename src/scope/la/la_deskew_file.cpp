/*
 * Reads the byte image of a deskew file at fixed offsets, low byte first, and turns a kind,
 * channel or group and timebase into delays. The effective delay is the table's entry plus the
 * entry at the same place in the offsets image. The lookups work on images passed in; only the
 * cached channel count comes from the shared LaDeskewData.
 */
#include "scope/la/la_deskew_file.h"

#include <algorithm>

#include "platform/files.h"
#include "scope/calibration/cal_tables.h"

namespace {

constexpr int FineChannels = 16;
constexpr std::uint16_t FormatMark = 12, WideProbeBit = 0x8000;

std::int16_t WordAt(std::span<const std::uint8_t, DeskewFileBytes> file, std::size_t at) {
    return static_cast<std::int16_t>(file[at] | file[at + 1] << 8);
}

// Rows run by kind, then group, then timebase: kind 1, group 1, t 5 is entry (1 * 2 + 1) * 24 + 5
// = 77, at byte 22 + 154 = 176. Callers clamp the indices, since nothing is checked here.
int CoarseAt(std::span<const std::uint8_t, DeskewFileBytes> file, DeskewKind kind, int group, int t) {
    const std::size_t index = (static_cast<std::size_t>(kind) * DeskewGroups + group) * DeskewTimebases + t;
    return WordAt(file, DeskewCoarseAt + 2 * index);
}

int FineAt(std::span<const std::uint8_t, DeskewFileBytes> file, DeskewKind kind, int channel, int t) {
    const std::size_t index = (static_cast<std::size_t>(kind) * FineChannels + channel) * DeskewTimebases + t;
    return static_cast<std::int8_t>(file[DeskewFineAt + index]);
}

}  // namespace

std::uint16_t La_DeskewChecksum(std::span<const std::uint8_t, DeskewFileBytes> file) {
    std::uint16_t sum = 0;
    const auto add = [&sum](int value) { sum = static_cast<std::uint16_t>(sum + value); };
    const auto word = [&file](std::size_t at) { return static_cast<std::int16_t>(file[at] | file[at + 1] << 8); };
    // Bytes are sign-extended, so 0xFF takes 1 off the sum instead of adding 255; the sum wraps at
    // 16 bits.
    for (std::size_t i = 0; i < DeskewTextBytes; ++i) add(static_cast<std::int8_t>(file[i]));
    add(word(DeskewVersionAt));
    for (std::size_t at = DeskewCoarseAt; at < DeskewFineAt; at += 2) add(word(at));
    for (std::size_t at = DeskewFineAt; at < DeskewFlagAt; ++at) add(static_cast<std::int8_t>(file[at]));
    return sum;
}

DeskewDelays La_DeskewDelaysOf(std::span<const std::uint8_t, DeskewFileBytes> tables,
                               std::span<const std::uint8_t, DeskewFileBytes> offsets, DeskewKind kind, int t) {
    DeskewDelays delays;
    // An index past 23 would otherwise read the next row, another group's or channel's delays.
    t = std::clamp(t, 0, DeskewTimebases - 1);
    // Both groups are programmed through the one coarse register, with the first group's value.
    delays.coarse = static_cast<std::int16_t>(CoarseAt(tables, kind, 0, t) + CoarseAt(offsets, kind, 0, t));
    for (int channel = 0; channel < FineChannels; ++channel)
        delays.fine[channel] =
            static_cast<std::int8_t>(FineAt(tables, kind, channel, t) + FineAt(offsets, kind, channel, t));
    return delays;
}

int La_DeskewCoarse(std::span<const std::uint8_t, DeskewFileBytes> file, DeskewKind kind, int group, int t) {
    return CoarseAt(file, kind, std::clamp(group, 0, DeskewGroups - 1), std::clamp(t, 0, DeskewTimebases - 1));
}

int La_DeskewVersion(std::span<const std::uint8_t, DeskewFileBytes> file) {
    return static_cast<std::uint16_t>(WordAt(file, DeskewVersionAt));
}

int La_DeskewChannels(std::span<const std::uint8_t, DeskewFileBytes> file) {
    const auto format = static_cast<std::uint16_t>(WordAt(file, DeskewFormatAt));
    // 0x800C gives 16 and 0x000C gives 8; a zeroed word gives 0.
    if ((format & ~WideProbeBit) != FormatMark) return 0;
    return format & WideProbeBit ? 16 : 8;
}

// The count is a copy, so it has to be refreshed whenever LaDeskewData changes.
void La_UpdateDeskewChannelCount() { LaDeskewChannelCount = La_DeskewChannels(LaDeskewData); }

// Only the file goes; the offsets held in memory stay.
bool La_RemoveDeskewOffsetFile() { return platform::RemoveFile("/home/dso/LA_Deskew_Offset.dat"); }
