// The one-line panels that stack up over the bottom of the grid: math, references, search, segments, counter.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/kit/types.h"
#include "scope/ui/badges.h"

// False while an application view or the waveform editor has the place of these panels.
bool Panel_IsBadgeRowShown();

// Where the panel of a badge goes; empty when that badge is not in the stack.
std::optional<GrBox> Panel_BadgePlace(Badge kind);

void Panel_PaintMathBox();
void Panel_DestroyMathBox();

void Panel_PaintRefBoxes();
void Panel_DestroyRefBoxes();
// The box of one reference (0..3) into a panel being composed: at its place in the row of the single layout, or as the
// whole of a split window's box.
void Panel_DrawRefBox(DrawableId drawable, int reference);

// The glyphs of a state: the right-pointing triangle of a running acquisition or a segment replay (Run), a triangle,
// a slash and two bars (RunThenPause), and a triangle a row lower (Low, the zoom window's automatic play).
enum class StateGlyph { Run = 0, Low = 1, RunThenPause = 2 };
// The glyph with its top-left corner at (x, y), in the foreground colour of the main graphics context.
void Disp_DrawStateGlyph(DrawableId drawable, StateGlyph kind, int x, int y);

// The event-mark symbol of the search panel, in the context's foreground colour: the outline of a downward triangle
// 11 pixels wide and high, from its top-left corner at (x, y).
void Disp_DrawMarkGlyph(DrawableId drawable, GcId gc, int x, int y);

void Disp_PaintSearchPanel();
void Disp_DestroySearchPanel();

void Disp_PaintSegmentPanel();
void Disp_DestroySegmentPanel();

// What the segment panel's run glyph has to clear before it draws: the stop square once acquisition has been started,
// the run triangle once it has been stopped. Run/stop and autoset set it; the glyph's painter takes it.
enum class SegRunGlyph : std::uint8_t { Nothing = 0, RunTriangle = 1, StopSquare = 2 };
inline SegRunGlyph SegRunGlyphState = SegRunGlyph::Nothing;

// Blinks the segment panel's run triangle while acquiring and shows a square when stopped. Once per turn.
void Disp_PaintSegmentRunGlyph();

// Raised with the hint about replaying the segments that a capture has just left: the next box of that hint draws the
// play key into its gap, and lowers it.
inline bool SegmentPlayNotePending = false;

// Whether the trigger frequency counter is shown; kept by Panel_UpdateCounterShown.
inline bool CounterBoxFlag = false;

void Panel_UpdateCounterShown();
void Panel_PaintCounterBox();
void Panel_DestroyCounterBox();
