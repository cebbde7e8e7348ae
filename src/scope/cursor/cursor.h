// The cursors: two time lines and two level lines over a waveform window, moved by the knob, with the values under
// them in a readout bar. Every waveform window of every layout has a cursor set of its own. UI thread only.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include "base/flags.h"
#include "scope/cursor/cursor_readout.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/overlay/overlay.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/xy_panel.h"
#include "scope/ui/menu_ids.h"

enum class CursorRequest : std::uint8_t {
    Lines = 0x1,     // the lines of the active set moved
    ZoomMove = 0x2,  // the zoom window moved under the cursors
};
inline FlagWord<CursorRequest> CursorRequests;

// The eight texts of one window's readout: the times of the two cursors and their difference, the values there,
// their difference, and the slope between them with its label.
struct CursorTexts {
    std::string valueA, valueB, delta, slope, slopeLabel;
    bool operator==(const CursorTexts&) const = default;
};
inline std::array<CursorTexts, 4> CursorReadoutTexts;
// The horizontal readout of each window: the times (or frequencies, ratios, phases) at cursors A and B and between
// them.
inline std::array<std::string, 4> CursorTimeTextA, CursorTimeTextB, CursorTimeTextDelta;
// The same of the XY display, in the first cells of its text block.
inline const std::span<std::string, 3> CursorXyTimeTexts{XyValueTexts.data(), 3};
// The window whose readout was computed last.
inline int CursorReadoutWindow = 0;
// Its index into the readout texts above, which the remote commands reply from.
inline std::size_t Cursor_GetReadoutWindow() { return static_cast<std::size_t>(CursorReadoutWindow); }

// What the last readout of each kind found, for remote commands that turn values into positions and back.
// The horizontal one: the step of a display point in the readout's unit, and the point that reads 0.
inline double CursorHorizontalStep = 0;
inline int CursorHorizontalOrigin = 500;
// Keeps the scale of the horizontal readout just made, for those commands; gives the step back.
inline double Cursor_StoreHorizontalScale(double step, int origin) {
    CursorHorizontalOrigin = origin;
    return CursorHorizontalStep = step;
}
// What the remote commands turn the active set's time-line values into points with: for a spectrum read in
// frequencies its own axis as it stands, else the scale that the last readout kept.
HorizontalScale Cursor_GetConversionScale();
inline double CursorHorizontalDelta = 0;
inline LevelConversion CursorLevelConversion;
// Keeps how the level lines' rows of the readout just made turn into values, for the remote level commands.
inline void Cursor_SetLevelConversion(int centre, float valuePerPixel, float offset) {
    CursorLevelConversion = {centre, valuePerPixel, offset};
}
inline LevelConversion CursorXyXConversion{.centre = 160};
inline LevelConversion CursorXyYConversion{.centre = 159};
// What the last XY readout found at the cursors, which its polar texts are made from.
inline XyValues CursorXyValues;

// The geometry of a kind of window as the cursors see it.
struct CursorWindow {
    int width = 750;  // pixels
    int height = 401;
    LevelGeometry levels;
    int lastPoint = 1000;  // of the time lines; columns in the XY plot
};
CursorWindow Cursor_WindowOf(WindowKind kind);

// ---- Settings

void Cursor_InitLines();
void Cursor_SelectActiveSet();
// After a switch between the time view and the FFT view: the active set keeps its lines and mode, and shows them in
// the window that holds the waveform now.
void Cursor_FollowView();
void Cursor_ActivateWindowSet(int window);
void Cursor_ReloadWindowSets();
// Switches off the cursors of the split window of slot 0..3, as when that window no longer shows anything.
void Cursor_SwitchOffWindowSet(int slot);
// Shows the time lines of a split window's set, on `source`, where that set is off.
void Cursor_SwitchOnWindowSet(int window, CursorSource source);

void Cursor_CycleMode();  // off, the time lines, both pairs, off
void Cursor_SetMode(CursorMode mode);
void Cursor_SetSource(CursorSource source);
void Cursor_SetHorizontalUnit(CursorTimeUnit unit);
void Cursor_SetVerticalUnit(CursorLevelUnit unit);
// Makes the positions of the time lines (or of the level lines) the references of 0 and 100 % (and 0 and 360°).
void Cursor_UseTimeLinesAsReference();
void Cursor_UseLevelLinesAsReference();
// The line keys of the cursor menus (and Select there): give the knob to the time (or level) lines, or step through
// both, A and B, and highlight the key. A greyed key of the menu shown does nothing.
void Cursor_CycleKnobLineH(BottomMenu menu, int key);
void Cursor_CycleKnobLineV(BottomMenu menu, int key);

