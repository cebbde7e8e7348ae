// The mask file (.MSK): the user mask's areas as lines of comma-ended fields, CR LF after each line.
//
//     Format,5.0K,
//     Total Area Number,1,
//     Area Number,1,
//     Points Number,3,
//     -2.00,1.00,
//     ...
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "scope/apps/limits/mask_limits.h"

using MaskAreas = std::array<MaskArea, MaskAreaCount>;

// The areas of three or more used points, in area order; nothing when none has that many.
std::optional<std::string> Mask_EncodeFile(const MaskAreas& areas);

// The areas of the file: each listed area's points in its first slots, the other slots and areas empty. Nothing for a
// foreign, damaged or truncated file.
std::optional<MaskAreas> Mask_DecodeFile(std::string_view text, const MaskAreas& before);

// A stored x is a hundredth of a division, a stored y a code (1/25 of a division).
inline constexpr double DivisionsPerColumn = 0.01;
inline constexpr double DivisionsPerCode = 0.04;
// Divisions to stored units, truncated toward zero and limited to -limit..limit.
int Mask_TruncateToUnits(double divisions, double unit, int limit);

// The largest mask file there can be, and a little room; longer files are not mask files.
inline constexpr std::size_t LongestMaskFile = 4096;
