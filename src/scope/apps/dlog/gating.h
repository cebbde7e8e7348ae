// Gating of the histogram view: a band around one of the histogram item's values, picked by its rank among the valid
// values in ascending order, with the share of the valid samples inside it. The arithmetic takes values and returns
// values; the panel, its knob steps and the live value of the split histogram view stand beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "scope/seams/app_view_hooks.h"
#include "scope/seams/dlog_hooks.h"

// How wide the band is: relative to the centre's magnitude in tenths of a percent, or a half width in the item's unit.
struct DlogGateWidth {
    bool byValue = false;
    std::int16_t permille = 0;
    float value = 0;
};

struct DlogGateBand {
    float low = 0;
    float high = 0;
};
DlogGateBand Dlog_GateBand(float centre, DlogGateWidth width);

// The band on the panel's 600 columns over [lower, upper]: its first column and width, cut at the edges and at least
// one column wide, and the column of the centre mark. A range of no width puts the centre in the middle.
struct DlogGatePixels {
    int left = 0;
    int width = 1;
    int marker = 0;
};
DlogGatePixels Dlog_GatePixels(float centre, float lower, float upper, DlogGateWidth width);

// The knob step of an absolute half width for a range of `perPixel` a column: the largest power of ten from 1e9 down
// to 1e-9 that it exceeds, or the value itself below that.
float Dlog_GateStepFor(float perPixel);
float Dlog_GateValueStep();

// The relative half width after a knob count: tenths of a percent, faster the quicker the turn, within 0..1000.
std::int16_t Dlog_StepGatePermille(std::int16_t permille, int count);

// The histogram item's published values, sorted ascending; invalid ones sort as 0 among them.
void Dlog_PrepareHistogramBuffer();
int Dlog_FirstValidHistogramIndex();  // -1 when no value is valid
// Its valid values alone, in the same order: the ones that the gate ranks and counts.
std::span<const float> Dlog_SortedValidValues();

// The value at rank `gateIndex` among the valid ones; none without a valid value.
std::optional<float> Dlog_GateCentre(std::span<const float> sortedValid, std::int32_t gateIndex);

// The three texts of the panel: low limit, high limit, inside share; "?" without a valid range or value.
struct DlogGatingTexts {
    std::string low = "?";
    std::string high = "?";
    std::string inside = "?";
};
DlogGatingTexts Dlog_ComputeGating();

// The panel of the full-screen histogram while gating is on, and the windows round the app views.
void Dlog_DrawGatingPanel();
void Dlog_DestroyGatingPanel();
void Dlog_HideGatingPanel();
// Draws or destroys the panel after a repaint of the plot, by the view and the gating switch.
void Dlog_RefreshGatingPanel();

// The live value of the histogram item in the split histogram view, while recording.
void Dlog_DrawHistLiveValue();
void Dlog_DestroyHistLiveValue();

// The knobs of the gate: its rank by one a turn, and its width.
void Dlog_StepGatePosition(int count);
void Dlog_StepGateWidth(int count);
// The second press of the width key switches between a relative and an absolute half width.
void Dlog_GateWidthKey();
std::string Dlog_GateCentreText();
std::string Dlog_GateWidthText();

void AppView_DestroyWindows();
