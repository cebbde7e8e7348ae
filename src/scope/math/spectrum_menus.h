// The menus and setters of the spectrum view, which the remote commands share.
#pragma once

#include <string>

void Spec_RegisterMenus();

void Spec_SetCenterFrequency(float hertz);
void Spec_SetSpan(float hertz);
void Spec_SetRbw(float hertz);
// Manual keeps the RBW that was set; automatic derives it from the span.
void Spec_SetRbwMode(bool manual);
void Spec_SetTraceShown(int trace, bool on);
void Spec_SetUnit(int unit);
void Spec_SetDetector(int trace, int detector);
std::string Spec_GetRbwReadout();

// The line of the view's settings on the top row.
void Spec_DrawInfoBar();
void Spec_CloseInfoBar();