// Moves the lines that the knob moves: time lines by -step points, level lines by +step rows.
void Cursor_MoveSelected(int step);
// The same for a turn of the knob, which moves two lines picked together only as far as both can go.
void Cursor_TurnSelected(int step);
// Puts line `line` (0 A, 1 B) of the active set at a time point or a row, within the window.
void Cursor_PlaceTimeLine(int line, int point);
void Cursor_PlaceLevelLine(int line, int row);
void Cursor_CheckLimits();
void Cursor_KeepOnScreen();

// The zoom window's scale or place changed: the cursors of the zoom window keep their instants where they can.
void Cursor_RescaleForZoom(int oldIndex, int newIndex);
void Cursor_ShiftByZoomCentre(int points);
bool Cursor_TakeZoomMoveRequest();

// ---- Lines and readouts

bool Cursor_HasRequest();
void Cursor_UpdateLines();  // takes the request
void Cursor_RedrawLines();
void Cursor_UpdateReadouts();     // of the active set
void Cursor_UpdateAllReadouts();  // of every window that shows cursors
void Cursor_RefreshForSource(TraceSource source);

// The overlay objects of the lines and their handles.
void Cursor_EraseObject(OverlayId id);
void Cursor_UpdateObject(OverlayId id);
void Cursor_DrawObject(OverlayId id);

// ---- Scales of the sources

float Cursor_GetSampleRate(TraceSource source);
float Cursor_GetFftHzPerPoint();
// A reference that holds a spectrum (REF1..REF4): hertz a display point, and the display point before the screen's
// first that stands for 0 Hz, from the scale and position that the spectrum had when it was saved.
float Cursor_GetRefPointStep(TraceSource reference);
int Cursor_GetRefFftOrigin(TraceSource reference);
bool Cursor_IsSourceUnavailable(CursorSource source);

// ---- Where the records lie against the screen, in display points

struct DisplayRecord;
// Display points from where a channel's record was acquired to where its main window now stands: the window's
// horizontal position less the record's, at the window's timebase. Only a redrawn record that is shown through its
// samples is moved by it; 0 for any other source.
int Cursor_GetWindowOffset(TraceSource source);
// The same of the main and the zoom window, each by its own record and position.
std::array<int, 2> Cursor_GetWindowOffsets(TraceSource source);
// The shift of a record's trigger from the middle of its data.
int Cursor_GetTriggerShift(const DisplayRecord& record);
// The offset of a record: the position of the window that shows it, less its trigger shift; a data index is the
// screen point plus the offset. A channel is read in the window of its layout; a spectrum reference and a template
// have none.
int Cursor_GetChannelTimeOffset(int channel);
int Cursor_GetRefTimeOffset(TraceSource reference);
// Of the record that the main window reads a source from; 0 where the screen shows its display points, and for the
// digital channels and the buses.
int Cursor_GetSourceTimeOffset(CursorSource source);
// The zoom display's two: the main window's and the zoom window's, from the positions the acquisition works with.
std::array<int, 2> Cursor_GetSourceTimeOffsets(CursorSource source);

// ---- The readout bars of the waveform windows

void Disp_UpdateWindowInfoBars();
// Set to 1 where a change alters what the first bar must hold (a reference, a label, a digital channel): its next paint
// makes its window anew. Cleared by that paint.
inline std::uint8_t CursorBarRebuildFlag = 0;
// The readout bar of the selected window is destroyed and built anew on the next turn.
void Panel_RequestCursorBarRebuild();
// Builds and paints the readout bar of waveform window `bar`. A null set does nothing, and so does the call while the
// arbitrary editor's preview covers the windows.
void Panel_PaintCursorBar(int bar, const CursorSet* set);
// The texts, delta marks and cursor badges of one bar's readout, into `drawable`. The texts paint their background, so
// they cover what was drawn there before.
void Panel_DrawCursorTexts(DrawableId drawable, int bar, const CursorSet& set);
// Draws again the texts alone of the bars whose readout is due and whose texts changed; the frame stays.
void Panel_RefreshCursorBarTexts();
// Pads a non-empty readout with blanks to 13 characters (21 for the digital channels and buses), within `capacity`;
// gives the length before.
std::size_t Panel_PadCursorText(std::string& text, std::size_t capacity);
void Disp_ProcessWindowCloseRequests();

void Cursor_RegisterMenus();
