// The request word of a value-entry pop-up: what the pop-up's service does to it in the next UI turn.
#pragma once

#include <cstdint>

#include "base/flags.h"

// A close clears the other steps.
enum class PopupStep : std::uint8_t { Close = 0x1, Create = 0x2, NoStep = 0x4, Draw = 0x8 };
using PopupRequest = Flags<PopupStep>;

// Everything an opening asks for: the window made, then its contents drawn.
inline constexpr PopupRequest PopupOpening = PopupStep::Create | PopupStep::NoStep | PopupStep::Draw;
