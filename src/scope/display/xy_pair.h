// The pair of sources that the XY display plots. The two of a pair are switched on and off together.
#pragma once

#include <array>
#include <cstdint>

#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_settings.h"

// The X and the Y source of a pair other than None.
constexpr std::array<TraceSource, 2> XySources(XyPair pair) {
    const int first = 2 * (static_cast<int>(pair) - static_cast<int>(XyPair::Ch12));
    return {static_cast<TraceSource>(first), static_cast<TraceSource>(first + 1)};
}

// The cursor source that measures a pair: XyNone for none.
CursorSource Disp_XyCursorSource(XyPair pair);

// What was switched: a channel (index 0..3) or a reference (index 1..4).
enum class XySourceKind : std::uint8_t { Channel = 0, Reference = 1 };

// In XY mode, after a channel or a reference was switched: switches its partner too and makes them the pair.
void Disp_SelectXyPair(XySourceKind kind, int index, bool on);

// Make the pair current and switch both its sources on or off. A pair switched off is replaced by the first complete
// one at once.
void Disp_SetXyPairCh12(bool on);
void Disp_SetXyPairCh34(bool on);
void Disp_SetXyPairRef12(bool on);
void Disp_SetXyPairRef34(bool on);

// Chooses the first pair whose sources are both on, and points the cursors at it.
void Disp_SelectFirstXyPair();

// When the pair is incomplete, completes every pair of which one source is on and chooses the first.
void Disp_EnsureXyPair();
