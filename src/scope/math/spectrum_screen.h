// The spectrum view on the screen: the traces in their colours and paint order, drawn once a UI turn from their
// newest screen codes, and the channel label of the split view. UI thread only.
#pragma once

#include <array>
#include <cstdint>

#include "platform/board/display_registers.h"
#include "platform/kit/types.h"
#include "scope/display/interface_colours.h"
#include "scope/math/spectrum_settings.h"

// The colour of each trace: normal, max hold, min hold, average.
inline std::array<GrColour, SpectrumTraceCount> SpecTracePalette{Colour::Spectrum, Colour::Amber, Colour::Amber,
                                                                 Rgb(249, 230, 216)};

// The colours that the max-hold and min-hold traces can be given together, and the one chosen.
inline constexpr std::array<GrColour, 3> SpecTraceColors{Colour::Amber, Rgb(240, 252, 120), Rgb(120, 252, 232)};
inline std::uint32_t SpecColorChoice = 0;

// The palette slots that Spec_SetPaletteEntry writes.
enum class SpecPaletteSlot : std::uint32_t { MaxHold = 1, MinHold = 2 };

void Spec_SetPaletteEntry(std::uint32_t slot, GrColour colour);
// Gives the max-hold and min-hold traces colour n (mod 3) of SpecTraceColors; 2, the entries written.
int Spec_SetTraceColors(std::uint32_t n);

// In the spectrum view with at least one trace switched on.
bool Spec_IsViewShown();

// The shown traces with the selected one last, so that it is drawn on top; the count.
int Spec_PaintOrder(std::array<std::uint8_t, SpectrumTraceCount>& order);

// How a trace's codes are spread over the window's columns: from its first evaluated point, at the column that point
// stands on. Points before it (below 0 Hz) hold no value of this pass and are not drawn.
WindowGeometry Spec_TraceGeometry(std::uint32_t firstPoint);

// Asks the next service to clear the waveform windows instead of drawing: the view has changed.
void Spec_RequestScreenRefresh();

// Copies the new screen codes of the shown traces and draws them all; once a UI turn.
void Spec_ServiceScreen();

// The channel, scale and unit of the split view's waveform window.
void Spec_DrawChannelLabel();
void Spec_DestroyChannelLabel();
