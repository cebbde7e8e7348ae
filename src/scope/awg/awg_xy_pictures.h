// The XY pictures of the generator: pairs of arbitrary waveforms, X on output 1 and Y on output 2, that draw a
// picture in the XY view; the project makes the files, and the demonstration chooses a pair by its mode and the date.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scope/awg/awg_wave_files.h"

inline constexpr const char* AwgXyFolder = "/home/dso/XYAWG";
inline constexpr int AwgXyPictureCount = 11;
inline constexpr int AwgXyPoints = 4000;
inline constexpr int AwgMakerPicture = 9;  // the maker's own picture, of mode 2 on an ordinary day

// The file of output k (0 or 1) of picture i, below the XY folder: "XYAWG1_g1.UAW", "0214/g2.UAW", "ODM/g1.UAW".
std::string Awg_XyPictureFile(int picture, int output);
// The two waveforms of a picture, as the project writes them.
std::pair<AwgWaveFile, AwgWaveFile> Awg_XyPictureWaves(int picture);

bool Awg_IsPictureDay(int month, int day);
// The picture that a mode (1 or 2) shows on a date for a manufacturer; nothing for another mode.
std::optional<int> Awg_XyPictureFor(int mode, int month, int day, std::string_view manufacturer);
