// The results of the external protocol decoder, which writes its annotations to a JSON file, as a bus's decode line.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "scope/bus/decode_result.h"

inline constexpr std::string_view DecoderResultsPath = "/home/dso/Disk/decode.json";
inline constexpr std::size_t MaxAnnotationText = 19;  // characters of an annotation's value text

// The external decoder application's state, as its remote flag sets it.
enum class DecoderAppState : std::uint8_t { Off = 0, NewResults = 1, Imported = 2 };
inline std::atomic<DecoderAppState> DecoderApp{DecoderAppState::Off};

// Fills line 0 of `result` from the text of a results file: an array of {"ss", "es", "content": [_, text]}. Elements
// that lack a member, or whose samples lie outside [0, length), are skipped. Returns false when the text is no array.
bool Bus_ParseDecodeJson(std::string_view text, int length, BusDecodeResult& result);

// The decoder of a bus of the external decoder's type: imports the file when the application has written new results,
// else keeps the bus's last results.
void Bus_ImportDecoderResults(int bus, BusDecodeResult& result);
