// The user's side of the math waveform: switching it on and off, its menus and knobs, its scale texts and the
// automatic choice of its scale.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "scope/math/math_settings.h"
#include "scope/ui/menu_form.h"

void Math_RegisterMenus();

void Math_SetDisplay(bool on);
// The MATH key and the remote display commands.
void Math_ToggleDisplay();
// As the math key from the math menu, with the menus left as they are.
void Math_SwitchOff();

void Math_StepPosition(int count);
// One row of the scale of the math type in force; gives the side key it redraws (the FFT menu's 4, else 5).
int Math_StepScale(int count);
void Fft_StepVertical(int count);
void Fft_StepHorizontal(int count);
// Knob step tables, by the signed knob count -16..16 at index count + FftKnobStepCentre. The FFT horizontal position's
// steps are display points added to the position.
inline constexpr int FftKnobStepCentre = 16;
inline constexpr std::array<int, 33> FftPositionKnobSteps{-100, -100, -80, -80, -70, -70, -60, -60, -50, -40, -30,
                                                          -20,  -10,  -5,  -3,  -1,  0,   1,   3,   5,   10,  20,
                                                          30,   40,   50,  60,  60,  70,  70,  80,  80,  100, 100};

// Whether the knob of the current menu moves the FFT along the frequency axis.
bool Fft_HorizontalKnobIsPosition();
// Whether the Select key of the FFT menu types in a number: its centre frequency, while the Horizontal key has the
// knob.
bool Math_FftValueEntryAllowed();
// The FFT menu's Horizontal key shows the span and centre of the transform last planned, which a new record length or
// sample rate changes as well as the knob: drawn again with the math box, while that menu is open and no calibration
// drives the inputs.
void Fft_RefreshHorizontalItem();

// Builds MathScaleText and the FFT texts; returns the length of MathScaleText.
int Math_UpdateScaleText();
// A vertical position of math in divisions: "1.48Div".
std::string Math_PositionText(int points);
// The math waveform's position ("%.2fDiv") and its unit per division (of dual math or of the formula, as the math
// type is), on the value fields of their keys of the math menus. The formula's unit is drawn in the system's fixed
// font.
struct MenuCanvas;
struct MenuValueSpot;
void Math_PaintPositionItem(const MenuCanvas& key, const MenuValueSpot& at);
void Math_PaintScaleItem(const MenuCanvas& key, const MenuValueSpot& at);

// The two values of the FFT menu's Vertical key: the scale "%s%s/div" and the position, the one that the knob changes
// on its field. The key's painter draws the value of choice `value` (0 scale, 1 position).
void Fft_PaintScaleItem(const MenuCanvas& key, const MenuValueSpot& at);
void Fft_PaintPositionItem(const MenuCanvas& key, const MenuValueSpot& at);
void Fft_PaintVerticalItem(const MenuCanvas& key, const MenuValueSpot& at, int value);
std::string Math_ScaleValueText();
// The text of a row of the plus/minus or of the multiply/divide scale, without unit: "2m", "500", "1k", "2p".
std::string Math_ScaleRowText(bool multiplyDivide, int row);

// Chooses the math scale again for the sources; per dual operator the scale the user last had is kept. `value` passes
// through, so that a setter can end with the rescale and still return its own result.
int Math_RescaleByMode(int value = 0);
inline std::array<std::int8_t, 4> MathDualScaleMemory{-1, -1, -1, -1};

// Setters shared with the remote commands. Each applies the change.
void Math_SetType(int type);  // MathType
void Math_SetDualOperator(int op);
void Math_SetDualSource(int which, int source);  // which 0 or 1; a TraceSource 0..7
void Math_SetFftSource(int source);
void Math_SetFftWindow(int window);

// The painters of the rows of the math lists, each drawing entry `entry` in its row of the open list: the sources
// (the model's channels, then the references), the units of the FFT and the windows of the FFT and the spectrum.
void Math_PaintListEntry(const MenuCanvas& row, int entry);
void Math_DrawUnitEntry(const MenuCanvas& row, int entry);
void Math_DrawWindowEntry(const MenuCanvas& row, int entry);
// The list of the windows, Hanning, Rectangular, Hamming and Blackman, for every menu that chooses one.
MenuList Math_WindowList(Dynamic<int> index, std::function<void(int row)> choose);
void Math_SetFftUnit(int unit);
// The FFT's linear unit: its source's, or "?" for an edit function whose unit is not a plain one.
const char* Math_FftLinearUnit();
void Math_SetPosition(int points);
void Math_SetScaleIndex(int index);                   // of the current type and unit
void Math_SetScaleIndexOf(MathType type, int index);  // of the FFT in its current unit, or of the dual or formula
void Math_ApplySettings();
