// The glyphs that several panels and menus share, and the one way to draw a glyph.
#pragma once

#include "platform/kit/types.h"
#include "scope/acq/source.h"
#include "scope/display/glyph.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/vertical/filter_settings.h"

// Draws the ink with its top left at (x, y) and leaves the other pixels alone, with the image context unless `context`
// names another.
void Disp_DrawGlyph(DrawableId drawable, const Glyph& glyph, int x, int y, GrColour colour, GcId context = GcId::None);

// The colour of a trace; that of CH1 for none.
GrColour SourceColour(TraceSource source);

// The colour of digital channel 0..15: the resistor code, repeating after eight.
GrColour DigitalChannelColour(int channel);

// A value outside its range, as a recalled file may hold, gives the first glyph of the set.
namespace Glyphs {

const Glyph& ChannelBadge(int channel);      // 14 x 15
const Glyph& CursorBadge(int cursor);        // 0 or 1: the round badge of cursor 1 or 2, 10 x 11
const Glyph& ReferenceBadge(int reference);  // 24 x 16
const Glyph& SourceBadge(TraceSource source);
const Glyph& TriggerSourceBadge(TriggerSource source);  // a channel's badge, or E or L in a 13 x 15 frame
extern const Glyph MathBadge;                           // 24 x 16
extern const Glyph MainBadge;                           // M, 13 x 15
extern const Glyph ZoomBadge;                           // Z, 13 x 14
extern const Glyph HorizontalBadge;                     // H, 14 x 14

extern const Glyph DataLogBadge;  // D, 14 x 14
extern const Glyph Delta;         // the difference of two readings, 11 x 10
extern const Glyph TagFrame;      // the rounded outline that a source's tag fills, 24 x 16

extern const Glyph InvertArrow;                             // 7 x 12
const Glyph& InputCoupling(Coupling coupling);              // 14 x 12
const Glyph& Filter(Coupling coupling, FilterType filter);  // 20 x 15
const Glyph& Acquisition(AcquireMode mode);                 // 23 x 14

// 23 x 15, but the runt of either polarity is 26 wide.
const Glyph& Edge(Slope slope);
const Glyph& Pulse(Polarity polarity);
const Glyph& Runt(Polarity polarity);
const Glyph& Transition(Slope slope);

const Glyph& Comparison(TimeCondition condition);  // 8 x 16
const Glyph& Video(VideoStandard standard);        // 21 to 37 x 15

extern const Glyph RunTriangle;   // 12 x 12
extern const Glyph LowTriangle;   // 12 x 11
extern const Glyph RunThenPause;  // 33 x 11: a small triangle, a slash and two bars

}  // namespace Glyphs
