// The meter's calibration point by point: the points of each function with their labels, ranges and calibrator
// outputs; the set-up of the chip for a point; the hand calibration, which averages the point's raw results; and
// the hand tune, which trims the shown reading to the calibrator's output and takes that as the point's gain.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/types.h"
#include "scope/dmm/dmm_state.h"

enum class CalPointKind : std::uint8_t { Zero, Gain, Continuity, None };

struct CalPointInfo {
    std::string label;
    int range = 1;
    std::vector<std::string> commands;  // before "OPER"
    int decimals = 0;
    double textScale = 1;  // reading to the unit of the text
    CalPointKind kind = CalPointKind::None;
    double value = 0;  // of a gain point: the reading in the range's unit at the calibrator's output
};

// The points of the current function; 0 for diode, continuity and temperature.
int Dmm_CalPointCount();
// Point `point` of `function`; kind None with no commands outside the lists.
CalPointInfo Dmm_CalPointOf(DmmFunction function, int point);
// The label of a point of the current function; the text stays as it was outside the lists.
void Dmm_CalPointLabel(int point, std::string& text);
// The current point's output on the calibrator, then operate.
void Dmm_CalOutputPoint();
// The reading into readingText with the point's decimals, without a unit.
void Dmm_CalFormatReading();

// Clears hold, min/max and the fixed range, restarts the chip and sets it up for the current point's range.
void Dmm_SetupCalPoint();
// The current point from the current reading (with the hand-tune offset): a zero point stores the zero, a gain point
// the gain that makes the next reading read this one. False, with nothing stored, where no constant follows.
bool Dmm_CalibrateCurrentPoint();
// The keys that the hand calibration fills in the calibration menu, from the top.
namespace DmmCalKey {
inline constexpr int HandCal = 2, CalibratorMode = 3;
}
// The first two keys of the point menus, and the keys of the hand-tune menu.
namespace CalPointKey {
inline constexpr int Function = 1, Point = 2;
}
// The calibrator mode's key that starts the hand calibration of the point.
namespace CalibratorModeKey {
inline constexpr int SetHandCal = 3;
}
namespace HandTuneKey {
inline constexpr int Step = 1, Plus = 2, Minus = 3, SaveOffset = 4, Exit = 5;
}

// The Function and Point keys of the point menus.
void Dmm_CalPointMenuKey(int key);
// The keys of the hand-tune menu: Plus and Minus move the offset by the step, SaveOffset calibrates the point with it.
void Dmm_HandTuneKey(int key);

// Hand calibration of the current point: the calibrator outputs it, the raw results are averaged, the constant is
// stored and the file written. False when the calibrator is not there.
bool Dmm_HandCalStart();
void Dmm_HandCalStop();
// Leaving the calibration pages: the point menus' calibrator is put in standby at 0 V and handed back.
void Dmm_HandCalClose();
// One step of the running hand calibration, or one trimmed reading of the hand tune; each UI turn.
void Dmm_HandCalService();
// One averaging step of the selected point; once the average is complete its constant is stored and saved, and the
// calibration stops.
void Dmm_HandCalStep();
bool Dmm_HandCalRunning();
bool Dmm_HandTuneActive();
int Dmm_HandTuneStepIndex();

void Dmm_RegisterHandCalMenus();

// The values of the hand-tune run menu's keys (`key` 1..5) on their fields: the tuning step of key 1.
struct MenuCanvas;
struct MenuValueSpot;
void Dmm_HandTuneDrawItem(const MenuCanvas& canvas, const MenuValueSpot& at, int key);
// The name of calibration point `step` of the function in force, on its value field at the spot.
void Dmm_CalDrawPointItem(const MenuCanvas& canvas, const MenuValueSpot& at, int step);
// The painters of the rows of the calibration lists, each drawing entry `entry` in its row of the open list: the
// points of the function being calibrated, and the steps of the hand tune.
void Dmm_CalDrawPointListEntry(const MenuCanvas& row, int entry);
void Dmm_HandTuneDrawStepEntry(const MenuCanvas& row, int entry);

// The calibration pages draw their keys' texts as they stand, in white, a run's own key in blue, and the keys that a
// running automatic calibration or check holds in grey.
inline constexpr GrColour DmmKeyText = Rgb(255, 255, 255);
inline constexpr GrColour DmmRunningKeyText = Rgb(0, 0, 255);
inline constexpr GrColour DmmHeldKeyText = Rgb(88, 88, 88);
// A key's label over its state, "ON" or "OFF".
std::string Dmm_LabelWithState(std::string_view label, bool on);
