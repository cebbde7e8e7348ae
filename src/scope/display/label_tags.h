// The label tags at the left edge of the waveform area, each at the height of its trace.
#pragma once

// The one graphics context of every tag.
void Label_NewTagGc();
void Label_InitTags();
// The tags are painted again from their labels at the next refresh: after the labels or their settings changed.
void Label_InvalidateOverlay();

// Each creates its tag's window when missing, and moves, sizes and maps it: x from the tags' left edge, y the height of
// the trace (the display position of a digital channel, the row of the bus, the position 0..199 of an analog view).
void Label_PlaceChannelTag(int channel, int x, int y);
void Label_PlaceRefTag(int reference, int x, int y);
void Label_PlaceMathTag(int x, int y);
void Label_PlaceDigitalTag(int channel, int x, int y);
void Label_PlaceBusTag(int x, int y);
void Label_PlaceAnalogViewTag(int view, int x, int position);

// Each shows, moves or removes the tags of its group. The display refresh calls them. Outside the XY plot, the two
// refreshes draw the digital channels' and the analog views' tags.
void Label_DrawChannelTags();
void Label_DrawRefTags();
void Label_DrawMathTag();
void Label_DrawBusTag();
void Label_DrawDigitalTags();
void Label_DrawAnalogViewTags();
void Label_RefreshDigitalTags();
void Label_RefreshAnalogViewTags();
