// The menus and setters of the spectrum view, which the remote commands share.
#pragma once

#include <array>
#include <cstdint>
#include <string>

void Spec_RegisterMenus();

// Hands the settings to the acquisition thread; with SpecPlanAgain in `bits` the sampling is planned again first.
// False when the timebase refused the plan.
bool Spec_ApplySettings(std::uint8_t bits);
// What a knob turn on a stopped instrument put off.
void Spec_ApplyDeferredSettings();
// Starts the holds and the average afresh.
void Spec_ResetTraces();
// On entering the view: the trace colours, and a selected trace that is shown.
void Spec_ShowStoredTraces();

// The pending notice of the spectrum setters, shown once a UI turn.
enum class SpecLimit : std::uint32_t {
    None = 0,
    RbwNotice = 2,  // the record cannot reach the RBW
    RbwUpper = 3,
    RbwLower = 4,
    RaisedCentre = 5,   // 5..8: centre, span, start, stop were raised to their lowest
    LoweredCentre = 9,  // 9..12: lowered to their highest
};
inline SpecLimit SpecLimitCode = SpecLimit::None;
void Spec_ShowLimitMessage();

void Spec_SetCenterFrequency(float hertz);
void Spec_SetSpan(float hertz);
void Spec_SetRbw(float hertz);
// Manual keeps the RBW that was set; automatic derives it from the span.
void Spec_SetRbwMode(bool manual);
void Spec_SetTraceShown(int trace, bool on);
// Trace key 1..4: selects a shown trace, shows a hidden one, and hides the selected one, whereupon the first trace
// still shown is selected.
void Spec_SelectTrace(int key);
void Spec_SetUnit(int unit);
// 0 automatic detectors, 1 the user's; other modes change nothing.
void Spec_SetDetectionMode(int mode);
void Spec_SetDetector(int trace, int detector);
std::string Spec_GetRbwReadout();

// The labels of the spectrum window: its start and stop frequencies, and the level of each grid line from the top.
struct SpecScaleTexts {
    std::string start, stop;
    std::array<std::string, 8> grid;
};
SpecScaleTexts Spec_ScaleTexts();

// The line of the view's settings on the top row.
void Spec_DrawInfoBar();
void Spec_CloseInfoBar();
