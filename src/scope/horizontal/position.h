// The horizontal position: its limits, and the offsets and delays that it means for the hardware.
// Positions count display points. `channel` names the window of a split layout and is 0 elsewhere.
#pragma once

#include <cstdint>

#include "scope/core/deferred_action.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/ui/menu_ids.h"

struct DisplayRecord;

// The centre of the zoom window in its own points, and its marker relative to the centre of the main window.
inline std::int64_t ZoomCentre = WindowPoints / 2;
inline float ZoomMarkerPosition = 0;
// The main position as it was before the scale step in progress, or before the last reset of the position outside the
// zoom menu. Expanding about the trigger restores it, and the zoom window keeps its place against it.
inline std::int32_t SavedMainPosition = 0;

// While zoomed, the VARIABLE knob works on the main window and the horizontal knobs on the zoom window.
bool Hor_MainWindowHasFocus();

// The record that a stopped instrument shows, if there is one.
const DisplayRecord* Hor_HeldRecord();

// Moves the window that has the knob's focus, and waits for the acquisition unless an action is deferred. Returns the
// deferred action that stood in for the wait, or DeferredAction::None.
DeferredAction Hor_StepPosition(int delta);

// The channel whose bits of the horizontal update mask a change of `channel`'s position raises: its own in the split
// layouts and under alternate triggering, where each channel keeps a record of its own; channel 0's elsewhere.
int Hor_WindowBitsChannel(int channel);

// Stores a position, unchecked, and remembers it for the timebase in force.
void Hor_SetPosition(HorizontalSettings& settings, HorizontalRecord& record, std::int32_t position, int channel = 0);

// The nearest position that the record allows at timebase `index`, where `ratio` samples make a point.
std::int32_t Hor_ClampPosition(int index, std::int64_t position, float ratio, bool delayRange, int channel = 0);
float Hor_ClampPositionF(int index, float position, float ratio, bool delayRange, int channel = 0);

// `position`, clamped for the main window as it is now.
std::int32_t Hor_ClampMainPosition(std::int64_t position);

// Works out the hardware values: of the main window (Normal), the zoom window (Zoom) or one channel's own (Split).
void Hor_ApplyPosition(DisplayMode kind, int channel = 0);

// The samples that a capture takes before (A) and after (B) the trigger for a record that Hor_ApplyPosition placed, as
// the two trigger-offset images count them.
struct TriggerOffsets {
    std::int32_t before = 0;
    std::int32_t after = 0;
};
TriggerOffsets Hor_TriggerOffsets(const HorizontalRecord& record);

// Hor_ApplyPosition for whatever is shown: each channel under alternate triggering, else main and zoom window.
void Hor_ApplyShownPositions();

void Hor_ClearSavedPositions(HorizontalRecord& record);

// Sets the zoom position of the zoom window's settings and record: as it is given, or kept inside the record.
void Hor_SetZoomPosition(HorizontalSettings& settings, HorizontalRecord& record, std::int64_t position);
void Hor_ClampZoomPosition(std::int64_t position);

// Moves the main window and takes the zoom window along. Returns the zoom window's new position, or ZoomUnchanged.
inline constexpr std::int64_t ZoomUnchanged = NoSavedPosition;
std::int64_t Hor_MoveMainKeepZoom(std::int64_t position);

// What a main-window step of `delta` points from position `before` adds to `delta` x `ratio` truncated, in zoom points:
// 1, 0 or -1 at a magnification of 2.5, 0 at any other. The half points of that ratio are rounded away from zero at
// both ends of the step, so the zoom window moves 3, 2, 3, 2 ... points and is back where it was when the main window
// is, in whichever order it went there. (Remembering only the direction of the last step would lose a point at each
// turn.)
int Hor_ZoomHalfStep(double ratio, std::int64_t before, std::int64_t delta);

// Moves the zoom view by a knob step; Hor_StepPosition does the rest.
void Hor_StepZoomView(int delta);

void Hor_UpdateZoomMarker();
// No position goes beyond 1,100,000,000 points either way.
std::int32_t Hor_CapPosition(std::int64_t position);
float Hor_CapPositionF(float position);

// The keys of the zoom menu that show the main and the zoom position.
inline constexpr int MainPositionKey = 1;
inline constexpr int ZoomPositionKey = 2;

// The key number of a reset that no soft key asked for: the push of the position knob.
inline constexpr int NoSoftKey = -1;

// Puts a horizontal position back to 0 s, for key `key` of bottom menu `menu` (which is highlighted briefly) or for the
// position knob's push with NoSoftKey. In the zoom menu key 1 resets the main position, key 2 the zoom position and
// key 4 both; the knob's push in the zoom view passes the zoom menu and resets the zoom position. From any other menu
// it resets the main position (the zoom window going along), or in a split layout the picked window's. Nothing while
// a rolling trace runs.
void Hor_ResetPosition(BottomMenu menu, int key);
// The End key of a USB keyboard: the zoom position in the zoom menu, else the main window (also while rolling, and
// without the zoom window in the zoom view) or the picked window of a split layout; then the restart.
void Hor_ZeroPositionFromKeyboard(BottomMenu menu);
