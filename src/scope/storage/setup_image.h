// The setup image: every settings record, byte for byte, behind a 12-byte header. Setup files hold it as it is.
//
//   0  checksum      the negated sum of the bytes from 8 on
//   4  check word    "005K"
//   8  run state     bit 0 stopped; bits 8..15 the stopped windows of the split layouts
//  12  the blocks, then 40 zero bytes
//
// All of it is little-endian. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "scope/storage/setup_blocks.h"

// Zero bytes behind the blocks that files hold and the checksum covers: the registry's used length counts them.
inline constexpr std::size_t SetupTrailerSize = 40;
// The bytes of the image that a setup file and the settings backup hold, and that the checksum covers.
inline constexpr std::size_t SetupUsedLength = SetupHeaderSize + SetupBlockBytes + SetupTrailerSize;

// Room for every block the registry may lay out; the bytes beyond the used length stay zero.
using SetupImage = std::array<std::uint8_t, SetupImageCapacity>;

// The used length of the image: what is written, read and summed.
inline std::span<std::uint8_t, SetupUsedLength> Setup_UsedBytes(SetupImage& image) {
    return std::span(image).first<SetupUsedLength>();
}
inline std::span<const std::uint8_t, SetupUsedLength> Setup_UsedBytes(const SetupImage& image) {
    return std::span(image).first<SetupUsedLength>();
}

// Copies every settings record, in the order of registration, between the records in force and an image.
enum class SetupPack { IntoRecords, IntoImage };
void Hw_PackSetupBlocks(SetupPack direction, SetupImage& image);

// Zeroes the whole image, the unused room behind the blocks too; every pack and every load starts from it.
void Setup_ClearImage(SetupImage& image);

// The settings in force, with the header filled in.
SetupImage Setup_PackImage();

// The sum that the checksum is made of: the used bytes from the run state on.
std::uint32_t Setup_SumImage(const SetupImage& image);

enum class ChecksumStep { Store, Verify };
// Store writes the checksum word, and returns true. Verify returns whether it is right; an image of zeros is refused
// although its sum would fit.
bool Setup_ImageChecksum(SetupImage& image, ChecksumStep step);

// Copies the image into the settings records and the run state, unchecked: Setup_ApplyAll must follow. False, with
// nothing changed, when the check word is wrong.
[[nodiscard]] bool Setup_UnpackImage(const SetupImage& image);

// Gives every record its factory image, with none of the default setup's adjustments.
void Setup_LoadDefaultBlocks();

// The same, and the acquisition is marked as running.
void Setup_UnpackDefaults();
