// The axis strips round the sweep plots: gain and phase beside the Bode plot, the two quantities beside the
// impedance plot, the value axes of the complex plane and of gain over phase, and the logarithmic frequency axis.
#pragma once

#include <array>
#include <string>

#include "platform/kit/types.h"

// The colours of the two value axes: gain and the first quantity orange, phase and the second blue.
inline constexpr GrColour SweepOrange = Rgb(0xff, 0x68, 0x0d);
inline constexpr GrColour SweepBlue = Rgb(0x24, 0x1c, 0xed);

// The value of each grid line of a Bode trace (0 gain, 1 phase), from the top line 0 to the bottom line 8; line 1
// carries the unit.
std::array<std::string, 9> Fra_FormatBodeAxisLabels(int trace);
// The texts and places of the frequency labels: the decade texts of the first decade on, "Hz" (or "rad/s") on the
// first.
struct FrequencyLabel {
    int x = 0;
    std::string text;
};
std::array<FrequencyLabel, 11> Fra_FrequencyAxisLabels(int firstDecade, int widthIndex, bool angular, int& count);
std::array<FrequencyLabel, 11> Imp_FrequencyAxisLabels(int firstDecade, int widthIndex, bool angular, int& count);

void Fra_DrawGainAxisStrip(DrawableId window);
void Fra_DrawPhaseAxisStrip(DrawableId window);
void Fra_DrawFrequencyAxisStrip(DrawableId window);
void Fra_DrawComplexVerticalAxis(DrawableId window);
void Fra_DrawComplexHorizontalAxis(DrawableId window);
void Fra_DrawGainPhaseVerticalAxis(DrawableId window);
void Fra_DrawGainPhaseHorizontalAxis(DrawableId window);
void Imp_DrawY1AxisStrip(DrawableId window);
void Imp_DrawY2AxisStrip(DrawableId window);
void Imp_DrawFrequencyAxisStrip(DrawableId window);

void Sweep_RegisterAxisPainters();
