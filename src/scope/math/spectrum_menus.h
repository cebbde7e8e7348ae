// The menus and setters of the spectrum view, which the remote commands share.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct SpectrumSettingsRecord;

void Spec_RegisterMenus();

// Whether the trace chosen on the first key of the view's save menu holds nothing to save: that trace is off, or,
// for all that are shown, every one is. Only the Save key is greyed then; the trace key stays free, so that another
// trace can be chosen.
bool Save_LaSourceEmpty();
// The VARIABLE knob of the view's save menu, over its open trace list.
void Save_SpectrumMenuKnob(int count);
// The painter of the rows of that list: trace `entry`, or all that are shown, in its row of the open list.
struct MenuCanvas;
void Save_DrawOtherSourceEntry(const MenuCanvas& row, int entry);
// The values of the save menu's keys: the chosen trace on key 1, the name that its file takes on key 3.
struct MenuValueSpot;
void Save_DrawLaSaveWaveformValue(const MenuCanvas& canvas, const MenuValueSpot& at, int key);

// The value entry of the span, whose last preset is the full span.
struct ValueEntryRecord;
ValueEntryRecord& Spec_SpanEntry();
// The keys of the open menu that show a value of the grid show it again: the centre, span, start, stop and RBW.
void Spec_RefreshGridEntries();
// Their value entries take the centre, span, start, stop and RBW that the settings hold, as the view opens.
void Spec_CopyGridToEntries();

// Hands the settings to the acquisition thread; with SpecPlanAgain in `bits` the sampling is planned again first.
// False when the timebase refused the plan.
bool Spec_ApplySettings(std::uint8_t bits);
// Starts the holds and the average afresh.
void Spec_ResetTraces();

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

// The limits of the grid's frequencies at the current sample rate, in hertz. The start may lie below 0 Hz and the
// stop above the highest frequency: those points are not evaluated.
struct SpecRange {
    float min = 0, max = 0;
};
SpecRange Spec_CenterRange();
SpecRange Spec_SpanRange();
SpecRange Spec_StartRange();
SpecRange Spec_StopRange();
SpecRange Spec_RbwRange();

// The frequency of the peak last picked in the peak search, 0 before one is; in hertz.
inline float SpecMarkerFrequency = 0;
// Moves the centre to the picked peak: 4 when it moved, 0 when there is no peak or the centre is already there.
int Spec_CenterOnFrequency();

// The setters edit the grid and the settings record they are given (SpectrumSettings), and leave applying them to their
// caller (Spec_ApplySettings with SpecPlanAgain), so that a change of several values is handed over once. They limit
// what they are given and keep the band's start and stop about its centre. Those that fit the RBW to the band again
// give the result of that fit, as Spec_SetRbwValue does: 0, or 1 or 2 where the RBW reached the end of the decimation.
void Spec_SetCenterFrequency(SpectrumSettingsRecord& settings, float hertz);
int Spec_SetSpan(SpectrumSettingsRecord& settings, float hertz);
// Moves one end of the band and keeps the other, unless the span reaches a limit; an automatic RBW follows the span.
int Spec_SetStartFrequency(SpectrumSettingsRecord& settings, float hertz);
int Spec_SetStopFrequency(SpectrumSettingsRecord& settings, float hertz);
int Spec_SetRbw(SpectrumSettingsRecord& settings, float hertz);
// An RBW asked for from outside the RBW menu: the RBW becomes manual, so that it stands over the span's ratio; the
// settings are applied.
void Spec_SetManualRbw(float hertz);
// The knob of the span/RBW ratio while the RBW is automatic: one ratio a turn, a positive count to the wider RBW.
void Spec_KnobRbwRatio(int count);
// The knob on the RBW key (2) of the RBW menu: the RBW a step of the grid's decimation finer (a positive count) or
// wider; at an end the limit message is noted. Other keys: nothing.
void Spec_KnobRbw(int count, int key);
// A knob step of frequency key 1..4: centre, span, start or stop.
void Spec_KnobFrequency(int count, int key);
void Spec_SetWindow(int window);
// Manual keeps the RBW that was set; automatic derives it from the span. The caller applies the settings.
void Spec_SetRbwMode(SpectrumSettingsRecord& settings, bool manual);
// Stores whether a trace is shown and puts it into the edited state; the caller applies the settings.
void Spec_SetTraceShown(SpectrumSettingsRecord& settings, int trace, bool on);
// The knob steps of the view's scale (one row) and vertical position (in points), applied as the knob settles.
void Spec_StepScale(int count);
void Spec_StepPosition(int points);
// The view's unit per division in its own unit: "10dB", "500mV".
std::string Spec_ScaleText();
// Shows or hides a trace from outside the trace menu; a trace shown becomes the selected one.
void Spec_ShowTrace(int trace, bool on);
// Trace key 1..4: selects a shown trace, shows a hidden one, and hides the selected one, whereupon the first trace
// still shown is selected.
void Spec_SelectTrace(int key);
void Spec_SetUnit(int unit);
// 0 automatic detectors, 1 the user's; other modes change nothing.
void Spec_SetDetectionMode(SpectrumSettingsRecord& settings, int mode);
void Spec_SetDetector(int trace, int detector);
// The RBW shown to the user, in Hz; `enbw` (when given) receives its noise bandwidth under the window.
float Spec_GetRbwReadout(const SpectrumSettingsRecord& settings, float* enbw = nullptr);
// The same as text with its unit.
std::string Spec_RbwText();

// The line of the view's settings on the top row.
void Spec_DrawInfoBar();
void Spec_CloseInfoBar();
