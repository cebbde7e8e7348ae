// The files of an application package: which are kept scrambled inside the archive, and the scramble itself, which
// the packaging tool and the installer share. The scramble only keeps a package's script and texts from being edited
// by hand in the archive; it is no protection.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// The endings of the scrambled files, in the order in which the installer restores them.
inline constexpr std::array<std::string_view, 4> PackageScrambledEndings{"dll", "dat", "txt", "inf"};
// A package's Lua script travels as <base>.dll and becomes <base>.lua again.
inline constexpr std::string_view PackageScriptEnding = "dll";

// Its own inverse: applying it twice gives the bytes back.
inline void Fm_ScramblePackageBytes(std::span<std::uint8_t> bytes) {
    constexpr std::string_view Key = "dso-package";
    constexpr std::uint8_t Step = 0x3B;
    std::uint8_t mix = 0xA5;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        bytes[at] ^= static_cast<std::uint8_t>(Key[at % Key.size()] ^ mix);
        mix = static_cast<std::uint8_t>(mix + Step);
    }
}

// Restores every file of the folder that ends in ".<ending>". False when one cannot be read or written.
bool Fm_RestorePackageFiles(std::string_view folder, std::string_view ending);

// Asks for the restart after an install or a removal: the USB stick is unmounted, the restart request shown, and the
// UI stops for good. The instrument still switches off as usual.
[[noreturn]] void Fm_UnmountAndHalt();
