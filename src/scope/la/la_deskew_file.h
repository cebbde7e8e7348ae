// LA_Deskew.dat and LA_Deskew_Offset.dat: the module's text, its version, the coarse and fine delays of six trigger
// kinds at 24 timebases, and a checksum over them.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr int DeskewKinds = 6;
inline constexpr int DeskewTimebases = 24;
inline constexpr int DeskewGroups = 2;  // D0-D7 and D8-D15
inline constexpr std::size_t DeskewTextBytes = 20;

// Byte offsets in either file.
inline constexpr std::size_t DeskewVersionAt = DeskewTextBytes;
inline constexpr std::size_t DeskewCoarseAt = DeskewVersionAt + 2;
inline constexpr std::size_t DeskewCoarseBytes = DeskewKinds * DeskewGroups * DeskewTimebases * 2;
inline constexpr std::size_t DeskewFineAt = DeskewCoarseAt + DeskewCoarseBytes;
inline constexpr std::size_t DeskewFineBytes = DeskewKinds * 16 * DeskewTimebases;
inline constexpr std::size_t DeskewFlagAt = DeskewFineAt + DeskewFineBytes;
inline constexpr std::size_t DeskewFormatAt = DeskewFlagAt + 2;
inline constexpr std::size_t DeskewChecksumAt = DeskewFormatAt + 8;
inline constexpr std::size_t DeskewFileBytes = DeskewChecksumAt + 2;
static_assert(DeskewFileBytes == 2914);

// The 16-bit sum of a file's text bytes and fine delays as signed bytes, and its version and coarse delays as words.
std::uint16_t La_DeskewChecksum(std::span<const std::uint8_t, DeskewFileBytes> file);

// The trigger kinds that have tables of their own.
enum class DeskewKind : std::uint8_t { Edge, PulseWidth, Bus, Logic, EdgeSelf, PulseWidthSelf };

// The delays of one kind at timebase index t, as both files hold them: the coarse delay of group g, and the fine
// delay of channel c, each plus its offset.
struct DeskewDelays {
    int coarse = 0;
    std::array<int, 16> fine{};
};
DeskewDelays La_DeskewDelaysOf(std::span<const std::uint8_t, DeskewFileBytes> tables,
                               std::span<const std::uint8_t, DeskewFileBytes> offsets, DeskewKind kind, int t);

// The coarse delay of group g of a kind at timebase index t, as the file holds it.
int La_DeskewCoarse(std::span<const std::uint8_t, DeskewFileBytes> file, DeskewKind kind, int group, int t);

// The module's version at the time of its deskew calibration; 0: none was made.
int La_DeskewVersion(std::span<const std::uint8_t, DeskewFileBytes> file);
// The probe's channels that the calibration was made with, from the format word: 8, 16, or 0 for none.
int La_DeskewChannels(std::span<const std::uint8_t, DeskewFileBytes> file);

// Set while the deskew calibration measures: the module then takes the delays that the calibration tries, which
// start at none, whatever the tables hold.
inline std::atomic<bool> LaDeskewRunning{false};
// Written by the calibration on the UI thread before each acquisition that it asks for.
inline DeskewDelays LaDeskewTrial{};

// The probe's channels of the deskew calibration in force, from LA_Deskew.dat: 8, 16, or 0 for none.
inline int LaDeskewChannelCount = 0;
void La_UpdateDeskewChannelCount();
// The deskew offsets of a module configuration that another has replaced.
bool La_RemoveDeskewOffsetFile();
